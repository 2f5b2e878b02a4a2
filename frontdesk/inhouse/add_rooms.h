#pragma once

#include "frontdesk/checkin/check_in.h"
#include "frontdesk/inhouse/in_house_messages.h"
#include "frontdesk/inhouse/in_house_orders.h"

#include <QString>
#include <vector>

class DbSession;

namespace AddRoomMessage {
inline const QString kNoOrder = QStringLiteral("请在上方列表中选择需要加房的在住客人!");
inline const QString &kNoRooms = CheckInMessage::kNoRooms;
inline const QString kFailed =
    QStringLiteral("数据有错,登记加房失败,请检查所录入的数据是否有误并重新登记入住!");
inline const QString kDone = QStringLiteral("加房登记成功,是否重新打印客人入住单?");
inline const QString &kReturnOldSheet = InHouseMessage::kReturnOldSheet;
inline const QString kInsertSignedSheet =
    QStringLiteral("请放入原签单客户的三联入住单,按OK按钮将打印所加房间资料!");
} // namespace AddRoomMessage

// The seven-room message of an order that already has `historyRooms`
// rooms in its check-in history.
QString SevenRoomsMessage(int historyRooms);

// How many rooms the order has had: its rows in the check-in history.
int OrderHistoryRooms(DbSession &session, qint64 order);

struct AddRoomsResult {
    bool confirmed = false;
    QString message;         // why not, the text to show; empty when confirmed
    int roomsBefore = 0;     // n: the order's history rooms before the addition
    QStringList lostRooms;   // rooms no longer held by the form (RoomsNoLongerHeld)
    // The error behind a failure the text shows only as the form's own
    // failure message; empty for a plain refusal.
    std::exception_ptr cause = {};
};

// Adds the picked rooms to an in-house order after the operator said yes:
// the checks (no rooms; a room's terms, as at check-in; more than seven
// rooms with the history), then one
// transaction that turns exactly these rooms held by `holder` into 有客 and
// writes, per room k, the in-house row and the history row (打印位置 = n + k)
// with the order's guest and payment values and its prepayment. Rooms not
// held by `holder` any more refuse the whole addition, naming them in
// `message` and `lostRooms`; an order no longer in the house fails it with
// AddRoomMessage::kFailed; either way nothing is written. Key cards
// and the print come after, from the result. A connection lost at the
// commit throws CommitOutcomeUnknown: the rooms may be added.
AddRoomsResult AddRoomsToOrder(DbSession &session, qint64 order, const std::vector<CheckInRoom> &rooms,
                               const QString &holder, const CashStamp &stamp,
                               const StatePictureSource &pictures = {});
