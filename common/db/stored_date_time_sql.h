#pragma once

#include "common/db/db_session.h"
#include "common/text/text_formats.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// A stored date-time column compared with bound date-times, the same way on
// both engines. SQLite keeps the text: datetime() reads it as a point in time
// whatever its separator or fractions, and gives NULL (never true) if it
// cannot. PostgreSQL compares its TIMESTAMP with the bound text cast to one.
namespace StoredDateTimeSql {

// `column` is a quoted column from the schema (SqlColumn), maybe qualified.
inline QString column(DbEngine engine, const QString &column)
{
    return engine == DbEngine::Sqlite ? QStringLiteral("datetime(%1)").arg(column) : column;
}

// The placeholder a bound value() is compared through.
inline QString placeholder(DbEngine engine)
{
    return engine == DbEngine::Sqlite ? QStringLiteral("?") : QStringLiteral("CAST(? AS TIMESTAMP)");
}

inline QVariant value(const QDateTime &time) { return TextFormats::storedDateTime(time); }

// The column selected as its stored text, for SqlValue::fromDatabase: the
// PostgreSQL driver would make each TIMESTAMP a local-time QDateTime first,
// a time-zone lookup per value that a read of many rows pays for.
inline QString selected(DbEngine engine, const QString &column)
{
    return engine == DbEngine::Sqlite ? column : QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(column);
}

} // namespace StoredDateTimeSql
