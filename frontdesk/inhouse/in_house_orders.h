#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DbSession;
class LockOrder;
class Table;

// An in-house order as the add-room and top-up forms list it.
struct InHouseOrder {
    qint64 order = 0;        // 业务单编号
    QString guest;           // 客人姓名
    QString paymentWay;      // 付款方式
};

// Every in-house order (zzkrk) by order number; with `paymentWays`, only
// the orders paid in one of them.
std::vector<InHouseOrder> ListInHouseOrders(DbSession &session, const QStringList &paymentWays = {});

// The order's in-house room rows (krrzk) in table order, as they are now.
std::unique_ptr<Table> OpenInHouseRoomsOf(DbSession &session, qint64 order);

// The order's in-house room rows (krrzk), locked in room order (so two
// desks never wait for each other in a circle) and read under the locks,
// in table order. `locks` must not have passed the in-house step.
std::unique_ptr<Table> LockInHouseRoomsOf(DbSession &session, LockOrder &locks, qint64 order);
