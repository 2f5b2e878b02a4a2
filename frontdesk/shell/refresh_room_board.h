#pragma once

#include "frontdesk/shell/recount_room_states.h"
#include "frontdesk/shell/room_states.h"

class DbSession;

// Returns every room held in "开房中" to "清洁"; returns how many.
int ReleaseHeldRooms(DbSession &session, const StatePictureSource &pictures = {});

// The data step of a board refresh: release the held rooms, then recount,
// in one transaction.
RoomStateCounts RefreshRoomBoard(DbSession &session, const StatePictureSource &pictures = {});
