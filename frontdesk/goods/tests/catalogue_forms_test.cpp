/*
 * Drives GoodsCatalogueForm and BreakablesForm the way a person does, by typing, clicking and
 * pressing Enter, and checks the grid, the fields, the focus, the messages and the database rows.
 * The goods form serves two catalogues, so most of its tests loop over kCatalogues and expect the
 * same behaviour apart from the differences listed there. Both fixtures use a TestDatabase and a
 * ScriptedMessages that records what was shown and asked. Changes by another desk are imitated by
 * calling the catalogue functions directly while the form is open or closed.
 */
#include "frontdesk/goods/breakables_form.h"
#include "frontdesk/goods/goods_catalogue_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace GoodsMessages;

namespace {

// The result of parse() is dereferenced unchecked, so pass only literals that are valid amounts.
Amount yuan(const char *text)
{
    return *Amount::parse(QString::fromLatin1(text));
}

// What differs between the two goods catalogues, as a person sees it.
struct CatalogueCase {
    const char *label;
    GoodsCatalogue catalogue;
    QString department;    // of the rows it adds and of its stock-in log
    QString zeroMessage;   // a stock-in of 0
    const char *afterEnter;   // focus after Enter on the goods name
};
// Room and desk goods differ in department, in the message for a stock-in of 0 and in where Enter
// leads; a further difference belongs here, not in a branch inside a test.
const CatalogueCase kCatalogues[] = {
    {"room goods", GoodsCatalogue::Room, "客房部", kRoomStockInZero, "PriceBox"},
    {"desk goods", GoodsCatalogue::Desk, "前台", kDeskStockInZero, "GoodsNameEdit"},
};

// A cell without an item reads as an empty text, so the result has one entry per row and a missing
// cell shows up in the comparison.
QStringList gridColumn(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << (grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return texts;
}

// With no current row the row number is -1, item() returns null and the name is empty.
QString currentName(const QTableWidget *grid)
{
    const QTableWidgetItem *item = grid->item(grid->currentRow(), 0);
    return item ? item->text() : QString();
}

class GoodsCatalogueFormTest : public ::testing::Test, protected FormDriver {
protected:
    // The driver asks for the form through a function because this base is constructed before the
    // form member exists, and open() replaces the form later.
    GoodsCatalogueFormTest() : FormDriver([this] { return form.get(); })
    {
        // Nine characters long on purpose: the stock-in log is expected to hold only the first
        // eight.
        captions.setOperatorCaption(QStringLiteral("前台操作员甲乙丙丁"));
    }

    // Builds a new form in place of any earlier one, so the child pointers are looked up again;
    // the old ones would dangle. Rows that should be listed from the start must be seeded before
    // this call.
    void open(GoodsCatalogue catalogue)
    {
        form = std::make_unique<GoodsCatalogueForm>(catalogue, db.session(), messages, clock, captions);
        form->show();
        form->activateWindow();
        // A failed ASSERT in a helper leaves only the helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid = child<QTableWidget>("DBGrid1");
        name = child<QLineEdit>("GoodsNameEdit");
        price = child<QDoubleSpinBox>("PriceBox");
        quantity = child<QSpinBox>("QuantitySpin");
    }
    // Adds the goods at 2.5 through the same function the program offers. AddGoods() returns a
    // message when it refuses, so a false result means the row was added.
    void seed(GoodsCatalogue catalogue, const QStringList &names)
    {
        for (const QString &goods : names)
            ASSERT_FALSE(AddGoods(db.session(), catalogue, goods, yuan("2.5"), CatalogueDepartment(catalogue)));
    }
    void pick(int row) { grid->setCurrentCell(row, 0); }
    QString focused() const { return form->focusWidget() ? form->focusWidget()->objectName() : QString(); }
    int count(const char *table)
    {
        return db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // The stock-in log, oldest first: date, time, goods, quantity, operator, department.
    QList<QStringList> stockInLog()
    {
        QList<QStringList> rows;
        QSqlQuery q = db.session().exec(QStringLiteral(
            "SELECT \"入库日期\", \"入库时间\", \"商品名称\", \"入库数量\", \"操作员\", \"所属部门\" FROM rkjl ORDER BY \"ID\""));
        while (q.next()) {
            QStringList row;
            for (int field = 0; field < 6; ++field)
                row << q.value(field).toString();
            rows << row;
        }
        return rows;
    }

    TestDatabase db;
    ScriptedMessages messages;
    // A one-digit month, day and hour show that the log writes them unpadded, as 2026-3-5 and
    // 9:05:07, while minutes and seconds keep two digits.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7))};
    StatusCaptions captions;
    // Declared after the database, messages, clock and captions it is built with, so it is
    // destroyed before them.
    std::unique_ptr<GoodsCatalogueForm> form;
    QTableWidget *grid = nullptr;
    QLineEdit *name = nullptr;
    QDoubleSpinBox *price = nullptr;
    QSpinBox *quantity = nullptr;
};

} // namespace

TEST_F(GoodsCatalogueFormTest, RefusedAddShowsItsMessageAndKeepsWhatWasTyped)
{
    struct Case {
        const char *label;
        QString name;
        double price;
        QString message;
    };
    // Apart from the last case, a row has a single fault, so its message can come from one check
    // only. The last has two faults and fixes which is reported.
    const Case cases[] = {
        {"empty name", "", 3, kNameEmpty},
        {"name listed already", "矿泉水", 3, kNameTaken},
        {"price 0", "可乐", 0, kPriceZero},
        {"negative price", "可乐", -5, "价格不能为负数!"},
        // The name check comes before the price check.
        {"listed name at price 0", "矿泉水", 0, kNameTaken},
    };
    for (const CatalogueCase &catalogue : kCatalogues) {
        SCOPED_TRACE(catalogue.label);
        // The same name can be seeded on the second pass because the two catalogues are stored
        // apart.
        seed(catalogue.catalogue, {"矿泉水"});
        open(catalogue.catalogue);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.label);
            // Cleared for every case, so the comparison below also proves that one click gives
            // exactly one message.
            messages.shown.clear();
            type("GoodsNameEdit", c.name);
            price->setValue(c.price);
            click("AddButton");
            EXPECT_EQ(messages.shown, QStringList({c.message}));
            EXPECT_EQ(name->text(), c.name);
            EXPECT_DOUBLE_EQ(price->value(), c.price);
            EXPECT_EQ(gridColumn(grid, 0), QStringList({"矿泉水"}));
        }
    }
}

TEST_F(GoodsCatalogueFormTest, AddListsTheRowAtTheCataloguesDepartmentAndClearsTheFields)
{
    // Both catalogues take the same names: they are separate price lists.
    for (const CatalogueCase &catalogue : kCatalogues) {
        SCOPED_TRACE(catalogue.label);
        open(catalogue.catalogue);
        auto *department = child<QComboBox>("DepartmentBox");
        // The department follows from the catalogue and is shown but cannot be changed.
        EXPECT_FALSE(department->isEnabled());
        EXPECT_EQ(department->currentText(), catalogue.department);

        // One price with a fraction and one without, to show that the grid writes 2.5 and 25
        // without padding zeros.
        const std::pair<QString, double> added[] = {{"矿泉水", 2.5}, {"香烟", 25}};
        for (const auto &[goods, yuanPrice] : added) {
            type("GoodsNameEdit", goods);
            price->setValue(yuanPrice);
            click("AddButton");
            EXPECT_EQ(currentName(grid), goods);
            EXPECT_EQ(name->text(), "");
            EXPECT_EQ(price->value(), 0);
            // Focus returns to the name, so the next article can be typed straight away, as the
            // second pass of this loop does.
            EXPECT_EQ(focused(), "GoodsNameEdit");
        }
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
        EXPECT_EQ(gridColumn(grid, 0), QStringList({"矿泉水", "香烟"}));
        EXPECT_EQ(gridColumn(grid, 1), QStringList({"2.5", "25"}));
        // A new article starts without stock; only a stock-in raises it.
        EXPECT_EQ(gridColumn(grid, 2), QStringList({"0", "0"}));
        EXPECT_EQ(gridColumn(grid, 3), QStringList({catalogue.department, catalogue.department}));
    }
}

TEST_F(GoodsCatalogueFormTest, StockInMovesTheStockShownAndLogsEachTakingWithItsSign)
{
    for (const CatalogueCase &catalogue : kCatalogues) {
        SCOPED_TRACE(catalogue.label);
        // Both catalogues log to the same table, so the rows of the previous pass must go before
        // the whole log is compared.
        db.session().exec(QStringLiteral("DELETE FROM rkjl"));
        seed(catalogue.catalogue, {"矿泉水", "可乐"});
        open(catalogue.catalogue);
        // The second row is chosen so that a stock-in booked to the first row would be noticed.
        pick(1);

        quantity->setValue(20);
        click("StockInButton");
        EXPECT_EQ(gridColumn(grid, 2), QStringList({"0", "20"}));
        EXPECT_EQ(currentName(grid), "可乐");
        EXPECT_EQ(quantity->value(), 0);

        // The stamp is the clock at the click, not at the show.
        clock.set(QDateTime(QDate(2026, 3, 6), QTime(14, 0, 9)));
        // A negative quantity takes goods out again: 20 - 5 leaves 15, and the log keeps the -5 as
        // typed.
        quantity->setValue(-5);
        click("StockInButton");
        EXPECT_EQ(gridColumn(grid, 2), QStringList({"0", "15"}));

        // The stock-in before it has put the quantity back to 0, so this click is the refused
        // stock-in of 0. It changes no stock and, as the two log rows below show, logs nothing.
        click("StockInButton");
        EXPECT_EQ(messages.shown, QStringList({catalogue.zeroMessage}));
        EXPECT_EQ(gridColumn(grid, 2), QStringList({"0", "15"}));

        const QString op = QStringLiteral("前台操作员甲乙丙");
        const QString dept = catalogue.department;
        EXPECT_EQ(stockInLog(), QList<QStringList>({{"2026-3-5", "9:05:07", "可乐", "20", op, dept},
                                                    {"2026-3-6", "14:00:09", "可乐", "-5", op, dept}}));
        messages.shown.clear();
        // Back to the starting time, which the next pass expects in its first log row.
        clock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7)));
    }
}

TEST_F(GoodsCatalogueFormTest, StockInForARowNoLongerListedWritesNothing)
{
    seed(GoodsCatalogue::Room, {"矿泉水", "可乐"});
    open(GoodsCatalogue::Room);
    pick(1);
    // Another desk deletes 可乐 while it is current here.
    const qint64 cola = ListGoods(db.session(), GoodsCatalogue::Room).back().id;
    ASSERT_FALSE(DeleteGoods(db.session(), GoodsCatalogue::Room, cola));
    quantity->setValue(5);
    click("StockInButton");
    EXPECT_EQ(messages.shown, QStringList({kGoodsGone}));
    // The refusal also rereads the list, so the deleted article disappears from the grid.
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"矿泉水"}));
    EXPECT_EQ(count("rkjl"), 0);

    // With the list empty, a quantity of 0 is still refused; another does nothing.
    messages.shown.clear();
    // Removes 矿泉水, the one row left, through the form itself.
    click("DeleteButton");
    ASSERT_EQ(grid->rowCount(), 0);
    quantity->setValue(0);
    click("StockInButton");
    EXPECT_EQ(messages.shown, QStringList({kRoomStockInZero}));
    quantity->setValue(5);
    click("StockInButton");
    // The messages were not cleared after the previous click, so an unchanged list proves that
    // this one showed nothing.
    EXPECT_EQ(messages.shown, QStringList({kRoomStockInZero}));
    EXPECT_EQ(count("rkjl"), 0);
}

TEST_F(GoodsCatalogueFormTest, DeleteTakesTheCurrentRowAtOnceUnlessOpenLinesNameIt)
{
    seed(GoodsCatalogue::Room, {"矿泉水", "可乐", "香烟"});
    open(GoodsCatalogue::Room);
    pick(1);
    click("DeleteButton");
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"矿泉水", "香烟"}));
    // The row that moves up into the deleted one's place becomes current, so repeated deletes work
    // down the list.
    EXPECT_EQ(currentName(grid), "香烟");
    // Nothing was asked: the delete happens without a confirmation.
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(count("kfspk"), 2);

    // A guest in the house has taken a 香烟 from the room.
    const qint64 cigarettes = ListGoods(db.session(), GoodsCatalogue::Room).back().id;
    // Written straight into the table, so the test needs no in-house stay. The 编号 value ties the
    // line to the catalogue row.
    AddRow(db.session(), "splsk", {{"业务单编号", 42}, {"房间号", "   101"}, {"消费商品名称", "香烟"},
                                   {"所属部门", "客房部"}, {"编号", cigarettes}, {"数量", 1}});
    click("DeleteButton");
    EXPECT_EQ(messages.shown, QStringList({kGoodsInUse}));
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"矿泉水", "香烟"}));
    EXPECT_EQ(currentName(grid), "香烟");

    // The last row left goes, then a delete on the empty list does nothing.
    messages.shown.clear();
    // The line names only 香烟, so 矿泉水 can still be deleted while it exists.
    pick(0);
    click("DeleteButton");
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"香烟"}));
    // Without the open line, the first click below deletes 香烟 and the second meets an empty list.
    db.session().exec(QStringLiteral("DELETE FROM splsk"));
    click("DeleteButton");
    click("DeleteButton");
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

TEST_F(GoodsCatalogueFormTest, ShowingAgainClearsTheFieldsAndRereadsTheCatalogue)
{
    for (const CatalogueCase &catalogue : kCatalogues) {
        SCOPED_TRACE(catalogue.label);
        open(catalogue.catalogue);
        // Typed but never added, so 矿泉水 must not appear in the list after the second showing.
        type("GoodsNameEdit", "矿泉水");
        price->setValue(2);
        quantity->setValue(7);
        click("CloseButton");
        EXPECT_FALSE(form->isVisible());

        // Another desk added a row meanwhile.
        seed(catalogue.catalogue, {"可乐"});
        // The same form object is shown again, so the child pointers from open() stay valid.
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(name->text(), "");
        EXPECT_EQ(price->value(), 0);
        EXPECT_EQ(quantity->value(), 0);
        EXPECT_EQ(gridColumn(grid, 0), QStringList({"可乐"}));
        EXPECT_EQ(focused(), "GoodsNameEdit");
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    }
}

TEST_F(GoodsCatalogueFormTest, EnterOnTheGoodsNameLeadsToThePriceInRoomGoodsOnly)
{
    for (const CatalogueCase &catalogue : kCatalogues) {
        SCOPED_TRACE(catalogue.label);
        open(catalogue.catalogue);
        type("GoodsNameEdit", "矿泉水");
        // The key goes to the name field itself, and the focus afterwards tells the catalogues
        // apart: the price box for room goods, still the name for desk goods.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(focused(), QString::fromLatin1(catalogue.afterEnter));
        // Enter adds nothing by itself.
        EXPECT_EQ(grid->rowCount(), 0);
    }
}

namespace {

class BreakablesFormTest : public ::testing::Test, protected FormDriver {
protected:
    // The two breakables are added before the form is shown, so they are listed from its first
    // showing. EXPECT is used because a fatal ASSERT returns from its function, which a
    // constructor does not allow.
    BreakablesFormTest() : FormDriver([this] { return form.get(); })
    {
        EXPECT_FALSE(AddBreakable(db.session(), QStringLiteral("烟灰缸破损"), 20));
        EXPECT_FALSE(AddBreakable(db.session(), QStringLiteral("毛巾污损"), 30));
        form = std::make_unique<BreakablesForm>(db.session(), messages);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid = child<QTableWidget>("DBGrid1");
        damage = child<QLineEdit>("DamageEdit");
        amount = child<QSpinBox>("AmountSpin");
    }

    TestDatabase db;
    ScriptedMessages messages;
    std::unique_ptr<BreakablesForm> form;
    QTableWidget *grid;
    QLineEdit *damage;
    QSpinBox *amount;
};

} // namespace

TEST_F(BreakablesFormTest, RefusedAddShowsTheFirstFailingCheckAndKeepsWhatWasTyped)
{
    struct Case {
        const char *label;
        QString damage;
        int amount;
        QString message;
    };
    // Two cases have a second fault, the amount 0, and expect the damage message, which fixes the
    // order: the damage text is checked before the amount.
    const Case cases[] = {
        {"empty damage at amount 0", "", 0, kDamageEmpty},
        {"listed damage at amount 0", "毛巾污损", 0, kDamageTaken},
        {"listed damage", "烟灰缸破损", 50, kDamageTaken},
        {"amount 0", "床单烧洞", 0, kDamageAmountZero},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        messages.shown.clear();
        type("DamageEdit", c.damage);
        amount->setValue(c.amount);
        click("AddButton");
        EXPECT_EQ(messages.shown, QStringList({c.message}));
        EXPECT_EQ(damage->text(), c.damage);
        EXPECT_EQ(amount->value(), c.amount);
        // The list still holds just the two breakables from the fixture, so no refused entry was
        // added.
        EXPECT_EQ(gridColumn(grid, 0), QStringList({"烟灰缸破损", "毛巾污损"}));
    }
}

// The box takes what a damage line can charge, no more.
TEST_F(BreakablesFormTest, TheAmountBoxStopsAtTheLargestCompensation)
{
    // QSpinBox pulls a value outside its range to the nearest limit, so setting the largest int
    // reveals the upper limit and its negative the lower one.
    amount->setValue(2147483647);
    EXPECT_EQ(amount->value(), 99999999);
    amount->setValue(-2147483647);
    EXPECT_EQ(amount->value(), -99999999);
    type("DamageEdit", "整套家具");
    amount->setValue(99999999);
    // The box's limit must also pass the add's own checks, or a person could enter an amount that
    // is then refused.
    click("AddButton");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_EQ(gridColumn(grid, 1), QStringList({"20", "30", "99999999"}));
}

TEST_F(BreakablesFormTest, AddListsTheRowAndClearsTheFields)
{
    type("DamageEdit", "床单烧洞");
    amount->setValue(80);
    click("AddButton");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"烟灰缸破损", "毛巾污损", "床单烧洞"}));
    EXPECT_EQ(gridColumn(grid, 1), QStringList({"20", "30", "80"}));
    // The new row becomes the current one, so a delete right after an add would take that row.
    EXPECT_EQ(currentName(grid), "床单烧洞");
    EXPECT_EQ(damage->text(), "");
    EXPECT_EQ(amount->value(), 0);
}

TEST_F(BreakablesFormTest, DeleteTakesTheCurrentRowAtOnce)
{
    grid->setCurrentCell(0, 0);
    click("DeleteButton");
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"毛巾污损"}));
    EXPECT_EQ(currentName(grid), "毛巾污损");
    click("DeleteButton");
    // The click before took the last row, so this one runs on an empty list and must stay silent.
    click("DeleteButton");
    EXPECT_EQ(grid->rowCount(), 0);
    // Read from the database as well, since an empty grid alone would not prove that the rows are
    // gone.
    EXPECT_TRUE(ListBreakables(db.session()).empty());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

TEST_F(BreakablesFormTest, ShowingAgainClearsTheFieldsAndRereadsTheList)
{
    type("DamageEdit", "床单烧洞");
    amount->setValue(80);
    click("CloseButton");
    EXPECT_FALSE(form->isVisible());

    // Added while the form is closed, so it can be listed only if showing reads the table again.
    ASSERT_FALSE(AddBreakable(db.session(), QStringLiteral("台灯损坏"), 60));
    form->show();
    EXPECT_EQ(damage->text(), "");
    EXPECT_EQ(amount->value(), 0);
    // 床单烧洞 is missing because closing discards what was typed without adding it.
    EXPECT_EQ(gridColumn(grid, 0), QStringList({"烟灰缸破损", "毛巾污损", "台灯损坏"}));
}
