#include "common/db/date_range_marks.h"

#include "common/db/date_text_sets.h"
#include "common/db/day_keys.h"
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

const QString &kMark = kQueryMarkColumn;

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

// With a day key the marking and the reading touch only the rows of the
// range and the rows still marked from before, each through its index.
MarkedRows markKeyRange(DbSession &session, const DateRangeQuery &query, const TableDef &table, const DayKeyDef &key,
                        qint64 from, qint64 to)
{
    UnitOfWork work(session);
    serialiseQueries(session, table);
    FillUnsetDayKeys(session, table, key);
    const SqlCondition extra = extraCondition(session, table, query.extra);
    const QString name = SqlTable(table.name);
    const QString mark = SqlColumn(table.name, kMark);
    const QString keyColumn = SqlColumn(table.name, key.column);
    const SqlCondition inRange =
        bothOf({QStringLiteral("%1 BETWEEN ? AND ?").arg(keyColumn), {from, to}}, extra);
    // An extra condition over a NULL counts as not met.
    session.exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 AND (CASE WHEN %4 THEN 1 ELSE 0 END) = 0")
                     .arg(name, mark, QueryMarkNotClearSql(), inRange.sql),
                 inRange.values);
    const QString differs =
        session.engine() == DbEngine::Sqlite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
    session.exec(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 AND %2 %4 1").arg(name, mark, inRange.sql, differs),
                 inRange.values);

    // The rows just marked, found again by their keys.
    Table rows = ListQueryRows(session, query, Filter().andCompare(key.column, QStringLiteral(">="), from)
                                                   .andCompare(key.column, QStringLiteral("<="), to));
    const QString day = SqlColumn(table.name, key.day);
    const SqlCondition unreadable{
        QStringLiteral("%1 IS NULL AND %2 IS NOT NULL AND %2 <> ?").arg(keyColumn, day), {TextFormats::kNoDate}};
    QList<qint64> unreadableIds = idsWhere(session, table, bothOf(unreadable, extra));
    work.commit();
    return MarkedRows{std::move(rows), unreadableIds};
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
    if (const DayKeyDef *key = table.dayKey(query.dateColumn))
        return markKeyRange(session, query, table, *key, DayKeyOf(from), DayKeyOf(to));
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
    if (const DayKeyDef *key = table.dayKey(query.dateColumn, timeColumn))
        return markKeyRange(session, query, table, *key, DayTimeKeyOf(from, true), DayTimeKeyOf(to, false));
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
