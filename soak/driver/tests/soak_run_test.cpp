// hotel-soak run as a process on a working directory naming the test
// database: the short soak of the test command, and what it reports.
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/security/secret_store.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_workdir.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "soak/driver/soak_hotel.h"
#include "soak/driver/soak_mix.h"

#include <QDateTime>
#include <QDir>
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
        {"a unique rule ended a race", QStringLiteral("写入: UNIQUE constraint failed: krrzk.x [INSERT]"), failed,
         failed + " (unique rule)", true},
        {"raw error behind the form's text", raw, failed, failed + " [" + raw + "]", false},
        {"raw error shown as it is", raw, {}, raw, false},
        {"the operation's own error behind the form's text, numbers apart", own, failed,
         failed + QStringLiteral(" (业务单 # 不在住)"), true},
        {"the operation's own error shown as it is", own, {}, own, true},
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
