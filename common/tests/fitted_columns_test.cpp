#include "common/ui/fitted_columns.h"

#include "common/tests/support/tool_tips.h"
#include "common/ui/striped_rows.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

const QString kAddress = QStringLiteral("浙江省杭州市西湖区文三路478号华星时代广场A座1208室");

// A striped grid of in-house orders: long titles over short values, and
// one long address.
class FittedGrid : public ::testing::Test {
protected:
    FittedGrid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("业务单编号"), QStringLiteral("地址"), QStringLiteral("预收款"),
                                         QStringLiteral("费用不足")});
        addRow(QStringLiteral("10022"), kAddress, QStringLiteral("600"), QStringLiteral("否"));
        addRow(QStringLiteral("10023"), QStringLiteral("杭州"), QStringLiteral("1288.5"), QStringLiteral("是"));
        grid.setModel(&model);
        DrawStripedRows(&grid);
        grid.setColumnHidden(4, true);
        fitter = FittedColumns::install(&grid);
        header = qobject_cast<WrappingHeaderView *>(grid.horizontalHeader());
        grid.show();
    }

    void addRow(const QString &order, const QString &address, const QString &paid, const QString &shortfall)
    {
        model.appendRow({new QStandardItem(order), new QStandardItem(address), new QStandardItem(paid),
                         new QStandardItem(shortfall), new QStandardItem(QStringLiteral("hidden"))});
    }
    // The grid resized so its viewport is `width` wide, and fitted.
    void viewportWidth(int width)
    {
        grid.resize(width + grid.width() - grid.viewport()->width(), 200);
        QApplication::processEvents();
        fitter->fit();
    }
    int columnsTotal() const
    {
        int total = 0;
        for (int column = 0; column < 4; ++column)
            total += grid.columnWidth(column);
        return total;
    }
    int values(int column) const
    {
        const QAbstractItemView *view = &grid;
        return view->sizeHintForColumn(column);
    }

    QStandardItemModel model;
    QTableView grid;
    FittedColumns *fitter = nullptr;
    WrappingHeaderView *header = nullptr;
};

} // namespace

TEST_F(FittedGrid, TakesTheHeaderOverAndKeepsHiddenColumnsHidden)
{
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(FittedColumns::of(&grid), fitter);
    EXPECT_EQ(FittedColumns::install(&grid), fitter);
    EXPECT_TRUE(grid.isColumnHidden(4));
}

// As the grid narrows: first every value and title whole on one line, then
// titles on two lines, then the widest values cut short, and only where
// even that is too wide does the grid scroll sideways.
TEST_F(FittedGrid, ColumnsGiveWayInOrderAsTheGridNarrows)
{
    int whole = 0;
    for (int column = 0; column < 4; ++column)
        whole += fitter->wholeWidth(column);
    int wrapped = 0;
    for (int column = 0; column < 4; ++column)
        wrapped += std::max(values(column), header->twoLineWidth(column));

    const struct {
        const char *name;
        int width;
        bool titlesOnTwoLines;
        bool addressCut;
        bool scrolls;
    } cases[] = {
        {"room to spare", whole + 120, false, false, false},
        {"exactly enough", whole, false, false, false},
        {"titles wrap first", wrapped + 10, true, false, false},
        {"then the widest value is cut", wrapped - 60, true, true, false},
        {"far too narrow", 60, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewportWidth(c.width);
        EXPECT_EQ(grid.horizontalScrollBar()->maximum() > 0, c.scrolls);
        if (!c.scrolls) {
            EXPECT_EQ(columnsTotal(), grid.viewport()->width());
        }
        bool twoLines = false;
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(column);
            twoLines = twoLines || header->shownTitle(column).contains(QLatin1Char('\n'));
            if (!c.scrolls) {
                EXPECT_TRUE(header->showsWholeTitle(column)) << header->shownTitle(column).toStdString();
                EXPECT_EQ(header->titleToolTip(column), QString());
            }
            // Only the address is ever cut while the grid does not scroll.
            if (column != 1 && !c.scrolls) {
                EXPECT_GE(grid.columnWidth(column), values(column));
            }
        }
        EXPECT_EQ(twoLines, c.titlesOnTwoLines);
        EXPECT_EQ(grid.columnWidth(1) < values(1), c.addressCut);
        // Two lines of titles make the header taller.
        EXPECT_EQ(header->height() >= 2 * header->fontMetrics().lineSpacing(), c.titlesOnTwoLines) << header->height();
    }
}

TEST_F(FittedGrid, ACutValueShowsWholeAsItsTooltipAndAWholeOneShowsNone)
{
    viewportWidth(260);
    ASSERT_LT(grid.columnWidth(1), values(1));
    const auto tipOf = [&](int row, int column) {
        return ToolTipAt(grid.viewport(), grid.visualRect(model.index(row, column)).center());
    };
    EXPECT_EQ(tipOf(0, 1), kAddress);
    EXPECT_EQ(tipOf(1, 1), QString());
    EXPECT_EQ(tipOf(0, 0), QString());
    // A tooltip of the model's own wins.
    model.item(0, 1)->setToolTip(QStringLiteral("地址"));
    EXPECT_EQ(tipOf(0, 1), QStringLiteral("地址"));
}

// The fit never cuts a title, but a person may narrow a column by hand.
TEST_F(FittedGrid, ATitleCutShortShowsWholeAsItsTooltip)
{
    viewportWidth(40);
    EXPECT_TRUE(header->showsWholeTitle(0));
    header->resizeSection(0, header->fontMetrics().horizontalAdvance(QStringLiteral("业务")));
    ASSERT_FALSE(header->showsWholeTitle(0));
    EXPECT_TRUE(header->shownTitle(0).endsWith(QChar(0x2026))) << header->shownTitle(0).toStdString();
    EXPECT_EQ(header->titleToolTip(0), QStringLiteral("业务单编号"));
    EXPECT_EQ(ToolTipAt(header->viewport(), {header->sectionViewportPosition(0) + 2, header->height() / 2}),
              QStringLiteral("业务单编号"));
}

TEST_F(FittedGrid, TitlesSplitWhereTheWiderLineIsNarrowest)
{
    viewportWidth(200);
    ASSERT_TRUE(header->shownTitle(0).contains(QLatin1Char('\n')));
    EXPECT_EQ(header->shownTitle(0), QStringLiteral("业务单\n编号"));
    EXPECT_EQ(header->shownTitle(3), QStringLiteral("费用\n不足"));
}

TEST_F(FittedGrid, RefitsWhenRowsChangeAndSharesSpareWidth)
{
    viewportWidth(fitter->wholeWidth(0) + fitter->wholeWidth(1) + fitter->wholeWidth(2) + fitter->wholeWidth(3) + 200);
    // Shared out: no column stands stretched beside the others.
    for (int column = 0; column < 4; ++column)
        EXPECT_NEAR(grid.columnWidth(column) - fitter->wholeWidth(column), 50, 1);

    // The long address leaves, and its width goes to every column alike.
    model.removeRow(0);
    QApplication::processEvents();
    const int share = grid.columnWidth(0) - fitter->wholeWidth(0);
    EXPECT_GT(share, 50);
    for (int column = 1; column < 4; ++column)
        EXPECT_NEAR(grid.columnWidth(column) - fitter->wholeWidth(column), share, 1);
    EXPECT_EQ(columnsTotal(), grid.viewport()->width());

    // A column named for the spare width takes all of it.
    FittedColumns::install(&grid, 1);
    QApplication::processEvents();
    for (int column : {0, 2, 3})
        EXPECT_EQ(grid.columnWidth(column), fitter->wholeWidth(column));
    EXPECT_EQ(columnsTotal(), grid.viewport()->width());
}
