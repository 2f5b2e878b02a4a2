#include "common/ui/striped_rows.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolTip>
#include <QHelpEvent>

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

void StripedRowsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!ticks_ || index.data(Qt::DisplayRole).toString() != kTickText) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background without its text, then the tick over it.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const QRectF box = QRectF(cell.rect).adjusted(2, 2, -2, -2);
    const qreal size = std::min(box.width(), box.height()) * 0.8;
    const QRectF mark(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    QPainterPath tick;
    tick.moveTo(mark.left(), mark.top() + mark.height() * 0.55);
    tick.lineTo(mark.left() + mark.width() * 0.38, mark.bottom());
    tick.lineTo(mark.right(), mark.top());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(kTickColour), std::max<qreal>(2, size / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(tick);
    painter->restore();
}

bool StripedRowsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool drawnAsTick = ticks_ && text == kTickText;
        // Measured on one line: a wrapping grid would fit the text to the cell.
        QStyleOptionViewItem oneLine = option;
        oneLine.features &= ~QStyleOptionViewItem::WrapText;
        if (!text.isEmpty() && !drawnAsTick && sizeHint(oneLine, index).width() > option.rect.width()) {
            QToolTip::showText(event->globalPos(), text, view->viewport());
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void DrawStripedRows(QAbstractItemView *view)
{
    view->setItemDelegate(new StripedRowsDelegate(view));
    // Tab goes on to the next box, as everywhere else on a form; the arrow
    // keys move between cells. Otherwise a keyboard user is caught in the grid.
    view->setTabKeyNavigation(false);
}
