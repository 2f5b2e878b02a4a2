/*
 * Sells goods over the front desk through SellDeskGoods and reads back what that did to the sale
 * rows (qtxsk), the stock (qtspk) and the cash ledger (dqxjk). Shop seeds a fresh TestDatabase
 * with two goods, their stock and an opening drawer balance; ledger(), sales() and goods() then
 * take the state before and after a sale for comparison. The sale answers with a message when it
 * refuses and with nothing when it went through. The later tests delete the goods row, make a
 * write fail halfway and let two desks sell the same item at once.
 */
#include "frontdesk/charges/desk_sale.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DeskSaleMessages;

namespace {

using Message = std::optional<QString>;

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

// The operator name has nine characters on purpose: the ledger row is expected to hold the first
// eight.
const CashStamp kStamp{"2026-3-5", "9:05:07", "王小明前台一号夜班"};
// Differs from the time in kStamp, 9:06:30 against 9:05:07, so a sale row carrying the ledger's
// time, or the other way round, would show.
const QDateTime kSoldAt(QDate(2026, 3, 5), QTime(9, 6, 30), Qt::UTC);

struct LedgerRow {
    QString kind;
    Amount before, movement, after;
    QString date, time, operatorName;
    // Kept as a QVariant so that a null order number can be told from 0.
    QVariant order;
};

std::vector<LedgerRow> ledger(DbSession &s)
{
    Table t(s, "dqxjk");
    // Sorting by ID puts the newest posting last; the tests rely on that when they take back() as
    // the row just written.
    t.setSort({{"ID", true}});
    t.open();
    std::vector<LedgerRow> rows;
    for (t.first(); !t.atEnd(); t.next())
        rows.push_back({t.text("类别"), t.amount("原现金数"), t.amount("收支现金数"), t.amount("当前现金"), t.text("日期"),
                        t.text("时间"), t.text("操作员"), t.value("业务单编号")});
    return rows;
}

struct SaleRow {
    QString name;
    Amount price;
    QDateTime soldAt;
    qint64 quantity;
    Amount total;
    QString note;
    QVariant mark;
};

std::vector<SaleRow> sales(DbSession &s)
{
    Table t(s, "qtxsk");
    t.setSort({{"ID", true}});
    t.open();
    std::vector<SaleRow> rows;
    for (t.first(); !t.atEnd(); t.next())
        rows.push_back({t.text("商品名称"), t.amount("销售价格"), t.dateTime("销售时间"), t.integer("数量"),
                        t.amount("金额"), t.text("备注"), t.value("查询标志")});
    return rows;
}

// Gives nothing once the row is deleted. Most callers dereference the result straight away, so
// they may ask only for goods still in the list.
std::optional<GoodsItem> goods(DbSession &s, qint64 id)
{
    for (const GoodsItem &item : ListGoods(s, GoodsCatalogue::Desk))
        if (item.id == id)
            return item;
    return std::nullopt;
}

// 矿泉水 at 2.5 with 10 in stock, 香烟 at 15 with 1, and a drawer
// holding 86.45.
struct Shop {
    // Leaves exactly one ledger row behind, the drawer's 86.45. The tests need it: they call
    // back() on the ledger before the first sale, which is undefined on an empty vector.
    explicit Shop(DbSession &s)
    {
        EXPECT_EQ(AddGoods(s, GoodsCatalogue::Desk, "矿泉水", money("2.5"), "前台"), std::nullopt);
        EXPECT_EQ(AddGoods(s, GoodsCatalogue::Desk, "香烟", money("15"), "前台"), std::nullopt);
        const std::vector<GoodsItem> listed = ListGoods(s, GoodsCatalogue::Desk);
        // The ids are taken by position, so this depends on the list giving 矿泉水 before 香烟, the
        // order in which they were added.
        water = listed.at(0).id;
        cigarettes = listed.at(1).id;
        const StockStamp stamp{"2026-3-5", "8:00:00", "王小明"};
        EXPECT_EQ(StockIn(s, GoodsCatalogue::Desk, water, 10, stamp), std::nullopt);
        EXPECT_EQ(StockIn(s, GoodsCatalogue::Desk, cigarettes, 1, stamp), std::nullopt);
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kCashAdjustment, money("86.45"), 0, kStamp);
    }
    qint64 water = 0;
    qint64 cigarettes = 0;
};

} // namespace

TEST(DeskSale, QuestionIsWordedAsTheDeskAsks)
{
    // The runs of blanks between the parts and after the question mark belong to the expected
    // text.
    EXPECT_EQ(Question("矿泉水", 3), "确定销售商品: 矿泉水    数量: 3  ?    ");
}

// Each case runs after the ones before it on one shop; what a sale changes
// is checked against the state just before it.
TEST(DeskSale, SaleRecordsPostsAndLowersStockOrRefusesWithoutWriting)
{
    // For a refused sale total is null and is not read. With chosen false the water flag still
    // picks the item whose stock and price must stay as they were.
    struct Case {
        const char *label;
        bool water;          // else 香烟
        bool chosen;         // an item is chosen at all
        const char *price;
        int quantity;
        QString note;
        Message message;     // nothing: sold
        const char *total;   // 金额 and the posting
    };
    // The doubly wrong cases pin the order of the checks: quantity 0 is reported before the
    // missing item, and a quantity of 999999999 before the total. The limit on the total is met
    // from both sides: 10001 x 9999 = 99999999 passes, 10002 x 9999 = 100009998 does not.
    const Case cases[] = {
        {"list price", true, true, "2.5", 3, " ", std::nullopt, "7.5"},
        {"price typed over", true, true, "2.2", 3, "熟客优惠", std::nullopt, "6.6"},
        {"price with cents", true, true, "0.35", 3, " ", std::nullopt, "1.05"},
        {"more than the stock", false, true, "15", 2, " ", std::nullopt, "30"},
        {"quantity 0", true, true, "2.5", 0, " ", kQuantity, nullptr},
        {"negative quantity", true, true, "2.5", -1, " ", kQuantity, nullptr},
        {"no item", true, false, "2.5", 1, " ", kNoGoods, nullptr},
        {"no item and quantity 0", true, false, "2.5", 0, " ", kQuantity, nullptr},
        // What a person may type: a price that would pay the till out, and
        // figures beyond what an amount box holds.
        {"price -50", true, true, "-50", 2, " ", QString("销售单价不能为负数!"), nullptr},
        {"price -1", true, true, "-1", 1, " ", QString("销售单价不能为负数!"), nullptr},
        {"price 0: given away", true, true, "0", 1, " ", std::nullopt, "0"},
        {"the largest price", true, true, "99999999.99", 1, " ", std::nullopt, "99999999.99"},
        {"one fen beyond", true, true, "100000000", 1, " ", QString("销售单价不能大于99999999.99!"), nullptr},
        {"the largest quantity", true, true, "2.5", 9999, " ", std::nullopt, "24997.5"},
        {"one beyond", true, true, "2.5", 10000, " ", QString("商品数量不能大于9999!"), nullptr},
        {"the largest total", true, true, "10001", 9999, " ", std::nullopt, "99999999"},
        {"a total beyond", true, true, "10002", 9999, " ", QString("合计不能大于99999999.99!"), nullptr},
        {"a total no amount column holds", true, true, "99999999.99", 999999999, " ",
         QString("商品数量不能大于9999!"), nullptr},
    };
    TestDatabase db;
    DbSession &s = db.session();
    const Shop shop(s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 id = c.water ? shop.water : shop.cigarettes;
        // Read again for every case, because the sales before it have already lowered the stock.
        const GoodsItem item = *goods(s, id);
        DeskSale sale{id, item.name, money(c.price), c.quantity, c.note};
        // Nothing chosen means id 0 and an empty name; price and quantity stay, so their own
        // checks can still fire.
        if (!c.chosen)
            sale = DeskSale{0, {}, money(c.price), c.quantity, c.note};
        const std::vector<LedgerRow> ledgerBefore = ledger(s);
        const std::vector<SaleRow> salesBefore = sales(s);

        EXPECT_EQ(SellDeskGoods(s, sale, kSoldAt, kStamp), c.message);

        const std::vector<LedgerRow> ledgerAfter = ledger(s);
        const std::vector<SaleRow> salesAfter = sales(s);
        const GoodsItem itemAfter = *goods(s, id);
        // The list price stays whatever was typed.
        EXPECT_EQ(itemAfter.price, item.price);
        if (c.message) {
            EXPECT_EQ(ledgerAfter.size(), ledgerBefore.size());
            EXPECT_EQ(salesAfter.size(), salesBefore.size());
            EXPECT_EQ(itemAfter.stock, item.stock);
            continue;
        }
        // Must be an ASSERT: back() below would otherwise read the wrong row or none.
        ASSERT_EQ(salesAfter.size(), salesBefore.size() + 1);
        const SaleRow &row = salesAfter.back();
        EXPECT_EQ(row.name, item.name);
        EXPECT_EQ(row.price, money(c.price));
        EXPECT_EQ(row.soldAt, kSoldAt);
        EXPECT_EQ(row.quantity, c.quantity);
        EXPECT_EQ(row.total, money(c.total));
        EXPECT_EQ(row.note, c.note);
        EXPECT_TRUE(row.mark.isNull());

        ASSERT_EQ(ledgerAfter.size(), ledgerBefore.size() + 1);
        const LedgerRow &posted = ledgerAfter.back();
        EXPECT_EQ(posted.kind, "前台销售");
        // The ledger is a running chain: a posting starts from the balance the previous one ended
        // with, then adds its movement.
        EXPECT_EQ(posted.before, ledgerBefore.back().after);
        EXPECT_EQ(posted.movement, money(c.total));
        EXPECT_EQ(posted.after, ledgerBefore.back().after + money(c.total));
        EXPECT_EQ(posted.date, "2026-3-5");
        EXPECT_EQ(posted.time, "9:05:07");
        EXPECT_EQ(posted.operatorName, "王小明前台一号夜");
        EXPECT_TRUE(posted.order.isNull());

        // Stock has no floor at zero. Selling 2 of the single 香烟 is accepted and leaves 1 - 2 =
        // -1.
        EXPECT_EQ(itemAfter.stock, item.stock - c.quantity);
    }
    // 10 矿泉水 less 3 + 3 + 3 + 1 + 1 + 9999 + 9999 sold; 86.45 in the drawer
    // plus every total taken.
    EXPECT_EQ(goods(s, shop.water)->stock, -19999);
    EXPECT_EQ(goods(s, shop.cigarettes)->stock, -1);
    // 86.45 + 7.5 + 6.6 + 1.05 + 30 + 0 + 99999999.99 + 24997.5 + 99999999. The balance may pass
    // 99999999.99, the limit that holds for a single total.
    EXPECT_EQ(ledger(s).back().after, money("200025128.09"));
}

// The goods row was deleted on another desk after the list was read: the
// cash is taken all the same, there is no stock left to lower.
TEST(DeskSale, GoodsDeletedMeanwhileStillSells)
{
    TestDatabase db;
    DbSession &s = db.session();
    const Shop shop(s);
    ASSERT_EQ(DeleteGoods(s, GoodsCatalogue::Desk, shop.water), std::nullopt);
    // Name and price come from the sale passed in, so the row can be written without the goods
    // row.
    EXPECT_EQ(SellDeskGoods(s, {shop.water, "矿泉水", money("2.5"), 2, " "}, kSoldAt, kStamp), std::nullopt);
    ASSERT_EQ(sales(s).size(), 1u);
    EXPECT_EQ(ledger(s).back().movement, money("5"));
    EXPECT_EQ(goods(s, shop.cigarettes)->stock, 1);
}

// A sale is all or nothing: whichever of its three writes fails, the other two must be undone and
// the error must reach the caller.
TEST(DeskSale, FailureAtAnyStepLeavesEveryTableAsBefore)
{
    struct Case {
        const char *label;
        const char *table;
        const char *event;
    };
    const Case cases[] = {
        {"sale row", "qtxsk", "INSERT"},
        {"stock", "qtspk", "UPDATE"},
        {"cash posting", "dqxjk", "INSERT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const Shop shop(s);
        // Set up after the shop, whose own opening posting inserts into dqxjk and would already
        // fail in the last case.
        FailEvery(db, c.table, c.event);
        const QStringList tables{"qtxsk", "qtspk", "dqxjk"};
        QList<QStringList> before;
        for (const QString &table : tables)
            before << TableRowsAsText(s, table);

        // The error text is checked as well, since unchanged tables alone would also result from a
        // sale that quietly did nothing.
        EXPECT_NE(DbErrorText([&] { SellDeskGoods(s, {shop.water, "矿泉水", money("2.5"), 3, " "}, kSoldAt, kStamp); }),
                  "");
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_EQ(TableRowsAsText(s, tables[i]), before[i]) << tables[i].toStdString();
    }
}

// Desk B has sold the last packet but not committed when desk A sells it
// too: both sales count, in the stock and in the drawer.
TEST(DeskSale, TwoDesksSellingTheLastItemAtOnceBothCount)
{
    TestDatabase db;
    const Shop shop(db.session());
    auto deskB = db.openSession();
    // Opened around desk B's sale so that it stays uncommitted when the call returns; the pointer
    // then goes to RunOtherDeskWhileHeld together with desk A's sale.
    auto work = std::make_unique<UnitOfWork>(*deskB);
    ASSERT_EQ(SellDeskGoods(*deskB, {shop.cigarettes, "香烟", money("15"), 1, " "}, kSoldAt, kStamp), std::nullopt);

    // Starts as a text so that the empty result expected below can only come from desk A's sale
    // having really run.
    Message refused = QStringLiteral("not run");
    const OtherDeskRun deskA = RunOtherDeskWhileHeld(db, work, [&](DbSession &s) {
        refused = SellDeskGoods(s, {shop.cigarettes, "香烟", money("14"), 1, " "}, kSoldAt, kStamp);
    });
    ASSERT_TRUE(deskA.finished);
    // Desk A had to wait for desk B, so it worked from B's committed balance and not from an
    // outdated one.
    EXPECT_TRUE(deskA.waited);
    EXPECT_EQ(deskA.error, "");
    EXPECT_EQ(refused, std::nullopt);

    EXPECT_EQ(goods(db.session(), shop.cigarettes)->stock, -1);
    EXPECT_EQ(sales(db.session()).size(), 2u);
    const std::vector<LedgerRow> rows = ledger(db.session());
    ASSERT_EQ(rows.size(), 3u);
    // Row 0 is the opening posting. The second sale continues from the first: 86.45 + 15 = 101.45,
    // then + 14 = 115.45. Had both started from 86.45, one sale would be lost from the balance.
    EXPECT_EQ(rows[2].before, rows[1].after);
    EXPECT_EQ(rows[2].after, money("115.45"));
}
