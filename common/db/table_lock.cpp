#include "common/db/table_lock.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"

#include <limits>

namespace {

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

// Keeps other workstations from writing to the table until the transaction
// ends, so a read-then-append step cannot interleave with another one.
void lockAgainstWriters(DbSession &session, const QString &tableName)
{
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

} // namespace

LockOrder::LockOrder(DbSession &session)
    : session_(session)
{
    if (session.transactionDepth() == 0)
        throw DbError(QStringLiteral("按序加锁需要在事务中进行"));
}

void LockOrder::enter(Step step, const QString &table)
{
    DbSession::LockProgress &progress = session_.lockProgress();
    const Step reached = Step(progress.step);
    // Several other tables may follow one another, in name order; a ledger
    // locked again is the same lock. Every other step is taken once.
    const bool sameStepAllowed = (step == Step::OtherRows && table > progress.lastTable)
        || ((step == Step::CashLedger || step == Step::Counter) && table >= progress.lastTable);
    if (step < reached || (step == reached && !sameStepAllowed))
        throw DbError(QStringLiteral("锁定顺序错误: 表 %1 不能在表 %2 之后锁定").arg(table, progress.lastTable));
    progress.step = int(step);
    progress.lastTable = table;
}

void LockOrder::lockRows(const QString &table, const QString &keyColumn, const QVariantList &keys)
{
    const QString key = SqlColumn(table, keyColumn);
    if (keys.isEmpty() || session_.engine() == DbEngine::Sqlite)
        return;
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    // Rows are locked as the sort hands them over: in key order. Nothing to
    // read, so the result is finished and the kept statement reused.
    session_.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%3) ORDER BY %2 FOR UPDATE")
                      .arg(SqlTable(table), key, marks.join(QStringLiteral(", "))),
                  keys)
        .finish();
}

void LockOrder::task(const QString &name, qint64 key)
{
    if (key < std::numeric_limits<qint32>::min() || key > std::numeric_limits<qint32>::max())
        throw DbError(QStringLiteral("任务锁 %1 的键超出范围: %2").arg(name).arg(key));
    enter(Step::Task, name);
    // The server's own hash of the name: every desk works on one server.
    if (session_.engine() == DbEngine::Postgres)
        session_.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(CAST(? AS TEXT)), CAST(? AS INTEGER))"),
                      {name, key})
            .finish();
}

void LockOrder::counterRow(const QString &table)
{
    RequireServerTable(table);
    enter(Step::Counter, table);
    if (session_.engine() == DbEngine::Postgres)
        session_.exec(QStringLiteral("SELECT 1 FROM %1 ORDER BY %2 FOR UPDATE")
                          .arg(SqlTable(table), SqlColumn(table, QStringLiteral("ID"))));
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
    enter(Step::CashLedger, table);
    lockAgainstWriters(session_, table);
}
