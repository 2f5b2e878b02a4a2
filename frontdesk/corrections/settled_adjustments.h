#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "common/records/cash_adjustment.h"
#include "frontdesk/goods/goods_change.h"
#include "frontdesk/goods/stay_lines.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class DbSession;
class LockOrder;

// Corrections of a settled room line (tfzk) after check-out, each with a
// reason and a row in the adjustment log sjtzjl; the difference is carried
// into the order's bill (ywdzk) and, where money changes hands, the till.

namespace AdjustmentMessage {
inline const QString &kReasonMissing = AdjustmentLog::kReasonMissing;
inline const QString kSignedWrittenOff = QStringLiteral("该笔业务单属签单客户并已核销完成,不能再进行调整!");
// An order with rooms still in house has no bill yet: a difference carried
// later would sit in a bill nobody collects.
inline const QString kNoBill = QStringLiteral("该业务单尚有房间未结算,没有业务单账目,不能调整!");
inline const QString &kQuantityBelowOne = StayLineMessages::kGoodsQuantity;
// Goods lines stored before each was tied to its settled line, of a room
// the order settled more than once: which stay they belong to is unknown.
inline const QString kGoodsOfUnknownStay =
    QStringLiteral("该房间在本业务单中结算过多次,早先的商品记录无法区分属于哪一次结算,不能调整商品费!");
inline const QString &kFailed = AdjustmentLog::kFailed;
} // namespace AdjustmentMessage

// The bill columns the bill rule reads and writes.
struct BillAmounts {
    QString payment;          // 付款方式
    Amount due;               // 应收金额
    Amount paid;              // 实收金额
    Amount onAccount;         // 挂账金额
    Amount badDebt;           // 呆账金额
    QString onAccountMark;    // 挂账核销
    QString badDebtMark;      // 呆账核销
    QString signedMark;       // 签单核销
};

struct BillDifference {
    BillAmounts bill;       // the bill after the difference
    Amount cash;            // what moves through the till; 0: no posting
    bool reopened = false;  // a written-off signed bill is owed again
};

bool IsWrittenOffSignedBill(const BillAmounts &bill);

// A signed bill (付款方式 "签单") is open ("  ?") while 应收金额 exceeds
// 实收金额 and written off ("　√") otherwise; other bills keep their mark.
void FollowSignedMark(BillAmounts &bill);

// The bill columns of an opened ywdzk row.
BillAmounts BillAmountsOf(const Table &bill);

// The settled line (tfzk row `lineId`), locked and read under the lock.
// Throws when it is gone.
Table LockedSettledLine(DbSession &session, LockOrder &locks, qint64 lineId);

// The order's bill (ywdzk), locked and read; empty while the order has no
// bill yet.
Table LockedOrderBill(DbSession &session, LockOrder &locks, qint64 order);

// The kfspk row of this name and department; nothing when there is none.
std::optional<qint64> RoomCatalogueRow(DbSession &session, const QString &name, const QString &department);

// Locks every kfspk row of these names, in ID order: the catalogue's step
// comes before the line's and the bill's.
void LockRoomStockOfNames(DbSession &session, LockOrder &locks, const QStringList &names);

// Writes the Adds of `changes` as spxfzk rows of the settled `line` (its
// order, room and ID), each taking its quantity from the room catalogue's
// stock.
// Runs inside the caller's unit of work, which holds the locks.
void AddSettledRoomGoods(DbSession &session, const Table &line, const std::vector<GoodsChange> &changes);

// The order's bill as the bill rule reads it, so a form can refuse before
// the person gathers changes; none while the order has no bill yet.
std::optional<BillAmounts> BillOfOrder(DbSession &session, qint64 order);

// The goods lines (spxfzk) billed on the settled line `lineId`, in ID
// order: those tied to it, and, where the line is the only one of its
// order and room, the lines stored before goods were tied to their line.
Table SettledGoodsLines(DbSession &session, qint64 lineId);
// The goods lines that `changes` take out.
QSet<qint64> TakenOutGoods(const std::vector<GoodsChange> &changes);

// The one rule for carrying a difference `d` of a settled line into its
// bill, for an adjustment and an extra charge alike, by the bill's payment
// way as check-out settles it. A signed bill takes it into 应收金额 (the
// amount owed) and is marked written off while 实收金额 covers it, open
// ("reopened") when it no longer does; no cash moves. Any other bill:
// 应收金额 + d; an open ("  ?") on-account amount absorbs d, then an open
// bad-debt amount absorbs −d, neither going below 0; whatever is left, and
// all of it where those amounts are written off or 0, is cash, with
// 实收金额 following it. A written-off amount is history and is never
// edited.
BillDifference ApplyBillDifference(const BillAmounts &bill, Amount d);

// Writes the bill after ApplyBillDifference into the opened, locked bill
// row. A reopened signed bill loses its write-off date, time, operator and
// remark: they told of a write-off that no longer holds.
void PostBillDifference(Table &bill, const BillDifference &after);

// Which amount of the line an adjustment changes.
enum class SettledCharge { RoomFee, PhoneFee, Damage };

struct AdjustmentResult {
    // Refused: a typed value or the charge it leaves is out of bounds.
    enum class Outcome { Done, ReasonMissing, SignedWrittenOff, NoBill, Refused };
    Outcome outcome = Outcome::Done;
    QString message;   // the confirmation, or the refusal to show
    Amount newValue;   // the adjusted column (房间消费商品价 for goods) after it
};

// Adds `d` (negative lowers it) to the line's 房费, 电话费 or 房间设施损坏赔偿
// and its 应收款, logs it and carries it into the bill, in one unit of work.
// `d` must lie within the amount bound and may lower the charge to 0, not
// below. Refusals write nothing. Throws, having written nothing, on a database
// error or a line that is gone. `stamp` gives the log's and the till's date,
// time and operator.
AdjustmentResult AdjustSettledCharge(DbSession &session, qint64 lineId, SettledCharge which, Amount d,
                                     const QString &reason, const CashStamp &stamp);

// Why the order's goods could not be adjusted now (no bill yet, or a
// written-off signed bill), with CommitGoodsAdjustment's message, so a form
// refuses before the person gathers changes; nothing when they could.
std::optional<AdjustmentResult> GoodsAdjustmentRefusal(DbSession &session, qint64 order);

// The room's goods total once `changes` are applied: what "调整后费用" shows.
Amount PendingGoodsTotal(DbSession &session, qint64 lineId, const std::vector<GoodsChange> &changes);

// Writes `changes` with their stock (a line taken out gives its 数量 back to
// the kfspk row of the same name and department and is deleted; an added
// line takes it), sets the line's 房间消费商品价 to its new goods total and
// carries the difference like AdjustSettledCharge ("商品费"). Each added
// line passes RefuseGoodsChange. One unit of work; refusals write nothing;
// throws, having written nothing, on a database error or a goods line that
// is gone or not the line's.
AdjustmentResult CommitGoodsAdjustment(DbSession &session, qint64 lineId, const std::vector<GoodsChange> &changes,
                                       const QString &reason, const CashStamp &stamp);
