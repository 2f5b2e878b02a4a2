/*
 * Drives the goods form, the damage form and the occupied-room picker with simulated clicks and
 * keys, then compares grids, totals and messages with the stored rows. A shared fixture fills the
 * tables, and a fixture for each form creates that form on top of it. The goods and damage forms
 * are given a stay before they are shown, list and change that stay's lines, and hand the total to
 * a handler when they close. The picker opens the goods form for the stay of the chosen tile and
 * is disabled until that form closes. Messages are recorded in messages.shown, which tests clear
 * between cases.
 */
#include "frontdesk/goods/damage_form.h"
#include "frontdesk/goods/goods_order_form.h"
#include "frontdesk/goods/room_goods_form.h"

#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/board/tests/board_mouse.h"
#include "frontdesk/desk/room_states.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Two occupied rooms with their stays, a clean one, the room goods in three
// departments and two breakables.
class StayLineForms : public ::testing::Test {
protected:
    // Rows are inserted directly, so the starting data does not depend on the functions and forms
    // being tested.
    StayLineForms()
    {
        DbSession &s = db.session();
        // Room 102 is clean and gets no stay below, which makes it the room the picker must leave
        // out.
        const std::pair<const char *, const QString> rooms[] = {
            {"101", RoomState::kOccupied}, {"102", RoomState::kClean}, {"103", RoomState::kOccupied}};
        for (const auto &[room, state] : rooms)
            AddRow(s, "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", state}, {"房间单价", "168"},
                                {"钟点房价", "30"}, {"客房代码", QStringLiteral("k%1").arg(room)}});
        addStay(41, "101", "张伟");
        addStay(42, "103", "王芳");
        // Added in the reverse of the department order the catalogue shows, so a list in table
        // order would fail the catalogue test.
        beer = addGoods("啤酒", "8", 10, "水吧");
        cola = addGoods("可乐", "3.5", 20, "客房部");
        chips = addGoods("薯片", "6", 5, "娱乐部");
        AddRow(s, "kfyswpk", {{"损坏现象", "烟头烫坏床单"}, {"参考赔偿金额", 50}});
        AddRow(s, "kfyswpk", {{"损坏现象", "打碎茶杯"}, {"参考赔偿金额", 20}});
    }

    // Every stay here began on 2026-12-16 at 14:20.
    static StayKey stayOf(qint64 order, const QString &room) { return {order, room, "2026-12-16", "14:20:00"}; }
    // The start date and time are the ones stayOf() puts into its key. Change them in both places,
    // or key and row no longer describe the same stay.
    void addStay(qint64 order, const QString &room, const QString &guest)
    {
        AddRow(db.session(), "krrzk", {{"业务单编号", order}, {"所开房间号", room}, {"客人姓名", guest},
                                       {"房间类型", "标准间"}, {"开房价", "150"}, {"开房日期", "2026-12-16"},
                                       {"开房时间", "14:20:00"}});
    }
    // Hides nothing of the insert: the highest ID is read back right after it, which is the new
    // row as long as IDs rise and no one else inserts in between.
    qint64 addGoods(const QString &name, const QString &price, int stock, const QString &department)
    {
        AddRow(db.session(), "kfspk", {{"商品名称", name}, {"价格", price}, {"数量", stock}, {"所属部门", department}});
        return db.session().scalar("SELECT MAX(\"ID\") FROM \"kfspk\"").toLongLong();
    }
    // Reads the stock from the table, to be compared with what the grid shows through
    // shownStock().
    int stockOf(qint64 id)
    {
        return db.session().scalar("SELECT \"数量\" FROM \"kfspk\" WHERE \"ID\" = ?", {id}).toInt();
    }
    int count(const char *table)
    {
        // A table name cannot be a bound parameter, so it is put into the text. It goes in without
        // quotes, which suits the lower-case names used here.
        return db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Makes a table unreadable under its name, or readable again.
    void renameTable(const QString &from, const QString &to)
    {
        db.session().exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(from, to));
    }

    // The forms hold on to this session and to the messages below. They are members of the derived
    // fixtures and so are destroyed first, while both still exist.
    TestDatabase db;
    ScriptedMessages messages;
    qint64 beer = 0, cola = 0, chips = 0;
};

QString cell(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// An item view takes its mouse events on the viewport, and visualItemRect() gives viewport
// coordinates, so the click goes there. The row must exist and be scrolled into view for the click
// to hit it.
void clickRow(QTableWidget *grid, int row)
{
    const QRect rect = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

// The grid's row whose first cell reads `text`, or -1.
int rowOf(QTableWidget *grid, const QString &text)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        if (cell(grid, row, 0) == text)
            return row;
    return -1;
}

// The base class is built before the form exists, so it gets a function that looks the form up
// when a widget is needed and not a pointer that would still be empty.
class GoodsFormTest : public StayLineForms, protected FormDriver {
protected:
    GoodsFormTest() : FormDriver([this] { return form.get(); })
    {
        form = std::make_unique<TForm9>(db.session(), messages);
        // Stay and handler are set before show(), because showing the form reads the lines of its
        // stay.
        form->setStay(stayOf(41, "101"));
        form->setTotalHandler([this](Amount total) { handedBack = total; });
        form->show();
    }
    QTableWidget *catalogue() { return child<QTableWidget>("CatalogueGrid"); }
    QTableWidget *lines() { return child<QTableWidget>("LinesGrid"); }
    QString shownStock(const QString &goods) { return cell(catalogue(), rowOf(catalogue(), goods), 2); }
    QString unitPrice() { return child<QDoubleSpinBox>("UnitPriceBox")->text(); }
    // The row of the lines grid of these goods, or -1.
    int lineOf(const QString &goods)
    {
        for (int row = 0; row < lines()->rowCount(); ++row)
            if (cell(lines(), row, 1) == goods)
                return row;
        return -1;
    }
    QString totalText() { return child<QLabel>("TotalLabel")->text(); }
    // Adds a line the way a user would. Without a price, the line takes the one the clicked row
    // puts into the box.
    void add(const QString &goods, int quantity, std::optional<double> price = std::nullopt)
    {
        // The click has to come first: choosing a row writes its price into the box and would
        // replace a price set earlier.
        clickRow(catalogue(), rowOf(catalogue(), goods));
        child<QSpinBox>("QuantitySpin")->setValue(quantity);
        if (price)
            child<QDoubleSpinBox>("UnitPriceBox")->setValue(*price);
        click("AddButton");
    }

    std::unique_ptr<TForm9> form;
    // Empty until a close hands a total back, which keeps "nothing handed back" apart from a total
    // of 0.
    std::optional<Amount> handedBack;
};

TEST_F(GoodsFormTest, ShowsTheCatalogueByDepartmentWithThePriceOfTheCurrentRow)
{
    ASSERT_EQ(catalogue()->rowCount(), 3);
    EXPECT_EQ(cell(catalogue(), 0, 0), "薯片");
    EXPECT_EQ(cell(catalogue(), 1, 0), "可乐");
    EXPECT_EQ(cell(catalogue(), 2, 0), "啤酒");
    EXPECT_EQ(cell(catalogue(), 1, 1), "3.5");
    // No row has been clicked yet: 6.00 is the price of 薯片, the first row, which is current from
    // the start. The grid writes 3.5 where the box writes 3.50.
    EXPECT_EQ(unitPrice(), "6.00");
    EXPECT_EQ(child<QSpinBox>("QuantitySpin")->value(), 1);
    EXPECT_EQ(lines()->rowCount(), 0);
    EXPECT_EQ(totalText(), "该房间商品消费总计：    0元");

    clickRow(catalogue(), 1);
    EXPECT_EQ(unitPrice(), "3.50");
}

// A keyboard user walks the list with the arrows and leaves it with Tab:
// the row reached gives its price, and Tab goes on to the next box.
TEST_F(GoodsFormTest, TheKeysChooseARowAndTabLeavesTheList)
{
    // The window has to be active for the list to take the keyboard focus, on which the Tab check
    // at the end depends.
    form->activateWindow();
    catalogue()->setFocus();
    catalogue()->setCurrentCell(0, 0);
    QTest::keyClick(catalogue(), Qt::Key_Down);
    EXPECT_EQ(catalogue()->currentRow(), 1);
    EXPECT_EQ(unitPrice(), "3.50");
    QTest::keyClick(catalogue(), Qt::Key_Tab);
    EXPECT_FALSE(catalogue()->hasFocus()) << "Tab stayed in the list";
}

TEST_F(GoodsFormTest, QuantityBelowOneIsRefusedAndChangesNothing)
{
    // The quantity box must accept 0 and -2, as a spin box pulls a value outside its range back
    // in, and the form's own check would not be reached.
    for (int quantity : {0, -2}) {
        SCOPED_TRACE(quantity);
        messages.shown.clear();
        add("可乐", quantity);
        EXPECT_EQ(messages.shown, QStringList{StayLineMessages::kGoodsQuantity});
        EXPECT_EQ(count("splsk"), 0);
        EXPECT_EQ(stockOf(cola), 20);
        EXPECT_EQ(shownStock("可乐"), "20");
        EXPECT_EQ(lines()->rowCount(), 0);
    }
}

TEST_F(GoodsFormTest, AnEditedUnitPriceIsTheLinesAndTheStockShownFalls)
{
    // The line is charged at the edited price: 3 x 2.5 = 7.5, not 3 x 3.5 = 10.5. The stock falls
    // from 20 to 17.
    add("可乐", 3, 2.5);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_EQ(lines()->rowCount(), 1);
    EXPECT_EQ(cell(lines(), 0, 0), "101");
    EXPECT_EQ(cell(lines(), 0, 1), "可乐");
    EXPECT_EQ(cell(lines(), 0, 2), "2.5");
    EXPECT_EQ(cell(lines(), 0, 3), "3");
    EXPECT_EQ(cell(lines(), 0, 4), "7.5");
    EXPECT_EQ(cell(lines(), 0, 5), "客房部");
    EXPECT_EQ(stockOf(cola), 17);
    EXPECT_EQ(shownStock("可乐"), "17");
    EXPECT_EQ(catalogue()->currentRow(), rowOf(catalogue(), "可乐")) << "the goods added stay current";
    EXPECT_EQ(unitPrice(), "2.50") << "the edited price stays for the next line";

    // Clicking another row replaces the edited 2.50 with that row's 8, so this line costs 16 and
    // the total becomes 7.5 + 16 = 23.5.
    add("啤酒", 2);
    EXPECT_EQ(shownStock("啤酒"), "8");
    EXPECT_EQ(cell(lines(), lines()->currentRow(), 1), "啤酒") << "the line just added is current";
    EXPECT_EQ(totalText(), "该房间商品消费总计：    23.5元");
}

// The server may have added the line when the connection went at its
// commit: the lines, total and stock are listed as the server holds them,
// to be checked before the line is added again.
TEST_F(GoodsFormTest, AConnectionLostAtCommitListsTheLinesAsStored)
{
    // Another desk's line, not listed yet.
    ASSERT_EQ(AddGoodsLine(*db.openSession(), stayOf(41, "101"), beer, Amount::fromInt(8), 1), std::nullopt);
    // Set up after the other desk's line is stored, so that the lost commit is the form's own.
    // Where there is no server connection to lose, the test is skipped.
    if (!LoseConnectionAtCommit(db, "splsk"))
        GTEST_SKIP() << "a server connection only";
    add("可乐", 3);
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    ASSERT_EQ(lines()->rowCount(), 1);
    EXPECT_EQ(cell(lines(), 0, 1), "啤酒");
    EXPECT_EQ(totalText(), "该房间商品消费总计：    8元");
    EXPECT_EQ(shownStock("可乐"), "20") << "the server rolled it back";
    // One of the 10 went to the other desk's line, so the catalogue has been read again along with
    // the lines.
    EXPECT_EQ(shownStock("啤酒"), "9");
}

TEST_F(GoodsFormTest, RemovingTheCurrentLineGivesItsStockBack)
{
    // The three lines come to 10.5, 12 and 8, together 30.5. Without 薯片 18.5 remain, and its two
    // pieces bring the stock back to 5.
    add("可乐", 3);
    add("薯片", 2);
    add("啤酒", 1);
    ASSERT_EQ(lines()->rowCount(), 3);
    // Looked up by name, so the test does not depend on where the grid places each line.
    clickRow(lines(), lineOf("薯片"));
    click("DeleteButton");
    ASSERT_EQ(lines()->rowCount(), 2);
    EXPECT_EQ(lineOf("薯片"), -1);
    EXPECT_EQ(cell(lines(), lines()->currentRow(), 1), "啤酒") << "the line after it is current";
    EXPECT_EQ(stockOf(chips), 5);
    EXPECT_EQ(shownStock("薯片"), "5");
    EXPECT_EQ(stockOf(cola), 17);
    EXPECT_EQ(totalText(), "该房间商品消费总计：    18.5元");

    // Two lines are left for three clicks, so the last one meets an empty grid and must neither
    // show a message nor change a stock.
    for (int i = 0; i < 3; ++i)   // the last time with no lines: nothing happens
        click("DeleteButton");
    EXPECT_EQ(lines()->rowCount(), 0);
    EXPECT_EQ(count("splsk"), 0);
    EXPECT_EQ(stockOf(cola), 20);
    EXPECT_EQ(stockOf(beer), 10);
    EXPECT_EQ(totalText(), "该房间商品消费总计：    0元");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

TEST_F(GoodsFormTest, ShowsOnlyItsOwnStaysLinesAndHandsTheTotalBackOnClose)
{
    // Closing without a line hands back a total of 0; the handler is called all the same.
    form->close();
    ASSERT_EQ(handedBack, Amount());
    // The other stay's line, and one of the room's earlier guest.
    ASSERT_EQ(AddGoodsLine(db.session(), stayOf(42, "103"), beer, Amount::fromInt(8), 1), std::nullopt);
    // Same room but order number 30 and not 41, so a list chosen by room alone would show this
    // line.
    AddRow(db.session(), "splsk", {{"业务单编号", 30}, {"房间号", "101"}, {"消费商品名称", "可乐"}, {"编号", cola},
                                   {"单价", "3.5"}, {"数量", 1}, {"合计", "3.5"}});
    form->show();
    EXPECT_EQ(lines()->rowCount(), 0);
    // 2 x 3.5 = 7 and one at the edited 7.25 make the 14.25 handed back. The stored total is
    // compared as well, to show that the form and the tables agree.
    add("可乐", 2);
    add("啤酒", 1, 7.25);
    click("ConfirmButton");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(handedBack, Amount::parse("14.25"));
    EXPECT_EQ(GoodsTotal(db.session(), stayOf(41, "101")), Amount::parse("14.25"));
}

TEST_F(GoodsFormTest, AReadFailingOnShowHandsBackNoEarlierTotal)
{
    add("可乐", 2);
    // Each table the showing reads fails in turn, for the next stay.
    for (const QString table : {"kfspk", "splsk"}) {
        SCOPED_TRACE(table.toStdString());
        // Shows and closes the form for the first stay in each round, so that it holds a total of
        // 7 when the failing read comes. Without that, a leftover total could not be noticed.
        form->setStay(stayOf(41, "101"));
        form->show();
        form->close();
        ASSERT_EQ(handedBack, Amount::fromInt(7));

        // Renamed after the good showing and before the next one, so the read fails while the form
        // changes from one stay to the other.
        renameTable(table, table + "_away");
        messages.shown.clear();
        form->setStay(stayOf(42, "103"));
        form->show();
        EXPECT_FALSE(messages.shown.isEmpty()) << "the failed read is reported";
        EXPECT_EQ(lines()->rowCount(), 0);
        EXPECT_EQ(totalText(), "该房间商品消费总计：    0元");
        form->close();
        // The second stay has no lines, so 0 is expected; 7 here would be the first stay's total
        // charged to another guest.
        EXPECT_EQ(handedBack, Amount());
        // Put back for the next round, which starts with a showing that has to succeed.
        renameTable(table + "_away", table);
    }
}

TEST_F(GoodsFormTest, AStayThatLeftTheHouseIsRefused)
{
    // The stay goes while the form is open and still holds its key, so the refusal has to come
    // from a check made when the line is added.
    db.session().exec("DELETE FROM \"krrzk\" WHERE \"业务单编号\" = 41");
    add("可乐", 1);
    EXPECT_EQ(messages.shown, QStringList{StayLineMessages::kNotInHouse});
    EXPECT_EQ(lines()->rowCount(), 0);
    EXPECT_EQ(shownStock("可乐"), "20");
}

// Set up like the goods fixture, with the stay and handler in place before the form is shown.
// Damage is counted in whole amounts, so the total arrives as an integer.
class DamageFormTest : public StayLineForms, protected FormDriver {
protected:
    DamageFormTest() : FormDriver([this] { return form.get(); })
    {
        form = std::make_unique<TForm10>(db.session(), messages);
        form->setStay(stayOf(41, "101"));
        form->setTotalHandler([this](qint64 total) { handedBack = total; });
        form->show();
    }
    QTableWidget *prices() { return child<QTableWidget>("PriceListGrid"); }
    QTableWidget *lines() { return child<QTableWidget>("LinesGrid"); }
    QString totalText() { return child<QLabel>("TotalLabel")->text(); }

    // Sets no amount: the clicked price list row fills it in. Tests that need another amount set
    // the box themselves after the click.
    void add(const QString &damage, int quantity)
    {
        clickRow(prices(), rowOf(prices(), damage));
        child<QSpinBox>("QuantitySpin")->setValue(quantity);
        click("AddButton");
    }

    std::unique_ptr<TForm10> form;
    std::optional<qint64> handedBack;
};

TEST_F(DamageFormTest, TheAmountComesFromTheCurrentOrClickedPriceListRow)
{
    ASSERT_EQ(prices()->rowCount(), 2);
    // Rows are found by their text, as the test takes no particular order of the price list for
    // granted. For the same reason the starting amount is compared with whatever row 0 shows.
    const int cup = rowOf(prices(), "打碎茶杯");
    const int sheet = rowOf(prices(), "烟头烫坏床单");
    EXPECT_EQ(child<QSpinBox>("AmountSpin")->value(), cell(prices(), 0, 1).toInt());
    clickRow(prices(), cup);
    EXPECT_EQ(child<QSpinBox>("AmountSpin")->value(), 20);
    clickRow(prices(), sheet);
    EXPECT_EQ(child<QSpinBox>("AmountSpin")->value(), 50);
    EXPECT_EQ(child<QSpinBox>("QuantitySpin")->value(), 1);
    EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:0元");
}

TEST_F(DamageFormTest, ARowReachedWithTheKeysGivesItsAmount)
{
    prices()->setFocus();
    // Starts from a known row, so that one press of Down ends on row 1, whose amount is read from
    // the grid for the comparison.
    prices()->setCurrentCell(0, 0);
    QTest::keyClick(prices(), Qt::Key_Down);
    EXPECT_EQ(child<QSpinBox>("AmountSpin")->value(), cell(prices(), 1, 1).toInt());
}

TEST_F(DamageFormTest, TheChecksGoAmountFirstThenQuantity)
{
    struct Case {
        const char *name;
        int amount;
        int quantity;
        QString message;    // empty: the line is stored
        const char *total;  // the line's 合计
    };
    // The first case breaks both rules and expects the amount message, which proves the order. An
    // amount of 0 is accepted while a quantity of 0 is not. Refused cases have no total, hence the
    // nullptr.
    const Case cases[] = {
        {"negative amount, quantity also bad", -5, 0, StayLineMessages::kDamageAmount, nullptr},
        {"negative amount", -1, 2, StayLineMessages::kDamageAmount, nullptr},
        {"quantity 0", 20, 0, StayLineMessages::kDamageQuantity, nullptr},
        {"negative quantity", 0, -1, StayLineMessages::kDamageQuantity, nullptr},
        {"amount 0", 0, 1, {}, "0"},
        {"amount times quantity", 20, 3, {}, "60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        const int before = lines()->rowCount();
        // Must come before the amount is set, because the click writes 20 into the amount box.
        clickRow(prices(), rowOf(prices(), "打碎茶杯"));
        child<QSpinBox>("AmountSpin")->setValue(c.amount);
        child<QSpinBox>("QuantitySpin")->setValue(c.quantity);
        click("AddButton");
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.shown, QStringList{c.message});
            EXPECT_EQ(lines()->rowCount(), before);
            continue;
        }
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
        ASSERT_EQ(lines()->rowCount(), before + 1);
        // The line just added is the current one, so its row is taken from the grid and not from
        // an assumed position.
        const int row = lines()->currentRow();
        EXPECT_EQ(cell(lines(), row, 0), "101");
        EXPECT_EQ(cell(lines(), row, 1), "打碎茶杯");
        EXPECT_EQ(cell(lines(), row, 2), QString::number(c.amount));
        EXPECT_EQ(cell(lines(), row, 3), QString::number(c.quantity));
        EXPECT_EQ(cell(lines(), row, 4), c.total);
    }
    // Of the six cases the last two are stored, with 0 and 20 x 3 = 60.
    EXPECT_EQ(count("shlsk"), 2);
    EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:60元");
}

TEST_F(DamageFormTest, RemovesTheCurrentLineAndHandsTheWholeTotalBackOnClose)
{
    // The lines come to 40, 50 and 20, together 110. 打碎茶杯 is used twice with different quantities,
    // so removing the wrong one of the two would give another total.
    add("打碎茶杯", 2);
    add("烟头烫坏床单", 1);
    add("打碎茶杯", 1);
    ASSERT_EQ(lines()->rowCount(), 3);
    EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:110元");

    // The first line (40): the one after it becomes current.
    clickRow(lines(), 0);
    // 110 - 40 = 70 is left. The current row stays at 0, which now holds the line that used to be
    // second.
    click("DeleteButton");
    ASSERT_EQ(lines()->rowCount(), 2);
    EXPECT_EQ(cell(lines(), 0, 1), "烟头烫坏床单");
    EXPECT_EQ(cell(lines(), 1, 1), "打碎茶杯");
    EXPECT_EQ(lines()->currentRow(), 0);
    EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:70元");

    // The last line (20): the one before it becomes current.
    clickRow(lines(), 1);
    click("DeleteButton");
    ASSERT_EQ(lines()->rowCount(), 1);
    EXPECT_EQ(cell(lines(), 0, 1), "烟头烫坏床单");
    EXPECT_EQ(lines()->currentRow(), 0);
    EXPECT_EQ(count("shlsk"), 1);
    click("ConfirmButton");
    EXPECT_FALSE(form->isVisible());
    // 70 - 20 = 50, the one line left. The form and the stored lines must give the same figure.
    EXPECT_EQ(handedBack, 50);
    EXPECT_EQ(DamageTotal(db.session(), stayOf(41, "101")), 50);
}

TEST_F(DamageFormTest, AReadFailingOnShowHandsBackNoEarlierTotal)
{
    add("打碎茶杯", 2);
    // Each table the showing reads fails in turn, for the next stay.
    for (const QString table : {"kfyswpk", "shlsk"}) {
        SCOPED_TRACE(table.toStdString());
        // As in the goods form test, the first stay's total of 40 (2 x 20) is loaded again in each
        // round, so that a total left over from it would be caught.
        form->setStay(stayOf(41, "101"));
        form->show();
        form->close();
        ASSERT_EQ(handedBack, 40);

        // The table is away for the showing of the second stay only and gets its name back at the
        // end of the round.
        renameTable(table, table + "_away");
        messages.shown.clear();
        form->setStay(stayOf(42, "103"));
        form->show();
        EXPECT_FALSE(messages.shown.isEmpty()) << "the failed read is reported";
        EXPECT_EQ(lines()->rowCount(), 0);
        EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:0元");
        form->close();
        EXPECT_EQ(handedBack, 0);
        renameTable(table + "_away", table);
    }
}

// The server may have added the line when the connection went at its
// commit: the lines and total are listed as the server holds them, and that
// total goes back to the check-out, to be checked before the line is added
// again.
TEST_F(DamageFormTest, AConnectionLostAtCommitListsTheLinesAsStored)
{
    // Another desk's line, not listed yet.
    ASSERT_EQ(AddDamageLine(*db.openSession(), stayOf(41, "101"), "烟头烫坏床单", 50, 1), std::nullopt);
    // Comes after the other desk's line, which has to be committed normally. The test is skipped
    // where no server connection can be lost.
    if (!LoseConnectionAtCommit(db, "shlsk"))
        GTEST_SKIP() << "a server connection only";
    add("打碎茶杯", 2);
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    ASSERT_EQ(lines()->rowCount(), 1);
    EXPECT_EQ(cell(lines(), 0, 1), "烟头烫坏床单");
    EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:50元");
    // The total handed back is 50, from the other desk's line. 90 would mean that the 2 x 20 of
    // the lost line had been counted.
    click("ConfirmButton");
    EXPECT_EQ(handedBack, 50) << "the server rolled it back";
}

// A line check-out could not settle is refused where it is typed; the
// largest line that passes is charged whole.
TEST_F(DamageFormTest, ALineBeyondTheLargestAmountIsRefusedAndTheLargestChargedWhole)
{
    struct Case {
        const char *name;
        int amount;
        int quantity;
        QString message;   // empty: stored
    };
    // The limit applies to the product: 10002 x 9999 = 100009998 is too much, while 10001 x 9999 =
    // 99999999 just fits. The accepted case comes last, so the refused ones can be checked against
    // an empty table.
    const Case cases[] = {
        // The box stops at the largest whole amount.
        {"the largest whole number", 2147483647, 9999, "赔偿合计不能大于99999999.99!"},
        {"a line one beyond", 10002, 9999, "赔偿合计不能大于99999999.99!"},
        {"the largest line", 10001, 9999, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        child<QSpinBox>("AmountSpin")->setValue(c.amount);
        child<QSpinBox>("QuantitySpin")->setValue(c.quantity);
        click("AddButton");
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.shown, QStringList{c.message});
            EXPECT_EQ(count("shlsk"), 0);
            EXPECT_EQ(totalText(), "该房间设施损坏赔偿总计:0元");
            continue;
        }
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
        ASSERT_EQ(lines()->rowCount(), 1);
        // Shown in full as a whole number, without rounding or an exponent, and handed back the
        // same below.
        EXPECT_EQ(cell(lines(), 0, 4), "99999999");
    }
    click("ConfirmButton");
    EXPECT_EQ(handedBack, 99999999);
}

// Two functions stand in for the room board: one answers which room is current there, the other
// records the rooms the picker reports to it.
class GoodsOrderFormTest : public StayLineForms, protected FormDriver {
protected:
    GoodsOrderFormTest() : FormDriver([this] { return form.get(); })
    {
        form = std::make_unique<TForm50>(db.session(), messages);
        form->setBoardSelection([this] { return boardRoom; });
        form->setRoomSelected([this](const QString &room) { selected << room; });
    }
    TileGrid *tiles() { return child<TileGrid>("OccupiedRooms"); }
    DetailPanel *detail() { return child<DetailPanel>("RoomDetail"); }
    // Finds a tile by its caption, which is the room number, or gives -1.
    int tileOf(const QString &room)
    {
        for (int row = 0; row < tiles()->count(); ++row)
            if (tiles()->captionFor(row) == room)
                return row;
        return -1;
    }

    std::unique_ptr<TForm50> form;
    // What the board answers when asked for its current room. Set it before show(), as the picker
    // chooses its first tile from it.
    QString boardRoom;
    QStringList selected;
};

TEST_F(GoodsOrderFormTest, ListsTheOccupiedRoomsWithTheBoardsRoomCurrent)
{
    // The second of the two occupied rooms, so a picker that just took its first tile would fail.
    boardRoom = "103";
    form->show();
    ASSERT_EQ(tiles()->count(), 2);
    EXPECT_EQ(tiles()->captionFor(0), "101");
    EXPECT_EQ(tiles()->captionFor(1), "103");
    EXPECT_EQ(tiles()->columns(), 7);
    EXPECT_EQ(tiles()->visibleRows(), 4);
    EXPECT_EQ(tiles()->currentRow(), 1);
    EXPECT_TRUE(selected.isEmpty()) << "the board has that room current already";
    // The whole panel is compared at once, so a missing, extra or misplaced field fails too. 168
    // is the room's price and 150 the price of this stay.
    QStringList shown;
    for (int field = 0; field < detail()->fieldCount(); ++field)
        shown << detail()->fieldText(field);
    EXPECT_EQ(shown, QStringList({"103", "标准间", "168", RoomState::kOccupied, "王芳", "2026-12-16", "14:20:00",
                                  "150", "42"}));

    // Moving to another tile tells the board about the new room and fills the panel with that
    // room's stay.
    tiles()->setCurrentRow(0);
    EXPECT_EQ(selected, QStringList{"101"});
    EXPECT_EQ(detail()->fieldText(4), "张伟");
}

TEST_F(GoodsOrderFormTest, ARoomTheBoardHasNotListedMakesTheFirstCurrentOnBoth)
{
    // This room is clean and so has no tile. The picker falls back to its first tile and reports
    // 101, because the board's own choice no longer matches.
    boardRoom = "102";
    form->show();
    EXPECT_EQ(tiles()->currentRow(), 0);
    EXPECT_EQ(selected, QStringList{"101"});
}

TEST_F(GoodsOrderFormTest, OpensTheGoodsFormForTheTilesStayAndWaitsForIt)
{
    boardRoom = "101";
    form->show();
    // The board stays on 101 while the tile moves to 103, so the stay opened below must come from
    // the tile.
    tiles()->setCurrentRow(tileOf("103"));
    click("GoodsButton");
    TForm9 *goods = form->goodsForm();
    ASSERT_NE(goods, nullptr);
    EXPECT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->stay().order, 42);
    EXPECT_EQ(goods->stay().room, "103");
    EXPECT_EQ(goods->stay().startDate, "2026-12-16");
    EXPECT_EQ(goods->stay().startTime, "14:20:00");
    EXPECT_TRUE(goods->isEnabled());
    // The picker is blocked while the goods form is open and must be enabled again once that form
    // closes.
    EXPECT_FALSE(form->isEnabled());

    // The driver's helpers work on the picker, so the widgets of the goods form are looked up on
    // that form directly.
    auto *catalogue = goods->findChild<QTableWidget *>("CatalogueGrid");
    clickRow(catalogue, rowOf(catalogue, "啤酒"));
    QTest::mouseClick(goods->findChild<QPushButton *>("AddButton"), Qt::LeftButton);
    QTest::mouseClick(goods->findChild<QPushButton *>("ConfirmButton"), Qt::LeftButton);
    EXPECT_FALSE(goods->isVisible());
    EXPECT_TRUE(form->isEnabled());
    // One 啤酒 at 8, with the quantity left at its starting value of 1. The line must be on the
    // chosen stay and not on that of the board's room.
    EXPECT_EQ(GoodsTotal(db.session(), stayOf(42, "103")), Amount::fromInt(8));
    EXPECT_EQ(GoodsTotal(db.session(), stayOf(41, "101")), Amount());

    // A double-click on the other tile opens it for that stay.
    DoubleClickTile(tiles(), tileOf("101"));
    // The pointer taken earlier is used again, so the goods form has to outlive its closing and be
    // shown anew for the other stay.
    EXPECT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->stay().order, 41);
    // The line just sold belongs to room 103 and must not be left in the grid when the form opens
    // for 101.
    EXPECT_EQ(goods->findChild<QTableWidget *>("LinesGrid")->rowCount(), 0);
    EXPECT_FALSE(form->isEnabled());
    click("ConfirmButton");   // disabled: nothing
    EXPECT_TRUE(form->isVisible());
    form->close();
    EXPECT_FALSE(goods->isVisible()) << "the goods form closes with the picker";
}

} // namespace
