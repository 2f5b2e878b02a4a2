/*
 * Reads the occupied rooms, each with its in-house stay if there is one, in a single query. The
 * helpers build column names under the aliases r for the room table and s for the stay table.
 */
#include "frontdesk/goods/occupied_rooms.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "frontdesk/desk/room_states.h"

#include <QSqlQuery>

namespace {

QString roomColumn(const QString &column)
{
    return QStringLiteral("r.") + SqlColumn(QStringLiteral("kfztk"), column);
}

QString stayColumn(const QString &column)
{
    return QStringLiteral("s.") + SqlColumn(QStringLiteral("krrzk"), column);
}

} // namespace

// The first arg call fills %1 to %9, the selected columns in the order of the value() indexes
// below; the second fills the tables, the join columns and the stay's ID. The state test is on the
// room's side, so the left join keeps an occupied room without a stay.
std::vector<OccupiedRoom> ListOccupiedRooms(DbSession &session)
{
    // One in-house row per room is a database rule, so the join adds no rows.
    static const QString sql =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9 FROM %10 r LEFT JOIN %11 s ON %12 = %13 "
                       "WHERE %4 = ? ORDER BY %1, %14")
            .arg(roomColumn(QStringLiteral("客房号")), roomColumn(QStringLiteral("房间类型")),
                 roomColumn(QStringLiteral("房间单价")), roomColumn(QStringLiteral("客房状态")),
                 stayColumn(QStringLiteral("业务单编号")), stayColumn(QStringLiteral("客人姓名")),
                 stayColumn(QStringLiteral("开房日期")), stayColumn(QStringLiteral("开房时间")),
                 stayColumn(QStringLiteral("开房价")))
            .arg(SqlTable(QStringLiteral("kfztk")), SqlTable(QStringLiteral("krrzk")),
                 stayColumn(QStringLiteral("所开房间号")), roomColumn(QStringLiteral("客房号")),
                 stayColumn(QStringLiteral("ID")));
    std::vector<OccupiedRoom> rooms;
    QSqlQuery q = session.exec(sql, {RoomState::kOccupied});
    while (session.next(q)) {
        OccupiedRoom r;
        r.room = q.value(0).toString();
        r.type = q.value(1).toString();
        r.dayPrice = Amount::fromVariant(q.value(2));
        r.state = q.value(3).toString();
        // A null order number marks a room without a stay. Its stay fields then keep their
        // defaults, and order 0 is what the order picker tests for.
        if (!q.value(4).isNull()) {
            r.order = q.value(4).toLongLong();
            r.guest = q.value(5).toString();
            r.startDate = q.value(6).toString();
            r.startTime = q.value(7).toString();
            r.stayPrice = Amount::fromVariant(q.value(8));
        }
        rooms.push_back(std::move(r));
    }
    return rooms;
}
