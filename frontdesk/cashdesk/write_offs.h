#pragma once

#include "common/db/date_range_marks.h"
#include "common/db/table.h"
#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "common/text/tick_mark.h"

#include <QString>

class DbSession;
class LockOrder;

// The three kinds of open amounts a settled bill (ywdzk) can leave.
enum class WriteOffKind { BadDebt, OnAccount, SignedBill };

namespace WriteOffMark {
inline const QString &kDone = kTickMark;
inline const QString kOpen = QStringLiteral("  ?");
} // namespace WriteOffMark

namespace WriteOffMessage {
inline const QString kFailed = QStringLiteral("数据有错,核销失败,请检查所录入的数据是否有误并重新进行核销!");
inline const QString kDone = QStringLiteral("核销成功!");
inline const QString kSignedDone = QStringLiteral("签单核销成功!");
} // namespace WriteOffMessage

struct WriteOffResult {
    enum class Outcome { Done, AlreadyWrittenOff, Refused };
    Outcome outcome = Outcome::Done;
    QString message;        // what to show
    bool markedDone = false; // the bill's mark is "　√" now (a signed bill only once fully paid)
};

// Each re-reads the bill (ywdzk row `billId`) inside one unit of work; a bill
// already written off gets its kind's refusal, a bad debt or on-account
// amount of 0 WriteOffNothingOpen, and nothing is written. The
// bill is edited (mark, 实收金额, date/time from the stamp, operator, remark)
// and the movement posted with its 业务单编号. Throws, having written
// nothing, on a database error or a bill that is gone.

// Pays out the bill's 呆账金额: 实收金额 − it, ledger "呆账核销" −it.
WriteOffResult WriteOffBadDebt(DbSession &session, qint64 billId, const QString &remark, const CashStamp &stamp);

// Collects the bill's 挂账金额: 实收金额 + it, ledger "挂账核销" +it.
WriteOffResult WriteOffOnAccount(DbSession &session, qint64 billId, const QString &remark, const CashStamp &stamp);

// A payment of a signed bill: 实收金额 + amount; marked written off (with
// date, time, operator and remark) once 实收金额 reaches 应收金额. Into the
// till ("签单核销" +amount) only when `intoTill` (the desk's "总台核销"
// setting). A negative amount is refused.
WriteOffResult WriteOffSignedBill(DbSession &session, qint64 billId, Amount amount, const QString &remark,
                                  bool intoTill, const CashStamp &stamp);

// Listing bills for the write-off forms.

// "呆账", "挂账" or "签单": the prefix of the kind's columns (K核销, K核销日期,
// K核销时间, K核销操作员, K核销备注) and of its amount column K金额 (the
// signed bill has none).
QString WriteOffKindName(WriteOffKind kind);

// The refusal shown when the bill is already written off.
QString WriteOffRefusal(WriteOffKind kind);

// The refusal of a bad-debt or on-account write-off whose amount is 0 (an
// adjustment took it down meanwhile).
QString WriteOffNothingOpen(WriteOffKind kind);

// The kind's column with this suffix, e.g. 挂账 + 核销日期.
QString WriteOffColumn(WriteOffKind kind, const QString &suffix);

// The bill row (ywdzk) locked, then read under the lock, so a write-off or
// change finished on another desk meanwhile is seen. Throws when it is gone.
Table LockedWriteOffBill(DbSession &session, LockOrder &locks, qint64 billId);

// Which bills a form lists: all of its kind, the open ones ("  ?") or the
// written-off ones ("　√"); signed bills also by signing unit.
struct BillFilter {
    WriteOffKind kind = WriteOffKind::BadDebt;
    enum Which { All, Open, Done } which = All;
    QString signingUnit; // signed bills only; empty: every unit
};

// The conditions on ywdzk for `filter` (values bound).
Filter WriteOffBillFilter(const BillFilter &filter);

// The form's query over ywdzk: every bill of the kind (K金额 > 0, or
// 付款方式 "签单"), sorted by 业务单编号. Dated by 结算日期, or by K核销日期
// when `byWriteOffDate`. Use it with ListQueryRows (and WriteOffBillFilter)
// for the grid, or with MarkRowsInDateRange for the two date queries.
DateRangeQuery WriteOffBillQuery(WriteOffKind kind, bool byWriteOffDate = false);

// The bills `filter` lists, sorted by 业务单编号, opened.
Table ListWriteOffBills(DbSession &session, const BillFilter &filter);
