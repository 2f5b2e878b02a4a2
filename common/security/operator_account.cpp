/*
 * Loads an operator's row from czyglk and checks a typed password against it. Callers first fetch
 * an OperatorAccount, which is a snapshot: verification uses its storedPassword, while a rehash
 * goes to the row with its id and leaves the snapshot as it was.
 */
#include "common/security/operator_account.h"

#include "common/db/table.h"
#include "common/security/operator_password.h"

namespace {

const QString kOperators = QStringLiteral("czyglk");
const QString kPassword = QStringLiteral("密码");

} // namespace

std::optional<OperatorAccount> FindOperatorAccount(DbSession &session, const QString &userName)
{
    Table operators(session, kOperators);
    operators.setFilter(Filter::equals(QStringLiteral("用户名"), userName));
    operators.open();
    if (operators.isEmpty())
        return std::nullopt;
    OperatorAccount account;
    account.id = operators.id();
    account.userName = operators.text(QStringLiteral("用户名"));
    account.name = operators.text(QStringLiteral("姓名"));
    account.role = operators.text(QStringLiteral("权限"));
    // Flag columns count from 1 and the array from 0: a1 goes to flags[0], a42 to flags[41].
    for (int i = 1; i <= OperatorRoles::kFlagCount; ++i)
        account.flags[i - 1] = operators.flag(OperatorRoles::FlagColumn(i));
    account.storedPassword = operators.text(kPassword);
    return account;
}

// Does not check `typed` itself: a text that has not matched would become the operator's new
// password.
void RehashOperatorPasswordIfNeeded(DbSession &session, const OperatorAccount &account, const QString &typed)
{
    if (!PasswordNeedsRehash(account.storedPassword))
        return;
    Table operators(session, kOperators);
    operators.setFilter(Filter::equals(QStringLiteral("ID"), account.id));
    operators.open();
    // The row may have been deleted since the account was read; then there is nothing to update.
    if (operators.isEmpty())
        return;
    operators.edit();
    operators.set(kPassword, HashOperatorPassword(typed));
    operators.post();
}

bool VerifyAndRehashOperatorPassword(DbSession &session, const OperatorAccount &account, const QString &typed)
{
    if (!VerifyOperatorPassword(account.storedPassword, typed))
        return false;
    RehashOperatorPasswordIfNeeded(session, account, typed);
    return true;
}
