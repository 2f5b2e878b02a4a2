#include "frontdesk/shell/refresh_room_board.h"

#include "common/db_session.h"
#include "common/schema.h"
#include "common/unit_of_work.h"

#include <QSqlQuery>

int ReleaseHeldRooms(DbSession &session, const StatePictureSource &pictures)
{
    const QString table = QStringLiteral("kfztk");
    const QString state = SqlColumn(table, QStringLiteral("客房状态"));
    QSqlQuery query = pictures
        ? session.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ?")
                           .arg(SqlTable(table), state, SqlColumn(table, QStringLiteral("客房状态图"))),
                       {RoomState::kClean, pictures(RoomState::kClean), RoomState::kHeld})
        : session.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(SqlTable(table), state),
                       {RoomState::kClean, RoomState::kHeld});
    return query.numRowsAffected();
}

RoomStateCounts RefreshRoomBoard(DbSession &session, const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    ReleaseHeldRooms(session, pictures);
    const RoomStateCounts counts = RecountRoomStates(session);
    work.commit();
    return counts;
}
