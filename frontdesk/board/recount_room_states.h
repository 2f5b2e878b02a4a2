#pragma once

class DbSession;

// Rooms per state as kept in the four rows of kfztktj. Rooms held by a
// check-in form, or in any other state, are not counted.
struct RoomStateCounts {
    int beingCleaned = 0;   // row 1
    int clean = 0;          // row 2
    int repair = 0;         // row 3
    int occupied = 0;       // row 4

    bool operator==(const RoomStateCounts &) const = default;
};

// Counts the rooms of kfztk and writes the counts into kfztktj. Locks the
// count rows first, so desks recounting at once take turns; inside a larger
// operation, call it after that operation's room writes and before its
// ledger posting (its LockOrder refuses otherwise).
RoomStateCounts RecountRoomStates(DbSession &session);

// The counts as kfztktj holds them now.
RoomStateCounts ReadRoomStateCounts(DbSession &session);
