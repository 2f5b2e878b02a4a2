#include "common/records/cash_desk.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/security/operator_account.h"
#include "common/security/operator_password.h"
#include "common/text/text_formats.h"

#include <optional>

namespace {

SigningOperator signerOf(const OperatorAccount &account)
{
    return {account.userName, account.name, account.role, account.flags};
}

} // namespace

Amount CashBalance(DbSession &session, const CashLedger &ledger)
{
    const std::optional<CashLedgerRow> last = LastCashRow(session, ledger);
    if (!last)
        return Amount();
    // The posting refuses to go on from such a row; showing 0 would hide it.
    if (!last->balance)
        throw DbError(QStringLiteral("表 %1 中 ID %2 的当前现金为空").arg(ledger.table).arg(last->id));
    return *last->balance;
}

HandoverResult HandOverShift(DbSession &session, const CashLedger &ledger, const QString &logTable,
                             const QString &userName, const QString &password, Amount shownBalance,
                             const QString &remark, const CashStamp &stamp)
{
    HandoverResult result;
    // Checked before the unit of work: on SQLite it takes the write lock,
    // and every desk's posting would wait through the slow password hash.
    const std::optional<OperatorAccount> found = FindOperatorAccount(session, userName);
    if (!found) {
        result.outcome = HandoverResult::Outcome::NoSuchUser;
        result.message = CashDeskMessage::kNoSuchUser;
        return result;
    }
    if (!VerifyOperatorPassword(found->storedPassword, password)) {
        result.outcome = HandoverResult::Outcome::WrongPassword;
        result.message = CashDeskMessage::kWrongPassword;
        return result;
    }

    UnitOfWork work(session);
    // As at login, an older password is re-hashed once it has matched; a
    // refusal below rolls that back with the rest, so it writes nothing.
    RehashOperatorPasswordIfNeeded(session, *found, password);

    // Held to the commit: no posting can slip in between this read and the
    // handover row, so the figure handed over is the till's.
    LockOrder(session).cashLedger(ledger.table);
    const Amount balance = CashBalance(session, ledger);
    if (balance != shownBalance) {
        result.outcome = HandoverResult::Outcome::BalanceChanged;
        result.message = CashDeskMessage::kBalanceChanged + balance.toGeneralText();
        result.balance = balance;
        return result;
    }

    Table log(session, logTable);
    log.openForAppend({});
    log.append();
    log.set(QStringLiteral("交接班日期"), stamp.date);
    log.set(QStringLiteral("交接班时间"), stamp.time);
    log.set(QStringLiteral("交班人员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("接班人员"), found->name);
    log.set(QStringLiteral("应交现金数"), balance);
    log.set(QStringLiteral("实交现金数"), balance);
    log.set(QStringLiteral("交接班备注"), remark);
    log.post();
    PostCashHandover(session, ledger, balance, stamp);
    work.commit();

    result.message = CashDeskMessage::kHandedOver + found->name;
    result.incoming = signerOf(*found);
    result.balance = balance;
    return result;
}

HandInResult HandInPayment(DbSession &session, const CashLedger &ledger, const QString &logTable,
                           const QString &receiver, const QString &password, Amount amount,
                           const QString &remark, const CashStamp &stamp)
{
    HandInResult result;
    // Checked before the unit of work, as for the handover.
    const std::optional<OperatorAccount> found = FindOperatorAccount(session, receiver);
    if (!found) {
        result.outcome = HandInResult::Outcome::NoSuchUser;
        result.message = CashDeskMessage::kNoSuchUser;
        return result;
    }
    if (!VerifyOperatorPassword(found->storedPassword, password)) {
        result.outcome = HandInResult::Outcome::WrongPassword;
        result.message = CashDeskMessage::kWrongPassword;
        return result;
    }
    if (!OperatorRoles::IsManager(found->role)) {
        result.outcome = HandInResult::Outcome::NotManager;
        result.message = CashDeskMessage::kReceiverNotManager;
        return result;
    }
    // Once the receiver is known: the person is told first who may take it.
    if (auto refused =
            RefuseTypedAmount(amount, QStringLiteral("缴款金额"), TypedSign::Positive, CashDeskMessage::kBadAmount)) {
        result.outcome = HandInResult::Outcome::BadAmount;
        result.message = *refused;
        return result;
    }

    UnitOfWork work(session);
    // Only now: a receiver refused for the role leaves the table untouched.
    RehashOperatorPasswordIfNeeded(session, *found, password);

    Table log(session, logTable);
    log.openForAppend({});
    log.append();
    log.set(QStringLiteral("缴款日期"), stamp.date);
    log.set(QStringLiteral("缴款时间"), stamp.time);
    log.set(QStringLiteral("交款人员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("收款人员"), found->name);
    log.set(QStringLiteral("缴款金额"), amount);
    log.set(QStringLiteral("备注"), remark);
    log.post();
    const CashPosting posting = PostCashEntry(session, ledger, CashKind::kHandIn, -amount, std::nullopt, stamp);
    work.commit();

    result.message = CashDeskMessage::kHandedIn + posting.after.toGeneralText();
    result.balance = posting.after;
    return result;
}
