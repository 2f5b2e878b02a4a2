/*
 * Runs the workdir tool as a separate process on temporary directories and checks its exit code,
 * its error text and the files and rows it leaves. Most tests take one path: a first run prepares
 * a directory with a password, a scoped session puts the database into an older state, a second
 * run with empty input upgrades it, and a fresh session reads the result. The session that makes
 * the older state ends before the tool runs again, so the two processes do not share the embedded
 * database. Every test has a temporary directory of its own, so none depends on another's.
 */
#include "common/db/date_range_marks.h"
#include "common/db/db_session.h"
#include "common/db/local_settings.h"
#include "common/security/operator_password.h"
#include "common/db/server_connection.h"
#include "common/tests/support/file_modes.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Runs the tool on `directory` with `input` on its standard input; what it
// wrote to standard error goes to `errors`.
int runTool(const QStringList &arguments, const QByteArray &input, QString *errors = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(HOTEL_WORKDIR_TOOL), arguments);
    // A result of -1 means the tool did not start or did not finish in time; the tool's own codes,
    // 0, 1 and 2, stay distinct from it.
    if (!tool.waitForStarted())
        return -1;
    tool.write(input);
    // Ends the tool's standard input: a read beyond what was written returns at once with nothing
    // instead of waiting, which the runs with empty input rely on.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000))
        return -1;
    // Filled only after the tool has ended; when -1 is returned the caller's text keeps its
    // earlier value.
    if (errors)
        *errors = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitCode();
}

int runTool(const QString &directory, const QByteArray &input, QString *errors = nullptr)
{
    // The braces build a one-element list, which picks the overload above; passing the bare string
    // would call this function again.
    return runTool(QStringList{directory}, input, errors);
}

// A session on the database of a directory the tool prepared.
std::unique_ptr<DbSession> openPrepared(const QTemporaryDir &dir)
{
    // The settings are needed only to read the connection row. The password is empty because the
    // embedded database has none, and the directory path says where its file lies.
    LocalSettings settings(dir.filePath("sj.mdb"));
    return std::make_unique<DbSession>(ConnectionTarget(settings.read(), QString(), dir.path()));
}

} // namespace

TEST(WorkdirTool, PreparesOwnerOnlyFilesWithThePasswordAsTyped)
{
    // Under this mask a plainly created file would be readable by group and others (0644), so
    // owner-only modes can come only from the tool itself.
    const ScopedUmask loose(022);   // the tool inherits it
    QTemporaryDir dir;
    // The newline ends the password line; the blanks before and after the words belong to the
    // password.
    ASSERT_EQ(runTool(dir.path(), " pass word \n"), 0);

    for (const char *name : {"sj.mdb", "hotel.db"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileMode(dir.filePath(name)), kOwnerReadWrite);
    }
    LocalSettings settings(dir.filePath("sj.mdb"));
    DbSession session(ConnectionTarget(settings.read(), QString(), dir.path()));
    const QString stored = session.scalar("SELECT \"密码\" FROM czyglk WHERE \"用户名\" = 'admin'").toString();
    EXPECT_TRUE(VerifyOperatorPassword(stored, " pass word "));
    // Together with the check above this proves the blanks were stored: had the tool trimmed its
    // input, the two results would be the other way round.
    EXPECT_FALSE(VerifyOperatorPassword(stored, "pass word"));
}

TEST(WorkdirTool, RefusesAPasswordTheLoginBoxCannotTakeAndLeavesNothing)
{
    struct Case {
        const char *name;
        QByteArray input;
    };
    // The first input is a line with nothing on it, the second is one character past the longest
    // password allowed; the newline does not count towards the length.
    const Case cases[] = {
        {"empty", "\n"},
        {"too long", QByteArray(kMaxPasswordLength + 1, 'x') + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Exit code 1 is a refusal while running, as opposed to 2 for bad arguments. The password
        // is checked before the database or the settings file is made, which is why the directory
        // must still be empty.
        EXPECT_EQ(runTool(dir.path(), c.input), 1);
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << QDir(dir.path()).entryList(QDir::Files).join(' ').toStdString();
    }
}

TEST(WorkdirTool, APreparedDirectoryGetsTheTablesItLacksAndKeepsWhatItHolds)
{
    QTemporaryDir dir;
    ASSERT_EQ(runTool(dir.path(), "first\n"), 0);
    {
        LocalSettings settings(dir.filePath("sj.mdb"));
        DbSession session(ConnectionTarget(settings.read(), QString(), dir.path()));
        // As a directory prepared before room types existed.
        session.exec("DROP TABLE fjlx");
        // A number the tool would not write by itself: if the second run filled this table afresh,
        // 12345 would be lost.
        session.exec("UPDATE ywdbh SET \"业务单编号\" = 12345");
    }
    // No password is given because the administrator's is asked for only when the database holds
    // none of the suite's tables. The check of "first" at the end shows that the empty input did
    // not replace it.
    ASSERT_EQ(runTool(dir.path(), ""), 0);

    LocalSettings settings(dir.filePath("sj.mdb"));
    DbSession session(ConnectionTarget(settings.read(), QString(), dir.path()));
    EXPECT_EQ(session.scalar("SELECT COUNT(*) FROM fjlx").toInt(), 0);
    EXPECT_EQ(session.scalar("SELECT \"业务单编号\" FROM ywdbh").toInt(), 12345);
    const QString stored = session.scalar("SELECT \"密码\" FROM czyglk WHERE \"用户名\" = 'admin'").toString();
    EXPECT_TRUE(VerifyOperatorPassword(stored, "first"));
}

// A directory prepared before room holds had a lease: the tool adds the
// column and keeps the rooms, a held one with its holder and no lease (a
// refresh counts such a hold as run out).
TEST(WorkdirTool, APreparedDirectoryGetsTheHoldLeaseAndKeepsItsRooms)
{
    QTemporaryDir dir;
    ASSERT_EQ(runTool(dir.path(), "first\n"), 0);
    {
        auto session = openPrepared(dir);
        session->exec("ALTER TABLE kfztk DROP COLUMN \"开房占用期限\"");
        session->exec("INSERT INTO kfztk (\"客房号\", \"客房状态\", \"开房占用\") VALUES ('  101', '开房中', 'PC1/Form5')");
    }
    ASSERT_EQ(runTool(dir.path(), ""), 0);

    auto session = openPrepared(dir);
    QSqlQuery row = session->exec("SELECT \"客房状态\", \"开房占用\", \"开房占用期限\" FROM kfztk");
    ASSERT_TRUE(session->next(row));
    EXPECT_EQ(row.value(0).toString(), "开房中");
    EXPECT_EQ(row.value(1).toString(), "PC1/Form5");
    // Tested with isNull because toString would give the same empty text for a null and for a
    // stored empty string.
    EXPECT_TRUE(row.value(2).isNull());
}

// A stay an earlier version left open is reported, named, and left as it is.
TEST(WorkdirTool, APreparedDirectoryReportsStaysLeftOpenWithoutChangingThem)
{
    QTemporaryDir dir;
    ASSERT_EQ(runTool(dir.path(), "first\n"), 0);
    QStringList before;
    {
        LocalSettings settings(dir.filePath("sj.mdb"));
        DbSession session(ConnectionTarget(settings.read(), QString(), dir.path()));
        // Two history rows of one order and room: the first has a check-out time and the second
        // has none. No in-house stay is added for the order, so the second counts as left open. In
        // the new table they get ID 1 and ID 2, hence "ID 2" in the expected warning.
        AddRow(session, "rzjl", {{"业务单编号", 10001}, {"所开房间号", "201"}, {"开房日期", "2026-3-5"},
                                 {"开房时间", "14:00:00"},
                                 {"退房时间", *TextFormats::parseDateTime("2026-3-6 11:00:00")}});
        AddRow(session, "rzjl", {{"业务单编号", 10001}, {"所开房间号", "201"}, {"开房日期", "2026-3-5"},
                                 {"开房时间", "14:00:00"}});
        before = TableRowsAsText(session, "rzjl");
    }

    QString errors;
    ASSERT_EQ(runTool(dir.path(), "", &errors), 0);

    // Exactly one warning: the closed row must not be reported, nor the open one twice.
    EXPECT_EQ(errors.count("warning: check-in history row left open"), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains("rzjl ID 2, 业务单编号 10001, 所开房间号 201, 开房 2026-3-5 14:00:00"))
        << errors.toStdString();
    LocalSettings settings(dir.filePath("sj.mdb"));
    DbSession session(ConnectionTarget(settings.read(), QString(), dir.path()));
    EXPECT_EQ(TableRowsAsText(session, "rzjl"), before);
}

// Member cards became unique after hotels had issued some twice: the tool
// names the repeated numbers, keeps every row and still prepares the rest.
TEST(WorkdirTool, APreparedDirectoryReportsRepeatedCardNumbersWithoutChangingThem)
{
    QTemporaryDir dir;
    ASSERT_EQ(runTool(dir.path(), "first\n"), 0);
    QStringList before;
    {
        auto session = openPrepared(dir);
        // A copy of the definition, so removing its unique keys leaves the suite's own definition
        // as it was. The table rebuilt from it accepts the same card number twice.
        TableDef older = RequireServerTable("hyzl");
        older.uniques.clear();
        RecreateTable(*session, older);
        // A second gap for the tool to fill; the count at the end of the test shows that a
        // repeated card number does not stop the other tables from being made.
        session->exec("DROP TABLE fjlx");
        for (const char *name : {"张三", "李四"})
            AddRow(*session, "hyzl", {{"会员卡号", "M0001"}, {"姓名", QString::fromUtf8(name)}});
        before = TableRowsAsText(*session, "hyzl");
    }

    QString errors;
    ASSERT_EQ(runTool(dir.path(), "", &errors), 0);

    // One warning covers the key, not each row: the two rows share M0001, and the repeated values
    // are listed after the colon.
    EXPECT_EQ(errors.count("warning: rows of hyzl repeat 会员卡号"), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(": M0001")) << errors.toStdString();
    auto session = openPrepared(dir);
    EXPECT_EQ(TableRowsAsText(*session, "hyzl"), before);
    EXPECT_EQ(session->scalar("SELECT COUNT(*) FROM fjlx").toInt(), 0);
}

// Settled goods an earlier version stored without their settled line are
// linked to the order's only line of their room.
TEST(WorkdirTool, APreparedDirectoryLinksSettledGoodsToTheirLine)
{
    QTemporaryDir dir;
    ASSERT_EQ(runTool(dir.path(), "first\n"), 0);
    {
        auto session = openPrepared(dir);
        // The only settled line for order 10001 and room 201, so the goods row below, stored
        // without 结算房间ID, has just one line it can belong to.
        AddRow(*session, "tfzk", {{"业务单编号", 10001}, {"房间号", "201"}});
        AddRow(*session, "spxfzk", {{"业务单编号", 10001}, {"消费房间号", "201"}, {"消费金额", 5}});
    }
    ASSERT_EQ(runTool(dir.path(), ""), 0);

    auto session = openPrepared(dir);
    // A link still null would read as 0 here and so differ from the ID of the settled line.
    EXPECT_EQ(session->scalar("SELECT \"结算房间ID\" FROM spxfzk").toLongLong(),
              session->scalar("SELECT \"ID\" FROM tfzk").toLongLong());
}

// Logs written before the date texts had sortable keys beside them: the
// tool gives the rows their keys, and the record queries list the rows the
// texts say, the unreadable ones apart.
TEST(WorkdirTool, APreparedDirectoryGetsDayKeysAndItsQueriesListTheSameRows)
{
    QTemporaryDir dir;
    ASSERT_EQ(runTool(dir.path(), "first\n"), 0);
    QList<qint64> ids;
    {
        auto session = openPrepared(dir);
        RecreateTable(*session, WithoutDayKeys(RequireServerTable("rzjl")));
        // By index: 0 is the last second of the day before, 1 and 2 lie on 5 March written without
        // and with leading zeros, 3 has a blank date, 4 a day that does not exist, 5 a good date
        // with an impossible hour, and 6 is midnight of the next day.
        const char *starts[][2] = {
            {"2026-3-4", "23:59:59"}, {"2026-3-5", "0:00:01"},  {"2026-03-05", "18:30:00"},
            {" ", "10:00:00"},        {"2026-2-30", "10:00:00"}, {"2026-3-5", "25:00:00"},
            {"2026-3-6", "0:00:00"},
        };
        int order = 10001;
        for (const auto &[day, time] : starts) {
            QSqlQuery row = session->exec(
                "INSERT INTO rzjl (\"业务单编号\", \"所开房间号\", \"开房日期\", \"开房时间\") VALUES (?, '101', ?, ?) "
                "RETURNING \"ID\"",
                {order++, QString::fromUtf8(day), QString::fromUtf8(time)});
            ASSERT_TRUE(session->next(row));
            // Keeps the IDs in the order of starts, so ids[n] below is the row made from
            // starts[n].
            ids << row.value(0).toLongLong();
        }
    }
    ASSERT_EQ(runTool(dir.path(), ""), 0);

    auto session = openPrepared(dir);
    const DateRangeQuery stays{"rzjl", "开房日期", {}, {"开房日期", "开房时间"}, {}};
    const auto listed = [](Table &rows) {
        QList<qint64> out;
        for (bool more = rows.first(); more; more = rows.next())
            out << rows.id();
        return out;
    };
    // The range is a single day with both ends included. Row 5 is listed because only its date
    // counts here; row 4 is set apart as unreadable, while the blank date of row 3 is neither
    // listed nor reported.
    MarkedRows day = MarkRowsInDateRange(*session, stays, QDate(2026, 3, 5), QDate(2026, 3, 5));
    EXPECT_EQ(listed(day.rows), (QList<qint64>{ids[1], ids[2], ids[5]}));
    EXPECT_EQ(day.unreadableIds, (QList<qint64>{ids[4]}));
    // Both ends fall exactly on a row, 0:00:01 on row 1 and midnight on row 6, so either end being
    // left out would show. Now the time counts too, and row 5 with hour 25 moves to the unreadable
    // ones.
    MarkedRows times = MarkRowsInDayTimeRange(*session, stays, "开房时间", TextFormats::naiveDateTime(QDate(2026, 3, 5), QTime(0, 0, 1)),
                                              TextFormats::naiveDateTime(QDate(2026, 3, 6), QTime(0, 0)));
    EXPECT_EQ(listed(times.rows), (QList<qint64>{ids[1], ids[2], ids[6]}));
    EXPECT_EQ(times.unreadableIds, (QList<qint64>{ids[4], ids[5]}));
}

// Arguments it cannot take end with the usage and touch nothing; a
// prepared directory keeps its database name, which every program's data
// hangs on.
TEST(WorkdirTool, RefusesArgumentsItCannotTakeAndChangesNothing)
{
    QTemporaryDir dir;
    // The directory "w" does not exist yet; the tool makes it along with its files.
    ASSERT_EQ(runTool(dir.filePath("w"), "first\n"), 0);
    const QString settingsPath = dir.filePath("w/sj.mdb");
    // The settings file's bytes, compared after each case, so even a rewrite that leaves the same
    // meaning but other bytes is noticed.
    const QByteArray before = [&] {
        QFile f(settingsPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *named;
    };
    const QString w = dir.filePath("w");
    // Code 2 comes from parsing the arguments, before any directory is looked at. The last case
    // parses well and gets 1: the stored name "hotel" differs from "other", which is found before
    // the new server is saved or contacted.
    const Case cases[] = {
        {"no directory", {}, 2, "usage: hotel-workdir"},
        {"two directories", {w, w}, 2, "usage: hotel-workdir"},
        {"an unknown option", {"--host", "db", w}, 2, "usage: hotel-workdir"},
        {"--user without --server", {"--user", "desk", w}, 2, "go with --server"},
        {"an empty server name", {"--server", " ", w}, 2, "--server needs"},
        {"another database for a prepared directory", {"--server", "db.lan", "--database", "other", w}, 1,
         "is set up for database hotel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString errors;
        EXPECT_EQ(runTool(c.arguments, "pw\n", &errors), c.exitCode);
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.named))) << errors.toStdString();
        QFile f(settingsPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    // Nothing may have appeared beside the prepared directory either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"w"});
}
