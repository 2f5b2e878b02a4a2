#include "common/ui/striped_rows.h"

#include <QHeaderView>
#include <QTableView>

StripedRowsDelegate::StripedRowsDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), view_(view) {}

int StripedRowsDelegate::shownRowNumber(const QModelIndex &index) const
{
    const auto *table = qobject_cast<const QTableView *>(view_);
    if (!table)
        return index.row() + 1;
    const QHeaderView *rows = table->verticalHeader();
    const int visual = rows->visualIndex(index.row());
    if (rows->hiddenSectionCount() == 0)
        return visual + 1;
    // A grid filtered by hiding rows still stripes what it shows.
    int shown = 0;
    for (int v = 0; v < visual; ++v) {
        if (!rows->isSectionHidden(rows->logicalIndex(v)))
            ++shown;
    }
    return shown + 1;
}

void StripedRowsDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & QStyle::State_Selected) {
        option->backgroundBrush = QColor(kSelectedRow);
        option->palette.setColor(QPalette::Text, QColor(kSelectedText));
        // The style would paint its own highlight over our brush.
        option->state &= ~QStyle::State_Selected;
    } else if (!index.data(Qt::BackgroundRole).isValid()) {
        // A cell the grid colours itself (a booked day, say) keeps its colour.
        option->backgroundBrush = QColor(shownRowNumber(index) % 2 == 1 ? kOddRow : kEvenRow);
    }
}

void DrawStripedRows(QAbstractItemView *view)
{
    view->setItemDelegate(new StripedRowsDelegate(view));
}
