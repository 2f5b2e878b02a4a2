/*
 * Frees abandoned room holds and recounts the rooms as one unit of work.
 */
#include "frontdesk/board/refresh_room_board.h"

#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"

RoomStateCounts RefreshRoomBoard(DbSession &session, const LiveHolds &live, const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    const std::vector<RoomHold> abandoned = ReadAbandonedHolds(session, live);
    const QStringList rooms = RoomsOf(abandoned);
    LockOrder(session).rooms(rooms);
    ReleaseAbandonedHolds(session, rooms, live, pictures);
    // Counted after the release, so that the totals include whatever the release changed in the
    // room states.
    const RoomStateCounts counts = RecountRoomStates(session);
    work.commit();
    return counts;
}
