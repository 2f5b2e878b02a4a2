#pragma once

#include "common/operator_login.h"
#include "common/ui/window_lock.h"
#include "common/ui/login_host.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
struct ProgramContext;

// What differs between the programs' login windows.
struct ProgramLogin {
    QString title;
    // The hint above the boxes: the initial administrator's login name.
    QString hint;
    QString userLabel;
    QString passwordLabel;
    // Put into the user-name box at each show; empty leaves it empty.
    QString initialUser;
    // The table that logs each good login; empty logs none.
    QString logTable;
    LoginRules rules;
};

// The login window (Form21): first login, re-login and the clock guard.
// While it is up, every other window of the program is locked (shown but
// disabled: an open function form keeps what was typed in it) until a good
// login. It is application-modal, so it takes the keys over a dialog that was
// waiting for an answer, which gets them back after the login.
class TForm21 : public QWidget {
    Q_OBJECT
public:
    TForm21(ProgramContext &context, LoginHost &host, ProgramLogin settings, QWidget *parent = nullptr);

    // Forms hidden during a login (the function forms but the in-house guest
    // data edit); the cover is hidden too.
    void setFormsHiddenAtLogin(QList<QWidget *> forms) { hiddenAtLogin_ = std::move(forms); }
    // Runs the login for the typed user and password; true when it succeeded.
    bool login(LoginPath path);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ProgramContext &context_;
    LoginHost &host_;
    ProgramLogin login_;
    QLineEdit *user_;
    QLineEdit *password_;
    QList<QWidget *> hiddenAtLogin_;
    WindowLock lock_;
};
