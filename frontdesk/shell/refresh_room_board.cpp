/*
 * Frees the rooms held for check-in and brings the counts per state up to date in one transaction.
 * RefreshRoomBoard reads the held rooms, locks them, releases them and then recounts; the recount
 * has to come last so that the released rooms count as clean.
 */
#include "frontdesk/shell/refresh_room_board.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"

#include <QSqlQuery>

QStringList HeldRooms(DbSession &session)
{
    const QString table = QStringLiteral("kfztk");
    const QString number = SqlColumn(table, QStringLiteral("客房号"));
    QSqlQuery held = session.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                                      .arg(number, SqlTable(table), SqlColumn(table, QStringLiteral("客房状态"))),
                                  {RoomState::kHeld});
    QStringList rooms;
    while (session.next(held))
        rooms << held.value(0).toString();
    return rooms;
}

int ReleaseHeldRooms(DbSession &session, const QStringList &lockedRooms, const StatePictureSource &pictures)
{
    if (lockedRooms.isEmpty())
        return 0;   // the usual refresh: no picture to draw, nothing to write
    UnitOfWork work(session);
    const QString table = QStringLiteral("kfztk");
    const QString state = SqlColumn(table, QStringLiteral("客房状态"));
    const QString number = SqlColumn(table, QStringLiteral("客房号"));
    // A room taken meanwhile by its check-in stays as it is.
    const QString update = pictures
        ? QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ? AND %2 = ?")
              .arg(SqlTable(table), state, SqlColumn(table, QStringLiteral("客房状态图")), number)
        : QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?").arg(SqlTable(table), state, number);
    // Drawn once, as the released rooms all take the same state. Without a source the update
    // leaves out the picture column, so the stored picture stays.
    const QByteArray picture = pictures ? pictures(RoomState::kClean) : QByteArray();
    int released = 0;
    for (const QString &room : lockedRooms) {
        // The order must follow the placeholders: the new values first, then the room and the
        // state it must still have.
        const QVariantList values = pictures
            ? QVariantList{RoomState::kClean, picture, room, RoomState::kHeld}
            : QVariantList{RoomState::kClean, room, RoomState::kHeld};
        // Adds 1 for a room still held and 0 for one whose state has changed: of three rooms, one
        // taken meanwhile gives 2.
        released += session.exec(update, values).numRowsAffected();
    }
    work.commit();
    return released;
}

RoomStateCounts RefreshRoomBoard(DbSession &session, const StatePictureSource &pictures)
{
    UnitOfWork work(session);
    const QStringList held = HeldRooms(session);
    LockOrder(session).rooms(held);
    ReleaseHeldRooms(session, held, pictures);
    const RoomStateCounts counts = RecountRoomStates(session);
    work.commit();
    return counts;
}
