/*
 * Keeps one hashed starting password per role group and database in a secret store. Reading and
 * writing build the entry's name the same way, from the deployment string and the kind, so both
 * must be given the same deployment string to meet. Typed text is checked before it is hashed, and
 * a stored value is checked again when it is read.
 */
#include "admin/staffrights/initial_passwords.h"

#include "common/db/db_session.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"

#include <QFileInfo>
#include <QUrl>

// Any other text, an unknown role included, falls to OtherRoles, so a caller has to check the role
// itself first.
InitialPasswordKind InitialPasswordKindOf(const QString &role)
{
    return role == OperatorRoles::kWaiter ? InitialPasswordKind::Waiter : InitialPasswordKind::OtherRoles;
}

QString InitialPasswordHolders(InitialPasswordKind kind)
{
    return kind == InitialPasswordKind::Waiter ? OperatorRoles::kWaiter
                                               : QStringLiteral("操作员、管理员、系统管理员");
}

InitialPasswords::InitialPasswords(SecretStore store, QString deployment)
    : store_(std::move(store)), deployment_(std::move(deployment))
{
}

QString InitialPasswords::key(InitialPasswordKind kind) const
{
    // For the waiter kind and deployment "sqlite:/data/a.db" this gives
    // "initial-password/sqlite:/data/a.db/waiter". Both parts go in with one arg call, so a "%1"
    // inside a path is not taken for a placeholder.
    return QStringLiteral("initial-password/%1/%2")
        .arg(deployment_, kind == InitialPasswordKind::Waiter ? QStringLiteral("waiter") : QStringLiteral("other-roles"));
}

std::optional<QString> InitialPasswords::hash(InitialPasswordKind kind) const
{
    const std::optional<QString> stored = store_.get(key(kind));
    if (!stored || !IsHashedPassword(*stored))
        return std::nullopt;
    return stored;
}

std::optional<QString> InitialPasswords::set(InitialPasswordKind kind, const QString &typed, const QString &repeated)
{
    // Blanks count: the login compares the password as typed.
    if (typed.isEmpty())
        return InitialPasswordMessages::kEmpty;
    if (typed.size() > kMaxPasswordLength)
        return InitialPasswordMessages::kTooLong;
    if (typed != repeated)
        return InitialPasswordMessages::kMismatch;
    store_.put(key(kind), HashOperatorPassword(typed));
    return std::nullopt;
}

QString DeploymentOf(DbSession &session)
{
    const QSqlDatabase db = session.database();
    if (session.engine() == DbEngine::Sqlite) {
        // Opened as a URI ("file:///…?mode=rw") or by path.
        const QUrl url(db.databaseName());
        const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : db.databaseName());
        // Resolves symbolic links, so two paths to one file share their passwords; it is empty
        // when the file does not exist.
        const QString canonical = file.canonicalFilePath();
        return QStringLiteral("sqlite:") + (canonical.isEmpty() ? file.absoluteFilePath() : canonical);
    }
    return QStringLiteral("postgres:%1:%2/%3").arg(db.hostName()).arg(db.port()).arg(db.databaseName());
}
