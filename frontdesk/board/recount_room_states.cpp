/*
 * Keeps the four count rows of kfztktj in step with the room states in kfztk. RecountRoomStates
 * locks those rows, counts, writes and returns the numbers in one unit of work.
 * ReadRoomStateCounts reads back what is stored, without counting or locking.
 */
#include "frontdesk/board/recount_room_states.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/desk/room_states.h"

#include <QSqlQuery>

RoomStateCounts RecountRoomStates(DbSession &session)
{
    // RefreshRoomBoard calls this inside a unit of work of its own, so the recount there is part
    // of the larger transaction.
    UnitOfWork work(session);
    const QString totals = QStringLiteral("kfztktj");
    // Counted only once the count rows are ours: a desk that counted first
    // and waited here would write numbers older than the last commit.
    LockOrder(session).otherRows(totals, QStringLiteral("序号"), {1, 2, 3, 4});
    // Starts at zero on purpose: GROUP BY yields no row for a state without rooms, so a state
    // whose last room has left is written back as 0.
    RoomStateCounts counts;
    const QString rooms = QStringLiteral("kfztk");
    const QString state = SqlColumn(rooms, QStringLiteral("客房状态"));
    QSqlQuery query = session.exec(
        QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1").arg(state, SqlTable(rooms)));
    while (session.next(query)) {
        const QString state = query.value(0).toString();
        const int n = query.value(1).toInt();
        if (state == RoomState::kBeingCleaned)
            counts.beingCleaned = n;
        else if (state == RoomState::kClean)
            counts.clean = n;
        else if (state == RoomState::kRepair)
            counts.repair = n;
        else if (state == RoomState::kOccupied)
            counts.occupied = n;
    }
    // The order must follow 序号 1 to 4, since values[row - 1] goes to that row; ReadRoomStateCounts
    // maps the same numbers back.
    const int values[] = {counts.beingCleaned, counts.clean, counts.repair, counts.occupied};
    const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(SqlTable(totals), SqlColumn(totals, QStringLiteral("房间数")),
                                    SqlColumn(totals, QStringLiteral("序号")));
    for (int row = 1; row <= 4; ++row)
        session.exec(update, {values[row - 1], row});
    work.commit();
    return counts;
}

RoomStateCounts ReadRoomStateCounts(DbSession &session)
{
    RoomStateCounts counts;
    const QString totals = QStringLiteral("kfztktj");
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                       .arg(SqlColumn(totals, QStringLiteral("序号")),
                                            SqlColumn(totals, QStringLiteral("房间数")), SqlTable(totals)));
    while (session.next(query)) {
        const int n = query.value(1).toInt();
        // A row with another number is ignored, and a missing row leaves its count at 0.
        switch (query.value(0).toInt()) {
        case 1: counts.beingCleaned = n; break;
        case 2: counts.clean = n; break;
        case 3: counts.repair = n; break;
        case 4: counts.occupied = n; break;
        default: break;
        }
    }
    return counts;
}
