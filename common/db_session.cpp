/*
 * Opens a connection to SQLite or PostgreSQL, runs statements on it and turns their errors into
 * DbError. Qt holds the connection in its own registry, so the methods look it up by
 * connectionName_ whenever they need it. The constructor opens it before sending the engine's
 * settings through exec(). The outer transaction methods maintain depth_ and failed_, which the
 * nested calls of a unit of work also change.
 */
#include "common/db_session.h"

#include "common/db_error.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlRecord>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    // Names must differ because addDatabase() replaces a connection registered under the same
    // name: the first session gets hotel-0, the next hotel-1.
    return QStringLiteral("hotel-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describe(const QSqlError &error)
{
    return error.text().trimmed();
}

} // namespace

DbSession::DbSession(const DbTarget &target)
    : connectionName_(nextConnectionName()), engine_(target.engine)
{
    QSqlDatabase db;
    if (engine_ == DbEngine::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(target.sqliteFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(target.databaseName);
        db.setUserName(target.user);
        db.setPassword(target.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    // PostgreSQL NUMERIC values then arrive as text instead of passing through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString message = describe(db.lastError());
        // The handle must let go before removeDatabase(), and the destructor does not run after a
        // throwing constructor, so the name is unregistered here.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DbError(QStringLiteral("无法连接数据库: %1").arg(message));
    }
    if (engine_ == DbEngine::Sqlite) {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // SQLite sets foreign key enforcement per connection.
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        exec(QStringLiteral("PRAGMA busy_timeout=10000"));
    } else {
        exec(QStringLiteral("SET client_min_messages TO warning"));
    }
}

DbSession::~DbSession()
{
    {
        // The inner block destroys this handle before the connection is removed; false keeps the
        // look-up from opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase DbSession::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

QSqlQuery DbSession::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(database());
    // Callers can only step forward through the rows with next().
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Statements without values run directly: PostgreSQL cannot prepare
    // utility statements (BEGIN, SET, CREATE ...).
    if (values.isEmpty()) {
        if (!query.exec(sql))
            throw DbError(QStringLiteral("SQL 执行失败: %1 [%2]").arg(describe(query.lastError()), sql));
        return query;
    }
    if (!query.prepare(sql))
        throw DbError(QStringLiteral("SQL 准备失败: %1 [%2]").arg(describe(query.lastError()), sql));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(QStringLiteral("SQL 执行失败: %1 [%2]").arg(describe(query.lastError()), sql));
    return query;
}

QVariant DbSession::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (!query.next())
        return {};
    return query.value(0);
}

void DbSession::beginOuter()
{
    // SQLite: take the write lock at once, so a read-then-write step cannot
    // fail half-way when another workstation wrote in between.
    exec(engine_ == DbEngine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    depth_ = 1;
    failed_ = false;
}

void DbSession::commitOuter()
{
    exec(QStringLiteral("COMMIT"));
    // Reached only when COMMIT succeeded; after a throw, UnitOfWork::commit() calls
    // rollbackOuter().
    depth_ = 0;
}

void DbSession::rollbackOuter()
{
    depth_ = 0;
    failed_ = false;
    // This bypasses exec() so that a failed ROLLBACK does not throw: UnitOfWork's destructor calls
    // this method.
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}
