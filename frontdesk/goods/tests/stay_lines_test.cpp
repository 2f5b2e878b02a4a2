/*
 * Exercises posting, listing, totalling and removing the goods and damage lines of one stay
 * against a test database. Each test starts from one in-house guest and one goods item with a
 * stock of 10, posts through the Add functions, then reads back through the listing and total
 * functions or straight from the tables. Goods lines also move the stock in kfspk, so line and
 * stock are checked together, including when a write fails or two sessions compete. The tables
 * splsk (goods) and shlsk (damage) are seeded by hand only where the operations themselves would
 * refuse the stay.
 */
#include "frontdesk/goods/stay_lines.h"

#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Message = std::optional<QString>;

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

// Order, room, start date and start time together name a stay. The two keys below differ from this
// one in only some of these parts, so a match on room alone, or on order and room, would mix up
// their lines.
const StayKey kStay{30002, "0101", "2024-3-4", "14:05:09"};
// The room's guest before: checked out, one line of theirs still waiting.
const StayKey kEarlierStay{30001, "0101", "2024-3-1", "12:00:00"};
// The same order's stay in the room before this one (settled, then the
// room taken again): a form left open on it adds nothing to this stay.
const StayKey kOrdersEarlierStay{30002, "0101", "2024-3-2", "9:00:00"};

// A line of `stay` with these values besides.
RowValues lineOf(const StayKey &stay, RowValues values)
{
    // The key columns are appended to the caller's values, so callers pass only what is special to
    // the line and must not name these four themselves.
    values.insert(values.end(), {{"业务单编号", stay.order},
                                 {"房间号", stay.room},
                                 {"开房日期", stay.startDate},
                                 {"开房时间", stay.startTime}});
    return values;
}

// One guest in room 0101 and the room goods list with 可乐 (stock 10).
class StayLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This krrzk row is what makes kStay count as in the house; the two earlier stays have
        // none and are refused. It also supplies the guest name that ends up on posted lines,
        // since the Add calls take no name.
        AddRow(s(), "krrzk", {{"业务单编号", kStay.order}, {"所开房间号", kStay.room}, {"客人姓名", "李雷"},
                              {"开房日期", kStay.startDate}, {"开房时间", kStay.startTime}});
        ASSERT_EQ(AddGoods(s(), GoodsCatalogue::Room, "可乐", money("3.5"), "客房部"), std::nullopt);
        // AddGoods reports only a refusal, not an id, so the id is read from the list, where this
        // is the sole item.
        cola = ListGoods(s(), GoodsCatalogue::Room).back().id;
        // No WHERE is needed while the list holds one item. Goods that a test adds later do not
        // get this 10.
        s().exec("UPDATE kfspk SET \"数量\" = 10");
    }

    DbSession &s() { return db.session(); }
    // An id of 0 stands for the cola of the fixture, so a test passes an id only for other goods.
    int stock(qint64 id = 0) { return s().scalar("SELECT \"数量\" FROM kfspk WHERE \"ID\" = ?", {id ? id : cola}).toInt(); }

    TestDatabase db;
    qint64 cola = 0;
};

} // namespace

TEST_F(StayLines, GoodsLinePostedAndRemovedMovesTheStock)
{
    // Inserted directly, because AddGoodsLine refuses stays that are not in the house. Direct rows
    // leave the stock at 10, so only the two posted lines count below.
    for (const StayKey &other : {kEarlierStay, kOrdersEarlierStay}) {
        AddRow(s(), "splsk",
               lineOf(other, {{"消费商品名称", "可乐"}, {"编号", cola}, {"单价", "3.5"}, {"数量", 1}, {"合计", "3.5"}}));
    }
    // The unit price edited on the form.
    ASSERT_EQ(AddGoodsLine(s(), kStay, cola, money("12.35"), 3), std::nullopt);
    // The same goods again makes a second line with its own price; it is not merged into the
    // first.
    ASSERT_EQ(AddGoodsLine(s(), kStay, cola, money("3.5"), 1), std::nullopt);
    // 10 - 3 - 1 = 6.
    EXPECT_EQ(stock(), 6);

    // The checks on lines[0] rely on the list giving the line posted first at the front.
    const std::vector<GoodsLine> lines = GoodsLinesOf(s(), kStay);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].order, kStay.order);
    EXPECT_EQ(lines[0].room, kStay.room);
    EXPECT_EQ(lines[0].goodsName, "可乐");
    EXPECT_EQ(lines[0].department, "客房部");
    EXPECT_EQ(lines[0].goodsId, cola);
    EXPECT_EQ(lines[0].unitPrice, money("12.35"));
    EXPECT_EQ(lines[0].quantity, 3);
    // 12.35 × 3 = 37.05; with the second line of 3.50 the stay's total becomes 40.55.
    EXPECT_EQ(lines[0].total, money("37.05"));
    // Only this stay's lines, not the room's earlier guests'.
    EXPECT_EQ(GoodsTotal(s(), kStay), money("40.55"));
    EXPECT_EQ(GoodsTotal(s(), kEarlierStay), money("3.5"));
    // This stay shares order and room with kStay, so the totals stay apart only if the start date
    // and time are matched too.
    EXPECT_EQ(GoodsTotal(s(), kOrdersEarlierStay), money("3.5"));

    Table stored(s(), "splsk");
    // The guest name and the start of the stay are checked on the stored row itself, found by the
    // id that the listing returned.
    stored.setFilter(Filter::equals("ID", lines[0].id));
    stored.open();
    EXPECT_EQ(stored.text("客人姓名"), "李雷");
    EXPECT_EQ(stored.text("开房日期"), "2024-3-4");
    EXPECT_EQ(stored.text("开房时间"), "14:05:09");

    EXPECT_TRUE(RemoveGoodsLine(s(), lines[0].id));
    // Removal gives the line's 3 back: 6 + 3 = 9. The second removal finds no line, returns false
    // and must not give them back again.
    EXPECT_EQ(stock(), 9);
    EXPECT_EQ(GoodsTotal(s(), kStay), money("3.5"));
    EXPECT_FALSE(RemoveGoodsLine(s(), lines[0].id));
    EXPECT_EQ(stock(), 9);
}

TEST_F(StayLines, RefusedGoodsLineWritesNothing)
{
    struct Case {
        const char *label;
        StayKey stay;
        bool goodsGone;
        int quantity;
        QString message;
    };
    // The third case has both a bad quantity and an unknown stay, and expects the quantity
    // message: the quantity is checked before the stay is looked up.
    const Case cases[] = {
        {"quantity 0", kStay, false, 0, StayLineMessages::kGoodsQuantity},
        {"quantity below 0", kStay, false, -2, StayLineMessages::kGoodsQuantity},
        {"quantity before the stay", {1, "0909", "", ""}, false, 0, StayLineMessages::kGoodsQuantity},
        {"room's earlier stay", kEarlierStay, false, 1, StayLineMessages::kNotInHouse},
        {"the order's earlier stay of the room", kOrdersEarlierStay, false, 1, StayLineMessages::kNotInHouse},
        {"room not in the house", {kStay.order, "0102", kStay.startDate, kStay.startTime}, false, 1,
         StayLineMessages::kNotInHouse},
        {"goods deleted", kStay, true, 1, GoodsMessages::kGoodsGone},
    };
    // Taken once for all cases, since no case may change anything; a write by one case would also
    // show in those after it.
    const QStringList goodsBefore = TableRowsAsText(s(), "kfspk");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The list holds one item, so the id after it belongs to no goods.
        const qint64 goodsId = c.goodsGone ? cola + 1 : cola;
        EXPECT_EQ(AddGoodsLine(s(), c.stay, goodsId, money("3.5"), c.quantity), Message(c.message));
        EXPECT_TRUE(TableRowsAsText(s(), "splsk").isEmpty());
        EXPECT_EQ(TableRowsAsText(s(), "kfspk"), goodsBefore);
    }
}

TEST_F(StayLines, RemovingALineOfDeletedGoodsRemovesOnlyTheLine)
{
    ASSERT_EQ(AddGoods(s(), GoodsCatalogue::Room, "啤酒", money("6"), "客房部"), std::nullopt);
    // Beer was added after the fixture set the stock, so it starts at 0. It is there to show that
    // giving back cola's 2 does not land on another item.
    const qint64 beer = ListGoods(s(), GoodsCatalogue::Room).back().id;
    ASSERT_EQ(AddGoodsLine(s(), kStay, cola, money("3.5"), 2), std::nullopt);
    const qint64 line = GoodsLinesOf(s(), kStay).front().id;
    // Deleted by hand: the goods list refuses it while the line is there.
    s().exec("DELETE FROM kfspk WHERE \"ID\" = ?", {cola});

    EXPECT_TRUE(RemoveGoodsLine(s(), line));
    EXPECT_TRUE(GoodsLinesOf(s(), kStay).empty());
    EXPECT_EQ(stock(beer), 0);
    // Only beer is left: removing the line does not bring the deleted cola back.
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM kfspk").toInt(), 1);
}

TEST_F(StayLines, FailedStockChangeLeavesLineAndStockUnchanged)
{
    ASSERT_EQ(AddGoodsLine(s(), kStay, cola, money("3.5"), 2), std::nullopt);
    const qint64 line = GoodsLinesOf(s(), kStay).front().id;
    const QStringList linesBefore = TableRowsAsText(s(), "splsk");
    const QStringList goodsBefore = TableRowsAsText(s(), "kfspk");
    // Set up only after the first line is posted, because posting updates kfspk as well. From here
    // on each stock change fails, whichever of the two writes comes first.
    FailEvery(db, "kfspk", "UPDATE");

    // The failure arrives as a database error, not as a refusal message. The line and the stock
    // must stand or fall together, so both tables have to match their earlier rows.
    EXPECT_FALSE(DbErrorText([&] { AddGoodsLine(s(), kStay, cola, money("3.5"), 1); }).empty());
    EXPECT_EQ(TableRowsAsText(s(), "splsk"), linesBefore);
    EXPECT_EQ(TableRowsAsText(s(), "kfspk"), goodsBefore);

    EXPECT_FALSE(DbErrorText([&] { RemoveGoodsLine(s(), line); }).empty());
    EXPECT_EQ(TableRowsAsText(s(), "splsk"), linesBefore);
    EXPECT_EQ(TableRowsAsText(s(), "kfspk"), goodsBefore);
}

// Desk A has taken the last two but not committed when desk B takes them too.
TEST_F(StayLines, TwoDesksTakingTheLastItemsBothCount)
{
    // A second guest in another room, so the two desks post to different stays but draw on the
    // same goods row.
    const StayKey other{30003, "0102", "2024-3-4", "15:00:00"};
    AddRow(s(), "krrzk", {{"业务单编号", other.order}, {"所开房间号", other.room}, {"客人姓名", "韩梅梅"},
                          {"开房日期", other.startDate}, {"开房时间", other.startTime}});
    s().exec("UPDATE kfspk SET \"数量\" = 2");
    auto deskA = db.openSession();
    // Opened before desk A posts, so that its line and stock change stay uncommitted while desk B
    // runs.
    auto work = std::make_unique<UnitOfWork>(*deskA);
    ASSERT_EQ(AddGoodsLine(*deskA, kStay, cola, money("3.5"), 2), std::nullopt);

    // Success is an empty message, so the variable starts with text; otherwise a desk B that never
    // ran would look like a success.
    Message deskBResult = QString("not run");
    const OtherDeskRun deskB = RunOtherDeskWhileHeld(
        db, work, [&](DbSession &session) { deskBResult = AddGoodsLine(session, other, cola, money("3.5"), 2); });
    ASSERT_TRUE(deskB.finished);
    // Desk B has to wait for desk A's uncommitted stock change; without the wait, one of the two
    // subtractions could be lost.
    EXPECT_TRUE(deskB.waited);
    EXPECT_EQ(deskB.error, "");
    EXPECT_EQ(deskBResult, std::nullopt);
    // 2 - 2 - 2 = -2. A short stock does not refuse a line, it goes below zero, and both lines are
    // kept.
    EXPECT_EQ(stock(), -2);
    EXPECT_EQ(GoodsLinesOf(s(), kStay).size(), 1u);
    EXPECT_EQ(GoodsLinesOf(s(), other).size(), 1u);
}

TEST_F(StayLines, DamageLinesPostedAndRemoved)
{
    // Seeded by hand because the earlier stay is no longer in the house; its 20 must not enter
    // kStay's total.
    AddRow(s(), "shlsk",
           lineOf(kEarlierStay, {{"房间设施损坏现象", "毛巾丢失"}, {"赔偿金额", 20}, {"损坏数量", 1}, {"合计", 20}}));
    ASSERT_EQ(AddDamageLine(s(), kStay, "台灯损坏", 80, 2), std::nullopt);
    ASSERT_EQ(AddDamageLine(s(), kStay, "杯子破损", 0, 1), std::nullopt);   // paid for nothing, still listed

    const std::vector<DamageLine> lines = DamageLinesOf(s(), kStay);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].order, kStay.order);
    EXPECT_EQ(lines[0].room, kStay.room);
    EXPECT_EQ(lines[0].damage, "台灯损坏");
    EXPECT_EQ(lines[0].amount, 80);
    EXPECT_EQ(lines[0].quantity, 2);
    // 80 × 2 = 160, in whole numbers, unlike the decimal amounts of goods lines.
    EXPECT_EQ(lines[0].total, 160);
    EXPECT_EQ(lines[1].total, 0);
    EXPECT_EQ(DamageTotal(s(), kStay), 160);
    EXPECT_EQ(DamageTotal(s(), kEarlierStay), 20);

    Table stored(s(), "shlsk");
    stored.setFilter(Filter::equals("ID", lines[0].id));
    stored.open();
    EXPECT_EQ(stored.text("客人姓名"), "李雷");
    EXPECT_EQ(stored.text("开房日期"), "2024-3-4");
    EXPECT_EQ(stored.text("开房时间"), "14:05:09");

    EXPECT_TRUE(RemoveDamageLine(s(), lines[0].id));
    EXPECT_FALSE(RemoveDamageLine(s(), lines[0].id));
    EXPECT_EQ(DamageTotal(s(), kStay), 0);
    // The line that cost nothing remains, so a total of 0 does not mean that the stay has no
    // damage lines.
    EXPECT_EQ(DamageLinesOf(s(), kStay).size(), 1u);
}

TEST_F(StayLines, LargeDamageTotalsDoNotWrap)
{
    // 22 of the largest line: beyond a 32-bit whole number together.
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ(AddDamageLine(s(), kStay, "电视损坏", 99999999, 1), std::nullopt);
    const std::vector<DamageLine> lines = DamageLinesOf(s(), kStay);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0].total, 99999999);
    // 22 × 99999999 = 2199999978, above the 32-bit limit of 2147483647; 21 lines would still fit,
    // so 22 is the smallest number that shows a wrap.
    EXPECT_EQ(DamageTotal(s(), kStay), Q_INT64_C(2199999978));
}

// What a person may type on a goods line: each case through the operation,
// on a stay without lines; a refusal writes no line and moves no stock.
TEST_F(StayLines, GoodsLinePriceQuantityAndLineAreBounded)
{
    struct Case {
        const char *label;
        const char *price;
        int quantity;
        Message message;     // nothing: the line is stored
    };
    // Price, quantity and their product are bounded separately. 10001 × 9999 = 99999999 still fits
    // under 99999999.99, while 10002 × 9999 = 100009998 does not, though its price and quantity
    // are each allowed.
    const Case cases[] = {
        {"price -50", "-50", 1, QString("商品单价不能为负数!")},
        {"price -1", "-1", 2, QString("商品单价不能为负数!")},
        {"price 0: given away", "0", 1, std::nullopt},
        {"the largest price", "99999999.99", 1, std::nullopt},
        {"price one fen beyond", "100000000", 1, QString("商品单价不能大于99999999.99!")},
        {"quantity -1", "3.5", -1, StayLineMessages::kGoodsQuantity},
        {"the largest quantity", "3.5", 9999, std::nullopt},
        {"quantity one beyond", "3.5", 10000, QString("数量不能大于9999!")},
        {"the largest line", "10001", 9999, std::nullopt},
        {"a line one beyond", "10002", 9999, QString("商品消费合计不能大于99999999.99!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Accepted cases leave a line and a changed stock, so both are reset before each case and
        // the snapshot is taken after the reset.
        s().exec("DELETE FROM splsk");
        s().exec("UPDATE kfspk SET \"数量\" = 10");
        const QStringList goodsBefore = TableRowsAsText(s(), "kfspk");

        EXPECT_EQ(AddGoodsLine(s(), kStay, cola, money(c.price), c.quantity), c.message);

        if (c.message) {
            EXPECT_TRUE(TableRowsAsText(s(), "splsk").isEmpty());
            EXPECT_EQ(TableRowsAsText(s(), "kfspk"), goodsBefore);
            continue;
        }
        EXPECT_EQ(GoodsTotal(s(), kStay), money(c.price).times(c.quantity));
        // With the largest quantity this is 10 - 9999 = -9989.
        EXPECT_EQ(stock(), 10 - c.quantity);
    }
}

// Each case through the operation on a stay without lines: the form's own
// messages first, then the bounds of what a person may type.
TEST_F(StayLines, DamageLinesAreCheckedBeforeAnythingIsWritten)
{
    struct Case {
        const char *label;
        StayKey stay;
        int amount;
        int quantity;
        QString message;   // empty: stored
    };
    // Where several values are wrong, the order of checks decides the message: -5 with quantity 0
    // reports the amount. Amounts are whole here, so 99999999 is the largest that passes a bound
    // of 99999999.99.
    const Case cases[] = {
        {"negative amount", kStay, -5, 1, StayLineMessages::kDamageAmount},
        {"amount -1", kStay, -1, 1, StayLineMessages::kDamageAmount},
        {"negative amount before quantity", kStay, -5, 0, StayLineMessages::kDamageAmount},
        {"amount 0", kStay, 0, 1, {}},
        {"the largest amount", kStay, 99999999, 1, {}},
        {"amount one beyond the largest", kStay, 100000000, 1, "赔偿金额不能大于99999999.99!"},
        {"quantity 0", kStay, 5, 0, StayLineMessages::kDamageQuantity},
        {"quantity -1", kStay, 5, -1, StayLineMessages::kDamageQuantity},
        {"the largest quantity", kStay, 5, 9999, {}},
        {"quantity one beyond the largest", kStay, 5, 10000, "损坏数量不能大于9999!"},
        {"the largest line", kStay, 10001, 9999, {}},
        {"a line one beyond the largest", kStay, 10002, 9999, "赔偿合计不能大于99999999.99!"},
        // What the whole-number box holds, which no check-out could settle.
        {"2147483647 × 9999", kStay, 2147483647, 9999, "赔偿金额不能大于99999999.99!"},
        {"room's earlier stay", kEarlierStay, 5, 1, StayLineMessages::kNotInHouse},
        {"the order's earlier stay of the room", kOrdersEarlierStay, 5, 1, StayLineMessages::kNotInHouse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case so that the total below is that of a single line.
        s().exec("DELETE FROM shlsk");
        const Message refused = AddDamageLine(s(), c.stay, "台灯损坏", c.amount, c.quantity);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(refused, Message(c.message));
            EXPECT_TRUE(TableRowsAsText(s(), "shlsk").isEmpty());
            continue;
        }
        EXPECT_EQ(refused, std::nullopt);
        // Widened before the multiplication, to match the 64-bit total.
        EXPECT_EQ(DamageTotal(s(), kStay), qint64(c.amount) * c.quantity);
    }
}
