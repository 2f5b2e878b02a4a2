// Fills a hotel of forty rooms, shows the main window offscreen and saves
// pictures of the board's tabs under the temp folder for a person to look at.
#include "common/ui/tile_grid.h"
#include "frontdesk/shell/main_window.h"
#include "frontdesk/shell/refresh_room_board.h"
#include "frontdesk/shell/room_board.h"
#include "frontdesk/shell/room_state_pictures.h"
#include "frontdesk/shell/shortfall_panel.h"
#include "frontdesk/shell/tests/board_rooms.h"
#include "frontdesk/shell/tests/shell_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace RoomState;

namespace {

// Writes rooms first, because the orders, their prices and the calendar rows are built from the
// rooms read back. The data follows from fixed formulas, so each run gives the same hotel and the
// tests can name order numbers.
void fillHotel(DbSession &s)
{
    const QString types[] = {"标准间", "单人间", "豪华套房", "商务间"};
    const QString prices[] = {"168", "128", "388", "228"};
    const QString states[] = {kClean, kOccupied, kClean, kBeingCleaned, kOccupied, kClean, kRepair, kOccupied, kClean, kBeingCleaned};
    int n = 0;
    for (int floor = 1; floor <= 4; ++floor) {
        for (int i = 1; i <= 10; ++i, ++n) {
            // The room part is padded to two digits: floor 1, room 1 gives 101 and floor 4, room
            // 10 gives 410.
            const QString room = QString("%1%2").arg(floor).arg(i, 2, 10, QChar('0'));
            // 7 and 10 share no factor, so the ten rooms of a floor hit each entry of states once:
            // four clean, three occupied, two being cleaned and one in repair. Room 101 has n = 0
            // and floor 1, hence entry 1, occupied. Type and price share the index n % 4 so that
            // they stay matched.
            AddRoom(s, room, states[(n * 7 + floor) % 10], types[n % 4], prices[n % 4]);
        }
    }
    const char *guests[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周杰", "吴霞", "徐明", "孙丽", "马超", "朱琳"};
    QSqlQuery occupied = s.exec("SELECT \"客房号\", \"房间类型\", \"房间单价\" FROM \"kfztk\" WHERE \"客房状态\" = '有客' ORDER BY \"客房号\"");
    std::vector<std::array<QString, 3>> rooms;
    while (occupied.next())
        rooms.push_back({occupied.value(0).toString(), occupied.value(1).toString(), occupied.value(2).toString()});
    int order = 10021;
    for (size_t i = 0; i < rooms.size(); ++i) {
        // Every third order takes two rooms.
        const bool second = i > 0 && i % 3 == 2;
        // The number is raised before its first use, and a second room keeps the number of the
        // room before it: rooms 0, 1, 2, 3 get orders 10022, 10023, 10023, 10024.
        if (!second)
            ++order;
        // 10022 is the first number handed out, so it maps to guest 0; the remainder wraps after
        // the fourteenth name.
        const QString guest = QString::fromUtf8(guests[(order - 10022) % 14]);
        // Numbers divisible by 4, such as 10024, are signed for instead of paid in cash. The
        // shortfall tests depend on this, as they lower the prepayment of cash orders only.
        const QString payment = order % 4 == 0 ? "签单" : "现金";
        s.exec("INSERT INTO \"krrzk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"所开房间号\", \"房间类型\", \"开房价\", "
               "\"开房日期\", \"开房时间\", \"计费方式\", \"预住时间\", \"开房操作员\", \"开房备注\", \"预收款\") "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {order, guest, payment, rooms[i][0], rooms[i][1], rooms[i][2], "2026-12-16", QString("%1:2%2:00").arg(12 + i % 8).arg(i % 10),
                "天", 2, "李明", "", "600"});
        // krrzk gets a row for each room but zzkrk one for each order, so the second room of an
        // order adds none here.
        if (!second) {
            s.exec("INSERT INTO \"zzkrk\" (\"业务单编号\", \"客人姓名\", \"证件类型\", \"证件号码\", \"地址\", \"付款方式\", \"预收款\", "
                   "\"当前房费\", \"费用不足\", \"性质\", \"开房日期\", \"开房时间\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {order, guest, "身份证", QString("3301061985%1").arg(order), "浙江省杭州市西湖区", payment, "600", rooms[i][2],
                    "否", "散客", "2026-12-16", "14:20:00"});
        }
    }
    const char *reservers[] = {"钱进", "郑爽", "冯远", "韩梅"};
    for (int i = 0; i < 4; ++i) {
        s.exec("INSERT INTO \"ydk\" (\"预订单号\", \"预订人姓名\", \"联系电话\", \"地址\", \"登记操作员\", \"预订登记时间\", \"预订有效否\") "
               "VALUES (?, ?, ?, ?, ?, ?, '是')",
               {i + 1, QString::fromUtf8(reservers[i]), QString("1390571%1").arg(2000 + i * 37), "上海市浦东新区", "李明",
                "2026-12-15 10:1" + QString::number(i) + ":00"});
        s.exec("INSERT INTO \"ydfxk\" (\"预订单号\", \"房型\", \"数量\", \"单价\", \"预计入住时间\", \"预计退房时间\") VALUES (?, ?, ?, ?, ?, ?)",
               {i + 1, types[i], 1 + i % 2, prices[i], "2026-12-18 14:00:00", "2026-12-20 12:00:00"});
    }
    // This is an update, so the rows for the days must exist already. The counts run from 8 to 18;
    // day 1 gives 8 + 5 = 13.
    for (int day = 1; day <= 16; ++day)
        s.exec("UPDATE \"yzytj\" SET \"占用房间数\" = ? WHERE \"日\" = ?", {8 + (day * 5) % 11, day});
    QSqlQuery all = s.exec("SELECT \"客房号\" FROM \"kfztk\" ORDER BY \"客房号\"");
    QStringList numbers;
    while (all.next())
        numbers << all.value(0).toString();
    for (int r = 0; r < numbers.size(); ++r) {
        QStringList days;
        QVariantList values{numbers[r], "2026-12"};
        QStringList marks;
        for (int day = 1; day <= 16; ++day) {
            // Leaves out every third day, shifted by one from room to room: the first room (r = 0)
            // is marked on days 1 and 2 but not 3. Days and marks grow together, so the column
            // list and the value list keep the same length.
            if ((r + day) % 3 != 0) {
                days << QString("\"%1\"").arg(day);
                marks << "1";
            }
        }
        s.exec(QString("INSERT INTO \"fjsyb\" (\"房间号\", \"年月\", %1) VALUES (?, ?, %2)").arg(days.join(", "), marks.join(", ")), values);
    }
    // Comes last so that the refresh works on all the rows written above.
    RefreshRoomBoard(s);
}

// The main window over the filled hotel, shown at its fixed size after a login.
struct HotelWindow : ShellFixture {
    // The base fixture is built before this body runs, so the database and captions can be used
    // here, and the hotel is filled before show() is called.
    HotelWindow()
    {
        fillHotel(db.session());
        captions.setOperatorCaption("李明    ");
        captions.setRole("管理员");
    }
    void show()
    {
        main->ApplyOperatorRights(*OperatorRoles::DefaultFlags(OperatorRoles::kSystemAdmin));
        main->showAfterLogin();
        // Leaves any maximised state so that the resize counts; the pending events are then
        // handled so that sizes are settled before a test measures them.
        main->showNormal();
        main->resize(1024, 733);
        QApplication::processEvents();
    }
    static QString picture(const QString &name)
    {
        const QString folder = QDir::temp().filePath("front_desk_board");
        // Creates the folder when needed. File names are fixed, so a later run writes over the
        // earlier pictures.
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }
};

} // namespace

TEST(BoardScreenshot, FortyRoomsFitTheMainWindow)
{
    HotelWindow w;
    w.show();
    TForm1 &main = *w.main;
    ScriptedMessages &messages = w.messages;

    RoomBoard *board = main.roomBoard();
    ASSERT_NE(board, nullptr);
    // fillHotel uses just these four states, so their grids together must account for all 4 x 10
    // rooms.
    EXPECT_EQ(board->roomGrid(kClean)->count() + board->roomGrid(kOccupied)->count() + board->roomGrid(kRepair)->count() +
                  board->roomGrid(kBeingCleaned)->count(),
              40);
    // Nothing of the board is cut off inside the window's fixed size.
    EXPECT_LE(main.minimumSizeHint().width(), 1024);
    EXPECT_LE(main.minimumSizeHint().height(), 733);
    EXPECT_EQ(main.size(), QSize(1024, 733));
    EXPECT_LE(board->minimumSizeHint().width(), board->width());
    EXPECT_LE(board->minimumSizeHint().height(), board->height());
    // Every order is covered, so the board is not hidden under the shortfall panel.
    EXPECT_FALSE(main.shortfallPanel()->isVisible());

    // Indexed by tab position, so the order must follow the tabs, and a ninth tab would need a
    // name here.
    const char *names[] = {"clean", "occupied", "repair", "cleaning", "reservations", "in_house", "pie", "calendar"};
    for (int tab = 0; tab < board->tabs()->count(); ++tab) {
        board->tabs()->setCurrentIndex(tab);
        // Lets the newly chosen tab lay itself out before it is captured.
        QApplication::processEvents();
        EXPECT_TRUE(main.grab().save(HotelWindow::picture(QString("%1_%2.png").arg(tab).arg(names[tab]))));
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(" | ").toStdString();
}

TEST(BoardScreenshot, ShortfallPanelCoversTheBoardWithoutClipping)
{
    HotelWindow w;
    // The cash orders up to 10027 paid in less than one day's charge.
    w.db.session().exec("UPDATE \"zzkrk\" SET \"预收款\" = 100 WHERE \"付款方式\" = '现金' AND \"业务单编号\" <= 10027");
    // Shown only after the update, because the panel is expected to be up as soon as this returns.
    w.show();

    ShortfallPanel *panel = w.main->shortfallPanel();
    ASSERT_TRUE(panel->isVisible());
    // A prepayment of 100 is below the cheapest room price, 128, so each cash order up to 10027 is
    // short. 10024 is missing because it is signed for, and later orders keep their 600.
    EXPECT_EQ(panel->listedOrders(), (std::vector<qint64>{10022, 10023, 10025, 10026, 10027}));
    EXPECT_EQ(panel->geometry(), w.main->boardArea()->rect());
    EXPECT_LE(panel->minimumSizeHint().width(), panel->width());
    EXPECT_LE(panel->minimumSizeHint().height(), panel->height());
    // Looks at each label by itself, so a failure prints the text that would be cut off.
    for (QLabel *label : panel->findChildren<QLabel *>())
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << label->text().toStdString();
    EXPECT_TRUE(w.main->grab().save(HotelWindow::picture("shortfall_panel.png")));
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}

TEST(BoardScreenshot, OccupiedTabMarksTheShortRooms)
{
    HotelWindow w;
    w.db.session().exec("UPDATE \"zzkrk\" SET \"预收款\" = 100 WHERE \"付款方式\" = '现金' AND \"业务单编号\" <= 10027");
    w.show();
    // The panel covers the board, so it has to be closed before the tab can be pictured.
    w.main->shortfallPanel()->closeButton()->click();
    ASSERT_FALSE(w.main->shortfallPanel()->isVisible());

    RoomBoard *board = w.main->roomBoard();
    board->tabs()->setCurrentIndex(1);
    TileGrid *occupied = board->roomGrid(kOccupied);
    // Compared as images because QImage equality looks at the pixels, which lets a tile's picture
    // be recognised by its content.
    const QImage shortPicture = RoomStatePictures::shortfallRoom().toImage();
    int flagged = 0;
    for (int row = 0; row < occupied->count(); ++row) {
        if (occupied->pictureFor(row).toImage() == shortPicture)
            ++flagged;
    }
    // Every flagged room, and only those, wears the badge.
    EXPECT_EQ(flagged, w.db.session().scalar("SELECT COUNT(*) FROM \"kfztk\" WHERE \"费用不足\" = '是'").toInt());
    // Without this, a board with no flagged rooms at all would pass the comparison above with 0 on
    // both sides.
    EXPECT_GT(flagged, 0);
    // The detail panel with its extra field still fits beside the tiles.
    EXPECT_LE(board->minimumSizeHint().height(), board->height());
    QApplication::processEvents();
    EXPECT_TRUE(w.main->grab().save(HotelWindow::picture("1_occupied_shortfall.png")));
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}
