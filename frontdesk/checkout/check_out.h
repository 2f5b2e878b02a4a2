#pragma once

#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/stay/room_charge.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

class DbSession;

namespace CheckOutMessage {
inline const QString kOrderNotInHouse = QStringLiteral("在住客人中无此业务单编号,请重新输入!");
inline const QString kNoOrderLoaded = QStringLiteral("请先输入业务单编号并选择相应房间!");
inline const QString kRoomListed = QStringLiteral("此房间已在将退房列表中!");
inline const QString kCheckPhone = QStringLiteral("此房间已开通长途电话服务，请注意核实电话费！");
inline const QString kEditWarning = QStringLiteral(
    "如非特殊情况请勿改动在住时间与房费，确认改动请在备注栏里作出说明。                    （注：每次改动系统将如实记录！）");
inline const QString kEmptyList = QStringLiteral("将退房列表中没有加入房间,不能退房!");
inline const QString kQuestion = QStringLiteral("确定退房?    ");
inline const QString kPartialDone = QStringLiteral("退 房 成 功!");
inline const QString kPrintQuestion = QStringLiteral("此业务单所有房间都已退完,是否打印退房结账单?");
inline const QString kInsertTripleSheet = QStringLiteral(
    "      此业务单为签单客户,请装入旅客入住时所打印的三联单后按OK按钮!                         提示:该业务单编号为:");
// Ours, followed by the balance now: the order changed on another desk
// after the form showed it, and the operator confirms the new figures.
inline const QString kFiguresChanged =
    QStringLiteral("此业务单的预收款、在住房间或消费金额在退房期间已有变动，请核对新的金额后再确定退房!-----");
inline const QString kFailed = QStringLiteral(
    "数据有错,退房失败,请检查所进行的操作是否有误并重新选择退房!          ");
} // namespace CheckOutMessage

// An in-house room stay of an order (its krrzk row), as check-out reads it.
struct InHouseStay {
    qint64 order = 0;
    QString room;            // 所开房间号, stored padded
    QString guest;           // 客人姓名
    QString roomType;
    Amount price;            // 开房价
    QString billingMode;     // 计费方式: 天 or 小时
    QString startDate;       // 开房日期
    QString startTime;       // 开房时间
    Amount prepayment;       // 预收款, the order's as held on each room row
    QString paymentWay;      // 付款方式
    QString signingUnit;     // 签单单位
    QString openOperator;    // 开房操作员

    // What its goods and damage lines are found by.
    StayKey key() const { return {order, room, startDate, startTime}; }
};

// The order's rooms still in house, by room number; empty when the order is
// not in house.
std::vector<InHouseStay> InHouseStaysOf(DbSession &session, qint64 order);

// 长途开通 of the room is "是".
bool LongDistanceOpen(DbSession &session, const QString &room);

// The billed quantity and room charge the form proposes for a stay ending
// at `end`: hourly stays charge at least 钟点最低房费, daily stays have no
// minimum. Throws StayDataError for a stay whose start cannot be read.
struct ProposedCharge {
    Amount quantity;   // days or hours
    Amount charge;
};
ProposedCharge ProposeRoomCharge(const InHouseStay &stay, const QDateTime &end, const BillingRules &rules);

// One room collected for check-out: a row of the form's work list.
struct CheckOutRoom {
    InHouseStay stay;
    Amount quantity;      // 在住时间, as shown (maybe edited)
    Amount roomCharge;    // 房费, as shown (maybe edited)
    Amount goods;         // 房间消费商品价
    Amount phone;         // 电话费
    qint64 damage = 0;    // 房间设施损坏赔偿, whole yuan
    QString endDate;      // 退房日期: the business date caption when the room was added
    QString endTime;      // 退房时间: the business time caption
    QString remark;       // 备注
    // 应收款: damage + phone + goods + room charge.
    Amount due() const;
};

// The row the form first lists for `stay` settled at `at` (its date and
// time captions): the stay time and room charge proposed to then, the
// stay's goods and damage as they stand, no phone charge and no remark.
// Throws StayDataError for a stay or stamp whose time cannot be read.
CheckOutRoom ProposedCheckOutRoom(DbSession &session, const InHouseStay &stay, const CashStamp &at,
                                  const BillingRules &rules);

// Why the room's typed values cannot be listed or settled, or nothing: the
// phone charge and the stay time not negative and within what is typed; a
// stay time typed (one that differs from what the stay's times bill) times
// the price within what a line may come to; the room charge and the amount
// due not negative and within what a column keeps (a long stay's charge
// passes what is typed). Throws StayDataError for an end that cannot be read.
std::optional<QString> CheckOutRoomRefusal(const CheckOutRoom &room, const BillingRules &rules);

// The work list's total 应收款.
Amount TotalDue(const std::vector<CheckOutRoom> &rooms);

// The message line and the two boxes after a room was added or removed:
// P the prepayment shown, D the work list's total due.
struct BalanceShown {
    QString message;
    bool onAccountBox = false;   // "客人未补款，挂账   " shown
    bool badDebtBox = false;     // "客人未退款，呆账   " shown
};
BalanceShown CheckOutBalance(int inHouseRooms, int listedRooms, Amount prepayment, Amount due);

struct CheckOutInput {
    qint64 order = 0;
    std::vector<CheckOutRoom> rooms;   // work-list order
    bool onAccount = false;            // the 挂账 box, checked and shown
    bool badDebt = false;              // the 呆账 box, checked and shown
    QString inspector;                 // 查房人员; empty when none chosen
    // What the form showed beside the list: P and the order's rooms in house.
    Amount shownPrepayment;
    QStringList shownInHouse;
};

struct CheckOutResult {
    bool settled = false;
    QString message;          // why not: the text to show
    bool refused = false;     // a typed value refused: nothing written, the list stays
    bool orderClosed = false; // the last rooms of the order were settled
    bool signedBill = false;  // a closed 签单 order: the triple sheet
    Amount prepayment;        // P as read inside the transaction
    Amount due;               // D of the work list (as read, when the figures changed)
    bool settledOffCash = false;   // the 呆账 or 挂账 box was applied to the bill
    // Nothing was written: P, the rooms in house or a listed room's goods or
    // damage differ from what the form showed. The figures as read: the
    // order's rooms in house and the work list with its goods and damage now.
    bool figuresChanged = false;
    std::vector<InHouseStay> inHouse;
    std::vector<CheckOutRoom> rooms;
    // The error behind a failure the text shows only as the form's own
    // failure message; empty for a plain refusal.
    std::exception_ptr cause = {};
};

// Settles the work list in one transaction: the settled lines tfzk (with the
// recomputed 系统计时/系统房费/费用改动 and 打印位置), the history rows
// closed at `clockNow`, the goods lines of each stay moved to spxfzk, the
// rooms to 清扫中, the in-house rows removed; when no room of the order stays
// in house, the bill ywdzk (with 合计预收款), the refund or extra payment
// posted ("退房退款"/"退房补款") unless the 呆账/挂账 box says otherwise,
// and the order row removed; otherwise the remaining rooms carry P − D.
// P, the rooms in house and each listed stay's goods and damage are read
// under the locks: where they differ from what the form showed, nothing is
// written and the figures come back (figuresChanged, with kFiguresChanged
// and the balance now), for the operator to confirm again. A room's typed
// values are checked first by CheckOutRoomRefusal (refused, with its
// message). A room no longer in house as listed fails the whole check-out
// with kFailed and writes nothing. `rules` are
// those the form charged with. A connection lost at the commit throws
// CommitOutcomeUnknown: the check-out may stand.
CheckOutResult SettleCheckOut(DbSession &session, const CheckOutInput &input, const CashStamp &stamp,
                              const QDateTime &clockNow, const BillingRules &rules,
                              const StatePictureSource &pictures = {});
