#pragma once

#include "common/money/amount.h"

#include <QString>
#include <QStringList>
#include <optional>

class DbSession;

// A cash ledger table: the front desk's dqxjk or catering's cyxjk, which
// names its order column differently.
struct CashLedger {
    QString table;
    QString orderColumn;
    // The 类别 texts this ledger accepts; empty accepts any.
    QStringList kinds;
};

namespace CashKind {
inline const QString kCheckIn = QStringLiteral("入住收款");
inline const QString kTopUp = QStringLiteral("续费收款");
inline const QString kCheckOutRefund = QStringLiteral("退房退款");
inline const QString kCheckOutExtra = QStringLiteral("退房补款");
inline const QString kFrontDeskSale = QStringLiteral("前台销售");
inline const QString kExtraCharge = QStringLiteral("费用追加");
inline const QString kHandover = QStringLiteral("交班交款");
inline const QString kHandIn = QStringLiteral("财务收款");
inline const QString kSignedWriteOff = QStringLiteral("签单核销");
inline const QString kOnAccountWriteOff = QStringLiteral("挂账核销");
inline const QString kBadDebtWriteOff = QStringLiteral("呆账核销");
inline const QString kDataAdjustment = QStringLiteral("数据调整");
inline const QString kSignedChange = QStringLiteral("签单变更");
inline const QString kOnAccountChange = QStringLiteral("挂账变更");
inline const QString kBadDebtChange = QStringLiteral("呆账变更");
inline const QString kCashAdjustment = QStringLiteral("现金调整");
} // namespace CashKind

// dqxjk with its sixteen kinds of movement.
const CashLedger &FrontDeskCashLedger();

// What a posting stamps into its row: the main window's date and time
// captions and its operator caption (the row keeps its first 8 characters).
struct CashStamp {
    QString date;
    QString time;
    QString operatorCaption;
};

struct CashPosting {
    qint64 id = 0;
    Amount before;
    Amount movement;
    Amount after;
};

// The last row of a ledger, as read without a lock.
struct CashLedgerRow {
    qint64 id = 0;
    QString kind;                    // 类别
    Amount movement;                 // 收支现金数; NULL reads as 0
    std::optional<Amount> balance;   // 当前现金; nothing when NULL
};

// The ledger's last row by ID; nothing for an empty ledger. Each caller
// decides what a row without a balance means.
std::optional<CashLedgerRow> LastCashRow(DbSession &session, const CashLedger &ledger);

// Appends one movement: the new balance is the last row's balance plus
// amount (0 on an empty ledger; a last row without a balance is a DbError,
// never read as 0). Runs inside the caller's unit of work when
// there is one, and holds other workstations' postings off until it ends;
// the ledger is the last step of the caller's LockOrder, so the caller
// locks nothing after posting.
// The handover kind is refused here: it resets the balance instead.
CashPosting PostCashEntry(DbSession &session, const CashLedger &ledger, const QString &kind, Amount amount,
                          std::optional<qint64> order, const CashStamp &stamp);

// The shift handover row: a movement of 0 that sets the balance to the cash
// handed over.
CashPosting PostCashHandover(DbSession &session, const CashLedger &ledger, Amount handedOver, const CashStamp &stamp);
