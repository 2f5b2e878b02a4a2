#pragma once

#include <QDialog>

class MessageService;
class QLineEdit;

// Asks for the administrator's initial password of a database about to be
// initialised, twice; closes with OK only once both agree and the password
// can be typed into the login box.
class AdminPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdminPasswordDialog(MessageService &messages, QWidget *parent = nullptr);

    QString password() const;
    // The OK button's step.
    void confirm();

private:
    MessageService &messages_;
    QLineEdit *password_;
    QLineEdit *repeated_;
};
