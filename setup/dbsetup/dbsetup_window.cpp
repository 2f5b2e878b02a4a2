/*
 * Shows the setup tool's main window and turns its buttons into settings, backup, initialise,
 * restore and password steps. It starts disabled; unlock() enables it and loads the connection
 * boxes. The three maintenance steps ask what they need first, then run through runMaintenance(),
 * which handles progress, busy cursor and errors in one place. That work runs on the window's own
 * thread, so the progress callback has to let the window repaint. Closing emits closed(), which
 * lets the owner close what belongs to it.
 */
#include "setup/dbsetup/dbsetup_window.h"

#include "common/db/db_error.h"
#include "common/message_service.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/form_buttons.h"
#include "common/ui/password_box.h"
#include "common/ui/window_placement.h"
#include "setup/backup/backup_file_name.h"
#include "setup/connection_box.h"
#include "setup/dbsetup/admin_password_dialog.h"
#include "setup/dbsetup/file_chooser.h"
#include "setup/entry_password.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands in the progress line while nothing has run, and returns there after a failed step.
const QString kMaintenanceHint = QStringLiteral("操作前请确认局域网内无其他程序在使用数据库。");

} // namespace

DbSetupWindow::DbSetupWindow(SetupWorkplace place, SecretStore secrets, MessageService &messages, FileChooser &files)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), place_(std::move(place)),
      secrets_(std::move(secrets)), messages_(messages), files_(files)
{
    setObjectName(QStringLiteral("DbSetupWindow"));
    setWindowTitle(kDbSetupTitle);

    connection_ = new ConnectionBox({QStringLiteral("数据库连接基本设置:"), QStringLiteral("数据库服务器名称：      "),
                                     QStringLiteral("SQL 用户名：      "), QStringLiteral("SQL 登录口令：      ")},
                                    this);
    auto *note = new QLabel(QStringLiteral("（数据库服务器名即安装SQL2000的计算机名，也可设置为该计算机的IP地址。"
                                           "(local)代表本机。）               "),
                            connection_);
    note->setObjectName(QStringLiteral("ServerNameNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #1f4e8c"));
    auto *save = NamedButton(QStringLiteral("    保存设置"), QStringLiteral("SaveButton"), connection_);
    connection_->belowFields()->addWidget(note);
    connection_->belowFields()->addLayout(RightAlignedButtons({save}));

    auto *maintenance =
        new QGroupBox(QStringLiteral("数据库维护           备份/初始化/还原数据库均需在服务器上操作     "), this);
    maintenance->setObjectName(QStringLiteral("MaintenanceBox"));
    auto *backUp = NamedButton(QStringLiteral("    备份数据库"), QStringLiteral("BackupButton"), maintenance);
    auto *initialise = NamedButton(QStringLiteral("    初始化数据库"), QStringLiteral("InitialiseButton"), maintenance);
    auto *restore = NamedButton(QStringLiteral("    还原数据库"), QStringLiteral("RestoreButton"), maintenance);
    progressText_ = new QLabel(maintenance);
    progressText_->setObjectName(QStringLiteral("ProgressText"));
    progress_ = new QProgressBar(maintenance);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    // Matches the percentages that progressEvents() passes on unchanged.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progressText_->setText(kMaintenanceHint);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backUp);
    buttons->addWidget(initialise);
    buttons->addWidget(restore);
    auto *maintenanceLayout = new QVBoxLayout(maintenance);
    maintenanceLayout->addLayout(buttons);
    maintenanceLayout->addWidget(progressText_);
    maintenanceLayout->addWidget(progress_);

    auto *entry = new QGroupBox(QStringLiteral("数据库设置工具进入密码修改"), this);
    entry->setObjectName(QStringLiteral("EntryPasswordBox"));
    newPassword_ = NamedPasswordBox(QStringLiteral("NewPasswordEdit"), entry);
    repeatedPassword_ = NamedPasswordBox(QStringLiteral("RepeatedPasswordEdit"), entry);
    auto *change = NamedButton(QStringLiteral("修  改"), QStringLiteral("ChangePasswordButton"), entry);
    auto *entryLayout = new QGridLayout(entry);
    entryLayout->addWidget(new QLabel(QStringLiteral("请输入新口令：     "), entry), 0, 0);
    entryLayout->addWidget(newPassword_, 0, 1);
    entryLayout->addWidget(new QLabel(QStringLiteral("再次输入口令：     "), entry), 1, 0);
    entryLayout->addWidget(repeatedPassword_, 1, 1);
    entryLayout->addWidget(change, 1, 2);
    entryLayout->setColumnStretch(1, 1);

    auto *close = NamedButton(QStringLiteral("关闭窗口"), QStringLiteral("CloseButton"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(connection_);
    layout->addWidget(maintenance);
    layout->addWidget(entry);
    layout->addLayout(RightAlignedButtons({close}));
    // Fixed before the height is measured below, because the word-wrapped note needs more or fewer
    // lines depending on the width.
    setFixedWidth(520);

    connect(save, &QPushButton::clicked, this, &DbSetupWindow::saveSettings);
    connect(backUp, &QPushButton::clicked, this, &DbSetupWindow::backUp);
    connect(initialise, &QPushButton::clicked, this, &DbSetupWindow::initialise);
    connect(restore, &QPushButton::clicked, this, &DbSetupWindow::restore);
    connect(change, &QPushButton::clicked, this, &DbSetupWindow::changeEntryPassword);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Nothing of the tool works before the entry password.
    setEnabled(false);
    // Size first, then position: centring needs the final height.
    adjustSize();
    setFixedHeight(sizeHint().height());
    CenterOnScreen(this);
}

// The settings are read only here, so nothing of them shows before the entry password. A failed
// load has already been reported and leaves the window enabled with empty boxes.
void DbSetupWindow::unlock()
{
    setEnabled(true);
    connection_->load(place_.settingsPath, messages_);
    activateWindow();
}

void DbSetupWindow::saveSettings()
{
    connection_->save(place_.settingsPath, secrets_, messages_);
}

// Asks again until the name is new or overwriting is agreed to; a cancelled dialog gives an empty
// result, which backUp() takes as the end.
QString DbSetupWindow::chooseBackupFile()
{
    for (;;) {
        const QString typed = files_.saveFileName(this, QStringLiteral("备份数据库至..."), BackupFileDialogFilter());
        if (typed.isEmpty())
            return {};
        // Completed before the test for existence, so the question is about the file that will
        // really be written. A name typed without its extension may look free while the completed
        // one is taken.
        const QString file = WithBackupExtension(typed);
        if (!QFileInfo::exists(file))
            return file;
        const QString question =
            QStringLiteral("文件 %1 已存在，确定要覆盖它吗?").arg(QFileInfo(file).fileName());
        // A No goes back to the file dialog instead of giving up the backup.
        if (messages_.question(question) == MessageService::kYes)
            return file;
    }
}

void DbSetupWindow::startProgress()
{
    progressText_->clear();
    progress_->setValue(0);
}

// The callback holds this window's pointer, so the events must not be used after the window is
// gone; the callers here use them up before they return.
BackupEvents DbSetupWindow::progressEvents()
{
    BackupEvents events;
    events.percentComplete = [this](const QString &message, int percent) {
        progressText_->setText(message);
        progress_->setValue(percent);
        // The work runs on this thread: let the bar be drawn, but take no clicks.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return events;
}

// Runs the step to its end before returning, which is why callers may capture their locals by
// reference. Gives true only if no error was shown. After success the bar and text stay as the
// step left them; after a failure they go back to 0 and the hint.
bool DbSetupWindow::runMaintenance(const std::function<void()> &step)
{
    startProgress();
    bool done = false;
    {
        // The inner scope ends the busy cursor before the caller shows its closing message.
        BusyCursor busy;
        done = ShowingErrors(messages_, step);
    }
    if (!done) {
        progress_->setValue(0);
        progressText_->setText(kMaintenanceHint);
    }
    return done;
}

void DbSetupWindow::backUp()
{
    const QString file = chooseBackupFile();
    if (file.isEmpty())
        return;
    const BackupEvents events = progressEvents();
    if (runMaintenance([&] { BackUpWorkplaceDatabase(place_, secrets_, file, events); }))
        messages_.information(kBackupDone);
}

void DbSetupWindow::initialise()
{
    // Two chances to turn back, this question and the password dialog, both come before the
    // database is touched.
    if (messages_.question(kInitialiseQuestion) != MessageService::kYes)
        return;
    AdminPasswordDialog dialog(messages_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString password = dialog.password();
    if (runMaintenance([&] { InitialiseWorkplaceDatabase(place_, secrets_, password); })) {
        // This step is given no progress events, so text and bar are set by hand; otherwise the
        // line would stay blank and the bar at 0.
        progressText_->setText(QStringLiteral("数据库已初始化"));
        progress_->setValue(100);
        messages_.information(kInitialiseDone);
    }
}

void DbSetupWindow::restore()
{
    if (messages_.question(kRestoreQuestion) != MessageService::kYes)
        return;
    const QString file = files_.openFileName(this, QStringLiteral("还原数据库来至..."), BackupFileDialogFilter());
    if (file.isEmpty())
        return;
    const BackupEvents events = progressEvents();
    // Declared outside the step, which returns nothing itself, so the result can be read
    // afterwards.
    std::vector<UniqueKeyHeldBack> heldBack;
    // The error has been shown by then, and without a finished restore there are no held-back keys
    // to report.
    if (!runMaintenance([&] { heldBack = RestoreWorkplaceDatabase(place_, secrets_, file, events); }))
        return;
    messages_.information(kRestoreDone);
    // Rows of an older backup that repeat a value now kept unique stay as
    // they are; the hotel mends them, and the next restore or start adds the key.
    for (const UniqueKeyHeldBack &key : heldBack) {
        // One message for each key. For a key over columns A and B that repeats the values 5 and
        // 8, it names "A / B" and lists "5, 8".
        messages_.information(QStringLiteral("表 %1 中有重复的 %2，暂未设为唯一；请保留每个值一行后重新整理数据：%3")
                                  .arg(key.table, key.columns.join(QStringLiteral(" / ")),
                                       key.repeated.join(QStringLiteral(", "))));
    }
}

void DbSetupWindow::changeEntryPassword()
{
    const bool changed = ShowingErrors(messages_, [&] {
        // Opened inside the guarded step, so an unreadable settings file is reported like a
        // refused password.
        LocalSettings settings(place_.settingsPath);
        ChangeEntryPassword(settings, newPassword_->text(), repeatedPassword_->text());
    });
    if (changed) {
        newPassword_->clear();
        repeatedPassword_->clear();
        messages_.information(kEntryPasswordChanged);
    } else {
        // Both entries stay as typed after a failure; only the focus moves, back to the first box.
        newPassword_->setFocus();
    }
}

// Covers the close button, the title bar and a close() by DbSetupProgram alike, so the entry
// window hears of each.
void DbSetupWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
