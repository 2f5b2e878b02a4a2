/*
 * Builds the tables of the goods forms and moves their cursor by record ID instead of by row
 * number. SetKeyCell stores the ID under Qt::UserRole in column 0 and RowId reads it back, so the
 * cursor helpers depend on rows having been filled through SetKeyCell. A form notes an ID, refills
 * the grid and passes the ID to MakeCurrent, which finds the row wherever it now stands.
 */
#include "frontdesk/goods/goods_grids.h"

#include "common/ui/fitted_columns.h"
#include "common/ui/record_grid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

QTableWidget *NewLineGrid(const QString &objectName, const QStringList &columns, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(columns.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(columns);
    SetUpRecordGrid(grid);
    FittedColumns::install(grid);
    return grid;
}

QTableWidgetItem *TextCell(const QString &text)
{
    return new QTableWidgetItem(text);
}

QTableWidgetItem *NumberCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void SetKeyCell(QTableWidget *grid, int row, const QString &text, qint64 id)
{
    QTableWidgetItem *item = TextCell(text);
    item->setData(Qt::UserRole, id);
    grid->setItem(row, 0, item);
}

qint64 RowId(const QTableWidget *grid, int row)
{
    // A negative row or a row without a first cell gives 0, so callers may pass currentRow()
    // unchecked even when it is -1.
    const QTableWidgetItem *item = row >= 0 ? grid->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

int CurrentOrFirstRow(const QTableWidget *grid)
{
    if (grid->rowCount() == 0)
        return -1;
    return std::max(grid->currentRow(), 0);
}

void MakeCurrent(QTableWidget *grid, qint64 id)
{
    if (grid->rowCount() == 0)
        return;
    // Row 0 stays chosen when no row carries the ID; passing 0 is therefore the way to ask for the
    // first row.
    int current = 0;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (RowId(grid, row) == id)
            current = row;
    grid->setCurrentCell(current, 0);
}

void MakeNewestCurrent(QTableWidget *grid)
{
    qint64 newest = 0;
    for (int row = 0; row < grid->rowCount(); ++row)
        newest = std::max(newest, RowId(grid, row));
    MakeCurrent(grid, newest);
}

qint64 IdAfterDeleting(const QTableWidget *grid, int row)
{
    // Must be asked while the deleted row is still listed. With IDs 5, 8, 9, row 1 gives 9 and row
    // 2 gives 8; a sole row 0 asks for row -1 and gets 0.
    return row + 1 < grid->rowCount() ? RowId(grid, row + 1) : RowId(grid, row - 1);
}

void LayOutLineForm(QWidget *form, const LineFormParts &parts)
{
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("数  量:"), form));
    entry->addWidget(parts.quantity);
    entry->addSpacing(12);
    entry->addWidget(new QLabel(parts.priceCaption, form));
    entry->addWidget(parts.price);
    if (!parts.priceUnit.isEmpty())
        entry->addWidget(new QLabel(parts.priceUnit, form));
    entry->addStretch();
    entry->addWidget(parts.add);

    auto *listBox = new QGroupBox(parts.listCaption, form);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(parts.list, 1);
    listLayout->addLayout(entry);

    auto *foot = new QHBoxLayout;
    foot->addWidget(parts.total);
    foot->addStretch();
    foot->addWidget(parts.remove);
    foot->addWidget(parts.confirm);

    auto *linesBox = new QGroupBox(parts.linesCaption, form);
    auto *linesLayout = new QVBoxLayout(linesBox);
    linesLayout->addWidget(parts.lines, 1);
    linesLayout->addLayout(foot);

    auto *layout = new QVBoxLayout(form);
    layout->addWidget(listBox, 1);
    layout->addWidget(linesBox, 1);
}

void OnRowChosen(QTableWidget *grid, QObject *receiver, std::function<void(int)> chosen)
{
    QObject::connect(grid, &QTableWidget::cellClicked, receiver, [chosen](int row) { chosen(row); });
    // A click on another row raises both signals, so `chosen` may run twice for it and must bear
    // repeating; a click on the row already current comes only through cellClicked. Moves within a
    // row are dropped here. Cursor changes made by code arrive too unless the grid's signals are
    // blocked.
    QObject::connect(grid, &QTableWidget::currentCellChanged, receiver,
                     [chosen](int row, int, int previousRow) {
                         if (row != previousRow)
                             chosen(row);
                     });
}
