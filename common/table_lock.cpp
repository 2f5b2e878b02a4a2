#include "common/table_lock.h"

#include "common/db_error.h"
#include "common/db_session.h"
#include "common/schema.h"

void LockTableAgainstWriters(DbSession &session, const QString &tableName)
{
    if (session.transactionDepth() == 0)
        throw DbError(QStringLiteral("锁定表 %1 需要在事务中进行").arg(tableName));
    const TableDef &table = RequireServerTable(tableName);
    switch (session.engine()) {
    case DbEngine::Sqlite:
        // The unit of work began with BEGIN IMMEDIATE: this connection
        // already holds the database's only write lock.
        return;
    case DbEngine::Postgres:
        // Conflicts with itself and with plain inserts and updates, but not
        // with readers.
        session.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(QuoteIdentifier(table.name)));
        return;
    }
}
