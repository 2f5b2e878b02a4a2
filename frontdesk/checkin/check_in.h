#pragma once

#include "common/db/db_error.h"
#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "frontdesk/desk/room_holds.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

class DbSession;
class Table;

namespace CheckInMessage {
inline const QString kNoName = QStringLiteral("请输入入住客人的姓名!");
inline const QString kNoRooms = QStringLiteral("请在左边列表中选择清洁状态房间并点击移入!");
inline const QString kNoSigningUnit = QStringLiteral("请选择或输入签单客户所属单位!");
inline const QString kNoBankCard = QStringLiteral("请输入银行卡相关信息!");
inline const QString kNoCheque = QStringLiteral("请输入支票相关信息!");
inline const QString kNoMemberCard = QStringLiteral("请输入会员卡卡号!");
// A member-card payment must name a card on file: otherwise the stay runs
// on credit of a member who does not exist.
inline const QString kUnknownMemberCard = QStringLiteral("无此会员卡号,请重新输入会员卡卡号!");
inline const QString kFailed =
    QStringLiteral("数据有错,登记入住失败,请检查所录入的数据是否有误并重新登记入住!");
// The signing-unit list's text before a unit is chosen.
inline const QString kSigningUnitPrompt = QStringLiteral("请选择签单单位名称");
// A negative agreed price (or rate) typed on the price panel.
inline const QString kNegativeRate = QStringLiteral("折扣率不能为负数！    ");
} // namespace CheckInMessage

// One picked room of the work list.
struct CheckInRoom {
    QString room;            // 客房号
    QString roomType;        // 房间类型
    Amount agreedPrice;      // the stay's 开房价
    bool hourly = false;     // 计费方式 "小时", else "天"
    int plannedStay = 1;     // 预住时间, days or hours
};

// The room columns of a stay row, in house or in the history, for a room
// opened now: the operator, the stamp's date and time and the room's terms.
void SetRoomStay(Table &t, const CheckInRoom &room, const CashStamp &stamp);

// Rooms a confirmation finds no longer held by its form: the hold ran out
// and another desk's refresh freed it, or another desk took the room. The
// confirmation refuses with this text, naming them, and writes nothing;
// the form takes them off its work list and keeps what was typed.
class RoomsNoLongerHeld : public DbError {
public:
    explicit RoomsNoLongerHeld(const QStringList &rooms);
    const QStringList &rooms() const { return rooms_; }

private:
    QStringList rooms_;
};

// Turns exactly these rooms (locked, in room order) from 开房中 held by
// `holder` into 有客, writing `alsoSet` beside; RoomsNoLongerHeld, naming
// every such room, when some are no longer so.
void OccupyHeldRooms(DbSession &session, const QStringList &rooms, const QString &holder,
                     const StatePictureSource &pictures, const QStringList &alsoSet = {},
                     const QVariantList &alsoValues = {});

struct CheckInInput {
    QString name;
    QString idType;
    QString idNumber;
    QString sex;             // "男" or "女"
    QString origin;          // 籍贯, stored as 国籍
    QString kind;            // 性质
    QString address;
    QString remark;          // 开房备注
    QString paymentWay;      // one of PaymentWay
    QString signingUnit;     // the signing-unit text (签单)
    QString bank;            // 开户银行 (信用卡, 支票)
    QString number;          // card, cheque or member-card number field
    Amount prepayment;
    std::vector<CheckInRoom> rooms;   // work-list order
};

// Why a room cannot go on the work list at the terms typed: a negative
// agreed price, a planned stay outside 1 to 9999, or a price × stay that
// no amount box could settle; empty when it can.
QString CheckInRoomProblem(const CheckInRoom &room);

// The first of the form's checks that fails, in the order the operator
// meets them, then the typed amounts (the prepayment unless the guest signs,
// each room's terms); empty when the input may be confirmed.
QString CheckInInputProblem(const CheckInInput &input);

// The signing unit or member card the payment names must be on file: the
// message when it is not, else empty.
QString CheckInPayerProblem(DbSession &session, const CheckInInput &input);

struct CheckInResult {
    bool confirmed = false;
    QString message;      // why not, the text to show; empty when confirmed
    qint64 order = 0;     // 业务单编号, drawn inside the transaction
    QStringList lostRooms;   // rooms no longer held by the form (RoomsNoLongerHeld)
    // The error behind a failure the text shows only as the form's own
    // failure message; empty for a plain refusal.
    std::exception_ptr cause = {};
};

// Confirms the check-in after the operator said yes: the checks, then one
// transaction that draws the order number, turns exactly the input's rooms
// held by `holder` into 有客 and writes the stay rows, the guest file and
// the prepayment. Rooms not held by `holder` any more refuse the whole
// check-in, naming them in `message` and `lostRooms`, and nothing is
// written. Print and key cards come after, from the
// result. `stamp` carries the date and time captions, read once for every
// row of the check-in, and the operator caption. A connection lost at the
// commit throws CommitOutcomeUnknown: the check-in may stand.
CheckInResult ConfirmCheckIn(DbSession &session, const CheckInInput &input, const QString &holder,
                             const CashStamp &stamp, const StatePictureSource &pictures = {});
