/*
 * Checks that rows written inside a UnitOfWork stay only if it is committed, and what other
 * sessions see meanwhile. The tests append login rows and count them, on the writing session or on
 * a second one, which tells committed rows from rows merely visible to their writer. Nested units
 * share the fate of the outer one, and read-only snapshots have their own rules for joining.
 */
#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "common/db/unit_of_work.h"

#include <gtest/gtest.h>

TEST(UnitOfWork, CommitsOrLeavesNothing)
{
    TestDatabase db;
    {
        // The block ends without commit(), so the destructor undoes both rows before they are
        // counted.
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        AppendLoginRow(db.session(), "b");
    }
    EXPECT_EQ(CountLoginRows(db.session()), 0);

    {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        work.commit();
    }
    EXPECT_EQ(CountLoginRows(db.session()), 1);
}

TEST(UnitOfWork, FailedStepRollsBackEarlierSteps)
{
    TestDatabase db;
    // The exception skips commit(), and unwinding destroys the unit before the handler runs.
    // PostgreSQL refuses further statements in a failed transaction, so the count and append below
    // also need that rollback.
    try {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        db.session().exec("INSERT INTO no_such_table VALUES (1)");
        work.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(CountLoginRows(db.session()), 0);
    // The session is usable afterwards.
    AppendLoginRow(db.session(), "b");
    EXPECT_EQ(CountLoginRows(db.session()), 1);
}

TEST(UnitOfWork, AbandonedInnerWorkStopsTheOuterCommit)
{
    TestDatabase db;
    UnitOfWork outer(db.session());
    AppendLoginRow(db.session(), "a");
    {
        UnitOfWork inner(db.session());
        AppendLoginRow(db.session(), "b");
    }
    // The inner unit ended without commit, so the outer one may not keep half the work. Its own
    // row "a" is gone too once commit() has thrown, even though the unit is still in scope.
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_EQ(CountLoginRows(db.session()), 0);
}

TEST(UnitOfWork, OtherSessionSeesOnlyCommittedRows)
{
    TestDatabase db;
    auto other = db.openSession();
    UnitOfWork work(db.session());
    AppendLoginRow(db.session(), "a");
    EXPECT_EQ(CountLoginRows(*other), 0);
    work.commit();
    EXPECT_EQ(CountLoginRows(*other), 1);
}

TEST(UnitOfWork, OneSnapshotKeepsEveryReadAtTheFirst)
{
    TestDatabase db;
    if (db.engine() != DbEngine::Postgres)
        GTEST_SKIP() << "SQLite's unit holds the only write lock: no other desk commits meanwhile";
    auto other = db.openSession();
    // The round without a snapshot is the control: the count goes from 0 to 1 there, proving that
    // the other desk's row can be seen. In the second round it stays at 1 while the table holds 2.
    for (const bool snapshot : {false, true}) {
        SCOPED_TRACE(snapshot ? "one snapshot" : "each statement its own");
        UnitOfWork work(db.session());
        if (snapshot)
            work.readOneSnapshot();
        // Read before the other desk appends; the later count is compared with this one, not with
        // a fixed number, because rows remain from round to round.
        const int before = CountLoginRows(db.session());
        AppendLoginRow(*other, "another desk");
        EXPECT_EQ(CountLoginRows(db.session()) == before, snapshot);
        work.commit();
    }
}

// A reader that must not hold the desks up: another desk commits while it
// reads, on both engines, and the reader still sees the moment it began.
TEST(UnitOfWork, AReadOnlySnapshotLetsOthersCommitAndKeepsItsFirstMoment)
{
    TestDatabase db;
    auto other = db.openSession();
    AppendLoginRow(db.session(), "before");
    {
        UnitOfWork reading(db.session(), UnitOfWork::Access::ReadOnlySnapshot);
        EXPECT_EQ(CountLoginRows(db.session()), 1);
        EXPECT_EQ(DbErrorText([&] { AppendLoginRow(*other, "another desk"); }), "");
        EXPECT_EQ(CountLoginRows(db.session()), 1);
        reading.commit();
    }
    EXPECT_EQ(CountLoginRows(db.session()), 2);

    // A unit that writes cannot join a snapshot.
    {
        UnitOfWork reading(db.session(), UnitOfWork::Access::ReadOnlySnapshot);
        // Refused when the writing unit is constructed, before any row is written; the reading
        // unit can still commit.
        EXPECT_EQ(DbErrorText([&] { UnitOfWork writing(db.session()); }), "只读事务中不能写入");
        reading.commit();
    }

    // Inside a unit that writes it joins it, seeing that unit's rows.
    UnitOfWork writing(db.session());
    AppendLoginRow(db.session(), "mine");
    {
        UnitOfWork reading(db.session(), UnitOfWork::Access::ReadOnlySnapshot);
        // Two committed rows and the uncommitted "mine" make 3.
        EXPECT_EQ(CountLoginRows(db.session()), 3);
        reading.commit();
    }
    writing.commit();
    EXPECT_EQ(CountLoginRows(*other), 3);
}
