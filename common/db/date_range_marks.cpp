#include "common/db/date_range_marks.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

#include <functional>

namespace {

const QString kMark = QStringLiteral("查询标志");

struct SqlCondition {
    QString sql;
    QVariantList values;
};

// The day of a text date as the number yyyymmdd, computed by the server so
// the whole table is marked by one statement; NULL unless the text is a
// valid date written "yyyy-M-d" in ASCII digits (with or without leading
// zeros), the form the program writes. Other texts are left to the date-text
// module (see the fallback below), which has the last word on what a date is.
QString dayKeySql(DbEngine engine, const QString &column)
{
    QString shape, year, month, day;
    if (engine == DbEngine::Sqlite) {
        const QString d4 = QStringLiteral("[0-9][0-9][0-9][0-9]");
        QStringList globs;
        for (const QString &m : {QStringLiteral("[0-9]"), QStringLiteral("[0-9][0-9]")}) {
            for (const QString &d : {QStringLiteral("[0-9]"), QStringLiteral("[0-9][0-9]")})
                globs << QStringLiteral("%1 GLOB '%2-%3-%4'").arg(column, d4, m, d);
        }
        shape = QLatin1Char('(') + globs.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        // CAST reads the leading digits: "12-9" is 12.
        year = QStringLiteral("CAST(substr(%1, 1, 4) AS INTEGER)").arg(column);
        month = QStringLiteral("CAST(substr(%1, 6) AS INTEGER)").arg(column);
        day = QStringLiteral("CAST(substr(%1, 6 + instr(substr(%1, 6), '-')) AS INTEGER)").arg(column);
    } else {
        shape = QStringLiteral("%1 ~ '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$'").arg(column);
        year = QStringLiteral("CAST(split_part(%1, '-', 1) AS INTEGER)").arg(column);
        month = QStringLiteral("CAST(split_part(%1, '-', 2) AS INTEGER)").arg(column);
        day = QStringLiteral("CAST(split_part(%1, '-', 3) AS INTEGER)").arg(column);
    }
    const QString leap = QStringLiteral("((%1 % 4 = 0 AND %1 % 100 <> 0) OR %1 % 400 = 0)").arg(year);
    const QString monthDays = QStringLiteral("CASE WHEN %1 IN (4, 6, 9, 11) THEN 30 WHEN %1 = 2 THEN "
                                             "CASE WHEN %2 THEN 29 ELSE 28 END ELSE 31 END")
                                  .arg(month, leap);
    // Nested CASEs: PostgreSQL may evaluate the parts of an AND in any order,
    // and a cast of a text of another shape would fail the statement.
    return QStringLiteral("CASE WHEN %1 THEN CASE WHEN %2 >= 1 AND %3 BETWEEN 1 AND 12 AND %4 BETWEEN 1 AND (%5) "
                          "THEN %2 * 10000 + %3 * 100 + %4 END END")
        .arg(shape, year, month, day, monthDays);
}

qint64 dayKey(const QDate &date)
{
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

const TableDef &checkedTable(const DateRangeQuery &query, ColumnType dateType)
{
    const TableDef &table = RequireServerTable(query.table);
    if (!table.column(kMark))
        throw DbError(QStringLiteral("表 %1 没有列 %2").arg(query.table, kMark));
    const ColumnDef *date = table.column(query.dateColumn);
    if (!date)
        throw DbError(QStringLiteral("表 %1 没有列 %2").arg(query.table, query.dateColumn));
    if (date->type != dateType)
        throw DbError(QStringLiteral("表 %1 的列 %2 不是%3").arg(query.table, query.dateColumn,
                          dateType == ColumnType::Text ? QStringLiteral("文本日期") : QStringLiteral("日期时间")));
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

// Day texts the server's key does not read, parsed by the date-text module:
// rows in range are marked, unreadable ones returned.
using Fallback = std::function<QList<qint64>(const SqlCondition &extra)>;

MarkedRows markAndRead(DbSession &session, const DateRangeQuery &query, const TableDef &table,
                       const SqlCondition &range, const Fallback &fallback)
{
    UnitOfWork work(session);
    serialiseQueries(session, table);
    const SqlCondition extra = extraCondition(session, table, query.extra);
    QString test = range.sql;
    QVariantList values = range.values;
    if (!extra.sql.isEmpty()) {
        test += QStringLiteral(" AND ") + extra.sql;
        values += extra.values;
    }
    // Only rows whose mark changes are written: a repeated query over a
    // large log writes little.
    const QString wanted = QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(test);
    const QString differs =
        session.engine() == DbEngine::Sqlite ? QStringLiteral("IS NOT") : QStringLiteral("IS DISTINCT FROM");
    const QString mark = SqlColumn(table.name, kMark);
    session.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 %4 (%3)")
                     .arg(SqlTable(table.name), mark, wanted, differs),
                 values + values);
    QList<qint64> unreadable;
    if (fallback)
        unreadable = fallback(extra);

    Table rows(session, table.name);
    rows.setColumns(query.columns);
    rows.setSort(query.sort);
    rows.setFilter(Filter::equals(kMark, 1));
    rows.open();
    work.commit();
    return MarkedRows{std::move(rows), unreadable};
}

} // namespace

MarkedRows MarkRowsInDateRange(DbSession &session, const DateRangeQuery &query, const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        throw DbError(QStringLiteral("查询日期无效"));
    const TableDef &table = checkedTable(query, ColumnType::Text);
    const QString column = SqlColumn(table.name, query.dateColumn);
    const QString key = dayKeySql(session.engine(), column);
    const SqlCondition range{QStringLiteral("(%1) BETWEEN ? AND ?").arg(key), {dayKey(from), dayKey(to)}};

    const Fallback fallback = [&](const SqlCondition &extra) {
        QList<qint64> inRange;
        QList<qint64> unreadable;
        const QString id = SqlColumn(table.name, QStringLiteral("ID"));
        QSqlQuery rest = session.exec(QStringLiteral("SELECT %4, %1 FROM %2 WHERE %1 <> ? AND (%3) IS NULL ORDER BY %4")
                                          .arg(column, SqlTable(table.name), key, id),
                                      {TextFormats::kNoDate});
        while (session.next(rest)) {
            const qint64 id = rest.value(0).toLongLong();
            const auto day = TextFormats::parseShortDate(rest.value(1).toString());
            if (!day)
                unreadable << id;
            else if (*day >= from && *day <= to)
                inRange << id;
        }
        QString where = id + QStringLiteral(" = ?");
        if (!extra.sql.isEmpty())
            where += QStringLiteral(" AND ") + extra.sql;
        for (qint64 id : inRange) {
            session.exec(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3")
                             .arg(SqlTable(table.name), SqlColumn(table.name, kMark), where),
                         QVariantList{id} + extra.values);
        }
        return unreadable;
    };
    return markAndRead(session, query, table, range, fallback);
}

MarkedRows MarkRowsInTimeRange(DbSession &session, const DateRangeQuery &query, const QDateTime &from,
                               const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        throw DbError(QStringLiteral("查询时间无效"));
    const TableDef &table = checkedTable(query, ColumnType::DateTime);
    const QString column = SqlColumn(table.name, query.dateColumn);
    // SQLite keeps the text; datetime() reads it as a point in time whatever
    // its separator or fractions, and gives NULL (never marked) if it cannot.
    const QString test = session.engine() == DbEngine::Sqlite
        ? QStringLiteral("datetime(%1) BETWEEN ? AND ?").arg(column)
        : QStringLiteral("%1 BETWEEN CAST(? AS TIMESTAMP) AND CAST(? AS TIMESTAMP)").arg(column);
    const SqlCondition range{test, {TextFormats::storedDateTime(from), TextFormats::storedDateTime(to)}};
    return markAndRead(session, query, table, range, {});
}
