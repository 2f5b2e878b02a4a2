/*
 * Runs whole backups and restores against a throwaway database on the configured engine and checks
 * what is left behind: the rows, the files, the events and the connection state. LiveDatabase
 * supplies the database and its directory, listen() records a component's events in a Heard, and
 * the two assertion functions judge that record. Most tests follow one path: add a login row, back
 * up, change the live data, restore, then compare the row names in order. The rows added after the
 * backup are the probe, since they tell a restored database from an untouched one.
 */
#include "common/db/db_error.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/file_modes.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "common/tests/support/text_print.h"
#include "setup/backup/backup_file_name.h"
#include "setup/backup/database_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// A database to back up on the engine under test: a database of the test
// cluster, or an embedded file of its own that no other connection holds
// open (a restore renames a new file over it). Backups go to directory().
class LiveDatabase {
public:
    // suiteTables false: a database of another system (one table of its own).
    explicit LiveDatabase(bool suiteTables = true)
    {
        if (TestDatabase::configuredEngine() == DbEngine::Postgres) {
            pg_ = std::make_unique<TestDatabase>();
            target_ = pg_->target();
            if (!suiteTables) {
                // CASCADE also drops the constraints that refer to a table, so the order of the
                // list does not matter.
                for (const TableDef &table : ServerTables())
                    pg_->session().exec(QStringLiteral("DROP TABLE %1 CASCADE").arg(QuoteIdentifier(table.name)));
            }
        } else {
            target_.engine = DbEngine::Sqlite;
            target_.databaseName = QStringLiteral("hotel");
            target_.sqliteFile = dir_.filePath(QStringLiteral("hotel.db"));
            target_.createSqliteFile = true;
            // The session ends with this block, so the new file is closed again before anything
            // else uses it.
            DbSession session(target_);
            // Creation is asked for only once. Every later session takes the file as it stands,
            // including the one a restore has put in place.
            target_.createSqliteFile = false;
            if (suiteTables)
                CreateServerSchema(session);
        }
        if (!suiteTables)
            open()->exec(QStringLiteral("CREATE TABLE other_things (id integer)"));
    }

    QString directory() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    const DbTarget &target() const { return target_; }
    // Each call opens a session of its own, and the caller should let it go before a restore,
    // which renames a file over the embedded database.
    std::unique_ptr<DbSession> open() const { return std::make_unique<DbSession>(target_); }

    // Sets the component's server and database as a settings row would name
    // them, and connects.
    void connect(BackupConnection &component) const
    {
        // PostgreSQL is addressed as host:port because the test cluster may listen on any port;
        // the embedded engine is given a fixed server name instead.
        if (target_.engine == DbEngine::Postgres)
            component.server = QStringLiteral("%1:%2").arg(target_.host).arg(target_.port);
        else
            component.server = QStringLiteral("(local)");
        component.dbName = target_.databaseName;
        component.directory = directory();
        component.connectToServer(target_.user, target_.password);
    }

    // Names written to the login log (dljl), in order.
    QStringList loginNames() const
    {
        auto session = open();
        // Sorting by ID gives the order of insertion, which the tests compare name by name.
        QSqlQuery query = session->exec(QStringLiteral("SELECT \"登录名\" FROM dljl ORDER BY \"ID\""));
        QStringList names;
        while (session->next(query))
            names << query.value(0).toString();
        return names;
    }
    void addLogin(const QString &name) const { AppendLoginRow(*open(), name); }

private:
    // Declared first and therefore destroyed last: the directory is removed only after the test
    // database has gone.
    QTemporaryDir dir_;
    std::unique_ptr<TestDatabase> pg_;
    DbTarget target_;
};

// What a component told its owner.
struct Heard {
    std::vector<int> percents;
    QStringList completes;
    // Cleared by every percent and set by every complete event, so it ends true only if no percent
    // follows the last complete. Percent 100 then complete leaves true; complete then percent 100
    // leaves false.
    bool completeAfterLastPercent = false;
    std::vector<StartedTool> tools;
};

// The handlers hold a reference to `heard`, so it must live for as long as the component can still
// report. A test that sets one of these handlers itself afterwards replaces the recording done
// here.
void listen(BackupConnection &component, Heard &heard)
{
    component.events.percentComplete = [&heard](const QString &, int percent) {
        heard.percents.push_back(percent);
        heard.completeAfterLastPercent = false;
    };
    component.events.complete = [&heard](const QString &message) {
        heard.completes << message;
        heard.completeAfterLastPercent = true;
    };
    component.toolStarted = [&heard](const StartedTool &tool) { heard.tools.push_back(tool); };
}

// Progress that rose to 100, then one complete event.
::testing::AssertionResult RoseToCompletion(const Heard &heard)
{
    if (heard.percents.empty() || heard.percents.back() != 100)
        return ::testing::AssertionFailure() << "progress did not reach 100";
    // Repeated values are allowed: 0, 40, 40, 100 passes, while 0, 50, 40, 100 fails at step 2.
    for (size_t i = 1; i < heard.percents.size(); ++i) {
        if (heard.percents[i] < heard.percents[i - 1] || heard.percents[i] < 0)
            return ::testing::AssertionFailure() << "progress fell at step " << i;
    }
    if (heard.completes.size() != 1 || !heard.completeAfterLastPercent)
        return ::testing::AssertionFailure() << "complete heard " << heard.completes.size() << " times";
    return ::testing::AssertionSuccess();
}

// No started program carries the password among its arguments.
::testing::AssertionResult PasswordNeverInArguments(const Heard &heard, const QString &password)
{
    for (const StartedTool &tool : heard.tools) {
        // An empty password is skipped because every string contains the empty string, which would
        // fail each tool. Joining the arguments also finds a password embedded in a longer one,
        // such as a connection string.
        if (!password.isEmpty() && (tool.arguments.join(QLatin1Char(' ')).contains(password) || tool.program.contains(password)))
            return ::testing::AssertionFailure() << tool.program.toStdString() << " got the password";
    }
    return ::testing::AssertionSuccess();
}

QStringList unfinishedFiles(const QString &directory)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot is not missed.
    return QDir(directory).entryList({QStringLiteral("*.unfinished-*")}, QDir::Files | QDir::Hidden);
}

// Makes one complete backup on a connection of its own. Errors are passed on to the caller, and on
// success the component is disconnected before returning, so it does not hold the live file when a
// restore follows.
void backUp(const LiveDatabase &live, const QString &file, Heard *heard = nullptr)
{
    DatabaseBackup backup;
    Heard ignored;
    listen(backup, heard ? *heard : ignored);
    live.connect(backup);
    backup.backup(file);
    backup.disconnectFromServer();
}

bool isPostgres()
{
    return TestDatabase::configuredEngine() == DbEngine::Postgres;
}

} // namespace

// One row is written before the backup and one after it. The restore must bring back the first and
// lose the second, which proves that the old data replaced the new rather than being merged into
// it.
TEST(BackupRestore, ARestoreBringsBackTheDataAsBackedUp)
{
    LiveDatabase live;
    live.addLogin(QStringLiteral("备份前"));
    const QString file = WithBackupExtension(live.file(QStringLiteral("备份 一")));
    Heard backupHeard;
    backUp(live, file, &backupHeard);
    EXPECT_EQ(FileMode(file), kOwnerReadWrite) << "it holds the password hashes";
    EXPECT_TRUE(RoseToCompletion(backupHeard));
    live.addLogin(QStringLiteral("备份后"));

    DatabaseRestore restore;
    Heard restoreHeard;
    listen(restore, restoreHeard);
    live.connect(restore);
    restore.restore(file);
    restore.disconnectFromServer();

    EXPECT_EQ(live.loginNames(), QStringList{QStringLiteral("备份前")});
    live.addLogin(QStringLiteral("还原后"));   // the restored database takes writes
    EXPECT_EQ(live.loginNames().size(), 2);
    EXPECT_TRUE(RoseToCompletion(restoreHeard));
    EXPECT_TRUE(unfinishedFiles(live.directory()).isEmpty());
    if (isPostgres()) {
        // The tools' own output moved the progress, not just start and end.
        const auto midway = [](const Heard &h) {
            // A run reporting only 0 and 100 fails here; at least one value from 1 to 99 is
            // needed.
            return std::any_of(h.percents.begin(), h.percents.end(), [](int p) { return p > 0 && p < 100; });
        };
        EXPECT_TRUE(midway(backupHeard));
        EXPECT_TRUE(midway(restoreHeard));
        EXPECT_GE(backupHeard.tools.size() + restoreHeard.tools.size(), 3u);   // pg_dump, pg_restore --list, pg_restore
        EXPECT_TRUE(PasswordNeverInArguments(backupHeard, live.target().password));
        EXPECT_TRUE(PasswordNeverInArguments(restoreHeard, live.target().password));
    }
}

// Each case makes an unusable file and expects the same outcome: an error naming the file, a
// closed connection, no complete event and both rows still there. The second row is written after
// the file is made, so restoring even part of the truncated backup would show as a missing row.
TEST(BackupRestore, AFileThatIsNoCompleteBackupOfTheSuiteIsRefusedWithTheDataIntact)
{
    struct Case {
        const char *name;
        std::function<QString(const LiveDatabase &)> makeFile;
    };
    const Case cases[] = {
        {"truncated backup",
         [](const LiveDatabase &live) {
             const QString file = live.file(QStringLiteral("truncated.vkb"));
             backUp(live, file);
             QFile f(file);
             // Multiplying before dividing keeps the integer arithmetic exact enough: a backup of
             // 10000 bytes is cut to 6000.
             f.resize(f.size() * 6 / 10);
             return file;
         }},
        {"not a database",
         [](const LiveDatabase &live) {
             const QString file = live.file(QStringLiteral("notes.vkb"));
             QFile f(file);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // The zero byte is appended separately because constructing from a literal stops at
             // its terminator. The result begins with the 16-byte SQLite header but has no valid
             // content after it, so a check of the header alone would accept it.
             f.write(QByteArray("SQLite format 3").append('\0').append(QByteArray(4000, 'x')));
             return file;
         }},
        {"database of other tables",
         [](const LiveDatabase &live) {
             const QString file = live.file(QStringLiteral("foreign.vkb"));
             // This second database is gone when the lambda returns; the backup survives because
             // it was written to the directory of `live`.
             LiveDatabase other(false);
             backUp(other, file);
             return file;
         }},
        {"no such file", [](const LiveDatabase &live) { return live.file(QStringLiteral("missing.vkb")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case keeps damage done by one from showing up in the next.
        LiveDatabase live;
        live.addLogin(QStringLiteral("甲"));
        const QString file = c.makeFile(live);
        live.addLogin(QStringLiteral("乙"));

        DatabaseRestore restore;
        Heard heard;
        listen(restore, heard);
        live.connect(restore);
        const std::string error = DbErrorText([&] { restore.restore(file); });
        EXPECT_NE(error.find(QFileInfo(file).fileName().toStdString()), std::string::npos)
            << "the message names the file: " << error;
        EXPECT_FALSE(restore.isConnected()) << "a failed restore closes the connection";
        EXPECT_TRUE(heard.completes.isEmpty());
        EXPECT_EQ(live.loginNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        EXPECT_TRUE(unfinishedFiles(live.directory()).isEmpty());
    }
}

TEST(BackupRestore, ADatabaseOfAnotherSystemIsReplacedOnlyWhenAllowed)
{
    LiveDatabase good;
    good.addLogin(QStringLiteral("甲"));
    const QString file = good.file(QStringLiteral("good.vkb"));
    backUp(good, file);

    LiveDatabase foreign(false);
    DatabaseRestore restore;
    foreign.connect(restore);
    // The first attempt runs with replaceDatabase left at its default and must be refused because
    // of the target, as the file itself is a good backup. The query after it shows that the
    // foreign table is still in place.
    EXPECT_NE(DbErrorText([&] { restore.restore(file); }).find("不是本系统的数据库"), std::string::npos);
    EXPECT_NO_THROW(foreign.open()->exec(QStringLiteral("SELECT id FROM other_things")));

    restore.replaceDatabase = true;
    // Connects again because a failed restore closes the connection.
    foreign.connect(restore);
    restore.restore(file);
    EXPECT_EQ(foreign.loginNames(), QStringList{QStringLiteral("甲")});
}

// A second thread keeps committing pairs of rows, "a" then "b", while the backup runs. A copy
// taken from one consistent state holds only whole pairs; one that caught a transaction halfway
// would have an odd count or a broken sequence.
TEST(BackupRestore, ABackupWhileAnotherDeskWritesHoldsWholeTransactions)
{
    LiveDatabase live;
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::string error;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        try {
            // Opened inside the thread because a Qt database connection may be used only by the
            // thread that created it.
            auto session = live.open();
            while (!stop) {
                UnitOfWork unit(*session);
                AppendLoginRow(*session, QStringLiteral("a"));
                AppendLoginRow(*session, QStringLiteral("b"));
                unit.commit();
                // Counted only after the commit, so a count of 5 guarantees 10 stored rows. That
                // is where the minimum of 10 checked after the restore comes from.
                ++committed;
            }
        } catch (const std::exception &e) {
            error = e.what();
        }
    }));
    writer->start();
    while (committed < 5 && error.empty())
        QThread::msleep(5);
    const QString file = live.file(QStringLiteral("busy.vkb"));
    EXPECT_NO_THROW(backUp(live, file));
    // Read once the backup is over. The writer then gets 50 ms more, and a higher count at the end
    // shows that the backup did not leave it blocked or broken.
    const int before = committed;
    QThread::msleep(50);
    stop = true;
    // Waiting for the thread also closes its session, so no other connection holds the database
    // when the restore replaces it.
    writer->wait();
    ASSERT_EQ(error, "");
    ASSERT_GT(committed, before) << "the other desk went on writing";

    DatabaseRestore restore;
    live.connect(restore);
    restore.restore(file);   // checks the copy through and through
    const QStringList names = live.loginNames();
    EXPECT_GE(names.size(), 10);
    EXPECT_EQ(names.size() % 2, 0) << "half a transaction in the copy";
    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(names[i], i % 2 == 0 ? "a" : "b") << i;
}

// The first connect succeeds and fills in the server and directory; then only the name is changed
// and the component connects again. The error may come from connecting or from the backup, as both
// run inside the checked call. The earlier good connection must not remain in use.
TEST(BackupRestore, AWrongDatabaseNameIsAFailureAndWritesNoFile)
{
    LiveDatabase live;
    DatabaseBackup backup;
    Heard heard;
    listen(backup, heard);
    const QString file = live.file(QStringLiteral("wrong.vkb"));
    const std::string error = DbErrorText([&] {
        live.connect(backup);
        backup.dbName = QStringLiteral("no_such_database");
        backup.connectToServer(live.target().user, live.target().password);
        backup.backup(file);
    });
    EXPECT_NE(error.find("no_such_database"), std::string::npos) << error;
    EXPECT_FALSE(backup.isConnected());
    EXPECT_TRUE(heard.completes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(unfinishedFiles(live.directory()).isEmpty());
}

// A backup that fails halfway must leave an existing file of the same name untouched, so its bytes
// are read beforehand and compared afterwards.
TEST(BackupRestore, AFailingBackupToolIsAFailureAndKeepsTheEarlierFile)
{
    if (!isPostgres())
        GTEST_SKIP() << "pg_dump runs only against PostgreSQL (HOTEL_TEST_DB=postgres)";
    LiveDatabase live;
    live.addLogin(QStringLiteral("甲"));
    const QString file = live.file(QStringLiteral("earlier.vkb"));
    backUp(live, file);
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray bytes = earlier.readAll();
    earlier.close();

    DatabaseBackup backup;
    Heard heard;
    listen(backup, heard);
    live.connect(backup);
    // The database goes away while pg_dump starts: the tool itself fails.
    backup.toolStarted = [&](const StartedTool &tool) {
        heard.tools.push_back(tool);
        // PostgreSQL refuses to drop the database a session is connected to, hence the separate
        // admin session. FORCE ends the other sessions on it, which would otherwise block the
        // drop.
        DbSession admin(PostgresAdminTarget());
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(QuoteIdentifier(live.target().databaseName)));
    };
    const std::string error = DbErrorText([&] { backup.backup(file); });
    EXPECT_NE(error.find("pg_dump"), std::string::npos) << error;
    EXPECT_TRUE(heard.completes.isEmpty());
    EXPECT_FALSE(backup.isConnected());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), bytes);
    EXPECT_TRUE(unfinishedFiles(live.directory()).isEmpty());
    EXPECT_TRUE(PasswordNeverInArguments(heard, live.target().password));
}

TEST(BackupRestore, ABrokenArchiveFailsInsidePgRestoreAndIsRolledBack)
{
    if (!isPostgres())
        GTEST_SKIP() << "pg_restore runs only against PostgreSQL (HOTEL_TEST_DB=postgres)";
    LiveDatabase live;
    {
        auto session = live.open();
        for (int i = 0; i < 200; ++i)
            AppendLoginRow(*session, QStringLiteral("旅客%1").arg(i));
    }
    const QString file = live.file(QStringLiteral("cut.vkb"));
    backUp(live, file);
    QFile cut(file);
    cut.resize(cut.size() - 64);   // the table of contents stays readable
    // Written after the backup, so this row would be missing if the failed restore had left its
    // changes behind.
    live.addLogin(QStringLiteral("最后"));
    const QStringList before = live.loginNames();

    DatabaseRestore restore;
    Heard heard;
    listen(restore, heard);
    live.connect(restore);
    const std::string error = DbErrorText([&] { restore.restore(file); });
    EXPECT_NE(error.find("还原数据库失败，数据库未改变: pg_restore"), std::string::npos) << error;
    EXPECT_EQ(live.loginNames(), before);
    // The listing of the archive is the first tool and the restore the second. Two started tools
    // mean that the cut file passed the listing and failed only while being restored.
    EXPECT_EQ(heard.tools.size(), 2u) << "the restore itself ran";
    EXPECT_TRUE(PasswordNeverInArguments(heard, live.target().password));
}

TEST(BackupRestore, AnEmbeddedFileThatNoLongerOpensIsReplacedAndKeptAside)
{
    if (isPostgres())
        GTEST_SKIP() << "the embedded database's file (HOTEL_TEST_DB=sqlite)";
    LiveDatabase live;
    live.addLogin(QStringLiteral("甲"));
    const QString file = live.file(QStringLiteral("good.vkb"));
    backUp(live, file);
    QFile damaged(live.target().sqliteFile);
    // Truncating first leaves exactly 8192 bytes without a SQLite header. That size later
    // identifies the file kept aside as the damaged one.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();

    DatabaseRestore restore;
    Heard heard;
    listen(restore, heard);
    // Not wrapped in an error check: connecting must succeed even though the database file is
    // unreadable, or the restore could never be reached.
    live.connect(restore);
    restore.restore(file);
    EXPECT_EQ(live.loginNames(), QStringList{QStringLiteral("甲")});
    const QStringList kept = QDir(live.directory()).entryList({QStringLiteral("hotel.db.damaged-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QFileInfo(live.file(kept.front())).size(), 8192);
    ASSERT_EQ(heard.completes.size(), 1);
    EXPECT_TRUE(heard.completes.front().contains(kept.front())) << heard.completes.front().toStdString();
}
