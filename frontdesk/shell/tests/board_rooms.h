/*
 * Lets tests set up and read rooms with plain SQL on kfztk, going around the state, holder and
 * lock rules that the program's own room moves follow.
 */
#pragma once

#include "common/db_session.h"

#include <QString>
#include <QSqlQuery>
#include <QVariant>
#include <ostream>

// Rooms written straight into kfztk, as the room settings would.
inline void AddRoom(DbSession &session, const QString &number, const QString &state,
                    const QString &type = QStringLiteral("标准间"), const QString &price = QStringLiteral("168"))
{
    // The hourly price is the same 30 for every room, and no holder or state picture is given.
    session.exec(QStringLiteral("INSERT INTO \"kfztk\" (\"客房号\", \"房间类型\", \"房间单价\", \"钟点房价\", \"客房状态\") "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {number, type, price, QStringLiteral("30"), state});
}

inline QString RoomStateOf(DbSession &session, const QString &number)
{
    return session.scalar(QStringLiteral("SELECT \"客房状态\" FROM \"kfztk\" WHERE \"客房号\" = ?"), {number}).toString();
}

inline void SetRoomState(DbSession &session, const QString &number, const QString &state)
{
    // Only the state changes; a holder or picture already in the row stays.
    session.exec(QStringLiteral("UPDATE \"kfztk\" SET \"客房状态\" = ? WHERE \"客房号\" = ?"), {state, number});
}

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
