/*
 * Checks a typed user and password against the operator accounts and turns the first failed test
 * into the message to show. The tests run as account, password, role, so the role refusal appears
 * only after a correct password. Nothing is written.
 */
#include "frontdesk/desk/supervisor_confirmation.h"

#include "common/security/operator_account.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"

namespace {

const QString kNoSuchUser = QStringLiteral("无此用户!    ");
const QString kWrongPassword = QStringLiteral("密码不正确,请重新输入!    ");
const QString kNotSupervisor = QStringLiteral("必须管理员或系统管理员才具备权限!    ");

SupervisorCheck refused(const QString &message)
{
    return {false, message, {}};
}

} // namespace

SupervisorCheck ConfirmSupervisor(DbSession &session, const QString &userName, const QString &password)
{
    const std::optional<OperatorAccount> account = FindOperatorAccount(session, userName);
    if (!account)
        return refused(kNoSuchUser);
    if (!VerifyOperatorPassword(account->storedPassword, password))
        return refused(kWrongPassword);
    if (!OperatorRoles::IsManager(account->role))
        return refused(kNotSupervisor);
    // The name comes from the account found, not from the text typed.
    return {true, {}, account->name};
}
