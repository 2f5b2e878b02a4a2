/*
 * Decides whether a desk command may open, by counting the rooms in kfztk that are in the state
 * the command needs. CommandRefusal walks a fixed table, and the first row with the action's name
 * runs one count and settles the answer. A command outside the table passes without a query.
 */
#include "frontdesk/desk/command_preconditions.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "frontdesk/desk/room_states.h"

namespace {

struct Precondition {
    const char *action;
    // Bound to the RoomState string itself, so the table keeps no copy of it.
    const QString &requiredState;
    const char *refusal;
};

const Precondition kPreconditions[] = {
    {"actCheckIn", RoomState::kClean, "当前系统中已无清洁房间,不能使用开房入住功能!"},
    {"actCheckOut", RoomState::kOccupied, "当前无在住客人,不能使用退房功能!"},
    {"actRoomChange", RoomState::kOccupied, "当前无在住房间,不能使用换房功能!"},
    {"actAddRoom", RoomState::kOccupied, "当前无在住客人,不能使用加房功能!"},
    {"actGoodsOrder", RoomState::kOccupied, "当前无在住客人,不能使用商品点单功能!"},
    {"actInHouseList", RoomState::kOccupied, "当前无在住客人,不能使用在住客人查询功能!"},
};

} // namespace

std::optional<QString> CommandRefusal(DbSession &session, const QString &actionName)
{
    for (const Precondition &p : kPreconditions) {
        if (actionName != QLatin1String(p.action))
            continue;
        const QString rooms = QStringLiteral("kfztk");
        const qint64 count = session.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                                .arg(SqlTable(rooms), SqlColumn(rooms, QStringLiteral("客房状态"))),
                                            {p.requiredState}).toLongLong();
        // One room is enough: a count of 3 lets the command go on, 0 returns the row's message.
        if (count == 0)
            return QString::fromUtf8(p.refusal);
        return std::nullopt;
    }
    return std::nullopt;
}
