/*
 * Tests a table view with frozen left columns, a footer of sums, two-level titles and drawn ticks,
 * and then the same titles in print. The fixture fills a model with text cells and shows the grid
 * at a fixed size. Tests change the model or the grid, let pending events run so that the layout
 * settles, and compare geometry, pixels or the texts caught by a recording paint device. Many
 * expected positions follow from the fixture's sizes: ten columns of 90 pixels in a view 480 wide.
 */
#include "common/money/amount.h"
#include "common/tests/support/printed_pages.h"
#include "common/ui/grid_print.h"
#include "common/ui/record_grid.h"
#include "common/ui/striped_rows.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

constexpr int kColumns = 10;

// Rows of a write-off list: number, grouped guest name and address, an
// amount, a mark, then filler columns wide enough to scroll sideways.
class RecordGridTest : public ::testing::Test {
protected:
    // Rebuilds the model from nothing. clear() drops the titles and the column count along with
    // the items, so both are set again before the rows. Item pointers from before a call are
    // dangling after it. Tests also call this while the grid is shown, which makes the attached
    // views go through a model reset.
    void fill(int rows)
    {
        model_.clear();
        model_.setColumnCount(kColumns);
        // The bar divides a group title from the column's own title. Columns 1 and 2 name the same
        // group and are neighbours, so they share one upper cell.
        QStringList titles{QStringLiteral("业务单编号"), QStringLiteral("客户资料|客人姓名"),
                           QStringLiteral("客户资料|地址"), QStringLiteral("应收金额"), QStringLiteral("呆账核销")};
        for (int c = 5; c < kColumns; ++c)
            titles << QStringLiteral("栏%1").arg(c);
        model_.setHorizontalHeaderLabels(titles);
        for (int r = 0; r < rows; ++r) {
            model_.setItem(r, 0, new QStandardItem(QString::number(10001 + r)));
            model_.setItem(r, 1, new QStandardItem(QStringLiteral("客人%1").arg(r)));
            model_.setItem(r, 2, new QStandardItem(QStringLiteral("地址")));
            // With 1 in each row, the sum of an unchanged model equals its row count.
            model_.setItem(r, 3, new QStandardItem(QStringLiteral("1")));
            // Odd rows get the mark that is drawn as a tick, an ideographic space and a check
            // mark; even rows get the open mark.
            model_.setItem(r, 4, new QStandardItem(r % 2 ? QStringLiteral("　√") : QStringLiteral("  ?")));
            for (int c = 5; c < kColumns; ++c)
                model_.setItem(r, c, new QStandardItem(QStringLiteral("文字%1").arg(c)));
        }
    }

    // The model is set before the widths because a view without a model has no columns to size.
    // Geometry can be relied on once the grid has been shown and its events have run.
    void SetUp() override
    {
        fill(60);
        grid_.setModel(&model_);
        for (int c = 0; c < kColumns; ++c)
            grid_.setColumnWidth(c, 90);
        grid_.resize(480, 320);
        grid_.show();
        QApplication::processEvents();
    }

    // Declared before the grid and so destroyed after it: the view does not outlive its model.
    QStandardItemModel model_;
    RecordGridView grid_;
};

TEST_F(RecordGridTest, FrozenColumnsStayWhileTheOthersScroll)
{
    grid_.setFrozenColumns(3);
    QApplication::processEvents();
    QTableView *frozen = grid_.frozenView();
    ASSERT_TRUE(frozen->isVisible());

    struct Case {
        const char *name;
        int sideways; // of the horizontal scroll bar's maximum, in per cent
        int row;      // scrolled to the top of the grid
    };
    const Case cases[] = {
        {"unscrolled", 0, 0},
        {"scrolled fully sideways", 100, 0},
        {"scrolled down", 0, 40},
        {"scrolled both ways", 100, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar *bar = grid_.horizontalScrollBar();
        // The bar's range depends on the layout, so the position is a share of its maximum. A
        // share of 0 also undoes the sideways scrolling of the case before.
        bar->setValue(bar->maximum() * c.sideways / 100);
        // A frozen cell scrolls only the rows.
        grid_.scrollTo(model_.index(c.row, 0), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();

        EXPECT_EQ(frozen->geometry().left(), grid_.viewport()->geometry().left());
        // On top of the grid's own titles and cells, not under them.
        for (const QPoint at : {QPoint(5, 5), QPoint(5, grid_.horizontalHeader()->height() + 30)}) {
            // childAt gives the topmost visible child at a point, which reveals the stacking. The
            // hit may be a part of the frozen view, such as its viewport, hence the check for an
            // ancestor.
            const QWidget *shown = grid_.childAt(frozen->geometry().topLeft() + at);
            EXPECT_TRUE(shown == frozen || frozen->isAncestorOf(shown)) << at.y();
        }
        EXPECT_EQ(frozen->width(), 3 * 90);
        // Column 5 is not frozen, so its height on screen comes from the grid itself and is the
        // measure for the frozen cells.
        const int y = grid_.visualRect(model_.index(c.row, 5)).center().y();
        // The frozen columns keep their place and show the same rows.
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(column);
            const QRect cell = frozen->visualRect(model_.index(c.row, column));
            EXPECT_EQ(cell.left(), column * 90);
            EXPECT_EQ(cell.center().y(), y);
        }
        // Columns 2 and 3 are the two sides of the border: the last one frozen and the first one
        // left to the grid.
        EXPECT_FALSE(frozen->isColumnHidden(2));
        EXPECT_TRUE(frozen->isColumnHidden(3));
        EXPECT_EQ(frozen->verticalScrollBar()->value(), grid_.verticalScrollBar()->value());
        if (c.sideways > 0) {
            // Scrolling to a cell of column 0 would make an ordinary table bring that column into
            // view and move this bar back to the left.
            ASSERT_EQ(bar->value(), bar->maximum()) << "still scrolled sideways";
            // The columns take 900 pixels and the view at most 480, so at least 420 are scrolled
            // away. That puts column 4 or a later one at the left edge, past the frozen 0 to 2.
            EXPECT_GT(grid_.columnAt(0), 2) << "the grid itself scrolled under the frozen columns";
        }
    }
}

TEST_F(RecordGridTest, FrozenViewFollowsTheGridAndTheGridFollowsIt)
{
    grid_.setFrozenColumns(2);
    QApplication::processEvents();
    QTableView *frozen = grid_.frozenView();

    // The frozen view's own bar is moved here, so the link between the two is tested in the
    // direction opposite to the test above.
    frozen->verticalScrollBar()->setValue(grid_.verticalScrollBar()->maximum() / 2);
    EXPECT_EQ(grid_.verticalScrollBar()->value(), frozen->verticalScrollBar()->value()) << "rows scrolled in the frozen columns";

    // A new width has to reach both the frozen column and the outer width of the frozen view,
    // which becomes 240.
    grid_.setColumnWidth(1, 150);
    QApplication::processEvents();
    EXPECT_EQ(frozen->columnWidth(1), 150);
    EXPECT_EQ(frozen->width(), 90 + 150);

    grid_.selectRow(7);
    EXPECT_TRUE(frozen->selectionModel()->isRowSelected(7, {})) << "one selection for both views";

    // The same model object is refilled and setFrozenColumns() is not called again, so the grid
    // has to hide the columns in answer to the reset.
    fill(5);
    QApplication::processEvents();
    EXPECT_TRUE(frozen->isColumnHidden(4)) << "columns of a new model are hidden again";
    EXPECT_FALSE(frozen->isColumnHidden(1));

    // With nothing frozen the view has to disappear, or it would go on covering the grid's own
    // columns.
    grid_.setFrozenColumns(0);
    EXPECT_FALSE(frozen->isVisible());
}

TEST_F(RecordGridTest, FooterSumsTheColumnsExactly)
{
    struct Case {
        const char *name;
        QStringList cells;
        QList<int> hiddenRows;
        QString sum;
        QString shown; // the footer's text, when it differs from the sum
    };
    QStringList cents;
    for (int i = 0; i < 1000; ++i)
        cents << QStringLiteral("0.01");
    // Ten times 99999999999.9999 is 999999999999.999: one more digit before the point than the
    // parts have, and one fewer after it.
    QStringList largest;
    for (int i = 0; i < 10; ++i)
        largest << QStringLiteral("99999999999.9999");
    // Seven times 0.0001 makes 0.0007, and the three large amounts together fall 0.0003 short of
    // 300000000000, so the exact sum ends in .0004.
    QStringList tiny;
    for (int i = 0; i < 7; ++i)
        tiny << QStringLiteral("0.0001");
    tiny << QStringLiteral("99999999999.9999") << QStringLiteral("99999999999.9999") << QStringLiteral("99999999999.9999");
    const Case cases[] = {
        // A double adds these up to 9.99999999999983.
        {"a thousand cents", cents, {}, QStringLiteral("10"), {}},
        // ... these to 999999999999.9989.
        {"ten of the largest amounts", largest, {}, QStringLiteral("999999999999.999"), {}},
        // ... and these to 300000000000.00037.
        {"tiny amounts beside large ones", tiny, {}, QStringLiteral("300000000000.0004"), {}},
        {"blank and text cells add nothing", {QStringLiteral("12.5"), QString(), QStringLiteral("无"), QStringLiteral(" 7.25 ")}, {}, QStringLiteral("19.75"), {}},
        {"negative amounts", {QStringLiteral("-50"), QStringLiteral("80"), QStringLiteral("-0.3")}, {}, QStringLiteral("29.7"), {}},
        {"hidden rows are left out", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}, {1}, QStringLiteral("5"), {}},
        {"no rows", {}, {}, QStringLiteral("0"), {}},
    };
    // Set once, before the loop: the choice of sum columns has to survive the refilling in each
    // case.
    grid_.setSumColumns({3});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(int(c.cells.size()));
        // Done after the refill, and wide enough for the longest sum, 300000000000.0004 with its
        // 17 characters.
        grid_.setColumnWidth(3, 160);
        for (int r = 0; r < c.cells.size(); ++r)
            model_.item(r, 3)->setText(c.cells[r]);
        // Each row is set to hidden or shown explicitly, so nothing depends on what the previous
        // case left behind.
        for (int r = 0; r < model_.rowCount(); ++r)
            grid_.setRowHidden(r, c.hiddenRows.contains(r));
        QApplication::processEvents();

        EXPECT_EQ(grid_.columnSum(3), Amount::parse(c.sum).value());
        // The footer shows the sum under its column.
        TextRecorder recorder(grid_.footer()->size());
        // Rendering into the recorder yields the drawn texts with their boxes, so wording and
        // place can be checked without reading pixels.
        grid_.footer()->render(&recorder);
        const auto shown = findText(recorder.texts.first(), c.shown.isEmpty() ? c.sum : c.shown);
        // The case without rows gets here too: the footer then shows 0 and does not stay blank.
        ASSERT_TRUE(shown.has_value());
        const int left = grid_.horizontalHeader()->sectionViewportPosition(3);
        EXPECT_GE(shown->box.left(), left);
        EXPECT_LE(shown->box.right(), left + grid_.columnWidth(3));
    }
}

TEST_F(RecordGridTest, FooterSitsBetweenTheRowsAndTheScrollBarAndKeepsFrozenSumsInPlace)
{
    // Five frozen columns take 450 of the 480 pixels, so the summed column 3 is among them.
    grid_.setFrozenColumns(5);
    grid_.setSumColumns({3});
    QApplication::processEvents();
    QWidget *footer = grid_.footer();
    ASSERT_TRUE(footer->isVisible());
    // QRect::bottom() is the last pixel row inside the rectangle, so + 1 means that the footer
    // starts right under the rows, with neither gap nor overlap.
    EXPECT_EQ(footer->geometry().top(), grid_.viewport()->geometry().bottom() + 1);
    const QWidget *bar = grid_.horizontalScrollBar();
    // The bar's position is mapped into the grid's coordinates first, since geometry() is relative
    // to a widget's direct parent.
    EXPECT_LE(footer->geometry().bottom(), bar->mapTo(&grid_, QPoint(0, 0)).y());

    // The grid's own column 3 has now moved left, so a footer going by the scrolled header alone
    // would draw the sum away from the frozen column.
    grid_.horizontalScrollBar()->setValue(grid_.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    TextRecorder recorder(footer->size());
    footer->render(&recorder);
    // 60 rows of 1 under column 3, which is frozen: still at 3 × 90.
    const auto shown = findText(recorder.texts.first(), QStringLiteral("60"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(shown->box.left(), 3 * 90);
    EXPECT_LE(shown->box.right(), 4 * 90);
}

TEST_F(RecordGridTest, GroupedTitlesShowTheGroupOverItsColumns)
{
    // static_cast checks nothing at run time; it relies on RecordGridView installing a
    // GroupedHeaderView as its horizontal header.
    auto *header = static_cast<GroupedHeaderView *>(grid_.horizontalHeader());
    ASSERT_TRUE(header->hasGroups());

    const QRect group = header->groupRect(1);
    EXPECT_EQ(group, header->groupRect(2)) << "one upper cell over both";
    EXPECT_EQ(group.left(), header->sectionViewportPosition(1));
    // QRect::right() is inclusive, so 180 pixels end at the start of column 1 plus 179.
    EXPECT_EQ(group.right(), header->sectionViewportPosition(1) + 2 * 90 - 1);
    EXPECT_TRUE(header->groupRect(0).isEmpty());
    EXPECT_TRUE(header->groupRect(3).isEmpty());

    // A plain table with a one-line title supplies the height of a single line in the current
    // style, so no pixel height has to be written down. The 4 pixels below are tolerance.
    QStandardItemModel plain(1, 1);
    plain.setHorizontalHeaderLabels({QStringLiteral("应收金额")});
    QTableView other;
    other.setModel(&plain);
    EXPECT_GE(header->sizeHint().height(), 2 * other.horizontalHeader()->sizeHint().height() - 4)
        << "two lines of titles";

    TextRecorder recorder(header->size());
    header->render(&recorder);
    const QList<TextRecorder::Text> &texts = recorder.texts.first();
    const int half = header->height() / 2;
    const auto upper = findText(texts, QStringLiteral("客户资料"));
    ASSERT_TRUE(upper.has_value());
    EXPECT_LT(upper->box.center().y(), half);
    EXPECT_NEAR(upper->box.center().x(), group.center().x(), 4) << "centred over both columns";
    struct Case {
        const char *name;
        QString text;
        int column;
        bool lower;
    };
    const Case cases[] = {
        {"guest name under the group", QStringLiteral("客人姓名"), 1, true},
        {"address under the group", QStringLiteral("地址"), 2, true},
        {"plain title over both lines", QStringLiteral("应收金额"), 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = findText(texts, c.text);
        ASSERT_TRUE(shown.has_value());
        // 45 is half the column width of 90, so the text has to be centred in its own column, give
        // or take 4 pixels.
        EXPECT_NEAR(shown->box.center().x(), header->sectionViewportPosition(c.column) + 45, 4);
        // A title inside a group belongs in the lower half, while one without a group is centred
        // over the full height of the header.
        if (c.lower)
            EXPECT_GT(shown->box.center().y(), half);
        else
            EXPECT_NEAR(shown->box.center().y(), header->height() / 2.0, 4);
    }
    // The bar only separates the parts of a title in the model and must not be drawn.
    for (const TextRecorder::Text &text : texts)
        EXPECT_FALSE(text.text.contains(QLatin1Char('|'))) << text.text.toStdString();
}

// Pixels of the tick's green inside a cell.
int tickPixels(const QImage &image, const QRect &cell)
{
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A solid green such as (0, 128, 0) counts. Black text fails on the green value, and a
            // white ground fails on red and blue. Blended pixels at the edge of a stroke may drop
            // out, so the count is a lower estimate of the tick's size.
            if (c.green() > 90 && c.red() < 80 && c.blue() < 80)
                ++count;
        }
    return count;
}

TEST_F(RecordGridTest, MarkedCellsShowATick)
{
    // A selected row would be painted in highlight colours, which could disturb the count of green
    // pixels.
    grid_.clearSelection();
    QApplication::processEvents();
    struct Case {
        const char *name;
        QString text;
        bool tick;
    };
    const Case cases[] = {
        {"written off", QStringLiteral("　√"), true},
        {"open", QStringLiteral("  ?"), false},
        {"check mark without the ideographic space", QStringLiteral("√"), false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model_.item(2, 4)->setText(c.text);
        QApplication::processEvents();
        // The viewport is grabbed, not the whole grid, because visualRect() gives viewport
        // coordinates and tickPixels uses them as image coordinates.
        const QImage image = grid_.viewport()->grab().toImage();
        const QRect cell = grid_.visualRect(model_.index(2, 4));
        if (c.tick)
            EXPECT_GT(tickPixels(image, cell), 10);
        else
            EXPECT_EQ(tickPixels(image, cell), 0);
    }

    // A plain striped grid shows the mark as text.
    QTableView plain;
    plain.setModel(&model_);
    // Striping alone must not turn the mark into a tick, though the cell's text is the same as in
    // the first case.
    DrawStripedRows(&plain);
    plain.resize(600, 200);
    plain.show();
    model_.item(2, 4)->setText(QStringLiteral("　√"));
    QApplication::processEvents();
    EXPECT_EQ(tickPixels(plain.viewport()->grab().toImage(), plain.visualRect(model_.index(2, 4))), 0);
}

TEST(GridPrintTitles, GroupedTitlesPrintOnTwoLevels)
{
    QStandardItemModel model(2, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("业务单编号"), QStringLiteral("客户资料|客人姓名"),
                                     QStringLiteral("客户资料|地址"), QStringLiteral("应收金额")});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("格%1").arg(c)));
    GridPrint::Options options;
    options.title = QStringLiteral("呆 账 核 销 情 况 表");
    // The print takes the model and one width per column directly, with no view involved.
    const GridPrint print(&model, {100, 100, 100, 100}, options);
    const Printed printed = printBoth(print);
    const QList<TextRecorder::Text> &texts = printed.texts.first();

    const auto group = findText(texts, QStringLiteral("客户资料"));
    const auto name = findText(texts, QStringLiteral("客人姓名"));
    const auto address = findText(texts, QStringLiteral("地址"));
    const auto plain = findText(texts, QStringLiteral("应收金额"));
    // Stops the test if a text was not printed, since the optionals are dereferenced below.
    ASSERT_TRUE(group && name && address && plain);
    EXPECT_LT(group->box.bottom(), name->box.top()) << "the group above its columns";
    EXPECT_NEAR(name->box.center().y(), address->box.center().y(), 1);
    // Both columns are equally wide, so the group's centre falls on the border between them, right
    // of the first title and left of the second.
    EXPECT_GT(group->box.center().x(), name->box.right()) << "centred over both columns";
    EXPECT_LT(group->box.center().x(), address->box.left());
    // A plain title is centred over the full title height, so its middle falls in the gap between
    // the group's line and the lower line.
    EXPECT_GT(plain->box.center().y(), group->box.bottom()) << "a plain title takes both lines";
    EXPECT_LT(plain->box.center().y(), name->box.top());
    EXPECT_FALSE(printed.pages.first().contains(QLatin1Char('|')));
}

} // namespace
