#pragma once

#include "admin/staffrights/initial_passwords.h"

#include <QDialog>

class MessageService;
class QLineEdit;

// Asks the administrator for an initial password, twice, and stores its
// hash; closes only once it is stored or on cancel.
class InitialPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // `reason` says why it is asked (empty: a change asked for by the
    // administrator).
    InitialPasswordDialog(InitialPasswords &passwords, InitialPasswordKind kind, MessageService &messages,
                          const QString &reason, QWidget *parent = nullptr);

    // The OK button's step.
    void store();

private:
    InitialPasswords &passwords_;
    InitialPasswordKind kind_;
    MessageService &messages_;
    QLineEdit *password_;
    QLineEdit *repeated_;
};
