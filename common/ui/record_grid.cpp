#include "common/ui/record_grid.h"

#include "common/ui/striped_rows.h"

#include <QHeaderView>
#include <QTableView>

void SetUpRecordGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    DrawStripedRows(grid);
}
