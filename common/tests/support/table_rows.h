#pragma once

#include "common/db/schema.h"
#include "common/db/table.h"

// Appends one row with these column values through the table layer, so a
// fixture row is checked and stored like any other.
inline void AddRow(DbSession &session, const QString &table, const RowValues &values)
{
    Table t(session, table);
    t.open();
    t.append();
    for (const auto &[column, value] : values)
        t.set(column, value);
    t.post();
}
