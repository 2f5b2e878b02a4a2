/*
 * Decides whether a board command is allowed for the state the person saw, and carries it out in
 * one unit of work. Whatever the outcome, abandoned holds are released and the room counts are
 * returned, so the caller can redraw the board.
 */
#include "frontdesk/board/board_state_command.h"

#include "common/db/db_session.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/desk/room_holds.h"

// A repair room can go to clean or being cleaned, but a room being cleaned can go only to repair.
// Other pairs give nullopt, which the caller reports as Refused.
std::optional<QString> BoardCommandTarget(const QString &shownState, BoardCommand command)
{
    using namespace RoomState;
    if (shownState == kClean) {
        if (command == BoardCommand::ToBeingCleaned)
            return kBeingCleaned;
        if (command == BoardCommand::ToRepair)
            return kRepair;
    } else if (shownState == kRepair) {
        if (command == BoardCommand::ToClean)
            return kClean;
        if (command == BoardCommand::ToBeingCleaned)
            return kBeingCleaned;
    } else if (shownState == kBeingCleaned) {
        if (command == BoardCommand::ToRepair)
            return kRepair;
    }
    return std::nullopt;
}

BoardCommandResult RunBoardStateCommand(DbSession &session, const QString &room, const QString &shownState,
                                        BoardCommand command, const LiveHolds &live, const StatePictureSource &pictures)
{
    BoardCommandResult result;
    UnitOfWork work(session);
    const std::optional<QString> target = BoardCommandTarget(shownState, command);
    // A missing room is reported ahead of a refused command. The refresh still has to be
    // committed.
    if (room.isEmpty() || !target) {
        result.outcome = room.isEmpty() ? BoardCommandOutcome::NoRoom : BoardCommandOutcome::Refused;
        result.counts = RefreshRoomBoard(session, live, pictures);
        work.commit();
        return result;
    }
    // The refresh releases the abandoned holds: lock them with this room, in
    // room order, before writing any of them, and release only those.
    const QStringList abandoned = RoomsOf(ReadAbandonedHolds(session, live));
    LockOrder(session).rooms(QStringList(abandoned) << room);
    // shownState is passed along as the expected state; when nothing was changed, the outcome is
    // Stale.
    const bool changed = MoveRoomState(session, room, shownState, std::nullopt, *target, {}, pictures);
    result.outcome = changed ? BoardCommandOutcome::Changed : BoardCommandOutcome::Stale;
    ReleaseAbandonedHolds(session, abandoned, live, pictures);
    result.counts = RecountRoomStates(session);
    work.commit();
    return result;
}
