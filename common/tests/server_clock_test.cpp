#include "common/db/db_error.h"
#include "common/db/server_clock.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

// Every desk reads the same time from the server, whatever time zone its
// session was given (a desk's PGTZ, a SET in a tool), in UTC like the
// computer's own, to the second.
TEST(ServerClock, ReadsTheServersTimeInUtcWhateverTheSessionsZone)
{
    TestDatabase db;
    auto otherDesk = db.openSession();
    if (db.engine() == DbEngine::Postgres)
        otherDesk->exec(QStringLiteral("SET TIME ZONE 'America/New_York'"));
    const ServerClock here([&] { return &db.session(); });
    const ServerClock there([&] { return otherDesk.get(); });

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QDateTime read = here.now();
    const QDateTime readThere = there.now();
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    const QDateTime utcBefore(before.date(), before.time(), Qt::UTC);
    const QDateTime utcAfter(after.date(), after.time(), Qt::UTC);
    for (const QDateTime &t : {read, readThere}) {
        EXPECT_GE(t, utcBefore) << t.toString(Qt::ISODate).toStdString();
        EXPECT_LE(t, utcAfter) << t.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(t.time().msec(), 0);
    }
    EXPECT_LE(std::abs(read.secsTo(readThere)), 1);
}

TEST(ServerClock, WithoutASessionItFailsLikeAStatement)
{
    const ServerClock clock([] { return static_cast<DbSession *>(nullptr); });
    EXPECT_THROW(clock.now(), DbError);
}
