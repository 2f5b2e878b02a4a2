/*
 * Paints a small table and reads pixels back to check the row colours that DrawStripedRows gives.
 * Each test first sets selection, hidden rows or cell backgrounds, then takes a picture with
 * shot() and samples it. The picture does not follow later changes while cell positions come from
 * the live view, so the view must stay as it is between the two.
 */
#include "common/ui/striped_rows.h"

#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Five rows of two columns; row texts are short, so the right end of each
// cell shows only its brush.
class StripedGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        model_.setRowCount(5);
        model_.setColumnCount(2);
        for (int row = 0; row < 5; ++row) {
            model_.setItem(row, 0, new QStandardItem(QStringLiteral("客房%1").arg(row + 1)));
            model_.setItem(row, 1, new QStandardItem(QStringLiteral("8")));
        }
        view_.setModel(&model_);
        view_.setSelectionBehavior(QAbstractItemView::SelectRows);
        view_.setSelectionMode(QAbstractItemView::SingleSelection);
        // The columns take 280 of the 360 pixels, which leaves room for the row header and keeps
        // the sampled right ends in the picture.
        view_.setColumnWidth(0, 160);
        view_.setColumnWidth(1, 120);
        view_.resize(360, 260);
        DrawStripedRows(&view_);
    }

    QImage shot()
    {
        view_.show();
        return view_.viewport()->grab().toImage();
    }

    // A point inside the cell, clear of its text and grid lines.
    QRgb brushAt(const QImage &image, int row, int column) const
    {
        const QRect cell = view_.visualRect(model_.index(row, column));
        // The mask drops the alpha byte: opaque white, 0xFFFFFFFF, compares as 0xFFFFFF.
        return image.pixel(cell.right() - 4, cell.center().y()) & 0xFFFFFF;
    }

    bool hasRedText(const QImage &image, int row) const
    {
        const QRect cell = view_.visualRect(model_.index(row, 0));
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            for (int x = cell.left() + 1; x < cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // One strongly red pixel is enough, as smoothed glyph edges blend with the
                // background. The selected brush 0xFCF2D1 has red 252 but green 242, so it does
                // not count as text.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        }
        return false;
    }

    // Declared before the view, so it is destroyed after the view that uses it.
    QStandardItemModel model_;
    QTableView view_;
};

TEST_F(StripedGrid, RowsTakeWhiteBlueAndSelectedColours)
{
    view_.selectRow(3);
    const QImage image = shot();

    struct Case {
        const char *name;
        int row;
        QRgb brush;
        bool redText;
    };
    // Row indexes start at 0 but stripes count from 1, so index 1 is the second row and takes the
    // blue.
    const Case cases[] = {
        {"first row is odd: white", 0, 0xFFFFFF, false},
        {"second row is even: light blue", 1, 0xE1F0FF, false},
        {"third row is odd again", 2, 0xFFFFFF, false},
        {"selected even row: light yellow, red text", 3, 0xFCF2D1, true},
        {"row after the selected one keeps its stripe", 4, 0xFFFFFF, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(brushAt(image, c.row, column), c.brush);
        }
        EXPECT_EQ(hasRedText(image, c.row), c.redText);
    }
}

TEST_F(StripedGrid, HiddenRowsDoNotCountForTheStripes)
{
    view_.setRowHidden(0, true);
    view_.setRowHidden(2, true);
    view_.clearSelection();
    const QImage image = shot();

    // Rows 1, 3 and 4 are left and count as first, second and third: white, blue, white. Counted
    // by index, row 1 would be blue.
    EXPECT_EQ(brushAt(image, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(brushAt(image, 3, 0), 0xE1F0FFu);
    EXPECT_EQ(brushAt(image, 4, 0), 0xFFFFFFu);
}

TEST_F(StripedGrid, ACellsOwnColourStaysUntilItsRowIsSelected)
{
    // Both cells get the same colour and only row 3 is selected, so a difference between them
    // comes from the selection.
    model_.item(1, 1)->setBackground(QColor(0xF6C87A));
    model_.item(3, 1)->setBackground(QColor(0xF6C87A));
    view_.selectRow(3);
    const QImage image = shot();

    EXPECT_EQ(brushAt(image, 1, 1), 0xF6C87Au);
    EXPECT_EQ(brushAt(image, 1, 0), 0xE1F0FFu) << "the rest of the row keeps its stripe";
    EXPECT_EQ(brushAt(image, 3, 1), 0xFCF2D1u);
}

} // namespace
