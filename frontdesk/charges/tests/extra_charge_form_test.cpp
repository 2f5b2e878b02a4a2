/*
 * Drives the extra charge form, TForm48, through its widgets and checks the screen, the messages
 * and the stored rows. The usual path is to locate a settled order, choose a charge type, enter an
 * amount or put goods on the waiting list, and confirm. A confirmed charge lands on the room line
 * (tfzk), the bill (ywdzk) and the log (fyzj), for some payment ways also in the till (dqxjk), and
 * for goods in spxfzk and the stock kfspk. Questions are answered from messages.answers, which
 * must be filled before the confirm; what was shown and asked is collected in messages.shown and
 * messages.asked. Tests that expect no writing compare a snapshot of these six tables.
 */
#include "frontdesk/charges/extra_charge_form.h"

#include "common/db/table.h"
#include "common/message_service.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/ui/amount_box.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/corrections/tests/settled_business.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/goods/room_goods_picker.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

Amount money(const char *text) { return TestMoney(text); }

// One settled room line to seed. The payment must agree with that of the order's bill, which the
// fixture adds separately.
struct Line {
    int order;
    const char *room;
    const char *payment;
};

// Order 10001 has two rooms; 10003 is a signed bill already written off.
const Line kLines[] = {
    {10001, "8101", "现金"},
    {10002, "8201", "信用卡"},
    {10001, "8102", "现金"},
    {10003, "8301", "签单"},
};

// The database, context and messages come from the DeskFormContext base, which is built before the
// members, so the form can already use them in its initializer.
class ExtraChargeFormTest : public ::testing::Test, public DeskFormContext {
protected:
    ExtraChargeFormTest()
    {
        // Nine characters, while the log is expected to keep eight.
        captions.setOperatorCaption(QStringLiteral("王小明前台一号夜班"));
        // lineIds follows the order of kLines: 0 is 8101, 1 is 8201, 2 is 8102 and 3 is 8301. The
        // tests index it by these numbers.
        for (const Line &l : kLines)
            lineIds.push_back(AddSettledRoomLine(db.session(), l.order, QString::fromUtf8(l.room),
                                                 QString::fromUtf8(l.payment)));
        // The bill's 400 is deliberately not the sum of its two lines, which stand at 300 each. A
        // charge of 30 must give 430, so a bill recomputed from its lines would be noticed.
        AddSettledBill(db.session(), 10001, {.payment = "现金", .due = "400", .paid = "400"});
        AddSettledBill(db.session(), 10002, {.payment = "信用卡", .due = "200", .paid = "200"});
        // The kDone mark is what makes the form refuse goods for this order while it still takes
        // other charges.
        AddSettledBill(db.session(), 10003,
                       {.payment = "签单", .due = "200", .paid = "200", .signedMark = WriteOffMark::kDone});
        AddRoomGoods(db.session(), "矿泉水", "10", 20);
        AddRoomGoods(db.session(), "可乐", "8", 5);
        OpenTill(db.session());
        // Comes last: the form object exists before any row is seeded, so it is the showing that
        // has to bring the rows into the grid.
        form.show();
    }

    void click(const QString &button)
    {
        // Buttons are found by object name. A failed ASSERT in a helper leaves only the helper, so
        // the test itself runs on.
        auto *b = form.findChild<QPushButton *>(button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
    }

    // An order without settled lines is no error here: the form answers with a message, which the
    // test reads from messages.shown.
    void locate(int order)
    {
        form.orderNumber()->setValue(order);
        click(QStringLiteral("LocateButton"));
    }

    // Picked from the drop-down list.
    void chooseType(const char *name)
    {
        const int index = form.typeBox()->findText(QString::fromUtf8(name));
        ASSERT_GE(index, 0) << name;
        // Qt reports an index change only when the index differs, so choosing the type already
        // shown triggers nothing in the form.
        form.typeBox()->setCurrentIndex(index);
    }

    QStringList listedRooms() const
    {
        QStringList rooms;
        // Looked up by header, so the helper does not depend on where the column stands.
        const int column = int(ExtraChargeGridColumns().indexOf(QStringLiteral("房间号")));
        for (int row = 0; row < form.rows()->rowCount(); ++row)
            rooms << form.rows()->index(row, column).data().toString();
        return rooms;
    }

    // The catalogue row of this name, clicked.
    void chooseCatalogue(const char *name)
    {
        RoomGoodsPicker *panel = form.goodsPanel();
        for (int row = 0; row < panel->catalogueRows()->rowCount(); ++row) {
            if (panel->catalogueRows()->index(row, 0).data().toString() == QString::fromUtf8(name)) {
                // Both calls are needed to stand in for a click: the first marks the row in the
                // grid, the second hands it to the panel.
                panel->catalogueGrid()->selectRow(row);
                panel->chooseRow(row);
                return;
            }
        }
        // Reached when no row has the name. It records the failure but does not stop the test.
        ADD_FAILURE() << name;
    }

    // Returns the table standing on the first match, ready to be read. Where an order has several
    // rows, as 10001 has in tfzk, filter by ID instead.
    Table one(const QString &table, const QString &column, const QVariant &value)
    {
        Table t(db.session(), table);
        t.setFilter(Filter::equals(column, value));
        t.open();
        EXPECT_TRUE(t.first()) << table.toStdString();
        return t;
    }

    // The separators keep the tables apart, so a row missing from one table cannot be made up for
    // by the same text in the next.
    QStringList snapshot()
    {
        QStringList all;
        for (const QString table : {"tfzk", "ywdzk", "fyzj", "dqxjk", "spxfzk", "kfspk"})
            all << TableRowsAsText(db.session(), table) << QStringLiteral("--");
        return all;
    }

    std::vector<qint64> lineIds;
    TForm48 form{db.session(), context};
};

} // namespace

TEST_F(ExtraChargeFormTest, ShowsEverySettledLineAndTheDefaults)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("房间费用追加"));
    EXPECT_EQ(listedRooms(), (QStringList{"8101", "8201", "8102", "8301"}));
    const QStringList shown = {"业务单编号", "房间号", "客人姓名", "开房价", "房费", "房间消费商品价", "电话费",
                               "房间设施损坏赔偿", "应收款", "开房日期", "开房时间", "退房日期", "退房时间", "备注"};
    QStringList visible;
    for (int c = 0; c < form.rows()->columnCount(); ++c) {
        if (!form.grid()->isColumnHidden(c))
            visible << form.rows()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(visible, shown);
    const QAbstractItemModel *painted = form.grid()->model();
    // Read from the grid's own model and not from form.rows(), because the colour is a matter of
    // what the grid paints. The neighbouring column must have no colour of its own.
    EXPECT_EQ(painted->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(painted->index(0, 2).data(Qt::ForegroundRole).isValid());

    // Whatever the last showing left behind is gone at the next.
    locate(10001);
    chooseType("商品费");
    // No catalogue row was clicked, yet one item is expected on the list: the panel opens with a
    // row already chosen.
    form.goodsPanel()->addToList();
    form.remarkEdit()->setText(QStringLiteral("迷你吧"));
    ASSERT_EQ(form.waitingGoods().size(), 1u);
    // The same form object is closed and shown again, so every default below has to be restored by
    // the showing and not by the constructor.
    form.close();
    form.show();

    EXPECT_EQ(form.orderNumber()->value(), 10000);
    EXPECT_EQ(form.typeBox()->currentText(), QStringLiteral("房费"));
    EXPECT_EQ(form.typeBox()->count(), 4);
    EXPECT_EQ(AmountIn(form.amountBox()), Amount());
    EXPECT_FALSE(form.amountBox()->isReadOnly());
    // The empty remark is a single blank, and it is stored that way in the log.
    EXPECT_EQ(form.remarkEdit()->text(), QStringLiteral(" "));
    EXPECT_FALSE(form.goodsPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.grid()->isEnabled());
    EXPECT_TRUE(form.waitingGoods().empty());
    EXPECT_EQ(form.goodsRows()->rowCount(), 0);
    EXPECT_FALSE(form.confirmButton()->isEnabled());
    EXPECT_EQ(listedRooms().size(), 4);
    for (const QString label : {"请输入追加费用房间的业务单编号：        ", "追加类别：          "}) {
        bool found = false;
        // Compared with the full label text, trailing blanks included.
        for (const QLabel *l : form.findChildren<QLabel *>())
            found = found || l->text() == label;
        EXPECT_TRUE(found) << label.toStdString();
    }
}

TEST_F(ExtraChargeFormTest, LocatingAnOrderListsItsLinesAndOpensTheConfirm)
{
    struct Case {
        const char *name;
        int order;
        QStringList rooms;
        QStringList shown;
        bool confirmOpen;
    };
    // A miss does not empty the grid: all four lines come back, the found order is cleared and the
    // confirm is closed.
    const Case cases[] = {
        {"found", 10001, {"8101", "8102"}, {}, true},
        {"not settled", 10009, {"8101", "8201", "8102", "8301"}, {ExtraChargeMessage::kNotSettled}, false},
        {"found again", 10002, {"8201"}, {}, true},
    };
    // Run in order: a miss after a find closes the confirm again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        locate(c.order);
        EXPECT_EQ(listedRooms(), c.rooms);
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_EQ(form.confirmButton()->isEnabled(), c.confirmOpen);
        if (c.confirmOpen)
            EXPECT_EQ(form.foundOrder(), std::optional<qint64>(c.order));
        else
            EXPECT_FALSE(form.foundOrder());
    }
}

TEST_F(ExtraChargeFormTest, TheConfirmIsRefusedUntilAnOrderIsFound)
{
    const QStringList before = snapshot();
    // A Yes lies ready, so if the form did ask, it would go on to write and the snapshot would
    // differ.
    messages.answers = {MessageService::kYes};
    ShowAmount(form.amountBox(), money("30"));
    // Called directly, because the button is disabled and a click on it would do nothing. The
    // check has to sit in confirm() itself.
    form.confirm();
    locate(10009);
    form.confirm();
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(form.isVisible());
}

// Every payment way but 签单 goes through the till, as at check-out.
TEST_F(ExtraChargeFormTest, PhoneFeeLandsOnTheLineTheBillAndTheTillByPaymentWay)
{
    struct Case {
        const char *name;
        int order;
        qint64 line;
        const char *room;
        const char *dueAfter, *paidAfter;
        const char *tillAfter;   // nullptr: no till row
    };
    // The cases share one database, so the till runs on: 1000 at opening, 1030 after the cash
    // charge, 1060 after the card. For 签单 the amount due rises from 200 to 230 but the amount paid
    // stays at 200 and no till row is added.
    const Case cases[] = {
        {"现金", 10001, lineIds[0], "8101", "430", "430", "1030"},
        {"信用卡", 10002, lineIds[1], "8201", "230", "230", "1060"},
        {"签单, reopened", 10003, lineIds[3], "8301", "230", "200", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t tillRows = TillPostingsAfterOpening(db.session()).size();
        // A successful confirm closes the form, so it has to be shown again for the next case.
        form.show();
        messages.shown.clear();
        messages.asked.clear();
        messages.answers = {MessageService::kYes};
        locate(c.order);
        chooseType("电话费");
        ShowAmount(form.amountBox(), money("30"));
        click(QStringLiteral("ConfirmButton"));

        EXPECT_EQ(messages.asked,
                  QStringList{ExtraChargeQuestion(c.order, QString::fromUtf8(c.room), ExtraChargeType::PhoneFee, money("30"))});
        EXPECT_EQ(messages.shown, QStringList{ExtraChargeMessage::kDone});
        EXPECT_FALSE(form.isVisible());
        Table line = one(QStringLiteral("tfzk"), QStringLiteral("ID"), c.line);
        // The seeded line already carries a phone fee of 30 and 300 due; the charge is added to
        // both, giving 60 and 330.
        EXPECT_EQ(line.amount(QStringLiteral("电话费")), money("60"));
        EXPECT_EQ(line.amount(QStringLiteral("应收款")), money("330"));
        Table bill = one(QStringLiteral("ywdzk"), QStringLiteral("业务单编号"), c.order);
        EXPECT_EQ(bill.amount(QStringLiteral("应收金额")), money(c.dueAfter));
        EXPECT_EQ(bill.amount(QStringLiteral("实收金额")), money(c.paidAfter));
        // Filtering by order is enough here, since each order is charged once in this test.
        Table log = one(QStringLiteral("fyzj"), QStringLiteral("业务单编号"), c.order);
        EXPECT_EQ(log.text(QStringLiteral("追加类别")), QStringLiteral("电话费"));
        EXPECT_EQ(log.text(QStringLiteral("操作员")), QStringLiteral("王小明前台一号夜"));
        EXPECT_EQ(log.text(QStringLiteral("追加日期")), QStringLiteral("2026-12-17"));
        EXPECT_EQ(log.text(QStringLiteral("备注")), QStringLiteral(" "));
        const std::vector<TillPosting> till = TillPostingsAfterOpening(db.session());
        // The count is compared with the one taken before the case, as the earlier cases have left
        // their own postings.
        ASSERT_EQ(till.size(), tillRows + (c.tillAfter ? 1 : 0));
        if (c.tillAfter) {
            EXPECT_EQ(till.back().kind, CashKind::kExtraCharge);
            EXPECT_EQ(till.back().movement, money("30"));
            EXPECT_EQ(till.back().after, money(c.tillAfter));
        }
    }
}

TEST_F(ExtraChargeFormTest, GoodsWaitInTheFormUntilTheConfirmWritesThem)
{
    locate(10002);
    chooseType("商品费");
    RoomGoodsPicker *panel = form.goodsPanel();
    ASSERT_TRUE(panel->isVisibleTo(&form));
    // While goods are being picked the grid is locked, so the user cannot click over to another
    // line, and the amount is read-only because it is the total of the waiting goods.
    EXPECT_FALSE(form.grid()->isEnabled());
    EXPECT_TRUE(form.amountBox()->isReadOnly());

    chooseCatalogue("矿泉水");
    EXPECT_EQ(AmountIn(panel->unitPriceBox()), money("10"));
    // Choosing the row filled in the list price of 10. The price typed over it is the one that
    // counts: 2 x 12 = 24.
    ShowAmount(panel->unitPriceBox(), money("12"));
    panel->quantityBox()->setValue(2);
    click(QStringLiteral("AddToListButton"));

    ASSERT_EQ(form.goodsRows()->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < form.goodsRows()->columnCount(); ++c)
        cells << form.goodsRows()->item(0, c)->text();
    EXPECT_EQ(cells, (QStringList{"矿泉水", "2", "客房部", "12", "24"}));
    EXPECT_EQ(AmountIn(form.amountBox()), money("24"));
    // Nothing is stored before the confirm.
    EXPECT_TRUE(TableRowsAsText(db.session(), QStringLiteral("spxfzk")).isEmpty());
    // The stock is still the 20 that were seeded; putting goods on the list reserves nothing.
    EXPECT_EQ(one(QStringLiteral("kfspk"), QStringLiteral("商品名称"), QStringLiteral("矿泉水")).integer(
                  QStringLiteral("数量")),
              20);

    messages.answers = {MessageService::kYes};
    click(QStringLiteral("ConfirmButton"));
    EXPECT_EQ(messages.asked,
              QStringList{ExtraChargeQuestion(10002, QStringLiteral("8201"), ExtraChargeType::Goods, money("24"))});
    EXPECT_EQ(messages.shown, QStringList{ExtraChargeMessage::kDone});
    Table goods = one(QStringLiteral("spxfzk"), QStringLiteral("业务单编号"), 10002);
    EXPECT_EQ(goods.amount(QStringLiteral("消费价格")), money("12"));
    EXPECT_EQ(goods.amount(QStringLiteral("消费金额")), money("24"));
    EXPECT_EQ(goods.text(QStringLiteral("消费房间号")), QStringLiteral("8201"));
    // 20 less the 2 sold.
    EXPECT_EQ(one(QStringLiteral("kfspk"), QStringLiteral("商品名称"), QStringLiteral("矿泉水")).integer(
                  QStringLiteral("数量")),
              18);
    // The line started with 20 of goods, so 20 + 24 = 44, and the bill goes from 200 to 224.
    EXPECT_EQ(one(QStringLiteral("tfzk"), QStringLiteral("ID"), lineIds[1]).amount(QStringLiteral("房间消费商品价")),
              money("44"));
    EXPECT_EQ(one(QStringLiteral("ywdzk"), QStringLiteral("业务单编号"), 10002).amount(QStringLiteral("应收金额")),
              money("224"));
}

TEST_F(ExtraChargeFormTest, SwitchingTypesMovesThePanelAndTheAmountsEditing)
{
    locate(10001);
    chooseType("商品费");
    chooseCatalogue("矿泉水");
    form.goodsPanel()->addToList();
    // The panel's quantity was left alone, so this is one piece at 10.
    ASSERT_EQ(AmountIn(form.amountBox()), money("10"));

    struct Step {
        const char *name;
        const char *typed;
        const char *shownType;
        bool panel;
    };
    const Step steps[] = {
        {"back to a fee", "赔偿费", "赔偿费", false},
        {"goods again", "商品费", "商品费", true},
        {"an unknown text reads as 房费", "洗衣费", "房费", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Setting the text from code does not make the line edit emit editingFinished, so the test
        // emits it as if the user had pressed Enter or left the box.
        form.typeBox()->setEditText(QString::fromUtf8(s.typed));
        emit form.typeBox()->lineEdit()->editingFinished();
        EXPECT_EQ(form.typeBox()->currentText(), QString::fromUtf8(s.shownType));
        EXPECT_EQ(form.goodsPanel()->isVisibleTo(&form), s.panel);
        EXPECT_EQ(form.amountBox()->isReadOnly(), s.panel);
        EXPECT_EQ(form.grid()->isEnabled(), !s.panel);
        // The 5 typed under 赔偿费 must not survive the return to 商品费: the box shows the waiting
        // goods' total of 10 again.
        if (s.panel)
            EXPECT_EQ(AmountIn(form.amountBox()), money("10")) << "the waiting goods' total";
        else
            ShowAmount(form.amountBox(), money("5"));
    }
    // The goods shown again with their total when 商品费 came back.
    EXPECT_EQ(form.waitingGoods().size(), 1u);
}

TEST_F(ExtraChargeFormTest, LocatingAnotherOrderDropsTheGoodsWaitingForTheLineBefore)
{
    locate(10001);
    chooseType("商品费");
    chooseCatalogue("可乐");
    click(QStringLiteral("AddToListButton"));
    ASSERT_EQ(AmountIn(form.amountBox()), money("8"));
    // The same order again keeps them.
    locate(10001);
    EXPECT_EQ(form.waitingGoods().size(), 1u);

    // The goods were picked for room 8101. If they stayed on the list, the next confirm would
    // charge them to 8201.
    locate(10002);
    EXPECT_TRUE(form.waitingGoods().empty());
    EXPECT_EQ(form.goodsRows()->rowCount(), 0);
    EXPECT_EQ(AmountIn(form.amountBox()), Amount());
}

TEST_F(ExtraChargeFormTest, CancellingAfterAddingGoodsLeavesEveryTableAsItWas)
{
    // Taken before anything is picked, so a write made while adding to the list would show up as
    // well as one made by the cancel.
    const QStringList before = snapshot();
    locate(10001);
    chooseType("商品费");
    form.goodsPanel()->quantityBox()->setValue(3);
    click(QStringLiteral("AddToListButton"));
    ASSERT_EQ(form.waitingGoods().size(), 1u);
    click(QStringLiteral("CancelButton"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.waitingGoods().empty());
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExtraChargeFormTest, AWrittenOffSignedBillTakesNoGoodsButOtherTypes)
{
    locate(10003);
    chooseType("商品费");
    EXPECT_EQ(messages.shown, QStringList{ExtraChargeMessage::kSignedWrittenOff});
    EXPECT_FALSE(form.goodsPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.grid()->isEnabled());

    // The refusal has already put the box back to 房费, so this changes nothing; the charge then
    // goes through as 200 + 50 = 250.
    chooseType("房费");
    ShowAmount(form.amountBox(), money("50"));
    messages.answers = {MessageService::kYes};
    click(QStringLiteral("ConfirmButton"));
    EXPECT_EQ(one(QStringLiteral("tfzk"), QStringLiteral("ID"), lineIds[3]).amount(QStringLiteral("房费")),
              money("250"));
}

TEST_F(ExtraChargeFormTest, ARefusedGoodsTypeFallsBackSoTheNextOrderCanTakeGoods)
{
    locate(10003);
    chooseType("商品费");
    ASSERT_EQ(messages.shown, QStringList{ExtraChargeMessage::kSignedWrittenOff});
    // The fallback matters for the next order: if the box stayed on 商品费, choosing 商品费 again would
    // be no change and the panel would stay shut.
    EXPECT_EQ(form.typeBox()->currentText(), QStringLiteral("房费"));
    EXPECT_FALSE(form.amountBox()->isReadOnly());

    locate(10001);
    chooseType("商品费");
    EXPECT_TRUE(form.goodsPanel()->isVisibleTo(&form));
    EXPECT_TRUE(form.amountBox()->isReadOnly());
    EXPECT_FALSE(form.grid()->isEnabled());
}

TEST_F(ExtraChargeFormTest, TheGoodsListShowsTheLinesStoredGoodsThenTheWaitingOnes)
{
    // Belongs to order 10001 but to room 8102, so it must not appear while 8101 is selected.
    AddRow(db.session(), QStringLiteral("spxfzk"),
           {{QStringLiteral("业务单编号"), 10001},
            {QStringLiteral("消费房间号"), QStringLiteral("8102")},
            {QStringLiteral("商品名称"), QStringLiteral("啤酒")},
            {QStringLiteral("数量"), 3},
            {QStringLiteral("所属部门"), QStringLiteral("客房部")},
            {QStringLiteral("消费价格"), QStringLiteral("6")},
            {QStringLiteral("消费金额"), QStringLiteral("18")}});
    // Gives one text per listed row, its cells joined with a bar, so a whole list is compared in
    // one go.
    const auto rows = [this] {
        QStringList all;
        for (int r = 0; r < form.goodsRows()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < form.goodsRows()->columnCount(); ++c)
                cells << form.goodsRows()->item(r, c)->text();
            all << cells.join(QLatin1Char('|'));
        }
        return all;
    };
    locate(10001);
    // The list goes with the panel.
    EXPECT_FALSE(form.goodsList()->isVisibleTo(&form));
    EXPECT_TRUE(rows().isEmpty()) << "8101 holds no goods";

    struct Case {
        const char *name;
        int row;
        QStringList listed;
    };
    // Rows count within the located order: 0 is 8101, 1 is 8102. Going back and forth shows that
    // the list is replaced on each selection and not added to.
    const Case cases[] = {
        {"the other room's line", 1, {"啤酒|3|客房部|6|18"}},
        {"back to the first room", 0, {}},
        {"again", 1, {"啤酒|3|客房部|6|18"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form.grid()->selectRow(c.row);
        EXPECT_EQ(rows(), c.listed);
    }

    chooseType("商品费");
    EXPECT_TRUE(form.goodsList()->isVisibleTo(&form));
    chooseCatalogue("可乐");
    click(QStringLiteral("AddToListButton"));
    // 8102 is still the selected line, so its stored 啤酒 comes first and the waiting 可乐 after it.
    // The amount is 8 and not 26, as the stored 18 has been charged before.
    EXPECT_EQ(rows(), (QStringList{"啤酒|3|客房部|6|18", "可乐|1|客房部|8|8"}));
    // Only the waiting goods are added.
    EXPECT_EQ(AmountIn(form.amountBox()), money("8"));
    chooseType("房费");
    EXPECT_FALSE(form.goodsList()->isVisibleTo(&form));
}

TEST_F(ExtraChargeFormTest, RefusedConfirmsWriteNothingAndKeepTheFormOpen)
{
    struct Case {
        const char *name;
        const char *amount;
        std::deque<int> answers;
        QStringList shown;
        int asked;
        const char *amountAfter;
    };
    // A negative amount is refused before the question is asked and is reset to 0. Answering No is
    // no error: no message appears and the 30 stays in the box for another try.
    const Case cases[] = {
        {"negative amount", "-5", {MessageService::kYes}, {ExtraChargeMessage::kNegative}, 0, "0"},
        {"answered No", "30", {MessageService::kNo}, {}, 1, "30"},
    };
    locate(10001);
    const QStringList before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        messages.asked.clear();
        // Replaced for each case, because the Yes of the negative case is not used up and would
        // otherwise answer the next question.
        messages.answers = c.answers;
        ShowAmount(form.amountBox(), money(c.amount));
        click(QStringLiteral("ConfirmButton"));
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_EQ(messages.asked.size(), c.asked);
        EXPECT_EQ(AmountIn(form.amountBox()), money(c.amountAfter));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ExtraChargeFormTest, AFailedAdditionShowsTheFailureAndCloses)
{
    locate(10001);
    // Another desk deletes the line under the form.
    Table line(db.session(), QStringLiteral("tfzk"));
    line.setFilter(Filter::equals(QStringLiteral("ID"), lineIds[0]));
    line.open();
    ASSERT_TRUE(line.first());
    line.remove();
    // Taken after the deletion, so that only what the confirm does is compared. The bill and the
    // other line of 10001 still exist and must stay as they are.
    const QStringList before = snapshot();

    ShowAmount(form.amountBox(), money("30"));
    messages.answers = {MessageService::kYes};
    click(QStringLiteral("ConfirmButton"));
    EXPECT_EQ(messages.shown, QStringList{ExtraChargeMessage::kFailed});
    // Unlike a refused amount or a No, a failed write closes the form.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(snapshot(), before);
}
