// Fills a hotel of forty rooms, shows the main window offscreen and saves
// pictures of the board's tabs under the temp folder for a person to look at.
#include "common/records/message_board.h"
#include "common/tests/support/tool_tips.h"
#include "common/ui/detail_panel.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/message_board.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/app/main_window.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/board/shortfall_panel.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace RoomState;

namespace {

// Guest data as long as a desk meets it; the first order and the first
// reservation carry it.
const QString kLongAddress = "浙江省杭州市西湖区文三路478号华星时代广场A座1208室";
const QString kLongRemark = "客人要求安静的无烟房，延迟退房至下午两点，早餐两份，发票抬头退房时另行告知";
const QString kReservationAddress = "上海市浦东新区张江高科技园区碧波路690号2号楼";
const QString kReservationTime = "2026-12-17 14:30:00";

QString idNumberOf(int order) { return QString("3301061985121%1").arg(order); }   // 18 digits

void fillHotel(DbSession &s)
{
    const QString types[] = {"标准间", "单人间", "豪华套房", "商务间"};
    const QString prices[] = {"168", "128", "388", "228"};
    const QString states[] = {kClean, kOccupied, kClean, kBeingCleaned, kOccupied, kClean, kRepair, kOccupied, kClean, kBeingCleaned};
    int n = 0;
    for (int floor = 1; floor <= 4; ++floor) {
        for (int i = 1; i <= 10; ++i, ++n) {
            const QString room = QString("%1%2").arg(floor).arg(i, 2, 10, QChar('0'));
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
        if (!second)
            ++order;
        const QString guest = QString::fromUtf8(guests[(order - 10022) % 14]);
        const QString payment = order % 4 == 0 ? "签单" : "现金";
        s.exec("INSERT INTO \"krrzk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"所开房间号\", \"房间类型\", \"开房价\", "
               "\"开房日期\", \"开房时间\", \"计费方式\", \"预住时间\", \"开房操作员\", \"开房备注\", \"预收款\") "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {order, guest, payment, rooms[i][0], rooms[i][1], rooms[i][2], "2026-12-16", QString("%1:2%2:00").arg(12 + i % 8).arg(i % 10),
                "天", 2, "李明", order == 10022 ? kLongRemark : "", "600"});
        if (!second) {
            s.exec("INSERT INTO \"zzkrk\" (\"业务单编号\", \"客人姓名\", \"证件类型\", \"证件号码\", \"地址\", \"付款方式\", \"预收款\", "
                   "\"当前房费\", \"费用不足\", \"性质\", \"开房日期\", \"开房时间\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {order, guest, "身份证", idNumberOf(order), order == 10022 ? kLongAddress : "浙江省杭州市西湖区", payment, "600", rooms[i][2],
                    "否", "散客", "2026-12-16", "14:20:00"});
        }
    }
    const char *reservers[] = {"钱进", "郑爽", "冯远", "韩梅"};
    for (int i = 0; i < 4; ++i) {
        s.exec("INSERT INTO \"ydk\" (\"预订单号\", \"预订人姓名\", \"联系电话\", \"地址\", \"登记操作员\", \"预订登记时间\", \"预订有效否\") "
               "VALUES (?, ?, ?, ?, ?, ?, '是')",
               {i + 1, QString::fromUtf8(reservers[i]), QString("1390571%1").arg(2000 + i * 37),
                i == 0 ? kReservationAddress : "上海市浦东新区", "李明",
                i == 0 ? kReservationTime : "2026-12-15 10:1" + QString::number(i) + ":00"});
        s.exec("INSERT INTO \"ydfxk\" (\"预订单号\", \"房型\", \"数量\", \"单价\", \"预计入住时间\", \"预计退房时间\") VALUES (?, ?, ?, ?, ?, ?)",
               {i + 1, types[i], 1 + i % 2, prices[i], "2026-12-18 14:00:00", "2026-12-20 12:00:00"});
    }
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
            if ((r + day) % 3 != 0) {
                days << QString("\"%1\"").arg(day);
                marks << "1";
            }
        }
        s.exec(QString("INSERT INTO \"fjsyb\" (\"房间号\", \"年月\", %1) VALUES (?, ?, %2)").arg(days.join(", "), marks.join(", ")), values);
    }
    RefreshRoomBoard(s, {"WS01", {}, QDateTime(QDate(2026, 12, 17), QTime(9, 30))});
}

// The main window over the filled hotel, shown at its fixed size after a login.
struct HotelWindow : ShellFixture {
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
        main->showNormal();
        main->resize(1024, 733);
        QApplication::processEvents();
    }
    static QString picture(const QString &name)
    {
        const QString folder = QDir::temp().filePath("front_desk_board");
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }
};

// Where the edit draws the cursor at `position`, after painting (which is
// when a line edit scrolls a text too long for it).
int cursorX(QLineEdit *edit, int position)
{
    edit->setCursorPosition(position);
    edit->grab();
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

// The edit shows all of its text: the cursor at the end sits one text width
// right of the cursor at the start, so nothing was scrolled out of sight.
bool showsAllOfItsText(QLineEdit *edit)
{
    const int width = edit->fontMetrics().horizontalAdvance(edit->text());
    const int end = cursorX(edit, int(edit->text().size()));
    const bool fits = end - cursorX(edit, 0) >= width && end <= edit->rect().right();
    edit->setCursorPosition(0);
    return fits;
}

// Every value of the panel is readable: shown whole, or cut short with "…"
// and the whole of it in the tooltip.
void expectReadable(DetailPanel *panel)
{
    for (int field = 0; field < panel->fieldCount(); ++field) {
        QLineEdit *edit = panel->fieldEdit(field);
        const QString value = panel->fieldText(field);
        SCOPED_TRACE(value.toStdString());
        EXPECT_TRUE(showsAllOfItsText(edit)) << "shown: " << edit->text().toStdString();
        if (edit->text() != value) {
            EXPECT_TRUE(edit->text().endsWith(QChar(0x2026)));
            EXPECT_TRUE(value.startsWith(edit->text().chopped(1)));
            EXPECT_EQ(edit->toolTip(), value);
        }
    }
}

// The panel's captions row by row, left to right.
QStringList captionsInReadingOrder(DetailPanel *panel)
{
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    QStringList captions;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            if (auto *label = qobject_cast<QLabel *>(item ? item->widget() : nullptr))
                captions << label->text();
        }
    }
    return captions;
}

// The field of the panel that holds `value`; null when none does.
QLineEdit *fieldHolding(DetailPanel *panel, const QString &value)
{
    for (int field = 0; field < panel->fieldCount(); ++field) {
        if (panel->fieldText(field) == value)
            return panel->fieldEdit(field);
    }
    return nullptr;
}

// The grid shows `columns` in that order, each inside the view and as wide
// as its values: nothing to scroll sideways for.
void expectColumnsFit(QTableView *grid, const QStringList &columns)
{
    const QHeaderView *header = grid->horizontalHeader();
    ASSERT_EQ(header->count(), columns.size());
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(caption, columns[visual]) << "out of order";
        EXPECT_FALSE(header->isSectionHidden(column));
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), grid->viewport()->width());
        const QAbstractItemView *view = grid;
        EXPECT_GE(header->sectionSize(column), view->sizeHintForColumn(column)) << "values cut off";
        // The caption whole, on a second line where the column is narrow.
        const auto *titles = qobject_cast<const WrappingHeaderView *>(header);
        ASSERT_NE(titles, nullptr);
        EXPECT_TRUE(titles->showsWholeTitle(column)) << titles->shownTitle(column).toStdString();
    }
}

} // namespace

TEST(BoardScreenshot, FortyRoomsFitTheMainWindow)
{
    HotelWindow w;
    w.show();
    TForm1 &main = *w.main;
    ScriptedMessages &messages = w.messages;

    RoomBoard *board = main.roomBoard();
    ASSERT_NE(board, nullptr);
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

    const char *names[] = {"clean", "occupied", "repair", "cleaning", "reservations", "in_house", "pie", "calendar"};
    for (int tab = 0; tab < board->tabs()->count(); ++tab) {
        board->tabs()->setCurrentIndex(tab);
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
    w.show();

    ShortfallPanel *panel = w.main->shortfallPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->listedOrders(), (std::vector<qint64>{10022, 10023, 10025, 10026, 10027}));
    EXPECT_EQ(panel->geometry(), w.main->boardArea()->rect());
    EXPECT_LE(panel->minimumSizeHint().width(), panel->width());
    EXPECT_LE(panel->minimumSizeHint().height(), panel->height());
    for (QLabel *label : panel->findChildren<QLabel *>())
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << label->text().toStdString();
    expectReadable(panel->detail());
    QLineEdit *idNumber = fieldHolding(panel->detail(), idNumberOf(10022));
    ASSERT_NE(idNumber, nullptr);
    EXPECT_EQ(idNumber->text(), idNumberOf(10022));
    EXPECT_TRUE(w.main->grab().save(HotelWindow::picture("shortfall_panel.png")));
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}

TEST(BoardScreenshot, OccupiedTabMarksTheShortRooms)
{
    HotelWindow w;
    w.db.session().exec("UPDATE \"zzkrk\" SET \"预收款\" = 100 WHERE \"付款方式\" = '现金' AND \"业务单编号\" <= 10027");
    w.show();
    w.main->shortfallPanel()->closeButton()->click();
    ASSERT_FALSE(w.main->shortfallPanel()->isVisible());

    RoomBoard *board = w.main->roomBoard();
    board->tabs()->setCurrentIndex(1);
    TileGrid *occupied = board->roomGrid(kOccupied);
    const QImage shortPicture = RoomStatePictures::shortfallRoom().toImage();
    int flagged = 0;
    for (int row = 0; row < occupied->count(); ++row) {
        if (occupied->pictureFor(row).toImage() == shortPicture)
            ++flagged;
    }
    // Every flagged room, and only those, wears the badge.
    EXPECT_EQ(flagged, w.db.session().scalar("SELECT COUNT(*) FROM \"kfztk\" WHERE \"费用不足\" = '是'").toInt());
    EXPECT_GT(flagged, 0);
    // The detail panel with its extra field still fits beside the tiles.
    EXPECT_LE(board->minimumSizeHint().height(), board->height());
    QApplication::processEvents();
    EXPECT_TRUE(w.main->grab().save(HotelWindow::picture("1_occupied_shortfall.png")));
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}

TEST(BoardScreenshot, GuestDetailsAndGridsAreReadableAtTheWindowsSize)
{
    HotelWindow w;
    w.show();
    RoomBoard *board = w.main->roomBoard();
    ASSERT_EQ(w.main->size(), QSize(1024, 733));

    const struct {
        const char *name;
        int tab;
        DetailPanel *detail;
        QStringList captions;       // the panel's fields as a person reads them
        QStringList whole;          // values that must show in full
        TileGrid *tiles;
        QTableView *grid;
        QStringList columns;        // every column of the grid, in order
    } cases[] = {
        {"occupied", 1, board->roomDetail(kOccupied),
         {"客房号", "房间类型", "房间单价", "长途开通", "付款方式", "业务单编号", "客人姓名", "开房日期", "开房时间",
          "开房价", "计费方式", "预住时间", "费用不足"},
         {"10022", "2026-12-16"}, nullptr, nullptr, {}},
        {"reservations", 4, board->findChild<DetailPanel *>("reservationDetail"),
         {"预订人姓名", "预订单号", "联系电话", "地址", "登记操作员", "预订登记时间"}, {kReservationTime, "13905712000"},
         board->reservationGrid(), board->reservedTypesView(),
         {"预订单号", "房型", "数量", "单价", "预计入住时间", "预计退房时间"}},
        {"in_house", 5, board->findChild<DetailPanel *>("orderDetail"),
         {"客人姓名", "证件类型", "证件号码", "地址", "付款方式", "当前预付款", "当前房费", "费用不足", "业务单编号", "性质",
          "开房操作员", "开房日期", "开房时间", "开房备注"},
         {idNumberOf(10022), "2026-12-16", "14:20:00"},
         board->orderGrid(), board->orderRoomsView(),
         {"业务单编号", "所开房间号", "房间类型", "开房价", "开房日期", "开房时间", "预住时间", "计费方式"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.detail, nullptr);
        board->tabs()->setCurrentIndex(c.tab);
        QApplication::processEvents();
        EXPECT_TRUE(w.main->grab().save(HotelWindow::picture(QString("readable_%1.png").arg(c.name))));

        EXPECT_EQ(captionsInReadingOrder(c.detail), c.captions);
        expectReadable(c.detail);
        for (const QString &value : c.whole) {
            QLineEdit *edit = fieldHolding(c.detail, value);
            ASSERT_NE(edit, nullptr) << value.toStdString();
            EXPECT_EQ(edit->text(), value);
        }
        if (!c.grid)
            continue;
        // The rows of every tile, the widest types and prices among them.
        for (int tile = 0; tile < c.tiles->count(); ++tile) {
            SCOPED_TRACE(tile);
            c.tiles->setCurrentRow(tile);
            QApplication::processEvents();
            ASSERT_GT(c.grid->model()->rowCount(), 0);
            expectColumnsFit(c.grid, c.columns);
        }
        c.tiles->setCurrentRow(0);
    }
    // Free text too long for its field is cut short, whole in the tooltip.
    EXPECT_EQ(fieldHolding(board->findChild<DetailPanel *>("orderDetail"), kLongRemark)->toolTip(), kLongRemark);
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}

TEST(BoardScreenshot, RoomsOfAGroupOrderFitBesideTheirScrollBar)
{
    HotelWindow w;
    // A group takes eight more rooms of the dearest type under order 10023.
    for (int i = 1; i <= 8; ++i) {
        w.db.session().exec("INSERT INTO \"krrzk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"所开房间号\", \"房间类型\", "
                            "\"开房价\", \"开房日期\", \"开房时间\", \"计费方式\", \"预住时间\", \"预收款\") "
                            "VALUES (10023, '王芳', '现金', ?, '豪华套房', '1288.5', '2026-12-16', '14:20:00', '天', 12, 0)",
                            {QString("60%1").arg(i)});
    }
    w.show();
    // The group's charges are not covered; the board is looked at all the same.
    w.main->shortfallPanel()->closeButton()->click();
    RoomBoard *board = w.main->roomBoard();
    board->tabs()->setCurrentIndex(5);
    ASSERT_TRUE(board->selectOrder(10023));
    QApplication::processEvents();
    EXPECT_TRUE(w.main->grab().save(HotelWindow::picture("in_house_group.png")));

    QTableView *grid = board->orderRoomsView();
    ASSERT_GT(grid->model()->rowCount(), 8);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    expectColumnsFit(grid, {"业务单编号", "所开房间号", "房间类型", "开房价", "开房日期", "开房时间", "预住时间", "计费方式"});
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}

namespace {

// A grid a person can read without scrolling sideways: every column inside
// the grid, every title whole (on two lines at most), the `whole` columns'
// values whole, and any value cut short whole in its tooltip.
void expectReadableGrid(QTableView *grid, const QStringList &whole)
{
    auto *header = qobject_cast<WrappingHeaderView *>(grid->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
    const QAbstractItemView *view = grid;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), grid->viewport()->width());
        EXPECT_TRUE(header->showsWholeTitle(column)) << header->shownTitle(column).toStdString();
        EXPECT_EQ(ToolTipAt(header->viewport(), {header->sectionViewportPosition(column) + 2, header->height() / 2}),
                  QString());
        if (whole.contains(title)) {
            EXPECT_GE(header->sectionSize(column), view->sizeHintForColumn(column)) << "values cut short";
        }
        // Rows in sight: a value clearly cut short shows whole as its
        // tooltip, one clearly whole shows none.
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, column);
            const QRect cell = grid->visualRect(index);
            if (!grid->viewport()->rect().contains(cell.center()))
                continue;
            const QString text = index.data().toString();
            const int textWidth = grid->fontMetrics().horizontalAdvance(text);
            SCOPED_TRACE(text.toStdString());
            if (textWidth > header->sectionSize(column)) {
                EXPECT_EQ(ToolTipAt(grid->viewport(), cell.center()), text);
            } else if (textWidth + 40 < header->sectionSize(column)) {
                EXPECT_EQ(ToolTipAt(grid->viewport(), cell.center()), QString());
            }
        }
    }
}

QWidget *openForm(TForm1 &main, const char *action, const char *objectName)
{
    main.command(QString::fromLatin1(action))->trigger();
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String(objectName) && w->isVisible())
            return w;
    }
    return nullptr;
}

// Sends the notes of a busy shift from another desk.
void postNotes(DbSession &s, const Clock &clock)
{
    const struct {
        MessageKind kind;
        const char *text;
    } notes[] = {
        {MessageKind::Normal, "302 客人要求明早七点叫醒，并准备两份早餐送到房间，客人对海鲜过敏"},
        {MessageKind::Urgent, "前台POS机故障，刷卡请用二号机"},
        {MessageKind::Normal, "交班：备用金已点清"},
        {MessageKind::Urgent, "208 空调漏水，已通知工程部，暂停出租"},
    };
    for (const auto &n : notes)
        ASSERT_FALSE(PostMessage(s, clock, QStringLiteral("李明    "), n.kind, QString::fromUtf8(n.text)));
}

} // namespace

// The grids the desk reads all day, at the main window's size and at the
// size each form opens with.
TEST(BoardScreenshot, NamedGridsAreReadableWithoutScrollingSideways)
{
    HotelWindow w;
    postNotes(w.db.session(), w.clock);
    // A group reservation: five room types.
    for (const char *type : {"单人间", "豪华套房", "商务间", "行政套房"})
        w.db.session().exec("INSERT INTO \"ydfxk\" (\"预订单号\", \"房型\", \"数量\", \"单价\", \"预计入住时间\", "
                            "\"预计退房时间\") VALUES (1, ?, 2, '1288.5', '2026-12-18 14:00:00', '2026-12-20 12:00:00')",
                            {QString::fromUtf8(type)});
    w.show();
    TForm1 &main = *w.main;
    RoomBoard *board = main.roomBoard();

    auto *notes = main.findChild<QTableView *>("MessageGrid");
    ASSERT_NE(notes, nullptr);
    main.findChild<MessageBoard *>()->reload();   // as the 5 s timer would
    ASSERT_EQ(notes->model()->rowCount(), 4);
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(HotelWindow::picture("grid_message_board.png")));
    expectReadableGrid(notes, {"时间", "留言人", "性质"});
    // Three notes at a glance, not one.
    EXPECT_GE(notes->viewport()->height() / notes->rowHeight(0), 3);

    board->tabs()->setCurrentIndex(5);
    ASSERT_TRUE(board->selectOrder(10023));
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(HotelWindow::picture("grid_in_house_tab.png")));
    expectReadableGrid(board->orderRoomsView(),
                       {"业务单编号", "所开房间号", "房间类型", "开房价", "开房日期", "开房时间", "预住时间", "计费方式"});
    board->tabs()->setCurrentIndex(4);
    QApplication::processEvents();
    // Beside the tiles six columns cannot all be whole: the times give way.
    expectReadableGrid(board->reservedTypesView(), {"预订单号", "房型", "数量", "单价"});

    const struct {
        const char *action;
        const char *form;
        QStringList grids;
        QStringList whole;
    } forms[] = {
        {"actRoomChange", "Form12", {"OccupiedGrid", "CleanGrid"},
         {"业务单编号", "所开房间号", "客人姓名", "房间类型", "开房价", "开房日期", "开房时间", "客房号", "房间单价",
          "钟点房价", "客房状态"}},
        {"actInHouseList", "Form32", {"DBGrid1"}, {"业务单编号", "客人姓名", "付款方式", "预收款", "当前房费", "剩余款", "费用不足"}},
        {"actReservations", "Form15", {"RoomTypeGrid"}, {"预订单号", "房型", "数量", "单价", "预计入住时间", "预计退房时间"}},
    };
    for (const auto &f : forms) {
        SCOPED_TRACE(f.form);
        QWidget *form = openForm(main, f.action, f.form);
        ASSERT_NE(form, nullptr);
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(HotelWindow::picture(QString("grid_%1.png").arg(f.form))));
        for (const QString &name : f.grids) {
            SCOPED_TRACE(name.toStdString());
            auto *grid = form->findChild<QTableView *>(name);
            ASSERT_NE(grid, nullptr);
            ASSERT_GT(grid->model()->rowCount(), 0);
            expectReadableGrid(grid, f.whole);
        }
        form->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(w.messages.shown.isEmpty()) << w.messages.shown.join(" | ").toStdString();
}
