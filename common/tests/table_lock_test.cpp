/*
 * Checks the order in which one transaction may lock rows and how long those locks hold. The first
 * test runs lists of small lock steps and compares which step is refused. The next two open a
 * second session with a short lock wait and see whether its work gets through while the first
 * transaction is open and after it has ended. The last one nests units of work and mixes in cash
 * postings, to show that the place reached in the order is kept per transaction and starts afresh
 * with the next one.
 */
#include "common/money/cash_ledger.h"
#include "common/db/db_error.h"
#include "common/db/table_lock.h"
#include "common/tests/support/test_database.h"
#include "common/db/unit_of_work.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Step = std::function<void(LockOrder &)>;

// Every constant is one whole lock call, so a case below is just a list of them. They stand here
// in the order in which the locks must be taken.
const Step kTask = [](LockOrder &l) { l.task("营业审核", 2461394); };
const Step kCounter = [](LockOrder &l) { l.counterRow(); };
const Step kRooms = [](LockOrder &l) { l.rooms({"102", "101"}); };
const Step kOrders = [](LockOrder &l) { l.orders({30002, 30001}); };
const Step kInHouse = [](LockOrder &l) { l.inHouseRooms({"101"}); };
const Step kHistory = [](LockOrder &l) { l.history({30001}); };
// Other tables go by name: dljl sorts before kfztktj, so this step has to come before kCounts.
const Step kLogins = [](LockOrder &l) { l.otherRows("dljl", "ID", {1}); };
const Step kCounts = [](LockOrder &l) { l.otherRows("kfztktj", "序号", {1, 2}); };
const Step kLedger = [](LockOrder &l) { l.cashLedger("dqxjk"); };

} // namespace

TEST(LockOrder, TakesStepsOnlyInTheOneOrder)
{
    // In {kOrders, kRooms} the orders pass and the rooms, due earlier, are refused, hence 1. A
    // step counts as passed even with an empty list. The counter and the ledger may be repeated, a
    // task or the rooms may not. The key qint64(1) << 31 is 2147483648, one above the largest
    // signed 32-bit number.
    const struct {
        const char *name;
        std::vector<Step> steps;
        int refused;   // index of the step refused, -1 for none
    } cases[] = {
        {"every step in order", {kTask, kCounter, kRooms, kOrders, kInHouse, kHistory, kLogins, kCounts, kLedger}, -1},
        {"a task after the counter", {kCounter, kTask}, 1},
        {"a second task", {kTask, [](LockOrder &l) { l.task("营业审核", 2461395); }}, 1},
        {"a task key beyond 32 bits", {[](LockOrder &l) { l.task("营业审核", qint64(1) << 31); }}, 0},
        {"steps may be left out", {kRooms, kCounts, kLedger}, -1},
        {"rooms after orders", {kOrders, kRooms}, 1},
        {"counter after rooms", {kRooms, kCounter}, 1},
        {"one step twice", {kRooms, kRooms}, 1},
        {"other tables out of name order", {kCounts, kLogins}, 1},
        {"anything after the ledger", {kLedger, kCounts}, 1},
        {"the ledger again", {kRooms, kLedger, kLedger}, -1},
        {"the counter again", {kCounter, kCounter, kRooms}, -1},
        {"a step passed without rows", {[](LockOrder &l) { l.orders({}); }, kRooms}, 1},
        {"a named table as another table", {[](LockOrder &l) { l.otherRows("kfztk", "客房号", {"101"}); }}, 0},
    };
    TestDatabase db;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a transaction of its own, which ends uncommitted with the loop body, so
        // the place reached in one case does not carry into the next.
        UnitOfWork work(db.session());
        LockOrder locks(db.session());
        int refused = -1;
        // Stops at the first refusal, so refused keeps that index; it stays -1 when every step
        // passes.
        for (int i = 0; i < int(c.steps.size()) && refused < 0; ++i) {
            try {
                c.steps[i](locks);
            } catch (const DbError &) {
                refused = i;
            }
        }
        EXPECT_EQ(refused, c.refused);
    }
    EXPECT_THROW(LockOrder{db.session()}, DbError);   // outside a transaction
}

TEST(LockOrder, HoldsTheRowsItLockedUntilTheTransactionEnds)
{
    TestDatabase db;
    for (const char *room : {"101", "102", "103"})
        db.session().exec("INSERT INTO kfztk (\"客房号\", \"客房状态\") VALUES (?, '清洁')", {room});
    db.session().exec("INSERT INTO zzkrk (\"业务单编号\") VALUES (30001), (30002)");

    auto other = db.openSession();
    // The other workstation gives up at once instead of waiting.
    other->setLockWait(200);
    // Tells whether the other session's update got through; a DbError, such as a lock wait that
    // ran out, counts as no. Both tables have the column it sets, so one statement serves for
    // rooms and orders.
    auto writes = [&](const char *table, const char *key, const QVariant &value) {
        try {
            other->exec(QStringLiteral("UPDATE %1 SET \"费用不足\" = '是' WHERE \"%2\" = ?").arg(table, key), {value});
            return true;
        } catch (const DbError &) {
            return false;
        }
    };
    {
        UnitOfWork work(db.session());
        LockOrder locks(db.session());
        locks.rooms({"102", "101"});
        locks.orders({30001});
        EXPECT_FALSE(writes("kfztk", "客房号", "101"));
        EXPECT_FALSE(writes("kfztk", "客房号", "102"));
        EXPECT_FALSE(writes("zzkrk", "业务单编号", 30001));
        // PostgreSQL leaves the other rows free; SQLite has only one write lock.
        const bool rowLocks = db.engine() == DbEngine::Postgres;
        EXPECT_EQ(writes("kfztk", "客房号", "103"), rowLocks);
        EXPECT_EQ(writes("zzkrk", "业务单编号", 30002), rowLocks);
    }
    // The block above ended its transaction without a commit, and the locks went with it.
    EXPECT_TRUE(writes("kfztk", "客房号", "101"));
    EXPECT_TRUE(writes("zzkrk", "业务单编号", 30001));
}

// Desks taking one task wait for each other until the transaction ends;
// on PostgreSQL another key of the task goes on at once.
TEST(LockOrder, HoldsATaskUntilTheTransactionEnds)
{
    TestDatabase db;
    auto other = db.openSession();
    // The other workstation gives up at once instead of waiting.
    other->setLockWait(200);
    // Takes the task in a transaction of its own and commits, so a success leaves nothing held for
    // the next call.
    auto takes = [&](qint64 key) {
        try {
            UnitOfWork work(*other);
            LockOrder(*other).task("营业审核", key);
            work.commit();
            return true;
        } catch (const DbError &) {
            return false;
        }
    };
    {
        UnitOfWork work(db.session());
        LockOrder(db.session()).task("营业审核", 2461394);
        EXPECT_FALSE(takes(2461394));
        EXPECT_EQ(takes(2461395), db.engine() == DbEngine::Postgres);
    }
    EXPECT_TRUE(takes(2461394));
}

// An operation called inside another one locks after its caller: the order
// belongs to the transaction, not to one LockOrder.
TEST(LockOrder, GoesOnAcrossTheOperationsOfOneTransaction)
{
    TestDatabase db;
    DbSession &s = db.session();
    const CashStamp stamp{"2026-12-16", "9:00:00", "admin"};
    {
        UnitOfWork outer(s);
        // This LockOrder is a temporary and gone after the line, yet the rooms call below is
        // refused on a new one.
        LockOrder(s).orders({30001});
        {
            UnitOfWork inner(s);
            EXPECT_THROW(LockOrder(s).rooms({"101"}), DbError);
            // The refusal just caught leaves the transaction usable: a later step in the order
            // still goes through.
            LockOrder(s).otherRows("kfztktj", "序号", {1});
            inner.commit();
        }
        // A posting is the ledger step: nothing may be locked after it.
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromInt(100), 30001, stamp);
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(50), 30001, stamp);
        EXPECT_THROW(LockOrder(s).otherRows("yzytj", "ID", {1}), DbError);
        outer.commit();
    }
    // Each transaction starts from the beginning, whether the one before
    // was committed or rolled back.
    const struct {
        const char *name;
        bool commit;
    } next[] = {{"after the postings", true}, {"after a commit", false}, {"after a rollback", true}};
    // Each name tells what came before the round. The first follows the outer commit and commits
    // too; the second does not commit, so the third starts after a rollback.
    for (const auto &n : next) {
        SCOPED_TRACE(n.name);
        UnitOfWork work(s);
        EXPECT_NO_THROW(LockOrder(s).counterRow());
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(1), 30001, stamp);
        if (n.commit)
            work.commit();
    }
    // Two postings in the outer transaction and one in each of the two committed rounds make 4;
    // the round rolled back leaves none.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM dqxjk").toInt(), 4);
}
