/*
 * Tests the cash ledger dqxjk as a chain of rows, each starting from the balance the row before it
 * ended with. Postings go through PostCashEntry or PostCashHandover, and ledgerRows() reads the
 * stored rows back so that expectUnbrokenChain() can follow the balance. The tests cover rollback
 * with the caller's transaction, two connections posting at once, waiting for a locked ledger, and
 * rows whose balance is missing. Tests that need a missing balance first recreate the table with
 * optional balance columns, since the current definition refuses NULL there.
 */
#include "common/money/cash_ledger.h"
#include "common/db/db_error.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/tests/support/test_database.h"
#include "common/db/unit_of_work.h"

#include "common/tests/support/test_steps.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The operator text is longer than what the ledger stores, so the first test can see it shortened.
const CashStamp kStamp{QStringLiteral("2024-3-1"), QStringLiteral("9:30:00"), QStringLiteral("张三丰    收银员甲")};

Amount dec(const char *text)
{
    // Dereferenced without a check, so the text must be a valid amount.
    return *Amount::parse(QString::fromLatin1(text));
}

struct LedgerRow {
    qint64 id;
    QString kind;
    Amount before, movement, after;
    // Kept as a QVariant so that a NULL order number stays distinct from the number 0.
    QVariant order;
};

std::vector<LedgerRow> ledgerRows(DbSession &s)
{
    Table t(s, "dqxjk");
    t.open();
    std::vector<LedgerRow> rows;
    for (t.first(); !t.atEnd(); t.next())
        rows.push_back({t.id(), t.text("类别"), t.amount("原现金数"), t.amount("收支现金数"), t.amount("当前现金"),
                        t.value("业务单编号")});
    return rows;
}

// Every row starts from the balance the row before it ended with.
void expectUnbrokenChain(const std::vector<LedgerRow> &rows)
{
    // An Amount starts at 0, which is the balance expected before the first row.
    Amount balance;
    for (const LedgerRow &r : rows) {
        EXPECT_EQ(r.before, balance) << "row " << r.id;
        // A handover sets the balance instead of adding to it: its movement is 0 while the balance
        // may jump, for example from 50.05 to 1000. Its starting balance must still match the row
        // before.
        if (r.kind != CashKind::kHandover) {
            EXPECT_EQ(r.after, r.before + r.movement) << "row " << r.id;
        }
        balance = r.after;
    }
}

// In the order of the INSERT further down, where the index of a column also picks the value to
// replace.
const QStringList kBalanceColumns = {QStringLiteral("原现金数"), QStringLiteral("收支现金数"), QStringLiteral("当前现金")};

// dqxjk as databases made before its balances were required hold it.
TableDef ledgerWithOptionalBalances()
{
    // A copy, so that relaxing the columns does not change the shared table definition.
    TableDef table = RequireServerTable(QStringLiteral("dqxjk"));
    for (ColumnDef &c : table.columns) {
        if (kBalanceColumns.contains(c.name))
            c.notNull = false;
    }
    return table;
}

} // namespace

// The balance runs 0, 86.45, 86.45 after a movement of 0, 50.05 after -36.4, 1000 by handover, and
// 980 after -20.
TEST(PostCashEntry, RunningBalanceFromAnEmptyLedger)
{
    TestDatabase db;
    const CashLedger &ledger = FrontDeskCashLedger();
    const CashPosting first = PostCashEntry(db.session(), ledger, CashKind::kCheckIn, dec("86.45"), 30001, kStamp);
    EXPECT_EQ(first.before, Amount());
    EXPECT_EQ(first.after, dec("86.45"));
    // std::nullopt is stored as a NULL order number; the adjustment below passes 0, which has to
    // stay a real 0.
    PostCashEntry(db.session(), ledger, CashKind::kFrontDeskSale, Amount(), std::nullopt, kStamp);
    PostCashEntry(db.session(), ledger, CashKind::kCheckOutRefund, dec("-36.4"), 30001, kStamp);
    PostCashHandover(db.session(), ledger, Amount::fromInt(1000), kStamp);
    const CashPosting last = PostCashEntry(db.session(), ledger, CashKind::kCashAdjustment, Amount::fromInt(-20), 0, kStamp);
    EXPECT_EQ(last.before, Amount::fromInt(1000));
    EXPECT_EQ(last.after, Amount::fromInt(980));

    const auto rows = ledgerRows(db.session());
    // Stops the test if a row is missing, because the checks below use fixed indexes.
    ASSERT_EQ(rows.size(), 5u);
    expectUnbrokenChain(rows);
    EXPECT_EQ(rows[1].before, dec("86.45"));        // cents carried over
    EXPECT_EQ(rows[1].after, dec("86.45"));         // a movement of 0 still posts
    EXPECT_TRUE(rows[1].order.isNull());
    EXPECT_EQ(rows[2].after, dec("50.05"));
    EXPECT_EQ(rows[3].kind, "交班交款");
    EXPECT_EQ(rows[3].movement, Amount());
    EXPECT_EQ(rows[3].after, Amount::fromInt(1000));
    EXPECT_EQ(rows[4].order.toLongLong(), 0);
    EXPECT_FALSE(rows[4].order.isNull());

    Table t(db.session(), "dqxjk");
    t.open();
    EXPECT_EQ(t.text("日期"), "2024-3-1");
    EXPECT_EQ(t.text("时间"), "9:30:00");
    // Eight characters remain of the stamp's operator text: three of the name, four blanks and one
    // more.
    EXPECT_EQ(t.text("操作员"), "张三丰    收");
    EXPECT_EQ(t.integer("业务单编号"), 30001);
}

TEST(PostCashEntry, RefusesKindsAndTablesItDoesNotKnow)
{
    TestDatabase db;
    const CashLedger &ledger = FrontDeskCashLedger();
    // A handover is not a kind that PostCashEntry accepts; it has a function of its own, which is
    // why its name is refused in the next check.
    EXPECT_EQ(ledger.kinds.size(), 16);
    EXPECT_THROW(PostCashEntry(db.session(), ledger, "交班交款", Amount::fromInt(5), std::nullopt, kStamp), DbError);
    EXPECT_THROW(PostCashEntry(db.session(), ledger, "入住", Amount::fromInt(5), std::nullopt, kStamp), DbError);
    EXPECT_THROW(PostCashEntry(db.session(), {"dqxjk", "业务单号", {}}, "入住收款", Amount(), 1, kStamp), DbError);
    EXPECT_THROW(PostCashEntry(db.session(), {"no_such_ledger", "业务单编号", {}}, "入住收款", Amount(), 1, kStamp), DbError);
    // A refusal must leave no row behind.
    EXPECT_TRUE(ledgerRows(db.session()).empty());
}

TEST(PostCashEntry, BelongsToTheCallersTransaction)
{
    TestDatabase db;
    const CashLedger &ledger = FrontDeskCashLedger();
    // Posted without a surrounding unit of work, so it is already permanent when the rollback
    // below happens.
    PostCashEntry(db.session(), ledger, CashKind::kCheckIn, Amount::fromInt(100), 30001, kStamp);
    {
        UnitOfWork work(db.session());
        const CashPosting p = PostCashEntry(db.session(), ledger, CashKind::kTopUp, Amount::fromInt(50), 30001, kStamp);
        // Inside the open transaction the posting builds on the committed 100.
        EXPECT_EQ(p.after, Amount::fromInt(150));
        // The depth is back to the caller's single level after the posting, so the posting has not
        // ended the caller's transaction or left one of its own open.
        EXPECT_EQ(db.session().transactionDepth(), 1);
        // The caller's next step fails: no commit.
    }
    // Leaving the scope without commit() rolled the 50 back, so only the first row remains.
    auto rows = ledgerRows(db.session());
    ASSERT_EQ(rows.size(), 1u);

    {
        UnitOfWork work(db.session());
        PostCashEntry(db.session(), ledger, CashKind::kTopUp, Amount::fromInt(50), 30001, kStamp);
        PostCashEntry(db.session(), ledger, CashKind::kCheckOutExtra, Amount::fromInt(7), 30001, kStamp);
        work.commit();
    }
    rows = ledgerRows(db.session());
    ASSERT_EQ(rows.size(), 3u);
    expectUnbrokenChain(rows);
    // 100 + 50 + 7. The 50 that was rolled back does not count, and the second posting saw the
    // first one's balance within the same transaction.
    EXPECT_EQ(rows.back().after, Amount::fromInt(157));
}

// Each posting reads the last balance and then appends a row. If two stations read the same
// balance, one movement would be lost; the chain check and the final sum would both show it.
TEST(PostCashEntry, TwoWorkstationsPostingAtOnceLoseNoMovement)
{
    TestDatabase db;
    constexpr int kPerStation = 25;
    // One slot per thread, sized in advance, so the threads never write to the same element.
    std::vector<QString> errors(2);

    auto station = [&](int index, int cents) {
        // index and cents are captured by value because the thread runs after station() has
        // returned; the references reach variables of the test, which waits for both threads.
        return QThread::create([&, index, cents] {
            // Exceptions must not leave the thread function, so the text is kept and checked by
            // the main thread.
            try {
                // Qt connections belong to the thread that opens them.
                auto session = db.openSession();
                for (int i = 0; i < kPerStation; ++i) {
                    // One station posts inside a check-in's transaction,
                    // the other on its own.
                    std::optional<UnitOfWork> work;
                    // Stays empty for station 1, and lives for one round only, so station 0
                    // commits and frees the lock between postings.
                    if (index == 0)
                        work.emplace(*session);
                    // A cent is 100 units, so the stations post 0.01 and 1.00 per round. Sums this
                    // different make it visible whose movement went missing.
                    PostCashEntry(*session, FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromUnits(cents * 100),
                                  30000 + index, kStamp);
                    if (work)
                        work->commit();
                }
            } catch (const DbError &e) {
                errors[index] = e.text();
            }
        });
    };
    // QThread::create leaves ownership with the caller.
    std::unique_ptr<QThread> a(station(0, 1));
    std::unique_ptr<QThread> b(station(1, 100));
    a->start();
    b->start();
    // Waits up to two minutes, so a deadlock ends as a failure instead of hanging the run.
    ASSERT_TRUE(a->wait(120000));
    ASSERT_TRUE(b->wait(120000));
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());

    const auto rows = ledgerRows(db.session());
    ASSERT_EQ(rows.size(), 2u * kPerStation);
    expectUnbrokenChain(rows);
    // 25 rounds of 100 and 10000 units: 252500 units, or 25.25.
    EXPECT_EQ(rows.back().after, Amount::fromUnits(kPerStation * (100 + 10000)));
}

namespace {

// Whether the step succeeded, and how long it took in ms.
std::pair<bool, qint64> timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    // An empty error text means that the step threw no DbError.
    const bool done = DbErrorText(step).empty();
    return {done, timer.elapsed()};
}

} // namespace

// A desk that finds the ledger locked waits the time set for it: not for
// ever, not at all, and the same again after a wait that gave up.
TEST(PostCashEntry, ADeskWaitsForTheLedgerAsLongAsItsLockWait)
{
    TestDatabase db;
    auto other = db.openSession();
    // The wait is in milliseconds. The checks below accept 250 to 5000, leaving some slack around
    // 300 for timers and slow machines.
    other->setLockWait(300);
    const auto post = [&] {
        UnitOfWork work(*other);
        PostCashEntry(*other, FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(1), 30002, kStamp);
        work.commit();
    };
    // Goes around PostCashEntry, so it shows which wait the connection itself is left with after a
    // posting.
    const auto plainInsert = [&] {
        other->exec("INSERT INTO dqxjk (\"类别\", \"原现金数\", \"收支现金数\", \"当前现金\") VALUES ('现金调整', 0, 0, 0)");
    };
    // Holds the ledger with an uncommitted posting while the steps run on the other connection.
    // All of this happens in one thread, so the lock cannot be freed during a step, and each step
    // has to give up after its wait.
    const auto whileThisDeskPosts = [&](const std::vector<std::pair<const char *, std::function<void()>>> &steps) {
        UnitOfWork held(db.session());
        PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(1), 30001, kStamp);
        for (const auto &[name, step] : steps) {
            SCOPED_TRACE(name);
            const auto [done, ms] = timed(step);
            EXPECT_FALSE(done);
            EXPECT_GE(ms, 250);
            EXPECT_LT(ms, 5000);
        }
        held.commit();
    };

    // The order matters: the insert has to follow the posting that gave up to show that the wait
    // was not changed by it.
    whileThisDeskPosts({{"posting", post}, {"insert after a posting gave up", plainInsert}});
    // A posting that got the lock at once leaves the wait as set, too.
    EXPECT_TRUE(timed(post).first);
    whileThisDeskPosts({{"insert after a posting went through", plainInsert}});
    // Two postings by the holding desk and the one that got through; the steps that gave up added
    // nothing.
    EXPECT_EQ(ledgerRows(db.session()).size(), 3u);
}

TEST(CashLedgerTable, RefusesARowWithoutABalance)
{
    TestDatabase db;
    for (const QString &column : kBalanceColumns) {
        SCOPED_TRACE(column.toStdString());
        // Valid values for all three columns, of which one is replaced by NULL per round. A
        // refusal can then be due only to that column.
        QStringList values = {"1", "2", "3"};
        values[kBalanceColumns.indexOf(column)] = "NULL";
        EXPECT_THROW(db.session().exec(QStringLiteral("INSERT INTO dqxjk (\"类别\", \"原现金数\", \"收支现金数\", "
                                                      "\"当前现金\") VALUES ('现金调整', %1)")
                                           .arg(values.join(", "))),
                     DbError);
    }
    EXPECT_TRUE(ledgerRows(db.session()).empty());
}

// An older ledger may still hold a row without a balance: posting after it
// must not start again from 0.
TEST(PostCashEntry, StopsAtALastRowWithoutABalance)
{
    TestDatabase db;
    // Recreated before the first posting; the current definition would not let the balance be set
    // to NULL.
    RecreateTable(db.session(), ledgerWithOptionalBalances());
    PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromInt(300), 30001, kStamp);
    db.session().exec("UPDATE dqxjk SET \"当前现金\" = NULL");

    try {
        PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(50), 30001, kStamp);
        // Reached only if the posting went through, which would mean that the missing balance had
        // been taken for a number.
        ADD_FAILURE() << "posted after a missing balance";
    } catch (const DbError &e) {
        // The message has to name the column, so that whoever reads it can find the value that is
        // missing.
        EXPECT_TRUE(e.text().contains("当前现金")) << e.text().toStdString();
    }
    // Still the one row from before: the refused posting was not stored.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM dqxjk").toInt(), 1);
}

// The first row of a ledger, whichever kind opens it, starts from 0, and the
// posting returned is the row stored.
TEST(PostCashEntry, OpensAnEmptyLedgerWithEitherKind)
{
    struct Case {
        const char *name;
        bool handover;
        const char *amount;
        const char *after;
    };
    // The movement is negative, so an empty ledger may go straight to -12.5; the handover states
    // the balance itself.
    for (const Case &c : {Case{"movement", false, "-12.5", "-12.5"}, Case{"handover", true, "300", "300"}}) {
        SCOPED_TRACE(c.name);
        // A new database per case, because each kind has to be the one that opens the ledger.
        TestDatabase db;
        const CashPosting p = c.handover
            ? PostCashHandover(db.session(), FrontDeskCashLedger(), dec(c.amount), kStamp)
            : PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kTopUp, dec(c.amount), std::nullopt, kStamp);
        EXPECT_EQ(p.before, Amount());
        EXPECT_EQ(p.after, dec(c.after));
        const auto rows = ledgerRows(db.session());
        ASSERT_EQ(rows.size(), 1u);
        // The returned ID must be that of the stored row, since callers may use it to find the row
        // again.
        EXPECT_EQ(rows[0].id, p.id);
        EXPECT_EQ(rows[0].before, Amount());
        // A handover stores a movement of 0 even when it raises the balance from 0 to 300.
        EXPECT_EQ(rows[0].movement, c.handover ? Amount() : dec(c.amount));
        EXPECT_EQ(rows[0].after, dec(c.after));
        EXPECT_TRUE(rows[0].order.isNull());
    }
}

// A handover sets the balance, but still after a known one.
TEST(PostCashHandover, StopsAtALastRowWithoutABalance)
{
    TestDatabase db;
    RecreateTable(db.session(), ledgerWithOptionalBalances());
    PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromInt(300), 30001, kStamp);
    db.session().exec("UPDATE dqxjk SET \"当前现金\" = NULL");
    // The amount handed over would not depend on the old balance, but the row also records the
    // balance before it, and that is unknown here.
    EXPECT_THROW(PostCashHandover(db.session(), FrontDeskCashLedger(), Amount::fromInt(100), kStamp), DbError);
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM dqxjk").toInt(), 1);
}

// The last row by ID, with a missing balance kept distinct from 0: the panel
// shows 0 for it, the balance read and the posting refuse it.
TEST(LastCashRow, ReadsTheNewestRowAndKeepsAMissingBalanceDistinct)
{
    TestDatabase db;
    RecreateTable(db.session(), ledgerWithOptionalBalances());
    const CashLedger &ledger = FrontDeskCashLedger();
    // An empty ledger gives no row at all, which is a different answer from a row without a
    // balance.
    EXPECT_FALSE(LastCashRow(db.session(), ledger).has_value());

    PostCashEntry(db.session(), ledger, CashKind::kCheckIn, dec("120.5"), 30001, kStamp);
    const CashPosting newest = PostCashEntry(db.session(), ledger, CashKind::kCheckOutRefund, dec("-20.25"), 30001, kStamp);
    std::optional<CashLedgerRow> last = LastCashRow(db.session(), ledger);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->id, newest.id);
    EXPECT_EQ(last->kind, CashKind::kCheckOutRefund);
    EXPECT_EQ(last->movement, dec("-20.25"));
    ASSERT_TRUE(last->balance.has_value());
    // 120.5 - 20.25.
    EXPECT_EQ(*last->balance, dec("100.25"));

    // Clears the balance of the newest row only. The older row still holds 120.5, so falling back
    // to it would be noticed.
    db.session().exec(QStringLiteral("UPDATE dqxjk SET \"当前现金\" = NULL WHERE \"ID\" = ?"), {newest.id});
    last = LastCashRow(db.session(), ledger);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->id, newest.id);
    // The row is still returned with its other values; only the balance is reported as absent.
    EXPECT_EQ(last->movement, dec("-20.25"));
    EXPECT_FALSE(last->balance.has_value());
}
