#include "frontdesk/stay/stay_charge_recompute.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <QSet>
#include <QSqlQuery>
#include <map>

namespace {

const QString kShort = QStringLiteral("费用不足");

struct OrderTotals {
    qint64 order = 0;
    Amount charge;
    Amount left;
    bool isShort = false;
};

// 是 on the rooms of short orders, 否 on every other room.
void writeBoardFlags(DbSession &session, const QSet<QString> &shortRooms)
{
    const QString table = QStringLiteral("kfztk");
    const QString number = SqlColumn(table, QStringLiteral("客房号"));
    const QString flag = SqlColumn(table, kShort);
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(number, flag, SqlTable(table)));
    // Read to the end first: the connection runs one statement at a time.
    std::vector<std::pair<QString, QString>> changes;
    while (session.next(query)) {
        const QString room = query.value(0).toString();
        const QString wanted = shortRooms.contains(room) ? StayValue::kYes : StayValue::kNo;
        if (query.value(1).toString() != wanted)
            changes.emplace_back(room, wanted);
    }
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(SqlTable(table), flag, number);
    for (const auto &[room, wanted] : changes)
        session.exec(update, {wanted, room});
}

void writeOrderTotals(DbSession &session, const std::vector<OrderTotals> &totals)
{
    const QString table = QStringLiteral("zzkrk");
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                               .arg(SqlTable(table), SqlColumn(table, kShort), SqlColumn(table, QStringLiteral("当前房费")),
                                    SqlColumn(table, QStringLiteral("剩余款")), SqlColumn(table, QStringLiteral("业务单编号")));
    // An order checked out meanwhile matches no row, which is fine.
    for (const OrderTotals &t : totals)
        session.exec(update, {t.isShort ? StayValue::kYes : StayValue::kNo, t.charge.toSqlText(), t.left.toSqlText(), t.order});
}

// Rooms keep the flag they have until check-out: only 是 is written here,
// and only to the stay that was read (the room may have a new guest by now).
void flagShortStays(DbSession &session, Table &stays, const QSet<QString> &shortRooms)
{
    const QString table = QStringLiteral("krrzk");
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                               .arg(SqlTable(table), SqlColumn(table, kShort), SqlColumn(table, QStringLiteral("所开房间号")),
                                    SqlColumn(table, QStringLiteral("业务单编号")));
    for (int i = 0; i < stays.count(); ++i) {
        stays.moveTo(i);
        const QString room = stays.text(QStringLiteral("所开房间号"));
        if (shortRooms.contains(room) && stays.text(kShort) != StayValue::kYes)
            session.exec(update, {StayValue::kYes, room, stays.integer(QStringLiteral("业务单编号"))});
    }
}

} // namespace

RecomputeResult RecomputeStayCharges(DbSession &session, ChargeMode mode, const QDateTime &now)
{
    // Not a fault of any stay: said once, without naming one.
    if (!now.isValid())
        throw StayDataError(QStringLiteral("计费截止时间无效"));
    UnitOfWork work(session);
    const BillingRules rules = LoadBillingRules(session);

    Table orders(session, QStringLiteral("zzkrk"));
    orders.setSort({{QStringLiteral("业务单编号")}});
    orders.open();
    Table stays(session, QStringLiteral("krrzk"));
    stays.setSort({{QStringLiteral("所开房间号")}});
    stays.open();
    std::multimap<qint64, int> staysOfOrder;
    for (int i = 0; i < stays.count(); ++i) {
        stays.moveTo(i);
        staysOfOrder.emplace(stays.integer(QStringLiteral("业务单编号")), i);
    }

    RecomputeResult result;
    std::vector<OrderTotals> totals;
    QSet<QString> shortRooms;
    for (int o = 0; o < orders.count(); ++o) {
        orders.moveTo(o);
        const qint64 order = orders.integer(QStringLiteral("业务单编号"));
        const auto [begin, end] = staysOfOrder.equal_range(order);

        Amount sum;
        for (auto it = begin; it != end; ++it) {
            stays.moveTo(it->second);
            const RoomStay stay{stays.text(QStringLiteral("开房日期")), stays.text(QStringLiteral("开房时间")),
                                stays.text(QStringLiteral("计费方式")), stays.amount(QStringLiteral("开房价"))};
            RoomCharge charge;
            try {
                charge = ComputeRoomCharge(stay, now, rules);
            } catch (const StayDataError &e) {
                // Someone has to find the stay to mend it.
                throw StayDataError(QStringLiteral("业务单编号 %1 所开房间号 %2: %3")
                                        .arg(order)
                                        .arg(stays.text(QStringLiteral("所开房间号")), e.text()));
            }
            // The projection leaves out the hourly minimum of the next period.
            sum += mode == ChargeMode::Current ? charge.charge : stay.price.times(charge.quantity + Amount::fromInt(1));
        }

        const Amount prepaid = orders.amount(QStringLiteral("预收款"));
        const bool isShort = prepaid < sum && orders.text(QStringLiteral("付款方式")) == StayValue::kCash;
        totals.push_back({order, sum, prepaid - sum, isShort});
        if (!isShort)
            continue;
        result.shortOrders.push_back(order);
        for (auto it = begin; it != end; ++it) {
            stays.moveTo(it->second);
            shortRooms.insert(stays.text(QStringLiteral("所开房间号")));
        }
    }

    // Any desk may rewrite these columns at any time, so no row is locked
    // up front: rows are written one by one in the lock order, each table in
    // key order, and the last writer wins.
    LockOrder locks(session);
    locks.rooms({});
    writeBoardFlags(session, shortRooms);
    locks.orders({});
    writeOrderTotals(session, totals);
    locks.inHouseRooms({});
    flagShortStays(session, stays, shortRooms);
    work.commit();
    return result;
}
