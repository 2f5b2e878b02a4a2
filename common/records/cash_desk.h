#pragma once

#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "common/security/operator_roles.h"

#include <QString>

class DbSession;

// The shift handover and the hand-in to the finance office. Each program
// names its own log table and cash ledger (jjb / jkjl with dqxjk at the
// front desk; the catering program has twins).

namespace CashDeskMessage {
inline const QString kNoSuchUser = QStringLiteral("数据库中无此用户!");
inline const QString kWrongPassword = QStringLiteral("密码不正确,请重新输入!");
inline const QString kReceiverNotManager = QStringLiteral("必须具有管理员权限才能执行\"缴款\"功能!");
// Followed by the incoming operator's name.
inline const QString kHandedOver = QStringLiteral("交接班成功!-----当前当班人员: ");
// Followed by the new balance.
inline const QString kHandedIn = QStringLiteral("缴款成功!-----当前总台现金量为: ");
// Followed by the balance now: a posting came in after the form showed the
// cash to hand over, which the person must see before taking it over.
inline const QString kBalanceChanged =
    QStringLiteral("总台现金在交接期间已有变动，请核对新的应交接现金后再接班!-----当前总台现金量为: ");
inline const QString kBadAmount = QStringLiteral("缴款金额必须大于0!");
} // namespace CashDeskMessage

// The operator who signs a handover or receives a hand-in, as czyglk holds it.
struct SigningOperator {
    QString userName;
    QString name;       // 姓名
    QString role;       // 权限
    OperatorRoles::Flags flags{};
};

// The ledger's balance now (当前现金 of its last row); 0 for an empty ledger.
Amount CashBalance(DbSession &session, const CashLedger &ledger);

struct HandoverResult {
    enum class Outcome { Done, NoSuchUser, WrongPassword, BalanceChanged };
    Outcome outcome = Outcome::Done;
    QString message;            // what to show; on Done the handover message with the name
    SigningOperator incoming;   // on Done
    Amount balance;             // on Done the amount handed over; on BalanceChanged the balance now
};

// Hands the till over in one unit of work: checks the incoming user and
// password as the login does, re-reads the balance under the ledger lock
// (when it differs from `shownBalance`, a posting came in since the form
// showed it: nothing is written, the new balance comes back), then writes
// the log row (交接班日期/时间, 交班人员, 接班人员, 应交/实交现金数, 交接班备注)
// and the ledger's handover row. Throws, having written nothing, on a
// database error.
HandoverResult HandOverShift(DbSession &session, const CashLedger &ledger, const QString &logTable,
                             const QString &userName, const QString &password, Amount shownBalance,
                             const QString &remark, const CashStamp &stamp);

struct HandInResult {
    enum class Outcome { Done, NoSuchUser, WrongPassword, NotManager, BadAmount };
    Outcome outcome = Outcome::Done;
    QString message;            // what to show; on Done the hand-in message with the new balance
    Amount balance;             // on Done the balance after the hand-in
};

// Hands `amount` to a manager (管理员 or 系统管理员) in one unit of work:
// the log row (缴款日期/时间, 交款人员, 收款人员, 缴款金额, 备注) and the ledger
// posting "财务收款" of −amount. The receiver is checked first (user,
// password, role), then the amount: 0 or less (kBadAmount) and beyond the
// amount bound are refused. Throws, having written nothing, on a database
// error.
HandInResult HandInPayment(DbSession &session, const CashLedger &ledger, const QString &logTable,
                           const QString &receiver, const QString &password, Amount amount,
                           const QString &remark, const CashStamp &stamp);
