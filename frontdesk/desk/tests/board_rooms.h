/*
 * Fills a test database with rooms and in-house orders, and reads or changes a room's state, by
 * plain SQL on the session it is given. AddInHouseOrder builds on AddRoom, so one call yields the
 * room rows, their stay rows and the order row that ties them together by order number. Nothing is
 * kept between calls; what one helper wrote is found by the next through the session.
 */
#pragma once

#include "common/db/db_session.h"
#include "common/tests/support/text_print.h"

#include <QString>
#include <QSqlQuery>
#include <QVariant>
#include <ostream>

// Rooms written straight into kfztk, as the room settings would.
inline void AddRoom(DbSession &session, const QString &number, const QString &state,
                    const QString &type = QStringLiteral("标准间"), const QString &price = QStringLiteral("168"))
{
    // The hourly price is fixed at 30; the type and daily price can be varied by the caller.
    session.exec(QStringLiteral("INSERT INTO \"kfztk\" (\"客房号\", \"房间类型\", \"房间单价\", \"钟点房价\", \"客房状态\") "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {number, type, price, QStringLiteral("30"), state});
}

inline QString RoomStateOf(DbSession &session, const QString &number)
{
    // A null result reads as an empty string.
    return session.scalar(QStringLiteral("SELECT \"客房状态\" FROM \"kfztk\" WHERE \"客房号\" = ?"), {number}).toString();
}

inline void SetRoomState(DbSession &session, const QString &number, const QString &state)
{
    // Changes an existing row only: a number that is not in kfztk matches nothing, and no room is
    // added.
    session.exec(QStringLiteral("UPDATE \"kfztk\" SET \"客房状态\" = ? WHERE \"客房号\" = ?"), {state, number});
}

// An in-house order as a check-in leaves it: each room occupied, one daily
// stay per room from 2026-12-16 14:00 at `price`, the order row not flagged.
inline void AddInHouseOrder(DbSession &session, qint64 order, const QString &guest, const QString &payment,
                            const QString &prepaid, const QStringList &rooms, const QString &price = QStringLiteral("100"))
{
    // The loop adds the rooms itself, so callers pass numbers they have not added already. An
    // empty list leaves an order without stays.
    for (const QString &room : rooms) {
        // The room keeps AddRoom's default price of 168, while its stay below is charged at
        // `price`, 100 by default.
        AddRoom(session, room, QStringLiteral("有客"));
        // Every stay row carries the full prepayment, not a share of it.
        session.exec(QStringLiteral("INSERT INTO \"krrzk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"所开房间号\", "
                                    "\"房间类型\", \"开房价\", \"开房日期\", \"开房时间\", \"计费方式\", \"预收款\") "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {order, guest, payment, room, QStringLiteral("标准间"), price, QStringLiteral("2026-12-16"),
                      QStringLiteral("14:00:00"), QStringLiteral("天"), prepaid});
    }
    // The ID number ends in the order's last four digits, padded with zeros: order 7 gives
    // 330106198501010007.
    session.exec(QStringLiteral("INSERT INTO \"zzkrk\" (\"业务单编号\", \"客人姓名\", \"证件类型\", \"证件号码\", \"地址\", "
                                "\"付款方式\", \"预收款\", \"费用不足\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {order, guest, QStringLiteral("身份证"), QStringLiteral("33010619850101%1").arg(order % 10000, 4, 10, QLatin1Char('0')),
                  QStringLiteral("浙江省杭州市西湖区"), payment, prepaid, QStringLiteral("否")});
}

