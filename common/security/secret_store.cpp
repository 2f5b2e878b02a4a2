/*
 * Keeps named secrets as text entries of one JSON file that only its owner may access. Each call
 * reads the file anew; put and remove change one entry and write the whole object back. A missing
 * file counts as empty, while one that is open to others, unreadable or malformed raises DbError.
 * Since loading comes before saving, such a file also stops put and remove before they replace it.
 */
#include "common/security/secret_store.h"

#include "common/db/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// HOTEL_SECRETS_FILE names the file itself, and nothing is appended. Without it the base is
// XDG_CONFIG_HOME, or .config in the home folder when that is unset or empty.
QString defaultPath()
{
    const QString fromEnv = qEnvironmentVariable("HOTEL_SECRETS_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/hotel-suite/secrets.json");
}

// One of these bits is enough to refuse the file: mode 0644 fails through its two read bits, 0600
// passes.
constexpr QFileDevice::Permissions kOthersAccess =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

// A file that is not there holds no secrets yet; any other file must be ours
// alone and whole, or a password would be leaked or silently lost.
QJsonObject load(const QString &path)
{
    QFile file(path);
    // Asked before opening, so that a missing file is not confused with one that cannot be read.
    if (!file.exists())
        return {};
    if (file.permissions() & kOthersAccess)
        throw DbError(QStringLiteral("密钥文件 %1 其他用户也可以访问，请将其权限改为仅本人可读写 (600)").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取密钥文件 %1: %2").arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file ends here as well, since it is not valid JSON.
    if (error.error != QJsonParseError::NoError)
        throw DbError(QStringLiteral("密钥文件 %1 不是有效的 JSON: %2").arg(path, error.errorString()));
    // A top-level array parses without error but has no keys to look up.
    if (!document.isObject())
        throw DbError(QStringLiteral("密钥文件 %1 不是有效的 JSON 对象").arg(path));
    return document.object();
}

void save(const QString &path, const QJsonObject &object)
{
    const QFileInfo info(path);
    if (!QDir(info.absolutePath()).exists()) {
        // A folder made here holds only secrets; an existing one is not ours to change.
        QDir().mkpath(info.absolutePath());
        QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Writes to a temporary file that replaces the real one only in commit(), so a failed write
    // keeps the earlier secrets.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法写入密钥文件 %1").arg(path));
    // Set before any content is written. The mode is also what load() insists on, so wider access
    // would make the next call throw.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson());
    if (!file.commit())
        throw DbError(QStringLiteral("无法写入密钥文件 %1").arg(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

SecretStore::SecretStore() : path_(defaultPath()) {}

SecretStore::SecretStore(const QString &filePath) : path_(filePath) {}

std::optional<QString> SecretStore::get(const QString &key) const
{
    const QJsonObject object = load(path_);
    if (!object.contains(key))
        return std::nullopt;
    // toString() turns a number or null into an empty text, which the caller would take for an
    // empty password.
    if (!object.value(key).isString())
        throw DbError(QStringLiteral("密钥文件 %1 中 %2 的值不是文本").arg(path_, key));
    return object.value(key).toString();
}

void SecretStore::put(const QString &key, const QString &value)
{
    QJsonObject object = load(path_);
    object.insert(key, value);
    save(path_, object);
}

void SecretStore::remove(const QString &key)
{
    QJsonObject object = load(path_);
    object.remove(key);
    save(path_, object);
}

// Blanks around the server name are dropped, so " srv " and "srv" share the entry
// server-password/srv/db/user. Database and login go in as given and must be spelt the same when
// storing and reading.
QString SecretStore::serverPasswordKey(const QString &serverName, const QString &databaseName, const QString &loginUser)
{
    return QStringLiteral("server-password/%1/%2/%3").arg(serverName.trimmed(), databaseName, loginUser);
}
