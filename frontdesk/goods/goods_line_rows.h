#pragma once

#include <QList>
#include <QStringList>

class QStandardItem;
class QWidget;
class RecordGridView;

// The grids of the settled-charge forms: the settled lines, and the room's
// stored goods lines listed with those still waiting for the commit.

// A record grid with rows of the height those forms use.
RecordGridView *NewSettledChargeGrid(const QString &objectName, QWidget *parent);

// One read-only goods row: 商品名称, 数量, 所属部门, 消费价格, 消费金额 and
// any further cells, the numbers right-aligned.
QList<QStandardItem *> GoodsLineItems(const QStringList &cells);
