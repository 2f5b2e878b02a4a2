/*
 * Checks corrections to orders that are already settled, either by changing one charge of a
 * settled room line or by committing a list of goods changes to it. One adjustment touches the
 * settled line (tfzk), its bill (ywdzk), the log (sjtzjl) and, where cash moves, the till (dqxjk);
 * goods changes also touch the goods lines (spxfzk) and the stock (kfspk). Tests build an order in
 * a fresh database, run the operation and compare these tables with worked-out amounts, or with a
 * snapshot taken beforehand when nothing may be written. The last part runs real check-in and
 * check-out steps to get two stays of one room.
 */
#include "frontdesk/corrections/settled_adjustments.h"

#include "common/db/table.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "common/text/text_formats.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkout/check_out.h"
#include "frontdesk/corrections/tests/settled_business.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/inhouse/add_rooms.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using Outcome = AdjustmentResult::Outcome;

Amount money(const char *text) { return TestMoney(text); }

// The operator name has nine characters, one more than the log is expected to keep, so the cut
// shows up in the log check. Date and time are unpadded and must reach the log in that form.
const CashStamp kStamp{"2026-3-5", "9:05:07", "王小明前台一号夜班"};
const QString kReason = QStringLiteral("客人投诉,经理同意减免");
// Bills take these marks in a fixed order: on account, bad debt, signed. A ticked mark means that
// the amount has been written off and no longer absorbs a difference.
const QString kTick = WriteOffMark::kDone;
const QString kOpen = WriteOffMark::kOpen;

using Bill = SettledBill;

// A settled goods line; `settledLine` ties it to its tfzk row (none: as
// stored before lines were tied to their settled line).
qint64 addGoodsLine(DbSession &s, qint64 order, const QString &room, const QString &name, const char *price,
                    int quantity, std::optional<qint64> settledLine = std::nullopt)
{
    Table t(s, "spxfzk");
    t.openForAppend({"业务单编号"});
    t.append();
    t.set("业务单编号", order);
    t.set("消费房间号", room);
    t.set("商品名称", name);
    t.set("所属部门", QStringLiteral("客房部"));
    t.set("消费价格", money(price));
    t.set("数量", quantity);
    // The line amount is the price times the quantity, so 2 at 10 gives 20. Goods totals are
    // expected to add up from these line amounts.
    t.set("消费金额", money(price).times(quantity));
    t.set("消费日期", QStringLiteral("2026-3-2"));
    t.set("标志", false);
    // Without a settled line the column is left unset, which is how a test gets a goods line that
    // can be matched by order and room but not by its tie.
    if (settledLine)
        t.set("结算房间ID", *settledLine);
    t.post();
    return t.id();
}

// The usual start with 啤酒 at 12 in stock and a goods line of 可乐 2 × 10
// on the settled line, which it returns.
qint64 cashOrderWithGoods(DbSession &s, int beerStock)
{
    const qint64 line = AddSettledCashOrder(s);
    AddRoomGoods(s, "啤酒", "12", beerStock);
    // 2 × 10 gives the 20 that the settled line already carries as its goods fee, so the fee and
    // the goods lines agree before a test changes them.
    addGoodsLine(s, 101, "8101", "可乐", "10", 2);
    return line;
}

// A removal is identified by the id of the goods line alone, so the name, price and quantity keep
// their defaults. An addition is the reverse: it passes 0 as the id and fills in the rest.
GoodsChange takeOut(qint64 goodsLine)
{
    GoodsChange c;
    c.kind = GoodsChange::Kind::TakeOut;
    c.goodsLineId = goodsLine;
    return c;
}

// Reads the six tables an adjustment may write, in a fixed order with a separator after each, so
// two snapshots can be compared as plain lists. Take the first one after the whole setup, or the
// setup's own rows will count as a change.
QStringList snapshot(DbSession &s)
{
    QStringList all;
    for (const QString table : {"tfzk", "ywdzk", "sjtzjl", "dqxjk", "spxfzk", "kfspk"})
        all << TableRowsAsText(s, table) << QStringLiteral("--");
    return all;
}

// logRows fills this by position, so the order of the fields has to match the order in which the
// columns are read there.
struct LogRow {
    qint64 order;
    QString room, item;
    Amount amount;
    QString date, time, operatorName, reason;
};

std::vector<LogRow> logRows(DbSession &s)
{
    Table t(s, "sjtzjl");
    // Sorting by ID puts the newest entry last, which callers rely on when they look at back().
    t.setSort({{"ID", true}});
    t.open();
    std::vector<LogRow> rows;
    for (bool more = t.first(); more; more = t.next())
        rows.push_back({t.integer("业务单编号"), t.text("房间号"), t.text("调整项目"), t.amount("调整金额"),
                        t.text("调整日期"), t.text("调整时间"), t.text("操作员"), t.text("调整备注")});
    return rows;
}

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// A typed case's outcome: refused with nothing written, or done with
// `column` of the settled line at `newValue`.
void expectTypedOutcome(DbSession &s, qint64 line, const AdjustmentResult &r, const QStringList &before,
                        const char *refusal, const char *column, const char *newValue)
{
    // A null refusal stands for a case that must succeed. A refused case passes no column or
    // value, so those two are read in the other branch only.
    if (refusal) {
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_EQ(r.message, QString::fromUtf8(refusal));
        EXPECT_EQ(snapshot(s), before);
    } else {
        // ASSERT stops here when the operation was refused, and prints its message in place of a
        // misleading difference in amounts.
        ASSERT_EQ(r.outcome, Outcome::Done) << r.message.toStdString();
        EXPECT_EQ(OneRowById(s, "tfzk", line).amount(column), money(newValue));
    }
}

} // namespace

// The bill rule, through the amount adjustments: which amount absorbs the
// difference, what reaches the till, and the confirmation's blanks.
TEST(SettledAdjustments, AmountAdjustmentCarriesTheDifferenceByTheBillRule)
{
    struct Expected {
        const char *due, *paid, *onAccount, *badDebt;
        QString signedMark;
        // An absent value means that no ledger row may exist at all, which is stricter than a row
        // with a movement of 0.
        std::optional<const char *> cash; // the "数据调整" movement; none: no ledger row
    };
    struct Case {
        const char *label;
        std::optional<Bill> bill; // none: the order has no bill yet
        SettledCharge which;
        const char *d;
        Outcome outcome;
        QString message;
        Expected after;
        // The defaults fit a 房费 of 200 lowered by 50. Cases that change another charge, or use
        // another amount, give their own column and value.
        const char *column = "房费";
        const char *newValue = "150";
    };
    // In the bills with open amounts, the due equals paid plus on account minus bad debt: 400 +
    // 100 = 500 and 550 - 50 = 500. An adjustment has to keep that balance. A written-off amount
    // stays on the bill as a record but has dropped out of the sum, so there the paid amount
    // equals the due.
    const Bill cash{};
    const Bill onAccountOpen{"现金", "500", "400", "100"};
    const Bill onAccountDone{"现金", "500", "500", "100", "0", kTick};
    const Bill onAccountSmall{"现金", "500", "470", "30"};
    const Bill badDebtOpen{"现金", "500", "550", "0", "50"};
    const Bill badDebtDone{"现金", "500", "500", "0", "50", kOpen, kTick};
    const Bill signedOpen{"签单", "500", "400", "0", "0", kOpen, kOpen, kOpen};
    const Bill signedDone{"签单", "500", "500", "0", "0", kOpen, kOpen, kTick};
    // With 30 on account, a fee lowered by 50 first uses up the 30 and takes the other 20 from the
    // till, so paid goes from 470 to 450. With a bad debt of 50, a fee raised by 80 first clears
    // the 50 and brings 30 in cash, so paid goes from 550 to 580. An open signed bill moves no
    // cash; it is ticked once the due comes down to what was paid, here 400.
    const std::vector<Case> cases = {
        {"cash bill: till and 实收金额 follow", cash, SettledCharge::RoomFee, "-50", Outcome::Done,
         "房费已成功调整 -50 元!      调整后总数为: 150 元!" + blanks(8), {"450", "450", "0", "0", kOpen, "-50"}},
        {"open on-account amount absorbs a lower fee", onAccountOpen, SettledCharge::RoomFee, "-50", Outcome::Done,
         "房费已成功调整 -50 元!      调整后总数为: 150 元!" + blanks(8), {"450", "400", "50", "0", kOpen, {}}},
        {"open on-account amount absorbs a higher fee", onAccountOpen, SettledCharge::PhoneFee, "20", Outcome::Done,
         "电话费已成功调整 20 元!      调整后总数为: 50 元!" + blanks(12), {"520", "400", "120", "0", kOpen, {}},
         "电话费", "50"},
        {"written-off on-account amount stays, cash moves", onAccountDone, SettledCharge::RoomFee, "-50",
         Outcome::Done, "房费已成功调整 -50 元!      调整后总数为: 150 元!" + blanks(8),
         {"450", "450", "100", "0", kOpen, "-50"}},
        {"on-account amount never below 0, the rest is cash", onAccountSmall, SettledCharge::RoomFee, "-50",
         Outcome::Done, "房费已成功调整 -50 元!      调整后总数为: 150 元!" + blanks(8),
         {"450", "450", "0", "0", kOpen, "-20"}},
        {"open bad debt grows on a lower fee", badDebtOpen, SettledCharge::Damage, "-50", Outcome::Done,
         "赔偿费已成功调整 -50 元!      调整后总数为: 0 元!" + blanks(9), {"450", "550", "0", "100", kOpen, {}},
         "房间设施损坏赔偿", "0"},
        {"bad debt never below 0, the rest is cash", badDebtOpen, SettledCharge::RoomFee, "80", Outcome::Done,
         "房费已成功调整 80 元!      调整后总数为: 280 元!" + blanks(8), {"580", "580", "0", "0", kOpen, "30"},
         "房费", "280"},
        {"written-off bad debt stays, cash moves", badDebtDone, SettledCharge::RoomFee, "20", Outcome::Done,
         "房费已成功调整 20 元!      调整后总数为: 220 元!" + blanks(8), {"520", "520", "0", "50", kOpen, "20"},
         "房费", "220"},
        {"open signed bill paid up by a lower fee", signedOpen, SettledCharge::RoomFee, "-100", Outcome::Done,
         "房费已成功调整 -100 元!      调整后总数为: 100 元!" + blanks(15), {"400", "400", "0", "0", kTick, {}},
         "房费", "100"},
        {"open signed bill stays open", signedOpen, SettledCharge::PhoneFee, "10", Outcome::Done,
         "电话费已成功调整 10 元!      调整后总数为: 40 元!" + blanks(10), {"510", "400", "0", "0", kOpen, {}},
         "电话费", "40"},
        {"written-off signed bill refused", signedDone, SettledCharge::RoomFee, "-50", Outcome::SignedWrittenOff,
         AdjustmentMessage::kSignedWrittenOff, {"500", "500", "0", "0", kTick, {}}, "房费", "200"},
        {"order without a bill refused", std::nullopt, SettledCharge::RoomFee, "-50", Outcome::NoBill,
         AdjustmentMessage::kNoBill, {}, "房费", "200"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        // Opens the till with 1000, the base for the balances checked after a movement.
        // TillPostingsAfterOpening leaves that opening row out.
        OpenTill(s);
        const qint64 line = AddSettledRoomLine(s);
        // A case without a bill still has its settled room line, so the refusal comes from the
        // missing bill and not from a missing line.
        if (c.bill)
            AddSettledBill(s, 101, *c.bill);
        const QStringList before = snapshot(s);

        const AdjustmentResult r = AdjustSettledCharge(s, line, c.which, money(c.d), kReason, kStamp);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        // Refused cases end here, as their tables must equal the snapshot. The amounts in their
        // table rows are not read.
        if (c.outcome != Outcome::Done) {
            EXPECT_EQ(snapshot(s), before);
            continue;
        }
        const Table l = OneRowById(s, "tfzk", line);
        EXPECT_EQ(l.amount(c.column), money(c.newValue));
        EXPECT_EQ(r.newValue, money(c.newValue));
        // The settled line's own due starts at 300 and moves by the full difference, however the
        // bill divides it between cash and open amounts.
        EXPECT_EQ(l.amount("应收款"), money("300") + money(c.d));

        const Table b = OneRowWhere(s, "ywdzk", "业务单编号", 101);
        EXPECT_EQ(b.amount("应收金额"), money(c.after.due));
        EXPECT_EQ(b.amount("实收金额"), money(c.after.paid));
        EXPECT_EQ(b.amount("挂账金额"), money(c.after.onAccount));
        EXPECT_EQ(b.amount("呆账金额"), money(c.after.badDebt));
        EXPECT_EQ(b.text("签单核销"), c.after.signedMark);
        // A signed bill marked by an adjustment gets no write-off stamp.
        EXPECT_EQ(b.text("签单核销日期"), QString());

        const auto rows = TillPostingsAfterOpening(s);
        // The till row carries only the part that the open amounts did not absorb, and it names
        // the order, 101, whose bill was adjusted.
        if (c.after.cash) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].kind, CashKind::kDataAdjustment);
            EXPECT_EQ(rows[0].movement, money(*c.after.cash));
            EXPECT_EQ(rows[0].after, money("1000") + money(*c.after.cash));
            EXPECT_EQ(rows[0].order, 101);
        } else {
            EXPECT_TRUE(rows.empty());
        }

        // The log holds the whole difference even when less cash moves: the case with 30 on
        // account logs -50 while the till shows -20.
        const auto log = logRows(s);
        ASSERT_EQ(log.size(), 1u);
        // The log has its own name for the damage charge, 赔偿费, while the column on the settled
        // line is 房间设施损坏赔偿.
        const QString item = c.which == SettledCharge::RoomFee ? "房费"
            : c.which == SettledCharge::PhoneFee               ? "电话费"
                                                               : "赔偿费";
        EXPECT_EQ(log[0].order, 101);
        EXPECT_EQ(log[0].room, "8101");
        EXPECT_EQ(log[0].item, item);
        EXPECT_EQ(log[0].amount, money(c.d));
        EXPECT_EQ(log[0].date, kStamp.date);
        EXPECT_EQ(log[0].time, kStamp.time);
        // The log keeps the first eight characters of the nine in kStamp.
        EXPECT_EQ(log[0].operatorName, "王小明前台一号夜");
        EXPECT_EQ(log[0].reason, kReason);
    }
}

// The rule on its own, where the two open amounts meet on one bill.
TEST(SettledAdjustments, BillRuleTakesOnAccountBeforeBadDebt)
{
    // Both open amounts are on this bill and it balances: 450 + 80 - 30 = 500.
    const BillAmounts both{"现金", money("500"), money("450"), money("80"), money("30"), kOpen, kOpen, kOpen};
    struct Case {
        const char *label;
        const char *d;
        const char *onAccount, *badDebt, *cash;
    };
    const std::vector<Case> cases = {
        {"lower, on account down to 0 then bad debt grows", "-100", "0", "50", "0"},
        {"higher, on account takes it all", "40", "120", "30", "0"},
        {"nothing changes with 0", "0", "80", "30", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Works on plain amounts without a session, so no database is needed. Lowering by 100
        // takes the 80 on account down to 0 and adds the remaining 20 to the bad debt, giving 50
        // and no cash.
        const BillDifference r = ApplyBillDifference(both, money(c.d));
        EXPECT_EQ(r.bill.due, money("500") + money(c.d));
        EXPECT_EQ(r.bill.onAccount, money(c.onAccount));
        EXPECT_EQ(r.bill.badDebt, money(c.badDebt));
        EXPECT_EQ(r.cash, money(c.cash));
        // Paid may change by the cash part alone; what the open amounts absorb must not show up in
        // it.
        EXPECT_EQ(r.bill.paid, money("450") + money(c.cash));
    }
}

// The difference is the new goods total minus the 20 the line starts with. Adding two at 15 gives
// 20 + 30 = 50, so 30 is due. Taking the 可乐 out and adding one 啤酒 at 15 leaves 15, so 5 goes back.
// Stock moves the opposite way: two 可乐 returned make 12 of 10, and one 啤酒 sold leaves 4 of 5.
TEST(SettledAdjustments, GoodsCommitWritesLinesStockAndDifference)
{
    struct Case {
        const char *label;
        bool takeOutCola;
        int beers;          // added at 15 each
        const char *total;  // 房间消费商品价 after
        const char *d;
        int colaStock, beerStock;
        QStringList goodsLeft;  // names of the room's lines after
    };
    const std::vector<Case> cases = {
        {"two added at 15", false, 2, "50", "30", 10, 3, {"可乐", "啤酒"}},
        {"a line taken out", true, 0, "0", "-20", 12, 5, {}},
        {"one taken out, one added", true, 1, "15", "-5", 12, 4, {"啤酒"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = AddSettledCashOrder(s);
        const qint64 cola = AddRoomGoods(s, "可乐", "10", 10);
        // The stock price is 12 while the changes add it at 15, so the checks below can tell that
        // the typed price is the one stored.
        const qint64 beer = AddRoomGoods(s, "啤酒", "12", 5);
        const qint64 colaLine = addGoodsLine(s, 101, "8101", "可乐", "10", 2);
        // Another room's line of the same order stays out of this room's total.
        addGoodsLine(s, 101, "8102", "可乐", "10", 1);

        std::vector<GoodsChange> changes;
        if (c.takeOutCola)
            changes.push_back(takeOut(colaLine));
        if (c.beers > 0)
            changes.push_back({GoodsChange::Kind::Add, 0, "啤酒", "客房部", money("15"), c.beers});
        // The form can show this total while changes are still being gathered. It has to equal the
        // total that the commit stores afterwards.
        EXPECT_EQ(PendingGoodsTotal(s, line, changes), money(c.total));
        // Waiting changes are nowhere in the database.
        EXPECT_EQ(TableRowsAsText(s, "spxfzk").size(), 2);

        const AdjustmentResult r = CommitGoodsAdjustment(s, line, changes, kReason, kStamp);
        ASSERT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.message, QStringLiteral("商品费已成功调整 %1 元!      调整后总数为: %2 元!").arg(c.d, c.total)
                                 + blanks(11));

        const Table l = OneRowById(s, "tfzk", line);
        EXPECT_EQ(l.amount("房间消费商品价"), money(c.total));
        EXPECT_EQ(l.amount("应收款"), money("300") + money(c.d));
        EXPECT_EQ(OneRowById(s, "kfspk", cola).integer("数量"), c.colaStock);
        EXPECT_EQ(OneRowById(s, "kfspk", beer).integer("数量"), c.beerStock);

        Table goods(s, "spxfzk");
        // Leaves out the 8102 line, which belongs to the same order and must survive the commit
        // without being counted.
        goods.setFilter(Filter::equals("消费房间号", "8101"));
        goods.setSort({{"ID", true}});
        goods.open();
        QStringList names;
        for (bool more = goods.first(); more; more = goods.next()) {
            names << goods.text("商品名称");
            EXPECT_FALSE(goods.flag("标志"));
            EXPECT_EQ(goods.integer("业务单编号"), 101);
            if (goods.text("商品名称") == "啤酒") {
                // An added line is dated 2026-3-2, like the goods already there, and not with the
                // 2026-3-5 of the stamp passed to the commit.
                EXPECT_EQ(goods.text("消费日期"), "2026-3-2");
                EXPECT_EQ(goods.amount("消费价格"), money("15"));
                EXPECT_EQ(goods.integer("数量"), c.beers);
                EXPECT_EQ(goods.amount("消费金额"), money("15").times(c.beers));
            }
        }
        // Lines come in ID order, so an added line stands after the one that was there before.
        EXPECT_EQ(names, c.goodsLeft);

        const auto log = logRows(s);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].item, "商品费");
        EXPECT_EQ(log[0].amount, money(c.d));
        const auto rows = TillPostingsAfterOpening(s);
        // The bill has no open amounts, so the whole difference moves through the till in a single
        // row, however many goods changes were committed together.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].kind, CashKind::kDataAdjustment);
        EXPECT_EQ(rows[0].movement, money(c.d));
        EXPECT_EQ(OneRowWhere(s, "ywdzk", "业务单编号", 101).amount("应收金额"), money("500") + money(c.d));
    }
}

// Every refusal comes before anything is written.
TEST(SettledAdjustments, RefusalsWriteNothing)
{
    const std::vector<GoodsChange> addTwo = {{GoodsChange::Kind::Add, 0, "啤酒", "客房部", money("15"), 2}};
    struct Case {
        const char *label;
        std::optional<Bill> bill;
        QString reason;
        // Takes the session, the settled line and the reason, so that amount and goods adjustments
        // can run through the same loop.
        std::function<AdjustmentResult(DbSession &, qint64, const QString &)> run;
        Outcome outcome;
        QString message;
    };
    const auto adjust = [](DbSession &s, qint64 line, const QString &reason) {
        return AdjustSettledCharge(s, line, SettledCharge::RoomFee, money("-50"), reason, kStamp);
    };
    const auto commit = [addTwo](DbSession &s, qint64 line, const QString &reason) {
        return CommitGoodsAdjustment(s, line, addTwo, reason, kStamp);
    };
    // A quantity of 0 has to be refused rather than treated as a change that does nothing.
    const auto commitNone = [](DbSession &s, qint64 line, const QString &reason) {
        return CommitGoodsAdjustment(s, line, {{GoodsChange::Kind::Add, 0, "啤酒", "客房部", money("15"), 0}},
                                     reason, kStamp);
    };
    const Bill signedDone{"签单", "500", "500", "0", "0", kOpen, kOpen, kTick};
    const std::vector<Case> cases = {
        {"amount without a reason", Bill{}, "", adjust, Outcome::ReasonMissing, AdjustmentMessage::kReasonMissing},
        {"amount with blanks for a reason", Bill{}, "   ", adjust, Outcome::ReasonMissing,
         AdjustmentMessage::kReasonMissing},
        {"goods without a reason", Bill{}, "", commit, Outcome::ReasonMissing, AdjustmentMessage::kReasonMissing},
        {"goods on a written-off signed bill", signedDone, kReason, commit, Outcome::SignedWrittenOff,
         AdjustmentMessage::kSignedWrittenOff},
        {"goods on an order without a bill", std::nullopt, kReason, commit, Outcome::NoBill,
         AdjustmentMessage::kNoBill},
        {"goods quantity 0", Bill{}, kReason, commitNone, Outcome::Refused, AdjustmentMessage::kQuantityBelowOne},
    };
    // Pins the full wording once; the cases compare against the constant and would not notice a
    // change in its text.
    EXPECT_EQ(AdjustmentMessage::kReasonMissing,
              QStringLiteral("因数据调整属于非正常营业的数据改动,所以请在调整备注里做出祥细说明以备查询!"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        // Till, line and bill are set up one by one here, because a case may need a special bill
        // or none.
        OpenTill(s);
        const qint64 line = AddSettledRoomLine(s);
        if (c.bill)
            AddSettledBill(s, 101, *c.bill);
        // Five in stock cover the two that addTwo asks for, so stock plays no part in these
        // outcomes.
        AddRoomGoods(s, "啤酒", "12", 5);
        const QStringList before = snapshot(s);
        const AdjustmentResult r = c.run(s, line, c.reason);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(snapshot(s), before);
    }
}

// Asking for a goods line that is not this room's is an error and not a refusal: the commit
// throws, and no outcome comes back. Both a line that exists under 8102 and an id that does not
// exist must end that way, with the tables unchanged.
TEST(SettledAdjustments, GoodsLineOfAnotherRoomOrGoneFailsWithNothingWritten)
{
    struct Case {
        const char *label;
        bool otherRoom; // else: a line id nobody has
    };
    for (const Case &c : std::vector<Case>{{"another room's line", true}, {"a line gone meanwhile", false}}) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = AddSettledCashOrder(s);
        AddRoomGoods(s, "可乐", "10", 10);
        const qint64 other = addGoodsLine(s, 101, "8102", "可乐", "10", 1);
        // The valid addition comes first in the list, so whatever has been done for it by the time
        // the removal fails has to be undone as well.
        const std::vector<GoodsChange> changes = {
            {GoodsChange::Kind::Add, 0, "可乐", "客房部", money("10"), 1},
            takeOut(c.otherRoom ? other : other + 100)};
        const QStringList before = snapshot(s);
        // An empty text would mean that the commit raised no database error.
        EXPECT_NE(DbErrorText([&] { CommitGoodsAdjustment(s, line, changes, kReason, kStamp); }), "");
        EXPECT_EQ(snapshot(s), before);
    }
}

// A database failure at any step leaves every table as it was.
TEST(SettledAdjustments, ForcedFailureLeavesEveryTable)
{
    struct Case {
        const char *label;
        const char *table;
        const char *event;
        bool goods;
    };
    // Each case breaks one kind of write on one table, so together they stop an adjustment at its
    // different steps. A new table written by an adjustment needs a case here and a place in
    // snapshot().
    const std::vector<Case> cases = {
        {"amount: line", "tfzk", "UPDATE", false},       {"amount: log", "sjtzjl", "INSERT", false},
        {"amount: bill", "ywdzk", "UPDATE", false},      {"amount: till", "dqxjk", "INSERT", false},
        {"goods: stock", "kfspk", "UPDATE", true},       {"goods: line out", "spxfzk", "DELETE", true},
        {"goods: line in", "spxfzk", "INSERT", true},    {"goods: settled line", "tfzk", "UPDATE", true},
        {"goods: log", "sjtzjl", "INSERT", true},        {"goods: bill", "ywdzk", "UPDATE", true},
        {"goods: till", "dqxjk", "INSERT", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = AddSettledCashOrder(s);
        AddRoomGoods(s, "可乐", "10", 10);
        const qint64 colaLine = addGoodsLine(s, 101, "8101", "可乐", "10", 2);
        // Set after the order and goods are in place, since their own inserts and updates would
        // fail too.
        FailEvery(db, c.table, c.event);
        const QStringList before = snapshot(s);
        const std::string error = DbErrorText([&] {
            // The goods change removes one line and adds another, so stock, delete and insert are
            // all reached. Its new total is 3 × 12 = 36 against 20 before, a difference of 16,
            // which is not zero and therefore also reaches the till.
            if (c.goods)
                CommitGoodsAdjustment(s, line,
                                      {takeOut(colaLine),
                                       {GoodsChange::Kind::Add, 0, "可乐", "客房部", money("12"), 3}},
                                      kReason, kStamp);
            else
                AdjustSettledCharge(s, line, SettledCharge::RoomFee, money("-50"), kReason, kStamp);
        });
        EXPECT_NE(error, "");
        EXPECT_EQ(snapshot(s), before);
    }
}

// Two desks adjust lines of one bill at once: both differences reach line,
// bill and till.
TEST(SettledAdjustments, TwoDesksAdjustingOneBillBothLand)
{
    TestDatabase db;
    DbSession &s = db.session();
    OpenTill(s);
    const qint64 line = AddSettledRoomLine(s);
    const qint64 second = AddSettledRoomLine(s, 101, "8102");
    AddSettledBill(s, 101, {});

    const auto errors = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
        // Desk 0 lowers the first line's room fee three times. Desk 1 raises the phone fee once on
        // that same line and twice on the second, so the desks compete for a shared line as well
        // as for the bill and the till.
        for (int i = 0; i < 3; ++i) {
            if (desk == 0)
                AdjustSettledCharge(session, line, SettledCharge::RoomFee, money("-10"), kReason, kStamp);
            else
                AdjustSettledCharge(session, i == 0 ? line : second, SettledCharge::PhoneFee, money("5"), kReason,
                                    kStamp);
        }
    });
    // Neither desk may see an error: one that meets the other's work has to get through with its
    // own adjustment still applied.
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");

    const Table l = OneRowById(s, "tfzk", line);
    EXPECT_EQ(l.amount("房费"), money("170"));
    EXPECT_EQ(l.amount("电话费"), money("35"));
    // 300 - 3 × 10 + 5 = 275 on the first line, and 300 + 2 × 5 = 310 on the second.
    EXPECT_EQ(l.amount("应收款"), money("275"));
    EXPECT_EQ(OneRowById(s, "tfzk", second).amount("应收款"), money("310"));
    const Table b = OneRowWhere(s, "ywdzk", "业务单编号", 101);
    // The bill takes all six differences: 500 - 30 + 15 = 485. Had one desk written over the
    // other's result, a difference would be missing here.
    EXPECT_EQ(b.amount("应收金额"), money("485"));
    EXPECT_EQ(b.amount("实收金额"), money("485"));
    const auto rows = TillPostingsAfterOpening(s);
    ASSERT_EQ(rows.size(), 6u);
    // 1000 - 30 + 15 = 985. The last balance comes out right only if postings build on the ones
    // before them, whichever desk wrote first.
    EXPECT_EQ(rows.back().after, money("985"));
    EXPECT_EQ(logRows(s).size(), 6u);
}

// What the first page reads before it gathers goods changes: the bill of
// the line's order, each column where the bill rule expects it.
TEST(SettledAdjustments, BillOfOrderReadsTheBillOrNothing)
{
    TestDatabase db;
    DbSession &s = db.session();
    // The two bills differ in their amounts, and each ticks a different mark, so a value read from
    // the wrong column shows up as a mismatch.
    AddSettledBill(s, 101, {"签单", "500", "400", "0", "0", kOpen, kOpen, kTick});
    AddSettledBill(s, 102, {"现金", "300", "250", "30", "20", kTick, kOpen, kOpen});

    const std::optional<BillAmounts> signedBill = BillOfOrder(s, 101);
    ASSERT_TRUE(signedBill);
    EXPECT_EQ(signedBill->payment, QStringLiteral("签单"));
    EXPECT_EQ(signedBill->due, money("500"));
    EXPECT_EQ(signedBill->paid, money("400"));
    EXPECT_TRUE(IsWrittenOffSignedBill(*signedBill));

    const std::optional<BillAmounts> cash = BillOfOrder(s, 102);
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->onAccount, money("30"));
    EXPECT_EQ(cash->badDebt, money("20"));
    EXPECT_EQ(cash->onAccountMark, kTick);
    EXPECT_EQ(cash->badDebtMark, kOpen);
    EXPECT_EQ(cash->signedMark, kOpen);
    EXPECT_FALSE(IsWrittenOffSignedBill(*cash));

    // An order without a bill gives an empty result, which is how a caller tells it from a bill
    // with zero amounts.
    EXPECT_FALSE(BillOfOrder(s, 103));
}

// The form refuses to gather goods changes exactly where the commit would
// refuse them for the bill, with the same outcome and message.
TEST(SettledAdjustments, GoodsRefusalBeforeGatheringMatchesTheCommit)
{
    const std::vector<GoodsChange> addOne = {{GoodsChange::Kind::Add, 0, "啤酒", "客房部", money("15"), 1}};
    struct Case {
        const char *label;
        std::optional<Bill> bill;
        // Empty means that the form may go on gathering changes and that the commit must then
        // succeed.
        std::optional<Outcome> refused;
    };
    const std::vector<Case> cases = {
        {"no bill yet", std::nullopt, Outcome::NoBill},
        {"written-off signed bill", Bill{"签单", "500", "500", "0", "0", kOpen, kOpen, kTick}, Outcome::SignedWrittenOff},
        {"signed bill still open", Bill{"签单", "500", "400", "0", "0", kOpen, kOpen, kOpen}, std::nullopt},
        // The signed mark counts only on a signed bill.
        {"cash bill with a ticked signed mark", Bill{"现金", "500", "500", "0", "0", kOpen, kOpen, kTick},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        const qint64 line = AddSettledRoomLine(s);
        if (c.bill)
            AddSettledBill(s, 101, *c.bill);
        AddRoomGoods(s, "啤酒", "12", 5);

        // Asked before the commit and with the order number alone, as no goods changes exist yet
        // at that point.
        const std::optional<AdjustmentResult> before = GoodsAdjustmentRefusal(s, 101);
        const AdjustmentResult commit = CommitGoodsAdjustment(s, line, addOne, kReason, kStamp);
        // Has to be an ASSERT, because the branch below dereferences the refusal whenever the case
        // expects one.
        ASSERT_EQ(before.has_value(), c.refused.has_value());
        if (c.refused) {
            EXPECT_EQ(before->outcome, *c.refused);
            EXPECT_EQ(commit.outcome, before->outcome);
            EXPECT_EQ(commit.message, before->message);
        } else {
            EXPECT_EQ(commit.outcome, Outcome::Done);
        }
    }
}

// A settled line's goods lines, in ID order: those of its order and room
// while it is the only line of them (lines stored before they were tied
// to a line included); those tied to it once the order settled the room
// again.
TEST(SettledAdjustments, SettledGoodsLinesBelongToTheirLine)
{
    TestDatabase db;
    DbSession &s = db.session();
    const qint64 first = AddSettledRoomLine(s, 101, "8101");
    AddSettledRoomLine(s, 101, "8102");
    // Stored without a tie, so it can be found through its order and room alone. The next two
    // lines differ from it in just one of these, the room or the order, and must both stay out.
    const qint64 towel = addGoodsLine(s, 101, "8101", QStringLiteral("毛巾"), "5", 1);
    addGoodsLine(s, 101, "8102", QStringLiteral("可乐"), "8", 1);
    addGoodsLine(s, 102, "8101", QStringLiteral("香烟"), "20", 1);
    const qint64 beer = addGoodsLine(s, 101, "8101", QStringLiteral("啤酒"), "12", 2, first);
    // Keeps the order in which SettledGoodsLines returns its rows, so the comparisons below check
    // the sorting too.
    const auto idsOf = [&](qint64 line) {
        QList<qint64> ids;
        Table goods = SettledGoodsLines(s, line);
        for (bool more = goods.first(); more; more = goods.next())
            ids << goods.id();
        return ids;
    };
    // 8101 has a single settled line in order 101 here, so the untied towel counts as its own next
    // to the tied 啤酒.
    EXPECT_EQ(idsOf(first), (QList<qint64>{towel, beer}));

    // 8101 back in the order and settled again, with a line of its own.
    const qint64 again = AddSettledRoomLine(s, 101, "8101");
    const qint64 water = addGoodsLine(s, 101, "8101", QStringLiteral("矿泉水"), "3", 1, again);
    // With two settled lines for the room, order and room no longer point to one stay. The towel
    // therefore drops out of the first line and does not appear under the second.
    EXPECT_EQ(idsOf(first), (QList<qint64>{beer}));
    EXPECT_EQ(idsOf(again), (QList<qint64>{water}));
    // The towel, stored untied, could be either stay's: no goods total of
    // the room can be trusted.
    AddSettledBill(s, 101, {});
    const QStringList before = snapshot(s);
    // The bill was added first so that its absence cannot be the cause of the refusal. An empty
    // list of changes is refused as well, since the current goods total itself cannot be
    // determined.
    const AdjustmentResult r = CommitGoodsAdjustment(s, again, {}, kReason, kStamp);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.message, AdjustmentMessage::kGoodsOfUnknownStay);
    EXPECT_EQ(snapshot(s), before);

    const std::vector<GoodsChange> changes = {takeOut(beer),
                                              {GoodsChange::Kind::Add, 0, "啤酒", "客房部", money("15"), 1}};
    // The addition carries 0 as its goods line id, and that 0 must not end up in the set.
    EXPECT_EQ(TakenOutGoods(changes), (QSet<qint64>{beer}));
}

// What a person types, checked by the operation: an amount within the
// amount bound either way, lowering the charge to 0 at most and raising it
// to the largest amount at most; an added goods line with a quantity of 1
// to the largest count, a unit price from 0, the line and the room's goods
// total within the largest amount. A refusal writes nothing.
TEST(SettledAdjustments, TypedValuesWithinTheirBounds)
{
    struct Case {
        const char *label;
        std::function<AdjustmentResult(DbSession &, qint64)> run;
        const char *refusal;   // nullptr: done
        const char *column = nullptr;
        const char *newValue = nullptr;
    };
    // Builds a case's operation from a charge and the typed text. The inner lambda keeps the
    // pointer and not a copy of the text, so pass string literals.
    const auto amount = [](SettledCharge which, const char *d) {
        return [which, d](DbSession &s, qint64 line) {
            return AdjustSettledCharge(s, line, which, money(d), kReason, kStamp);
        };
    };
    const auto goods = [](const char *price, int quantity) {
        return [price, quantity](DbSession &s, qint64 line) {
            return CommitGoodsAdjustment(s, line, {{GoodsChange::Kind::Add, 0, "啤酒", "客房部", money(price), quantity}},
                                         kReason, kStamp);
        };
    };
    // The line holds 房费 200, 电话费 30, 赔偿费 50 and goods of 20.
    const std::vector<Case> cases = {
        {"-1 lowers the fee", amount(SettledCharge::RoomFee, "-1"), nullptr, "房费", "199"},
        {"0 changes nothing", amount(SettledCharge::RoomFee, "0"), nullptr, "房费", "200"},
        {"down to 0", amount(SettledCharge::RoomFee, "-200"), nullptr, "房费", "0"},
        {"200 lowered by 500", amount(SettledCharge::RoomFee, "-500"), "调整后房费不能为负数!"},
        {"a fen below 0", amount(SettledCharge::Damage, "-50.01"), "调整后赔偿费不能为负数!"},
        {"up to the largest amount", amount(SettledCharge::PhoneFee, "99999969.99"), nullptr, "电话费",
         "99999999.99"},
        {"a fen beyond the largest amount", amount(SettledCharge::PhoneFee, "99999970"),
         "调整后电话费不能大于99999999.99!"},
        {"typed beyond the largest amount", amount(SettledCharge::RoomFee, "100000000"),
         "房费调整金额不能大于99999999.99!"},
        {"typed below the largest refund", amount(SettledCharge::Damage, "-100000000"),
         "赔偿费调整金额不能小于-99999999.99!"},
        {"goods at -1", goods("-1", 1), "商品单价不能为负数!"},
        {"goods given away at 0", goods("0", 1), nullptr, "房间消费商品价", "20"},
        {"goods quantity -1", goods("12", -1), "商品的数量不能小于1!"},
        {"the largest quantity", goods("1", 9999), nullptr, "房间消费商品价", "10019"},
        {"a quantity beyond", goods("1", 10000), "商品数量不能大于9999!"},
        {"a line beyond", goods("10002", 9999), "消费金额不能大于99999999.99!"},
        {"a goods total beyond", goods("99999999.99", 1), "调整后商品费不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        // A stock of 50000 is well above the quantities tried, so the count limit of 9999 is what
        // decides and not the stock.
        const qint64 line = cashOrderWithGoods(s, 50000);
        const QStringList before = snapshot(s);
        const AdjustmentResult r = c.run(s, line);
        expectTypedOutcome(s, line, r, before, c.refusal, c.column, c.newValue);
    }
}

// A long stay's fees stored beyond what a person may type (房费
// 14,999,999,850; goods of two 7,500,000,000 lines and 可乐 20) can still be
// lowered; raising them further is refused with nothing written.
TEST(SettledAdjustments, FeesStoredBeyondTheBoundCanBeLowered)
{
    struct Case {
        const char *label;
        std::function<AdjustmentResult(DbSession &, qint64, qint64)> run;   // line, one goods line
        const char *refusal;   // nullptr: done
        const char *column = nullptr;
        const char *newValue = nullptr;
    };
    // The goods line id is part of the shared signature and goes unused for a fee.
    const auto roomFee = [](const char *d) {
        return [d](DbSession &s, qint64 line, qint64) {
            return AdjustSettledCharge(s, line, SettledCharge::RoomFee, money(d), kReason, kStamp);
        };
    };
    // The upper bound applies to a raise and not to what is already stored. Taking out one of the
    // large goods lines leaves 15000000020 - 7500000000 = 7500000020, still far beyond the bound
    // and yet accepted, while adding a single 啤酒 at 12 is refused.
    const std::vector<Case> cases = {
        {"lowered by 1", roomFee("-1"), nullptr, "房费", "14999999849"},
        {"lowered by the largest amount", roomFee("-99999999.99"), nullptr, "房费", "14899999850.01"},
        {"0 leaves it", roomFee("0"), nullptr, "房费", "14999999850"},
        {"raised by 1", roomFee("1"), "调整后房费不能大于99999999.99!"},
        {"a goods line taken out",
         [](DbSession &s, qint64 line, qint64 goodsLine) {
             return CommitGoodsAdjustment(s, line, {takeOut(goodsLine)}, kReason, kStamp);
         },
         nullptr, "房间消费商品价", "7500000020"},
        {"a goods line added",
         [](DbSession &s, qint64 line, qint64) {
             return CommitGoodsAdjustment(s, line, {{GoodsChange::Kind::Add, 0, "啤酒", "客房部", money("12"), 1}},
                                          kReason, kStamp);
         },
         "调整后商品费不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = cashOrderWithGoods(s, 50);
        const qint64 big = addGoodsLine(s, 101, "8101", "套餐", "7500000000", 1);
        addGoodsLine(s, 101, "8101", "套餐", "7500000000", 1);
        // The amounts are written straight into the settled line, because an adjustment would
        // refuse to raise them this far. The goods fee has to match the goods lines: 2 ×
        // 7500000000 + 20 = 15000000020.
        Table stored(s, "tfzk");
        stored.setFilter(Filter::equals("ID", line));
        stored.open();
        ASSERT_TRUE(stored.first());
        stored.edit();
        stored.set("房费", money("14999999850"));
        stored.set("房间消费商品价", money("15000000020"));
        stored.post();
        const QStringList before = snapshot(s);
        const AdjustmentResult r = c.run(s, line, big);
        expectTypedOutcome(s, line, r, before, c.refusal, c.column, c.newValue);
    }
}

namespace {

// The desk's steps for the stays of one order, through the operations.
class TwoStaysOfOneRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *room : {"8101", "8102"})
            AddRow(db.session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        water = AddRoomGoods(db.session(), "矿泉水", "5", 100);
    }

    qint64 checkIn(const QStringList &rooms)
    {
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.paymentWay = "现金";
        in.prepayment = Amount::fromInt(2000);
        for (const QString &room : rooms) {
            in.rooms.push_back({room, "标准间", Amount::fromInt(200), false, 1});
            // The room is held before the check-in is confirmed, under the same holder that the
            // confirmation passes.
            EXPECT_TRUE(HoldRoom(db.session(), room, kHolder, HoldLeaseEnd(QDateTime(QDate(2026, 3, 5), QTime(14, 0)))));
        }
        const CheckInResult r = ConfirmCheckIn(db.session(), in, kHolder, {"2026-3-5", "14:00:00", "前台"});
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and this one
        // returns the order number.
        EXPECT_TRUE(r.confirmed) << r.message.toStdString();
        return r.order;
    }

    // The room cleaned after its check-out and added to the order again.
    void addRoomAgain(qint64 order, const QString &room)
    {
        // Sets the room's state directly, in place of the cleaning that would come between the
        // check-out and the next guest.
        db.session().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = ?", {RoomState::kClean, room});
        ASSERT_TRUE(HoldRoom(db.session(), room, kHolder, HoldLeaseEnd(QDateTime(QDate(2026, 3, 5), QTime(14, 0)))));
        const AddRoomsResult r = AddRoomsToOrder(db.session(), order, {{room, "标准间", Amount::fromInt(200), false, 1}},
                                                 kHolder, {"2026-3-6", "12:00:00", "前台"});
        ASSERT_TRUE(r.confirmed) << r.message.toStdString();
    }

    void checkOut(qint64 order, const QStringList &rooms, const QString &date)
    {
        const CashStamp at{date, "11:00:00", "前台"};
        BillingRules rules;
        CheckOutInput in;
        in.order = order;
        // Goes through the stays still in the house, since a check-out also states which rooms the
        // form was showing. Both the prepayment and the room list must be filled in before a stay
        // can be skipped.
        for (const InHouseStay &stay : InHouseStaysOf(db.session(), order)) {
            // What the form shows beside the list.
            in.shownPrepayment = stay.prepayment;
            in.shownInHouse << stay.room;
            // A room that is not being settled stays in the order; it is listed as shown but gets
            // no proposal.
            if (!rooms.contains(stay.room))
                continue;
            in.rooms.push_back(ProposedCheckOutRoom(db.session(), stay, at, rules));
        }
        // Catches a room name that is not in the house, which would otherwise just be missing from
        // the settlement.
        ASSERT_EQ(in.rooms.size(), size_t(rooms.size()));
        // The proposals and the settlement use the same moment and the same rules. The date must
        // be one that TextFormats can parse, as the result is dereferenced directly.
        const CheckOutResult r = SettleCheckOut(db.session(), in, at, *TextFormats::parseDateTime(at.date, at.time),
                                                rules, {});
        ASSERT_TRUE(r.settled) << r.message.toStdString();
    }

    // The order's settled lines of the room, oldest first.
    QList<qint64> linesOf(qint64 order, const QString &room)
    {
        Table t(db.session(), "tfzk");
        t.setFilter(Filter::equals("业务单编号", order).andEquals("房间号", room));
        t.setSort({{"ID", true}});
        t.open();
        QList<qint64> ids;
        for (bool more = t.first(); more; more = t.next())
            ids << t.id();
        return ids;
    }

    // One holder name for the holds and for the confirmations that follow them.
    const QString kHolder = RoomHolder("WS01", "TForm5");
    TestDatabase db;
    qint64 water = 0;
};

} // namespace

// An order checks 8101 out, takes it back through add room and settles it
// again: the goods of the first stay are not the second stay's. Adjusting
// the second stay's goods by nothing adds nothing; by 1 × 矿泉水 at 5 adds 5.
TEST_F(TwoStaysOfOneRoom, GoodsAdjustmentCountsOnlyTheStaysOwnGoods)
{
    DbSession &s = db.session();
    OpenTill(s);
    const qint64 order = checkIn({"8101", "8102"});
    // Puts 4 × 5 = 20 on the first stay in the list, which the checks below show to be 8101's. The
    // call returns something that tests true when it fails, hence ASSERT_FALSE.
    ASSERT_FALSE(AddGoodsLine(s, InHouseStaysOf(s, order).front().key(), water, money("5"), 4));
    // 8102 is left in the house, so the order still has a running stay when 8101 is added to it
    // again.
    checkOut(order, {"8101"}, "2026-3-6");
    addRoomAgain(order, "8101");
    checkOut(order, {"8101", "8102"}, "2026-3-7");

    const QList<qint64> lines = linesOf(order, "8101");
    // One settled line per stay: the lower ID is the first stay, with goods of 20, and the higher
    // one is the second, with none.
    ASSERT_EQ(lines.size(), 2);
    const qint64 firstStay = lines[0], secondStay = lines[1];
    EXPECT_EQ(OneRowById(s, "tfzk", firstStay).amount("房间消费商品价"), money("20"));
    EXPECT_EQ(OneRowById(s, "tfzk", secondStay).amount("房间消费商品价"), money("0"));
    EXPECT_EQ(SettledGoodsLines(s, firstStay).count(), 1);
    EXPECT_EQ(SettledGoodsLines(s, secondStay).count(), 0);
    // Read after both check-outs and before the first adjustment, so the steps can be checked
    // against it without working out the room charges.
    const Amount billDue = OneRowWhere(s, "ywdzk", "业务单编号", order).amount("应收金额");

    struct Step {
        const char *label;
        std::vector<GoodsChange> changes;
        const char *d;
        const char *goodsFee;   // of the second stay after it
    };
    // The steps run one after the other on the same order. The empty change would show goods of
    // the first stay being counted by mistake: the second stay's fee would jump from 0 to 20.
    const std::vector<Step> steps = {
        {"no change", {}, "0", "0"},
        {"1 × 矿泉水 at 5", {{GoodsChange::Kind::Add, 0, "矿泉水", "客房部", money("5"), 1}}, "5", "5"},
    };
    Amount added;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        // No change is still a valid adjustment here, and it logs a row with amount 0. It goes
        // through because the check-out tied the goods to their stay, so the total is known.
        const AdjustmentResult r = CommitGoodsAdjustment(s, secondStay, step.changes, kReason, kStamp);
        ASSERT_EQ(r.outcome, Outcome::Done) << r.message.toStdString();
        EXPECT_EQ(logRows(s).back().amount, money(step.d));
        EXPECT_EQ(OneRowById(s, "tfzk", secondStay).amount("房间消费商品价"), money(step.goodsFee));
        EXPECT_EQ(OneRowById(s, "tfzk", firstStay).amount("房间消费商品价"), money("20"));
        // The bill collects the differences of the steps, so it is compared with the running sum
        // of 0 and then 5.
        added += money(step.d);
        EXPECT_EQ(OneRowWhere(s, "ywdzk", "业务单编号", order).amount("应收金额"), billDue + added);
    }
    // The added 矿泉水 belongs to the second stay, and the first stay still has the one line it was
    // settled with.
    EXPECT_EQ(SettledGoodsLines(s, firstStay).count(), 1);
    EXPECT_EQ(SettledGoodsLines(s, secondStay).count(), 1);
}
