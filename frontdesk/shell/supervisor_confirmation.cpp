/*
 * Decides whether a user name and password belong to someone with supervisor rights. The checks
 * run in a fixed order (user, password, role) and the first that fails supplies the message; a
 * pass returns the operator's name instead.
 */
#include "frontdesk/shell/supervisor_confirmation.h"

#include "common/db/table.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"

namespace {

const QString kNoSuchUser = QStringLiteral("无此用户!    ");
const QString kWrongPassword = QStringLiteral("密码不正确,请重新输入!    ");
const QString kNotSupervisor = QStringLiteral("必须管理员或系统管理员才具备权限!    ");

// The name stays empty on a refusal, so only a passed check names an operator.
SupervisorCheck refused(const QString &message)
{
    return {false, message, {}};
}

} // namespace

SupervisorCheck ConfirmSupervisor(DbSession &session, const QString &userName, const QString &password)
{
    Table operators(session, QStringLiteral("czyglk"));
    operators.setColumns({QStringLiteral("姓名"), QStringLiteral("密码"), QStringLiteral("权限")});
    operators.setFilter(Filter::equals(QStringLiteral("用户名"), userName));
    operators.open();
    if (operators.isEmpty())
        return refused(kNoSuchUser);
    if (!VerifyOperatorPassword(operators.text(QStringLiteral("密码")), password))
        return refused(kWrongPassword);
    const QString role = operators.text(QStringLiteral("权限"));
    // Either role is enough; any other text, an empty role included, is refused.
    if (role != OperatorRoles::kManager && role != OperatorRoles::kSystemAdmin)
        return refused(kNotSupervisor);
    return {true, {}, operators.text(QStringLiteral("姓名"))};
}
