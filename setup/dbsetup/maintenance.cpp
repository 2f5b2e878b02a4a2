#include "setup/dbsetup/maintenance.h"

#include "common/db/server_connection.h"
#include "common/security/secret_store.h"
#include "setup/backup/database_backup.h"
#include "setup/database_setup.h"
#include "setup/workdir_setup.h"

namespace {

struct ServerLogin {
    LocalSettingsRow row;
    StoredServerPassword password;
    DbTarget target;
};

ServerLogin readLogin(const SetupWorkplace &place, const SecretStore &secrets)
{
    ServerLogin login;
    login.row = LocalSettings(place.settingsPath).read();
    login.password = LookUpServerPassword(secrets, login.row);
    login.target = ConnectionTarget(login.row, login.password.value.value_or(QString()), place.directory);
    return login;
}

// A server login tried once the way every program opens the database, so a
// missing or refused password names the secret store and its key. Not the
// embedded file: a restore must still replace one that no longer opens.
void checkLogin(const ServerLogin &login)
{
    if (login.target.engine == DbEngine::Postgres)
        OpenServerSession(login.target, login.password);
}

template <typename Component>
void connectComponent(Component &component, const SetupWorkplace &place, const ServerLogin &login,
                      const BackupEvents &events)
{
    checkLogin(login);
    component.server = login.row.serverName;
    component.dbName = login.row.databaseName;
    component.directory = place.directory;
    component.events = events;
    component.connectToServer(login.row.loginUser, login.target.password);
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
    DatabaseRestore restore;
    connectComponent(restore, place, login, events);
    restore.restore(file);
    restore.disconnectFromServer();
    return restore.heldBackKeys;
}

void InitialiseWorkplaceDatabase(const SetupWorkplace &place, const SecretStore &secrets, const QString &adminPassword)
{
    CheckInitialAdminPassword(adminPassword);
    ServerLogin login = readLogin(place, secrets);
    // Only the setup tools create the database: the embedded file here, a
    // server's database through its maintenance database.
    login.target.createSqliteFile = login.target.engine == DbEngine::Sqlite;
    const std::unique_ptr<DbSession> session =
        OpenServerSession(login.target, login.password, [](const DbTarget &target) {
            return target.engine == DbEngine::Postgres ? OpenOrCreatePostgresDatabase(target)
                                                       : std::make_unique<DbSession>(target);
        });
    ReplaceWithInitialDatabase(*session, adminPassword);
}
