#pragma once

#include <QString>

class QGroupBox;
class QLineEdit;
class QWidget;

// The panel of the cash-desk forms (handover, hand-in, in either program):
// a first field, a remark, the user name of the operator who signs for it
// and a masked password, each under its caption.
struct SigningPanel {
    QGroupBox *group = nullptr;
    QLineEdit *remark = nullptr;     // "RemarkEdit"
    QLineEdit *user = nullptr;       // "UserEdit"
    QLineEdit *password = nullptr;   // "PasswordEdit"
};

struct SigningCaptions {
    QString first;
    QString remark;
    QString user;
    QString password;
};

SigningPanel BuildSigningPanel(QWidget *form, const SigningCaptions &captions, QWidget *firstField);
