#pragma once

#include "common/security/operator_password.h"
#include "common/security/secret_store.h"

#include <QString>
#include <optional>

class DbSession;

// The password a new account starts with: one for 服务员, one for every
// other role, per server database. The secret store keeps only its hash,
// which goes into the new account's 密码 as it is; the clear text is
// typed by the administrator and never kept.
enum class InitialPasswordKind { Waiter, OtherRoles };

InitialPasswordKind InitialPasswordKindOf(const QString &role);
// Who starts with it, as the window names them.
QString InitialPasswordHolders(InitialPasswordKind kind);

namespace InitialPasswordMessages {
inline const QString kEmpty = QStringLiteral("初始密码不能为空！");
inline const QString kTooLong = QStringLiteral("初始密码不能超过%1个字符！").arg(kMaxPasswordLength);
inline const QString kMismatch = QStringLiteral("两次输入的初始密码不一致，请重新输入！");
} // namespace InitialPasswordMessages

class InitialPasswords {
public:
    // `deployment` names the server database the passwords are for
    // (DeploymentOf), so two hotels served from one desk keep their own.
    InitialPasswords(SecretStore store, QString deployment);

    // The stored hash; nothing when none is set (a value that is not a
    // hash counts as none: it would put clear text into 密码).
    std::optional<QString> hash(InitialPasswordKind kind) const;
    // Stores the hash of `typed` once `repeated` matches it; the message of
    // the failed check otherwise, and nothing changes.
    std::optional<QString> set(InitialPasswordKind kind, const QString &typed, const QString &repeated);

    QString key(InitialPasswordKind kind) const;

private:
    SecretStore store_;
    QString deployment_;
};

// The server database `session` works on: the SQLite file's absolute path,
// or host, port and database on PostgreSQL.
QString DeploymentOf(DbSession &session);
