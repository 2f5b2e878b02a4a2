#include "common/tests/support/process_events.h"
#include "common/tests/support/table_rows.h"
#include "common/ui/detail_panel.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/board/shortfall_panel.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkin/check_in_form.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/board_rooms.h"
#include "frontdesk/stay/stay_values.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

// What the board and the shortfall panel show of an order after an in-house
// operation done with its real form, opened and closed from the main window.

namespace {

void click(QWidget *form, const char *button)
{
    QTest::mouseClick(form->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
}

// A desk open at 2026-12-17 9:30 with the billing rules 6/12/18 and a
// half day least, a waiter who inspects rooms, and clean rooms 301 and 302.
struct Desk : ShellFixture {
    Desk()
    {
        DbSession &s = db.session();
        s.exec("UPDATE ywdbh SET \"时间一\" = 6, \"时间二\" = 12, \"时间三\" = 18, \"计费天数\" = 0.5");
        AddRoom(s, QStringLiteral("301"), RoomState::kClean, QStringLiteral("标准间"), QStringLiteral("388"));
        AddRoom(s, QStringLiteral("302"), RoomState::kClean);
        AddRow(s, "czyglk", {{"用户名", "w1"}, {"姓名", "小王"}, {"权限", "服务员"}});
        // As a login leaves it.
        main->setClockCaptions();
        captions.setOperatorCaption(QStringLiteral("李明    "));
        main->ApplyOperatorRights(*OperatorRoles::DefaultFlags(OperatorRoles::kSystemAdmin));
        main->showAfterLogin();
    }

    // A cash order in house since 2026-12-16 14:00, each room at `price` a day.
    void checkedIn(const QString &guest, const QStringList &rooms, int price, int prepayment)
    {
        const QString holder = RoomHolder(QStringLiteral("WS01"), QStringLiteral("Form5"));
        CheckInInput in;
        in.name = guest;
        in.idType = QStringLiteral("身份证");
        in.idNumber = QStringLiteral("110101199001011234");
        in.sex = QStringLiteral("男");
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(prepayment);
        for (const QString &room : rooms) {
            AddRoom(db.session(), room, RoomState::kClean);
            EXPECT_TRUE(HoldRoom(db.session(), room, holder, HoldLeaseEnd(clock.now())));
            in.rooms.push_back({room, QStringLiteral("标准间"), Amount::fromInt(price), false, 1});
        }
        const CheckInResult r = ConfirmCheckIn(db.session(), in, holder, {"2026-12-16", "14:00:00", "前台开房员"});
        EXPECT_TRUE(r.confirmed) << r.message.toStdString();
    }

    // With the check-in form, into 301 at its price, as the board chose it.
    void checkInTo301(const QString &guest)
    {
        ASSERT_TRUE(board()->selectRoom(RoomState::kClean, QStringLiteral("301")));
        auto *form = static_cast<TForm5 *>(open("actCheckIn", "Form5"));
        ASSERT_NE(form, nullptr);
        form->findChild<QLineEdit *>(QStringLiteral("NameEdit"))->setText(guest);
        form->moveIn();
        messages.answers = {MessageService::kYes, MessageService::kNo};   // check in, no sheet
        form->confirm();
    }

    RoomBoard *board() const { return main->roomBoard(); }
    ShortfallPanel *panel() const { return main->shortfallPanel(); }
    const BoardOrder *order(const QString &guest) const
    {
        for (const BoardOrder &o : board()->snapshot().orders) {
            if (o.guest == guest)
                return &o;
        }
        return nullptr;
    }
    // Opens the command's form over the main window.
    QWidget *open(const char *action, const char *form)
    {
        main->command(QString::fromLatin1(action))->trigger();
        return ShownForm(form);
    }
    void waitForTheMainWindow()
    {
        ProcessEventsFor(200, [this] { return main->isEnabled(); });
        EXPECT_TRUE(main->isEnabled()) << qPrintable(messages.shown.join('|'));
    }
};

struct Operation {
    const char *name;
    std::function<void(Desk &)> before;   // the desk as the clerk found it
    bool panelShown;                      // the shortfall panel was open
    std::function<void(Desk &)> operate;  // with the form, which is closed after
    const char *guest;
    std::optional<int> prepayment;
    int charge;
    const char *shortfall;
};

} // namespace

TEST(InHouseFigures, EachOperationLeavesTheBoardShowingTheOrdersChargeNow)
{
    const Operation operations[] = {
        {"check-in", [](Desk &) {}, false, [](Desk &d) { d.checkInTo301(QStringLiteral("赵六")); },
         // Half a day at 388 so far: in at 9:30, seen at 9:30.
         "赵六", std::nullopt, 194, "否"},
        {"partial check-out", [](Desk &d) { d.checkedIn(QStringLiteral("王五"), {"201", "202"}, 350, 300); }, false,
         [](Desk &d) {
             ASSERT_TRUE(d.board()->selectRoom(RoomState::kOccupied, QStringLiteral("201")));
             QWidget *form = d.open("actCheckOut", "Form6");
             ASSERT_NE(form, nullptr);
             form->findChild<QComboBox *>(QStringLiteral("InspectorCombo"))->setCurrentIndex(1);
             click(form, "AddButton");
             d.messages.answers = {MessageService::kYes};
             click(form, "ConfirmButton");
         },
         // 201's day of 350 came out of the 300 paid; 202's day is left.
         "王五", -50, 350, "是"},
        {"top-up", [](Desk &d) { d.checkedIn(QStringLiteral("李四"), {"201"}, 350, 300); }, true,
         [](Desk &d) {
             QWidget *form = d.open("actTopUp", "Form14");
             ASSERT_NE(form, nullptr);
             form->findChild<QDoubleSpinBox *>(QStringLiteral("TopUpAmount"))->setValue(100);
             d.messages.answers = {MessageService::kYes, MessageService::kNo};
             click(form, "ConfirmTopUpButton");
         },
         "李四", 400, 350, "否"},
        {"room change at a new price", [](Desk &d) { d.checkedIn(QStringLiteral("孙七"), {"201"}, 100, 1000); }, false,
         [](Desk &d) {
             ASSERT_TRUE(d.board()->selectRoom(RoomState::kOccupied, QStringLiteral("201")));
             ASSERT_TRUE(d.board()->selectRoom(RoomState::kClean, QStringLiteral("302")));
             QWidget *form = d.open("actRoomChange", "Form12");
             ASSERT_NE(form, nullptr);
             form->findChild<QDoubleSpinBox *>(QStringLiteral("NewPriceBox"))->setValue(200);
             d.messages.answers = {MessageService::kYes};
             click(form, "ChangeButton");
             form->close();
         },
         "孙七", 1000, 200, "否"},
        {"check-in time corrected", [](Desk &d) { d.checkedIn(QStringLiteral("周八"), {"201"}, 100, 1000); }, false,
         [](Desk &d) {
             QWidget *form = d.open("actDataAdjustment", "Form45");
             ASSERT_NE(form, nullptr);
             auto *page = form->findChild<QWidget *>(QStringLiteral("StayTimePage"));
             form->findChild<QTabWidget *>()->setCurrentWidget(page);
             page->findChild<QLineEdit *>(QStringLiteral("InHouseCheckInDate"))->setText(QStringLiteral("2026-12-15"));
             click(page, "InHouseCheckInButton");
             form->close();
         },
         // In a day earlier: two days so far.
         "周八", 1000, 200, "否"},
    };
    for (const Operation &op : operations) {
        SCOPED_TRACE(op.name);
        Desk d;
        op.before(d);
        // The board as the clerk saw it: charges computed by a refresh.
        d.board()->refreshCommand();
        if (!op.panelShown)
            d.panel()->closeCheck();
        ASSERT_EQ(d.panel()->isVisible(), op.panelShown);
        d.messages.shown.clear();

        op.operate(d);
        d.waitForTheMainWindow();

        const BoardOrder *order = d.order(QString::fromUtf8(op.guest));
        ASSERT_NE(order, nullptr);
        if (op.prepayment) {
            EXPECT_EQ(order->prepayment, Amount::fromInt(*op.prepayment));
        }
        EXPECT_EQ(order->currentCharge, Amount::fromInt(op.charge));
        EXPECT_EQ(order->shortfall, QString::fromUtf8(op.shortfall));
        // The panel opens only where its entries say; open, it lists the
        // orders short now.
        EXPECT_EQ(d.panel()->isVisible(), op.panelShown);
        const std::vector<qint64> listed = d.panel()->listedOrders();
        const bool isListed = std::find(listed.begin(), listed.end(), order->order) != listed.end();
        EXPECT_EQ(isListed, op.panelShown && order->shortfall == QStringLiteral("是"));
    }
}

// The top-up form opened right after a check-in shows the new order's charge.
TEST(InHouseFigures, TheTopUpFormShowsTheChargeOfAnOrderJustCheckedIn)
{
    Desk d;
    d.checkInTo301(QStringLiteral("赵六"));
    d.waitForTheMainWindow();

    QWidget *topUp = d.open("actTopUp", "Form14");
    ASSERT_NE(topUp, nullptr);
    EXPECT_EQ(topUp->findChild<DetailPanel *>(QStringLiteral("TopUpOrderDetails"))->fieldText(8), QStringLiteral("194"))
        << "当前房费, the ninth field";
}
