#pragma once

#include "common/security/operator_roles.h"

#include <QString>
#include <optional>

class DbSession;

// The longest 用户名: what the user boxes of the logins take.
inline constexpr int kMaxOperatorUserName = 50;

// One row of the operator table czyglk, as the login, the supervisor's
// confirmation and the cash desk check it.
struct OperatorAccount {
    qint64 id = 0;
    QString userName;
    QString name;             // 姓名
    QString role;             // 权限
    OperatorRoles::Flags flags{};
    QString storedPassword;   // 密码: a hash, or clear text from older data
};

// The operator whose 用户名 is `userName`; nothing when there is none.
std::optional<OperatorAccount> FindOperatorAccount(DbSession &session, const QString &userName);

// Hashes a clear password from older data (or one hashed with weaker
// settings) once `typed` has matched it. The caller picks the moment: right
// after the match, or only inside a step that goes on to commit.
void RehashOperatorPasswordIfNeeded(DbSession &session, const OperatorAccount &account, const QString &typed);

// VerifyOperatorPassword, then RehashOperatorPasswordIfNeeded on a match.
bool VerifyAndRehashOperatorPassword(DbSession &session, const OperatorAccount &account, const QString &typed);
