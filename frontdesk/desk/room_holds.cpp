/*
 * Moves rooms of kfztk in and out of 开房中 and finds the holds that were left behind. Taking,
 * releasing and sweeping all end in MoveRoomState, one conditional UPDATE whose row count tells
 * whether the room was still as expected; RenewHolds writes the lease directly. HoldRoom,
 * RenewHolds and ReleaseHolds lock their rooms inside their own unit of work, while
 * ReleaseAbandonedHolds and MoveRoomState depend on locks taken by the caller.
 */
#include "frontdesk/desk/room_holds.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"

#include <QSqlQuery>

namespace {

const QString kRooms = QStringLiteral("kfztk");
const QString kHolderColumn = QStringLiteral("开房占用");
const QString kLeaseColumn = QStringLiteral("开房占用期限");

QString Column(const QString &name)
{
    return SqlColumn(kRooms, name);
}

// The lease is converted for the session's engine on the way in; ReadHolds converts it back with
// fromDatabase.
QVariant LeaseValue(DbSession &session, const QDateTime &leaseEnd)
{
    return SqlValue::toDatabase(ColumnType::DateTime, leaseEnd, session.engine());
}

// Every room in 开房中 with its holder and lease, by room number.
std::vector<RoomHold> ReadHolds(DbSession &session)
{
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %1")
                                       .arg(Column(QStringLiteral("客房号")), Column(kHolderColumn),
                                            Column(kLeaseColumn), SqlTable(kRooms), Column(QStringLiteral("客房状态"))),
                                   {RoomState::kHeld});
    std::vector<RoomHold> holds;
    while (session.next(query))
        holds.push_back({query.value(0).toString(), query.value(1).toString(),
                         SqlValue::fromDatabase(ColumnType::DateTime, query.value(2)).toDateTime()});
    return holds;
}

} // namespace

// IsAbandonedHold matches a workstation together with this slash. Without it "DESK1" would also
// claim the holds of "DESK10", whereas "DESK10/Form" does not start with "DESK1/".
QString RoomHolder(const QString &workstation, const QString &form)
{
    return workstation + QLatin1Char('/') + form;
}

QDateTime HoldLeaseEnd(const QDateTime &now)
{
    return now.addSecs(kHoldLeaseSeconds);
}

// The order of the tests matters: this desk's own holds are judged by its open forms and never by
// their lease, so a late renewal does not free a room under a live form. The lease decides for the
// rest. With `live.now` at 10:00:00, a lease ending 09:59:59 is abandoned, one ending 10:03:00
// stays, and one ending 10:04:01 is past the limit of two lease lengths and is abandoned.
bool IsAbandonedHold(const RoomHold &hold, const LiveHolds &live)
{
    if (hold.holder.isEmpty())
        return true;
    // With no workstation known, the prefix would be a bare slash, so such a caller judges every
    // recorded holder by its lease.
    if (!live.workstation.isEmpty() && hold.holder.startsWith(live.workstation + QLatin1Char('/')))
        return !live.holders.contains(hold.holder);
    // A lease never runs further ahead than one renewal: one that does by
    // more than another lease was judged by another clock (an earlier
    // version wrote the desk's local time, hours off). Less is a hold taken
    // or renewed after `live.now` was read, which is never fresher than the
    // holds it judges: that desk is alive.
    return !hold.leaseEnd.isValid() || hold.leaseEnd < live.now
           || hold.leaseEnd > HoldLeaseEnd(live.now).addSecs(kHoldLeaseSeconds);
}

std::vector<RoomHold> ReadAbandonedHolds(DbSession &session, const LiveHolds &live)
{
    std::vector<RoomHold> abandoned;
    // The vector returned by ReadHolds lives until the loop ends, so the holds kept can be moved
    // out of it.
    for (RoomHold &hold : ReadHolds(session)) {
        if (IsAbandonedHold(hold, live))
            abandoned.push_back(std::move(hold));
    }
    return abandoned;
}

QStringList RoomsOf(const std::vector<RoomHold> &holds)
{
    QStringList rooms;
    for (const RoomHold &hold : holds)
        rooms << hold.room;
    return rooms;
}

int ReleaseAbandonedHolds(DbSession &session, const QStringList &lockedRooms, const LiveHolds &live,
                          const StatePictureSource &pictures)
{
    if (lockedRooms.isEmpty())
        return 0;   // the usual refresh: no picture to draw, nothing to write
    UnitOfWork work(session);
    int released = 0;
    // Read again under the locks: a desk that renewed meanwhile keeps its hold.
    for (const RoomHold &hold : ReadAbandonedHolds(session, live)) {
        // A hold that was found abandoned only in this second read is skipped, because its room is
        // not among the locked ones. The holder just read goes into the UPDATE's condition as
        // well.
        if (lockedRooms.contains(hold.room))
            released += MoveRoomState(session, hold.room, RoomState::kHeld, hold.holder, RoomState::kClean, {},
                                      pictures)
                            ? 1
                            : 0;
    }
    work.commit();
    return released;
}

bool HoldRoom(DbSession &session, const QString &room, const QString &holder, const QDateTime &leaseEnd,
              const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    LockOrder(session).rooms({room});
    // No holder is demanded of the clean room: its state alone decides. The lease is written in
    // the same UPDATE as the holder, so a new hold is not seen without one.
    const bool held = MoveRoomState(session, room, RoomState::kClean, std::nullopt, RoomState::kHeld, holder, pictures,
                                    {kLeaseColumn}, {LeaseValue(session, leaseEnd)});
    work.commit();
    return held;
}

int RenewHolds(DbSession &session, const QStringList &holders, const QDateTime &leaseEnd)
{
    if (holders.isEmpty())
        return 0;
    UnitOfWork work(session);
    QStringList rooms;
    for (const QString &holder : holders)
        rooms << RoomsHeldBy(session, holder);
    // Rooms were gathered holder by holder, so they are sorted across all holders: 301, 305 and
    // then 102 become 102, 301, 305. Desks that lock overlapping rooms in one order do not wait
    // for each other in a circle.
    rooms.sort();
    LockOrder(session).rooms(rooms);
    int renewed = 0;
    // The rooms were read before they were locked, so the UPDATE tests state and holder again; a
    // room released in between is neither renewed nor counted.
    for (const QString &holder : holders) {
        QSqlQuery update = session.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                                            .arg(SqlTable(kRooms), Column(kLeaseColumn),
                                                 Column(QStringLiteral("客房状态")), Column(kHolderColumn)),
                                        {LeaseValue(session, leaseEnd), RoomState::kHeld, holder});
        renewed += update.numRowsAffected();
    }
    work.commit();
    return renewed;
}

int ReleaseHolds(DbSession &session, const QString &holder, const QStringList &rooms, const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    QStringList targets = rooms.isEmpty() ? RoomsHeldBy(session, holder) : rooms;
    targets.sort();
    LockOrder(session).rooms(targets);
    int released = 0;
    // A listed room that has another holder or has left 开房中 matches no row and adds 0, without
    // stopping the others.
    for (const QString &room : targets)
        released += MoveRoomState(session, room, RoomState::kHeld, holder, RoomState::kClean, {}, pictures) ? 1 : 0;
    work.commit();
    return released;
}

QStringList RoomsHeldBy(DbSession &session, const QString &holder)
{
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %1")
                                       .arg(Column(QStringLiteral("客房号")), SqlTable(kRooms),
                                            Column(QStringLiteral("客房状态")), Column(kHolderColumn)),
                                   {RoomState::kHeld, holder});
    QStringList rooms;
    while (session.next(query))
        rooms << query.value(0).toString();
    return rooms;
}

// Placeholders are filled by position, so each text added to `sets` needs its value added to
// `values` at the same moment, and all SET values must precede the room, state and holder of the
// WHERE part.
bool MoveRoomState(DbSession &session, const QString &room, const QString &from,
                   const std::optional<QString> &fromHolder, const QString &to, const QString &toHolder,
                   const StatePictureSource &pictures, const QStringList &alsoSet, const QVariantList &alsoValues)
{
    const QString holderColumn = Column(kHolderColumn);
    // A null of string type, which stores NULL rather than an empty text.
    const QVariant none(QMetaType::fromType<QString>());
    QStringList sets = {Column(QStringLiteral("客房状态")) + QStringLiteral(" = ?"),
                        holderColumn + QStringLiteral(" = ?")};
    QVariantList values = {to, toHolder.isEmpty() ? none : QVariant(toHolder)};
    // A hold's lease goes with its holder.
    if (toHolder.isEmpty() && !alsoSet.contains(kLeaseColumn)) {
        // Left out when the caller passes the lease in `alsoSet`, so the column is not assigned
        // twice in one UPDATE.
        sets << Column(kLeaseColumn) + QStringLiteral(" = ?");
        values << none;
    }
    if (pictures) {
        sets << Column(QStringLiteral("客房状态图")) + QStringLiteral(" = ?");
        values << pictures(to);
    }
    // The two lists are paired by index: `alsoValues` must have at least as many entries as
    // `alsoSet`.
    for (int i = 0; i < alsoSet.size(); ++i) {
        sets << Column(alsoSet[i]) + QStringLiteral(" = ?");
        values << alsoValues[i];
    }
    QString where =
        QStringLiteral("%1 = ? AND %2 = ?").arg(Column(QStringLiteral("客房号")), Column(QStringLiteral("客房状态")));
    values << room << from;
    // Clearing a holder writes NULL, which a comparison with '' does not match, so both forms
    // count as no holder.
    if (fromHolder && fromHolder->isEmpty()) {
        where += QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(holderColumn);
    } else if (fromHolder) {
        where += QStringLiteral(" AND %1 = ?").arg(holderColumn);
        values << *fromHolder;
    }
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(SqlTable(kRooms), sets.join(QStringLiteral(", ")), where);
    // No row means the room has changed its state or holder since the caller looked, or does not
    // exist; nothing was written then.
    return session.exec(update, values).numRowsAffected() == 1;
}
