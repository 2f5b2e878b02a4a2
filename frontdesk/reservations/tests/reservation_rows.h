#pragma once

#include "common/db/db_session.h"
#include "common/db/table.h"
#include "frontdesk/reservations/reservations.h"

// Reservation rows written straight through the table layer, as another desk
// may have left them: no checks, no counter. Columns with nothing given (a
// null text, an invalid time) stay empty.

inline void WriteReservationRow(DbSession &session, const Reservation &r, const QString &valid = QStringLiteral("是"))
{
    Table t(session, "ydk");
    t.open();
    t.append();
    t.set("预订单号", r.number);
    t.set("预订人姓名", r.name);
    for (const auto &[column, text] : {std::pair{"联系电话", r.phone}, {"地址", r.address}, {"备注", r.remark},
                                       {"登记操作员", r.registeredBy}}) {
        if (!text.isNull())
            t.set(column, text);
    }
    if (r.registered.isValid())
        t.set("预订登记时间", r.registered);
    t.set("预订有效否", valid);
    t.post();
}

inline void WriteReservedRoomTypeRow(DbSession &session, const ReservedRoomType &row)
{
    Table t(session, "ydfxk");
    t.open();
    t.append();
    t.set("预订单号", row.number);
    t.set("房型", row.roomType);
    t.set("数量", row.count);
    t.set("单价", row.price);
    if (row.arrival.isValid())
        t.set("预计入住时间", row.arrival);
    if (row.departure.isValid())
        t.set("预计退房时间", row.departure);
    t.post();
}
