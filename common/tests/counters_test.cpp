/*
 * Checks drawing numbers from counters kept in table columns and giving them back, alone, from two
 * sessions in turn and from two at once. The parameterised tests read the starting value first and
 * compare relative to it, so they do not depend on what the test database holds. The later tests
 * cover refused names, an empty counter table and the place of a draw in the lock order.
 */
#include "common/db/counters.h"
#include "common/db/db_error.h"
#include "common/db/table_lock.h"
#include "common/tests/support/test_database.h"
#include "common/db/unit_of_work.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

struct CounterCase {
    const char *table;
    const char *column;
};

class CounterTest : public ::testing::TestWithParam<CounterCase> {};

} // namespace

// Two workstations: a give-back only undoes a draw nobody has drawn past.
TEST_P(CounterTest, GiveBackOnlyWhileCounterStillStandsAtOwnDraw)
{
    TestDatabase db;
    auto other = db.openSession();
    const QString table = GetParam().table;
    const QString column = GetParam().column;
    const qint64 start = Counters::Current(db.session(), table, column);

    // With start at 100, mine is 101 and theirs 102. Giving back 101 is refused, giving back 102
    // returns the counter to 101, and the last draw hands out 102 again.
    const qint64 mine = Counters::Draw(db.session(), table, column);
    const qint64 theirs = Counters::Draw(*other, table, column);
    EXPECT_EQ(mine, start + 1);
    EXPECT_EQ(theirs, start + 2);

    // The other workstation drew after us: our number stays used.
    EXPECT_FALSE(Counters::GiveBack(db.session(), table, column, mine));
    EXPECT_EQ(Counters::Current(db.session(), table, column), start + 2);

    EXPECT_TRUE(Counters::GiveBack(*other, table, column, theirs));
    EXPECT_EQ(Counters::Current(db.session(), table, column), start + 1);
    // A second give-back of the same number finds the counter moved.
    EXPECT_FALSE(Counters::GiveBack(*other, table, column, theirs));
    EXPECT_EQ(Counters::Draw(db.session(), table, column), start + 2);
}

TEST_P(CounterTest, SimultaneousDrawsNeverHandOutOneNumberTwice)
{
    TestDatabase db;
    const QString table = GetParam().table;
    const QString column = GetParam().column;
    const qint64 start = Counters::Current(db.session(), table, column);
    constexpr int kDraws = 40;

    // Each desk appends only to its own list, so the two need no lock between them.
    std::vector<qint64> drawn[2];
    const auto failure = RunTwoDesksAtOnce(db, [&](int n, DbSession &session) {
        for (int i = 0; i < kDraws; ++i)
            drawn[n].push_back(Counters::Draw(session, table, column));
    });
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");

    // The set drops duplicates, so 80 entries from two times 40 draws mean no number came twice.
    // The counter standing at start + 80 shows that none was skipped either.
    QSet<qint64> all;
    for (const auto &list : drawn)
        for (qint64 n : list)
            all.insert(n);
    EXPECT_EQ(all.size(), 2 * kDraws);
    EXPECT_EQ(Counters::Current(db.session(), table, column), start + 2 * kDraws);
}

// Both cases use one table, so the suffix comes from the index. A third case needs a name of its
// own, as GoogleTest requires unique ones.
INSTANTIATE_TEST_SUITE_P(Counters, CounterTest,
                         ::testing::Values(CounterCase{"ywdbh", "业务单编号"}, CounterCase{"ywdbh", "预订单号"}),
                         [](const auto &info) { return info.index == 0 ? "OrderNumber" : "ReservationNumber"; });

TEST(Counters, OnlyIntegerColumnsOfTheSchemaAreCounters)
{
    TestDatabase db;
    EXPECT_THROW(Counters::Draw(db.session(), "ywdbh", "跳单"), DbError);
    EXPECT_THROW(Counters::Draw(db.session(), "ywdbh", "业务单编号\" = 0; --"), DbError);
    EXPECT_THROW(Counters::Draw(db.session(), "nosuchtable", "业务单编号"), DbError);
}

TEST(Counters, EmptyCounterTableIsAnError)
{
    TestDatabase db;
    // With no row to count in, a draw throws while a give-back merely returns false.
    db.session().exec("DELETE FROM \"ywdbh\"");
    EXPECT_THROW(Counters::Draw(db.session(), "ywdbh", "业务单编号"), DbError);
    EXPECT_FALSE(Counters::GiveBack(db.session(), "ywdbh", "业务单编号", 10001));
}

TEST(Counters, InsideAnOperationTheCounterIsTheFirstLock)
{
    // The inner block ends the first unit of work before the second one starts on the same
    // session.
    TestDatabase db;
    {
        UnitOfWork work(db.session());
        const qint64 drawn = Counters::Draw(db.session(), "ywdbh", "业务单编号");
        EXPECT_TRUE(Counters::GiveBack(db.session(), "ywdbh", "业务单编号", drawn));
        LockOrder(db.session()).rooms({});
        work.commit();
    }
    UnitOfWork work(db.session());
    // Even an empty room list counts as having reached the rooms, so the draw after it is out of
    // order and throws.
    LockOrder(db.session()).rooms({});
    EXPECT_THROW(Counters::Draw(db.session(), "ywdbh", "业务单编号"), DbError);
}
