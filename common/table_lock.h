#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class DbSession;

// Keeps other workstations from writing to a server table until the
// current transaction ends, so a read-then-append step cannot interleave
// with another one. Must be called inside a unit of work.
void LockTableAgainstWriters(DbSession &session, const QString &tableName);

// The locks of an operation that writes several shared tables, always taken
// in one order, so two workstations never wait for each other in a circle:
//   counter row (ywdbh) → rooms (kfztk) → orders (zzkrk) → in-house rooms
//   (krrzk) → history (rzjl) → other stay and bill tables → cash ledger.
// Rows of one step are locked in key order. A step taken after a later one
// is a DbError, so a wrong order fails in tests on either engine rather
// than as a rare deadlock on PostgreSQL. On PostgreSQL the rows are locked
// with SELECT … FOR UPDATE until the transaction ends; SQLite needs nothing,
// the unit of work already holds its only write lock. Create one per
// operation, inside its unit of work; rows written without a lock of their
// own (computed columns) follow the same order.
class LockOrder {
public:
    explicit LockOrder(DbSession &session);

    void counterRow();
    void rooms(const QStringList &roomNumbers);         // by 客房号
    void orders(const QList<qint64> &orderNumbers);     // by 业务单编号
    void inHouseRooms(const QStringList &roomNumbers);  // by 所开房间号
    void history(const QList<qint64> &orderNumbers);    // by 业务单编号
    // Any other table; several of them in ascending name order.
    void otherRows(const QString &table, const QString &keyColumn, const QVariantList &keys);
    // Locked as a whole: its running balance needs it.
    void cashLedger(const QString &table);

private:
    enum class Step { None, Counter, Rooms, Orders, InHouseRooms, History, OtherRows, CashLedger };
    void enter(Step step, const QString &table);
    void lockRows(const QString &table, const QString &keyColumn, const QVariantList &keys);

    DbSession &session_;
    Step reached_ = Step::None;
    QString lastTable_;
};
