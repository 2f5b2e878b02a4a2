/*
 * Checks the room board by acting on its widgets or command methods and then reading back tiles,
 * captions, detail fields and database rows. Many tests write rows straight through a database
 * session after the board is built, so they call reload, or a command that refreshes, before the
 * tiles can show them. Time comes from a settable clock and message texts collect in a list, which
 * makes leases, months and error reports exact to compare. Most tests share a fixture of seven
 * rooms; the two that depend on the state before a refresh build their own board.
 */
#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/board/occupancy_grid_tab.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/board/state_pie_chart.h"
#include "frontdesk/board/tests/board_mouse.h"
#include "frontdesk/board/recount_room_states.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

using namespace RoomState;

namespace {

// Tests start from a board that is already refreshed: room 204 is stored as held, but no open form
// and no lease covers it, so the refresh turns it clean. The starting tabs are therefore clean
// 101, 103, 204; occupied 102; repair 201; being cleaned 202, 203.
struct BoardFixture {
    BoardFixture()
    {
        // Room 103 is inserted before 101, so the sorted tile lists the tests expect cannot come
        // from insertion order.
        const struct {
            const char *room;
            QString state;
        } rooms[] = {{"103", kClean}, {"101", kClean}, {"102", kOccupied}, {"201", kRepair},
                     {"202", kBeingCleaned}, {"203", kBeingCleaned}, {"204", kHeld}};
        for (const auto &r : rooms)
            AddRoom(db.session(), r.room, r.state);
        board = std::make_unique<RoomBoard>(db.session(), messages, clock);
        board->resize(1100, 560);
        // The tests send mouse and key events to child widgets, so the window needs a real size
        // and has to be shown before tile positions mean anything.
        board->show();
        board->showAfterLogin();
        // Showing after login leaves held rooms and the stored counts alone; this refresh is what
        // frees 204 and brings the pie counts up to date.
        board->refreshRoomBoard();
    }

    // Returns the captions in row order, so comparing the list checks the sorting as well as which
    // rooms are present.
    QStringList tiles(const QString &state) const
    {
        QStringList out;
        TileGrid *grid = board->roomGrid(state);
        for (int row = 0; row < grid->count(); ++row)
            out << grid->captionFor(row);
        return out;
    }

    // Members are destroyed in reverse order, so the board goes first, while the session, clock
    // and messages it was built with still exist. Keep board declared last.
    TestDatabase db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    std::unique_ptr<RoomBoard> board;
};

} // namespace

// The seven rooms fall into 2 being cleaned, 3 clean, 1 in repair and 1 occupied. The pie shares
// follow from that: 2/7 is 28.6%, 3/7 is 42.9% and 1/7 is 14.3%.
TEST(RoomBoard, ShowsEveryRoomInItsTabSortedWithCountsInTheCaptions)
{
    BoardFixture f;
    // The held room was released by the refresh.
    EXPECT_EQ(f.tiles(kClean), QStringList({"101", "103", "204"}));
    EXPECT_EQ(f.tiles(kOccupied), QStringList({"102"}));
    EXPECT_EQ(f.tiles(kRepair), QStringList({"201"}));
    EXPECT_EQ(f.tiles(kBeingCleaned), QStringList({"202", "203"}));

    QTabWidget *tabs = f.board->tabs();
    ASSERT_EQ(tabs->count(), 8);
    // The padding spaces are part of the comparison. The positions matter too, because other tests
    // pick tabs by index: 2 for repair, 4 for reservations, 5 for in-house guests.
    const QStringList captions = {" 清 洁 房   3", " 有 客 房   1", " 维 修 房   1", " 清 扫 房   2",
                                  " 预 订 客 人 0", " 在 店 客 人 0", "当 前 房 况 ", "月 度 占 用 表  "};
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]) << i;

    EXPECT_EQ(f.board->pieChart()->legendTexts(),
              QStringList({"清扫中 2间 (28.6%)", "清洁 3间 (42.9%)", "维修中 1间 (14.3%)", "有客 1间 (14.3%)"}));
    // No room has been selected here, so the detail shows the first tile, 101.
    DetailPanel *detail = f.board->roomDetail(kClean);
    EXPECT_EQ(detail->fieldText(0), "101");
    EXPECT_EQ(detail->fieldText(2), "168");
}

TEST(RoomBoard, DoubleClickOnARepairTileCleansTheRoomAndThePieFollows)
{
    BoardFixture f;
    // The repair tab has to be in front, since the double-click is sent to a tile of its grid.
    f.board->tabs()->setCurrentIndex(2);
    TileGrid *repair = f.board->roomGrid(kRepair);
    DoubleClickTile(repair, 0);

    EXPECT_EQ(RoomStateOf(f.db.session(), "201"), kClean);
    EXPECT_TRUE(f.tiles(kRepair).isEmpty());
    EXPECT_EQ(f.tiles(kClean), QStringList({"101", "103", "201", "204"}));
    // The counts run in the order of the pie legend: being cleaned, clean, repair, occupied.
    // Moving 201 from repair to clean turns 2, 3, 1, 1 into 2, 4, 0, 1, and the clean share
    // becomes 4/7, or 57.1%.
    EXPECT_EQ(ReadRoomStateCounts(f.db.session()), (RoomStateCounts{2, 4, 0, 1}));
    EXPECT_EQ(f.board->pieChart()->legendTexts().at(1), "清洁 4间 (57.1%)");
    EXPECT_EQ(f.board->tabs()->tabText(0), " 清 洁 房   4");
}

// A state command acts only if the room still has the state its tab shows. Here 103 is clean on
// the board but occupied in the database, so the command reports Stale, writes nothing and reloads
// the tiles.
TEST(RoomBoard, StateCommandOnARoomChangedElsewhereOnlyRefreshes)
{
    BoardFixture f;
    ASSERT_TRUE(f.board->selectRoom(kClean, "103"));
    // A second session plays the other desk; the board is not told about the change and still
    // lists 103 as clean when the command runs.
    auto other = f.db.openSession();
    SetRoomState(*other, "103", kOccupied);

    EXPECT_EQ(f.board->runStateCommand(kClean, BoardCommand::ToRepair), BoardCommandOutcome::Stale);
    EXPECT_EQ(RoomStateOf(f.db.session(), "103"), kOccupied);
    EXPECT_EQ(f.tiles(kOccupied), QStringList({"102", "103"}));
    EXPECT_TRUE(f.tiles(kRepair).contains("201"));
    // The size check proves that 103 did not slip into the repair tab beside 201.
    EXPECT_EQ(f.tiles(kRepair).size(), 1);
}

TEST(RoomBoard, ShowingAfterLoginKeepsHeldRoomsAndTheStoredCounts)
{
    TestDatabase db;
    AddRoom(db.session(), "101", kClean);
    AddRoom(db.session(), "102", kHeld);
    // The recount runs before 103 is added, so the stored counts know one clean room while the
    // table holds two. That gap lets the test tell stored counts from fresh ones: two tiles, but
    // "1间" in the legend. The held room 102 has no part in the percentage, hence 100.0%.
    RecountRoomStates(db.session());
    AddRoom(db.session(), "103", kClean);
    FixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0)));
    ScriptedMessages messages;
    RoomBoard board(db.session(), messages, clock);
    board.showAfterLogin();

    EXPECT_EQ(board.roomGrid(kClean)->count(), 2);
    EXPECT_EQ(RoomStateOf(db.session(), "102"), kHeld);
    // The pie shows kfztktj as last recounted.
    EXPECT_EQ(board.pieChart()->legendTexts().at(1), "清洁 1间 (100.0%)");
}

// The board asks its window which forms are open each time it frees holds:
// their holds stay, this workstation's others go, and another workstation's
// stay while their lease runs. Without a window it judges by leases alone.
TEST(RoomBoard, RefreshesKeepTheHoldsOfOpenFormsAndOfLeasesThatRun)
{
    // The open and closed holders share a workstation and differ only in the form number, while
    // elsewhere repeats the open form's name on another workstation. A match on only part of the
    // holder would therefore give wrong states.
    const QString open = RoomHolder("WS01", "TForm5#1");
    const QString closed = RoomHolder("WS01", "TForm5#2");
    const QString elsewhere = RoomHolder("WS02", "TForm5#1");
    // The clean tile count follows from the states plus room 201. The state command cleans 201, so
    // it shows 102 and 201, which makes 2; a plain refresh shows only 102. Once the leases have
    // run out, 101 stays held because its form is open, and 102 and 103 make 2.
    const struct {
        const char *name;
        bool toldOpenForms;
        qint64 secondsLater;
        std::function<void(RoomBoard &)> run;
        QStringList states;   // of 101 (open), 102 (closed) and 103 (elsewhere)
        int cleanTiles;
    } cases[] = {
        {"refresh", true, 0, [](RoomBoard &b) { b.refreshRoomBoard(); }, {kHeld, kClean, kHeld}, 1},
        {"refresh command", true, 0, [](RoomBoard &b) { b.refreshCommand(); }, {kHeld, kClean, kHeld}, 1},
        {"state command", true, 0, [](RoomBoard &b) { b.runStateCommand(kRepair, BoardCommand::ToClean); },
         {kHeld, kClean, kHeld}, 2},
        {"refresh once the leases ran out", true, kHoldLeaseSeconds + 1, [](RoomBoard &b) { b.refreshRoomBoard(); },
         {kHeld, kClean, kClean}, 2},
        {"no open forms told", false, 0, [](RoomBoard &b) { b.refreshRoomBoard(); }, {kHeld, kHeld, kHeld}, 0},
        {"no open forms told, the leases ran out", false, kHoldLeaseSeconds + 1,
         [](RoomBoard &b) { b.refreshRoomBoard(); }, {kClean, kClean, kClean}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        for (const char *room : {"101", "102", "103"})
            AddRoom(db.session(), room, kClean);
        AddRoom(db.session(), "201", kRepair);
        FixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0)));
        // All three holds get the same lease end, so what separates their fates is the holder and
        // the list of open forms, not the time.
        const QDateTime lease = HoldLeaseEnd(clock.now());
        ASSERT_TRUE(HoldRoom(db.session(), "101", open, lease));
        ASSERT_TRUE(HoldRoom(db.session(), "102", closed, lease));
        ASSERT_TRUE(HoldRoom(db.session(), "103", elsewhere, lease));
        ScriptedMessages messages;
        RoomBoard board(db.session(), messages, clock);
        // The callback reads the clock when the board calls it, so it reports the time after the
        // advance below. It captures loop locals by reference, which works because the board is
        // declared after them and destroyed first.
        if (c.toldOpenForms)
            board.setLiveHolds([&] { return LiveHolds{"WS01", {open}, clock.now()}; });
        // Fills the tiles and makes 201 the current repair tile, which the state command case
        // needs because it selects no room itself.
        board.reload();
        clock.advanceSeconds(c.secondsLater);

        c.run(board);
        EXPECT_EQ(QStringList({RoomStateOf(db.session(), "101"), RoomStateOf(db.session(), "102"),
                               RoomStateOf(db.session(), "103")}),
                  c.states);
        EXPECT_EQ(board.roomGrid(kClean)->count(), c.cleanTiles);
    }
}

// A function whose action is disabled must not be requested by a double-click either. The second
// half repeats the same double-click with the action enabled, which shows that the earlier silence
// came from the disabled action and not from a missed tile.
TEST(RoomBoard, FunctionCommandsStayDisabledUntilTheirFormsExist)
{
    BoardFixture f;
    QSignalSpy requested(f.board.get(), &RoomBoard::functionRequested);
    for (BoardFunction fn : {BoardFunction::CheckIn, BoardFunction::CheckOut, BoardFunction::CleaningOne,
                             BoardFunction::Reservations, BoardFunction::AddRoom})
        EXPECT_FALSE(f.board->functionAction(fn)->isEnabled());

    TileGrid *clean = f.board->roomGrid(kClean);
    // Row 1 of the sorted clean tiles 101, 103, 204 is room 103, the room expected in the signal.
    DoubleClickTile(clean, 1);
    EXPECT_EQ(requested.count(), 0);

    // Once enabled, double-click asks for the form with the room.
    f.board->functionAction(BoardFunction::CheckIn)->setEnabled(true);
    DoubleClickTile(clean, 1);
    ASSERT_EQ(requested.count(), 1);
    // Argument 0 of the signal is the function and argument 1 the room.
    EXPECT_EQ(requested.first().at(1).toString(), "103");
}

TEST(RoomBoard, CleaningRegistrationIsRefusedWithoutRoomsBeingCleaned)
{
    BoardFixture f;
    // Moves both rooms out of the being-cleaned state, so that tab is empty after the reload.
    for (const char *room : {"202", "203"})
        SetRoomState(f.db.session(), room, kClean);
    f.board->reload();
    QSignalSpy requested(f.board.get(), &RoomBoard::functionRequested);
    for (BoardFunction fn : {BoardFunction::CleaningOne, BoardFunction::CleaningAll}) {
        // A disabled QAction ignores trigger, so without this line no request would be sent for
        // the wrong reason and the message would never appear.
        f.board->functionAction(fn)->setEnabled(true);
        f.board->functionAction(fn)->trigger();
    }
    EXPECT_EQ(requested.count(), 0);
    // One message per command, compared with its trailing spaces.
    EXPECT_EQ(f.messages.shown, QStringList({"无清扫房间！        ", "无清扫房间！        "}));
}

TEST(RoomBoard, OccupancyGridShowsTheMonthInTheBox)
{
    BoardFixture f;
    // Each row holds one room and one month, with a column per day. The two rows differ in month,
    // so the single row expected after each showMonth proves that the month filters the grid.
    f.db.session().exec("INSERT INTO \"fjsyb\" (\"房间号\", \"年月\", \"5\", \"6\") VALUES (?, ?, 1, 1), (?, ?, 1, NULL)",
                        {"101", "2026-12", "102", "2026-11"});
    OccupancyGridTab *tab = f.board->occupancyTab();
    // The month box starts at the month of the fixture's clock, 17 December 2026.
    EXPECT_EQ(tab->month(), "2026-12");
    tab->showMonth();
    ASSERT_EQ(tab->model()->rowCount(), 1);
    EXPECT_EQ(tab->model()->item(0, 0)->text(), "101");
    // Column 0 is the room and column n is day n, so the mark for day 5 is in column 5. Day 7 was
    // never set, and its NULL shows as an empty text.
    EXPECT_EQ(tab->model()->item(0, 5)->text(), "1");
    EXPECT_EQ(tab->model()->item(0, 7)->text(), "");

    tab->setMonth("2026-11");
    tab->showMonth();
    ASSERT_EQ(tab->model()->rowCount(), 1);
    EXPECT_EQ(tab->model()->item(0, 0)->text(), "102");
}

TEST(RoomBoard, AReloadShowsTheCalendarMarksAsTheyAreNow)
{
    BoardFixture f;
    DbSession &s = f.db.session();
    s.exec("INSERT INTO \"fjsyb\" (\"房间号\", \"年月\", \"5\") VALUES (?, ?, 1), (?, ?, 1)",
           {"101", "2026-12", "102", "2026-12"});
    f.board->reload();
    // The pointer is kept across the next reload, so the tab must refill the same model and not
    // replace it.
    QStandardItemModel *grid = f.board->occupancyTab()->model();
    ASSERT_EQ(grid->rowCount(), 2);

    // Day 5 loses its mark while day 6 gains one, and the other room disappears. Both the text and
    // the background of day 5 have to be cleared; a leftover colour would show the day as taken.
    s.exec("UPDATE \"fjsyb\" SET \"5\" = NULL, \"6\" = 2 WHERE \"房间号\" = '101'");
    s.exec("DELETE FROM \"fjsyb\" WHERE \"房间号\" = '102'");
    f.board->reload();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), "101");
    EXPECT_EQ(grid->item(0, 5)->text(), "");
    EXPECT_FALSE(grid->item(0, 5)->data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid->item(0, 6)->text(), "2");
    EXPECT_TRUE(grid->item(0, 6)->data(Qt::BackgroundRole).isValid());
}

TEST(RoomBoard, TheMonthReportIsStampedWithTheBoardsClock)
{
    BoardFixture f;
    const QDateTime printedAt = TextFormats::naiveDateTime(QDate(2031, 2, 3), QTime(4, 5, 6));
    // The clock is set after the board was built, so a match means the time is taken from the
    // board's clock when the print is made, not stored at construction.
    f.clock.set(printedAt);
    EXPECT_EQ(f.board->occupancyTab()->gridPrint().printTime(), printedAt);
}

// The stay charge recompute runs before the board reloads, and its failure must neither escape nor
// stop that reload. The message text is the exception's own.
TEST(RoomBoard, ARecomputeThatThrowsIsShownAndTheBoardStillReloads)
{
    const struct {
        const char *name;
        std::function<void(RoomBoard &)> run;
    } commands[] = {
        {"refresh", [](RoomBoard &b) { b.refreshCommand(); }},
        {"show after login", [](RoomBoard &b) { b.showAfterLogin(); }},
    };
    for (const auto &c : commands) {
        // A new fixture for each command keeps the message list empty at the start, so exactly one
        // message can be expected.
        BoardFixture f;
        // Not a database error: any exception must stop at the board.
        f.board->setStayChargeRecompute([] { throw std::runtime_error("charge rules missing"); });
        // Changed behind the board's back: 101 can reach the repair tab only if the reload still
        // runs after the exception.
        SetRoomState(f.db.session(), "101", kRepair);

        EXPECT_NO_THROW(c.run(*f.board)) << c.name;
        EXPECT_EQ(f.messages.shown, QStringList({"charge rules missing"})) << c.name;
        EXPECT_EQ(f.tiles(kRepair), QStringList({"101", "201"})) << c.name;
    }
}

TEST(RoomBoard, DoubleClickOnGuestDetailsRunsTheTabsCommandWhenEnabled)
{
    BoardFixture f;
    AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "500", {"105"});
    // Together with order 501 this gives both guest tabs a current record for their detail panels
    // to show.
    f.db.session().exec("INSERT INTO \"ydk\" (\"预订单号\", \"预订人姓名\", \"预订有效否\") VALUES (7, '王五', '是')");
    f.board->reload();

    const struct {
        const char *detail;
        BoardFunction function;
        int tab;
    } cases[] = {
        {"orderDetail", BoardFunction::AddRoom, 5},
        {"reservationDetail", BoardFunction::Reservations, 4},
    };
    for (const auto &c : cases) {
        auto *detail = f.board->findChild<DetailPanel *>(c.detail);
        ASSERT_NE(detail, nullptr) << c.detail;
        f.board->tabs()->setCurrentIndex(c.tab);
        // A spy per case starts its count at zero. The actions stay enabled between cases, so the
        // zero expected for the reservation detail also shows that it does not fall back on
        // AddRoom.
        QSignalSpy requested(f.board.get(), &RoomBoard::functionRequested);
        auto doubleClickEveryField = [detail] {
            for (int field = 0; field < detail->fieldCount(); ++field) {
                QLineEdit *text = detail->fieldEdit(field);
                DoubleClickAt(text, text->rect().center());
            }
        };

        doubleClickEveryField();
        EXPECT_EQ(requested.count(), 0) << c.detail;

        f.board->functionAction(c.function)->setEnabled(true);
        doubleClickEveryField();
        // Each field has to send exactly one request, so the total equals the number of fields.
        EXPECT_EQ(requested.count(), detail->fieldCount()) << c.detail;
        for (const QList<QVariant> &request : requested)
            EXPECT_EQ(request.at(0).value<BoardFunction>(), c.function) << c.detail;
    }
}

// A reload must update the models row by row. Clearing and refilling them would make the views
// lose their current tile, so the test compares item pointers and counts model resets.
TEST(RoomBoard, AReloadChangesTilesInPlaceAndKeepsTheCurrentOnes)
{
    BoardFixture f;
    DbSession &s = f.db.session();
    AddInHouseOrder(s, 501, "张伟", "现金", "500", {"105"});
    AddInHouseOrder(s, 503, "李娜", "现金", "500", {"106"});
    f.board->reload();
    auto *rooms = qobject_cast<QStandardItemModel *>(f.board->roomGrid(kClean)->model());
    auto *orders = qobject_cast<QStandardItemModel *>(f.board->orderGrid()->model());
    ASSERT_TRUE(rooms && orders);
    ASSERT_TRUE(f.board->selectRoom(kClean, "103"));
    ASSERT_TRUE(f.board->selectOrder(503));
    // Only the addresses are remembered, to be compared after the reload; the items themselves
    // belong to the models.
    QStandardItem *room103 = rooms->item(f.board->roomGrid(kClean)->currentRow());
    QStandardItem *order503 = orders->item(f.board->orderGrid()->currentRow());
    QSignalSpy roomResets(rooms, &QAbstractItemModel::modelReset);
    QSignalSpy orderResets(orders, &QAbstractItemModel::modelReset);

    // Another desk: rooms and orders come, go, change state or text.
    SetRoomState(s, "101", kRepair);
    s.exec("DELETE FROM \"kfztk\" WHERE \"客房号\" = '204'");
    AddRoom(s, "100", kClean);
    s.exec("UPDATE \"kfztk\" SET \"房间类型\" = '豪华间' WHERE \"客房号\" = '103'");
    AddInHouseOrder(s, 502, "王芳", "现金", "500", {"107"});
    s.exec("DELETE FROM \"zzkrk\" WHERE \"业务单编号\" = 501");
    s.exec("UPDATE \"zzkrk\" SET \"客人姓名\" = '李娜娜' WHERE \"业务单编号\" = 503");
    f.board->reload();

    // Room 101 left for repair, 204 was deleted and 100 was added, which leaves 100 and 103. The
    // orders went from 501, 503 to 502, 503.
    EXPECT_EQ(f.tiles(kClean), QStringList({"100", "103"}));
    EXPECT_EQ(f.tiles(kRepair), QStringList({"101", "201"}));
    EXPECT_EQ(f.board->currentRoom(kClean), "103");
    // The current tile stays the same, but its detail has to be read again to show the new room
    // type.
    EXPECT_EQ(f.board->roomDetail(kClean)->fieldText(1), "豪华间");
    QStringList orderTiles;
    for (int row = 0; row < f.board->orderGrid()->count(); ++row)
        orderTiles << f.board->orderGrid()->captionFor(row);
    EXPECT_EQ(orderTiles, QStringList({"王芳\n502", "李娜娜\n503"}));
    EXPECT_EQ(f.board->currentOrder(), 503);
    EXPECT_EQ(f.board->findChild<DetailPanel *>("orderDetail")->fieldText(0), "李娜娜");
    // The tiles that stayed are the same items: the views keep their place.
    EXPECT_EQ(rooms->item(f.board->roomGrid(kClean)->currentRow()), room103);
    EXPECT_EQ(orders->item(f.board->orderGrid()->currentRow()), order503);
    EXPECT_EQ(roomResets.count() + orderResets.count(), 0);

    // The current tile gone: the first one is current.
    SetRoomState(s, "103", kRepair);
    f.board->reload();
    EXPECT_EQ(f.tiles(kClean), QStringList({"100"}));
    EXPECT_EQ(f.board->currentRoom(kClean), "100");
    EXPECT_EQ(f.board->roomDetail(kClean)->fieldText(0), "100");
}

// Key releases and left clicks in the in-house tab make the occupied tab follow the current order.
// The cursor starts on 102, which belongs to neither order, so a change is visible even when the
// current order stays 501.
TEST(RoomBoard, InHouseKeysAndDetailClicksMoveTheOccupiedCursorToTheOrdersFirstRoom)
{
    const struct {
        const char *name;
        std::function<void(RoomBoard &)> act;
        qint64 order;
        const char *room;
    } cases[] = {
        // The arrow moves to the second order; the key comes up there.
        {"arrow key", [](RoomBoard &b) { QTest::keyClick(b.orderGrid()->view(), Qt::Key_Right); }, 502, "106"},
        {"key without a move", [](RoomBoard &b) { QTest::keyClick(b.orderGrid()->view(), Qt::Key_Shift); }, 501, "105"},
        {"detail text click",
         [](RoomBoard &b) {
             auto *detail = b.findChild<DetailPanel *>("orderDetail");
             QTest::mouseClick(detail->fieldEdit(3), Qt::LeftButton);
         },
         501, "105"},
    };
    for (const auto &c : cases) {
        BoardFixture f;
        AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "500", {"105"});
        // The rooms are given as 107, 106, yet 106 is expected: the first room is the first in
        // sorted order, not the first one added.
        AddInHouseOrder(f.db.session(), 502, "王芳", "现金", "500", {"107", "106"});
        f.board->reload();
        f.board->tabs()->setCurrentIndex(5);
        ASSERT_TRUE(f.board->selectOrder(501)) << c.name;
        ASSERT_TRUE(f.board->selectRoom(kOccupied, "102")) << c.name;
        QSignalSpy requested(f.board.get(), &RoomBoard::functionRequested);

        c.act(*f.board);
        EXPECT_EQ(f.board->currentOrder(), c.order) << c.name;
        EXPECT_EQ(f.board->currentRoom(kOccupied), c.room) << c.name;
        // Moving the cursor opens nothing.
        EXPECT_EQ(requested.count(), 0) << c.name;
    }
}

TEST(RoomBoard, AFieldClickOtherThanTheLeftButtonLeavesTheOccupiedCursor)
{
    BoardFixture f;
    AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "500", {"105"});
    f.board->reload();
    ASSERT_TRUE(f.board->selectRoom(kOccupied, "102"));
    auto *detail = f.board->findChild<DetailPanel *>("orderDetail");
    // A left click would move the cursor to 105, the room of order 501, so staying on 102 shows
    // that the button is checked.
    QTest::mouseClick(detail->fieldEdit(0), Qt::RightButton);
    EXPECT_EQ(f.board->currentRoom(kOccupied), "102");
}

// The shortfall flag changes the picture only for occupied rooms. Room 202 carries the flag but is
// being cleaned, so it keeps the normal picture of its state.
TEST(RoomBoard, OccupiedRoomsShowTheirShortfallFlag)
{
    BoardFixture f;
    AddInHouseOrder(f.db.session(), 501, "张伟", "现金", "50", {"105"});
    AddInHouseOrder(f.db.session(), 502, "王芳", "现金", "500", {"106"});
    auto setFlag = [&f](const char *room, const char *flag) {
        f.db.session().exec("UPDATE \"kfztk\" SET \"费用不足\" = ? WHERE \"客房号\" = ?", {flag, room});
    };
    setFlag("105", "是");
    setFlag("106", "否");
    // Left over from a stay that has been checked out: not an occupied room.
    setFlag("202", "是");
    f.board->reload();

    const QImage shortPicture = RoomStatePictures::shortfallRoom().toImage();
    // If both pictures were equal, the comparisons below would pass whatever the board draws.
    ASSERT_NE(shortPicture, RoomStatePictures::room(kOccupied).toImage());
    const struct {
        const char *room;
        QString state;
        const char *flag;
        QImage picture;
    } cases[] = {
        {"105", kOccupied, "是", shortPicture},
        {"106", kOccupied, "否", RoomStatePictures::room(kOccupied).toImage()},
        {"102", kOccupied, "否", RoomStatePictures::room(kOccupied).toImage()},
        {"202", kBeingCleaned, "是", RoomStatePictures::room(kBeingCleaned).toImage()},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(f.board->selectRoom(c.state, c.room)) << c.room;
        TileGrid *grid = f.board->roomGrid(c.state);
        EXPECT_EQ(grid->pictureFor(grid->currentRow()).toImage(), c.picture) << c.room;
    }

    DetailPanel *detail = f.board->roomDetail(kOccupied);
    // The flag is the last field of the occupied detail, so its index is taken from the field
    // count.
    const int flagField = detail->fieldCount() - 1;
    for (const auto &c : cases) {
        // Room 202 has no tile in the occupied tab, so selecting it there would fail the assertion
        // and end the test.
        if (c.state != kOccupied)
            continue;
        ASSERT_TRUE(f.board->selectRoom(kOccupied, c.room));
        EXPECT_EQ(detail->fieldText(0), c.room);
        EXPECT_EQ(detail->fieldText(flagField), c.flag) << c.room;
    }
}
