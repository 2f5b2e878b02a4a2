#pragma once

#include "common/db/table.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// What a record query marks and what it reads back. Names are checked
// against the schema; the extra condition's values are always bound.
struct DateRangeQuery {
    QString table;
    QString dateColumn;
    Filter extra;                // other columns of the same row, AND-ed; empty: none
    QStringList columns;         // read back (with ID); empty: every column
    std::vector<SortKey> sort;   // then by ID
};

struct MarkedRows {
    Table rows;                  // the rows marked 1, open, in the asked order
    // Rows whose day text is neither " " nor a short date (or, queried with
    // a time column, whose time does not read) and that meet the extra
    // condition: left at 0, listed so the form can say so instead of hiding
    // them.
    QList<qint64> unreadableIds;
};

// The query's rows (its extra condition) that also meet `filter`, whatever
// their marks, in the asked order: what a form lists on show or for a query
// kind without dates.
Table ListQueryRows(DbSession &session, const DateRangeQuery &query, const Filter &filter = {});

// Sets 查询标志 to 1 on the rows whose day (a text date column) lies from
// `from` to `to`, both included, and the extra condition holds; 0 on every
// other row (a blank or NULL date, an unreadable one, from after to). Reads
// the marked rows back in the same transaction, so two workstations that
// query one table at once each get their own. DbError on a failed statement
// (nothing is changed then). Where the table keeps a day key for the column
// (DayKeyDef; with the time column for the day-and-time kind), only the rows
// of the range and those still marked are touched; otherwise every row is
// tested against the distinct texts the column holds.
MarkedRows MarkRowsInDateRange(DbSession &session, const DateRangeQuery &query, const QDate &from, const QDate &to);

// The same over a stored date-time column: from ≤ value ≤ to.
MarkedRows MarkRowsInTimeRange(DbSession &session, const DateRangeQuery &query, const QDateTime &from,
                               const QDateTime &to);

// The same over a day kept as a text date (the query's date column) and its
// time of day as a long time text in `timeColumn`: a row is marked when
// from ≤ its day at its time ≤ to, both read as wall-clock values. Rows
// without a day (" " or NULL) are never marked; the others whose day or time
// text does not read (a NULL time too) stay 0 and are listed as unreadable.
MarkedRows MarkRowsInDayTimeRange(DbSession &session, const DateRangeQuery &query, const QString &timeColumn,
                                  const QDateTime &from, const QDateTime &to);
