#pragma once

#include "frontdesk/board/recount_room_states.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"

#include <QString>
#include <optional>

class DbSession;

// The state commands of the board's clean, repair and being-cleaned tabs.
// Turning a room being cleaned into a clean one goes through the cleaning
// registration instead, so it is no command here.
enum class BoardCommand { ToBeingCleaned, ToRepair, ToClean };

// The state a command leads to from the state a tab shows, or nothing when
// the tab does not offer that command.
std::optional<QString> BoardCommandTarget(const QString &shownState, BoardCommand command);

enum class BoardCommandOutcome {
    Changed,
    NoRoom,      // the tab had no room: refresh only
    Refused,     // the command is not offered from the shown state
    Stale,       // the room left the shown state on another workstation
};

struct BoardCommandResult {
    BoardCommandOutcome outcome = BoardCommandOutcome::NoRoom;
    RoomStateCounts counts;
};

// Moves `room` out of `shownState` only if it still stands there, then runs
// the refresh's data step (the abandoned holds only), all in one transaction.
BoardCommandResult RunBoardStateCommand(DbSession &session, const QString &room, const QString &shownState,
                                        BoardCommand command, const LiveHolds &live,
                                        const StatePictureSource &pictures = {});
