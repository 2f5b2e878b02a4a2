#pragma once

#include "common/db/schema.h"
#include "common/db/table.h"

#include <gtest/gtest.h>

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

// The first row of `table` whose `column` holds `value`, positioned on it;
// a missing row fails the test.
inline Table OneRowWhere(DbSession &session, const QString &table, const QString &column, const QVariant &value)
{
    Table t(session, table);
    t.setFilter(Filter::equals(column, value));
    t.open();
    EXPECT_TRUE(t.first()) << table.toStdString() << ": no row with " << column.toStdString() << " = "
                           << value.toString().toStdString();
    return t;
}

inline Table OneRowById(DbSession &session, const QString &table, qint64 id)
{
    return OneRowWhere(session, table, QStringLiteral("ID"), id);
}
