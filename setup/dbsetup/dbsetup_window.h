#pragma once

#include "common/security/secret_store.h"
#include "setup/backup/backup_events.h"
#include "setup/dbsetup/maintenance.h"

#include <QWidget>

class ConnectionBox;
class FileChooser;
class MessageService;
class QLabel;
class QLineEdit;
class QProgressBar;

inline const QString kDbSetupTitle = QStringLiteral("数据库设置工具");
inline const QString kBackupDone = QStringLiteral("数据库备份成功!");
inline const QString kInitialiseQuestion = QStringLiteral(
    "警告:初始化数据库功能一般用于管理系统初始安装时使用，执行此功能后管理系统的原有数据将被清空。"
    "且执行此功能时您首先要确认局域网内无其他程序在使用着数据库。确认要进行 初始化数据库 操作吗？?");
inline const QString kInitialiseDone = QStringLiteral("初始化数据库成功!请启动管理系统进行基础数据设置。");
inline const QString kRestoreQuestion = QStringLiteral(
    "警告:还原数据库功能一般用于系统崩溃后恢复之前备份的数据库时使用，执行此功能后管理系统的原有数据将被替换为备份的数据内容。"
    "执行此功能时您首先要确认局域网内无其他程序在使用着数据库。确认要进行 还原数据库 操作吗？?");
inline const QString kRestoreDone = QStringLiteral("还原数据库成功!管理系统恢复至备份文件时的数据状态。");
inline const QString kEntryPasswordChanged = QStringLiteral("数据库设置维护工具登录口令修改成功！");

// The setup tool's main window: the connection fields of the settings row,
// backup, initialise and restore of the database it names, and the tool's
// entry password. Opens disabled; unlock() after the entry password.
class DbSetupWindow : public QWidget {
    Q_OBJECT
public:
    DbSetupWindow(SetupWorkplace place, SecretStore secrets, MessageService &messages, FileChooser &files);

    // The entry password was right: the window opens, with the fields.
    void unlock();

    void saveSettings();
    void backUp();
    void initialise();
    void restore();
    void changeEntryPassword();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The backup file to write: the typed name with ".vkb" added to a bare
    // one; an existing file only when the person agrees to replace it.
    // Empty when cancelled.
    QString chooseBackupFile();
    // Shows the progress of a backup or restore while it runs.
    BackupEvents progressEvents();
    void startProgress();
    // Runs a long step; false (after the message) when it fails.
    bool runMaintenance(const std::function<void()> &step);

    SetupWorkplace place_;
    SecretStore secrets_;
    MessageService &messages_;
    FileChooser &files_;
    ConnectionBox *connection_;
    QProgressBar *progress_;
    QLabel *progressText_;
    QLineEdit *newPassword_;
    QLineEdit *repeatedPassword_;
};
