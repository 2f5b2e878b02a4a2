// hotel-soak run as a process on a working directory naming the test
// database: the short soak of the test command, and what it reports.
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/security/secret_store.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_workdir.h"
#include "frontdesk/charges/cleaning_registration.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkout/check_out.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/inhouse/add_rooms.h"
#include "frontdesk/inhouse/in_house_orders.h"
#include "frontdesk/inhouse/room_change.h"
#include "frontdesk/stay/room_charge.h"
#include "soak/driver/soak_hotel.h"
#include "soak/driver/soak_mix.h"
#include "soak/driver/soak_run.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

struct SoakRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class Soak : public ::testing::Test {
protected:

    SoakRun soak(const QStringList &arguments, int seconds)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOTEL_SECRETS_FILE"), secrets);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(HOTEL_SOAK_TOOL), QStringList{workdir} + arguments);
        // The run, then the checks and the desks' last operations.
        EXPECT_TRUE(process.waitForFinished(seconds * 1000 + 120000));
        SoakRun run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                    QString::fromUtf8(process.readAllStandardOutput()),
                    QString::fromUtf8(process.readAllStandardError())};
        // The counts belong in the test log, pass or fail.
        std::cout << run.out.toStdString() << run.err.toStdString();
        return run;
    }

    TestDatabase db;
    TestWorkdir place{db};
    const QString &workdir = place.directory;
    const QString &secrets = place.secretsFile;
};

// Four desks for half a minute on twelve rooms while the driver kills desks
// and, on PostgreSQL, ends their connections; then the books are checked.
// A new seed each run; a failure prints the one that replays it.
// HOTEL_SOAK_WORKERS and HOTEL_SOAK_SECONDS make it the long run (run the
// test program itself then: CTest would stop it at its timeout).
TEST_F(Soak, DesksWithFaultsLeaveTheBooksAgreeing)
{
    const QString workers = qEnvironmentVariable("HOTEL_SOAK_WORKERS", QStringLiteral("4"));
    const QString seconds = qEnvironmentVariable("HOTEL_SOAK_SECONDS", QStringLiteral("30"));
    const QString seed = qEnvironmentVariable("HOTEL_SOAK_SEED", QString::number(QDateTime::currentMSecsSinceEpoch()));
    const SoakRun run = soak({QStringLiteral("--workers"), workers, QStringLiteral("--seconds"), seconds,
                              QStringLiteral("--faults"), QStringLiteral("--seed"), seed},
                              seconds.toInt());
    EXPECT_EQ(run.exitCode, 0) << "replay: HOTEL_SOAK_WORKERS=" << workers.toStdString()
                               << " HOTEL_SOAK_SECONDS=" << seconds.toStdString()
                               << " HOTEL_SOAK_SEED=" << seed.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("violations: 0\n")));
    // The money moved: every one of these kinds got through at least once.
    for (const char *kind : {"check-in", "check-out", "top-up", "goods line", "counter sale", "hand-in"}) {
        SCOPED_TRACE(kind);
        const QRegularExpression done(QStringLiteral("\n  %1: ([1-9][0-9]*) / ").arg(QString::fromUtf8(kind)));
        EXPECT_TRUE(done.match(run.out).hasMatch());
    }
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("faults: \\d+ server connections ended, [1-9]"))));
    EXPECT_FALSE(run.out.contains(QStringLiteral("logs kept"))) << "a passing run leaves no logs behind";
}

// The board refresh each desk does when it starts is no board refresh of
// the mix: a mix without them shows none done.
TEST_F(Soak, CountsADesksStartApartFromTheMixsBoardRefreshes)
{
    const SoakRun run = soak({QStringLiteral("--workers"), QStringLiteral("2"), QStringLiteral("--seconds"),
                              QStringLiteral("2"), QStringLiteral("--seed"), QStringLiteral("7"),
                              QStringLiteral("--kinds"), QStringLiteral("check-in")},
                             2);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n  board refresh: 0 / 0 / 0 / 0\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n  desk start: 2 / 0 / 0 / 0\n")));
}

// Books broken before the run stay broken: the soak ends failed, naming the
// violation and the seed.
TEST_F(Soak, FailsOnAViolationAndNamesTheSeed)
{
    db.session().exec(QStringLiteral("INSERT INTO krrzk (\"业务单编号\", \"所开房间号\") VALUES (777, '999')"));
    const SoakRun run = soak({QStringLiteral("--workers"), QStringLiteral("1"), QStringLiteral("--seconds"),
                              QStringLiteral("2"), QStringLiteral("--seed"), QStringLiteral("42")},
                              2);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("VIOLATION room-occupancy: ")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("SOAK FAILED; replay with --seed 42\n")));
    // What the desk did stays for whoever looks into the failure.
    const QRegularExpressionMatch kept =
        QRegularExpression(QStringLiteral("\ndesks' logs kept in (.+)\n")).match(run.out);
    ASSERT_TRUE(kept.hasMatch());
    QDir logs(kept.captured(1));
    QFile desk(logs.filePath(QStringLiteral("desk0.log")));
    EXPECT_TRUE(desk.open(QIODevice::ReadOnly));
    EXPECT_TRUE(desk.readAll().startsWith("desk start\tdone\t"));
    desk.close();
    logs.removeRecursively();
}

TEST(SoakFailures, ShowsWhatTheFormShowsAndFlagsRawDatabaseErrors)
{
    const QString failed = QStringLiteral("数据有错,测试失败!");
    struct Case {
        const char *name;
        QString error;
        QString formText;   // the form's failure message; empty: it shows the error's text
        QString shown;
        bool known;
    };
    const QString lost = QStringLiteral("与服务器数据库的连接已断开，本次操作未完成，请重试。原因: server closed");
    const QString raw = QStringLiteral("写入: no such column: x [INSERT INTO t]");
    const QString own = QStringLiteral("业务单 10167 不在住");
    const Case cases[] = {
        {"lost, form shows its text", lost, failed, failed + " (lost connection)", true},
        {"lost, form shows the error", lost,
         {}, QStringLiteral("与服务器数据库的连接已断开，本次操作未完成，请重试。原因: …"), true},
        {"deadlock behind the form's text", QStringLiteral("锁定: ERROR: deadlock detected [SELECT]"), failed,
         failed + " (deadlock)", true},
        {"the same-second check-out race, embedded",
         QStringLiteral("写入: UNIQUE constraint failed: rzjl.业务单编号, rzjl.所开房间号, rzjl.开房日期, "
                        "rzjl.开房时间, rzjl.退房时间 [UPDATE rzjl]"),
         failed, failed + " (same-second check-out)", true},
        {"the same-second check-out race, server",
         QStringLiteral("写入: ERROR: duplicate key value violates unique constraint "
                        "\"rzjl_业务单编号_所开房间号_开房日期_开房时_key\" [UPDATE rzjl]"),
         failed, failed + " (same-second check-out)", true},
        {"another unique rule, embedded", QStringLiteral("写入: UNIQUE constraint failed: krrzk.所开房间号 [INSERT]"),
         failed, failed + QStringLiteral(" [写入: UNIQUE constraint failed: krrzk.所开房间号 [INSERT]]"), false},
        {"another unique rule, server",
         QStringLiteral("写入: ERROR: duplicate key value violates unique constraint \"krrzk_所开房间号_key\" [INSERT]"),
         failed,
         failed + QStringLiteral(" [写入: ERROR: duplicate key value violates unique constraint "
                                 "\"krrzk_所开房间号_key\" [INSERT]]"),
         false},
        {"a unique rule on the history that is not the race key",
         QStringLiteral("写入: UNIQUE constraint failed: rzjl.业务单编号, rzjl.所开房间号 [INSERT]"), failed,
         failed + QStringLiteral(" [写入: UNIQUE constraint failed: rzjl.业务单编号, rzjl.所开房间号 [INSERT]]"), false},
        {"raw error behind the form's text", raw, failed, failed + " [" + raw + "]", false},
        {"raw error shown as it is", raw, {}, raw, false},
        {"the operation's own error behind the form's text, numbers apart", own, failed,
         failed + QStringLiteral(" (业务单 # 不在住)"), true},
        {"the operation's own error shown as it is", own, {}, own, true},
        {"an operation's own error that is no race, behind the form's text",
         QStringLiteral("房间 101 没有未结的入住记录"), failed,
         failed + QStringLiteral(" [房间 101 没有未结的入住记录]"), false},
        {"an operation's own error that is no race, shown as it is",
         QStringLiteral("交班交款须按交班金额记账"), {}, QStringLiteral("交班交款须按交班金额记账"), false},
        {"a step of a unit of work swallowed", QStringLiteral("事务中的一步未完成，已全部撤销"), failed,
         failed + QStringLiteral(" [事务中的一步未完成，已全部撤销]"), false},
        {"a serialization failure", QStringLiteral("写入: ERROR: could not serialize access [UPDATE]"), failed,
         failed + QStringLiteral(" [写入: ERROR: could not serialize access [UPDATE]]"), false},
        {"a rule of the history named like the race key's start",
         QStringLiteral("写入: ERROR: duplicate key value violates unique constraint \"rzjl_业务单编号_所开房间号_key\" "
                        "[INSERT]"),
         failed,
         failed + QStringLiteral(" [写入: ERROR: duplicate key value violates unique constraint "
                                 "\"rzjl_业务单编号_所开房间号_key\" [INSERT]]"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ShownFailure shown = ShownFailureOf(DbError(c.error), c.formText);
        EXPECT_EQ(shown.message, c.shown);
        EXPECT_EQ(shown.known, c.known);
    }
    const ShownFailure unknown = ShownFailureOf(CommitOutcomeUnknown(QStringLiteral("gone")), failed);
    EXPECT_TRUE(unknown.known);
    EXPECT_TRUE(unknown.message.startsWith(CommitOutcomeUnknown::kMessage));
    EXPECT_FALSE(ShownFailureOf(std::runtime_error("bad start"), failed).known);
    // Stay data that cannot be read is a fault, even behind the form's text.
    EXPECT_FALSE(ShownFailureOf(StayDataError(QStringLiteral("开房时间无法识别: x y")), failed).known);
    EXPECT_EQ(ShownFailureOf(DbError(QStringLiteral("锁定: ERROR: deadlock detected [SELECT]")), failed).cause,
              QStringLiteral("deadlock"));
}

// A desk's log as the soak writes it, added up, and what fails the run.
TEST(SoakTallies, FailARunWhereAKindNeverGotThroughOrNoFaultReachedTheServer)
{
    struct Case {
        const char *name;
        QStringList lines;       // kind, end, message, cause
        bool serverFaults;
        int endedConnections;
        QStringList faults;
    };
    const QString lost = QStringLiteral("数据有错,退房失败! (lost connection)");
    const Case cases[] = {
        {"every kind tried got through once", {"check-in\tdone\t\t", "check-out\tfailed\t" + lost + "\tlost connection",
                                                "check-out\tdone\t\t", "audit\tnothing\tno order\t"},
         false, 0, {}},
        {"a kind that only failed", {"check-in\tdone\t\t", "check-out\tfailed\t" + lost + "\tlost connection"},
         false, 0, {QStringLiteral("check-out: tried, never done")}},
        {"a kind that had nothing to do is not tried", {"check-in\tdone\t\t", "write-off\tnothing\tno bill\t"},
         false, 0, {}},
        {"nothing done at all but the desks' starts", {"desk start\tdone\t\t", "write-off\tnothing\tno bill\t"},
         false, 0, {QStringLiteral("no operation done")}},
        {"a message no desk shows",
         {"check-in\tdone\t\t", "check-in\tunexpected\tx\t"},
         false, 0, {QStringLiteral("operations ended with a message no desk shows")}},
        {"faults on the server that ended no connection", {"check-in\tdone\t\t"}, true, 0,
         {QStringLiteral("no server connection ended")}},
        {"faults on the server that ended one", {"check-in\tdone\t\t"}, true, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("desk0.log"));
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write((c.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        log.close();
        SoakTally tally;
        TallyDeskLog(path, tally);
        EXPECT_EQ(tally.lines, c.lines.size());
        EXPECT_EQ(SoakTallyFaults(tally, c.serverFaults, c.endedConnections), c.faults);
    }
}

TEST(SoakTallies, CountDeadlocksPerKindAndLeaveOutALineCutByAKill)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desk0.log"));
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(QStringLiteral("check-out\tfailed\tx (deadlock)\tdeadlock\n"
                             "check-out\tfailed\tx (busy)\tbusy\n"
                             "room change\tfailed\ty (deadlock)\tdeadlock\n"
                             "check-out\tfailed\tx (deadlock)\tdeadlock\n"
                             "check-out\tfailed\tx (dead")
                  .toUtf8());
    log.close();
    SoakTally tally;
    TallyDeskLog(path, tally);
    EXPECT_EQ(tally.lines, 4);
    const std::map<QString, int> deadlocks{{QStringLiteral("check-out"), 2}, {QStringLiteral("room change"), 1}};
    EXPECT_EQ(tally.deadlocks, deadlocks);
    EXPECT_EQ(tally.failures[QStringLiteral("check-out: x (deadlock)")], 2);
}

} // namespace

namespace {

const SoakHotel kHotel{2, 8};

QString roomState(DbSession &session, const QString &room)
{
    return session.scalar(QStringLiteral("SELECT \"客房状态\" FROM kfztk WHERE \"客房号\" = ?"), {room}).toString();
}

} // namespace

// A desk restarted after a kill frees what its forms held, as its board
// refresh does; another desk's live hold stays.
TEST(SoakDesk, ARestartedDeskFreesItsOwnHoldsOnly)
{
    TestDatabase db;
    PrepareSoakHotel(db.session(), kHotel);
    const QStringList rooms = SoakRooms(kHotel);
    const QDateTime lease = QDateTime::currentDateTimeUtc().addSecs(kHoldLeaseSeconds);
    ASSERT_TRUE(HoldRoom(db.session(), rooms.at(0), RoomHolder(QStringLiteral("SOAK-WS1"), QStringLiteral("TForm5")),
                         lease));
    ASSERT_TRUE(HoldRoom(db.session(), rooms.at(1), RoomHolder(QStringLiteral("SOAK-WS2"), QStringLiteral("TForm5")),
                         lease));

    SoakWorkstation(db.session(), kHotel, 0, 1).recover();

    EXPECT_EQ(roomState(db.session(), rooms.at(0)), RoomState::kClean);
    EXPECT_EQ(roomState(db.session(), rooms.at(1)), RoomState::kHeld);
}

// One desk alone on a fresh database draws the same operations from the
// same seed, so a failing run's desks can be replayed.
TEST(SoakDesk, ASeedReplaysTheDesksOperations)
{
    auto run = [](quint64 seed) {
        TestDatabase db;
        PrepareSoakHotel(db.session(), kHotel);
        SoakWorkstation desk(db.session(), kHotel, 0, seed);
        QStringList steps;
        for (int i = 0; i < 60; ++i) {
            const SoakStep step = desk.runOne();
            EXPECT_NE(step.end, SoakStep::End::Unexpected) << step.message.toStdString();
            steps << step.kind + QLatin1Char('/') + QString::number(int(step.end));
        }
        return steps;
    };
    const QStringList first = run(99);
    EXPECT_EQ(run(99), first);
    EXPECT_NE(run(100), first);
}

// An operation that caught a database error returns only its form's
// failure text; what lay behind it decides: an error that is no lost
// connection, busy database or known race fails the run.
TEST(SoakDesk, AnErrorBehindTheFormsFailureTextIsUnexpected)
{
    struct Case {
        const char *kind;
        const char *table;   // its INSERTs fail
        QString formText;
    };
    const Case cases[] = {
        {"check-in", "zzkrk", CheckInMessage::kFailed},  {"add room", "rzjl", AddRoomMessage::kFailed},
        {"room change", "hflsk", RoomChangeMessage::kFailed}, {"check-out", "tfzk", CheckOutMessage::kFailed},
        {"cleaning", "bj", CleaningMessage::kFailed},
    };
    const SoakHotel hotel{2, 20};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TestDatabase db;
        PrepareSoakHotel(db.session(), hotel);
        // Orders in house, clean rooms left, and a room waiting for cleaning.
        auto runUntil = [&](const QString &kind, int times) {
            SoakWorkstation desk(db.session(), hotel, 1, 5, {kind});
            int done = 0;
            for (int i = 0; i < 100 && done < times; ++i)
                done += desk.runOne().end == SoakStep::End::Done;
            ASSERT_EQ(done, times) << kind.toStdString();
        };
        runUntil(QStringLiteral("check-in"), 3);
        runUntil(QStringLiteral("check-out"), 1);
        if (ListInHouseOrders(db.session()).empty())
            runUntil(QStringLiteral("check-in"), 1);

        FailEvery(db, QString::fromLatin1(c.table), QStringLiteral("INSERT"));
        SoakWorkstation desk(db.session(), hotel, 0, 9, {QString::fromLatin1(c.kind)});
        // A refusal of the drawn rooms (too many for the order) may come first.
        SoakStep step;
        for (int i = 0; i < 20 && (i == 0 || step.end != SoakStep::End::Unexpected); ++i)
            step = desk.runOne();
        EXPECT_EQ(step.end, SoakStep::End::Unexpected) << step.message.toStdString();
        EXPECT_TRUE(step.message.startsWith(c.formText)) << step.message.toStdString();
        EXPECT_TRUE(step.message.contains(QStringLiteral("forced failure"))) << step.message.toStdString();
    }
}
