/*
 * Drives the check-out form through its named widgets against a test database and checks what it
 * shows, lists and books. The fixture checks in four orders, stops the clock and the captions on
 * the check-out day, and gives the form callbacks that read boardRoom and count board reloads. A
 * test sets boardRoom before it shows the form, because the form asks for the board's room at each
 * show. It then clicks, types and reads labels. A test that confirms also queues its answers in
 * messages.answers before the click, and afterwards compares messages.shown and messages.asked
 * with what it expects.
 */
#include "frontdesk/checkout/check_out_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/amount_box.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/goods/damage_form.h"
#include "frontdesk/goods/room_goods_form.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/inhouse/prepayment_top_up.h"
#include "frontdesk/stay/stay_values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The rooms are held in this name and the check-in is confirmed in the same name, so checkIn
// passes it to both calls.
const QString kHolder = RoomHolder("WS01", "Form5");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));

// Two orders in house, checked in the day before and this morning; the
// captions stand at 11:00 of the check-out day.
//   daily:  101 at 150 and 102 at 80, 现金, prepayment 500, in 2026-12-16 14:00
//   hourly: 103 at 20 an hour (long distance open), 现金, prepayment 100, in 8:50
//   signed: 104 at 120, 签单 东方公司, in 2026-12-16 14:00
//   and 106 at 100, 现金, prepayment 100, in 2026-12-16 14:00
class CheckOutForm : public ::testing::Test, public DeskFormContext, protected FormDriver {
protected:
    // FormDriver gets a lambda and not a pointer: the base is constructed before the form member
    // exists, and the lambda looks the form up at the time of each call.
    CheckOutForm() : FormDriver([this] { return form.get(); })
    {
        // The clock stands five seconds after the captions. The charges follow the captions: tests
        // that move the time on change the caption alone and see a new quantity.
        clock.set(QDateTime(QDate(2026, 12, 17), QTime(11, 0, 5)));
        DbSession &s = db.session();
        // The prices here belong to the room table, while an order is charged at the price it was
        // booked at: 102 has 150 here but is let at 80. Room 105 is never let, which makes it the
        // board room without an order.
        for (const char *room : {"101", "102", "103", "104", "105", "106"})
            AddRow(s, "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean},
                                {"房间单价", "150"}, {"钟点房价", "20"}});
        // The expected figures depend on these rules. A daily stay from 14:00 counts 1 day at
        // 11:00 the next day and 1.5 at 13:00, past the 12 set here. An hourly stay of 2 h 10 min
        // counts 3 hours, and 3 x 20 = 60 is raised to 80. Changing a value here changes the
        // amounts in many tests.
        s.exec("UPDATE ywdbh SET \"时间一\" = 6, \"时间二\" = 12, \"时间三\" = 18, \"计费天数\" = 0.5, "
               "\"取舍时数\" = 0.5, \"最低时数\" = 3, \"钟点最低房费\" = 80");
        AddRow(s, "qddw", {{"签单单位名称", "东方公司"}, {"代码", "001"}});
        // This stays the single goods row, so tests may select its ID without a condition and take
        // row 0 of the catalogue. At a price of 5, two pieces make 10 and three make 15.
        AddRow(s, "kfspk", {{"商品名称", "矿泉水"}, {"价格", 5}, {"数量", 100}, {"所属部门", "客房部"}});
        // Two operators of one role with a manager entered between them: the inspector list has to
        // leave out 张经理, and then index 1 is 小王.
        AddRow(s, "czyglk", {{"用户名", "w1"}, {"姓名", "小李"}, {"权限", "服务员"}});
        AddRow(s, "czyglk", {{"用户名", "o1"}, {"姓名", "张经理"}, {"权限", "管理员"}});
        AddRow(s, "czyglk", {{"用户名", "w2"}, {"姓名", "小王"}, {"权限", "服务员"}});
        daily = checkIn({{"101", 150, false}, {"102", 80, false}}, StayValue::kCash, 500, "2026-12-16", "14:00:00");
        hourly = checkIn({{"103", 20, true}}, StayValue::kCash, 100, "2026-12-17", "8:50:00");
        signedOrder = checkIn({{"104", 120, false}}, StayValue::kSigned, 0, "2026-12-16", "14:00:00");
        // The number of this order is not kept; tests reach it by putting 106 on the board. It
        // also counts among the four orders of the in-house list.
        checkIn({{"106", 100, false}}, StayValue::kCash, 100, "2026-12-16", "14:00:00");
        // Opened after the check-in, which closes the line of a room let.
        s.exec("UPDATE kfztk SET \"长途开通\" = '是' WHERE \"客房号\" = '103'");

        // The caption has nine characters on purpose: the settled line is expected to hold the
        // first eight, without 丁.
        captions.setOperatorCaption("退房操作员甲乙丙丁");
        captions.setDate("2026-12-17");
        captions.setTime("11:00:00");
        form = std::make_unique<TForm6>(context);
        form->setPdfFolder(pdfs.path());
        // Both callbacks read the fixture's members when they are called, so a test can change
        // boardRoom between two shows of the same form.
        form->setBoardSelection([this] { return boardRoom; });
        form->setBoardReload([this] { ++boardReloads; });
    }

    // A room as checkIn books it; the price is per day, or per hour when hourly is set.
    struct Booked {
        QString room;
        int price;
        bool hourly;
    };
    // Holds each room, confirms the check-in under the same holder and returns the new order's
    // number. The stay starts at the date and time given here, whatever the fixture's clock says.
    // The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a
    // value.
    qint64 checkIn(const std::vector<Booked> &rooms, const QString &payment, int prepayment, const QString &date,
                   const QString &time)
    {
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.sex = "男";
        in.paymentWay = payment;
        in.prepayment = Amount::fromInt(prepayment);
        if (payment == StayValue::kSigned)
            in.signingUnit = "东方公司";
        for (const Booked &b : rooms) {
            in.rooms.push_back({b.room, "标准间", Amount::fromInt(b.price), b.hourly, 1});
            EXPECT_TRUE(HoldRoom(db.session(), b.room, kHolder, kLease));
        }
        const CheckInResult r = ConfirmCheckIn(db.session(), in, kHolder, {date, time, "前台开房员"});
        EXPECT_TRUE(r.confirmed) << r.message.toStdString();
        return r.order;
    }

    TileGrid *rooms() { return child<TileGrid>("OrderRooms"); }
    TileGrid *listTiles() { return child<TileGrid>("WorkListTiles"); }
    QString text(const char *label) { return child<QLabel>(label)->text(); }
    // Formats the value itself with two decimals, so the comparison does not depend on how the box
    // displays it.
    QString amount(const char *box) { return QString::number(child<QDoubleSpinBox>(box)->value(), 'f', 2); }
    // The room whose tile is current; empty without one.
    QString currentTileRoom()
    {
        // The tile's caption has several lines; the room is on the fifth, index 4 for section(),
        // in the form "房间号: 102".
        const int row = rooms()->currentRow();
        return row < 0 ? QString() : rooms()->captionFor(row).section('\n', 4, 4);
    }
    QStringList listedRooms() const
    {
        QStringList listed;
        for (const CheckOutRoom &r : form->workList())
            listed << r.stay.room;
        return listed;
    }
    // Enters the number and presses the button as a person would. This starts a new work list, so
    // tests can call it repeatedly on an open form. A failed ASSERT here leaves this helper but
    // not the test that called it.
    void loadOrder(qint64 order)
    {
        child<QSpinBox>("OrderSpin")->setValue(int(order));
        click("PickOrderButton");
        ASSERT_TRUE(form->orderLoaded()) << qPrintable(messages.shown.join('|'));
    }
    QString stateOf(const QString &room) { return RoomStateNow(db.session(), room); }
    // A stay of the daily order, in since 2026-12-16 14:00.
    StayKey dailyStay(const QString &room) const { return {daily, room, "2026-12-16", "14:00:00"}; }
    // The table name is put into the text because SQL parameters can stand for values but not for
    // names.
    int count(const char *table)
    {
        return db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Clicks into the box and returns whether the edit warning came up, not whether the box has
    // the focus. It clears the messages first, so a warning from an earlier click does not count.
    bool focusEntered(const char *box)
    {
        messages.shown.clear();
        // The focus has to start elsewhere: clicking a box that already has it would bring no
        // focus-in event and so no warning.
        child<QWidget>("RemarkEdit")->setFocus();
        QTest::mouseClick(child<QWidget>(box), Qt::LeftButton);
        QApplication::processEvents();
        return messages.shown.contains(CheckOutMessage::kEditWarning);
    }

    QTemporaryDir pdfs;
    // The room current on the board; empty stands for a board without an occupied room.
    QString boardRoom;
    int boardReloads = 0;
    qint64 daily = 0, hourly = 0, signedOrder = 0;
    // Declared last and therefore destroyed first, while the members its callbacks use and the
    // database and services of the base classes are still there.
    std::unique_ptr<TForm6> form;
};

TEST_F(CheckOutForm, OpensOnTheBoardsRoomWithItsOrderLoaded)
{
    // 102 is the second room of its order. With 101 the test could not tell the board's room from
    // the first room, which is current when no room is given.
    boardRoom = "102";
    form->show();
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));
    ASSERT_TRUE(form->orderLoaded());
    EXPECT_EQ(form->pickedOrder(), daily);
    EXPECT_EQ(child<QSpinBox>("OrderSpin")->value(), daily);
    EXPECT_EQ(rooms()->count(), 2);
    EXPECT_EQ(currentTileRoom(), "房间号: 102");
    EXPECT_TRUE(child<QPushButton>("ChooseOrderButton")->isEnabled());
    // The board's room is the current one: its own price and charge.
    EXPECT_TRUE(child<QGroupBox>("RoomPanel")->isVisible());
    EXPECT_EQ(text("CurrentRoom"), "102");
    // The order's price of 80, not the 150 of the room table.
    EXPECT_EQ(text("CurrentPrice"), "80");
    EXPECT_EQ(text("UnitLabel"), "天");
    EXPECT_EQ(amount("QuantityBox"), "1.00");
    EXPECT_EQ(amount("ChargeBox"), "80.00");
    EXPECT_EQ(amount("PhoneBox"), "0.00");

    EXPECT_TRUE(child<QGroupBox>("CashPanel")->isVisible());
    EXPECT_FALSE(child<QGroupBox>("SignedPanel")->isVisible());
    EXPECT_EQ(text("CashHeading"), "此业务单为现金客户       在住房间数:        ");
    EXPECT_EQ(text("CashInHouseCount"), "2");
    EXPECT_EQ(text("CashListedCount"), "0");
    EXPECT_EQ(text("CashPrepayment"), "500");
    EXPECT_EQ(text("CashTotalDue"), "0");
    // With nothing listed the line holds two spaces and is not empty.
    EXPECT_EQ(text("MessageLine"), "  ");
    EXPECT_FALSE(child<QCheckBox>("OnAccountBox")->isVisible());
    EXPECT_FALSE(child<QCheckBox>("BadDebtBox")->isVisible());
    EXPECT_TRUE(child<QWidget>("WorkListTiles")->isEnabled());

    // Only the operators of the 服务员 role inspect rooms; nobody is chosen.
    auto *inspector = child<QComboBox>("InspectorCombo");
    ASSERT_EQ(inspector->count(), 2);
    EXPECT_EQ(inspector->itemText(0), "小李");
    EXPECT_EQ(inspector->itemText(1), "小王");
    EXPECT_EQ(inspector->currentIndex(), -1);
}

TEST_F(CheckOutForm, WithoutAnOccupiedRoomOnTheBoardItOpensEmptyAndLoadsATypedNumber)
{
    // The two ways of having no order to open with: no room on the board, and a room that nobody
    // occupies.
    for (const char *board : {"", "105"}) {
        SCOPED_TRACE(board);
        boardRoom = board;
        form->show();
        EXPECT_FALSE(form->orderLoaded());
        EXPECT_EQ(child<QSpinBox>("OrderSpin")->value(), TForm6::kNoOrder);
        EXPECT_FALSE(child<QPushButton>("ChooseOrderButton")->isEnabled());
        EXPECT_FALSE(child<QGroupBox>("RoomPanel")->isVisible());
        EXPECT_FALSE(child<QGroupBox>("CashPanel")->isVisible());
        EXPECT_EQ(rooms()->count(), 0);
        // The form loads in its show event, and showing a visible widget again sends none, so it
        // has to be closed before the next case.
        form->close();
    }
    form->show();
    // The board still stands on 105 here, so the order comes from the typed number alone.
    loadOrder(signedOrder);
    EXPECT_TRUE(child<QGroupBox>("SignedPanel")->isVisible());
    EXPECT_FALSE(child<QGroupBox>("CashPanel")->isVisible());
    EXPECT_EQ(text("SigningUnit"), "东方公司");
    EXPECT_EQ(text("SignedInHouseCount"), "1");
    EXPECT_EQ(text("CurrentRoom"), "104");
}

TEST_F(CheckOutForm, AnOrderNotInHouseIsRefusedAndNothingCanBeAdded)
{
    boardRoom = "101";
    form->show();
    click("AddButton");
    ASSERT_EQ(form->workList().size(), 1u);
    // A number that belongs to none of the orders checked in. The work list already holds 101,
    // which shows that a refused number empties the list too.
    child<QSpinBox>("OrderSpin")->setValue(99999);
    click("PickOrderButton");
    // The list has not been cleared since the fixture was built, so this also shows that opening
    // the form and adding 101 brought no message.
    EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kOrderNotInHouse});
    EXPECT_FALSE(form->orderLoaded());
    EXPECT_TRUE(form->workList().empty()) << "picking an order starts a new work list";
    EXPECT_FALSE(child<QWidget>("WorkListTiles")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>("RoomPanel")->isVisible());

    for (const char *button : {"AddButton", "GoodsButton", "DamageButton"}) {
        SCOPED_TRACE(button);
        messages.shown.clear();
        click(button);
        EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kNoOrderLoaded});
    }
    EXPECT_TRUE(form->workList().empty());
    EXPECT_EQ(form->goodsForm(), nullptr);
    // Opening a sub-form disables this form until the sub-form closes. A refused click must
    // therefore leave it enabled, or nothing would enable it again.
    EXPECT_TRUE(form->isEnabled());
}

// Adding 101 moves the panel on to 102. After 102 there is no further room, so the panel stays
// there and a third click tries to list 102 twice. The refusal leaves two rooms at 150 + 80 = 230.
TEST_F(CheckOutForm, AddingWalksThroughTheRoomsAndRefusesARoomListedAlready)
{
    boardRoom = "101";
    form->show();
    type("RemarkEdit", "客人提前离店");
    click("AddButton");
    EXPECT_EQ(listedRooms(), QStringList{"101"});
    EXPECT_EQ(currentTileRoom(), "房间号: 102");
    EXPECT_EQ(text("CurrentRoom"), "102");
    EXPECT_EQ(amount("ChargeBox"), "80.00");
    click("AddButton");
    EXPECT_EQ(listedRooms(), QStringList({"101", "102"}));
    EXPECT_EQ(currentTileRoom(), "房间号: 102") << "the last room stays current";
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));

    click("AddButton");
    EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kRoomListed});
    EXPECT_EQ(form->workList().size(), 2u);
    EXPECT_EQ(text("CashListedCount"), "2");
    EXPECT_EQ(text("CashTotalDue"), "230");

    const CheckOutRoom &first = form->workList().front();
    EXPECT_EQ(first.stay.order, daily);
    EXPECT_EQ(first.quantity, Amount::fromInt(1));
    EXPECT_EQ(first.roomCharge, Amount::fromInt(150));
    // The end of the stay is taken from the date and time captions, not from the clock, which
    // stands at 11:00:05.
    EXPECT_EQ(first.endDate, "2026-12-17");
    EXPECT_EQ(first.endTime, "11:00:00");
    EXPECT_EQ(first.remark, "客人提前离店");
    EXPECT_EQ(listTiles()->count(), 2);
    EXPECT_TRUE(listTiles()->captionFor(0).endsWith("应收款: 150"));

    // Removing takes the current work-list tile; the room panel stays.
    listTiles()->setCurrentRow(0);
    click("DeleteButton");
    EXPECT_EQ(listedRooms(), QStringList{"102"});
    EXPECT_EQ(text("CashTotalDue"), "80");
    EXPECT_EQ(text("CurrentRoom"), "102");
}

TEST_F(CheckOutForm, ALongDistanceRoomWithoutAPhoneChargeWarnsButIsAdded)
{
    const struct {
        const char *name;
        // A pointer to the fixture's member, which holds the order number of the case.
        qint64 *order;
        double phone;
        bool warned;
    } cases[] = {
        {"long distance, no phone charge", &hourly, 0, true},
        {"long distance, phone charge typed", &hourly, 12.5, false},
        {"no long distance", &daily, 0, false},
    };
    form->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the order again empties the work list, so one room is expected in it after each
        // case, even though two cases use the same order.
        loadOrder(*c.order);
        messages.shown.clear();
        child<QDoubleSpinBox>("PhoneBox")->setValue(c.phone);
        click("AddButton");
        EXPECT_EQ(messages.shown.contains(CheckOutMessage::kCheckPhone), c.warned)
            << qPrintable(messages.shown.join('|'));
        ASSERT_EQ(form->workList().size(), 1u);
        // Goes through the typed value's text because the list holds an exact Amount and the box a
        // double.
        EXPECT_EQ(form->workList().front().phone, *Amount::parse(QString::number(c.phone)));
        EXPECT_EQ(amount("PhoneBox"), "0.00") << "the phone charge starts again at 0";
    }
}

// With P prepaid and D due: 500 - 230 leaves 270 to refund; 420 + 80 = 500 refunds 0; 600.5 + 80 =
// 680.5 asks for 180.5 more. With 102 still in house, 500 - 150 carries 350 over, while 500 - 500
// leaves nothing and asks for a further prepayment. The on-account box belongs to a whole
// check-out that needs an extra payment, the bad-debt box to one with P at or above D; a partial
// check-out shows neither.
TEST_F(CheckOutForm, TheMessageLineAndTheBoxesFollowTheBalance)
{
    // Daily order: P 500; 101 and 102 at 150 and 80 unless the charge is typed.
    const struct {
        const char *name;
        std::vector<std::pair<QString, double>> added;   // room, typed charge (< 0: as proposed)
        const char *message;
        bool onAccount;
        bool badDebt;
    } cases[] = {
        {"whole, refund", {{"101", -1}, {"102", -1}}, "此单所开房间全部退完,应退客人余款  270  元", false, true},
        {"whole, P = D", {{"101", 420}, {"102", -1}}, "此单所开房间全部退完,应退客人余款  0  元", false, true},
        {"whole, extra payment", {{"101", 600.5}, {"102", -1}}, "此单所开房间全部退完,客人应再补款  180.5  元", true,
         false},
        {"partial, carried", {{"101", -1}}, "此单所开房间尚没全部退完,余款  350  元将转做剩余房间的预付款", false,
         false},
        {"partial, P = D", {{"101", 500}}, "剩余房间的预付款不足,请通知客人补款", false, false},
    };
    boardRoom = "101";
    form->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loadOrder(daily);
        for (const auto &[room, charge] : c.added) {
            // Adding moves the panel on by itself, so the cases must name the rooms in the order's
            // sequence; otherwise a typed charge would go to the wrong room.
            ASSERT_EQ(text("CurrentRoom"), room);
            if (charge >= 0)
                child<QDoubleSpinBox>("ChargeBox")->setValue(charge);
            click("AddButton");
        }
        EXPECT_EQ(text("MessageLine"), QString::fromUtf8(c.message));
        EXPECT_EQ(child<QCheckBox>("OnAccountBox")->isVisible(), c.onAccount);
        EXPECT_EQ(child<QCheckBox>("BadDebtBox")->isVisible(), c.badDebt);
    }

    // A box shown keeps its tick; hidden by a removal, it is unticked.
    loadOrder(daily);
    click("AddButton");
    click("AddButton");
    child<QCheckBox>("BadDebtBox")->setChecked(true);
    // Row 1 is 102. Without it the check-out is partial again, 500 - 150 = 350 is carried over,
    // and there is no refund left that could be kept as bad debt.
    listTiles()->setCurrentRow(1);
    click("DeleteButton");
    EXPECT_EQ(text("MessageLine"), "此单所开房间尚没全部退完,余款  350  元将转做剩余房间的预付款");
    EXPECT_FALSE(child<QCheckBox>("BadDebtBox")->isVisible());
    EXPECT_FALSE(child<QCheckBox>("BadDebtBox")->isChecked());
}

TEST_F(CheckOutForm, EditingWarnsAndAQuantityIsChargedAtThePriceWithoutTheMinimum)
{
    boardRoom = "103";
    form->show();
    form->activateWindow();
    // Focus events reach a window only while it is active, and the warning checked below hangs on
    // them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // 2 h 10 min: three hours, 60 raised to the hourly minimum of 80.
    EXPECT_EQ(text("UnitLabel"), "小时");
    EXPECT_EQ(amount("QuantityBox"), "3.00");
    EXPECT_EQ(amount("ChargeBox"), "80.00");

    EXPECT_TRUE(focusEntered("QuantityBox"));
    EXPECT_TRUE(focusEntered("ChargeBox"));
    // The phone charge is meant to be typed by hand, so entering its box brings no warning.
    EXPECT_FALSE(focusEntered("PhoneBox"));

    // 2 x 20 = 40 stays as it is, although 80 is the hourly minimum: the minimum raised the
    // quantity the form proposed, but does not apply to a typed one. Adding the room must not
    // bring it back either.
    child<QDoubleSpinBox>("QuantityBox")->setValue(2);
    EXPECT_EQ(amount("ChargeBox"), "40.00");
    click("AddButton");
    ASSERT_EQ(form->workList().size(), 1u);
    EXPECT_EQ(form->workList().front().quantity, Amount::fromInt(2));
    EXPECT_EQ(form->workList().front().roomCharge, Amount::fromInt(40));
}

// An untouched room is charged again when it is added: 1.5 x 150 = 225 at 13:00. A typed charge of
// 120 stays, with the quantity of 1 shown beside it, and a typed quantity of 2 stays with its 300.
// The end time is 13:00 in all three cases, because typing fixes the charge and not the moment of
// leaving.
TEST_F(CheckOutForm, ARoomIsListedWithItsChargesAtTheMomentItIsAdded)
{
    // Daily 101 at 150, in the day before at 14:00: 1 day at 11:00, 1.5 at 13:00.
    const struct {
        const char *name;
        const char *box;   // typed before the time moves on; nullptr: none
        double typed;
        const char *quantity;
        const char *charge;
    } cases[] = {
        {"nothing typed: charged at the new time", nullptr, 0, "1.5", "225"},
        {"a typed charge is kept", "ChargeBox", 120, "1", "120"},
        {"a typed quantity is kept with its charge", "QuantityBox", 2, "2", "300"},
    };
    boardRoom = "101";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the caption at 13:00. It has to go back before the show, or the
        // form would open with 225 instead of 150.
        captions.setTime("11:00:00");
        form->show();
        ASSERT_EQ(amount("ChargeBox"), "150.00");
        if (c.box)
            child<QDoubleSpinBox>(c.box)->setValue(c.typed);
        captions.setTime("13:00:00");
        click("AddButton");
        ASSERT_EQ(form->workList().size(), 1u);
        const CheckOutRoom &added = form->workList().front();
        EXPECT_EQ(added.endTime, "13:00:00");
        EXPECT_EQ(added.quantity.toGeneralText(), c.quantity);
        EXPECT_EQ(added.roomCharge.toGeneralText(), c.charge);
        form->close();
    }

    // Goods and damage noted on another desk after the room was shown.
    form->show();
    ASSERT_EQ(text("GoodsTotal"), "0");
    // A second session stands for the other desk. The form still shows goods of 0 when the room is
    // added, so the 10 and 20 expected below can come only from reading the lines again at that
    // moment.
    auto other = db.openSession();
    const qint64 goods = db.session().scalar("SELECT \"ID\" FROM kfspk").toLongLong();
    // The call returns a value when it refuses the line, so an empty result means that two pieces
    // at 5 were noted.
    ASSERT_FALSE(AddGoodsLine(*other, dailyStay("101"), goods, Amount::fromInt(5), 2).has_value());
    ASSERT_FALSE(AddDamageLine(*other, dailyStay("101"), "打碎茶杯", 20, 1).has_value());
    click("AddButton");
    ASSERT_EQ(form->workList().size(), 1u);
    EXPECT_EQ(form->workList().front().goods, Amount::fromInt(10));
    EXPECT_EQ(form->workList().front().damage, 20);
}

// The charge box shows the charge the list will hold, however large.
TEST_F(CheckOutForm, TheChargeBoxShowsALongStaysWholeCharge)
{
    AddRow(db.session(), "kfztk", {{"客房号", "205"}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
    // The month has no leading zero and still has to be read as July. The charge is 150 x 99999999
    // = 14999999850, more than a 32-bit number holds.
    checkIn({{"205", 99999999, false}}, StayValue::kCash, 100, "2026-7-20", "14:00:00");   // 150 nights
    boardRoom = "205";
    form->show();
    // Compares the text of the box, which is what a person sees, and not its value.
    EXPECT_EQ(child<QDoubleSpinBox>("ChargeBox")->text(), "14999999850.00");
    click("AddButton");
    ASSERT_EQ(form->workList().size(), 1u);
    EXPECT_EQ(form->workList().front().roomCharge, Amount::fromInt(14999999850));
    // The order's single room stays current after it is added, so the box still shows it and must
    // read back to the same exact amount.
    EXPECT_EQ(AmountIn(child<QDoubleSpinBox>("ChargeBox")), Amount::fromInt(14999999850));
}

TEST_F(CheckOutForm, AKeyReleasedOverTheRoomTilesRecomputesThePanel)
{
    boardRoom = "101";
    form->show();
    ASSERT_EQ(amount("ChargeBox"), "150.00");
    captions.setTime("13:00:00");
    ASSERT_FALSE(AddGoodsLine(db.session(), dailyStay("101"), db.session().scalar("SELECT \"ID\" FROM kfspk").toLongLong(),
                              Amount::fromInt(5), 1)
                     .has_value());
    // Shift does not move the current tile, so the new figures come from the recomputation and not
    // from a change of room. Between 11:00 and 13:00 the stay grew to 1.5 days, 225, and one piece
    // of goods at 5 was noted.
    QTest::keyRelease(rooms()->view(), Qt::Key_Shift);
    EXPECT_EQ(text("CurrentRoom"), "101");
    EXPECT_EQ(amount("QuantityBox"), "1.50");
    EXPECT_EQ(amount("ChargeBox"), "225.00");
    EXPECT_EQ(text("GoodsTotal"), "5");
}

// 101 at 150: each refusal names its field, the list stays as it was and
// the form stays on the room.
TEST_F(CheckOutForm, ATypedValueOutsideItsRuleIsRefusedWhenAdding)
{
    // The last case types a valid quantity whose charge goes over the limit. A charge above that
    // limit which the form worked out itself is listed, as the long stay in the test of the charge
    // box shows.
    const struct {
        const char *box;
        double value;
        QString refusal;
    } cases[] = {
        {"PhoneBox", -0.5, "电话费不能为负数!"},
        {"ChargeBox", -1, "房费不能为负数!"},
        {"QuantityBox", -1, "在住时间不能为负数!"},
        // 99999999.99 days at 150 would be a charge no line may come to.
        {"QuantityBox", 99999999.99, "房费不能大于99999999.99!"},
    };
    boardRoom = "101";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box + std::string(" ") + std::to_string(c.value));
        form->show();
        messages.shown.clear();
        child<QDoubleSpinBox>(c.box)->setValue(c.value);
        click("AddButton");
        // Exactly one message: the check stops at the value refused.
        EXPECT_EQ(messages.shown, QStringList{c.refusal});
        EXPECT_TRUE(form->workList().empty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(text("CurrentRoom"), "101") << "the panel stays on the refused room";
        // Closing and showing the form again brings the proposed values back, so a refused value
        // does not carry over into the next case.
        form->close();
    }
}

TEST_F(CheckOutForm, TheSettledLineIsComparedWithTheRulesTheFormCharged)
{
    // 103: three hours at 20, raised to the hourly minimum of 80 when shown.
    boardRoom = "103";
    form->show();
    ASSERT_EQ(amount("ChargeBox"), "80.00");
    // The minimum rises after the form has charged the room. The settled line must still hold 80
    // as the system's charge and no change of charge; compared with the new rule, 80 against 100
    // would look like a charge somebody had altered.
    db.session().exec("UPDATE ywdbh SET \"钟点最低房费\" = 100");
    click("AddButton");
    // 103 is the order's single room, so the order closes and a second question, whether to print,
    // follows the first.
    messages.answers = {MessageService::kYes, MessageService::kNo};
    click("ConfirmButton");
    ASSERT_EQ(count("tfzk"), 1) << qPrintable(messages.shown.join('|'));
    EXPECT_EQ(Amount::fromVariant(db.session().scalar("SELECT \"系统房费\" FROM tfzk")), Amount::fromInt(80));
    EXPECT_EQ(db.session().scalar("SELECT \"费用改动\" FROM tfzk").toString(), StayValue::kNo);
}

// D is 150 + 70 + 80 = 300. With P 500 the bill shows a refund of 200 as a negative balance, or 0
// when it is kept as bad debt. With P lowered to 200, 100 is to be paid; the tick set for the
// refund must then have no effect on the bill.
TEST_F(CheckOutForm, TheReadBackBillShowsTheBalanceTheCheckOutApplied)
{
    // An order of its own for each case, P 500: one room at 150 with a phone
    // charge of 70 and one at 80, in the day before at 14:00; D 300.
    const struct {
        const char *name;
        bool badDebtTicked;
        int prepaymentMeanwhile;   // 0: unchanged
        QStringList shown;         // balance caption, balance, total prepayment
    } cases[] = {
        {"refund", false, 0, {"退款：", "￥-200", "￥500"}},
        {"refund kept as bad debt", true, 0, {"退款：", "0", "￥500"}},
        {"bad-debt box ticked, prepayment lowered meanwhile: confirmed again as an extra payment", true, 200,
         {"补款：", "￥100", "￥200"}},
    };
    // Counts up across the cases, so each one lets two rooms of its own, 201 and 202 first, and no
    // case meets a room already settled.
    int room = 200;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = QString::number(++room);
        const QString second = QString::number(++room);
        for (const QString &r : {first, second})
            AddRow(db.session(), "kfztk", {{"客房号", r}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        const qint64 order = checkIn({{first, 150, false}, {second, 80, false}}, StayValue::kCash, 500, "2026-12-16",
                                     "14:00:00");
        // Each case prints into a folder of its own, so the single file found there is its bill.
        QTemporaryDir folder;
        form->setPdfFolder(folder.path());
        boardRoom = first;
        form->show();
        ASSERT_EQ(form->pickedOrder(), order);
        child<QDoubleSpinBox>("PhoneBox")->setValue(70);
        click("AddButton");
        click("AddButton");
        ASSERT_EQ(text("CashTotalDue"), "300");
        child<QCheckBox>("BadDebtBox")->setChecked(c.badDebtTicked);
        if (c.prepaymentMeanwhile) {
            auto other = db.openSession();
            // Both tables hold a prepayment under the order's number and are changed together, so
            // that they agree when the form reads them.
            for (const char *table : {"krrzk", "zzkrk"})
                other->exec(QStringLiteral("UPDATE %1 SET \"预收款\" = ? WHERE \"业务单编号\" = ?").arg(table),
                            {c.prepaymentMeanwhile, order});
        }
        messages.answers = {MessageService::kYes, MessageService::kYes};
        // The first confirm uses up one answer without settling: it shows the new balance and
        // leaves the form open. The two answers behind it, confirm and print, are for the second
        // click.
        if (c.prepaymentMeanwhile) {
            // The new balance first; it is confirmed again.
            messages.answers.push_front(MessageService::kYes);
            click("ConfirmButton");
            ASSERT_TRUE(form->isVisible());
            // An extra payment is due now, so the bad-debt box ticked before is hidden.
            EXPECT_TRUE(child<QCheckBox>("BadDebtBox")->isHidden());
        }
        click("ConfirmButton");
        const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"});
        ASSERT_EQ(pdfs.size(), 1) << qPrintable(messages.shown.join('|'));
        QFile file(QDir(folder.path()).filePath(pdfs.front()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList pages = pdfPageTexts(file.readAll());
        ASSERT_EQ(pages.size(), 1);
        QStringList lines;
        // Trimmed so that whole lines can be compared: a balance of "0" must be a line of its own
        // and not a digit inside another amount.
        for (const QString &line : pages.front().split('\n'))
            lines << line.trimmed();
        EXPECT_TRUE(pages.front().contains("旅 客 退 房 结 账 单")) << qPrintable(pages.front());
        EXPECT_TRUE(lines.contains("￥300")) << "total due";
        // The last entry is the total prepayment; without its currency sign it is also compared
        // with the stored total below.
        for (const QString &shown : c.shown)
            EXPECT_TRUE(lines.contains(shown)) << qPrintable(shown);
        // Every bill this form printed can be printed again with the same balance.
        EXPECT_EQ(Amount::fromVariant(db.session().scalar("SELECT \"合计预收款\" FROM ywdzk WHERE \"业务单编号\" = ?",
                                                          {order})).toGeneralText(),
                  c.shown.back().mid(1));
    }
}

TEST_F(CheckOutForm, TheGoodsFormWritesItsTotalBackAndTheDamageTotalIsRead)
{
    // Noted before the form is shown, so its total comes from the database while the goods total
    // comes back from the goods form.
    ASSERT_FALSE(AddDamageLine(db.session(), dailyStay("101"), "打碎茶杯", 20, 1).has_value());
    boardRoom = "101";
    form->show();
    EXPECT_EQ(text("GoodsTotal"), "0");
    EXPECT_EQ(text("DamageTotal"), "20");

    click("GoodsButton");
    TForm9 *goods = form->goodsForm();
    ASSERT_NE(goods, nullptr);
    EXPECT_TRUE(goods->isVisible());
    EXPECT_EQ(goods->stay().order, daily);
    EXPECT_EQ(goods->stay().room, "101");
    // This form is disabled while the goods form is open, and closing the goods form enables it
    // again.
    EXPECT_FALSE(form->isEnabled());
    auto *catalogue = goods->findChild<QTableWidget *>("CatalogueGrid");
    ASSERT_EQ(catalogue->rowCount(), 1);
    catalogue->setCurrentCell(0, 0);
    goods->findChild<QSpinBox *>("QuantitySpin")->setValue(3);
    goods->addLine();
    goods->close();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(text("GoodsTotal"), "15");

    click("AddButton");
    ASSERT_EQ(form->workList().size(), 1u);
    EXPECT_EQ(form->workList().front().goods, Amount::fromInt(15));
    EXPECT_EQ(form->workList().front().damage, 20);
    // 150 for the room, 15 for three pieces at 5 and 20 for the damage.
    EXPECT_EQ(form->workList().front().due(), Amount::fromInt(185));
}

TEST_F(CheckOutForm, TheInHouseListPutsAnOrderIntoTheField)
{
    boardRoom = "103";
    form->show();
    click("ChooseOrderButton");
    auto *list = child<QGroupBox>("InHouseOrderList");
    EXPECT_TRUE(list->isVisible());
    auto *tiles = child<TileGrid>("InHouseOrderTiles");
    ASSERT_EQ(tiles->count(), 4);
    // The list opens with the loaded order current. A tile shows the guest's name and, on the next
    // line, the order number.
    EXPECT_EQ(tiles->captionFor(tiles->currentRow()), QStringLiteral("王五\n%1").arg(hourly));
    EXPECT_EQ(child<QSpinBox>("OrderSpin")->value(), hourly);
    // Looks the tile up by the number its caption ends with, so the test does not depend on how
    // the list is sorted.
    for (int row = 0; row < tiles->count(); ++row)
        if (tiles->captionFor(row).endsWith(QString::number(signedOrder)))
            tiles->setCurrentRow(row);
    EXPECT_EQ(child<QSpinBox>("OrderSpin")->value(), signedOrder);
    // Choosing a tile puts its number into the field; this button then loads the order and hides
    // the list.
    click("PickListedOrderButton");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->pickedOrder(), signedOrder);
    EXPECT_EQ(text("CurrentRoom"), "104");
}

TEST_F(CheckOutForm, AnEmptyListOrNoToTheQuestionChangesNothing)
{
    boardRoom = "101";
    form->show();
    // With an empty list the form must give its message before it asks anything, hence no question
    // below.
    click("ConfirmButton");
    EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kEmptyList});
    EXPECT_TRUE(messages.asked.isEmpty());
    click("AddButton");
    messages.answers = {MessageService::kNo};
    click("ConfirmButton");
    EXPECT_EQ(messages.asked, QStringList{CheckOutMessage::kQuestion});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->workList().size(), 1u);
    EXPECT_EQ(stateOf("101"), RoomState::kOccupied);
    EXPECT_EQ(count("tfzk"), 0);
}

TEST_F(CheckOutForm, APartialCheckOutSucceedsWithoutABill)
{
    boardRoom = "101";
    form->show();
    // Index 1 is 小王, the second of the two inspectors; the settled line is expected to hold that
    // name.
    child<QComboBox>("InspectorCombo")->setCurrentIndex(1);
    click("AddButton");
    // One answer is enough: with 102 still in house the order stays open, and there is neither a
    // bill nor a question about printing.
    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    EXPECT_EQ(messages.asked, QStringList{CheckOutMessage::kQuestion});
    EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kPartialDone});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boardReloads, 1);
    EXPECT_EQ(stateOf("101"), RoomState::kBeingCleaned);
    EXPECT_EQ(stateOf("102"), RoomState::kOccupied);
    EXPECT_EQ(db.session().scalar("SELECT \"查房人员\" FROM tfzk").toString(), "小王");
    // The first eight of the nine characters in the operator caption.
    EXPECT_EQ(db.session().scalar("SELECT \"退房操作员\" FROM tfzk").toString(), "退房操作员甲乙丙");
    // The 350 left of the prepayment, 500 - 150, moves to the row of the room still in house.
    EXPECT_EQ(Amount::fromVariant(db.session().scalar("SELECT \"预收款\" FROM krrzk WHERE \"所开房间号\" = '102'")),
              Amount::fromInt(350));
    // The closing record of an order is written when its last room leaves, so there is none yet.
    EXPECT_EQ(count("ywdzk"), 0);
    EXPECT_TRUE(QDir(pdfs.path()).entryList({"*.pdf"}).isEmpty());
}

TEST_F(CheckOutForm, ARoomSettledMeanwhileOnAnotherDeskFailsAndTheFormCloses)
{
    boardRoom = "101";
    form->show();
    click("AddButton");
    // The other desk settles the same room first.
    CheckOutInput other;
    other.order = daily;
    // Takes the form's own list, so both desks try to settle exactly the same room.
    other.rooms = form->workList();
    other.shownPrepayment = Amount::fromInt(500);
    other.shownInHouse = {"101", "102"};
    ASSERT_TRUE(SettleCheckOut(db.session(), other, {"2026-12-17", "11:00:00", "另一台"}, clock.now(),
                               LoadBillingRules(db.session()))
                    .settled);
    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    // The listed room itself is gone, so there is nothing to confirm again and the form closes.
    // This differs from a mere change of balance, where the listed room can still be settled and
    // the form stays open.
    EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kFailed});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boardReloads, 1);
    // The one line is the other desk's; the failed confirm added none.
    EXPECT_EQ(count("tfzk"), 1);
}

// Another desk changes the order after this form showed its balance: the
// confirm books nothing and shows the balance now, and a second confirm
// books that.
TEST_F(CheckOutForm, ABalanceChangedOnAnotherDeskIsShownAndConfirmedAgain)
{
    struct Case {
        const char *name;
        std::function<qint64()> order;          // checked in, the board's room current
        std::function<void(DbSession &other, qint64 order)> meanwhile;
        QString shownBefore;                    // the message line when confirmed
        QString shownAfter;                     // the message line after it
        const char *inHouseAfter;
        const char *prepaymentAfter;
        QStringList cash;                       // the check-out movements in the end
    };
    // First case: 300 - 30 = 270 is shown, and after 200 is paid back 100 - 30 = 70 is left.
    // Second case: 500 - 150 = 350 is shown as carried over. The other desk then settles 102 at
    // 80, which leaves 420 and makes 101 the last room, so the partial check-out becomes a whole
    // one with 420 - 150 = 270 to refund.
    const std::vector<Case> cases = {
        {"the prepayment lowered to 100",
         [this] {
             AddRow(db.session(), "kfztk", {{"客房号", "201"}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
             boardRoom = "201";
             return checkIn({{"201", 30, false}}, StayValue::kCash, 300, "2026-12-16", "14:00:00");
         },
         [](DbSession &other, qint64 order) {
             // A negative top-up pays back part of the prepayment.
             TopUpPrepayment(other, order, Amount::fromInt(-200), "退部分押金", {"2026-12-17", "10:59:00", "另一台"});
         },
         "此单所开房间全部退完,应退客人余款  270  元", "此单所开房间全部退完,应退客人余款  70  元", "1", "100",
         {"退房退款 -70"}},
        {"the order's other room settled meanwhile",
         [this] {
             boardRoom = "101";
             return daily;
         },
         [this](DbSession &other, qint64 order) {
             CheckOutInput in;
             in.order = order;
             // These must be the figures the order has at that moment. Otherwise the other desk
             // would itself be shown a changed balance and settle nothing.
             in.shownPrepayment = Amount::fromInt(500);
             in.shownInHouse = {"101", "102"};
             CheckOutRoom room;
             // The last stay of the order is 102, the room the form has not listed.
             room.stay = InHouseStaysOf(other, order).back();
             room.quantity = Amount::fromInt(1);
             room.roomCharge = Amount::fromInt(80);
             room.endDate = "2026-12-17";
             room.endTime = "10:59:00";
             in.rooms = {room};
             ASSERT_TRUE(SettleCheckOut(other, in, {"2026-12-17", "10:59:00", "另一台"}, clock.now(),
                                        LoadBillingRules(other))
                             .settled);
         },
         "此单所开房间尚没全部退完,余款  350  元将转做剩余房间的预付款", "此单所开房间全部退完,应退客人余款  270  元",
         "1", "420", {"退房退款 -270"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to run before the show, because it also sets the room on the board.
        const qint64 order = c.order();
        messages.shown.clear();
        form->show();
        ASSERT_EQ(form->pickedOrder(), order);
        click("AddButton");
        ASSERT_EQ(text("MessageLine"), c.shownBefore);
        c.meanwhile(*db.openSession(), order);
        // Counted after the other desk's change, since the second case books a line of its own
        // there.
        const int settledBefore = count("tfzk");

        messages.answers = {MessageService::kYes};
        click("ConfirmButton");

        // The message carries the new balance line as well, so the person reads the figures before
        // confirming again.
        EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kFiguresChanged + c.shownAfter});
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(count("tfzk"), settledBefore);
        EXPECT_EQ(text("MessageLine"), c.shownAfter);
        EXPECT_EQ(text("CashInHouseCount"), c.inHouseAfter);
        EXPECT_EQ(text("CashPrepayment"), c.prepaymentAfter);
        EXPECT_EQ(rooms()->count(), QString(c.inHouseAfter).toInt());
        EXPECT_FALSE(child<QCheckBox>("BadDebtBox")->isHidden());

        // The form now shows the figures the settlement read, so this confirm goes through. In
        // both cases it closes the order, which brings the print question.
        messages.answers = {MessageService::kYes, MessageService::kNo};
        click("ConfirmButton");
        EXPECT_EQ(messages.asked.back(), CheckOutMessage::kPrintQuestion);
        EXPECT_FALSE(form->isVisible());
        QStringList cash;
        // Limited to the check-out categories, so the prepayment and the 200 paid back before do
        // not appear among the movements.
        QSqlQuery q = db.session().exec("SELECT \"类别\", \"收支现金数\" FROM dqxjk WHERE \"业务单编号\" = ? AND \"类别\" "
                                        "LIKE '退房%' ORDER BY \"ID\"",
                                        {order});
        while (db.session().next(q))
            cash << q.value(0).toString() + " " + Amount::fromVariant(q.value(1)).toGeneralText();
        EXPECT_EQ(cash, c.cash);
    }
}

// Goods or damage entered from this form for a room already listed: the
// listed row and the total follow, and the confirm books them.
TEST_F(CheckOutForm, GoodsAndDamageEnteredForAListedRoomFollowIntoTheList)
{
    boardRoom = "101";
    form->show();
    click("AddButton");
    ASSERT_EQ(listedRooms(), QStringList{"101"});
    ASSERT_EQ(text("CashTotalDue"), "150");
    rooms()->setCurrentRow(0);   // adding moved the panel on to 102
    ASSERT_EQ(text("CurrentRoom"), "101");

    click("GoodsButton");
    TForm9 *goods = form->goodsForm();
    goods->findChild<QTableWidget *>("CatalogueGrid")->setCurrentCell(0, 0);
    goods->findChild<QSpinBox *>("QuantitySpin")->setValue(3);
    goods->addLine();
    // The listed row takes the goods total as the goods form closes: 150 + 15 = 165. The damage of
    // 20 follows in the same way, and the balance line then shows 500 - 185 = 315.
    goods->close();
    EXPECT_EQ(form->workList().front().goods, Amount::fromInt(15));
    EXPECT_EQ(text("CashTotalDue"), "165");

    click("DamageButton");
    TForm10 *damage = form->damageForm();
    damage->findChild<QSpinBox *>("AmountSpin")->setValue(20);
    damage->addLine();
    damage->close();
    EXPECT_EQ(form->workList().front().damage, 20);
    EXPECT_EQ(text("CashTotalDue"), "185");
    EXPECT_EQ(text("MessageLine"), "此单所开房间尚没全部退完,余款  315  元将转做剩余房间的预付款");
    ASSERT_EQ(listTiles()->count(), 1);
    EXPECT_TRUE(listTiles()->captionFor(0).contains("应收款: 185"));

    messages.shown.clear();
    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    EXPECT_EQ(messages.shown, QStringList{CheckOutMessage::kPartialDone});
    // The one settled line must hold 185, which shows that the confirm booked the updated row and
    // not the 150 listed at first.
    EXPECT_EQ(Amount::fromVariant(db.session().scalar("SELECT \"应收款\" FROM tfzk")), Amount::fromInt(185));
}

// The server may have settled the rooms when the connection went at the
// commit: the form says so instead of inviting a second refund.
TEST_F(CheckOutForm, AConnectionLostAtCommitLeavesTheOutcomeToBeChecked)
{
    // The helper reports whether it could set up the loss of the connection; without a server
    // connection the test is skipped.
    if (!LoseConnectionAtCommit(db, "tfzk"))
        GTEST_SKIP() << "a server connection only";
    // 106 is its order's single room, so this check-out would close the order and normally ask
    // about printing. With the outcome unknown that question must not come.
    boardRoom = "106";
    form->show();
    click("AddButton");
    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_EQ(messages.asked, QStringList{CheckOutMessage::kQuestion}) << "no print question";
    // The form closes and the board reloads although nothing is confirmed, so the board can show
    // what state the rooms are really in.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boardReloads, 1);
    EXPECT_EQ(count("tfzk"), 0) << "the server rolled it back";
}

TEST_F(CheckOutForm, ClosingAnOrderAsksToPrintAndPrintsItsBill)
{
    const struct {
        const char *name;
        const char *board;
        // How many rooms the order has. Adding all of them makes the check-out whole, which is
        // what closes the order and brings the print question.
        int rooms;
        int printAnswer;
        bool tripleSheet;
    } cases[] = {
        {"cash, printed", "101", 2, MessageService::kYes, false},
        {"cash, not printed", "106", 1, MessageService::kNo, false},
        {"signed, the triple sheet", "104", 1, MessageService::kYes, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        form->setPdfFolder(folder.path());
        messages.shown.clear();
        messages.asked.clear();
        boardRoom = c.board;
        form->show();
        // Read before the confirm, while the form still holds the order; the checks below need the
        // number after the form has closed.
        const qint64 order = form->pickedOrder();
        for (int i = 0; i < c.rooms; ++i)
            click("AddButton");
        messages.answers = {MessageService::kYes, c.printAnswer};
        click("ConfirmButton");
        EXPECT_EQ(messages.asked, QStringList({CheckOutMessage::kQuestion, CheckOutMessage::kPrintQuestion}));
        const QStringList tripleSheet{CheckOutMessage::kInsertTripleSheet + QString::number(order)};
        // The signed order asks for the triple sheet and names the order; the cash orders bring no
        // message at all.
        EXPECT_EQ(messages.shown, c.tripleSheet ? tripleSheet : QStringList());
        EXPECT_FALSE(form->isVisible());
        // Limited to this order, because the cases before have left closing records in the same
        // table.
        EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM ywdzk WHERE \"业务单编号\" = ?", {order}).toInt(), 1);
        EXPECT_EQ(stateOf(c.board), RoomState::kBeingCleaned);
        EXPECT_EQ(QDir(folder.path()).entryList({"*.pdf"}).size(), c.printAnswer == MessageService::kYes ? 1 : 0);
    }
    // The second room of the first case; the loop checks just the room that was on the board.
    EXPECT_EQ(stateOf("102"), RoomState::kBeingCleaned);
}

} // namespace
