#include "common/clock.h"
#include "common/message_service.h"
#include "common/money/amount.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/board/shortfall_panel.h"
#include "frontdesk/board/tests/board_mouse.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>

namespace {

using Orders = std::vector<qint64>;

// Five orders seen on 2026-12-17 09:30, each room billed one day (100) so
// far and two days (200) in the next period.
struct PanelFixture {
    PanelFixture()
    {
        DbSession &s = db.session();
        AddInHouseOrder(s, 501, "张伟", "现金", "50", {"101"});           // short now
        AddInHouseOrder(s, 502, "王芳", "现金", "100", {"102"});          // exactly covered, short next period
        AddInHouseOrder(s, 503, "李娜", "签单", "0", {"103"});            // not cash: never flagged
        AddInHouseOrder(s, 504, "刘洋", "现金", "300", {"104"});          // covered in both
        AddInHouseOrder(s, 505, "陈静", "现金", "150", {"105", "106"});   // two rooms, 200 now
        area.resize(1016, 460);
        area.show();
    }

    QString orderColumn(qint64 order, const char *column)
    {
        return db.session()
            .scalar(QString("SELECT \"%1\" FROM \"zzkrk\" WHERE \"业务单编号\" = ?").arg(column), {order})
            .toString();
    }
    Amount currentCharge(qint64 order) { return *Amount::parse(orderColumn(order, "当前房费")); }

    TestDatabase db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    QWidget area;
    StatusCaptions captions;
    ShortfallPanel panel{db.session(), messages, captions, clock, &area};
};

// The main window after an administrator's login.
struct WindowFixture : ShellFixture {
    WindowFixture() { addOperator("admin", "李明", "secret", OperatorRoles::kSystemAdmin); }

    bool login() { return ShellFixture::login("admin", "secret", LoginPath::Button); }
    ShortfallPanel *panel() const { return main->shortfallPanel(); }
    QString boardFlag(qint64 order) const
    {
        for (const BoardOrder &o : main->roomBoard()->snapshot().orders) {
            if (o.order == order)
                return o.shortfall;
        }
        return "(none)";
    }
    QString roomFlag(const char *room)
    {
        return db.session().scalar("SELECT \"费用不足\" FROM \"kfztk\" WHERE \"客房号\" = ?", {room}).toString();
    }
    QString orderFlag(qint64 order)
    {
        return db.session().scalar("SELECT \"费用不足\" FROM \"zzkrk\" WHERE \"业务单编号\" = ?", {order}).toString();
    }
    void setPrepaid(qint64 order, const char *amount)
    {
        db.session().exec("UPDATE \"zzkrk\" SET \"预收款\" = ? WHERE \"业务单编号\" = ?", {amount, order});
    }
};

} // namespace

TEST(ShortfallPanel, ListsTheShortCashOrdersWithTheirDetailsAndCoversItsArea)
{
    PanelFixture f;
    EXPECT_FALSE(f.panel.isVisible());

    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 505}));
    EXPECT_EQ(f.panel.tiles()->captionFor(1), "陈静");
    EXPECT_EQ(f.panel.geometry(), f.area.rect());

    const QStringList first = {"501", "张伟", "身份证", "330106198501010501", "浙江省杭州市西湖区", "现金", "50", "100"};
    for (int field = 0; field < first.size(); ++field)
        EXPECT_EQ(f.panel.detail()->fieldText(field), first[field]) << field;
    f.panel.tiles()->setCurrentRow(1);
    EXPECT_EQ(f.panel.detail()->fieldText(0), "505");
    EXPECT_EQ(f.panel.detail()->fieldText(7), "200");

    f.area.resize(900, 420);
    EXPECT_EQ(f.panel.geometry(), f.area.rect());
    EXPECT_TRUE(f.messages.shown.isEmpty());
}

TEST(ShortfallPanel, WithNoShortOrderItAppearsOnlyWhenAskedToAlways)
{
    PanelFixture f;
    f.db.session().exec("UPDATE \"zzkrk\" SET \"预收款\" = 1000");

    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    EXPECT_FALSE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.listedOrders().empty());
    EXPECT_EQ(f.panel.currentOrder(), 0);

    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::Always));
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.listedOrders().empty());
    EXPECT_EQ(f.panel.detail()->fieldText(0), "");
}

TEST(ShortfallPanel, NextPeriodButtonWarnsEarlyAndTheCloseButtonUndoesIt)
{
    PanelFixture f;
    QSignalSpy recomputed(&f.panel, &ShortfallPanel::chargesRecomputed);
    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    EXPECT_EQ(recomputed.count(), 0);
    EXPECT_EQ(f.panel.closeButton()->text(), "  关 闭 审 核 窗 口  &C");
    EXPECT_EQ(f.panel.nextPeriodButton()->text(), "    即将费用不足客人预审提醒");

    f.panel.nextPeriodButton()->click();
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 502, 505}));
    EXPECT_EQ(f.currentCharge(502), Amount::fromInt(200));   // the projection is stored
    EXPECT_EQ(f.orderColumn(503, "费用不足"), "否");
    EXPECT_EQ(recomputed.count(), 1);

    f.panel.closeButton()->click();
    EXPECT_FALSE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.listedOrders().empty());
    EXPECT_EQ(f.panel.detail()->fieldText(1), "");
    EXPECT_EQ(f.currentCharge(502), Amount::fromInt(100));
    EXPECT_EQ(f.orderColumn(502, "费用不足"), "否");
    EXPECT_EQ(f.orderColumn(501, "费用不足"), "是");
    EXPECT_EQ(recomputed.count(), 2);
}

TEST(ShortfallPanel, DoubleClicksRunTheirCommandOnlyWhenItIsEnabled)
{
    struct Case {
        bool topUpEnabled, addRoomEnabled;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
        PanelFixture f;
        QAction topUp, addRoom;
        topUp.setEnabled(c.topUpEnabled);
        addRoom.setEnabled(c.addRoomEnabled);
        QSignalSpy toppedUp(&topUp, &QAction::triggered), roomAdded(&addRoom, &QAction::triggered);
        f.panel.setCommands(&topUp, &addRoom);
        ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
        QSignalSpy selected(&f.panel, &ShortfallPanel::orderSelected);

        DoubleClickTile(f.panel.tiles(), 1);
        EXPECT_EQ(f.panel.currentOrder(), 505);
        EXPECT_EQ(toppedUp.count(), c.topUpEnabled ? 1 : 0);
        EXPECT_EQ(roomAdded.count(), 0);
        // The in-house list follows the tile before a form opens on it.
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(selected.last().first().toLongLong(), 505);

        for (int field : {0, 7}) {
            QLineEdit *text = f.panel.detail()->fieldEdit(field);
            DoubleClickAt(text, text->rect().center());
        }
        EXPECT_EQ(roomAdded.count(), c.addRoomEnabled ? 2 : 0);
        EXPECT_EQ(toppedUp.count(), c.topUpEnabled ? 1 : 0);
    }
}

TEST(ShortfallPanel, AFailedRecomputeShowsItsErrorAndLeavesThePanelAsItWas)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    f.db.session().exec("UPDATE \"krrzk\" SET \"开房日期\" = '2026-13-40' WHERE \"所开房间号\" = '104'");

    EXPECT_FALSE(f.panel.check(ChargeMode::NextPeriod, ShortfallPanel::Reveal::Always));
    EXPECT_EQ(f.messages.shown.size(), 1);
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 505}));

    f.panel.closeButton()->click();
    EXPECT_EQ(f.messages.shown.size(), 2);
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 505}));
}

TEST(ShortfallPanelInMainWindow, LoginAndRefreshShowItOnlyWhenAnOrderIsShort)
{
    WindowFixture f;
    AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "100", {"101"});
    ASSERT_TRUE(f.login());
    EXPECT_FALSE(f.panel()->isVisible());

    AddInHouseOrder(f.db.session(), 502, "王芳", "现金", "20", {"102"});
    f.main->command("actRefresh")->trigger();
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(f.panel()->listedOrders(), (Orders{502}));
    EXPECT_EQ(f.boardFlag(502), "是");

    // A re-login finds the order still short.
    f.panel()->closeButton()->click();
    EXPECT_FALSE(f.panel()->isVisible());
    ASSERT_TRUE(f.login());
    EXPECT_TRUE(f.panel()->isVisible());
    EXPECT_EQ(f.panel()->listedOrders(), (Orders{502}));

    // Topped up: the board's own refresh entries re-list as well.
    f.setPrepaid(502, "500");
    f.main->roomBoard()->refreshCommand();
    EXPECT_TRUE(f.panel()->listedOrders().empty());
    EXPECT_EQ(f.boardFlag(502), "否");
    EXPECT_TRUE(f.messages.shown.isEmpty()) << f.messages.shown.join(" | ").toStdString();
}

TEST(ShortfallPanelInMainWindow, AFailedRecomputeLeavesTheShortfallFlagsAsTheyWere)
{
    const struct {
        const char *name;
        std::function<void(WindowFixture &)> run;
    } paths[] = {
        {"refresh", [](WindowFixture &f) { f.main->roomBoard()->refreshCommand(); }},
        {"login", [](WindowFixture &f) { EXPECT_TRUE(f.login()); }},
    };
    for (const auto &p : paths) {
        WindowFixture f;
        AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "100", {"101"});
        AddInHouseOrder(f.db.session(), 502, "王芳", "现金", "20", {"102"});
        ASSERT_TRUE(f.login());
        ASSERT_EQ(f.roomFlag("102"), "是");
        // An unreadable stay makes the next recompute fail.
        f.db.session().exec("UPDATE \"krrzk\" SET \"开房日期\" = '2026-13-40' WHERE \"所开房间号\" = '101'");

        p.run(f);
        EXPECT_EQ(f.messages.shown.size(), 1) << p.name;
        EXPECT_EQ(f.roomFlag("102"), "是") << p.name;
        EXPECT_EQ(f.orderFlag(502), "是") << p.name;
        EXPECT_EQ(f.roomFlag("101"), "否") << p.name;
        EXPECT_EQ(f.boardFlag(502), "是") << p.name;
    }
}

TEST(ShortfallPanelInMainWindow, MenuEntriesShowThePanelWhenTheirRightIsGranted)
{
    const std::pair<const char *, int> entries[] = {{"actPrepaymentCheck", 7}, {"actShortfallGuests", 18}};
    for (const auto &[action, flag] : entries) {
        WindowFixture f;
        AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "100", {"101"});
        ASSERT_TRUE(f.login());
        ASSERT_FALSE(f.panel()->isVisible());

        // Shown even when no order is short.
        f.main->command(action)->trigger();
        EXPECT_TRUE(f.panel()->isVisible()) << action;
        EXPECT_TRUE(f.panel()->listedOrders().empty()) << action;
        f.panel()->closeButton()->click();

        // The charges are recomputed and the board shows the new flag.
        f.setPrepaid(501, "60");
        f.main->command(action)->trigger();
        EXPECT_EQ(f.panel()->listedOrders(), (Orders{501})) << action;
        EXPECT_EQ(f.boardFlag(501), "是") << action;
        f.panel()->closeButton()->click();

        OperatorRoles::Flags flags;
        flags.fill(true);
        flags[flag - 1] = false;
        f.main->ApplyOperatorRights(flags);
        f.main->command(action)->trigger();
        EXPECT_FALSE(f.panel()->isVisible()) << action;
    }
}

TEST(ShortfallPanelInMainWindow, NextPeriodWarningReachesTheBoard)
{
    WindowFixture f;
    AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "100", {"101"});
    AddInHouseOrder(f.db.session(), 502, "王芳", "现金", "20", {"102"});
    ASSERT_TRUE(f.login());
    f.panel()->nextPeriodButton()->click();
    EXPECT_EQ(f.panel()->listedOrders(), (Orders{501, 502}));
    EXPECT_EQ(f.boardFlag(501), "是");

    f.panel()->closeButton()->click();
    EXPECT_FALSE(f.panel()->isVisible());
    EXPECT_EQ(f.boardFlag(501), "否");
}

TEST(ShortfallPanelInMainWindow, DoubleClicksOpenTopUpAndAddRoomOnThatOrderWhenAllowed)
{
    WindowFixture f;
    AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "50", {"101"});
    AddInHouseOrder(f.db.session(), 504, "刘洋", "现金", "300", {"104"});
    AddInHouseOrder(f.db.session(), 505, "陈静", "现金", "150", {"105", "106"});
    QStringList opened;
    for (const char *action : {"actTopUp", "actAddRoom"}) {
        f.main->setCommandOpener(action, [&f, &opened, action] {
            opened << QString("%1 %2").arg(action).arg(f.main->roomBoard()->currentOrder());
        });
    }
    ASSERT_TRUE(f.login());
    ASSERT_EQ(f.panel()->listedOrders(), (Orders{501, 505}));

    DoubleClickTile(f.panel()->tiles(), 1);
    QLineEdit *text = f.panel()->detail()->fieldEdit(2);
    DoubleClickAt(text, text->rect().center());
    EXPECT_EQ(opened, QStringList({"actTopUp 505", "actAddRoom 505"}));

    // Without the rights a4 and a5 the double-clicks do nothing.
    OperatorRoles::Flags flags;
    flags.fill(true);
    flags[3] = flags[4] = false;
    f.main->ApplyOperatorRights(flags);
    DoubleClickTile(f.panel()->tiles(), 0);
    DoubleClickAt(text, text->rect().center());
    EXPECT_EQ(opened.size(), 2);
}

TEST(BusinessNow, ReadsTheCaptionsAndFallsBackToTheClockOnlyWithoutADateTime)
{
    const QDateTime clockTime = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(9, 30, 0));
    const struct {
        const char *date;
        const char *time;
        QDateTime expected;
    } cases[] = {
        {"2026-12-18", "19:05:07", TextFormats::naiveDateTime(QDate(2026, 12, 18), QTime(19, 5, 7))},
        {"2026-1-2", "0:00:00", TextFormats::naiveDateTime(QDate(2026, 1, 2), QTime(0, 0, 0))},
        {"", "", clockTime},               // before the first login
        {"2026-12-18", "", clockTime},
        {" ", "19:05:07", clockTime},
        {"2026-13-40", "19:05:07", clockTime},
    };
    FixedClock clock(clockTime);
    for (const auto &c : cases) {
        StatusCaptions captions;
        captions.setDate(c.date);
        captions.setTime(c.time);
        EXPECT_EQ(BusinessNow(captions, clock), c.expected) << c.date << " " << c.time;
    }
}

TEST(ShortfallPanel, RecomputesChargeUpToTheCaptionsNotTheClock)
{
    // The clock stays at 2026-12-17 09:30 (one day, 100 a room); the
    // captions say 13:00, when half a day more is due.
    const struct {
        const char *name;
        std::function<void(PanelFixture &)> run;
        Amount charge502;
        Orders listed;
    } entries[] = {
        {"check", [](PanelFixture &f) { f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::Always); },
         Amount::fromInt(150), Orders{501, 502, 505}},
        {"next period button", [](PanelFixture &f) { f.panel.nextPeriodButton()->click(); }, Amount::fromInt(250),
         Orders{501, 502, 505}},
        {"close button", [](PanelFixture &f) { f.panel.closeButton()->click(); }, Amount::fromInt(150), Orders{}},
    };
    for (const auto &e : entries) {
        PanelFixture f;
        f.captions.setDate("2026-12-17");
        f.captions.setTime("13:00:00");
        e.run(f);
        EXPECT_EQ(f.currentCharge(502), e.charge502) << e.name;
        EXPECT_EQ(f.orderColumn(502, "费用不足"), "是") << e.name;
        EXPECT_EQ(f.panel.listedOrders(), e.listed) << e.name;
        EXPECT_TRUE(f.messages.shown.isEmpty()) << e.name;
    }
}

TEST(ShortfallPanelInMainWindow, RefreshChargesUpToTheCaptionsTime)
{
    WindowFixture f;
    AddInHouseOrder(f.db.session(), 502, "王芳", "现金", "100", {"102"});
    ASSERT_TRUE(f.login());
    ASSERT_EQ(f.boardFlag(502), "否");

    // The captions run ahead of the computer clock (as after a clock
    // correction); the board charges by the captions.
    f.captions.setTime("13:00:00");
    f.main->command("actRefresh")->trigger();
    EXPECT_EQ(f.boardFlag(502), "是");
    EXPECT_EQ(f.roomFlag("102"), "是");
    EXPECT_EQ(f.panel()->listedOrders(), (Orders{502}));
}
