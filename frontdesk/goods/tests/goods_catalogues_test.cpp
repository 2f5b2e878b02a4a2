/*
 * Tests the goods and breakables functions against a database, reading results back through the
 * list functions or straight from the tables. The room and desk catalogues go through the same
 * functions, told apart by a GoodsCatalogue argument. A refusal comes back as a message and
 * success as an empty optional, while a database failure reaches the caller as an error. Each test
 * builds its own TestDatabase, so rows carry over between the cases of one test but not between
 * tests.
 */
#include "frontdesk/goods/goods_catalogues.h"

#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Message = std::optional<QString>;

// Dereferences the parse result unchecked, so the text has to be a readable amount. Negative and
// oversized prices such as "-5" and "100000000" must parse too: the tests expect AddGoods to
// refuse them.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

// AddGoods returns a message and no ID, so the new row is found by listing the catalogue and
// matching name and department. The match is exact while stored names are trimmed, so pass a name
// without blanks around it. A miss records a failure and returns 0, and the test runs on.
qint64 addGoods(DbSession &s, GoodsCatalogue catalogue, const QString &name, const char *price,
                const QString &department)
{
    EXPECT_EQ(AddGoods(s, catalogue, name, money(price), department), std::nullopt) << name.toStdString();
    for (const GoodsItem &item : ListGoods(s, catalogue)) {
        if (item.name == name && item.department == department)
            return item.id;
    }
    ADD_FAILURE() << "not added: " << name.toStdString();
    return 0;
}

// Searches the list, so its callers check what a list of goods would show. An empty result means
// the row is gone; callers that use -> on it count on the row being there.
std::optional<GoodsItem> goodsById(DbSession &s, GoodsCatalogue catalogue, qint64 id)
{
    for (const GoodsItem &item : ListGoods(s, catalogue)) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// The operator has nine characters, one more than the log test expects to find stored. Date and
// time have no leading zeros, and the log is expected to keep them so.
const StockStamp kStamp{"2024-3-5", "9:05:07", "王小明前台一号夜班"};

} // namespace

// Each case runs after the ones before it on one database that starts with
// 可乐 in 客房部 of the room list.
TEST(GoodsCatalogues, AddChecksInOrderAndAddsOnlyWhatPasses)
{
    // One attempt to add goods and the answer expected for it. The catalogue is part of the case
    // because the same name may stand in both lists.
    struct Case {
        const char *label;
        GoodsCatalogue catalogue;
        QString name;
        const char *price;
        QString department;
        Message message;   // nothing: added
    };
    // Keep the order: accepted cases leave rows behind for the later ones. 雪碧 is refused both
    // times, so its price and department checks are not hidden by a taken name. The case of 可乐 at
    // price 0 breaks two rules and shows that the name is checked before the price.
    const Case cases[] = {
        {"empty name", GoodsCatalogue::Room, "", "3", "客房部", GoodsMessages::kNameEmpty},
        {"name of blanks", GoodsCatalogue::Room, "  ", "3", "客房部", GoodsMessages::kNameEmpty},
        {"same name and department", GoodsCatalogue::Room, "可乐", "4", "客房部", GoodsMessages::kNameTaken},
        {"same name with blanks around", GoodsCatalogue::Room, " 可乐 ", "4", "客房部", GoodsMessages::kNameTaken},
        {"taken before a price of 0", GoodsCatalogue::Room, "可乐", "0", "客房部", GoodsMessages::kNameTaken},
        {"price 0", GoodsCatalogue::Room, "雪碧", "0.00", "客房部", GoodsMessages::kPriceZero},
        {"no department", GoodsCatalogue::Room, "雪碧", "3", "", GoodsMessages::kNoDepartment},
        {"same name, other department", GoodsCatalogue::Room, "可乐", "5", "水吧", std::nullopt},
        {"same name in the desk list", GoodsCatalogue::Desk, "可乐", "3.5", "前台", std::nullopt},
        {"negative price", GoodsCatalogue::Room, "押金退还", "-5", "客房部", QString("价格不能为负数!")},
        {"a fen below nothing", GoodsCatalogue::Desk, "押金退还", "-0.01", "前台", QString("价格不能为负数!")},
        {"the largest price", GoodsCatalogue::Room, "整箱红酒", "99999999.99", "客房部", std::nullopt},
        {"a fen beyond the largest price", GoodsCatalogue::Room, "整车红酒", "100000000", "客房部",
         QString("价格不能大于99999999.99!")},
        {"blanks around are not stored", GoodsCatalogue::Room, "　矿泉水 ", "2", "客房部", std::nullopt},
    };
    TestDatabase db;
    addGoods(db.session(), GoodsCatalogue::Room, "可乐", "3", "客房部");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Taken afresh for each case and from the case's own catalogue, since earlier cases have
        // added rows to either list.
        const std::vector<GoodsItem> before = ListGoods(db.session(), c.catalogue);
        EXPECT_EQ(AddGoods(db.session(), c.catalogue, c.name, money(c.price), c.department), c.message);
        const std::vector<GoodsItem> after = ListGoods(db.session(), c.catalogue);
        if (c.message) {
            EXPECT_EQ(after.size(), before.size());
            continue;
        }
        // Stops the test if no row was added, as back() would then be an older row. Without the
        // department order the list runs in table order, so the new row is the last.
        ASSERT_EQ(after.size(), before.size() + 1);
        // trimmed() also strips the full-width space in front of 矿泉水, so the stored name has to be
        // free of that as well as of the plain blank behind it.
        EXPECT_EQ(after.back().name, c.name.trimmed());
        EXPECT_EQ(after.back().price, money(c.price));
        // Goods start with no stock; a quantity comes in later through StockIn.
        EXPECT_EQ(after.back().stock, 0);
        EXPECT_EQ(after.back().department, c.department);
    }
}

// The 客房部 goods are added between two of 餐饮部, so table order and department order differ. The two
// 餐饮部 goods show that rows of one department keep the order they were added in.
TEST(GoodsCatalogues, GoodsFormListsByDepartment)
{
    TestDatabase db;
    addGoods(db.session(), GoodsCatalogue::Room, "果汁", "8", "餐饮部");
    addGoods(db.session(), GoodsCatalogue::Room, "可乐", "3", "客房部");
    addGoods(db.session(), GoodsCatalogue::Room, "啤酒", "6", "餐饮部");
    QStringList inTableOrder, byDepartment;
    for (const GoodsItem &item : ListGoods(db.session(), GoodsCatalogue::Room))
        inTableOrder << item.name;
    // The third argument asks for the order by department; the call above leaves it out and gets
    // table order.
    for (const GoodsItem &item : ListGoods(db.session(), GoodsCatalogue::Room, true))
        byDepartment << item.name;
    EXPECT_EQ(inTableOrder, QStringList({"果汁", "可乐", "啤酒"}));
    // Binary order of the department names (客 before 餐), then as added.
    EXPECT_EQ(byDepartment, QStringList({"可乐", "果汁", "啤酒"}));
}

// Desk B has added the goods but not committed when desk A, whose check
// cannot see B's row yet, adds it too.
TEST(GoodsCatalogues, TwoDesksAddingOneGoodsAtOnceStoreItOnce)
{
    TestDatabase db;
    auto deskB = db.openSession();
    // Opened on desk B's session before the add, so that B's row stays uncommitted until the
    // helper below has desk A running against it.
    auto work = std::make_unique<UnitOfWork>(*deskB);
    ASSERT_EQ(AddGoods(*deskB, GoodsCatalogue::Room, "可乐", money("3"), "客房部"), std::nullopt);

    Message refused;
    const OtherDeskRun deskA = RunOtherDeskWhileHeld(
        db, work, [&](DbSession &s) { refused = AddGoods(s, GoodsCatalogue::Room, "可乐", money("4"), "客房部"); });
    // The answer in refused is filled by desk A's function, so the checks below mean nothing
    // unless that run came to its end.
    ASSERT_TRUE(deskA.finished);
    // Desk A had to be held up by B's open work. Without this check, a run in which the two adds
    // did not overlap would pass as well.
    EXPECT_TRUE(deskA.waited);
    EXPECT_EQ(deskA.error, "");
    EXPECT_EQ(refused, Message(GoodsMessages::kNameTaken));
    const std::vector<GoodsItem> goods = ListGoods(db.session(), GoodsCatalogue::Room);
    ASSERT_EQ(goods.size(), 1u);
    // The prices tell the desks apart: 3 is desk B's row, and 4 would mean that desk A's add had
    // replaced it.
    EXPECT_EQ(goods[0].price, money("3"));
}

TEST(GoodsCatalogues, BreakableChecks)
{
    struct Case {
        const char *label;
        QString damage;
        int amount;
        Message message;
    };
    // The taken cases offer 30 where the stored row has 20, so an overwrite would show up after
    // the loop. 台灯损坏 is refused with amount 0 first and added later, which also shows that the
    // refusal left no row.
    const Case cases[] = {
        {"empty", "", 20, GoodsMessages::kDamageEmpty},
        {"blanks", "   ", 20, GoodsMessages::kDamageEmpty},
        {"taken", "毛巾丢失", 30, GoodsMessages::kDamageTaken},
        {"taken, blanks around", "毛巾丢失  ", 30, GoodsMessages::kDamageTaken},
        {"taken before 0", "毛巾丢失", 0, GoodsMessages::kDamageTaken},
        {"amount 0", "台灯损坏", 0, GoodsMessages::kDamageAmountZero},
        {"added without the blanks around", " 台灯损坏 ", 80, std::nullopt},
        {"a negative amount", "押金退还", -1, QString("参考赔偿金额不能为负数!")},
        {"the largest amount", "整套家具", kLargestCompensation, std::nullopt},
        {"one beyond the largest", "整层楼", kLargestCompensation + 1, QString("参考赔偿金额不能大于99999999.99!")},
        {"the largest whole number", "整个酒店", 2147483647, QString("参考赔偿金额不能大于99999999.99!")},
    };
    TestDatabase db;
    ASSERT_EQ(AddBreakable(db.session(), "毛巾丢失", 20), std::nullopt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const size_t before = ListBreakables(db.session()).size();
        EXPECT_EQ(AddBreakable(db.session(), c.damage, c.amount), c.message);
        const std::vector<Breakable> after = ListBreakables(db.session());
        // One row more for an accepted case and none for a refused one. It must hold before back()
        // can be read as the row just added.
        ASSERT_EQ(after.size(), before + (c.message ? 0 : 1));
        if (!c.message) {
            EXPECT_EQ(after.back().damage, c.damage.trimmed());
            EXPECT_EQ(after.back().amount, c.amount);
        }
    }
    const std::vector<Breakable> rows = ListBreakables(db.session());
    EXPECT_EQ(rows.front().amount, 20);   // the refused 30 changed nothing

    // Three rows stand here: 毛巾丢失 and the two accepted cases, 台灯损坏 and 整套家具. Deleting the first
    // leaves two, with 台灯损坏 in front.
    DeleteBreakable(db.session(), rows.front().id);
    ASSERT_EQ(ListBreakables(db.session()).size(), 2u);
    EXPECT_EQ(ListBreakables(db.session()).front().damage, "台灯损坏");
}

TEST(GoodsCatalogues, StockInMovesTheStockAndLogsItWithItsSign)
{
    struct Case {
        const char *label;
        GoodsCatalogue catalogue;
        QString department;      // of the goods row
        int quantity;
        int stockAfter;
        QString loggedDepartment;
    };
    // The room cases move the same goods one after the other: 0 + 20 = 20, then 20 - 25 = -5, so a
    // stock may fall below zero. The desk goods belong to 客房部, yet their movement is expected in
    // the log under 前台.
    const Case cases[] = {
        {"room goods in", GoodsCatalogue::Room, "水吧", 20, 20, "水吧"},
        {"room goods out", GoodsCatalogue::Room, "水吧", -25, -5, "水吧"},
        {"desk goods in", GoodsCatalogue::Desk, "客房部", 7, 7, "前台"},
    };
    TestDatabase db;
    const qint64 roomId = addGoods(db.session(), GoodsCatalogue::Room, "矿泉水", "2", "水吧");
    const qint64 deskId = addGoods(db.session(), GoodsCatalogue::Desk, "矿泉水", "2", "客房部");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const qint64 id = c.catalogue == GoodsCatalogue::Room ? roomId : deskId;
        // Empties the log so that the single row checked below is the one this case wrote.
        db.session().exec("DELETE FROM rkjl");
        EXPECT_EQ(StockIn(db.session(), c.catalogue, id, c.quantity, kStamp), std::nullopt);
        EXPECT_EQ(goodsById(db.session(), c.catalogue, id)->stock, c.stockAfter);
        Table log(db.session(), "rkjl");
        log.open();
        ASSERT_EQ(log.count(), 1);
        EXPECT_EQ(log.text("入库日期"), "2024-3-5");
        EXPECT_EQ(log.text("入库时间"), "9:05:07");
        EXPECT_EQ(log.text("商品名称"), "矿泉水");
        EXPECT_EQ(log.integer("入库数量"), c.quantity);
        // The stamp's nine-character operator is stored as its first eight characters.
        EXPECT_EQ(log.text("操作员"), "王小明前台一号夜");
        EXPECT_EQ(log.text("所属部门"), c.loggedDepartment);
        // A new log row leaves this column null, which differs from an empty text or a 0.
        EXPECT_TRUE(log.value("查询标志").isNull());
    }
}

// Two stock-ins of the largest count a box takes pass 32 bits: the lists
// read the stock as stored, and a later movement goes on from it.
TEST(GoodsCatalogues, StockBeyond32BitsReadsAsStored)
{
    TestDatabase db;
    DbSession &s = db.session();
    for (const GoodsCatalogue catalogue : {GoodsCatalogue::Room, GoodsCatalogue::Desk}) {
        SCOPED_TRACE(catalogue == GoodsCatalogue::Room ? "room goods" : "desk goods");
        const qint64 id = addGoods(s, catalogue, "矿泉水", "2", "客房部");
        ASSERT_EQ(StockIn(s, catalogue, id, 2147483647, kStamp), std::nullopt);
        ASSERT_EQ(StockIn(s, catalogue, id, 95, kStamp), std::nullopt);
        // 2147483647 + 95 = 2147483742, which is past the 32-bit limit of 2147483647. Cut to 32
        // bits it would read as -2147483554.
        EXPECT_EQ(goodsById(s, catalogue, id)->stock, Q_INT64_C(2147483742));
        EXPECT_EQ(FindGoods(s, catalogue, id)->stock, Q_INT64_C(2147483742));
        {
            // ChangeGoodsStock is called directly here, so the test supplies the unit of work and
            // commits it. The block ends that unit before the stock is read again.
            UnitOfWork work(s);
            // The change itself needs 64 bits: 4294967296 is 2 to the power 32, so its low 32 bits
            // are 0 and a cut quantity would leave the stock as it was. The right result is
            // -2147483554.
            ChangeGoodsStock(s, catalogue, id, -Q_INT64_C(4294967296));
            work.commit();
        }
        EXPECT_EQ(FindGoods(s, catalogue, id)->stock, Q_INT64_C(2147483742) - Q_INT64_C(4294967296));
    }
}

TEST(GoodsCatalogues, RefusedStockInWritesNothing)
{
    TestDatabase db;
    const qint64 roomId = addGoods(db.session(), GoodsCatalogue::Room, "矿泉水", "2", "客房部");
    const qint64 deskId = addGoods(db.session(), GoodsCatalogue::Desk, "矿泉水", "2", "前台");
    // A quantity of 0 is refused in both catalogues, each with its own message.
    EXPECT_EQ(StockIn(db.session(), GoodsCatalogue::Room, roomId, 0, kStamp), Message(GoodsMessages::kRoomStockInZero));
    EXPECT_EQ(StockIn(db.session(), GoodsCatalogue::Desk, deskId, 0, kStamp), Message(GoodsMessages::kDeskStockInZero));
    // Deleted on another desk while this one had it selected.
    EXPECT_EQ(StockIn(db.session(), GoodsCatalogue::Room, roomId + deskId + 1, 5, kStamp),
              Message(GoodsMessages::kGoodsGone));
    // The sum of both IDs plus one is larger than either, so the refused call above met no goods
    // row; these two rows must still be at their starting stock.
    EXPECT_EQ(goodsById(db.session(), GoodsCatalogue::Room, roomId)->stock, 0);
    EXPECT_EQ(goodsById(db.session(), GoodsCatalogue::Desk, deskId)->stock, 0);
    EXPECT_TRUE(TableRowsAsText(db.session(), "rkjl").isEmpty());
}

TEST(GoodsCatalogues, StockInThatCannotBeLoggedLeavesTheStock)
{
    TestDatabase db;
    const qint64 id = addGoods(db.session(), GoodsCatalogue::Room, "矿泉水", "2", "客房部");
    // This first stock-in succeeds and gives the test something to compare with: a stock of 10 and
    // one log row.
    ASSERT_EQ(StockIn(db.session(), GoodsCatalogue::Room, id, 10, kStamp), std::nullopt);
    // From here on an insert into the log fails. The stock change and the log row have to stand or
    // fall together, so the second stock-in must leave 10 and not 15.
    FailEvery(db, "rkjl", "INSERT");
    EXPECT_FALSE(DbErrorText([&] { StockIn(db.session(), GoodsCatalogue::Room, id, 5, kStamp); }).empty());
    EXPECT_EQ(goodsById(db.session(), GoodsCatalogue::Room, id)->stock, 10);
    EXPECT_EQ(TableRowsAsText(db.session(), "rkjl").size(), 1);
}

TEST(GoodsCatalogues, DeleteRefusedWhileAStayLineNamesTheGoods)
{
    TestDatabase db;
    const qint64 cola = addGoods(db.session(), GoodsCatalogue::Room, "可乐", "3", "客房部");
    const qint64 beer = addGoods(db.session(), GoodsCatalogue::Room, "啤酒", "6", "客房部");
    const qint64 desk = addGoods(db.session(), GoodsCatalogue::Desk, "可乐", "3", "前台");
    // Written straight into the table, with the 编号 column holding the ID of the room's 可乐. The
    // desk goods have the same name, so deleting them below shows that a shared name alone does
    // not block a deletion.
    AddRow(db.session(), "splsk", {{"业务单编号", 30001}, {"房间号", "0101"}, {"消费商品名称", "可乐"}, {"编号", cola},
                                   {"单价", "3"}, {"数量", 1}, {"合计", "3"}});

    EXPECT_EQ(DeleteGoods(db.session(), GoodsCatalogue::Room, cola), Message(GoodsMessages::kGoodsInUse));
    EXPECT_TRUE(goodsById(db.session(), GoodsCatalogue::Room, cola));
    // The desk list shares IDs with no line.
    EXPECT_EQ(DeleteGoods(db.session(), GoodsCatalogue::Desk, desk), std::nullopt);
    EXPECT_FALSE(goodsById(db.session(), GoodsCatalogue::Desk, desk));
    EXPECT_EQ(DeleteGoods(db.session(), GoodsCatalogue::Room, beer), std::nullopt);
    EXPECT_FALSE(goodsById(db.session(), GoodsCatalogue::Room, beer));
    EXPECT_EQ(DeleteGoods(db.session(), GoodsCatalogue::Room, beer), std::nullopt);   // gone already

    // With the line gone nothing refers to 可乐 any more, and the deletion refused above goes
    // through.
    db.session().exec("DELETE FROM splsk");
    EXPECT_EQ(DeleteGoods(db.session(), GoodsCatalogue::Room, cola), std::nullopt);
    EXPECT_TRUE(ListGoods(db.session(), GoodsCatalogue::Room).empty());
}

TEST(GoodsCatalogues, LineLookupsHaveIndexes)
{
    TestDatabase db;
    // Each engine keeps its index names in a catalogue of its own. Both queries take the table
    // name as their one parameter, so the helper below serves either engine.
    const QString sql = db.engine() == DbEngine::Sqlite
        ? "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
        : "SELECT indexname FROM pg_indexes WHERE tablename = ?";
    // Collects the index names of one table. The checks below look for a whole name in that list,
    // so renaming an index in the schema means changing it here too.
    const auto indexesOf = [&](const QString &table) {
        QSqlQuery query = db.session().exec(sql, {table});
        QStringList names;
        while (db.session().next(query))
            names << query.value(0).toString();
        return names;
    };
    EXPECT_TRUE(indexesOf("splsk").contains("splsk_业务单编号_房间号"));
    EXPECT_TRUE(indexesOf("splsk").contains("splsk_编号"));
    EXPECT_TRUE(indexesOf("shlsk").contains("shlsk_业务单编号_房间号"));
}
