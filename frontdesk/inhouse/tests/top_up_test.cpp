/*
 * Checks TopUpPrepayment directly against a database: which prepayments it raises, what ledger
 * entry and top-up record it adds, and which amounts it refuses. The fixture seeds two orders and
 * a ledger balance; tests that expect a refusal or failure compare snapshots of the five written
 * tables from before and after. Further tests cover the list of orders that can be topped up and
 * the wording of the question. The racing test opens a second session, so that a charge recompute
 * has to wait for a top-up in progress and then use its result.
 */
#include "frontdesk/inhouse/prepayment_top_up.h"

#include "common/db/db_error.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/queries/in_house_list.h"
#include "frontdesk/stay/stay_charge_recompute.h"
#include "frontdesk/stay/stay_values.h"

#include <QDateTime>
#include <QSqlQuery>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

// The operator name has nine characters, one more than the eight that the tests below expect to
// find stored. Date and time have no leading zeros and are expected back in just that form.
const CashStamp kStamp{"2026-3-5", "9:05:07", "前台操作员甲乙丙丁"};
constexpr qint64 kOrder = 2001;
constexpr qint64 kOtherOrder = 2002;
const QStringList kRooms = {"103", "101", "102"};   // not in room order
const QStringList kWritten = {"zzkrk", "krrzk", "rzjl", "dqxjk", "xfjlk"};

// For literals known to parse: the result is dereferenced without a check.
Amount money(const char *text) { return *Amount::parse(text); }

// One cash order of three rooms at 300 each, its earlier stay in room 101
// already settled, another order beside it, and a ledger at 1250.5.
class TopUp : public ::testing::Test {
public:
    void SetUp() override { fresh(); }

    // Rebuilds the seeded state, also between the cases of one test. The explicit reset destroys
    // the old database before the new one is constructed; the assignment alone would construct the
    // new one first.
    void fresh()
    {
        db.reset();
        db = std::make_unique<TestDatabase>();
        // The settled stay of room 101: it has a check-out time, an earlier opening date and a
        // prepayment of 100 that a top-up must leave alone.
        AddRow(s(), "rzjl", {{"业务单编号", kOrder}, {"所开房间号", "101"}, {"客人姓名", "王五"},
                             {"预收款", "100"}, {"开房日期", "2026-3-1"}, {"开房时间", "8:00:00"},
                             {"退房时间", QDateTime(QDate(2026, 3, 2), QTime(12, 0))}});
        // After the settled stay, so a match on order and room alone finds that first.
        addOrder(kOrder, "王五", StayValue::kCash, "300", kRooms);
        addOrder(kOtherOrder, "赵六", StayValue::kCash, "80", {"201"});
        // The entry is consistent in itself: 950.5 + 300 = 1250.5, the balance the next entry has
        // to start from.
        AddRow(s(), "dqxjk", {{"类别", "入住收款"}, {"原现金数", "950.5"}, {"收支现金数", "300"},
                              {"当前现金", "1250.5"}, {"业务单编号", kOrder}});
    }

    // One order row, plus a matching krrzk and rzjl row per room. The opening date 2026-3-4 is the
    // one kOpenRows looks for, so the two must be changed together.
    void addOrder(qint64 order, const QString &guest, const QString &way, const char *prepayment,
                  const QStringList &rooms)
    {
        AddRow(s(), "zzkrk", {{"业务单编号", order}, {"客人姓名", guest}, {"付款方式", way}, {"预收款", prepayment}});
        for (const QString &room : rooms) {
            const RowValues stay = {{"业务单编号", order}, {"所开房间号", room},   {"客人姓名", guest},
                                    {"付款方式", way},     {"预收款", prepayment}, {"开房日期", "2026-3-4"},
                                    {"开房时间", "10:00:00"}};
            AddRow(s(), "krrzk", stay);
            AddRow(s(), "rzjl", stay);
        }
    }

    DbSession &s() { return db->session(); }

    // `where` is SQL text with placeholders for `values`. Rows come back in ID order, and amounts
    // are turned into general text, so 500 and 500.00 compare as equal.
    QStringList prepayments(const QString &table, const QString &where, const QVariantList &values)
    {
        QSqlQuery q = s().exec(QString("SELECT \"预收款\" FROM %1 WHERE %2 ORDER BY \"ID\"").arg(table, where), values);
        QStringList list;
        while (s().next(q))
            list << Amount::fromVariant(q.value(0)).toGeneralText();
        return list;
    }

    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const QString &t : kWritten)
            rows[t] = TableRowsAsText(s(), t);
        return rows;
    }

    std::unique_ptr<TestDatabase> db;
};

// Picks the current stays by opening date rather than by a missing check-out time, because one
// test seeds an older row that was not checked out either.
const QString kOpenRows = "\"业务单编号\" = ? AND \"开房日期\" = '2026-3-4'";

TEST_F(TopUp, RaisesEveryRoomTheOrderAndTheOpenStaysOnly)
{
    // The return value is the new prepayment: 300 + 200 = 500.
    EXPECT_EQ(TopUpPrepayment(s(), kOrder, Amount::fromInt(200), " ", kStamp), Amount::fromInt(500));

    // Each room carries the order's full prepayment, so all three rows read 500 rather than a
    // share of it.
    const QStringList three(3, "500");
    EXPECT_EQ(prepayments("krrzk", "\"业务单编号\" = ?", {kOrder}), three);
    EXPECT_EQ(prepayments("zzkrk", "\"业务单编号\" = ?", {kOrder}), QStringList{"500"});
    EXPECT_EQ(prepayments("rzjl", kOpenRows, {kOrder}), three);
    // The earlier, settled stay of room 101 keeps what it was settled with.
    EXPECT_EQ(prepayments("rzjl", "\"业务单编号\" = ? AND \"开房日期\" = '2026-3-1'", {kOrder}), QStringList{"100"});
    EXPECT_EQ(prepayments("krrzk", "\"业务单编号\" = ?", {kOtherOrder}), QStringList{"80"});
    EXPECT_EQ(prepayments("zzkrk", "\"业务单编号\" = ?", {kOtherOrder}), QStringList{"80"});
    EXPECT_EQ(prepayments("rzjl", "\"业务单编号\" = ?", {kOtherOrder}), QStringList{"80"});

    QSqlQuery ledger = s().exec("SELECT \"类别\", \"收支现金数\", \"业务单编号\", \"日期\", \"时间\", \"操作员\" "
                                "FROM dqxjk ORDER BY \"ID\"");
    // The first row is the seeded entry and is skipped; the second is the one the top-up added,
    // and the later check allows no third.
    ASSERT_TRUE(s().next(ledger));
    ASSERT_TRUE(s().next(ledger));
    EXPECT_EQ(ledger.value(0).toString(), CashKind::kTopUp);
    EXPECT_EQ(Amount::fromVariant(ledger.value(1)), Amount::fromInt(200));
    EXPECT_EQ(ledger.value(2).toLongLong(), kOrder);
    EXPECT_EQ(ledger.value(3).toString(), "2026-3-5");
    EXPECT_EQ(ledger.value(4).toString(), "9:05:07");
    // Cut to the first eight characters of the name; the top-up record below is cut in the same
    // way.
    EXPECT_EQ(ledger.value(5).toString(), "前台操作员甲乙丙");
    EXPECT_FALSE(s().next(ledger));

    QSqlQuery record = s().exec("SELECT \"业务单编号\", \"客人姓名\", \"续费日期\", \"续费时间\", \"续费金额\", "
                                "\"操作员\", \"备注\", \"查询标志\" FROM xfjlk");
    ASSERT_TRUE(s().next(record));
    EXPECT_EQ(record.value(0).toLongLong(), kOrder);
    EXPECT_EQ(record.value(1).toString(), "王五");
    EXPECT_EQ(record.value(2).toString(), "2026-3-5");
    EXPECT_EQ(record.value(3).toString(), "9:05:07");
    EXPECT_EQ(Amount::fromVariant(record.value(4)), Amount::fromInt(200));
    EXPECT_EQ(record.value(5).toString(), "前台操作员甲乙丙");
    EXPECT_EQ(record.value(6).toString(), " ");
    EXPECT_TRUE(record.value(7).isNull());
    EXPECT_FALSE(s().next(record));
}

TEST_F(TopUp, ARowAnEarlierVersionLeftOpenKeepsItsPrepayment)
{
    // Before the stay's own row, so the first open row of order and room is that one.
    db.reset();
    db = std::make_unique<TestDatabase>();
    // Has no check-out time, so testing for that alone would not rule it out. Its opening date and
    // time differ from those of the krrzk row for the room, and it has to stay at 100 while the
    // current stay goes from 300 to 500.
    AddRow(s(), "rzjl", {{"业务单编号", kOrder}, {"所开房间号", "101"}, {"预收款", "100"},
                         {"开房日期", "2026-3-1"}, {"开房时间", "8:00:00"}});
    addOrder(kOrder, "王五", StayValue::kCash, "300", {"101"});

    TopUpPrepayment(s(), kOrder, Amount::fromInt(200), " ", kStamp);

    EXPECT_EQ(prepayments("rzjl", "\"业务单编号\" = ? AND \"开房日期\" = '2026-3-1'", {kOrder}), QStringList{"100"});
    EXPECT_EQ(prepayments("rzjl", kOpenRows, {kOrder}), QStringList{"500"});
}

TEST_F(TopUp, TakesTheAmountAsEnteredOnTheLedgersExactBalance)
{
    struct Case {
        const char *name;
        const char *amount;
        const char *prepayment;   // of every row after
        const char *balance;      // 当前现金 after 1250.5
        const char *remark;
    };
    // Each case starts from a prepayment of 300 and a balance of 1250.5. The sums must be exact to
    // the cent: 99999999.99 gives 300 + 99999999.99 = 100000299.99 and 1250.5 + 99999999.99 =
    // 100001250.49. Returning exactly the prepayment, -300, is still allowed and leaves 0.
    const std::vector<Case> cases = {
        {"a top-up", "200", "500", "1450.5", "续住两天"},
        {"zero posts a zero entry", "0", "300", "1250.5", " "},
        {"negative lowers the prepayment", "-50", "250", "1200.5", "退回"},
        {"-1 returns one yuan", "-1", "299", "1249.5", "退回"},
        {"fraction", "0.1", "300.1", "1250.6", ""},
        {"the largest amount", "99999999.99", "100000299.99", "100001250.49", " "},
        {"the whole prepayment returned", "-300", "0", "950.5", " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        EXPECT_EQ(TopUpPrepayment(s(), kOrder, money(c.amount), c.remark, kStamp), money(c.prepayment));
        const QStringList three(3, money(c.prepayment).toGeneralText());
        EXPECT_EQ(prepayments("krrzk", "\"业务单编号\" = ?", {kOrder}), three);
        EXPECT_EQ(prepayments("rzjl", kOpenRows, {kOrder}), three);
        EXPECT_EQ(prepayments("zzkrk", "\"业务单编号\" = ?", {kOrder}), QStringList{money(c.prepayment).toGeneralText()});

        // Newest entry first, so the row read is the one just posted. Its opening balance must be
        // the previous entry's closing balance.
        QSqlQuery last = s().exec("SELECT \"原现金数\", \"收支现金数\", \"当前现金\" FROM dqxjk ORDER BY \"ID\" DESC");
        ASSERT_TRUE(s().next(last));
        EXPECT_EQ(Amount::fromVariant(last.value(0)), money("1250.5"));
        EXPECT_EQ(Amount::fromVariant(last.value(1)), money(c.amount));
        EXPECT_EQ(Amount::fromVariant(last.value(2)), money(c.balance));
        // The seeded entry plus one new one, for a zero amount as well.
        EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM dqxjk").toInt(), 2);

        QSqlQuery record = s().exec("SELECT \"续费金额\", \"备注\" FROM xfjlk");
        ASSERT_TRUE(s().next(record));
        EXPECT_EQ(Amount::fromVariant(record.value(0)), money(c.amount));
        EXPECT_EQ(record.value(1).toString(), QString(c.remark));
        EXPECT_FALSE(s().next(record));
    }
}

// What an amount box holds, either way, and no more back than was paid in.
TEST_F(TopUp, AnAmountBeyondTheLargestOrThePrepaymentIsRefusedWritingNothing)
{
    struct Case {
        const char *amount;
        QString message;
    };
    // The first two lie one cent beyond the fixed limit. -100000000 is also below what was paid
    // in, yet the message names the fixed limit, so that one takes precedence. -300.01 is within
    // it but one cent more than the prepayment of 300.
    const Case cases[] = {
        {"100000000", "续费金额不能大于99999999.99!"},
        {"-100000000", "续费金额不能小于-99999999.99!"},
        {"-300.01", "续费金额不能小于-300!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        // The cases can share one database, since a refusal must leave nothing behind for the
        // next.
        const auto before = snapshot();
        try {
            TopUpPrepayment(s(), kOrder, money(c.amount), " ", kStamp);
            // Reached when no exception came, which would otherwise let the case pass unnoticed.
            ADD_FAILURE() << "taken";
        } catch (const TopUpRefused &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// A partial check-out leaves the rooms that stay short: money paid in is
// taken, money given back is not.
TEST_F(TopUp, AShortPrepaymentTakesMoneyInButGivesNoneBack)
{
    s().exec("UPDATE krrzk SET \"预收款\" = -50 WHERE \"业务单编号\" = ?", {kOrder});
    s().exec("UPDATE zzkrk SET \"预收款\" = -50 WHERE \"业务单编号\" = ?", {kOrder});
    const auto before = snapshot();
    try {
        TopUpPrepayment(s(), kOrder, money("-1"), " ", kStamp);
        ADD_FAILURE() << "taken";
    } catch (const TopUpRefused &e) {
        // The lowest amount accepted is 0 here. Simply negating the prepayment of -50 would give a
        // minimum of 50 and turn away the smaller payment below.
        EXPECT_EQ(e.text(), "续费金额不能小于0!");
    }
    EXPECT_EQ(snapshot(), before);

    // -50 + 30 = -20: a payment is taken even if it does not cover the whole shortfall.
    EXPECT_EQ(TopUpPrepayment(s(), kOrder, money("30"), " ", kStamp), money("-20"));
    EXPECT_EQ(prepayments("zzkrk", "\"业务单编号\" = ?", {kOrder}), QStringList{"-20"});
}

TEST_F(TopUp, AFailureAnywhereLeavesEveryTableAsItWas)
{
    struct Case {
        const char *name;
        qint64 order;
        QString failTable;   // empty: no trigger
        QString failEvent;
        // SQL condition limiting the forced failure to certain rows; empty means that each such
        // statement on the table fails.
        QString when;
        std::function<void(DbSession &)> prepare;
    };
    // One failure for each of the five written tables, then two caused by the data: an unknown
    // order and a room whose stay row is gone. Limiting the trigger to room 103 lets updates of
    // the other rooms succeed, which gives the rollback something to undo.
    const std::vector<Case> cases = {
        {"the last room row", kOrder, "krrzk", "UPDATE", "OLD.\"所开房间号\" = '103'", {}},
        {"the order row", kOrder, "zzkrk", "UPDATE", {}, {}},
        {"the third open stay", kOrder, "rzjl", "UPDATE", "OLD.\"所开房间号\" = '103'", {}},
        {"the ledger", kOrder, "dqxjk", "INSERT", {}, {}},
        {"the top-up record", kOrder, "xfjlk", "INSERT", {}, {}},
        {"no such order", 9999, {}, {}, {}, {}},
        {"a room without an open stay", kOrder, {}, {}, {},
         [](DbSession &s) { s.exec("DELETE FROM rzjl WHERE \"所开房间号\" = '102'"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.prepare)
            c.prepare(s());
        if (!c.failTable.isEmpty())
            FailEvery(*db, c.failTable, c.failEvent, c.when);
        // Taken after the preparation, so a row deleted there counts as part of the starting
        // state.
        const auto before = snapshot();
        EXPECT_THROW(TopUpPrepayment(s(), c.order, Amount::fromInt(200), " ", kStamp), DbError);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(TopUp, ListsOnlyTheOrdersThatPayInAdvance)
{
    // Added out of number order, while the result is expected in ascending order. Signed-bill
    // order 2005 is left out, and so is 2007, whose payment method 转账 is not among the accepted
    // ones.
    addOrder(2005, "签单客", StayValue::kSigned, "0", {"301"});
    addOrder(2003, "刷卡客", StayValue::kCreditCard, "500", {"302"});
    addOrder(2006, "会员客", StayValue::kMemberCard, "500", {"303"});
    addOrder(2004, "支票客", StayValue::kCheque, "500", {"304"});
    addOrder(2007, "未知客", "转账", "500", {"305"});

    QList<qint64> listed;
    QStringList guests;
    for (const InHouseOrder &o : ListTopUpOrders(s())) {
        listed << o.order;
        guests << o.guest;
    }
    EXPECT_EQ(listed, (QList<qint64>{2001, 2002, 2003, 2004, 2006}));
    EXPECT_EQ(guests, (QStringList{"王五", "赵六", "刷卡客", "支票客", "会员客"}));
}

// One cash order in room 101 since 2026-3-4 14:00 at 400 a day, with 100
// prepaid and `totals` stored on the order row; room 101 flagged 否.
void AddDayAt400(DbSession &s, const RowValues &totals)
{
    AddRow(s, "kfztk", {{"客房号", "101"}, {"客房状态", "有客"}, {"费用不足", "否"}});
    RowValues order = {{"业务单编号", kOrder}, {"客人姓名", "王五"}, {"付款方式", StayValue::kCash}, {"预收款", "100"}};
    // With empty `totals` the order row goes in without those columns being set.
    order.insert(order.end(), totals.begin(), totals.end());
    AddRow(s, "zzkrk", order);
    const RowValues stay = {{"业务单编号", kOrder}, {"所开房间号", "101"}, {"客人姓名", "王五"},
                            {"付款方式", StayValue::kCash}, {"预收款", "100"}, {"开房日期", "2026-3-4"},
                            {"开房时间", "14:00:00"}, {"计费方式", StayValue::kDaily}, {"开房价", "400"}};
    AddRow(s, "krrzk", stay);
    AddRow(s, "rzjl", stay);
}

// Desk A tops the order up by 900 while a recompute on desk B, which read
// the prepayment of 100 before, waits for desk A: for the order row the
// top-up holds, or for room 101 that desk A holds while the order is stored
// short (by the in-house list, whose run leaves the board alone) and B's
// totals match it. What B writes, the flags included, follows the 1000
// stored, not the 100 it read first.
TEST(TopUpRacingARecompute, WhatItWritesFollowsThePrepaymentAsStored)
{
    // From 14:00 on the 4th to 11:00 on the 5th is 21 hours, charged as one full day.
    const QDateTime now(QDate(2026, 3, 5), QTime(11, 0));   // one day at 400
    // Matches the charge before the top-up: 100 - 400 = -300, hence the flag 是. A recompute that
    // reads 100 finds these totals already right.
    const RowValues storedShort = {{"当前房费", "400"}, {"剩余款", "-300"}, {"费用不足", "是"}};
    struct Case {
        const char *name;
        RowValues stored;   // the order's totals before
        // Selects the lock that desk B meets: room 101 if true, otherwise the order row changed by
        // the uncommitted top-up.
        bool holdRoom;      // desk A holds room 101 and tops up while B waits
        std::function<void(DbSession &)> recompute;
    };
    const auto board = [&](DbSession &s) { RecomputeStayCharges(s, ChargeMode::Current, now); };
    const std::vector<Case> cases = {
        {"the board's recompute", {}, false, board},
        {"the in-house list", {}, false, [&](DbSession &s) { RecomputeInHouseList(s, now); }},
        {"the board's recompute of an order stored short", storedShort, true, board},
        // It cannot go back and read again.
        {"the same inside a caller's unit of work", storedShort, true,
         [&](DbSession &s) {
             // The outer unit of work spans the recompute, so the read of 100 and the later write
             // belong to the same transaction.
             UnitOfWork work(s);
             board(s);
             work.commit();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        DbSession &s = db.session();
        AddDayAt400(s, c.stored);

        auto deskA = db.openSession();
        // Stays open while desk B starts, which is what makes B wait. It is declared after the
        // session it uses, so it is destroyed first.
        auto held = std::make_unique<UnitOfWork>(*deskA);
        // Spelled out as std::function because the conditional expression below mixes it with
        // nullptr, which a plain lambda could not be combined with.
        const std::function<void()> topUp = [&] { TopUpPrepayment(*deskA, kOrder, money("900"), " ", kStamp); };
        if (c.holdRoom)
            LockOrder(*deskA).rooms({"101"});
        else
            topUp();
        // With the room held, the top-up is handed over to run while B is waiting; in the other
        // cases it has already run and nothing is passed.
        const OtherDeskRun deskB = RunOtherDeskWhileHeld(db, held, c.recompute, c.holdRoom ? topUp : nullptr);
        ASSERT_TRUE(deskB.finished);
        // Proves that the two desks really overlapped. Without a wait, the totals below could be
        // right merely because one ran after the other.
        EXPECT_TRUE(deskB.waited);
        EXPECT_EQ(deskB.error, "");

        QSqlQuery order = s.exec("SELECT \"预收款\", \"当前房费\", \"剩余款\", \"费用不足\" FROM zzkrk");
        ASSERT_TRUE(s.next(order));
        // 100 + 900 = 1000, and 1000 - 400 = 600 remains, so the flag is 否. Working from the 100
        // read first would give -300 and 是.
        EXPECT_EQ(Amount::fromVariant(order.value(0)).toGeneralText().toStdString(), "1000");
        EXPECT_EQ(Amount::fromVariant(order.value(1)).toGeneralText().toStdString(), "400");
        EXPECT_EQ(Amount::fromVariant(order.value(2)).toGeneralText().toStdString(), "600");
        EXPECT_EQ(order.value(3).toString().toStdString(), "否");
        // The flag is also stored on the room and on the stay, and both must agree with the order
        // row.
        EXPECT_EQ(s.scalar("SELECT \"费用不足\" FROM kfztk").toString().toStdString(), "否");
        EXPECT_EQ(s.scalar("SELECT \"费用不足\" FROM krrzk").toString().toStdString(), "否");
    }
}

TEST(TopUpQuestion, ShowsTheAmountInGeneralFormat)
{
    struct Case {
        const char *name;
        const char *amount;
        QString expected;
    };
    // The expected texts include the doubled blanks around name and amount. 150.50 appears as
    // 150.5, and a negative amount keeps its sign under the same wording.
    const std::vector<Case> cases = {
        {"whole", "200", "确定客人  王五  续 费  200  元?"},
        {"fraction without trailing zeros", "150.50", "确定客人  王五  续 费  150.5  元?"},
        {"negative", "-50", "确定客人  王五  续 费  -50  元?"},
        {"zero", "0", "确定客人  王五  续 费  0  元?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopUpQuestion("王五", money(c.amount)), c.expected);
    }
}

} // namespace
