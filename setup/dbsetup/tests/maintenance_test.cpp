/*
 * Runs backup, restore and initialise through the setup window against a real database, on
 * whichever engine the test run selects. The fixture starts the program and logs in, so each test
 * begins with the tool unlocked. Rows added to the login log before and after a backup act as
 * markers: the names found afterwards tell which state the database is in. File dialogs and
 * questions are answered from lists filled beforehand, while the administrator's password dialog
 * is a real modal one answered by a timer.
 */
#include "setup/dbsetup/admin_password_dialog.h"
#include "setup/dbsetup/dbsetup_program.h"
#include "setup/dbsetup/tests/setup_workstation.h"

#include "common/db/schema.h"
#include "common/security/operator_password.h"
#include "common/tests/support/form_driver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

const QString kBackupFilter = QStringLiteral("数据库文件 (*.vkb)");

// The tool open (entry password typed) on a workstation whose settings row
// points at the engine under test.
class MaintenanceTest : public ::testing::Test {
public:
    // Checks with EXPECT, because gtest's ASSERT macros cannot be used in a constructor.
    MaintenanceTest() : ws(SetupWorkstation::Server::UnderTest)
    {
        program = std::make_unique<DbSetupProgram>(ws.place(), ws.secrets(), messages, files);
        program->start();
        FormDriver entry([this] { return &program->entryWindow(); });
        entry.type("EntryPasswordEdit", SetupWorkstation::kEntryPassword);
        entry.click("LoginButton");
        EXPECT_TRUE(program->window().isEnabled());
    }

    // The name is queued before the click, as the dialog asks for it during the click. An empty
    // name stands for a cancelled dialog.
    void backUpTo(const QString &file)
    {
        files.saves = {file};
        tool.click("BackupButton");
    }
    // Queues both answers a restore needs, in advance: Yes to the warning, then the file to open.
    void restoreFrom(const QString &file)
    {
        messages.answers = {MessageService::kYes};
        files.opens = {file};
        tool.click("RestoreButton");
    }
    // Answers the administrator's password dialog when it comes up: each
    // pair typed in turn, then Cancel if any is left to do.
    void answerAdminPassword(const QList<std::pair<QString, QString>> &typed, bool cancel = false)
    {
        // The click that opens the dialog does not return until it closes, so the answers are
        // queued first and run inside the dialog's own event loop. The pairs are captured by copy,
        // since this function has returned by then.
        QTimer::singleShot(0, [this, typed, cancel] {
            auto *dialog = qobject_cast<AdminPasswordDialog *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda; adminDialogSeen then stays false, which the
            // calling tests can check.
            ASSERT_NE(dialog, nullptr);
            for (const auto &[password, repeated] : typed) {
                dialog->findChild<QLineEdit *>("PasswordEdit")->setText(password);
                dialog->findChild<QLineEdit *>("RepeatedEdit")->setText(repeated);
                dialog->findChild<QPushButton *>("OkButton")->click();
            }
            if (cancel)
                dialog->findChild<QPushButton *>("CancelButton")->click();
            adminDialogSeen = true;
        });
    }
    // Tests verify a typed password against this hash, or compare it before and after to show that
    // the administrator was left alone.
    QString adminPasswordHash()
    {
        return ws.open()->scalar("SELECT \"密码\" FROM czyglk WHERE \"用户名\" = 'admin'").toString();
    }

    SetupWorkstation ws;
    ScriptedMessages messages;
    ScriptedFiles files;
    std::unique_ptr<DbSetupProgram> program;
    // Finds the window when it is needed, as program is still null while the members are being
    // initialised.
    FormDriver tool{[this] { return &program->window(); }};
    bool adminDialogSeen = false;
};

} // namespace

TEST_F(MaintenanceTest, BackupThenRestoreThroughTheWindowBringsTheDataBack)
{
    ws.addLogin("备份前");
    backUpTo(ws.file("夜间备份"));
    EXPECT_EQ(files.titles, QStringList{"备份数据库至..."});
    EXPECT_EQ(files.filters, QStringList{kBackupFilter});
    ASSERT_EQ(messages.shown, QStringList{kBackupDone});
    EXPECT_TRUE(QFile::exists(ws.file("夜间备份.vkb"))) << "the extension is added to a bare name";
    EXPECT_EQ(tool.child<QProgressBar>("ProgressBar")->value(), 100);

    // Added after the backup, so the restore has to remove it: the data is replaced, not merged.
    ws.addLogin("备份后");
    messages.shown.clear();
    restoreFrom(ws.file("夜间备份.vkb"));
    EXPECT_EQ(messages.asked, QStringList{kRestoreQuestion});
    EXPECT_EQ(files.titles.last(), "还原数据库来至...");
    EXPECT_EQ(files.filters.last(), kBackupFilter);
    EXPECT_EQ(messages.shown, QStringList{kRestoreDone});
    // Only the login from before the backup is left, which shows both that it came back and that
    // the later one is gone.
    EXPECT_EQ(ws.loginNames(), QStringList{"备份前"});
    ws.addLogin("还原后");   // the restored database takes writes
    EXPECT_EQ(ws.loginNames().size(), 2);
}

// The replace question must go by the name finally written, not the one typed, and the file must
// really be overwritten after Yes.
TEST_F(MaintenanceTest, AnExistingBackupFileIsReplacedOnlyWhenThePersonAgrees)
{
    const QString file = ws.file("周一.vkb");
    // This first backup holds no logins, which tells it apart from the second one made below.
    backUpTo(file);
    ws.addLogin("第二次");

    // No: the dialog comes again, and cancelling it leaves the file as it was.
    messages.shown.clear();
    messages.answers = {MessageService::kNo};
    // The bare name becomes the existing 周一.vkb and brings the question. After No the dialog asks
    // again and gets the empty name, which cancels.
    files.saves = {ws.file("周一"), QString()};
    tool.click("BackupButton");
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_TRUE(messages.asked.front().contains("周一.vkb"));
    // One title from the first backup and two from this click, the second being the dialog that
    // came back after No.
    EXPECT_EQ(files.titles.size(), 3);
    EXPECT_TRUE(messages.shown.isEmpty());

    messages.answers = {MessageService::kYes};
    backUpTo(file);
    EXPECT_EQ(messages.shown, QStringList{kBackupDone});
    ws.addLogin("第三次");
    messages.shown.clear();
    restoreFrom(file);
    // The first backup would have given no names and the current data two, so this single name can
    // only come from the second backup.
    EXPECT_EQ(ws.loginNames(), QStringList{"第二次"});
}

TEST_F(MaintenanceTest, ARestoreFromAFileThatIsNoCompleteBackupIsRefusedWithTheDataIntact)
{
    const QString good = ws.file("good.vkb");
    backUpTo(good);
    // Added after the good backup, so even a partly applied restore of its data would lose this
    // row.
    ws.addLogin("留下");
    struct Case {
        const char *name;
        std::function<QString()> makeFile;
    };
    const Case cases[] = {
        {"truncated backup",
         [&] {
             // A copy is cut to half its size, so it begins like a real backup but ends too early.
             const QString file = ws.file("truncated.vkb");
             QFile::copy(good, file);
             QFile f(file);
             f.resize(f.size() / 2);
             return file;
         }},
        {"not a backup",
         [&] {
             const QString file = ws.file("notes.vkb");
             QFile f(file);
             f.open(QIODevice::WriteOnly);
             f.write("这不是数据库备份\n");
             return file;
         }},
        {"missing file", [&] { return ws.file("nowhere.vkb"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        restoreFrom(c.makeFile());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_NE(messages.shown.front(), kRestoreDone);
        // The bar must be back at 0 after a refused restore, not left where the successful backup
        // put it.
        EXPECT_EQ(tool.child<QProgressBar>("ProgressBar")->value(), 0);
        EXPECT_EQ(ws.loginNames(), QStringList{"留下"});
    }
}

TEST_F(MaintenanceTest, InitialiseEmptiesTheDataAndMakesTheAdministratorWithTheTypedPassword)
{
    ws.addLogin("旧数据");
    messages.answers = {MessageService::kYes};
    // Three tries in the same dialog: two unequal entries, then two that agree but are empty, then
    // a valid pair. The first two each show their message and keep the dialog open, which gives
    // the order of messages expected below.
    answerAdminPassword({{"新管理员", "新管理"}, {"", ""}, {"新管理员", "新管理员"}});
    tool.click("InitialiseButton");
    EXPECT_TRUE(adminDialogSeen);
    EXPECT_EQ(messages.asked, QStringList{kInitialiseQuestion});
    EXPECT_EQ(messages.shown, (QStringList{"两次输入的密码不一致，请重新输入。", "系统管理员的初始密码不能为空",
                                           kInitialiseDone}));
    // The old login is gone, so the tables were emptied and not merely added to.
    EXPECT_TRUE(ws.loginNames().isEmpty());
    EXPECT_TRUE(VerifyOperatorPassword(adminPasswordHash(), "新管理员"));
    EXPECT_EQ(ws.open()->scalar("SELECT COUNT(*) FROM ywdbh").toInt(), 1) << "first rows written";
}

TEST_F(MaintenanceTest, InitialiseCreatesAMissingDatabase)
{
    // The row names a database the engine does not hold yet.
    LocalSettings settings(ws.place().settingsPath);
    LocalSettingsRow row = settings.read();
    // Taken before the row changes, as the password is stored under the old database name.
    const QString stored = SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser);
    // Sixteen hex digits of a new UUID make the name unique, so the database cannot be left over
    // from another run.
    row.databaseName = QStringLiteral("hotel_setup_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    settings.write(row);
    SecretStore secrets = ws.secrets();
    // The key contains the database name, so the renamed row would find no password without this
    // copy. With none stored, there is nothing to copy.
    if (const auto password = secrets.get(stored))
        secrets.put(SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser), *password);

    messages.answers = {MessageService::kYes};
    answerAdminPassword({{"pw", "pw"}});
    tool.click("InitialiseButton");
    EXPECT_EQ(messages.shown, QStringList{kInitialiseDone});
    EXPECT_TRUE(VerifyOperatorPassword(adminPasswordHash(), "pw"));
    // A server's database outlives the test's files and has to be dropped here; FORCE ends
    // sessions still connected to it. The embedded database is a file named after the row, with
    // ".db" added.
    if (ws.onPostgres())
        DbSession(PostgresAdminTarget()).exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(QuoteIdentifier(row.databaseName)));
    else
        EXPECT_TRUE(QFile::exists(ws.file(row.databaseName + ".db")));
}

// A restore is the way out of a damaged file, so it must not depend on opening the old database
// first.
TEST_F(MaintenanceTest, ARestoreReplacesAnEmbeddedDatabaseThatNoLongerOpens)
{
    if (ws.onPostgres())
        GTEST_SKIP() << "the embedded database's file (HOTEL_TEST_DB=sqlite)";
    ws.addLogin("崩溃前");
    backUpTo(ws.file("before-crash.vkb"));
    {
        // Overwrites the database file with plain text, so that it is no longer a database at all.
        QFile broken(ws.file("hotel.db"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a database any more");
    }
    messages.shown.clear();
    restoreFrom(ws.file("before-crash.vkb"));
    EXPECT_EQ(messages.shown, QStringList{kRestoreDone});
    EXPECT_EQ(ws.loginNames(), QStringList{"崩溃前"});
}

TEST_F(MaintenanceTest, SayingNoOrCancellingADialogDoesNothing)
{
    ws.addLogin("不变");
    backUpTo(ws.file("kept.vkb"));
    messages.shown.clear();
    // Initialising would make a new administrator, so an unchanged hash shows that it never ran.
    const QString admin = adminPasswordHash();
    struct Case {
        const char *name;
        std::function<void(MaintenanceTest &)> act;
    };
    const Case cases[] = {
        {"backup dialog cancelled", [](MaintenanceTest &t) { t.backUpTo(QString()); }},
        {"restore question answered No",
         [](MaintenanceTest &t) {
             t.messages.answers = {MessageService::kNo};
             t.files.opens = {t.ws.file("kept.vkb")};
             t.tool.click("RestoreButton");
             // The queued name must still be there, which shows that no file was asked for. It is
             // then cleared so that the next case does not pick it up.
             EXPECT_FALSE(t.files.opens.empty()) << "no dialog after No";
             t.files.opens.clear();
         }},
        {"restore dialog cancelled", [](MaintenanceTest &t) { t.restoreFrom(QString()); }},
        {"initialise question answered No",
         [](MaintenanceTest &t) {
             t.messages.answers = {MessageService::kNo};
             t.tool.click("InitialiseButton");
         }},
        {"administrator password cancelled",
         [](MaintenanceTest &t) {
             t.messages.answers = {MessageService::kYes};
             // No pair is typed, so the dialog is cancelled straight away, after the warning was
             // already answered Yes.
             t.answerAdminPassword({}, true);
             t.tool.click("InitialiseButton");
             EXPECT_TRUE(t.adminDialogSeen);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*this);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
        EXPECT_EQ(ws.loginNames(), QStringList{"不变"});
        EXPECT_EQ(adminPasswordHash(), admin);
    }
    // None of the cancelled steps may have left another backup file in the directory.
    EXPECT_EQ(QDir(ws.place().directory).entryList({"*.vkb"}), QStringList{"kept.vkb"});
}

TEST_F(MaintenanceTest, ARestoredBackupOfAnEarlierVersionIsBroughtUpToDate)
{
    // An earlier version's login log lacked a column the suite has now.
    TableDef older = RequireServerTable("dljl");
    const QString dropped = older.columns.back().name;
    older.columns.pop_back();
    // And it had no table of one kind with first rows yet.
    const TableDef *laterTable = nullptr;
    // The loop runs to the end, so the last table that has first rows is taken; any such table
    // would serve.
    for (const TableDef &table : ServerTables()) {
        if (!table.initialRows.empty())
            laterTable = &table;
    }
    ASSERT_TRUE(laterTable);
    const TableDef &later = *laterTable;
    {
        auto session = ws.open();
        // The database is put into its older state before the backup: one table lacks a column and
        // another does not exist.
        RecreateTable(*session, older);
        session->exec("INSERT INTO dljl (\"登录名\") VALUES (?)", {"旧版本"});
        session->exec(QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(later.name)));
    }
    backUpTo(ws.file("old.vkb"));
    ASSERT_EQ(messages.shown, QStringList{kBackupDone});
    {
        // The newer version made the table and used it after the backup.
        auto session = ws.open();
        // Back to the current layout, so the restore has to replace newer tables with older ones
        // and not just refill them.
        RecreateTable(*session, RequireServerTable("dljl"));
        CreateServerSchema(*session);
        // Emptied on purpose: if the restore left this table as it stands, the first rows would be
        // missing and the count at the end would fail.
        session->exec(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(later.name)));
    }

    messages.shown.clear();
    restoreFrom(ws.file("old.vkb"));
    EXPECT_EQ(messages.shown, QStringList{kRestoreDone});
    EXPECT_EQ(ws.loginNames(), QStringList{"旧版本"});
    // The old row came back and the table also has the column its backup lacked, so the update ran
    // after the restore.
    EXPECT_TRUE(ws.open()->database().record("dljl").contains(dropped));
    // Made afresh, as the backup's time knew nothing of it.
    EXPECT_EQ(ws.open()->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteIdentifier(later.name))).toInt(),
              int(later.initialRows.size()));
}
