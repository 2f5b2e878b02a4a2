#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// An in-house order as the add-room and top-up forms list it.
struct InHouseOrder {
    qint64 order = 0;        // 业务单编号
    QString guest;           // 客人姓名
    QString paymentWay;      // 付款方式
};

// Every in-house order (zzkrk) by order number; with `paymentWays`, only
// the orders paid in one of them.
std::vector<InHouseOrder> ListInHouseOrders(DbSession &session, const QStringList &paymentWays = {});
