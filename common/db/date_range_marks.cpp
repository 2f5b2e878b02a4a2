#include "common/db/date_range_marks.h"

#include "common/db/date_text_sets.h"
#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/stored_date_time_sql.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

#include <functional>
#include <optional>
#include <utility>

namespace {

const QString kMark = QStringLiteral("查询标志");

struct SqlCondition {
    QString sql;
    QVariantList values;
};

void checkColumn(const TableDef &table, const QString &name, ColumnType type, const QString &kind)
{
    const ColumnDef *column = table.column(name);
    if (!column)
        throw DbError(QStringLiteral("表 %1 没有列 %2").arg(table.name, name));
    if (column->type != type)
        throw DbError(QStringLiteral("表 %1 的列 %2 不是%3").arg(table.name, name, kind));
}

const TableDef &checkedTable(const DateRangeQuery &query, ColumnType dateType)
{
    const TableDef &table = RequireServerTable(query.table);
    if (!table.column(kMark))
        throw DbError(QStringLiteral("表 %1 没有列 %2").arg(query.table, kMark));
    checkColumn(table, query.dateColumn, dateType,
                dateType == ColumnType::Text ? QStringLiteral("文本日期") : QStringLiteral("日期时间"));
    return table;
}

SqlCondition extraCondition(DbSession &session, const TableDef &table, const Filter &extra)
{
    SqlCondition condition;
    condition.sql = extra.toSql(table, session.engine(), condition.values);
    return condition;
}

// Queries of one table wait for each other (other writers do not wait):
// each one's statements then see the marks of the one before as committed,
// and two of them never lock the same rows in different orders. SQLite's
// unit of work already holds the only write lock.
void serialiseQueries(DbSession &session, const TableDef &table)
{
    if (session.engine() != DbEngine::Postgres)
        return;
    constexpr int kQueryMarkLocks = 0x514d;
    session.scalar(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(?, hashtext(?))) AS l"),
                   {kQueryMarkLocks, table.name});
}

// What one query marks and the rows it reports as unreadable, each a
// condition over the row with the extra condition aside; worked out inside
// the unit of work.
struct Selection {
    SqlCondition wanted;
    std::optional<SqlCondition> unreadable;
};

QList<qint64> idsWhere(DbSession &session, const TableDef &table, const SqlCondition &condition)
{
    QList<qint64> ids;
    const QString id = SqlColumn(table.name, QStringLiteral("ID"));
    QSqlQuery query = session.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1").arg(id, SqlTable(table.name), condition.sql),
        condition.values);
    while (session.next(query))
        ids << query.value(0).toLongLong();
    return ids;
}

// Both conditions; the extra one may be empty.
SqlCondition bothOf(const SqlCondition &first, const SqlCondition &extra)
{
    if (extra.sql.isEmpty())
        return first;
    return {QLatin1Char('(') + first.sql + QStringLiteral(") AND ") + extra.sql, first.values + extra.values};
}

MarkedRows markAndRead(DbSession &session, const DateRangeQuery &query, const TableDef &table,
                       const std::function<Selection()> &select)
{
    UnitOfWork work(session);
    serialiseQueries(session, table);
    const Selection selection = select();
    const SqlCondition extra = extraCondition(session, table, query.extra);
    const SqlCondition marked = bothOf(selection.wanted, extra);
    const QVariantList &values = marked.values;
    // Only rows whose mark changes are written: a repeated query over a
    // large log writes little.
    const QString wanted = QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(marked.sql);
    const QString differs =
        session.engine() == DbEngine::Sqlite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
    const QString mark = SqlColumn(table.name, kMark);
    session.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 %4 (%3)")
                     .arg(SqlTable(table.name), mark, wanted, differs),
                 values + values);

    Table rows = ListQueryRows(session, query, Filter::equals(kMark, 1));
    // A row the extra condition leaves out would not be listed anyway.
    QList<qint64> unreadable;
    if (selection.unreadable)
        unreadable = idsWhere(session, table, bothOf(*selection.unreadable, extra));
    work.commit();
    return MarkedRows{std::move(rows), unreadable};
}

} // namespace

Table ListQueryRows(DbSession &session, const DateRangeQuery &query, const Filter &filter)
{
    Filter all = query.extra;
    for (const Filter::Condition &c : filter.conditions())
        all.andCompare(c.column, c.op, c.value);
    Table rows(session, query.table);
    rows.setColumns(query.columns);
    rows.setFilter(all);
    rows.setSort(query.sort);
    rows.open();
    return rows;
}

MarkedRows MarkRowsInDateRange(DbSession &session, const DateRangeQuery &query, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        throw DbError(QStringLiteral("查询日期无效"));
    const TableDef &table = checkedTable(query, ColumnType::Text);
    const QString column = SqlColumn(table.name, query.dateColumn);
    const QString inList = InTextListSql(session.engine(), column);
    return markAndRead(session, query, table, [&] {
        const DayTexts texts = ReadDayTexts(session, SqlTable(table.name), column);
        QStringList inRange;
        for (const auto &[text, day] : texts.days) {
            if (day >= from && day <= to)
                inRange << text;
        }
        Selection selection{{inList, {TextList(inRange)}}, {}};
        if (!texts.unreadable.isEmpty())
            selection.unreadable = SqlCondition{inList, {TextList(texts.unreadable)}};
        return selection;
    });
}

MarkedRows MarkRowsInDayTimeRange(DbSession &session, const DateRangeQuery &query, const QString &timeColumn,
                                  const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        throw DbError(QStringLiteral("查询时间无效"));
    const TableDef &table = checkedTable(query, ColumnType::Text);
    checkColumn(table, timeColumn, ColumnType::Text, QStringLiteral("文本时间"));
    const DbEngine engine = session.engine();
    const QString dayColumn = SqlColumn(table.name, query.dateColumn);
    const QString time = SqlColumn(table.name, timeColumn);
    const QString dayIn = InTextListSql(engine, dayColumn);
    const QString timeIn = InTextListSql(engine, time);
    return markAndRead(session, query, table, [&] {
        const DayTexts days = ReadDayTexts(session, SqlTable(table.name), dayColumn);
        // A day strictly inside the range takes any readable time; the first
        // and the last day only the times from or up to their bound.
        QStringList readableDays, inside, endDays, firstDay, lastDay;
        const bool inOrder = std::pair(from.date(), from.time()) <= std::pair(to.date(), to.time());
        for (const auto &[text, day] : days.days) {
            readableDays << text;
            if (!inOrder || day < from.date() || day > to.date())
                continue;
            if (day == from.date() || day == to.date())
                endDays << text;
            if (day == from.date())
                firstDay << text;
            else if (day == to.date())
                lastDay << text;
            else
                inside << text;
        }
        // Every row with a day needs a readable time; a row without one is
        // never marked nor reported, whatever its time. (A time text not
        // seen here, from a row another desk adds meanwhile, passes as
        // readable: the program writes no other.)
        const QString log = SqlTable(table.name);
        const TimeTexts times = ReadUnreadableTimes(session, log, time, dayIn, {TextList(readableDays)});
        QStringList fromTime, toTime;
        if (!endDays.isEmpty()) {
            const bool sameDay = from.date() == to.date();
            for (const auto &[text, t] : ReadTimeTexts(session, log, time, dayIn, {TextList(endDays)}).times) {
                if (t >= from.time() && (!sameDay || t <= to.time()))
                    fromTime << text;
                if (t <= to.time())
                    toTime << text;
            }
        }
        // Rows of other days fail at the first test.
        Selection selection{
            {QStringLiteral("%1 AND ((%1 AND %2 IS NOT NULL AND NOT (%3)) OR (%1 AND %3) OR (%1 AND %3))")
                 .arg(dayIn, time, timeIn),
             {TextList(inside + endDays), TextList(inside), TextList(times.unreadable), TextList(firstDay),
              TextList(fromTime), TextList(lastDay), TextList(toTime)}},
            {}};
        if (!days.unreadable.isEmpty() || !times.unreadable.isEmpty() || times.null) {
            selection.unreadable =
                SqlCondition{QStringLiteral("%1 OR (%1 AND (%2 IS NULL OR %3))").arg(dayIn, time, timeIn),
                             {TextList(days.unreadable), TextList(readableDays), TextList(times.unreadable)}};
        }
        return selection;
    });
}

MarkedRows MarkRowsInTimeRange(DbSession &session, const DateRangeQuery &query, const QDateTime &from,
                               const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        throw DbError(QStringLiteral("查询时间无效"));
    const TableDef &table = checkedTable(query, ColumnType::DateTime);
    const QString column = SqlColumn(table.name, query.dateColumn);
    const DbEngine engine = session.engine();
    const QString bound = StoredDateTimeSql::placeholder(engine);
    const QString test =
        QStringLiteral("%1 BETWEEN %2 AND %2").arg(StoredDateTimeSql::column(engine, column), bound);
    const SqlCondition range{test, {StoredDateTimeSql::value(from), StoredDateTimeSql::value(to)}};
    return markAndRead(session, query, table, [&] { return Selection{range, {}}; });
}
