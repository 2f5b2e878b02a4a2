#include "frontdesk/stay/stay_charge_recompute.h"

#include "common/db_session.h"
#include "common/schema.h"
#include "common/table.h"
#include "common/table_lock.h"
#include "common/unit_of_work.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <map>

namespace {

const QString kShort = QStringLiteral("费用不足");

void setRoomBoardFlag(DbSession &session, const QString &value, const QString *room)
{
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(QuoteIdentifier(QStringLiteral("kfztk")), QuoteIdentifier(kShort));
    QVariantList values = {value};
    if (room) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(QuoteIdentifier(QStringLiteral("客房号")));
        values << *room;
    }
    session.exec(sql, values);
}

} // namespace

RecomputeResult RecomputeStayCharges(DbSession &session, ChargeMode mode, const QDateTime &now)
{
    UnitOfWork work(session);
    // Two workstations recomputing at the boundary hour take turns.
    LockTableAgainstWriters(session, QStringLiteral("zzkrk"));
    const BillingRules rules = LoadBillingRules(session);

    setRoomBoardFlag(session, StayValue::kNo, nullptr);

    Table orders(session, QStringLiteral("zzkrk"));
    orders.open();
    Table rooms(session, QStringLiteral("krrzk"));
    rooms.open();
    std::multimap<qint64, int> roomsOfOrder;
    for (int i = 0; i < rooms.count(); ++i) {
        rooms.moveTo(i);
        roomsOfOrder.emplace(rooms.integer(QStringLiteral("业务单编号")), i);
    }

    RecomputeResult result;
    for (int o = 0; o < orders.count(); ++o) {
        orders.moveTo(o);
        const qint64 order = orders.integer(QStringLiteral("业务单编号"));
        const auto [begin, end] = roomsOfOrder.equal_range(order);

        Amount sum;
        for (auto it = begin; it != end; ++it) {
            rooms.moveTo(it->second);
            const RoomStay stay{rooms.text(QStringLiteral("开房日期")), rooms.text(QStringLiteral("开房时间")),
                                rooms.text(QStringLiteral("计费方式")), rooms.amount(QStringLiteral("开房价"))};
            const RoomCharge charge = ComputeRoomCharge(stay, now, rules);
            // The projection leaves out the hourly minimum of the next period.
            sum += mode == ChargeMode::Current ? charge.charge : stay.price.times(charge.quantity + Amount::fromInt(1));
        }

        const Amount prepaid = orders.amount(QStringLiteral("预收款"));
        const bool isShort = prepaid < sum && orders.text(QStringLiteral("付款方式")) == StayValue::kCash;
        orders.edit();
        orders.set(kShort, isShort ? StayValue::kYes : StayValue::kNo);
        orders.set(QStringLiteral("当前房费"), sum);
        orders.set(QStringLiteral("剩余款"), prepaid - sum);
        orders.post();
        if (!isShort)
            continue;   // rooms keep the flag they have until check-out

        result.shortOrders.push_back(order);
        for (auto it = begin; it != end; ++it) {
            rooms.moveTo(it->second);
            rooms.edit();
            rooms.set(kShort, StayValue::kYes);
            rooms.post();
            const QString room = rooms.text(QStringLiteral("所开房间号"));
            setRoomBoardFlag(session, StayValue::kYes, &room);
        }
    }
    work.commit();
    return result;
}
