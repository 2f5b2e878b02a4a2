/*
 * Records whether long distance calls are open for a room; the update matches only an occupied
 * room, so an empty, unknown or unoccupied one gives false.
 */
#include "frontdesk/shell/long_distance_line.h"

#include "common/db_session.h"
#include "frontdesk/shell/room_states.h"

#include <QSqlQuery>

bool SetLongDistanceLine(DbSession &session, const QString &room, bool open)
{
    if (room.isEmpty())
        return false;
    QSqlQuery query = session.exec(
        QStringLiteral("UPDATE \"kfztk\" SET \"长途开通\" = ? WHERE \"客房号\" = ? AND \"客房状态\" = ?"),
        {open ? QStringLiteral("是") : QStringLiteral("否"), room, RoomState::kOccupied});
    return query.numRowsAffected() == 1;
}
