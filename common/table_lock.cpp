/*
 * Turns lock requests into SQL on PostgreSQL, while on SQLite it checks the rules and sends
 * nothing. A LockOrder step passes enter(), which compares it with reached_ and lastTable_, before
 * any of its SQL runs. That state belongs to one LockOrder object and is not reset, so a second
 * object knows nothing of the steps the first has taken. Both LockTableAgainstWriters and the
 * LockOrder constructor throw a DbError when no transaction is open.
 */
#include "common/table_lock.h"

#include "common/db_error.h"
#include "common/db_session.h"
#include "common/schema.h"

namespace {

// PostgreSQL drops a lock when its transaction ends, so one taken outside a unit of work would
// protect nothing.
void requireTransaction(DbSession &session, const QString &tableName)
{
    if (session.transactionDepth() == 0)
        throw DbError(QStringLiteral("锁定表 %1 需要在事务中进行").arg(tableName));
}

// These five tables have steps of their own; otherRows() refuses the same names.
const QString kCounter = QStringLiteral("ywdbh");
const QString kRooms = QStringLiteral("kfztk");
const QString kOrders = QStringLiteral("zzkrk");
const QString kInHouseRooms = QStringLiteral("krrzk");
const QString kHistory = QStringLiteral("rzjl");

QVariantList toVariants(const QStringList &keys)
{
    QVariantList list;
    for (const QString &k : keys)
        list << k;
    return list;
}

QVariantList toVariants(const QList<qint64> &keys)
{
    QVariantList list;
    for (qint64 k : keys)
        list << k;
    return list;
}

} // namespace

void LockTableAgainstWriters(DbSession &session, const QString &tableName)
{
    requireTransaction(session, tableName);
    // Looked up before the engine is chosen, so both engines put the name through the same call.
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

LockOrder::LockOrder(DbSession &session)
    : session_(session)
{
    if (session.transactionDepth() == 0)
        throw DbError(QStringLiteral("按序加锁需要在事务中进行"));
}

// Checks and records a step before its rows are locked. After rooms(), counterRow() throws because
// Counter < Rooms, and a second rooms() throws because only OtherRows may repeat. There the name
// must be strictly greater: "b" after "a" passes, "b" after "b" does not.
void LockOrder::enter(Step step, const QString &table)
{
    // Several other tables may follow one another, in name order; every
    // other step is taken once.
    const bool sameStepAllowed = step == Step::OtherRows && table > lastTable_;
    if (step < reached_ || (step == reached_ && !sameStepAllowed))
        throw DbError(QStringLiteral("锁定顺序错误: 表 %1 不能在表 %2 之后锁定").arg(table, lastTable_));
    // Reached only by an accepted step; a refused one leaves the recorded position as it was.
    reached_ = step;
    lastTable_ = table;
}

void LockOrder::lockRows(const QString &table, const QString &keyColumn, const QVariantList &keys)
{
    const QString key = SqlColumn(table, keyColumn);
    // An empty list would give "IN ()", which PostgreSQL rejects as a syntax error. The step still
    // counts as taken, since enter() ran before.
    if (keys.isEmpty() || session_.engine() == DbEngine::Sqlite)
        return;
    // One placeholder per key, so three keys give "?, ?, ?" and the values are bound rather than
    // written into the SQL.
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    // Rows are locked as the sort hands them over: in key order.
    session_.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%3) ORDER BY %2 FOR UPDATE")
                      .arg(SqlTable(table), key, marks.join(QStringLiteral(", "))),
                  keys);
}

void LockOrder::counterRow()
{
    enter(Step::Counter, kCounter);
    // There is no key to select by, so whatever rows the table holds are locked, in ID order.
    if (session_.engine() == DbEngine::Postgres)
        session_.exec(QStringLiteral("SELECT 1 FROM %1 ORDER BY %2 FOR UPDATE")
                          .arg(SqlTable(kCounter), SqlColumn(kCounter, QStringLiteral("ID"))));
}

void LockOrder::rooms(const QStringList &roomNumbers)
{
    enter(Step::Rooms, kRooms);
    lockRows(kRooms, QStringLiteral("客房号"), toVariants(roomNumbers));
}

void LockOrder::orders(const QList<qint64> &orderNumbers)
{
    enter(Step::Orders, kOrders);
    lockRows(kOrders, QStringLiteral("业务单编号"), toVariants(orderNumbers));
}

void LockOrder::inHouseRooms(const QStringList &roomNumbers)
{
    enter(Step::InHouseRooms, kInHouseRooms);
    lockRows(kInHouseRooms, QStringLiteral("所开房间号"), toVariants(roomNumbers));
}

void LockOrder::history(const QList<qint64> &orderNumbers)
{
    enter(Step::History, kHistory);
    lockRows(kHistory, QStringLiteral("业务单编号"), toVariants(orderNumbers));
}

void LockOrder::otherRows(const QString &table, const QString &keyColumn, const QVariantList &keys)
{
    // Locking one of these here would put it at the OtherRows position and so bypass its place in
    // the order.
    for (const QString &named : {kCounter, kRooms, kOrders, kInHouseRooms, kHistory}) {
        if (table == named)
            throw DbError(QStringLiteral("表 %1 有自己的锁定步骤").arg(table));
    }
    RequireServerTable(table);
    enter(Step::OtherRows, table);
    lockRows(table, keyColumn, keys);
}

void LockOrder::cashLedger(const QString &table)
{
    // CashLedger is the last step and cannot repeat, so any further step on this object throws.
    enter(Step::CashLedger, table);
    LockTableAgainstWriters(session_, table);
}
