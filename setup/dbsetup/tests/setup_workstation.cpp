/*
 * Builds a throwaway workstation for the setup tool's tests: the constructor decides where the
 * server database lives, creates and initialises it if one is wanted, and writes the settings row
 * last. The other methods start again from the stored row and the secret store, so each call sees
 * what the tool has changed in between.
 */
#include "setup/dbsetup/tests/setup_workstation.h"

#include "common/db/server_connection.h"
#include "common/db/table.h"
#include "common/security/operator_password.h"
#include "common/tests/support/test_steps.h"
#include "setup/database_setup.h"


SetupWorkstation::SetupWorkstation(Server server, const QString &entryPassword)
{
    place_.settingsPath = dir_.filePath(QString::fromLatin1(LocalSettings::kFileName));
    place_.directory = dir_.path();
    LocalSettingsRow row;
    row.serverName = kLocalServerName;
    row.databaseName = QStringLiteral("hotel");
    row.loginUser = QStringLiteral("sa");
    if (!entryPassword.isEmpty())
        row.setupPassword = HashOperatorPassword(entryPassword);
    if (server == Server::UnderTest && TestDatabase::configuredEngine() == DbEngine::Postgres) {
        pg_ = std::make_unique<TestDatabase>();
        const DbTarget &target = pg_->target();
        row.serverName = QStringLiteral("%1:%2").arg(target.host).arg(target.port);
        row.databaseName = target.databaseName;
        row.loginUser = target.user;
        SecretStore store = secrets();
        // open() rebuilds this key from the settings row, so it has to be made from the same
        // server, database and login that the row will hold.
        store.put(SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser), target.password);
        InitialiseServerDatabase(pg_->session(), kAdminPassword);
    } else if (server == Server::UnderTest) {
        DbTarget target = ConnectionTarget(row, QString(), dir_.path());
        // The temporary directory is new and holds no database yet, so this first connection must
        // be allowed to create the file.
        target.createSqliteFile = true;
        DbSession session(target);
        InitialiseServerDatabase(session, kAdminPassword);
    }
    LocalSettings::create(place_.settingsPath, row);
}

std::unique_ptr<DbSession> SetupWorkstation::open() const
{
    const LocalSettingsRow settings = row();
    // The constructor stores no password for an embedded database; the lookup then yields an empty
    // one.
    const QString password = secrets()
                                 .get(SecretStore::serverPasswordKey(settings.serverName, settings.databaseName,
                                                                     settings.loginUser))
                                 .value_or(QString());
    return std::make_unique<DbSession>(ConnectionTarget(settings, password, place_.directory));
}

void SetupWorkstation::addLogin(const QString &name) const
{
    // The temporary session lives until the end of this statement, so no connection is left open.
    AppendLoginRow(*open(), name);
}

QStringList SetupWorkstation::loginNames() const
{
    auto session = open();
    Table log(*session, QStringLiteral("dljl"));
    log.setSort({{QStringLiteral("ID"), true}});
    log.open();
    QStringList names;
    for (bool more = log.first(); more; more = log.next())
        names << log.text(QStringLiteral("登录名"));
    return names;
}
