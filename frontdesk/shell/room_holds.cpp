/*
 * Moves rooms between clean and held in kfztk with conditional updates. The writes here all go
 * through MoveRoomState, whose WHERE clause repeats the state and, when given, the holder that the
 * caller expects, so a room that changed in the meantime matches no row and is not counted.
 * HoldRoom and ReleaseHolds open a unit of work and lock the rooms before moving them, while
 * ReleaseAbandonedHolds relies on locks its caller took. The holder text built by RoomHolder is
 * what later tells a live form's hold from an abandoned one.
 */
#include "frontdesk/shell/room_holds.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"

#include <QSqlQuery>
#include <QSysInfo>

namespace {

const QString kRooms = QStringLiteral("kfztk");
const QString kHolderColumn = QStringLiteral("开房占用");

QString Column(const QString &name)
{
    return SqlColumn(kRooms, name);
}

} // namespace

QString RoomHolder(const QString &workstation, const QString &form)
{
    return workstation + QLatin1Char('/') + form;
}

QString ThisWorkstation()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("本机") : host;
}

bool IsAbandonedHold(const QString &holder, const LiveHolds &live)
{
    if (holder.isEmpty())
        return true;
    // The slash closes the prefix: workstation PC1 must not claim a hold of PC10/..., which starts
    // with PC1 but not with PC1/.
    return holder.startsWith(live.workstation + QLatin1Char('/')) && !live.holders.contains(holder);
}

std::vector<RoomHold> ReadAbandonedHolds(DbSession &session, const LiveHolds &live)
{
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                                       .arg(Column(QStringLiteral("客房号")), Column(kHolderColumn), SqlTable(kRooms),
                                            Column(QStringLiteral("客房状态"))),
                                   {RoomState::kHeld});
    std::vector<RoomHold> holds;
    while (session.next(query)) {
        // A NULL holder reads as an empty string, which IsAbandonedHold takes as nobody recorded.
        RoomHold hold{query.value(0).toString(), query.value(1).toString()};
        if (IsAbandonedHold(hold.holder, live))
            holds.push_back(std::move(hold));
    }
    return holds;
}

QStringList RoomsOf(const std::vector<RoomHold> &holds)
{
    QStringList rooms;
    for (const RoomHold &hold : holds)
        rooms << hold.room;
    return rooms;
}

int ReleaseAbandonedHolds(DbSession &session, const std::vector<RoomHold> &lockedHolds,
                          const StatePictureSource &pictures)
{
    if (lockedHolds.empty())
        return 0;   // the usual refresh: no picture to draw, nothing to write
    UnitOfWork work(session);
    int released = 0;
    // The holder goes along as it was read, so a room taken by another holder since then fails the
    // match and adds 0.
    for (const RoomHold &hold : lockedHolds)
        released +=
            MoveRoomState(session, hold.room, RoomState::kHeld, hold.holder, RoomState::kClean, {}, pictures) ? 1 : 0;
    work.commit();
    return released;
}

bool HoldRoom(DbSession &session, const QString &room, const QString &holder, const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    LockOrder(session).rooms({room});
    // nullopt leaves the holder out of the condition: a clean room can be taken whatever its
    // holder column contains.
    const bool held = MoveRoomState(session, room, RoomState::kClean, std::nullopt, RoomState::kHeld, holder, pictures);
    work.commit();
    return held;
}

int ReleaseHolds(DbSession &session, const QString &holder, const QStringList &rooms, const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    // The held rooms are read before they are locked, so one may change in between; the state and
    // holder check in MoveRoomState then skips it.
    QStringList targets = rooms.isEmpty() ? RoomsHeldBy(session, holder) : rooms;
    // Sorting gives the locks and the updates one order, whatever order the caller listed the
    // rooms in.
    targets.sort();
    LockOrder(session).rooms(targets);
    int released = 0;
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

bool MoveRoomState(DbSession &session, const QString &room, const QString &from,
                   const std::optional<QString> &fromHolder, const QString &to, const QString &toHolder,
                   const StatePictureSource &pictures, const QStringList &alsoSet, const QVariantList &alsoValues)
{
    const QString holderColumn = Column(kHolderColumn);
    QStringList sets = {Column(QStringLiteral("客房状态")) + QStringLiteral(" = ?"),
                        holderColumn + QStringLiteral(" = ?")};
    // No holder is stored as a NULL of string type, not as an empty text.
    QVariantList values = {to, toHolder.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(toHolder)};
    // Without a picture source the picture column keeps its old value.
    if (pictures) {
        sets << Column(QStringLiteral("客房状态图")) + QStringLiteral(" = ?");
        values << pictures(to);
    }
    // The two lists are paired by index, so alsoValues needs at least as many entries as alsoSet.
    for (int i = 0; i < alsoSet.size(); ++i) {
        sets << Column(alsoSet[i]) + QStringLiteral(" = ?");
        values << alsoValues[i];
    }
    QString where =
        QStringLiteral("%1 = ? AND %2 = ?").arg(Column(QStringLiteral("客房号")), Column(QStringLiteral("客房状态")));
    // Values bind by position: those of the SET part come first, then room, state and last the
    // holder. A new placeholder needs its value added at the matching place.
    values << room << from;
    // An empty expected holder has to match both NULL and '', since an equals test never matches
    // NULL.
    if (fromHolder && fromHolder->isEmpty()) {
        where += QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(holderColumn);
    } else if (fromHolder) {
        where += QStringLiteral(" AND %1 = ?").arg(holderColumn);
        values << *fromHolder;
    }
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(SqlTable(kRooms), sets.join(QStringLiteral(", ")), where);
    return session.exec(update, values).numRowsAffected() == 1;
}
