#pragma once

#include "common/security/secret_store.h"

#include <QWidget>

class ConnectionBox;
class MessageService;

inline const QString kClientSetupTitle = QStringLiteral("clientsetup");

// Points the workstation at the server: the server name, login and server
// password of its settings row, loaded when the window first shows.
class ClientSetupWindow : public QWidget {
    Q_OBJECT
public:
    ClientSetupWindow(const QString &settingsPath, SecretStore secrets, MessageService &messages);

    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString settingsPath_;
    SecretStore secrets_;
    MessageService &messages_;
    ConnectionBox *connection_;
    bool loaded_ = false;
};
