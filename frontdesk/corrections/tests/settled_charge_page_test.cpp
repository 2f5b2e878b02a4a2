/*
 * Drives the page that changes the charges of settled room lines and checks three things together:
 * the text shown, the rows in the database and the messages put to the person. The fixture writes
 * a small set of orders, bills, goods and catalogue rows, then resets the page so that it lists
 * them. Tests pick a line by its row id, type amounts or gather goods, press buttons by object
 * name, and compare the grid with a fresh read of tfzk. Goods changes wait in the page until the
 * goods commit, so several tests compare table snapshots to show when something is written and
 * when it is not.
 */
#include "frontdesk/corrections/settled_charge_page.h"

#include "common/db/table.h"
#include "common/message_service.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/amount_box.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/corrections/tests/settled_business.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives the run of trailing spaces that ends a confirmation. The tests compare whole messages, so
// the count matters and differs by charge: 8 for 房费, 12 for 电话费, 9 for 赔偿费, 11 for 商品费.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A reason with real text in it. An adjustment is refused without one, so tests of other rules
// enter this first to get past that check.
const QString kReason = QStringLiteral("客人投诉,经理同意");

// One tfzk row as plain text amounts, parsed by TestMoney. Keep due equal to the sum of the other
// four: room 8101 has 200 + 30 + 50 + 20 = 300. Several tests name these figures directly.
struct Line {
    int order;
    const char *room;
    const char *roomFee, *phone, *damage, *goods, *due;
};

// Added out of number order; the first line of order 10003 is 8102.
const Line kLines[] = {
    {10003, "8102", "100", "0", "0", "5", "105"},
    {10001, "8201", "180", "0", "0", "0", "180"},
    {10003, "8101", "200", "30", "50", "20", "300"},
    {10002, "8301", "500", "0", "0", "10", "510"},
};

// Shared start for the tests here. The session, context and recorded messages come from the
// DeskFormContext base, which is built before the members, so the page member can take them in its
// initializer.
class SettledChargePageTest : public ::testing::Test, public DeskFormContext {
protected:
    // The page member is already built when this body runs, before any of these rows are written.
    // That is why the body ends with a reset, which makes the page list them.
    SettledChargePageTest()
    {
        DbSession &s = db.session();
        // Ids are kept in the order of kLines, not in the order the grid shows. Index 2 is
        // therefore room 8101 of order 10003, and moving an entry of kLines changes what mainLine
        // and signedLine return.
        for (const Line &l : kLines)
            lineIds.push_back(addLine(l));
        addBill(10001, "现金", "180", WriteOffMark::kOpen);
        // One bill covers both room lines of the order: 105 + 300 = 405.
        addBill(10003, "现金", "405", WriteOffMark::kOpen);
        // The one bill whose signed mark is done. The page refuses changes to its line, which the
        // refusal test relies on.
        addBill(10002, "签单", "510", WriteOffMark::kDone);
        // The goods rows add up to the goods amount of their room line: 20 for 8101, and below 5
        // for 8102 and 10 for 8301.
        addGoods(10003, "8101", "香烟", "20", 1);
        addGoods(10003, "8102", "毛巾", "5", 1);
        addGoods(10002, "8301", "矿泉水", "10", 1);
        // The order of these two calls matters: tests expect 矿泉水 at 15 in the first catalogue row
        // and 可乐 at 8 in the second. The price of 15 also differs from the 10 already charged to
        // room 8301.
        addCatalogue("矿泉水", "15", 10);
        addCatalogue("可乐", "8", 5);
        OpenTill(s);
        page.reset();
    }

    // Writes one settled room line and returns its row id, by which the tests find it again
    // whatever row the grid puts it in. The guest name is made from the order number, so both
    // lines of order 10003 carry 客人10003.
    qint64 addLine(const Line &l)
    {
        Table t(db.session(), QStringLiteral("tfzk"));
        t.openForAppend({QStringLiteral("业务单编号")});
        t.append();
        t.set(QStringLiteral("业务单编号"), l.order);
        t.set(QStringLiteral("房间号"), QString::fromUtf8(l.room));
        t.set(QStringLiteral("客人姓名"), QStringLiteral("客人%1").arg(l.order));
        t.set(QStringLiteral("退房日期"), QStringLiteral("2026-12-16"));
        t.set(QStringLiteral("退房时间"), QStringLiteral("12:00:00"));
        t.set(QStringLiteral("房费"), TestMoney(l.roomFee));
        t.set(QStringLiteral("电话费"), TestMoney(l.phone));
        t.set(QStringLiteral("房间设施损坏赔偿"), TestMoney(l.damage));
        t.set(QStringLiteral("房间消费商品价"), TestMoney(l.goods));
        t.set(QStringLiteral("应收款"), TestMoney(l.due));
        t.post();
        return t.id();
    }

    // Uses the same figure for due and paid, so the bill is paid in full. On account and bad debt
    // stay at the 0 and open marks that SettledBill starts with; only the signed mark varies.
    void addBill(int order, const char *payment, const char *due, const QString &signedMark)
    {
        // Designated initializers must follow the order in which SettledBill declares its fields,
        // so a field moved there has to move here as well.
        AddSettledBill(db.session(), order,
                       {.payment = QString::fromUtf8(payment), .due = due, .paid = due, .signedMark = signedMark});
    }

    // Writes a stored goods row for one room of an order. It does not touch the goods amount of
    // the room line, so the caller must keep the two in step.
    void addGoods(int order, const char *room, const char *name, const char *price, int quantity)
    {
        Table t(db.session(), QStringLiteral("spxfzk"));
        t.openForAppend({QStringLiteral("业务单编号")});
        t.append();
        t.set(QStringLiteral("业务单编号"), order);
        t.set(QStringLiteral("消费房间号"), QString::fromUtf8(room));
        t.set(QStringLiteral("商品名称"), QString::fromUtf8(name));
        t.set(QStringLiteral("所属部门"), QStringLiteral("客房部"));
        t.set(QStringLiteral("消费价格"), TestMoney(price));
        t.set(QStringLiteral("数量"), quantity);
        // The amount is derived from price and quantity, so a row with a larger quantity stays
        // consistent without a further argument.
        t.set(QStringLiteral("消费金额"), TestMoney(price).times(quantity));
        t.set(QStringLiteral("消费日期"), QStringLiteral("2026-12-16"));
        t.set(QStringLiteral("标志"), false);
        t.post();
    }

    // Adds a row to the catalogue the panel offers. Its stock goes down when added goods are
    // committed: 10 of 矿泉水 less 2 leaves 8.
    void addCatalogue(const char *name, const char *price, int stock)
    {
        AddRoomGoods(db.session(), QString::fromUtf8(name), price, stock);
    }

    // The line of order 10003, room 8101, with goods and every amount.
    qint64 mainLine() const { return lineIds[2]; }
    // The line of order 10002, room 8301, whose signed bill is already written off.
    qint64 signedLine() const { return lineIds[3]; }

    // Looks the row up anew on each call, because a reset or an adjustment lists the lines again.
    // A negative result means the line is not listed, which select checks for.
    int rowOf(qint64 lineId) const { return page.rows()->rowWithId(lineId); }

    // Chooses a line through the grid's selection, so the page reacts as it does to a person's
    // choice, including the question about waiting goods.
    void select(qint64 lineId)
    {
        const int row = rowOf(lineId);
        // A fatal assertion in a helper leaves only the helper. The test itself runs on, so a
        // failure here may be followed by others that stem from it.
        ASSERT_GE(row, 0) << lineId;
        page.grid()->selectRow(row);
        // Handles events already queued, so work put off until the event loop runs is done before
        // the test looks at the page.
        QApplication::processEvents();
    }

    // Presses a button found by its object name, so renaming a button in the page breaks the tests
    // that use it. The click runs the connected slots directly, and Qt ignores it on a disabled
    // button.
    void click(const QString &button)
    {
        auto *b = page.findChild<QPushButton *>(button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
    }

    // Reads what the grid shows, which can lag behind the database. Tests pair it with lineAmount
    // to tell a stored change from a listed one.
    QString gridCell(qint64 lineId, const QString &column) const
    {
        return page.rows()->text(rowOf(lineId), column);
    }

    // Reads the stored row by id at each call, past anything the page holds, so it gives the value
    // after the latest write.
    Amount lineAmount(qint64 lineId, const QString &column)
    {
        return OneRowById(db.session(), QStringLiteral("tfzk"), lineId).amount(column);
    }

    // The goods grid, one "name×quantity" per row.
    QStringList goodsShown() const
    {
        // Builds the list from columns 0 and 1 of the goods grid in row order, so comparisons
        // check the order too. Waiting additions come after the stored goods.
        QStringList shown;
        for (int row = 0; row < page.goodsRows()->rowCount(); ++row)
            shown << page.goodsRows()->item(row, 0)->text() + QStringLiteral("×")
                    + page.goodsRows()->item(row, 1)->text();
        return shown;
    }

    // The catalogue row of this goods name, chosen as by a click.
    void chooseCatalogue(const QString &name)
    {
        for (int row = 0; row < page.cataloguePanel()->catalogueRows()->rowCount(); ++row) {
            if (page.cataloguePanel()->catalogueRows()->index(row, 0).data().toString() == name) {
                page.cataloguePanel()->catalogueGrid()->selectRow(row);
                // Selecting the row and choosing it are separate calls here, so the price is set
                // even if the row was already the selected one.
                page.cataloguePanel()->chooseRow(row);
                return;
            }
        }
        // Reached only when no row has the name. The failure is recorded without stopping the
        // test, which then goes on with whatever row was chosen before.
        ADD_FAILURE() << name.toStdString();
    }

    // The goods row of this name, selected.
    void selectGoods(const QString &name)
    {
        // Matches the exact name in the first column. Two rows of the same goods fail the check
        // below, so use it only where the name occurs once.
        const QList<QStandardItem *> found = page.goodsRows()->findItems(name);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        page.goodsGrid()->selectRow(found.first()->row());
    }

    // Takes the content of the tables an adjustment could touch as text, so equal snapshots before
    // and after mean that nothing was written. The session is a parameter because another session
    // sees only committed rows.
    QStringList snapshot(DbSession &s)
    {
        QStringList all;
        for (const QString table : {"tfzk", "ywdzk", "sjtzjl", "dqxjk", "spxfzk", "kfspk"})
            all << TableRowsAsText(s, table) << QStringLiteral("--");
        return all;
    }

    // Ids from addLine, one for each entry of kLines and in the same order.
    std::vector<qint64> lineIds;
    // Members are destroyed before the base classes, so the page goes while the session and
    // context it was given still exist.
    SettledChargePage page{db.session(), context};
};

} // namespace

// Leaves the page with input, waiting goods and an open panel, then resets it and checks that it
// looks as on a first showing.
TEST_F(SettledChargePageTest, ResetListsTheLinesSortedAndShowsTheFirst)
{
    const QStringList columns = {"业务单编号", "房间号", "客人姓名", "付款方式", "开房价", "开房日期", "开房时间",
                                 "退房日期", "退房时间", "房费", "电话费", "房间设施损坏赔偿", "房间消费商品价",
                                 "应收款"};
    EXPECT_EQ(page.rows()->columns(), columns);
    EXPECT_EQ(page.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QList<qint64> listed;
    for (int row = 0; row < page.rows()->rowCount(); ++row)
        listed << page.rows()->rowId(row);
    // Sorted by order number: 10001, 10002, then both lines of 10003. Within an order the lines
    // keep the sequence they were added in, so room 8102 stands before 8101.
    EXPECT_EQ(listed, (QList<qint64>{lineIds[1], lineIds[3], lineIds[0], lineIds[2]}));

    // Everything a person can leave behind, then the next showing.
    select(mainLine());
    page.locateNumber()->setValue(10003);
    page.amountBox(SettledCharge::PhoneFee)->setValue(12.5);
    page.reasonEdit()->setText(kReason);
    // Opening the panel already chooses its first row with a quantity of 1, so adding to the list
    // straight away gives one waiting line.
    page.addGoods();
    page.cataloguePanel()->addToList();
    ASSERT_EQ(page.pendingGoods().size(), 1u);
    ASSERT_TRUE(page.cataloguePanel()->isVisibleTo(&page));

    page.reset();
    EXPECT_EQ(page.selectedLine(), lineIds[1]);
    EXPECT_EQ(page.grid()->currentIndex().row(), 0);
    EXPECT_TRUE(messages.asked.isEmpty()) << "reset drops the waiting goods without asking";
    EXPECT_TRUE(page.pendingGoods().empty());
    EXPECT_FALSE(page.cataloguePanel()->isVisibleTo(&page));
    // 10000 is the starting number of the box, not an order; the locate test shows that it finds
    // nothing.
    EXPECT_EQ(page.locateNumber()->value(), 10000);
    for (SettledCharge which : {SettledCharge::RoomFee, SettledCharge::PhoneFee, SettledCharge::Damage})
        EXPECT_EQ(AmountIn(page.amountBox(which)), Amount());
    EXPECT_TRUE(page.reasonEdit()->text().isEmpty());
    // The boxes belong to the first listed line, order 10001 with a room fee of 180 and no goods,
    // not to the line chosen before the reset.
    EXPECT_EQ(page.originalBox(SettledCharge::RoomFee)->text(), QStringLiteral("180"));
    EXPECT_EQ(page.goodsFeeBox()->text(), QStringLiteral("0"));
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("0"));
    EXPECT_TRUE(goodsShown().isEmpty());

    // The labels are compared whole, with their trailing spaces, so a change in the padding fails
    // here too.
    for (const QString label : {"请输入业务单号：      ", "原房费：      ", "原电话费：      ", "原赔偿费：      ",
                                "原房间商品费：      ", "调整后费用：      ", "调整备注：         ", "数  量:",
                                "商品单价:", "元"}) {
        bool found = false;
        for (const QLabel *l : page.findChildren<QLabel *>())
            found = found || l->text() == label;
        EXPECT_TRUE(found) << label.toStdString();
    }
    EXPECT_EQ(page.cataloguePanel()->title(), QStringLiteral("房间商品列表"));
}

// A group left out of the layout piles up in the page's corner, out of
// reach of the mouse.
TEST_F(SettledChargePageTest, EveryGroupIsPlacedByThePageLayout)
{
    // Searches a layout and the layouts nested in it. It is a std::function so that it can call
    // itself by name. It does not enter the layout of a child widget, so a group moved into a
    // container widget would count as not placed.
    const std::function<bool(const QLayout *, const QWidget *)> holds = [&](const QLayout *layout,
                                                                          const QWidget *widget) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == widget || (item->layout() && holds(item->layout(), widget)))
                return true;
        }
        return false;
    };
    for (const char *name : {"RoomFeeGroup", "PhoneFeeGroup", "DamageGroup", "GoodsGroup"}) {
        SCOPED_TRACE(name);
        const auto *group = page.findChild<QGroupBox *>(QString::fromLatin1(name));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(holds(page.layout(), group));
    }
}

// Runs the three groups in turn on the same line without a reset, so the amount due carries over:
// 300, then 250, 262.5 and 212.5.
TEST_F(SettledChargePageTest, EachAmountGroupAdjustsItsColumnOfTheSelectedLine)
{
    struct Case {
        const char *name;
        SettledCharge which;
        const char *button;
        const char *column;
        // The change as typed, with its sign, not the new total. The next field holds the column's
        // value afterwards: 200 with -50 gives 150.
        const char *d;
        const char *after;
        QString confirmation;
    };
    // The last case takes 50 off a damage charge of 50. A result of exactly 0 is accepted; only
    // going below it is refused.
    const Case cases[] = {
        {"room fee lowered", SettledCharge::RoomFee, "RoomFeeAdjustButton", "房费", "-50", "150",
         QStringLiteral("房费已成功调整 -50 元!      调整后总数为: 150 元!") + blanks(8)},
        {"phone fee raised by cents", SettledCharge::PhoneFee, "PhoneFeeAdjustButton", "电话费", "12.5", "42.5",
         QStringLiteral("电话费已成功调整 12.5 元!      调整后总数为: 42.5 元!") + blanks(12)},
        {"damage taken off", SettledCharge::Damage, "DamageAdjustButton", "房间设施损坏赔偿", "-50", "0",
         QStringLiteral("赔偿费已成功调整 -50 元!      调整后总数为: 0 元!") + blanks(9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(mainLine());
        // Read again for each case, since the case before has changed it. The check after the
        // click then concerns this one change.
        const Amount due = lineAmount(mainLine(), "应收款");
        page.reasonEdit()->setText(kReason);
        ShowAmount(page.amountBox(c.which), TestMoney(c.d));
        click(QString::fromLatin1(c.button));

        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last(), c.confirmation);
        EXPECT_EQ(lineAmount(mainLine(), QString::fromUtf8(c.column)), TestMoney(c.after));
        EXPECT_EQ(lineAmount(mainLine(), "应收款"), due + TestMoney(c.d));
        // Listed again, the same line still selected, showing what it holds now.
        EXPECT_EQ(page.selectedLine(), mainLine());
        EXPECT_EQ(page.grid()->currentIndex().row(), rowOf(mainLine()));
        EXPECT_EQ(gridCell(mainLine(), QString::fromUtf8(c.column)), QString::fromUtf8(c.after));
        EXPECT_EQ(page.originalBox(c.which)->text(), QString::fromUtf8(c.after));
        // Another line of the same order is left alone.
        EXPECT_EQ(lineAmount(lineIds[0], "应收款"), TestMoney("105"));
    }
}

// Tries four buttons with each of two reasons. A reason made only of spaces counts as missing, the
// same as none at all.
TEST_F(SettledChargePageTest, NoReasonWritesNothing)
{
    const std::pair<const char *, const char *> buttons[] = {{"room fee", "RoomFeeAdjustButton"},
                                                             {"phone fee", "PhoneFeeAdjustButton"},
                                                             {"damage", "DamageAdjustButton"},
                                                             {"goods", "GoodsAdjustButton"}};
    select(mainLine());
    // One goods line is put in waiting first, so the goods button has something to commit and the
    // missing reason is what stops it.
    page.addGoods();
    page.cataloguePanel()->addToList();
    for (const QString reason : {"", "   "}) {
        for (const auto &[name, button] : buttons) {
            SCOPED_TRACE(std::string(name) + " with reason '" + reason.toStdString() + "'");
            const QStringList before = snapshot(db.session());
            messages.shown.clear();
            page.reasonEdit()->setText(reason);
            // The amounts are valid changes, such as 200 - 50, so a refusal can only come from the
            // reason.
            ShowAmount(page.amountBox(SettledCharge::RoomFee), TestMoney("-50"));
            ShowAmount(page.amountBox(SettledCharge::PhoneFee), TestMoney("-5"));
            ShowAmount(page.amountBox(SettledCharge::Damage), TestMoney("-5"));
            click(QString::fromLatin1(button));
            EXPECT_EQ(messages.shown, QStringList{AdjustmentMessage::kReasonMissing});
            EXPECT_EQ(snapshot(db.session()), before);
            // The goods wait on, the panel still open.
            EXPECT_EQ(page.pendingGoods().size(), 1u);
            EXPECT_TRUE(page.cataloguePanel()->isVisibleTo(&page));
        }
    }
}

// Checks that the refusal covers an amount, both ways of changing goods and the commit, and that
// the goods actions are stopped at the click, before anything waits or the panel opens.
TEST_F(SettledChargePageTest, WrittenOffSignedBillRefusesEveryChange)
{
    select(signedLine());
    ASSERT_EQ(goodsShown(), QStringList{QStringLiteral("矿泉水×1")});
    page.reasonEdit()->setText(kReason);
    ShowAmount(page.amountBox(SettledCharge::RoomFee), TestMoney("-50"));
    const std::pair<const char *, const char *> buttons[] = {
        {"room fee", "RoomFeeAdjustButton"},
        {"add goods", "AddGoodsButton"},
        {"take goods out", "TakeOutGoodsButton"},
        {"commit goods", "GoodsAdjustButton"}};
    for (const auto &[name, button] : buttons) {
        SCOPED_TRACE(name);
        const QStringList before = snapshot(db.session());
        messages.shown.clear();
        // Selects a goods row so that taking out has a target. The message expected is then about
        // the bill, not about a missing selection.
        page.goodsGrid()->selectRow(0);
        click(QString::fromLatin1(button));
        EXPECT_EQ(messages.shown, QStringList{AdjustmentMessage::kSignedWrittenOff});
        EXPECT_EQ(snapshot(db.session()), before);
        EXPECT_TRUE(page.pendingGoods().empty());
        EXPECT_EQ(goodsShown(), QStringList{QStringLiteral("矿泉水×1")});
        EXPECT_FALSE(page.cataloguePanel()->isVisibleTo(&page));
    }
}

// For an order with several rooms, the first line is the first one listed. Order 10003 gives room
// 8102, although 8101 has the lower room number.
TEST_F(SettledChargePageTest, LocateSelectsTheFirstLineOfTheOrder)
{
    struct Case {
        const char *name;
        int number;
        qint64 selected;   // 0: not found, the selection stays
    };
    const Case cases[] = {
        {"order with two rooms: its first line", 10003, lineIds[0]},
        {"order of one room", 10002, lineIds[3]},
        {"no such settled order", 10009, 0},
        {"the starting number", 10000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the line of order 10001, which none of them looks for, so both a
        // move and a selection left alone can be seen.
        select(lineIds[1]);
        messages.shown.clear();
        page.locateNumber()->setValue(c.number);
        click(QStringLiteral("LocateButton"));
        if (c.selected == 0) {
            EXPECT_EQ(messages.shown, QStringList{SettledChargePage::kNotFound});
            EXPECT_EQ(page.selectedLine(), lineIds[1]);
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(page.selectedLine(), c.selected);
            EXPECT_EQ(page.grid()->currentIndex().row(), rowOf(c.selected));
        }
    }
}

// Follows one addition from the panel to the tables: 2 at 15 make 30, so the goods fee goes from
// 20 to 50, the amount due from 300 to 330 and the stock from 10 to 8.
TEST_F(SettledChargePageTest, AddedGoodsWaitThenTheCommitWritesThem)
{
    select(mainLine());
    EXPECT_EQ(goodsShown(), QStringList{QStringLiteral("香烟×1")});
    EXPECT_EQ(page.goodsFeeBox()->text(), QStringLiteral("20"));
    // Kept to show, after the line is added to the list, that spxfzk still holds just what it held
    // before.
    const QStringList storedGoods = TableRowsAsText(db.session(), "spxfzk");

    click(QStringLiteral("AddGoodsButton"));
    ASSERT_TRUE(page.cataloguePanel()->isVisibleTo(&page));
    EXPECT_EQ(page.cataloguePanel()->catalogueRows()->rowCount(), 2);
    chooseCatalogue(QStringLiteral("矿泉水"));
    EXPECT_EQ(AmountIn(page.cataloguePanel()->unitPriceBox()), TestMoney("15"));
    page.cataloguePanel()->quantityBox()->setValue(2);
    click(QStringLiteral("AddToListButton"));

    EXPECT_EQ(goodsShown(), (QStringList{QStringLiteral("香烟×1"), QStringLiteral("矿泉水×2")}));
    EXPECT_EQ(page.goodsRows()->item(1, 4)->text(), QStringLiteral("30"));
    EXPECT_EQ(page.goodsRows()->item(1, 5)->text(), QStringLiteral("2026-12-16"));
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("50"));
    // The two boxes differ while goods wait: this one keeps the stored fee, and the adjusted one
    // shows what it would become.
    EXPECT_EQ(page.goodsFeeBox()->text(), QStringLiteral("20"));
    EXPECT_EQ(TableRowsAsText(db.session(), "spxfzk"), storedGoods);

    page.reasonEdit()->setText(kReason);
    click(QStringLiteral("GoodsAdjustButton"));
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last(), QStringLiteral("商品费已成功调整 30 元!      调整后总数为: 50 元!") + blanks(11));
    EXPECT_FALSE(page.cataloguePanel()->isVisibleTo(&page));
    EXPECT_TRUE(page.pendingGoods().empty());
    EXPECT_EQ(lineAmount(mainLine(), "房间消费商品价"), TestMoney("50"));
    EXPECT_EQ(lineAmount(mainLine(), "应收款"), TestMoney("330"));

    Table goods(db.session(), QStringLiteral("spxfzk"));
    // The room is part of the filter because room 8301 of order 10002 has 矿泉水 as well. By name
    // alone there would be two rows.
    goods.setFilter(Filter::equals(QStringLiteral("商品名称"), QStringLiteral("矿泉水"))
                        .andEquals(QStringLiteral("消费房间号"), QStringLiteral("8101")));
    goods.open();
    ASSERT_EQ(goods.count(), 1);
    goods.first();
    EXPECT_EQ(goods.integer(QStringLiteral("业务单编号")), 10003);
    EXPECT_EQ(goods.integer(QStringLiteral("数量")), 2);
    EXPECT_EQ(goods.amount(QStringLiteral("消费金额")), TestMoney("30"));
    Table stock(db.session(), QStringLiteral("kfspk"));
    stock.setFilter(Filter::equals(QStringLiteral("商品名称"), QStringLiteral("矿泉水")));
    stock.open();
    ASSERT_TRUE(stock.first());
    EXPECT_EQ(stock.integer(QStringLiteral("数量")), 8);

    // Listed again: the line shows its new goods fee, its goods stored.
    EXPECT_EQ(page.selectedLine(), mainLine());
    EXPECT_EQ(page.goodsFeeBox()->text(), QStringLiteral("50"));
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("50"));
    EXPECT_EQ(gridCell(mainLine(), "房间消费商品价"), QStringLiteral("50"));
    // The committed line is now read from the database and no longer waits, so it must appear
    // once, not as both a stored and a waiting row.
    EXPECT_EQ(goodsShown(), (QStringList{QStringLiteral("香烟×1"), QStringLiteral("矿泉水×2")}));
}

// Changes the goods in both directions without committing, then drops the changes, and checks that
// neither this session nor another one ever sees them.
TEST_F(SettledChargePageTest, WaitingChangesAreNeitherStoredNorSeenThenDropped)
{
    // A second session does not see uncommitted rows, while the page's own session would.
    // Comparing both shows that nothing was written, not even inside an open transaction.
    const std::unique_ptr<DbSession> otherDesk = db.openSession();
    const QStringList before = snapshot(*otherDesk);
    select(mainLine());

    selectGoods(QStringLiteral("香烟"));
    click(QStringLiteral("TakeOutGoodsButton"));
    EXPECT_TRUE(goodsShown().isEmpty());
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("0"));
    click(QStringLiteral("AddGoodsButton"));
    chooseCatalogue(QStringLiteral("可乐"));
    page.cataloguePanel()->quantityBox()->setValue(3);
    click(QStringLiteral("AddToListButton"));
    EXPECT_EQ(goodsShown(), QStringList{QStringLiteral("可乐×3")});
    // The stored 20 is taken out and 3 at 8 come in: 20 - 20 + 24 = 24.
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("24"));
    // Taking out a stored line is a waiting change too, so the removal and the addition count as
    // two.
    ASSERT_EQ(page.pendingGoods().size(), 2u);

    EXPECT_EQ(snapshot(*otherDesk), before);
    EXPECT_EQ(snapshot(db.session()), before);

    // An added line taken out again is simply forgotten.
    selectGoods(QStringLiteral("可乐"));
    click(QStringLiteral("TakeOutGoodsButton"));
    // What remains is the removal of the stored 香烟. The addition of 可乐 never reached the database,
    // so taking it out needs no entry of its own.
    EXPECT_EQ(page.pendingGoods().size(), 1u);
    EXPECT_TRUE(goodsShown().isEmpty());

    // What the form's close does.
    page.dropPendingGoods();
    EXPECT_TRUE(page.pendingGoods().empty());
    EXPECT_EQ(goodsShown(), QStringList{QStringLiteral("香烟×1")});
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("20"));
    EXPECT_EQ(snapshot(*otherDesk), before);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Leaves a line with goods waiting, by the grid and by the locate number, with each answer. No
// must put everything back, and yes must drop the goods and go on.
TEST_F(SettledChargePageTest, ChangingLineWithWaitingGoodsAsksFirst)
{
    struct Case {
        const char *name;
        int answer;
        bool byLocate;
    };
    const Case cases[] = {
        {"no, clicking another line", MessageService::kNo, false},
        {"yes, clicking another line", MessageService::kYes, false},
        {"no, locating another order", MessageService::kNo, true},
        {"yes, locating another order", MessageService::kYes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A reset drops waiting goods without a question, so a case answered no does not carry its
        // goods into the next.
        page.reset();
        select(mainLine());
        page.addGoods();
        chooseCatalogue(QStringLiteral("矿泉水"));
        page.cataloguePanel()->addToList();
        // The stored 20 plus one 矿泉水 at 15.
        ASSERT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("35"));
        messages.asked.clear();
        // One answer is supplied, and the check below expects one question. Moving the selection
        // back after a no must not ask a second time.
        messages.answers = {c.answer};

        if (c.byLocate) {
            page.locateNumber()->setValue(10001);
            page.locate();
            // Calling locate directly skips the event handling that select does for itself, so it
            // is done here.
            QApplication::processEvents();
        } else {
            select(lineIds[1]);
        }
        EXPECT_EQ(messages.asked, QStringList{SettledChargePage::kDropGoodsQuestion});
        if (c.answer == MessageService::kNo) {
            EXPECT_EQ(page.selectedLine(), mainLine());
            EXPECT_EQ(page.grid()->currentIndex().row(), rowOf(mainLine()));
            // The current row and the selected row are separate in a Qt view, so both must return.
            // With nothing selected, value(0) gives an invalid index whose row is -1, and the
            // check fails instead of reading past the list.
            EXPECT_EQ(page.grid()->selectionModel()->selectedRows().value(0).row(), rowOf(mainLine()));
            EXPECT_EQ(page.pendingGoods().size(), 1u);
            EXPECT_EQ(goodsShown(), (QStringList{QStringLiteral("香烟×1"), QStringLiteral("矿泉水×1")}));
            EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("35"));
        } else {
            EXPECT_EQ(page.selectedLine(), lineIds[1]);
            EXPECT_TRUE(page.pendingGoods().empty());
            EXPECT_TRUE(goodsShown().isEmpty());
            EXPECT_EQ(page.originalBox(SettledCharge::RoomFee)->text(), QStringLiteral("180"));
            EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("0"));
        }
    }
    // Nothing waiting: no question.
    page.reset();
    messages.asked.clear();
    select(mainLine());
    // Moving between the two rooms of one order shows that the goods follow the room: 8102 has
    // only its own 毛巾, at 5.
    select(lineIds[0]);
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(page.selectedLine(), lineIds[0]);
    EXPECT_EQ(goodsShown(), QStringList{QStringLiteral("毛巾×1")});
    EXPECT_EQ(page.adjustedGoodsBox()->text(), QStringLiteral("5"));
}

// The row shown as chosen sets the price: on opening the panel (the first
// row) and when the keyboard moves the choice, not only on a click.
TEST_F(SettledChargePageTest, CataloguePriceFollowsTheChosenRow)
{
    select(mainLine());
    click(QStringLiteral("AddGoodsButton"));
    QTableView *grid = page.cataloguePanel()->catalogueGrid();
    // The first row is current as soon as the panel opens, before any click or key.
    ASSERT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(AmountIn(page.cataloguePanel()->unitPriceBox()), TestMoney("15"));
    grid->setFocus();
    // The key moves the current row without a click, so a price tied only to clicks would stay at
    // 15.
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(AmountIn(page.cataloguePanel()->unitPriceBox()), TestMoney("8"));
}

// The panel gathers only lines the commit would take: a quantity of 1 to
// the largest count, a unit price from 0, a line within the largest amount.
TEST_F(SettledChargePageTest, CataloguePanelTakesOnlyLinesThatCanBeCharged)
{
    select(mainLine());
    click(QStringLiteral("AddGoodsButton"));
    struct Case {
        int quantity;
        const char *unitPrice;
        QString message;
    };
    // The last case is just over the limit: 9999 at 10002 is 100009998, while at 10001 it would be
    // 99999999 and still fit. Quantity and price are each acceptable there, so only their product
    // is refused.
    const std::vector<Case> cases = {
        {0, "15", AdjustmentMessage::kQuantityBelowOne},
        {-2, "15", AdjustmentMessage::kQuantityBelowOne},
        {10000, "15", "商品数量不能大于9999!"},
        {1, "-1", "商品单价不能为负数!"},
        {9999, "10002", "消费金额不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.quantity) + " at " + c.unitPrice);
        messages.shown.clear();
        // A Qt spin box clamps a value to its range. The box must therefore accept -2 and 10000,
        // or these cases would never reach the check that gives the message.
        page.cataloguePanel()->quantityBox()->setValue(c.quantity);
        ShowAmount(page.cataloguePanel()->unitPriceBox(), TestMoney(c.unitPrice));
        click(QStringLiteral("AddToListButton"));
        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_TRUE(page.pendingGoods().empty());
        EXPECT_EQ(goodsShown(), QStringList{QStringLiteral("香烟×1")});
    }
    // Sets the price to 8, so that the 1 expected after closing is seen to be a return to the
    // starting price.
    chooseCatalogue(QStringLiteral("可乐"));
    EXPECT_EQ(AmountIn(page.cataloguePanel()->unitPriceBox()), TestMoney("8"));
    click(QStringLiteral("CloseCatalogueButton"));
    EXPECT_FALSE(page.cataloguePanel()->isVisibleTo(&page));
    EXPECT_EQ(AmountIn(page.cataloguePanel()->unitPriceBox()), TestMoney("1"));
}

// A charge lowered below 0 is refused through the page, with nothing
// written and the amount kept for correcting.
TEST_F(SettledChargePageTest, AnAdjustmentBelowZeroIsRefused)
{
    // The room fee is 200, so a change of -500 would leave -300.
    select(mainLine());
    const QStringList before = snapshot(db.session());
    page.reasonEdit()->setText(kReason);
    ShowAmount(page.amountBox(SettledCharge::RoomFee), TestMoney("-500"));
    click(QStringLiteral("RoomFeeAdjustButton"));
    EXPECT_EQ(messages.shown, QStringList{"调整后房费不能为负数!"});
    EXPECT_EQ(snapshot(db.session()), before);
    EXPECT_EQ(AmountIn(page.amountBox(SettledCharge::RoomFee)), TestMoney("-500"));
    EXPECT_EQ(page.originalBox(SettledCharge::RoomFee)->text(), "200");
}

// The catalogue lists a stock past 32 bits as stored.
TEST_F(SettledChargePageTest, CatalogueShowsALargeStockAsStored)
{
    // The value is 95 above the largest signed 32-bit number; narrowed to 32 bits it would turn
    // negative. It is written after the fixture's reset, so the panel must show a catalogue read
    // later than that.
    db.session().exec("UPDATE kfspk SET \"数量\" = 2147483742 WHERE \"商品名称\" = '可乐'");
    select(mainLine());
    click(QStringLiteral("AddGoodsButton"));
    QStandardItemModel *rows = page.cataloguePanel()->catalogueRows();
    const QList<QStandardItem *> found = rows->findItems(QStringLiteral("可乐"));
    ASSERT_EQ(found.size(), 1);
    // Column 3 of the catalogue holds the stock.
    EXPECT_EQ(rows->item(found.first()->row(), 3)->text(), "2147483742");
}

// The server may have saved the change when the connection went at its
// commit: as after one, the amount typed and the goods waiting are dropped,
// so one more click cannot post them again, and the line is listed as the
// server holds it.
TEST_F(SettledChargePageTest, AConnectionLostAtCommitDropsWhatWasPosted)
{
    // Prepares the failure and reports whether this database can have it. Where it cannot, the
    // skip ends the test here.
    if (!LoseConnectionAtCommit(db, QStringLiteral("sjtzjl")))
        GTEST_SKIP() << "a server connection only";
    // Used to change the line behind the page's back, so that a fresh listing can be told from the
    // old one.
    const std::unique_ptr<DbSession> otherDesk = db.openSession();
    struct Case {
        const char *name;
        const char *button;
        // Fills in what the button will post. It runs inside the loop, after the line is selected
        // and the reason entered.
        std::function<void()> enter;
        const char *phone;   // set on another desk meanwhile, not listed yet
    };
    const Case cases[] = {
        {"room fee", "RoomFeeAdjustButton",
         [&] { ShowAmount(page.amountBox(SettledCharge::RoomFee), TestMoney("-50")); }, "31"},
        {"goods", "GoodsAdjustButton",
         [&] {
             click(QStringLiteral("AddGoodsButton"));
             chooseCatalogue(QStringLiteral("矿泉水"));
             click(QStringLiteral("AddToListButton"));
             // Leaves only this lambda when it fails, not the test.
             ASSERT_EQ(page.pendingGoods().size(), 1u);
         },
         "32"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        select(mainLine());
        page.reasonEdit()->setText(kReason);
        c.enter();
        // The phone fee goes from 30 to 31 in the first case and to 32 in the second. Each time
        // the page still lists the older figure, so the new one in the grid proves that the line
        // was read again after the failure.
        Table line = OneRowById(*otherDesk, QStringLiteral("tfzk"), mainLine());
        line.edit();
        line.set(QStringLiteral("电话费"), TestMoney(c.phone));
        line.post();
        click(QString::fromLatin1(c.button));
        EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
        // This has its effect in the room fee case, where -50 was typed; the check for waiting
        // goods has its effect in the goods case.
        EXPECT_EQ(AmountIn(page.amountBox(SettledCharge::RoomFee)), Amount());
        EXPECT_TRUE(page.pendingGoods().empty());
        EXPECT_FALSE(page.cataloguePanel()->isVisibleTo(&page));
        EXPECT_EQ(page.selectedLine(), mainLine());
        EXPECT_EQ(gridCell(mainLine(), "电话费"), QString::fromLatin1(c.phone));
        EXPECT_EQ(lineAmount(mainLine(), "房费"), TestMoney("200")) << "the server rolled it back";
        EXPECT_EQ(lineAmount(mainLine(), "房间消费商品价"), TestMoney("20"));
    }
}

// With the selected line gone from the table, both an amount and the goods commit must end in the
// general failure message and write nothing.
TEST_F(SettledChargePageTest, AFailedOperationShowsTheFailureMessage)
{
    select(mainLine());
    // Another desk deletes the line under the page.
    Table line = OneRowById(db.session(), QStringLiteral("tfzk"), mainLine());
    line.remove();
    // Taken after the removal, so the comparison at the end covers only what the two clicks did.
    const QStringList before = snapshot(db.session());

    page.reasonEdit()->setText(kReason);
    ShowAmount(page.amountBox(SettledCharge::RoomFee), TestMoney("-50"));
    click(QStringLiteral("RoomFeeAdjustButton"));
    EXPECT_EQ(messages.shown, QStringList{AdjustmentMessage::kFailed});
    click(QStringLiteral("GoodsAdjustButton"));
    // The messages are not cleared between the clicks, so the second failure adds to the first and
    // two are expected.
    EXPECT_EQ(messages.shown, (QStringList{AdjustmentMessage::kFailed, AdjustmentMessage::kFailed}));
    EXPECT_EQ(snapshot(db.session()), before);
}
