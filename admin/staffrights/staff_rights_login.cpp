/*
 * Fills in the window texts, the suggested user name and the refusal messages of this program's
 * login, and returns them as plain data.
 */
#include "admin/staffrights/staff_rights_login.h"

#include "common/security/operator_roles.h"

ProgramLogin StaffRightsLogin()
{
    ProgramLogin login;
    login.title = QStringLiteral("登录窗口");
    login.hint = QStringLiteral("系统管理员:   admin      ");
    login.userLabel = QStringLiteral("用户名:    ");
    login.passwordLabel = QStringLiteral("密    码:     ");
    login.initialUser = QStringLiteral("admin");
    login.rules.noSuchUser = {QStringLiteral("数据库中无此用户!     "), QStringLiteral("数据库中无此用户!      ")};
    login.rules.wrongPassword = {QStringLiteral("密码不正确,请重新输入!     "),
                                 QStringLiteral("密码不正确,请重新输入!    ")};
    // Compared with the account's role, so it must be the role constant and not a caption;
    // roleRefused is the message that goes with it.
    login.rules.requiredRole = OperatorRoles::kSystemAdmin;
    login.rules.roleRefused = QStringLiteral("必须系统管理员才能进行员工权限设置!     ");
    return login;
}
