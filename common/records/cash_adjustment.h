#pragma once

#include "common/money/amount.h"
#include "common/money/cash_ledger.h"

#include <QString>

class DbSession;

// Corrections of settled business leave one row each in an adjustment log
// (sjtzjl at the front desk; the catering program has its twin), always
// with a written reason.

namespace AdjustmentLog {
// Every correction asks for its reason before it changes anything.
inline const QString kReasonMissing =
    QStringLiteral("因数据调整属于非正常营业的数据改动,所以请在调整备注里做出祥细说明以备查询!");
// Shown by the forms when a correction throws: nothing was written.
inline const QString kFailed = QStringLiteral("数据有错,调整失败,请检查所进行的操作是否有误并重新选择数据调整!");
inline const QString kCashAdjusted = QStringLiteral("前台现金量已成功调整！");
// 调整项目 of a cash adjustment.
inline const QString kCashItem = QStringLiteral("现金调整");
} // namespace AdjustmentLog

// A reason of blanks only explains nothing either.
bool AdjustmentReasonMissing(const QString &reason);

struct AdjustmentLogEntry {
    qint64 order = 0;                          // 业务单编号; 0 for the cash
    QString room = QStringLiteral(" ");        // 房间号; one blank when no room
    QString item;                              // 调整项目
    Amount amount;                             // 调整金额
    QString reason;                            // 调整备注
};

// Appends one log row stamped with the stamp's date, time and operator
// (first 8 characters), inside the caller's unit of work.
void AppendAdjustmentLog(DbSession &session, const QString &logTable, const AdjustmentLogEntry &entry,
                         const CashStamp &stamp);

struct CashAdjustmentResult {
    // Refused: an amount beyond the largest either way.
    enum class Outcome { Done, ReasonMissing, Refused };
    Outcome outcome = Outcome::Done;
    QString message;   // what to show
    Amount balance;    // on Done the till after the adjustment
};

// Levels the till by `amount` (negative lowers) in one unit of work: the
// log row "现金调整" (order 0, room one blank) and the ledger posting of the
// same kind and amount with order 0. A missing reason or an amount beyond
// the amount bound writes nothing.
// Throws, having written nothing, on a database error.
CashAdjustmentResult AdjustCash(DbSession &session, const CashLedger &ledger, const QString &logTable, Amount amount,
                                const QString &reason, const CashStamp &stamp);
