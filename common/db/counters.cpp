#include "common/db/counters.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"

#include <QSqlQuery>

namespace {

// Identifiers come from the schema only, never from the caller's text.
std::pair<QString, QString> counterIdentifiers(const QString &table, const QString &column)
{
    const TableDef &def = RequireServerTable(table);
    const ColumnDef *c = def.column(column);
    if (!c || c->type != ColumnType::Integer)
        throw DbError(QStringLiteral("表 %1 没有计数列 %2").arg(table, column));
    return {QuoteIdentifier(def.name), QuoteIdentifier(c->name)};
}

// Inside a larger operation the counter row is its first lock.
void enterCounterStep(DbSession &session, const QString &table)
{
    if (session.transactionDepth() > 0)
        LockOrder(session).counterRow(table);
}

} // namespace

namespace Counters {

qint64 Draw(DbSession &session, const QString &table, const QString &column)
{
    const auto [t, c] = counterIdentifiers(table, column);
    enterCounterStep(session, table);
    // The step is bound, so the session keeps the statement prepared: every
    // check-in and bill draws one.
    QSqlQuery query = session.exec(
        QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + ? RETURNING %2").arg(t, c), {1});
    if (!session.next(query))
        throw DbError(QStringLiteral("计数表 %1 没有记录").arg(table));
    const qint64 value = query.value(0).toLongLong();
    if (session.next(query))
        throw DbError(QStringLiteral("计数表 %1 有多条记录").arg(table));
    return value;
}

bool GiveBack(DbSession &session, const QString &table, const QString &column, qint64 drawn)
{
    const auto [t, c] = counterIdentifiers(table, column);
    enterCounterStep(session, table);
    QSqlQuery query = session.exec(QStringLiteral("UPDATE %1 SET %2 = %2 - 1 WHERE %2 = ?").arg(t, c), {drawn});
    return query.numRowsAffected() == 1;
}

qint64 Current(DbSession &session, const QString &table, const QString &column)
{
    const auto [t, c] = counterIdentifiers(table, column);
    const QVariant value = session.scalar(QStringLiteral("SELECT %2 FROM %1").arg(t, c));
    if (!value.isValid())
        throw DbError(QStringLiteral("计数表 %1 没有记录").arg(table));
    return value.toLongLong();
}

} // namespace Counters
