#pragma once

#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "frontdesk/desk/room_holds.h"

#include <QString>
#include <exception>
#include <optional>
#include <vector>

class DbSession;
struct CleanRoom;

namespace RoomChangeMessage {
inline const QString kQuestion = QStringLiteral("确定要进行换房操作?");
inline const QString kNoOpenStay = QStringLiteral("无此房间入住记录，不能进行换房操作！              ");
inline const QString kDone =
    QStringLiteral("换房登记成功,入住记录已改变,请使用【入住单补打印】功能重新打印入住单!");
inline const QString kFailed =
    QStringLiteral("数据有错,换房失败,请检查所录入的数据是否有误并重新进行换房登记!              ");
} // namespace RoomChangeMessage

struct RoomChangeInput {
    qint64 order = 0;          // the stay's 业务单编号
    QString oldRoom;           // its 所开房间号 now
    QString newRoom;           // a clean room
    Amount newPrice;           // the stay's new 开房价
    bool oldRoomToCleaning = false;   // 清扫房: 清扫中, else 清洁
};

enum class RoomChangeOutcome {
    Changed,
    Refused,       // the new price typed is refused: nothing written
    NoOpenStay,    // no open history row of this order and room: nothing written
    Failed,        // the transaction failed (the new room no longer clean, …): nothing written
};

struct RoomChangeResult {
    RoomChangeOutcome outcome = RoomChangeOutcome::Failed;
    QString message;   // the text to show unless changed
    // The error behind a failure the text shows only as the form's own
    // failure message; empty for a plain refusal.
    std::exception_ptr cause = {};
};

// The refusal of a new price the room change does not take, or nothing.
std::optional<QString> RoomChangePriceRefusal(Amount newPrice);

// Moves one in-house stay to a clean room in one transaction (a new price
// below 0 or beyond what an amount box holds is refused first): the old room
// to 清洁 or 清扫中, the new one (still 清洁 inside the transaction) to 有客,
// the stay's in-house row and open history row to the new room, type and
// price with "  (换房)" behind the remark and the operator, the goods and
// damage lines not yet billed under the old room to the new room, and one
// hflsk row. Stamped with the date and time captions and the operator.
// The key card comes after, from the caller. A connection lost at the
// commit throws CommitOutcomeUnknown: the change may stand.
RoomChangeResult ChangeRoom(DbSession &session, const RoomChangeInput &input, const CashStamp &stamp,
                            const StatePictureSource &pictures = {});

// An in-house room stay (krrzk row) as the room-change form lists it.
struct InHouseRoomStay {
    qint64 order = 0;        // 业务单编号
    QString room;            // 所开房间号
    QString guest;           // 客人姓名
    QString roomType;        // 房间类型
    Amount price;            // 开房价
    QString startDate;       // 开房日期
    QString startTime;       // 开房时间
    QString billingMode;     // 计费方式
    int plannedStay = 0;     // 预住时间
};

// Every in-house room stay, by room number.
std::vector<InHouseRoomStay> ListInHouseRoomStays(DbSession &session);

// The new price a change proposes: the clean room's 房间单价 for a daily
// stay, its 钟点房价 otherwise.
Amount ProposedChangePrice(const QString &billingMode, const CleanRoom &room);
