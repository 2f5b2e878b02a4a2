#include "frontdesk/shell/refresh_room_board.h"

#include "common/db_session.h"
#include "common/unit_of_work.h"

#include <QSqlQuery>

int ReleaseHeldRooms(DbSession &session, const StatePictureSource &pictures)
{
    QSqlQuery query = pictures
        ? session.exec(QStringLiteral("UPDATE \"kfztk\" SET \"客房状态\" = ?, \"客房状态图\" = ? WHERE \"客房状态\" = ?"),
                       {RoomState::kClean, pictures(RoomState::kClean), RoomState::kHeld})
        : session.exec(QStringLiteral("UPDATE \"kfztk\" SET \"客房状态\" = ? WHERE \"客房状态\" = ?"),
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
