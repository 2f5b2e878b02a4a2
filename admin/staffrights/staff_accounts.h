#pragma once

#include "admin/staffrights/initial_passwords.h"
#include "common/security/operator_account.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;

namespace StaffAccountMessages {
inline const QString kUserNameEmpty = QStringLiteral("用户名不能为空！");
inline const QString kUserNameTooLong = QStringLiteral("用户名不能超过50个字符！");
inline const QString kUserNameTaken = QStringLiteral("数据库中已有相同的用户名，请更换用户名后重新添加。");
inline const QString kNameEmpty = QStringLiteral("请输入姓名！");
inline const QString kRoleUnknown = QStringLiteral("权限只能是操作员、管理员、系统管理员或服务员！");
inline const QString kAdminKept = QStringLiteral("不能删除系统管理员:ADMIN !      ");
inline const QString kRestoreGone = QStringLiteral("查无此用户名,恢复默认权限设置失败!");
inline const QString kSaveGone = QStringLiteral("查无此用户名,权限设置保存失败!");
} // namespace StaffAccountMessages

// The administrator account of a new installation, which is never deleted;
// compared without regard to letter case.
bool IsAdministratorAccount(const QString &userName);

// Every account in table order, without its password.
std::vector<OperatorAccount> ListOperatorAccounts(DbSession &session);

struct NewOperator {
    QString userName;   // 用户名
    QString name;       // 姓名
    QString role;       // 权限: one of OperatorRoles::EditableRoles()
};

struct AddOperatorResult {
    // The message of the first check that failed.
    std::optional<QString> refused;
    // The initial password the account needs is not set: nothing was added.
    std::optional<InitialPasswordKind> initialPasswordMissing;
    bool added() const { return !refused && !initialPasswordMissing; }
};

// Adds an account with the role's default flags and the role's initial
// password (its stored hash). 用户名 and 姓名 are stored without the blanks
// typed around them, so blanks alone count as empty. A second "admin" in
// other letters is taken as the same name; other names compare exactly.
// Another workstation adding the same name at the same moment gets
// kUserNameTaken.
AddOperatorResult AddOperator(DbSession &session, const InitialPasswords &passwords, const NewOperator &account);

// Deletes the account at once; "admin" in any letter case is refused with
// kAdminKept. Nothing happens for an account gone already.
std::optional<QString> DeleteOperator(DbSession &session, const QString &userName);

// Writes the flags of one account that the person changed (where `wanted`
// differs from `asShown`), so a flag another workstation changed meanwhile
// keeps its value; kSaveGone when the account is gone.
std::optional<QString> SaveOperatorFlags(DbSession &session, const QString &userName,
                                         const OperatorRoles::Flags &asShown, const OperatorRoles::Flags &wanted);

// Sets the account's flags to the default set of its stored role, found
// again by 用户名 (kRestoreGone when gone). A role outside the four changes
// nothing.
std::optional<QString> RestoreDefaultFlags(DbSession &session, const QString &userName);
