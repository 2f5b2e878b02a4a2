/*
 * Tests the front desk's main window: which commands the permission flags switch, what the
 * commands open, and how the window guards closing and a second start. A typical test applies
 * rights or logs in, seeds rooms and orders, reloads the room board, triggers a command and finds
 * the form among the application's top-level widgets by object name. A form opened by a command
 * leaves the main window disabled until it closes; some forms hand control back through the event
 * loop, so ProcessEventsFor often follows close(). The single-instance tests work without the
 * fixture and claim a unique title.
 */
#include "common/tests/support/process_events.h"
#include "common/ui/single_instance.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/app/desk_timers.h"
#include "frontdesk/app/front_desk_program.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/cashdesk/handover_form.h"
#include "frontdesk/checkin/check_in_form.h"
#include "frontdesk/checkout/check_out_form.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/tests/board_rooms.h"
#include "frontdesk/goods/goods_order_form.h"
#include "frontdesk/inhouse/add_room_form.h"
#include "frontdesk/inhouse/guest_edit_form.h"
#include "frontdesk/inhouse/room_change_form.h"
#include "frontdesk/inhouse/top_up_form.h"
#include "frontdesk/queries/log_queries.h"
#include "frontdesk/queries/sales_queries.h"
#include "frontdesk/queries/stay_queries.h"
#include "frontdesk/settings/room_settings.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QWindow>
#include <gtest/gtest.h>

using namespace OperatorRoles;

namespace {

// The menu entry under a top menu, found by the captions a person sees.
QAction *menuEntry(TForm1 &window, const QString &menu, const QString &entry)
{
    // Captions are compared whole, including their padding spaces and the & of the shortcut key. A
    // caption that is not found gives nullptr, so callers assert before they rely on the result.
    for (QAction *top : window.menuBar()->actions()) {
        // A top-level action may have no menu attached; it is skipped before its menu is used.
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions()) {
            if (a->text() == entry)
                return a;
        }
    }
    return nullptr;
}

// The flag number counts from 1, while Flags is indexed from 0. Several rows may share a flag:
// flag 30 switches nine log entries. Flags 31 and 42 have no row.
struct Governed {
    int flag;
    const char *menu;
    const char *entry;
};

// Which entry each permission flag switches.
const Governed kGoverned[] = {
    {1, "前台接待 &A", "  入  住    "}, {2, "前台接待 &A", "  退  房    "}, {3, "前台接待 &A", "  换  房    "},
    {4, "前台接待 &A", "  加  房    "}, {5, "前台接待 &A", "  续  费    "}, {6, "日常业务 &R", "预订管理    "},
    {7, "日常业务 &R", "客人预付费审核"}, {8, "日常业务 &R", "商品消费点单"}, {9, "现金＆财务 &X", "费用追加"},
    {10, "账务核销 &Z", "呆账查询核销"}, {11, "账务核销 &Z", "挂账查询核销"}, {12, "账务核销 &Z", "签单查询核销"},
    {13, "现金＆财务 &X", "签单呆账挂账核销统计报表"}, {14, "现金＆财务 &X", "交接班    "},
    {15, "现金＆财务 &X", " 缴 款 "}, {16, "现金＆财务 &X", "前台现金收支记录"}, {17, "现金＆财务 &X", "入住结算报表"},
    {18, "查询统计 &F", "费用不足客人"}, {19, "查询统计 &F", "在住客人列表"}, {20, "查询统计 &F", "入住记录查询"},
    {21, "查询统计 &F", "退房记录查询"}, {22, "查询统计 &F", "业务单查询"}, {23, "查询统计 &F", "房间商品消费查询"},
    {24, "查询统计 &F", "日营业统计"}, {25, "查询统计 &F", "月营业统计"}, {26, "查询统计 &F", "年度营业统计"},
    {27, "票据＆房卡 &P", "结账单  补打印"}, {28, "票据＆房卡 &P", "入住单  补打印  "}, {29, "操作记录 &L", "缴款记录"},
    {30, "操作记录 &L", "登录记录"}, {30, "操作记录 &L", "预订历史记录"}, {30, "操作记录 &L", "交接班记录"},
    {30, "操作记录 &L", "换房历史记录"}, {30, "操作记录 &L", "客人续费记录"}, {30, "操作记录 &L", "票据补打印记录"},
    {30, "操作记录 &L", "房间费用追加记录"}, {30, "操作记录 &L", "房费改动记录"}, {30, "操作记录 &L", "数据调整记录"},
    {32, "系统设置 &S", "基础数据设置"}, {33, "系统设置 &S", "客房设置"}, {34, "系统设置 &S", "客房商品管理"},
    {35, "系统设置 &S", "客房易损物品设置"}, {36, "系统设置 &S", "签单单位设置"}, {37, "调整审核 &T", "营业性数据调整"},
    {38, "系统设置 &S", "密码修改"}, {39, "调整审核 &T", "营业审核"}, {40, "系统设置 &S", "房间类型设置"},
    {41, "系统设置 &S", "IC门锁接口设置"},
};

// Entries that must stay enabled whatever flags are set. An entry that gets a flag of its own has
// to move from here to the table above.
const std::pair<const char *, const char *> kUngoverned[] = {
    {"日常业务 &R", "前台商品销售"}, {"日常业务 &R", "今日抵店预订客人"}, {"查询统计 &F", "历史客人资料"},
    {"查询统计 &F", "前台商品销售查询"}, {"查询统计 &F", "清洁房间记录查询"}, {"查询统计 &F", "商品入库记录查询"},
    {"票据＆房卡 &P", "续住＆补刷卡"}, {"票据＆房卡 &P", "清空    卡"}, {"票据＆房卡 &P", "查看    卡"},
    {"操作记录 &L", "房卡补刷记录"}, {"操作记录 &L", "时间调整记录"}, {"系统设置 &S", "前台商品管理"},
    {"系统设置 &S", "话费计费接口设置"}, {"退出系统 &Q", "重新登录"}, {"退出系统 &Q", "关闭系统"},
};

// Lets the event loop run while the message is up, as a real box does.
class WaitingMessages : public ScriptedMessages {
public:
    // Must be set before the message is shown, since calling an empty std::function throws.
    std::function<void()> whileShown;
    void information(const QString &text) override
    {
        // Recorded first, so the text already counts as shown while the hook runs.
        ScriptedMessages::information(text);
        whileShown();
    }
};

} // namespace

TEST(ApplyOperatorRights, EachFlagSwitchesItsEntriesOnly)
{
    ShellFixture f;
    // Checks the table against the real menus first, because the loops below use the found actions
    // without a null check.
    for (const Governed &g : kGoverned)
        ASSERT_NE(menuEntry(*f.main, g.menu, g.entry), nullptr) << g.entry;

    // With a single flag set, its own entries must be on and all other governed ones off. For flag
    // 30 that means nine entries on; for flags 31 and 42, which no row names, all governed entries
    // are off.
    for (int flag = 1; flag <= kFlagCount; ++flag) {
        Flags flags{};
        // Flag 1 lives at index 0.
        flags[flag - 1] = true;
        f.main->ApplyOperatorRights(flags);
        for (const Governed &g : kGoverned)
            EXPECT_EQ(menuEntry(*f.main, g.menu, g.entry)->isEnabled(), g.flag == flag) << "a" << flag << " " << g.entry;
        // Checked under each flag in turn, so an ungoverned entry wired to some flag by mistake
        // would fail in all the other rounds.
        for (const auto &[menu, entry] : kUngoverned)
            EXPECT_TRUE(menuEntry(*f.main, menu, entry)->isEnabled()) << entry;
    }
}

TEST(ApplyOperatorRights, ButtonsShareTheirCommandsState)
{
    ShellFixture f;
    // A child of a disabled window reports itself disabled too. Without this the buttons would
    // read as off whatever the rights say.
    f.main->setEnabled(true);
    Flags flags = *DefaultFlags(kManager);   // no check-in, no shift handover
    f.main->ApplyOperatorRights(flags);
    EXPECT_FALSE(f.main->findChild<QToolButton *>("tool_actCheckIn")->isEnabled());
    EXPECT_FALSE(f.main->findChild<QToolButton *>("tool_actShiftHandover")->isEnabled());
    EXPECT_TRUE(f.main->findChild<QToolButton *>("tool_actReservations")->isEnabled());
    EXPECT_TRUE(f.main->findChild<QToolButton *>("tool_actRefresh")->isEnabled());
    EXPECT_FALSE(f.main->findChild<QWidget *>("side_actAddRoom")->isEnabled());
    EXPECT_TRUE(f.main->findChild<QWidget *>("side_actGoodsSale")->isEnabled());

    // Rights are applied a second time on the same window: what the manager's flags switched off
    // has to come back on.
    f.main->ApplyOperatorRights(*DefaultFlags(kOperator));
    EXPECT_TRUE(f.main->findChild<QToolButton *>("tool_actCheckIn")->isEnabled());
    EXPECT_TRUE(f.main->findChild<QWidget *>("side_actAddRoom")->isEnabled());
}

TEST(ApplyOperatorRights, CashPanelFollowsFlag42)
{
    ShellFixture f;
    Flags flags{};
    f.main->ApplyOperatorRights(flags);
    // isHidden() tells the panel's own state. isVisible() would be false in both halves of this
    // test, as the main window has not been shown.
    EXPECT_TRUE(f.main->findChild<QWidget *>("cashPanel")->isHidden());
    // Index 41 holds flag 42.
    flags[41] = true;
    f.main->ApplyOperatorRights(flags);
    EXPECT_FALSE(f.main->findChild<QWidget *>("cashPanel")->isHidden());
}

TEST(MainWindow, CloseAsksFirst)
{
    ShellFixture f;
    f.messages.answers = {MessageService::kNo};
    // An event starts out accepted, so the refusal shows only if the window ignores it explicitly
    // after the answer No.
    QCloseEvent keep;
    QApplication::sendEvent(f.main.get(), &keep);
    EXPECT_FALSE(keep.isAccepted());
    EXPECT_EQ(f.messages.asked, QStringList{"确定退出客房管理系统?"});

    f.messages.answers = {MessageService::kYes};
    QCloseEvent end;
    QApplication::sendEvent(f.main.get(), &end);
    EXPECT_TRUE(end.isAccepted());
}

TEST(MainWindow, SecondStartIsRefusedWithTheMessage)
{
    // The random suffix keeps the claim apart from a running copy of the program and from other
    // test runs, which could otherwise hold the same title and make the first claim fail.
    const QString title = TForm1::kTitle + QUuid::createUuid().toString();
    SingleInstance first(title);
    ScriptedMessages firstMessages;
    ASSERT_TRUE(ClaimSingleInstance(first, firstMessages, kAlreadyRunning));
    EXPECT_TRUE(firstMessages.shown.isEmpty());

    SingleInstance second(title);
    ScriptedMessages secondMessages;
    // The first object still holds the title while the second one tries, so the claim must fail
    // and the reason must be shown.
    EXPECT_FALSE(ClaimSingleInstance(second, secondMessages, kAlreadyRunning));
    EXPECT_EQ(secondMessages.shown, QStringList{"酒店客房管理系统已经在运行,不能同时启动两次!"});
}

TEST(MainWindow, SecondStartBringsTheFirstForwardOnlyAfterItsMessage)
{
    const QString title = TForm1::kTitle + QUuid::createUuid().toString();
    SingleInstance first(title);
    ASSERT_TRUE(first.claim());
    int activations = 0;
    // Counts the requests that reach the first copy. They arrive through the event loop, so the
    // count can change only while events are processed.
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    // The first copy's on-top windows, brought forward while the message is
    // up, would cover it.
    SingleInstance second(title);
    WaitingMessages messages;
    // Starts at -1 so that a hook that never ran cannot pass for "no activation during the
    // message".
    int duringMessage = -1;
    messages.whileShown = [&] {
        // Gives a request sent too early 300 ms to arrive while the message is still up.
        ProcessEventsFor(300);
        duringMessage = activations;
    };
    EXPECT_FALSE(ClaimSingleInstance(second, messages, kAlreadyRunning));
    EXPECT_EQ(messages.shown, QStringList{kAlreadyRunning});
    EXPECT_EQ(duringMessage, 0);
    // Now the request is due. The wait ends as soon as it arrives and gives up after three
    // seconds; the check after it also rules out a second request.
    ProcessEventsFor(3000, [&] { return activations > 0; });
    EXPECT_EQ(activations, 1);
}

TEST(MainWindow, SecondStartMessageShowsAboveEveryWindow)
{
    const QString title = TForm1::kTitle + QUuid::createUuid().toString();
    SingleInstance first(title);
    ASSERT_TRUE(first.claim());
    // Like the login window: kept on top, and the active window.
    QWidget login;
    login.setWindowFlag(Qt::WindowStaysOnTopHint);
    login.show();
    login.activateWindow();

    // The box exists only while the claim below is blocked, so its state is copied here and
    // checked once the call has returned.
    struct {
        bool found = false;
        QString text;
        bool onTop = false;
        bool windowOnTop = false;
        bool active = false;
        bool modal = false;
    } seen;
    // At 20 ms a look, about one second is allowed for activation. After that the state is
    // recorded as it is, so a box that never becomes active fails a check and does not hang the
    // test.
    int waitedForActivation = 0;
    // A modal box runs its own event loop, and the claim does not return before the box closes. A
    // timer still fires inside that loop, so it can inspect the box and close it.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && qobject_cast<QMessageBox *>(window))
                box = static_cast<QMessageBox *>(window);
        }
        if (!box)
            return;
        // Activation reaches the box a moment after it shows.
        if (QApplication::activeWindow() != box && ++waitedForActivation < 50)
            return;
        seen.found = true;
        seen.text = box->text();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Read from the window handle as well as from the widget, because the flags of the
        // underlying window decide how the box is stacked on the screen.
        seen.windowOnTop = box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        seen.active = QApplication::activeWindow() == box;
        seen.modal = QApplication::activeModalWidget() == box;
        look.stop();
        // Ends the box's event loop. Without the click the claim would wait forever.
        box->buttons().first()->click();
    });
    look.start();

    SingleInstance second(title);
    // Real message boxes here, not scripted ones, with the on-top window as their parent.
    WidgetMessages messages(&login);
    EXPECT_FALSE(ClaimSingleInstance(second, messages, kAlreadyRunning));
    // When the timer never met a box the other fields hold just their defaults, so the test stops
    // here.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, kAlreadyRunning);
    EXPECT_TRUE(seen.onTop);
    EXPECT_TRUE(seen.windowOnTop);
    EXPECT_TRUE(seen.active);
    EXPECT_TRUE(seen.modal);
}

TEST(MainWindow, CommandsNeedingRoomsAreRefusedWithTheirMessage)
{
    struct Case {
        const char *action;
        const char *refusal;
    };
    const Case cases[] = {
        {"actCheckIn", "当前系统中已无清洁房间,不能使用开房入住功能!"},
        {"actCheckOut", "当前无在住客人,不能使用退房功能!"},
        {"actRoomChange", "当前无在住房间,不能使用换房功能!"},
        {"actAddRoom", "当前无在住客人,不能使用加房功能!"},
        {"actGoodsOrder", "当前无在住客人,不能使用商品点单功能!"},
        {"actInHouseList", "当前无在住客人,不能使用在住客人查询功能!"},
    };
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    // With no clean room check-in is refused, and with no occupied room the other five commands
    // are.
    AddRoom(f.db.session(), "101", "维修中");   // a room, but in neither state
    for (const Case &c : cases) {
        f.messages.shown.clear();
        f.main->command(c.action)->trigger();
        EXPECT_EQ(f.messages.shown, QStringList{QString::fromUtf8(c.refusal)}) << c.action;
    }

    // With a clean and an occupied room every command goes on to its form.
    AddRoom(f.db.session(), "102", "清洁");
    AddRoom(f.db.session(), "103", "有客");
    QStringList opened;
    // Replaces the step that would open the form, so a command that gets past its room check
    // leaves its name and opens nothing. The captured case stays valid because the array outlives
    // the loop.
    for (const Case &c : cases)
        f.main->setCommandOpener(c.action, [&opened, &c] { opened << c.action; });
    f.messages.shown.clear();
    for (const Case &c : cases)
        f.main->command(c.action)->trigger();
    EXPECT_TRUE(f.messages.shown.isEmpty());
    // Six commands triggered, six names recorded: none was stopped by a refusal.
    EXPECT_EQ(opened.size(), std::size(cases));
}

TEST(MainWindow, NothingIsAllowedBeforeTheFirstLogin)
{
    ShellFixture f;
    // Takes the disabled window out of the picture, so the toolbar button's state comes from its
    // command alone.
    f.main->setEnabled(true);
    for (const Governed &g : kGoverned)
        EXPECT_FALSE(menuEntry(*f.main, g.menu, g.entry)->isEnabled()) << g.entry;
    EXPECT_FALSE(f.main->findChild<QToolButton *>("tool_actCheckIn")->isEnabled());
    EXPECT_TRUE(f.main->findChild<QWidget *>("cashPanel")->isHidden());
}

TEST(MainWindow, SendToTrayHidesTheWindowOnlyWhileATrayIconIsShown)
{
    ShellFixture f;
    f.addOperator("admin", "李明", "secret", kSystemAdmin);
    ASSERT_TRUE(f.login("admin", "secret", LoginPath::Button));
    auto *button = f.main->menuBar()->findChild<QToolButton *>("sendToTray");

    // Whether there is a tray depends on the desktop the test runs on, so both outcomes have their
    // own expectations.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No tray to come back from: no button, and the window stays.
        EXPECT_EQ(button, nullptr);
        EXPECT_FALSE(f.main->sendToTray());
        EXPECT_TRUE(f.main->isVisible());
        return;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(f.main->menuBar()->cornerWidget(Qt::TopRightCorner), button);
    EXPECT_EQ(button->toolTip(), "最小化到托盘");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The button has to do the same as calling sendToTray() directly.
    button->click();
    EXPECT_FALSE(f.main->isVisible());

    // While the login window is up there is no tray icon to return by.
    f.main->showNormal();
    f.main->prepareForLogin();
    f.main->show();
    // The window was shown again by hand just before, so a call that hid it without an icon to
    // return by would be noticed in the next check.
    EXPECT_FALSE(f.main->sendToTray());
    EXPECT_TRUE(f.main->isVisible());
}

namespace {

// Finds hidden forms as well as visible ones. A size of 1 therefore says that one such form
// exists, not that it is on the screen; visibility has to be checked separately.
QList<QWidget *> topLevels(const char *objectName)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(objectName))
            found << w;
    return found;
}

} // namespace

TEST(MainWindow, SettingsAndReservationFormsOpenOverTheDisabledWindow)
{
    const struct {
        const char *action;
        const char *form;
    } cases[] = {
        {"actSigningUnits", "Form11"},  {"actRooms", "RoomSettingsForm"}, {"actRoomTypes", "RoomTypeForm"},
        {"actReservations", "Form15"},  {"actReservationReminder", "Form60"}, {"actLockSettings", "Form62"},
        {"actRoomGoods", "RoomGoodsForm"}, {"actDeskGoods", "DeskGoodsForm"}, {"actBreakables", "BreakablesForm"},
        {"actGoodsSale", "Form71"},     {"actCleaningQuery", "Form69"},    {"actBasicSettings", "Form53"},
        {"actPhoneBilling", "PhoneBillingForm"},
    };
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // No login has taken place in this fixture, so the window is enabled by hand. That makes
        // the disabled state checked below the work of the opened form.
        f.main->setEnabled(true);
        f.main->command(c.action)->trigger();
        ASSERT_EQ(topLevels(c.form).size(), 1);
        QWidget *form = topLevels(c.form).first();
        EXPECT_TRUE(form->isVisible());
        // Disabling a widget disables its children as well, so a form owned by the main window
        // could become unusable along with it.
        EXPECT_TRUE(form->isEnabled()) << "the form is usable while the main window is not";
        EXPECT_FALSE(f.main->isEnabled());
        form->close();
        // These forms give the window back within close() itself, so no events are processed
        // before the check.
        EXPECT_TRUE(f.main->isEnabled());
        f.main->command(c.action)->trigger();
        EXPECT_EQ(topLevels(c.form).size(), 1) << "one form, shown again";
        form->close();
    }
    // A command that was refused would have left its message here.
    EXPECT_TRUE(f.messages.shown.isEmpty()) << f.messages.shown.join('\n').toStdString();
}

TEST(MainWindow, ClosingTheRoomFormShowsItsRoomsOnTheBoard)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    f.main->command("actRooms")->trigger();
    ASSERT_EQ(topLevels("RoomSettingsForm").size(), 1);
    // The type is saved before the room, which refers to it by name.
    ASSERT_TRUE(SaveRoomType(f.db.session(), RoomType{0, QStringLiteral("标准间"), Amount::fromInt(120), Amount::fromInt(30)})
                    .added);
    RoomInput room{QStringLiteral("101"), QStringLiteral("标准间"), Amount::fromInt(120), Amount::fromInt(30),
                   QStringLiteral("清洁"), QStringLiteral("101"), QString(), Amount()};
    ASSERT_FALSE(SaveRoom(f.db.session(), room).refusal);
    // The room is in the database but the board has not been told. The empty grid here makes the
    // one row after the close the effect of the close.
    EXPECT_TRUE(f.main->roomBoard()->roomGrid(QStringLiteral("清洁"))->model()->rowCount() == 0);
    topLevels("RoomSettingsForm").first()->close();
    EXPECT_EQ(f.main->roomBoard()->roomGrid(QStringLiteral("清洁"))->model()->rowCount(), 1);
}

TEST(MainWindow, LoginOpensTheReminderBesideAUsableMainWindow)
{
    ShellFixture f;
    f.addOperator("wang", "王", "pw", kSystemAdmin);
    ASSERT_TRUE(f.login("wang", "pw", LoginPath::Button));
    ASSERT_EQ(topLevels("Form60").size(), 1);
    QWidget *reminder = topLevels("Form60").first();
    EXPECT_TRUE(reminder->isVisible());
    // Opened by the login, the reminder leaves the main window usable. Opened from its menu
    // command, the same form disables it.
    EXPECT_TRUE(f.main->isEnabled());

    // Logging in again hides it while the login window is up, and opens it anew.
    f.loginWindow->show();
    EXPECT_FALSE(reminder->isVisible());
    ASSERT_TRUE(f.login("wang", "pw", LoginPath::Button));
    // The same pointer is checked again, so the second login must show the existing form; deleting
    // and rebuilding it would leave the pointer dangling.
    EXPECT_TRUE(reminder->isVisible());
    reminder->close();
}

TEST(MainWindow, DoubleClickOnACleanRoomChecksInThatRoomAndARefreshKeepsItsHold)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    for (const char *room : {"101", "102", "103"})
        AddRoom(f.db.session(), room, QStringLiteral("清洁"));
    f.main->roomBoard()->reload();
    TileGrid *board = f.main->roomBoard()->roomGrid(QStringLiteral("清洁"));
    // Row 1 is the second of the three rooms, 102. A form that simply took the first clean room
    // would fill in 101.
    board->setCurrentRow(1);
    // Emits the signal of a double click on the tile directly, without simulating the mouse.
    emit board->tileActivated(1);
    ASSERT_EQ(topLevels("Form5").size(), 1);
    auto *form = static_cast<TForm5 *>(topLevels("Form5").first());
    EXPECT_TRUE(form->isVisible());
    form->moveIn();
    // Asserted because front() on an empty list is undefined.
    ASSERT_EQ(form->workList().rooms().size(), 1u);
    EXPECT_EQ(form->workList().rooms().front().room, "102");

    // The board's own refresh while the form is open leaves its room held.
    f.main->roomBoard()->refreshRoomBoard();
    // The board's refresh also frees holds whose lease has run out, so it must recognise this one
    // as still in use.
    EXPECT_EQ(RoomStateOf(f.db.session(), "102"), QStringLiteral("开房中"));

    // Closing a form that still holds a room needs a Yes, which must be ready before close() runs.
    // The room then returns to the clean ones.
    f.messages.answers = {MessageService::kYes};
    form->close();
    EXPECT_EQ(RoomStateOf(f.db.session(), "102"), QStringLiteral("清洁"));
    EXPECT_TRUE(f.main->isEnabled());
    EXPECT_EQ(board->model()->rowCount(), 3);
}

// Desk A's open form keeps its room while the 5 s tick renews the lease;
// once A stops ticking (it crashed), desk B's refresh frees the room after
// the lease ran out, not before. For each form that holds rooms.
TEST(MainWindow, TheFiveSecondTickKeepsTheOpenFormsRoomsUntilTheDeskStops)
{
    // The two forms share no type with moveIn(), so each row brings its own cast. The cast is
    // sound only while the object name belongs to the class it names.
    const struct {
        const char *name;
        const char *command;
        const char *form;
        std::function<void(QWidget *)> moveIn;
    } forms[] = {
        {"check-in", "actCheckIn", "Form5", [](QWidget *w) { static_cast<TForm5 *>(w)->moveIn(); }},
        {"add room", "actAddRoom", "Form13", [](QWidget *w) { static_cast<TForm13 *>(w)->moveIn(); }},
    };
    for (const auto &c : forms) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
        // Adding a room needs a guest in house, hence the order on 101. Room 102 is the one clean
        // room, so it is the one both forms hold.
        AddInHouseOrder(f.db.session(), 10001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                        {QStringLiteral("101")});
        AddRoom(f.db.session(), QStringLiteral("102"), QStringLiteral("清洁"));
        f.main->roomBoard()->reload();
        f.main->command(c.command)->trigger();
        ASSERT_EQ(topLevels(c.form).size(), 1);
        QWidget *form = topLevels(c.form).first();
        c.moveIn(form);
        ASSERT_EQ(RoomStateOf(f.db.session(), QStringLiteral("102")), QStringLiteral("开房中"));

        // A session of its own on the same database, so desk B sees what desk A has stored and
        // nothing of its memory.
        auto deskB = f.db.openSession();
        const auto refreshOnB = [&] {
            // The refresh gets its time from the fixture's clock, so the lease runs out when the
            // test moves that clock and not by waiting.
            RefreshRoomBoard(*deskB, {QStringLiteral("WS02"), {}, f.clock.now()});
            return RoomStateOf(*deskB, QStringLiteral("102"));
        };
        // Each round stops one second short of the lease and then ticks. For a lease of L seconds
        // three rounds take 3L - 3, longer than one lease, so the room stays held only if each
        // tick renews it.
        for (int tick = 0; tick < 3; ++tick) {
            f.clock.advanceSeconds(kHoldLeaseSeconds - 1);
            f.main->deskTimers()->fiveSecondTick();
            EXPECT_EQ(refreshOnB(), QStringLiteral("开房中")) << "after tick " << tick;
        }
        // No tick from here on. At exactly the lease's length after the last renewal the hold
        // still counts; one second later the refresh frees the room.
        f.clock.advanceSeconds(kHoldLeaseSeconds);
        EXPECT_EQ(refreshOnB(), QStringLiteral("开房中"));
        f.clock.advanceSeconds(1);
        EXPECT_EQ(refreshOnB(), QStringLiteral("清洁"));

        // The form still lists the room although its hold is gone, so a Yes is kept ready for the
        // close.
        f.messages.answers = {MessageService::kYes};
        form->close();
        ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    }
}

TEST(MainWindow, TheGoodsOrderOpensOnTheBoardsOccupiedRoom)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    // One order with two rooms, and the second is selected. A picker that opened on the order's
    // first room would show 101.
    AddInHouseOrder(f.db.session(), 10001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("101"), QStringLiteral("102")});
    f.main->roomBoard()->reload();
    ASSERT_TRUE(f.main->roomBoard()->selectRoom(QStringLiteral("有客"), QStringLiteral("102")));
    f.main->command("actGoodsOrder")->trigger();
    ASSERT_EQ(topLevels("Form50").size(), 1);
    auto *picker = static_cast<TForm50 *>(topLevels("Form50").first());
    // Tested before the arrow is used on it: without a current stay there would be nothing to
    // read.
    ASSERT_TRUE(picker->currentStay());
    EXPECT_EQ(picker->currentStay()->room, QStringLiteral("102"));
    EXPECT_EQ(picker->currentStay()->order, 10001);
    picker->close();
    EXPECT_TRUE(f.main->isEnabled());
}

// Add room, room change and top-up start from what the board shows: its
// in-house order, its occupied and its clean room.
TEST(MainWindow, TheInHouseCommandsOpenOnTheBoardsSelection)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    AddInHouseOrder(f.db.session(), 10001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("101")});
    AddInHouseOrder(f.db.session(), 10002, QStringLiteral("李四"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("102")});
    AddRoom(f.db.session(), QStringLiteral("103"), QStringLiteral("清洁"));
    AddRoom(f.db.session(), QStringLiteral("104"), QStringLiteral("清洁"));
    f.main->roomBoard()->reload();
    RoomBoard *board = f.main->roomBoard();
    // Three separate selections: the order list, the occupied rooms and the clean rooms. Each
    // picks the second entry, so a form that ignored the board and started at the top would show
    // 10001, 101 or 103.
    ASSERT_TRUE(board->selectOrder(10002));
    ASSERT_TRUE(board->selectRoom(QStringLiteral("有客"), QStringLiteral("102")));
    ASSERT_TRUE(board->selectRoom(QStringLiteral("清洁"), QStringLiteral("104")));

    f.main->command("actAddRoom")->trigger();
    ASSERT_EQ(topLevels("Form13").size(), 1);
    auto *add = static_cast<TForm13 *>(topLevels("Form13").first());
    ASSERT_TRUE(add->selectedOrder());
    EXPECT_EQ(add->selectedOrder()->order, 10002);
    add->close();
    // The window may be enabled only once the event loop has run after close(). The wait ends when
    // that happens, or after 50 ms.
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());

    f.main->command("actRoomChange")->trigger();
    ASSERT_EQ(topLevels("Form12").size(), 1);
    auto *change = static_cast<TForm12 *>(topLevels("Form12").first());
    // Room change needs both ends: the guest's room from the occupied grid and the new one from
    // the clean grid.
    ASSERT_TRUE(change->currentStay() && change->currentCleanRoom());
    EXPECT_EQ(change->currentStay()->room, QStringLiteral("102"));
    EXPECT_EQ(change->currentCleanRoom()->room, QStringLiteral("104"));
    change->close();
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());

    f.main->command("actTopUp")->trigger();
    ASSERT_EQ(topLevels("Form14").size(), 1);
    auto *topUp = static_cast<TForm14 *>(topLevels("Form14").first());
    EXPECT_EQ(topUp->selectedOrder(), 10002);
    topUp->close();
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());

    f.main->command("actCardReissue")->trigger();
    ASSERT_EQ(topLevels("Form56").size(), 1);
    topLevels("Form56").first()->close();
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());

    // Reached through the board's own function action and not through a main window command, but
    // it starts from the same selection.
    board->functionAction(BoardFunction::GuestDataEdit)->trigger();
    ASSERT_EQ(topLevels("Form65").size(), 1);
    auto *edit = static_cast<TForm65 *>(topLevels("Form65").first());
    EXPECT_EQ(edit->selectedOrder(), 10002);
    // The remark belongs to a room, so it follows the selected occupied room, while the order
    // comes from the order list.
    EXPECT_EQ(edit->remarkRoom(), QStringLiteral("102"));
    edit->close();
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());

    // The list stores each order's charge so far; the board shows it after.
    // (The forms closed above left it current: an earlier figure stands in.)
    f.db.session().exec("UPDATE zzkrk SET \"当前房费\" = 0");
    board->reload();
    // Looks in the board's snapshot, not in the database, so it shows what the board has loaded. A
    // missing order gives -1, which cannot be mistaken for the zero just stored.
    const auto boardCharge = [&] {
        for (const BoardOrder &order : board->snapshot().orders) {
            if (order.order == 10002)
                return order.currentCharge;
        }
        return Amount::fromInt(-1);
    };
    // Taken after the reload, so it is the zeroed charge.
    const Amount before = boardCharge();
    f.main->command("actInHouseList")->trigger();
    ASSERT_EQ(topLevels("Form32").size(), 1);
    topLevels("Form32").first()->close();
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());
    Table stored(f.db.session(), QStringLiteral("zzkrk"));
    stored.setFilter(Filter::equals(QStringLiteral("业务单编号"), 10002));
    stored.open();
    ASSERT_TRUE(stored.first());
    // Proves that the list stored a new figure. Without it, a zero left in both the table and the
    // board would satisfy the comparison below.
    EXPECT_NE(stored.amount(QStringLiteral("当前房费")), before);
    EXPECT_EQ(boardCharge(), stored.amount(QStringLiteral("当前房费")));
}

// The pie reads the state counts: closing the room change recounts them.
TEST(MainWindow, ClosingTheRoomChangeRecountsTheRoomStates)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    AddInHouseOrder(f.db.session(), 10001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("101")});
    // Gives room 101 a check-in record dated the day before the fixture's clock, at a daily price
    // of 100.
    f.db.session().exec("INSERT INTO rzjl (\"业务单编号\", \"客人姓名\", \"所开房间号\", \"开房日期\", \"开房时间\", "
                        "\"计费方式\", \"开房价\") VALUES (10001, '王五', '101', '2026-12-16', '14:00:00', '天', 100)");
    AddRoom(f.db.session(), QStringLiteral("104"), QStringLiteral("清洁"));
    f.main->roomBoard()->refreshRoomBoard();
    // Reads the stored count per state from its own table. It does not count rooms, so it shows
    // whether that table was brought up to date.
    const auto count = [&](const char *state) {
        return f.db.session()
            .scalar("SELECT \"房间数\" FROM kfztktj WHERE \"客房状态\" = ?", {QString::fromUtf8(state)})
            .toInt();
    };
    ASSERT_EQ(count("清洁"), 1);
    ASSERT_TRUE(f.main->roomBoard()->selectRoom(QStringLiteral("有客"), QStringLiteral("101")));
    ASSERT_TRUE(f.main->roomBoard()->selectRoom(QStringLiteral("清洁"), QStringLiteral("104")));

    f.main->command("actRoomChange")->trigger();
    ASSERT_EQ(topLevels("Form12").size(), 1);
    auto *change = static_cast<TForm12 *>(topLevels("Form12").first());
    // Picks where the old room goes by the caption of the choice: to cleaning.
    for (QRadioButton *choice : change->findChildren<QRadioButton *>()) {
        if (choice->text() == QStringLiteral("清扫房"))
            choice->setChecked(true);
    }
    f.messages.answers = {MessageService::kYes};
    change->changeRoom();
    // The move itself is already stored before the form closes; the checks after the close are
    // about the counts.
    ASSERT_EQ(RoomStateOf(f.db.session(), QStringLiteral("104")), QStringLiteral("有客"));
    change->close();
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
    // Before: 101 occupied, 104 clean. After: 104 occupied, 101 in cleaning. So clean falls from 1
    // to 0, cleaning shows 1 and occupied stays at 1.
    EXPECT_EQ(count("清洁"), 0);
    EXPECT_EQ(count("清扫中"), 1) << "101 is due for cleaning now";
    EXPECT_EQ(count("有客"), 1);
}

// A handover leaves the desk as a login of the incoming operator would:
// rights, captions, the till write-off by role and the reminder.
TEST(MainWindow, AHandoverSwitchesTheDeskToTheIncomingOperator)
{
    ShellFixture f;
    f.addOperator("admin", "管理丙", "pw", kSystemAdmin);
    f.addOperator("op", "操作甲", "pw2", kOperator);
    ASSERT_TRUE(f.login("admin", "pw", LoginPath::Button));
    // The administrator's login has switched this off, so finding it on after the handover is a
    // real change.
    ASSERT_FALSE(f.context.tillWriteOff);
    ASSERT_TRUE(f.main->command("actBusinessAudit")->isEnabled());
    // The login has already opened the reminder. It is hidden here so that seeing it later is the
    // handover's doing; value(0) gives null when there is none.
    if (QWidget *reminder = topLevels("Form60").value(0))
        reminder->hide();

    ASSERT_TRUE(f.main->command("actShiftHandover")->isEnabled());
    f.main->command("actShiftHandover")->trigger();
    ASSERT_EQ(topLevels("Form19").size(), 1) << f.messages.shown.join("|").toStdString();
    auto *handover = static_cast<TForm19 *>(topLevels("Form19").first());
    // The incoming operator's name and password go into the handover form itself; the login window
    // plays no part.
    handover->findChild<QLineEdit *>("UserEdit")->setText("op");
    handover->findChild<QLineEdit *>("PasswordEdit")->setText("pw2");
    ASSERT_TRUE(handover->takeOver());
    ProcessEventsFor(50, [&] { return f.main->isEnabled(); });

    EXPECT_EQ(f.captions.operatorCaption(), "操作甲    ");
    EXPECT_EQ(f.captions.role(), "操作员");
    EXPECT_TRUE(f.context.tillWriteOff);
    // The audit right must go and the check-in right must stay, which shows that the new flags
    // replace the old ones.
    EXPECT_FALSE(f.main->command("actBusinessAudit")->isEnabled());
    EXPECT_TRUE(f.main->command("actCheckIn")->isEnabled());
    ASSERT_EQ(topLevels("Form60").size(), 1);
    EXPECT_TRUE(topLevels("Form60").first()->isVisible()) << "the reminder shows for the incoming operator";
    // The one row comes from the administrator's login at the start.
    EXPECT_EQ(f.loginRows(), 1) << "a handover is no login";
}

TEST(MainWindow, TheOfficeCommandsOpenTheirForms)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    // Each command is paired with the object name of its form. The name is how the form is found,
    // so renaming a form breaks its row here.
    const struct {
        const char *action;
        const char *form;
    } commands[] = {{"actBadDebtWriteOff", "Form16"}, {"actOnAccountWriteOff", "Form17"},
                    {"actSignedWriteOff", "Form18"},  {"actPaymentHandIn", "Form20"},
                    {"actShiftHandover", "Form19"},   {"actBusinessAudit", "Form61"},
                    {"actWriteOffStatistics", "Form47"}, {"actDataAdjustment", "Form45"},
                    {"actExtraCharges", "Form48"}, {"actBillReprint", "Form33"},
                    {"actCheckInSheetReprint", "Form34"}, {"actGuestHistory", "Form67"},
                    {"actDailyRevenue", "RevenueDayForm"}, {"actMonthlyRevenue", "RevenueMonthForm"},
                    {"actYearlyRevenue", "RevenueYearForm"}, {"actSettlementReport", "SettlementReportForm"}};
    for (const auto &c : commands) {
        SCOPED_TRACE(c.action);
        f.main->command(c.action)->trigger();
        ASSERT_EQ(topLevels(c.form).size(), 1);
        QWidget *form = topLevels(c.form).first();
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(f.main->isEnabled());
        form->close();
        // Here the window may be enabled later than close() returns, so the event loop gets up to
        // 50 ms before the check.
        ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
        EXPECT_TRUE(f.main->isEnabled());
    }
}

TEST(MainWindow, EveryLogQueryOpensFromItsMenuAndTheCashPanelOpensTheCashRecords)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    // The ASSERT inside leaves just this lambda, not the test, so the loop goes on to the next
    // query after a failure.
    const auto openedAndClosed = [&](const QString &form) {
        ASSERT_EQ(topLevels(form.toLatin1().constData()).size(), 1);
        QWidget *shown = topLevels(form.toLatin1().constData()).first();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(f.main->isEnabled());
        shown->close();
        ProcessEventsFor(50, [&] { return f.main->isEnabled(); });
        EXPECT_TRUE(f.main->isEnabled());
    };
    std::vector<MenuQuery> queries = FrontDeskLogQueries();
    // Joins the stay and sales queries to the log queries, so a query added to any of the three
    // lists is tried here without a change to the test. Taking the addresses works because both
    // functions return references.
    for (const auto *more : {&FrontDeskStayQueries(), &FrontDeskSalesQueries()})
        queries.insert(queries.end(), more->begin(), more->end());
    for (const MenuQuery &query : queries) {
        SCOPED_TRACE(query.action.toStdString());
        f.main->command(query.action)->trigger();
        // Centred at the size it is shown at, so it lies wholly on the screen.
        const QWidget *form = topLevels(query.description.objectName.toLatin1().constData()).value(0);
        // value(0) gives null when no such form exists, and the geometry below needs a real one.
        ASSERT_NE(form, nullptr);
        // Compares the horizontal centres of the form with its frame and of the usable screen
        // area, with two pixels of tolerance for rounding.
        EXPECT_LE(std::abs(form->frameGeometry().center().x() - form->screen()->availableGeometry().center().x()), 2);
        openedAndClosed(query.description.objectName);
    }
    // A real mouse click on the panel, which has to open the same form as the menu's cash records
    // query.
    QTest::mouseClick(f.main->findChild<QWidget *>("cashPanel"), Qt::LeftButton);
    openedAndClosed(FindMenuQuery(FrontDeskLogQueries(), QStringLiteral("actCashRecords"))->description.objectName);
}

TEST(MainWindow, DoubleClickOnAnOccupiedRoomOpensItsCheckOut)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    AddInHouseOrder(f.db.session(), 10001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("101")});
    AddInHouseOrder(f.db.session(), 10002, QStringLiteral("李四"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("102")});
    f.main->roomBoard()->reload();
    TileGrid *board = f.main->roomBoard()->roomGrid(QStringLiteral("有客"));
    ASSERT_TRUE(f.main->roomBoard()->selectRoom(QStringLiteral("有客"), QStringLiteral("102")));
    // Uses the row that selectRoom() has just made current, so the test does not depend on how the
    // grid orders its rooms.
    emit board->tileActivated(board->currentRow());
    ASSERT_EQ(topLevels("Form6").size(), 1);
    auto *checkOut = static_cast<TForm6 *>(topLevels("Form6").first());
    EXPECT_TRUE(checkOut->isVisible());
    // The order must be loaded by the double click alone, with nothing more to enter. It is 10002,
    // the guest of the selected room, and not the first order on the list.
    EXPECT_TRUE(checkOut->orderLoaded());
    EXPECT_EQ(checkOut->pickedOrder(), 10002);
    checkOut->close();
    EXPECT_TRUE(f.main->isEnabled());
}

TEST(MainWindow, ACleaningRegistrationOnTheBoardReturnsTheRoomToSale)
{
    ShellFixture f;
    f.main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
    // The form offers cleaners by name, so an operator with the waiter's role has to exist before
    // it opens.
    f.addOperator("li", QStringLiteral("李保洁"), "pw", QStringLiteral("服务员"));
    AddRoom(f.db.session(), QStringLiteral("101"), QStringLiteral("清扫中"));
    f.main->roomBoard()->reload();
    TileGrid *cleaning = f.main->roomBoard()->roomGrid(QStringLiteral("清扫中"));
    ASSERT_EQ(cleaning->count(), 1);
    cleaning->setCurrentRow(0);
    emit cleaning->tileActivated(0);
    ASSERT_EQ(topLevels("Form68").size(), 1) << f.messages.shown.join("|").toStdString();
    QWidget *form = topLevels("Form68").first();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(f.main->isEnabled());
    auto *cleaners = form->findChild<QComboBox *>();
    ASSERT_NE(cleaners, nullptr);
    // findText() gives -1 for an unknown name, which would leave the box without a selection.
    cleaners->setCurrentIndex(cleaners->findText(QStringLiteral("李保洁")));
    // Found by one character of its caption, because the test has no object name for it. The loop
    // does not stop at a match, so the last button containing the character is taken.
    QPushButton *confirm = nullptr;
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (b->text().contains(QStringLiteral("确")))
            confirm = b;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    EXPECT_EQ(RoomStateOf(f.db.session(), QStringLiteral("101")), QStringLiteral("清洁"));
    // Confirming closes the form by itself; the test does not call close().
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(f.main->isEnabled());
    // The board shows the room as clean without a reload from the test, so finishing the
    // registration has to refresh it.
    EXPECT_EQ(f.main->roomBoard()->roomGrid(QStringLiteral("清洁"))->count(), 1);
}
