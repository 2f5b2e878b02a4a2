#pragma once

#include "frontdesk/shell/recount_room_states.h"
#include "frontdesk/shell/room_states.h"

#include <QStringList>

class DbSession;

// The rooms now held in "开房中", by room number.
QStringList HeldRooms(DbSession &session);

// Returns those of `lockedRooms` still held in "开房中" to "清洁"; returns
// how many. The caller has locked them (LockOrder::rooms), with any other
// room it writes: a room held after that is left to its desk.
int ReleaseHeldRooms(DbSession &session, const QStringList &lockedRooms, const StatePictureSource &pictures = {});

// The data step of a board refresh: lock and release the held rooms, then
// recount, in one transaction.
RoomStateCounts RefreshRoomBoard(DbSession &session, const StatePictureSource &pictures = {});
