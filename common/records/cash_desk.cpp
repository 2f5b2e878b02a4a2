#include "common/records/cash_desk.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/security/operator_password.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>
#include <optional>

namespace {

const QString kOperators = QStringLiteral("czyglk");
const QString kPassword = QStringLiteral("密码");

struct FoundOperator {
    SigningOperator signer;
    QString storedPassword;
    qint64 id = 0;
};

std::optional<FoundOperator> findOperator(DbSession &session, const QString &userName)
{
    Table operators(session, kOperators);
    operators.setFilter(Filter::equals(QStringLiteral("用户名"), userName));
    operators.open();
    if (operators.isEmpty())
        return std::nullopt;
    FoundOperator found;
    found.id = operators.id();
    found.storedPassword = operators.text(kPassword);
    found.signer.userName = operators.text(QStringLiteral("用户名"));
    found.signer.name = operators.text(QStringLiteral("姓名"));
    found.signer.role = operators.text(QStringLiteral("权限"));
    for (int i = 1; i <= OperatorRoles::kFlagCount; ++i)
        found.signer.flags[i - 1] = operators.flag(OperatorRoles::FlagColumn(i));
    return found;
}

// As at login: a clear password from older data is hashed once it has
// matched. Only inside a step that goes on to commit, so a refusal writes
// nothing at all.
void rehashIfNeeded(DbSession &session, const FoundOperator &found, const QString &typed)
{
    if (!PasswordNeedsRehash(found.storedPassword))
        return;
    Table operators(session, kOperators);
    operators.setFilter(Filter::equals(QStringLiteral("ID"), found.id));
    operators.open();
    if (operators.isEmpty())
        return;
    operators.edit();
    operators.set(kPassword, HashOperatorPassword(typed));
    operators.post();
}

bool isManager(const QString &role)
{
    return role == OperatorRoles::kManager || role == OperatorRoles::kSystemAdmin;
}

} // namespace

Amount CashBalance(DbSession &session, const CashLedger &ledger)
{
    const QString id = SqlColumn(ledger.table, QStringLiteral("ID"));
    QSqlQuery last = session.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1 DESC LIMIT ?")
                                      .arg(id, SqlColumn(ledger.table, QStringLiteral("当前现金")),
                                           SqlTable(ledger.table)),
                                  {1});
    if (!session.next(last)) {
        last.finish();
        return Amount();
    }
    // The posting refuses to go on from such a row; showing 0 would hide it.
    if (last.value(1).isNull())
        throw DbError(QStringLiteral("表 %1 中 ID %2 的当前现金为空").arg(ledger.table, last.value(0).toString()));
    const Amount balance = Amount::fromVariant(last.value(1));
    last.finish();
    return balance;
}

HandoverResult HandOverShift(DbSession &session, const CashLedger &ledger, const QString &logTable,
                             const QString &userName, const QString &password, Amount shownBalance,
                             const QString &remark, const CashStamp &stamp)
{
    HandoverResult result;
    UnitOfWork work(session);
    const std::optional<FoundOperator> found = findOperator(session, userName);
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
    rehashIfNeeded(session, *found, password);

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
    log.set(QStringLiteral("接班人员"), found->signer.name);
    log.set(QStringLiteral("应交现金数"), balance);
    log.set(QStringLiteral("实交现金数"), balance);
    log.set(QStringLiteral("交接班备注"), remark);
    log.post();
    PostCashHandover(session, ledger, balance, stamp);
    work.commit();

    result.message = CashDeskMessage::kHandedOver + found->signer.name;
    result.incoming = found->signer;
    result.balance = balance;
    return result;
}

HandInResult HandInPayment(DbSession &session, const CashLedger &ledger, const QString &logTable,
                           const QString &receiver, const QString &password, Amount amount,
                           const QString &remark, const CashStamp &stamp)
{
    HandInResult result;
    if (amount <= Amount()) {
        result.outcome = HandInResult::Outcome::BadAmount;
        result.message = CashDeskMessage::kBadAmount;
        return result;
    }
    UnitOfWork work(session);
    const std::optional<FoundOperator> found = findOperator(session, receiver);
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
    if (!isManager(found->signer.role)) {
        result.outcome = HandInResult::Outcome::NotManager;
        result.message = CashDeskMessage::kReceiverNotManager;
        return result;
    }
    rehashIfNeeded(session, *found, password);

    Table log(session, logTable);
    log.openForAppend({});
    log.append();
    log.set(QStringLiteral("缴款日期"), stamp.date);
    log.set(QStringLiteral("缴款时间"), stamp.time);
    log.set(QStringLiteral("交款人员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("收款人员"), found->signer.name);
    log.set(QStringLiteral("缴款金额"), amount);
    log.set(QStringLiteral("备注"), remark);
    log.post();
    const CashPosting posting = PostCashEntry(session, ledger, CashKind::kHandIn, -amount, std::nullopt, stamp);
    work.commit();

    result.message = CashDeskMessage::kHandedIn + posting.after.toGeneralText();
    result.balance = posting.after;
    return result;
}
