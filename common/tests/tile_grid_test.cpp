/*
 * Drives the tile grid and its detail panel through a small item model, with mouse events sent to
 * the real widgets. Board joins the three: each model row is a tile, and the panel shows the
 * fields of the current one. Clicks, double-clicks, the pop-up menu and reloads change the current
 * tile, and the tests then compare the row, the panel's texts and the signals sent.
 */
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "common/tests/support/text_print.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Press, release, double-click, release, as a window system delivers them.
void doubleClick(QWidget *widget, const QPoint &at)
{
    const QPointF local(at), global(widget->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // The buttons still down after the event: none for a release, the left one for a press or
        // double-click.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

QPixmap filled(const QColor &colour)
{
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}

// Rows of (number, state, type).
void fill(QStandardItemModel &model, int rows)
{
    // clear() drops the columns as well, so their number is set again; with 0 rows the model is
    // left empty but keeps three columns.
    model.clear();
    model.setColumnCount(3);
    // Row i has number 101 + i and the states alternate: row 0 is 101 清洁, row 3 is 104 有客.
    for (int i = 0; i < rows; ++i) {
        model.appendRow({new QStandardItem(QString::number(101 + i)),
                         new QStandardItem(i % 2 ? QStringLiteral("有客") : QStringLiteral("清洁")),
                         new QStandardItem(QStringLiteral("标准间"))});
    }
}

// The model is declared first and so destroyed last, after the grid and the panel that were given
// it.
struct Board {
    Board(int rows)
    {
        fill(model, rows);
        grid.setGeometryInTiles(10, 4, QSize(76, 96));
        // The caption comes from column 0, the picture from the state in column 1.
        grid.setModel(&model, {0}, 1);
        detail.addField("客房号", 0, "roomNumber");
        detail.addField("客房状态", 1);
        detail.bind(&grid);
        grid.show();
    }
    QStandardItemModel model;
    TileGrid grid;
    DetailPanel detail;
};

} // namespace

TEST(TileGrid, LaysOutAFixedNumberOfColumnsAndScrollsTheRest)
{
    Board board(45);
    const QRect first = board.grid.tileRect(0);
    EXPECT_EQ(first.size(), QSize(76, 96));
    // With ten columns tile 9 ends the first row, and tile 10 starts the second, 96 pixels lower.
    EXPECT_EQ(board.grid.tileRect(9).top(), first.top());
    EXPECT_EQ(board.grid.tileRect(10).left(), first.left());
    EXPECT_EQ(board.grid.tileRect(10).top(), first.top() + 96);
    // Four rows are visible; the fifth lies below the visible area.
    EXPECT_LT(board.grid.tileRect(39).bottom(), board.grid.view()->viewport()->height() + 1);
    EXPECT_GT(board.grid.tileRect(40).bottom(), board.grid.view()->viewport()->height());
}

TEST(TileGrid, PicturePerStateWithDefaultForUnknownStates)
{
    Board board(3);
    const QPixmap clean = filled(Qt::green), busy = filled(Qt::red), other = filled(Qt::gray);
    board.grid.setStatePicture("清洁", clean);
    board.grid.setStatePicture("有客", busy);
    board.grid.setDefaultPicture(other);
    // Row 2 gets a state without a picture of its own and has to fall back to the default one.
    board.model.item(2, 1)->setText("维修中");
    // Copies of a QPixmap share its cache key, so equal keys mean the very picture that was set
    // and not one that looks the same.
    EXPECT_EQ(board.grid.pictureFor(0).cacheKey(), clean.cacheKey());
    EXPECT_EQ(board.grid.pictureFor(1).cacheKey(), busy.cacheKey());
    EXPECT_EQ(board.grid.pictureFor(2).cacheKey(), other.cacheKey());
}

TEST(TileGrid, DetailPanelFollowsTheCurrentTileAndEmptiesWithoutTiles)
{
    Board board(5);
    // Nothing has been clicked yet: the first tile becomes current by itself.
    EXPECT_EQ(board.grid.currentRow(), 0);
    EXPECT_EQ(board.detail.fieldText(0), "101");

    QTest::mouseClick(board.grid.view()->viewport(), Qt::LeftButton, {}, board.grid.tileRect(3).center());
    EXPECT_EQ(board.grid.currentRow(), 3);
    EXPECT_EQ(board.detail.fieldText(0), "104");
    EXPECT_EQ(board.detail.fieldText(1), "有客");

    // A reload makes the first tile current again and shows it.
    fill(board.model, 2);
    EXPECT_EQ(board.grid.currentRow(), 0);
    EXPECT_EQ(board.detail.fieldText(0), "101");

    fill(board.model, 0);
    // Without rows there is no current tile, and the panel must not keep the text of the last one.
    EXPECT_EQ(board.grid.currentRow(), -1);
    EXPECT_EQ(board.detail.fieldText(0), "");
}

TEST(TileGrid, DoubleClickActivatesTheTileUnderTheMouse)
{
    Board board(12);
    QSignalSpy activated(&board.grid, &TileGrid::tileActivated);
    doubleClick(board.grid.view()->viewport(), board.grid.tileRect(11).center());
    // The four events of a double-click make one activation, which carries the tile's row.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toInt(), 11);
    EXPECT_EQ(board.grid.currentRow(), 11);
}

TEST(TileGrid, DoubleClickOnADetailFieldNamesTheField)
{
    Board board(3);
    QSignalSpy activated(&board.detail, &DetailPanel::fieldActivated);
    QLineEdit *state = board.detail.fieldEdit(1);
    ASSERT_NE(state, nullptr);
    doubleClick(state, state->rect().center());
    ASSERT_EQ(activated.count(), 1);
    // Fields are numbered in the order of addField(), from 0.
    EXPECT_EQ(activated.first().first().toInt(), 1);
    // A single click is no activation.
    QTest::mouseClick(board.detail.fieldEdit(0), Qt::LeftButton);
    // The spy still counts the double-click above, so 1 means that the single click added nothing.
    EXPECT_EQ(activated.count(), 1);
}

TEST(TileGrid, PopUpMakesTheTileUnderTheMouseCurrent)
{
    Board board(6);
    QMenu menu;
    menu.addAction("刷新房态");
    board.grid.setContextMenu(&menu);
    // Sends the view's own signal in place of a right click, at a position inside tile 4.
    emit board.grid.view()->customContextMenuRequested(board.grid.tileRect(4).center());
    EXPECT_EQ(board.grid.currentRow(), 4);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
    // Outside every tile the current tile stays.
    emit board.grid.view()->customContextMenuRequested(QPoint(700, 370));
    // At 76 by 96 a tile, the point (700, 370) lies in column 9 of row 3, place 39, where a board
    // of 6 tiles has nothing.
    EXPECT_EQ(board.grid.currentRow(), 4);
    menu.close();
}

TEST(TileGrid, CaptionJoinsItsColumnsLineByLine)
{
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem("张三"));
    model.setItem(0, 1, new QStandardItem("10001"));
    TileGrid grid;
    // No state column is passed here; the caption alone is under test, and it takes the columns in
    // the order listed.
    grid.setModel(&model, {0, 1});
    EXPECT_EQ(grid.captionFor(0), "张三\n10001");
}
