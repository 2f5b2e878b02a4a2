#pragma once

#include "frontdesk/shell/recount_room_states.h"
#include "frontdesk/shell/room_states.h"

#include <QStringList>

class DbSession;

// The rooms now held in "开房中", by room number.
QStringList HeldRooms(DbSession &session);

// Returns every room held in "开房中" to "清洁"; returns how many.
int ReleaseHeldRooms(DbSession &session, const StatePictureSource &pictures = {});

// The data step of a board refresh: release the held rooms, then recount,
// in one transaction.
RoomStateCounts RefreshRoomBoard(DbSession &session, const StatePictureSource &pictures = {});
