#pragma once

#include <QWidget>

class MessageService;
class QLabel;
class QLineEdit;
class QPushButton;

inline const QString kEntryWindowTitle = QStringLiteral("数据库设置工具登录口令确认");
inline const QString kWrongEntryPassword = QStringLiteral("口令不对，不能进行数据库设置维护操作！");

// Guards the setup tool: the entry password is typed here before anything
// of the tool can be used. While none is set (a new workstation) it asks
// for a first one instead, twice, and stores it.
class EntryPasswordWindow : public QWidget {
    Q_OBJECT
public:
    EntryPasswordWindow(const QString &settingsPath, MessageService &messages);

    // Reads whether a password is set and shows the window for it; false,
    // after showing why, when the settings cannot be read.
    bool open();
    bool asksForFirstPassword() const { return firstPassword_; }

    // The button's step.
    void confirm();

signals:
    // The password was right (or the first one stored): the tool may open.
    void opened();
    // A wrong password, or the window closed without one: the tool ends.
    void refused();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void finish(bool opened);

    QString settingsPath_;
    MessageService &messages_;
    bool firstPassword_ = false;
    bool finished_ = false;
    QLabel *prompt_;
    QLabel *promptMore_;
    QLabel *repeatLabel_;
    QLineEdit *password_;
    QLineEdit *repeated_;
    QPushButton *button_;
};
