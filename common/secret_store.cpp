/*
 * Keeps named secrets as text entries of one JSON file. The path is fixed when the store is
 * constructed, and nothing is cached: get reads the file each time, while put and remove load the
 * whole object, change one entry and write the whole object back.
 */
#include "common/secret_store.h"

#include "common/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// HOTEL_SECRETS_FILE is taken as the complete path. Otherwise the file goes under the
// configuration folder: XDG_CONFIG_HOME=/cfg gives /cfg/hotel-suite/secrets.json, and an unset or
// empty variable falls back to .config in the home folder.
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

QJsonObject load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void save(const QString &path, const QJsonObject &object)
{
    const QFileInfo info(path);
    if (!QDir(info.absolutePath()).exists()) {
        // A folder made here holds only secrets; an existing one is not ours to change.
        QDir().mkpath(info.absolutePath());
        QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
    // write leaves the old secrets in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法写入密钥文件 %1").arg(path));
    // Set before the content is written, so the secrets do not first land in a file with wider
    // access.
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
    // Keeps "no such entry" apart from an entry whose text is empty.
    if (!object.contains(key))
        return std::nullopt;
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

QString SecretStore::serverPasswordKey(const QString &serverName, const QString &databaseName, const QString &loginUser)
{
    return QStringLiteral("server-password/%1/%2/%3").arg(serverName, databaseName, loginUser);
}
