/*
 * Seeds settled stays in a test database, adds charges to them with AddExtraCharge and checks
 * every table such a charge can touch: line, bill, goods, stock, till and log. Most tests run a
 * table of cases, each with its own TestDatabase, so one case's rows never reach the next.
 * Accepted charges are read back column by column, while refused or failed ones are judged by
 * comparing text snapshots taken before and after the call. Seeding has to be finished before a
 * snapshot is taken or a failure is forced. The last two tests cover what the form shows: its
 * question, its type names and its grid of settled lines.
 */
#include "frontdesk/charges/extra_charges.h"

#include "common/db/table.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/corrections/tests/settled_business.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Outcome = ExtraChargeResult::Outcome;
using Type = ExtraChargeType;

Amount money(const char *text) { return TestMoney(text); }

// The caption has nine characters on purpose: the log test expects only the first eight of them in
// 操作员, so a shorter caption would no longer show the cut.
const CashStamp kStamp{"2026-3-5", "9:05:07", "王小明前台一号夜班"};
const QString kTick = WriteOffMark::kDone;
const QString kOpen = WriteOffMark::kOpen;

using Bill = SettledBill;

// Builds a goods line to add, always for the same department; the first test checks that this
// department reaches the written row.
GoodsChange goodsAdd(const QString &name, const char *unitPrice, int quantity)
{
    return {GoodsChange::Kind::Add, 0, name, QStringLiteral("客房部"), money(unitPrice), quantity};
}

// Flattens the six tables a goods charge writes into one list of texts, so a single comparison
// shows that none of them changed. A table left out here would go unchecked by the refusal and
// failure tests.
QStringList snapshot(DbSession &s)
{
    QStringList all;
    // The "--" marks where each table ends, so rows of neighbouring tables cannot run together and
    // compare equal by accident.
    for (const QString table : {"tfzk", "ywdzk", "fyzj", "dqxjk", "spxfzk", "kfspk"})
        all << TableRowsAsText(s, table) << QStringLiteral("--");
    return all;
}

// Returns the log already opened; the caller still has to call first() before reading a row.
Table logRows(DbSession &s)
{
    Table t(s, "fyzj");
    t.setSort({{"ID", true}});
    t.open();
    return t;
}

} // namespace

// Each type raises its own column of the line; the payment way decides
// whether 实收金额 and the till follow (every way but 签单, as at check-out),
// and a signed bill's mark follows the bill.
TEST(ExtraCharges, AddsToLineBillTillAndLogByTypeAndPaymentWay)
{
    // One charge and the state it must leave. Apart from amount, goods and remark, the values are
    // totals expected after the charge, not differences, except cash and logged, which hold the
    // charge itself.
    struct Case {
        const char *label;
        Bill bill;
        Type type;
        const char *amount;            // ignored for goods
        std::vector<GoodsChange> goods;
        QString remark;
        const char *column;            // the line's column after it
        const char *lineDue;
        const char *due, *paid;
        QString mark;
        std::optional<const char *> cash; // the "费用追加" movement; none: no ledger row
        // Expected both in the log's 追加金额 and in the result's amount, so for goods it is the goods
        // total rather than the amount passed in.
        const char *logged;
        const char *logType;           // 追加类别
        // Same order as goods, one amount for each. The empty default lets cases that write no
        // goods leave it out.
        std::vector<const char *> goodsAmounts = {};   // 消费金额 of each goods line written
    };
    const Bill cash{};
    const Bill card{.payment = "信用卡", .due = "500", .paid = "500", .signedMark = kOpen};
    // Only 200 of 500 is paid, so this bill is still owed before the charge; signedPaid below is
    // fully covered and marked done.
    const Bill signedOpen{.payment = "签单", .due = "500", .paid = "200", .signedMark = kOpen};
    const Bill signedPaid{.payment = "签单", .due = "500", .paid = "500", .signedMark = kTick};
    const std::vector<Case> cases = {
        {"房费, 现金", cash, Type::RoomFee, "30", {}, "补收一晚", "230", "330", "530", "530", kOpen, "30", "30",
         "房费"},
        {"电话费, 信用卡: the till takes it", card, Type::PhoneFee, "30", {}, "", "60", "330", "530", "530", kOpen,
         "30", "30", "电话费"},
        {"赔偿费, 签单 still open", signedOpen, Type::Damage, "80", {}, "", "130", "380", "580", "200", kOpen,
         std::nullopt, "80", "赔偿费"},
        {"电话费, 签单 written off: open again", signedPaid, Type::PhoneFee, "15.5", {}, "", "45.5", "315.5",
         "515.5", "500", kOpen, std::nullopt, "15.5", "电话费"},
        {"amount 0 is accepted, nothing moves", cash, Type::PhoneFee, "0", {}, "", "30", "300", "500", "500", kOpen,
         std::nullopt, "0", "电话费"},
        {"商品费, 现金: the goods total, whatever amount is given", cash, Type::Goods, "999",
         {goodsAdd("可乐", "12", 2), goodsAdd("矿泉水", "3.5", 1)}, "", "47.5", "327.5", "527.5", "527.5", kOpen,
         "27.5", "27.5", "商品费", {"24", "3.5"}},
        {"商品费, 信用卡", card, Type::Goods, "0", {goodsAdd("可乐", "12", 2)}, "", "44", "324", "524", "524",
         kOpen, "24", "24", "商品费", {"24"}},
        {"商品费, 签单 open", signedOpen, Type::Goods, "0", {goodsAdd("可乐", "12", 2)}, "", "44", "324", "524",
         "200", kOpen, std::nullopt, "24", "商品费", {"24"}},
        {"a type that is not goods drops the goods", cash, Type::RoomFee, "10", {goodsAdd("可乐", "12", 2)}, "",
         "210", "310", "510", "510", kOpen, "10", "10", "房费"},
    };
    // Indexed by int(c.type), so the order has to follow the enum's values: room fee, goods, phone
    // fee, damage. A type inserted or moved in the enum needs the same change here and in asAdded.
    const char *columnOf[] = {"房费", "房间消费商品价", "电话费", "房间设施损坏赔偿"};
    // The four columns as AddSettledRoomLine leaves them; together they make the line's 300.
    const char *asAdded[] = {"200", "20", "30", "50"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        const qint64 line = AddSettledRoomLine(s, 101, QStringLiteral("8101"), c.bill.payment);
        AddSettledBill(s, 101, c.bill);
        // Seeded with "10" and "2" while the cases type 12 and 3.5, so a charge that took the
        // room's own price instead of the typed one would fail.
        const qint64 cola = AddRoomGoods(s, "可乐", "10", 5);
        const qint64 water = AddRoomGoods(s, "矿泉水", "2", 5);

        const ExtraChargeResult r =
            AddExtraCharge(s, {line, c.type, money(c.amount), c.remark, c.goods}, kStamp);
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.message, QStringLiteral("追加数据已成功更新至数据库!!"));
        EXPECT_EQ(r.amount, money(c.logged));

        const Table l = OneRowById(s, "tfzk", line);
        EXPECT_EQ(l.amount(columnOf[int(c.type)]), money(c.column));
        EXPECT_EQ(l.amount("应收款"), money(c.lineDue));
        // The three columns the type does not own must keep their seeded values, which catches a
        // charge booked to the wrong column as well as the right one.
        for (int other = 0; other < 4; ++other) {
            if (other != int(c.type)) {
                EXPECT_EQ(l.amount(columnOf[other]), money(asAdded[other])) << columnOf[other];
            }
        }
        const Table b = OneRowWhere(s, "ywdzk", "业务单编号", 101);
        EXPECT_EQ(b.amount("应收金额"), money(c.due));
        EXPECT_EQ(b.amount("实收金额"), money(c.paid));
        EXPECT_EQ(b.text("签单核销"), c.mark);

        const auto rows = TillPostingsAfterOpening(s);
        // A signed bill and a charge of 0 must leave no posting at all, not one with a movement of
        // 0.
        if (c.cash) {
            // ASSERT rather than EXPECT, as rows[0] is read right after and must exist.
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].kind, QStringLiteral("费用追加"));
            EXPECT_EQ(rows[0].movement, money(*c.cash));
            // The till opens at 1000, so a charge of 30 has to leave 1030 in the posting.
            EXPECT_EQ(rows[0].after, money("1000") + money(*c.cash));
            EXPECT_EQ(rows[0].order, 101);
        } else {
            EXPECT_TRUE(rows.empty());
        }

        Table log = logRows(s);
        ASSERT_EQ(log.count(), 1);
        log.first();
        EXPECT_EQ(log.text("追加日期"), kStamp.date);
        EXPECT_EQ(log.text("追加时间"), kStamp.time);
        EXPECT_EQ(log.text("操作员"), QStringLiteral("王小明前台一号夜"));
        EXPECT_EQ(log.amount("追加金额"), money(c.logged));
        EXPECT_EQ(log.integer("业务单编号"), 101);
        EXPECT_EQ(log.text("房间号"), QStringLiteral("8101"));
        EXPECT_EQ(log.text("追加类别"), QString::fromUtf8(c.logType));
        EXPECT_EQ(log.text("追加对象付款方式"), c.bill.payment);
        // An empty remark is stored as a single space, the same blank the write-off columns show
        // once they are cleared.
        EXPECT_EQ(log.text("备注"), c.remark.isEmpty() ? QStringLiteral(" ") : c.remark);

        // The goods: committed lines of the room at the line's check-out
        // date, at the price typed, and out of stock.
        Table goods(s, "spxfzk");
        goods.setSort({{"ID", true}});
        goods.open();
        // Goods passed with another type must not be written, so the expected list is empty for
        // them even though c.goods is filled.
        const std::vector<GoodsChange> written = c.type == Type::Goods ? c.goods : std::vector<GoodsChange>{};
        ASSERT_EQ(goods.count(), int(written.size()));
        // Guards the index into goodsAmounts below: a goods case without its amounts stops here
        // instead of reading past the end.
        ASSERT_EQ(c.goodsAmounts.size(), written.size());
        int colaTaken = 0, waterTaken = 0;
        goods.first();
        for (size_t i = 0; i < written.size(); ++i) {
            const GoodsChange &g = written[i];
            EXPECT_EQ(goods.integer("业务单编号"), 101);
            EXPECT_EQ(goods.text("消费房间号"), QStringLiteral("8101"));
            EXPECT_EQ(goods.text("消费日期"), QStringLiteral("2026-3-2"));
            EXPECT_EQ(goods.text("商品名称"), g.name);
            EXPECT_EQ(goods.text("所属部门"), g.department);
            EXPECT_EQ(goods.amount("消费价格"), g.unitPrice);
            EXPECT_EQ(goods.integer("数量"), g.quantity);
            EXPECT_EQ(goods.amount("消费金额"), money(c.goodsAmounts[i]));
            EXPECT_FALSE(goods.flag("标志"));
            (g.name == "可乐" ? colaTaken : waterTaken) += g.quantity;
            goods.next();
        }
        // Stock falls by exactly what was written: two colas leave 5 - 2 = 3. When the goods were
        // dropped, both counts stay at 5.
        EXPECT_EQ(OneRowById(s, "kfspk", cola).integer("数量"), 5 - colaTaken);
        EXPECT_EQ(OneRowById(s, "kfspk", water).integer("数量"), 5 - waterTaken);
    }
}

// A refusal writes nothing anywhere.
TEST(ExtraCharges, RefusalsWriteNothing)
{
    struct Case {
        const char *label;
        std::optional<Bill> bill; // none: rooms of the order still in house
        Type type;
        const char *amount;
        std::vector<GoodsChange> goods;
        Outcome outcome;
        QString message;
    };
    // The same state takes a phone fee in the first test and is opened again by it; only the goods
    // charge is turned away, with an outcome of its own.
    const Bill signedPaid{.payment = "签单", .due = "500", .paid = "500", .signedMark = kTick};
    const std::vector<Case> cases = {
        {"negative amount", Bill{}, Type::PhoneFee, "-0.01", {}, Outcome::Refused,
         "追加金额不能小于0元,请更正后重新追加!"},
        {"no bill yet", std::nullopt, Type::PhoneFee, "30", {}, Outcome::NoBill,
         "该业务单尚有房间未结算,没有业务单账目,不能追加!"},
        {"goods on a written-off signed bill", signedPaid, Type::Goods, "0", {goodsAdd("可乐", "12", 2)},
         Outcome::SignedWrittenOff, "该笔业务单属签单客户并已核销完成,不能再进行调整!"},
        {"goods quantity 0", Bill{}, Type::Goods, "0", {goodsAdd("可乐", "12", 0)}, Outcome::Refused,
         "商品的数量不能小于1!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        // The line exists even when the bill does not, so the no-bill case is refused for the
        // missing bill and not for a missing line. Its payment way then falls back to 现金.
        const qint64 line = AddSettledRoomLine(s, 101, QStringLiteral("8101"), c.bill ? c.bill->payment : QStringLiteral("现金"));
        if (c.bill)
            AddSettledBill(s, 101, *c.bill);
        AddRoomGoods(s, "可乐", "10", 5);
        // Taken after all seeding, so any difference found later comes from the call itself.
        const QStringList before = snapshot(s);
        const ExtraChargeResult r = AddExtraCharge(s, {line, c.type, money(c.amount), "", c.goods}, kStamp);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(snapshot(s), before);
    }
}

// What a person types into the form, checked by the operation itself: the
// amount from 0 to the largest amount, each goods line's quantity from 1 to
// the largest count and its unit price from 0, the line and the goods total
// within the largest amount. A refusal writes nothing.
TEST(ExtraCharges, TypedAmountsAndGoodsWithinTheirBounds)
{
    struct Case {
        const char *label;
        Type type;
        const char *amount;
        std::vector<GoodsChange> goods;
        const char *refusal;   // nullptr: added
    };
    // Each bound is tried on both sides. 10002 × 9999 = 100009998 is too much although price and
    // quantity are each allowed, and 60000000 + 40000000 passes the limit by 0.01 although each
    // line is within it. The limit holds for the amount added, not for the column it lands in:
    // 99999999.99 is accepted on top of a phone fee already there. Stock is no bound either, as
    // 9999 colas are accepted with 5 seeded.
    const std::vector<Case> cases = {
        {"amount -1", Type::RoomFee, "-1", {}, "追加金额不能小于0元,请更正后重新追加!"},
        {"amount 0", Type::RoomFee, "0", {}, nullptr},
        {"largest amount", Type::PhoneFee, "99999999.99", {}, nullptr},
        {"one fen beyond", Type::Damage, "100000000", {}, "追加金额不能大于99999999.99!"},
        {"unit price -1", Type::Goods, "0", {goodsAdd("可乐", "-1", 1)}, "商品单价不能为负数!"},
        {"unit price 0: given away", Type::Goods, "0", {goodsAdd("可乐", "0", 1)}, nullptr},
        {"largest unit price", Type::Goods, "0", {goodsAdd("可乐", "99999999.99", 1)}, nullptr},
        {"unit price beyond", Type::Goods, "0", {goodsAdd("可乐", "100000000", 1)}, "商品单价不能大于99999999.99!"},
        {"quantity -1", Type::Goods, "0", {goodsAdd("可乐", "12", -1)}, "商品的数量不能小于1!"},
        {"largest quantity", Type::Goods, "0", {goodsAdd("可乐", "12", 9999)}, nullptr},
        {"quantity beyond", Type::Goods, "0", {goodsAdd("可乐", "12", 10000)}, "商品数量不能大于9999!"},
        {"a line beyond", Type::Goods, "0", {goodsAdd("可乐", "10002", 9999)}, "消费金额不能大于99999999.99!"},
        {"lines that add up beyond", Type::Goods, "0",
         {goodsAdd("可乐", "60000000", 1), goodsAdd("可乐", "40000000", 1)}, "追加金额不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = AddSettledCashOrder(s);
        AddRoomGoods(s, "可乐", "10", 5);
        const QStringList before = snapshot(s);
        const ExtraChargeResult r = AddExtraCharge(s, {line, c.type, money(c.amount), "", c.goods}, kStamp);
        if (c.refusal) {
            EXPECT_EQ(r.outcome, Outcome::Refused);
            EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(snapshot(s), before);
        } else {
            // The message is printed on a mismatch, so an unexpected refusal names its own reason.
            EXPECT_EQ(r.outcome, Outcome::Done) << r.message.toStdString();
            EXPECT_EQ(logRows(s).count(), 1);
        }
    }
}

// One cash rule for every change of a settled bill, the check-out's: the
// till takes the difference for every payment way but 签单, whose bill owes
// it instead. An extra charge and an adjustment of the same amount leave
// the bill and the till alike.
TEST(ExtraCharges, ExtraChargeAndAdjustmentMoveTheTillAlike)
{
    // Both operations share these expected values; there is no separate set for the adjustment,
    // which is what makes the test prove that they agree.
    struct Case {
        QString payment;
        const char *paid;                 // 实收金额 after +30
        std::optional<const char *> cash; // the till's movement
    };
    const std::vector<Case> cases = {
        {"现金", "530", "30"}, {"信用卡", "530", "30"}, {"支票", "530", "30"},
        {"会员卡", "530", "30"}, {"签单", "500", std::nullopt},
    };
    for (const Case &c : cases) {
        for (const bool extra : {true, false}) {
            SCOPED_TRACE(c.payment.toStdString() + (extra ? " extra charge" : " adjustment"));
            TestDatabase db;
            DbSession &s = db.session();
            OpenTill(s);
            const qint64 line = AddSettledRoomLine(s, 101, "8101", c.payment);
            // Paid in full beforehand, so the 签单 case ends with 530 due against 500 paid, while
            // the other ways end at 530 for both.
            AddSettledBill(s, 101, {.payment = c.payment, .due = "500", .paid = "500", .signedMark = kOpen});
            if (extra)
                ASSERT_EQ(AddExtraCharge(s, {line, Type::RoomFee, money("30"), "", {}}, kStamp).outcome, Outcome::Done);
            else
                ASSERT_EQ(AdjustSettledCharge(s, line, SettledCharge::RoomFee, money("30"), "漏收", kStamp).outcome,
                          AdjustmentResult::Outcome::Done);

            const Table b = OneRowWhere(s, "ywdzk", "业务单编号", 101);
            EXPECT_EQ(b.amount("应收金额"), money("530"));
            EXPECT_EQ(b.amount("实收金额"), money(c.paid));
            const auto rows = TillPostingsAfterOpening(s);
            ASSERT_EQ(rows.size(), c.cash ? 1u : 0u);
            if (c.cash) {
                // The movement is the same for both operations, but the kind is not: the ledger
                // still tells an extra charge from an adjustment.
                EXPECT_EQ(rows[0].kind, extra ? CashKind::kExtraCharge : CashKind::kDataAdjustment);
                EXPECT_EQ(rows[0].movement, money(*c.cash));
            }
        }
    }
}

// A signed bill written off, then charged again, is owed again: its mark
// opens and its write-off stamps go, as they told of a write-off that no
// longer holds. A charge it still covers keeps them.
TEST(ExtraCharges, ReopenedSignedBillLosesItsWriteOff)
{
    // The two cases differ only in the amount: after the write-off the bill stands at 500 due and
    // 500 paid, so 30 more leaves it uncovered and 0 does not.
    struct Case {
        const char *label;
        const char *amount;
        QString mark;
        bool stampsKept;
    };
    const std::vector<Case> cases = {
        {"owed again", "30", kOpen, false},
        {"0 keeps it written off", "0", kTick, true},
    };
    // Date, time and operator all differ from kStamp, so a charge that overwrote the write-off
    // stamps with its own would be noticed.
    const CashStamp writeOff{"2026-3-3", "16:20:00", "财务赵六"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = AddSettledRoomLine(s, 101, "8101", "签单");
        // 300 of 500 is paid, so writing off 200 covers the bill exactly and sets the mark that
        // the test needs to start from.
        AddSettledBill(s, 101, {.payment = "签单", .due = "500", .paid = "300", .signedMark = kOpen});
        const qint64 billId = OneRowWhere(s, "ywdzk", "业务单编号", 101).id();
        // The write-off has to succeed first: on a bill still open, the "owed again" case would
        // find its open mark without any reopening.
        ASSERT_TRUE(WriteOffSignedBill(s, billId, money("200"), "月结付清", false, writeOff).markedDone);

        ASSERT_EQ(AddExtraCharge(s, {line, Type::PhoneFee, money(c.amount), "", {}}, kStamp).outcome, Outcome::Done);
        const Table b = OneRowWhere(s, "ywdzk", "业务单编号", 101);
        EXPECT_EQ(b.text("签单核销"), c.mark);
        // The four stamps are compared as one list: they are kept together or blanked together,
        // each to a single space.
        const QStringList stamps = {b.text("签单核销日期"), b.text("签单核销时间"), b.text("签单核销操作员"),
                                    b.text("签单核销备注")};
        EXPECT_EQ(stamps, c.stampsKept ? QStringList({"2026-3-3", "16:20:00", "财务赵六", "月结付清"})
                                       : QStringList({" ", " ", " ", " "}));
    }
}

// A database failure at any step leaves every table as it was.
TEST(ExtraCharges, ForcedFailureLeavesEveryTable)
{
    struct Case {
        const char *table;
        const char *event;
    };
    // One case for each table that a goods charge writes, with the kind of write it does there. A
    // new write step in the operation needs a row here and its table in snapshot().
    const std::vector<Case> cases = {
        {"kfspk", "UPDATE"}, {"spxfzk", "INSERT"}, {"tfzk", "UPDATE"},
        {"ywdzk", "UPDATE"}, {"fyzj", "INSERT"},   {"dqxjk", "INSERT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.event);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = AddSettledCashOrder(s);
        AddRoomGoods(s, "可乐", "10", 5);
        // Set up after the seeding, so that the seeding's own writes cannot run into the forced
        // failure.
        FailEvery(db, c.table, c.event);
        const QStringList before = snapshot(s);
        // A goods charge is used because it reaches all six tables; the other types never touch
        // goods or stock, so those two failures would not occur.
        const std::string error = DbErrorText(
            [&] { AddExtraCharge(s, {line, Type::Goods, Amount(), "", {goodsAdd("可乐", "12", 2)}}, kStamp); });
        // The failure must reach the caller as an error. Without this check, a case whose failure
        // never struck could not be told from a proper rollback.
        EXPECT_NE(error, "");
        EXPECT_EQ(snapshot(s), before);
    }
}

// Two desks add to lines of one cash bill at once: every amount reaches
// line, bill, till and log.
TEST(ExtraCharges, TwoDesksAddingToOneBillBothLand)
{
    TestDatabase db;
    DbSession &s = db.session();
    OpenTill(s);
    // The desks get different lines of one bill, so bill, till and log are where their writes meet
    // and where a lost update would show.
    const qint64 first = AddSettledRoomLine(s);
    const qint64 second = AddSettledRoomLine(s, 101, "8102", "现金");
    AddSettledBill(s, 101, {});

    // Each desk works through the session handed to it, not through s, which serves only for
    // seeding and for reading the results.
    const auto errors = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
        for (int i = 0; i < 3; ++i) {
            if (desk == 0)
                AddExtraCharge(session, {first, Type::PhoneFee, money("10"), "", {}}, kStamp);
            else
                AddExtraCharge(session, {second, Type::RoomFee, money("5"), "", {}}, kStamp);
        }
    });
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");

    // Three charges of 10 take the phone fee from 30 to 60, and three of 5 take the room fee from
    // 200 to 215. Together they are 45, hence 545 on the bill and 1045 in the till.
    EXPECT_EQ(OneRowById(s, "tfzk", first).amount("电话费"), money("60"));
    EXPECT_EQ(OneRowById(s, "tfzk", second).amount("房费"), money("215"));
    const Table b = OneRowWhere(s, "ywdzk", "业务单编号", 101);
    EXPECT_EQ(b.amount("应收金额"), money("545"));
    EXPECT_EQ(b.amount("实收金额"), money("545"));
    const auto rows = TillPostingsAfterOpening(s);
    ASSERT_EQ(rows.size(), 6u);
    // The last balance is right only if each posting was built on the one before it; two desks
    // starting from the same balance would end lower.
    EXPECT_EQ(rows.back().after, money("1045"));
    EXPECT_EQ(logRows(s).count(), 6);
}

// What the form asks before the addition and how it reads its type box.
TEST(ExtraCharges, QuestionAndTypeTexts)
{
    struct Case {
        const char *label;
        Type type;
        const char *amount;
        QString question;
    };
    // The amount is shown without trailing zeros, so 12.50 is asked as 12.5.
    const std::vector<Case> cases = {
        {"phone", Type::PhoneFee, "30", "确定为业务单编号: 101 的 8101 房间追加 电话费 30 元?"},
        {"zero", Type::RoomFee, "0", "确定为业务单编号: 101 的 8101 房间追加 房费 0 元?"},
        {"decimals", Type::Damage, "12.50", "确定为业务单编号: 101 的 8101 房间追加 赔偿费 12.5 元?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ExtraChargeQuestion(101, "8101", c.type, money(c.amount)), c.question);
    }
    // Each name offered must lead back to itself, so a type whose name is offered but not
    // recognised would come back as the fallback's name and fail here.
    for (const QString &name : ExtraChargeTypeNames())
        EXPECT_EQ(ExtraChargeTypeName(ExtraChargeTypeOf(name)), name);
    // Unknown and empty texts both fall back to the room fee instead of being reported.
    EXPECT_EQ(ExtraChargeTypeOf("其他"), Type::RoomFee);
    EXPECT_EQ(ExtraChargeTypeOf(""), Type::RoomFee);
}

// The form's grid: every settled line, or one order's.
TEST(ExtraCharges, SettledLinesOfAnOrderOrAll)
{
    TestDatabase db;
    DbSession &s = db.session();
    const qint64 a = AddSettledRoomLine(s, 101, "8101", "现金");
    const qint64 b = AddSettledRoomLine(s, 102, "8102", "现金");
    // A second line of order 101 with another payment way, added after the line of order 102, so
    // the filter has to skip a row in between.
    const qint64 c = AddSettledRoomLine(s, 101, "8103", "信用卡");
    struct Case {
        const char *label;
        std::optional<qint64> order;
        std::vector<qint64> ids;
    };
    const std::vector<Case> cases = {
        {"all", std::nullopt, {a, b, c}},
        {"order 101", 101, {a, c}},
        {"no such order", 999, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        Table lines = SettledLinesForExtraCharge(s, k.order);
        std::vector<qint64> ids;
        // first() returning false ends the loop at once, which leaves the list empty for an order
        // that has no lines.
        for (bool more = lines.first(); more; more = lines.next())
            ids.push_back(lines.id());
        EXPECT_EQ(ids, k.ids);
    }
    Table lines = SettledLinesForExtraCharge(s, 101);
    // The last row is 8103, whose payment way differs from the first line's, so a value read from
    // the wrong row would be seen.
    lines.last();
    EXPECT_EQ(lines.text("房间号"), QStringLiteral("8103"));
    EXPECT_EQ(lines.text("付款方式"), QStringLiteral("信用卡"));
    EXPECT_EQ(lines.amount("房间设施损坏赔偿"), money("50"));
}
