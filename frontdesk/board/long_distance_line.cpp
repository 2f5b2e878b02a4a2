/*
 * Switches the long-distance flag of one room in kfztk with a single conditional UPDATE.
 */
#include "frontdesk/board/long_distance_line.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "frontdesk/desk/room_states.h"

#include <QSqlQuery>

bool SetLongDistanceLine(DbSession &session, const QString &room, bool open)
{
    if (room.isEmpty())
        return false;
    const QString table = QStringLiteral("kfztk");
    // The occupied state is tested in the same statement as the write, so a room checked out
    // meanwhile matches no row and the result is false.
    QSqlQuery query = session.exec(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
            .arg(SqlTable(table), SqlColumn(table, QStringLiteral("长途开通")), SqlColumn(table, QStringLiteral("客房号")),
                 SqlColumn(table, QStringLiteral("客房状态"))),
        {open ? QStringLiteral("是") : QStringLiteral("否"), room, RoomState::kOccupied});
    return query.numRowsAffected() == 1;
}
