#include "setup/dbsetup/maintenance.h"

#include "common/db/db_error.h"
#include "common/db/server_connection.h"
#include "common/security/secret_store.h"
#include "setup/backup/database_backup.h"
#include "setup/database_setup.h"

namespace {

struct ServerLogin {
    LocalSettingsRow row;
    QString password;
};

ServerLogin readLogin(const SetupWorkplace &place, const SecretStore &secrets)
{
    ServerLogin login{LocalSettings(place.settingsPath).read(), QString()};
    const QString key = SecretStore::serverPasswordKey(login.row.serverName, login.row.databaseName, login.row.loginUser);
    const std::optional<QString> password = secrets.get(key);
    // The embedded database has no login; a server refuses one without a password.
    if (!password && ConnectionTarget(login.row, QString(), place.directory).engine == DbEngine::Postgres)
        throw DbError(QStringLiteral("密钥文件 %1 中没有服务器口令 %2，请先在“数据库连接基本设置”中输入 SQL 登录口令并保存设置")
                          .arg(secrets.filePath(), key));
    login.password = password.value_or(QString());
    return login;
}

template <typename Component>
void connectComponent(Component &component, const SetupWorkplace &place, const ServerLogin &login, const BackupEvents &events)
{
    component.server = login.row.serverName;
    component.dbName = login.row.databaseName;
    component.directory = place.directory;
    component.events = events;
    component.connectToServer(login.row.loginUser, login.password);
}

} // namespace

void BackUpWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets, const QString &file,
                          const BackupEvents &events)
{
    const ServerLogin login = readLogin(place, secrets);
    DatabaseBackup backup;
    connectComponent(backup, place, login, events);
    backup.backup(file);
    backup.disconnectFromServer();
}

std::vector<UniqueKeyHeldBack> RestoreWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets,
                                                     const QString &file, const BackupEvents &events)
{
    const ServerLogin login = readLogin(place, secrets);
    {
        DatabaseRestore restore;
        connectComponent(restore, place, login, events);
        restore.restore(file);
        restore.disconnectFromServer();
    }
    DbSession session(ConnectionTarget(login.row, login.password, place.directory));
    return CreateServerSchema(session);
}

void InitialiseWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets, const QString &adminPassword)
{
    CheckInitialAdminPassword(adminPassword);
    const ServerLogin login = readLogin(place, secrets);
    DbTarget target = ConnectionTarget(login.row, login.password, place.directory);
    target.createSqliteFile = target.engine == DbEngine::Sqlite;
    DbSession session(target);
    ReplaceWithInitialDatabase(session, adminPassword);
}
