/*
 * Builds the settled-charge forms' grid view and the read-only item rows shown in it.
 */
#include "frontdesk/goods/goods_line_rows.h"

#include "common/ui/record_grid.h"

#include <QHeaderView>
#include <QStandardItem>

RecordGridView *NewSettledChargeGrid(const QString &objectName, QWidget *parent)
{
    auto *grid = new RecordGridView(parent);
    grid->setObjectName(objectName);
    grid->verticalHeader()->setDefaultSectionSize(22);
    return grid;
}

// `cells` needs at least five entries, since columns 1, 3 and 4 are indexed directly. The new
// items have no owner until the caller puts them into a model.
QList<QStandardItem *> GoodsLineItems(const QStringList &cells)
{
    QList<QStandardItem *> items;
    for (const QString &text : cells) {
        auto *item = new QStandardItem(text);
        item->setEditable(false);
        items << item;
    }
    // Quantity, price and amount line up on their last digit.
    for (int column : {1, 3, 4})
        items[column]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return items;
}
