/*
 * Counts the rooms per state in kfztk and stores four totals in kfztktj, from which
 * ReadRoomStateCounts takes them back without counting again. Rows 1 to 4 stand for being cleaned,
 * clean, repair and occupied, and the writer and the reader must agree on that order.
 */
#include "frontdesk/shell/recount_room_states.h"

#include "common/db_session.h"
#include "common/unit_of_work.h"
#include "frontdesk/shell/room_states.h"

#include <QSqlQuery>

RoomStateCounts RecountRoomStates(DbSession &session)
{
    UnitOfWork work(session);
    RoomStateCounts counts;
    QSqlQuery query = session.exec(
        QStringLiteral("SELECT \"客房状态\", COUNT(*) FROM \"kfztk\" GROUP BY \"客房状态\""));
    while (query.next()) {
        const QString state = query.value(0).toString();
        const int n = query.value(1).toInt();
        // A state outside these four, such as kHeld, is left out of the totals.
        if (state == RoomState::kBeingCleaned)
            counts.beingCleaned = n;
        else if (state == RoomState::kClean)
            counts.clean = n;
        else if (state == RoomState::kRepair)
            counts.repair = n;
        else if (state == RoomState::kOccupied)
            counts.occupied = n;
    }
    const int values[] = {counts.beingCleaned, counts.clean, counts.repair, counts.occupied};
    // Rows with a total of 0 are written too: once no room is under repair, GROUP BY returns no
    // line for that state, and the old count would otherwise stay.
    for (int row = 1; row <= 4; ++row) {
        session.exec(QStringLiteral("UPDATE \"kfztktj\" SET \"房间数\" = ? WHERE \"序号\" = ?"),
                     {values[row - 1], row});
    }
    work.commit();
    return counts;
}

RoomStateCounts ReadRoomStateCounts(DbSession &session)
{
    RoomStateCounts counts;
    QSqlQuery query = session.exec(QStringLiteral("SELECT \"序号\", \"房间数\" FROM \"kfztktj\""));
    while (query.next()) {
        const int n = query.value(1).toInt();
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
