#pragma once

#include <QGroupBox>

class MessageService;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class SecretStore;

// The captions of the connection box; each setup tool words them its own way.
struct ConnectionBoxTexts {
    QString title;
    QString serverLabel;
    QString loginLabel;
    QString passwordLabel;
};

// The server name, login and server password of the workstation's settings
// row, as both setup tools edit them. The password box starts empty and an
// empty one keeps the stored password: a secret is never shown again.
class ConnectionBox : public QGroupBox {
    Q_OBJECT
public:
    explicit ConnectionBox(const ConnectionBoxTexts &texts, QWidget *parent = nullptr);

    // Fills the boxes from the settings row at `settingsPath`. On a failure
    // the error is shown, the boxes are left empty, and false returned.
    bool load(const QString &settingsPath, MessageService &messages);
    // Asks, then saves the boxes. A refusal or failure is shown and changes
    // nothing; true only when saved.
    bool save(const QString &settingsPath, SecretStore &secrets, MessageService &messages);

    // Where a tool puts what belongs under the boxes.
    QVBoxLayout *belowFields() const { return below_; }

private:
    void clear();

    QComboBox *server_;
    QLineEdit *login_;
    QLineEdit *password_;
    QVBoxLayout *below_;
};

inline const QString kSaveConnectionQuestion = QStringLiteral("确定保存当前对数据库的连接设置?");
