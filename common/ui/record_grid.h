#pragma once

class QTableView;

// A grid of records as the forms show them: read only, one whole row
// selected at a time, no row numbers, striped rows.
void SetUpRecordGrid(QTableView *grid);
