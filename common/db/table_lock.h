#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbSession;

// The locks of an operation that writes several shared tables, always taken
// in one order, so two workstations never wait for each other in a circle:
//   a task without rows of its own → counter row (ywdbh) → rooms (kfztk) →
//   orders (zzkrk) → in-house rooms (krrzk) → history (rzjl) → other stay
//   and bill tables → cash ledger.
// Rows of one step are locked in key order. A step taken after a later one
// is a DbError, so a wrong order fails in tests on either engine rather
// than as a rare deadlock on PostgreSQL. On PostgreSQL the rows are locked
// with SELECT … FOR UPDATE until the transaction ends; SQLite needs nothing,
// the unit of work already holds its only write lock.
// Make one wherever locks are taken, inside a unit of work: every LockOrder
// of one transaction goes on from where the last one stopped, so an
// operation called inside another locks after its caller. Rows written
// without a lock of their own (computed columns) follow the same order: an
// empty key list passes a step without locking a row.
class LockOrder {
public:
    explicit LockOrder(DbSession &session);

    // A task that must not run twice at once but has no row that always
    // exists to lock (the audit of one date): every desk taking the same
    // name and key waits here for the one before it, before any row lock.
    // PostgreSQL: an advisory transaction lock; `key` fits 32 bits.
    void task(const QString &name, qint64 key);

    // A counter row (ywdbh unless named); drawing and giving back a number
    // in one transaction take this step again.
    void counterRow(const QString &table = QStringLiteral("ywdbh"));
    void rooms(const QStringList &roomNumbers);         // by 客房号
    void orders(const QList<qint64> &orderNumbers);     // by 业务单编号
    void inHouseRooms(const QStringList &roomNumbers);  // by 所开房间号
    void history(const QList<qint64> &orderNumbers);    // by 业务单编号
    // Any other table; several of them in ascending name order.
    void otherRows(const QString &table, const QString &keyColumn, const QVariantList &keys);
    // Locked as a whole against other writers (readers go on): its running
    // balance needs it. Several postings may lock their ledger again.
    void cashLedger(const QString &table);

private:
    enum class Step { None, Task, Counter, Rooms, Orders, InHouseRooms, History, OtherRows, CashLedger };
    void enter(Step step, const QString &table);
    void lockRows(const QString &table, const QString &keyColumn, const QVariantList &keys);

    DbSession &session_;
};
