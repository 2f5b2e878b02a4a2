#pragma once

#include "frontdesk/board/recount_room_states.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"

class DbSession;

// The data step of a board refresh: lock and release the abandoned holds
// (see IsAbandonedHold), then recount, in one transaction. The holds of
// this workstation's open forms, and other workstations' holds whose lease
// runs, stay.
RoomStateCounts RefreshRoomBoard(DbSession &session, const LiveHolds &live, const StatePictureSource &pictures = {});
