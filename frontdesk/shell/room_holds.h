#pragma once

#include "frontdesk/shell/room_states.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

class DbSession;

// Who holds rooms in 开房中: a workstation and one open form on it.
QString RoomHolder(const QString &workstation, const QString &form);

// This machine's name in its holders: its host name.
QString ThisWorkstation();

// This workstation and the holders of its forms that are open now.
struct LiveHolds {
    QString workstation;
    QStringList holders;
};

// A hold is abandoned when nobody is recorded as its holder (a hold from
// before holders were recorded), or when it is this workstation's and none
// of its open forms holds it (the form closed, or the program died). Other
// workstations' holds are never abandoned here: their own program frees
// them when it next refreshes or starts.
bool IsAbandonedHold(const QString &holder, const LiveHolds &live);

// A room in 开房中 and its holder as read; empty when none is recorded.
struct RoomHold {
    QString room;
    QString holder;
};

// The abandoned holds, by room number.
std::vector<RoomHold> ReadAbandonedHolds(DbSession &session, const LiveHolds &live);
QStringList RoomsOf(const std::vector<RoomHold> &holds);

// Returns the abandoned holds `lockedHolds` (as read) to 清洁, clearing the
// holder; returns how many. The caller has locked their rooms
// (LockOrder::rooms), with any other room it writes. A room whose state or
// holder changed since the read, say re-held by a live form, stays as it is.
int ReleaseAbandonedHolds(DbSession &session, const std::vector<RoomHold> &lockedHolds,
                          const StatePictureSource &pictures = {});

// Takes a clean room for this holder (清洁 → 开房中); false when the room
// is no longer clean, say another desk took it first.
bool HoldRoom(DbSession &session, const QString &room, const QString &holder,
              const StatePictureSource &pictures = {});

// Returns this holder's held rooms to 清洁: `rooms` only, or all of them
// when empty. Another holder's rooms stay held. Returns how many.
int ReleaseHolds(DbSession &session, const QString &holder, const QStringList &rooms = {},
                 const StatePictureSource &pictures = {});

// The rooms `holder` holds now, by room number.
QStringList RoomsHeldBy(DbSession &session, const QString &holder);

// Moves one locked room from `from` to `to` only while it is still in
// `from` with the holder `fromHolder` (any holder when not given, none
// recorded when empty), setting or clearing the holder and writing
// `alsoSet` beside; false when the room is no longer so.
bool MoveRoomState(DbSession &session, const QString &room, const QString &from,
                   const std::optional<QString> &fromHolder, const QString &to, const QString &toHolder,
                   const StatePictureSource &pictures, const QStringList &alsoSet = {},
                   const QVariantList &alsoValues = {});
