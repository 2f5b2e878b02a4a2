#pragma once

#include "frontdesk/desk/room_states.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

class DbSession;

// Who holds rooms in 开房中: a workstation (its identity, see
// WorkstationIdentity) and one open form on it.
QString RoomHolder(const QString &workstation, const QString &form);

// A hold lasts this long from its last renewal. The desk renews the holds of
// its open forms every few seconds (the main window's 5 s timer), so only a
// desk that stopped running lets it run out. Leases are written and judged
// by one clock that every desk shares (the server's, see ServerClock): a
// desk whose own clock runs ahead would free the holds of live forms.
inline constexpr qint64 kHoldLeaseSeconds = 120;
// Until when a hold taken or renewed at `now` (the lease clock) lasts.
QDateTime HoldLeaseEnd(const QDateTime &now);

// This workstation, the holders of its forms that are open now, and the
// lease clock's time, against which other desks' leases are judged.
struct LiveHolds {
    QString workstation;
    QStringList holders;
    QDateTime now;
};

// A room in 开房中 with its holder (empty when none is recorded) and the end
// of its lease (null when none is recorded), as read.
struct RoomHold {
    QString room;
    QString holder;
    QDateTime leaseEnd;
};

// A hold is abandoned when nobody is recorded as its holder; when it is
// this workstation's and none of its open forms holds it (the form closed,
// or the program died); or when it is another workstation's and its lease
// ended before `live.now` (that desk stopped renewing: it died or lost the
// server). A hold without a lease comes from a version that kept none.
bool IsAbandonedHold(const RoomHold &hold, const LiveHolds &live);

// The abandoned holds, by room number.
std::vector<RoomHold> ReadAbandonedHolds(DbSession &session, const LiveHolds &live);
QStringList RoomsOf(const std::vector<RoomHold> &holds);

// Returns to 清洁, clearing holder and lease, those of `lockedRooms` whose
// hold is abandoned when read again now; returns how many. The caller has
// locked the rooms (LockOrder::rooms), with any other room it writes, so a
// hold renewed or taken again since the caller's first read stays.
int ReleaseAbandonedHolds(DbSession &session, const QStringList &lockedRooms, const LiveHolds &live,
                          const StatePictureSource &pictures = {});

// Takes a clean room for this holder until `leaseEnd` (清洁 → 开房中);
// false when the room is no longer clean, say another desk took it first.
bool HoldRoom(DbSession &session, const QString &room, const QString &holder, const QDateTime &leaseEnd,
              const StatePictureSource &pictures = {});

// Moves the lease of every room these holders hold to `leaseEnd`, in room
// order; returns how many rooms it renewed.
int RenewHolds(DbSession &session, const QStringList &holders, const QDateTime &leaseEnd);

// Returns this holder's held rooms to 清洁: `rooms` only, or all of them
// when empty. Another holder's rooms stay held. Returns how many.
int ReleaseHolds(DbSession &session, const QString &holder, const QStringList &rooms = {},
                 const StatePictureSource &pictures = {});

// The rooms `holder` holds now, by room number.
QStringList RoomsHeldBy(DbSession &session, const QString &holder);

// Moves one locked room from `from` to `to` only while it is still in
// `from` with the holder `fromHolder` (any holder when not given, none
// recorded when empty), setting `toHolder` or, when empty, clearing holder
// and lease, and writing `alsoSet` beside; false when the room is no longer
// so.
bool MoveRoomState(DbSession &session, const QString &room, const QString &from,
                   const std::optional<QString> &fromHolder, const QString &to, const QString &toHolder,
                   const StatePictureSource &pictures, const QStringList &alsoSet = {},
                   const QVariantList &alsoValues = {});
