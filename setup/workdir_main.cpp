// Prepares a working directory for the suite:
//   hotel-workdir [--server HOST[:PORT] [--database NAME] [--user LOGIN]] DIRECTORY
// Without --server (or with "(local)") on a new directory: sj.mdb pointing
// at "(local)" and an initialised embedded database beside it, the
// administrator's initial password read from standard input's first line.
// With a PostgreSQL server: standard input's first line is the server
// password, kept in the secret store where every program looks (an empty
// line keeps the stored one), the second the administrator's initial
// password, read only when the database holds none of the suite's tables;
// a database that is not there yet is created. Passwords are never
// arguments, so they never show in a process list, and never printed.
// A directory prepared before gets the tables it lacks (and their first
// rows); the links of stay lines an earlier version did not store are
// filled where only one answer is possible; nothing else it holds changes,
// and the stays an earlier version left open, and the rows that repeat a
// value now kept unique, are reported for the hotel to correct.
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/db/server_connection.h"
#include "common/security/secret_store.h"
#include "setup/connection_fields.h"
#include "setup/database_setup.h"
#include "setup/workdir_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <iostream>

namespace {

bool isLocal(const QString &server)
{
    return server.trimmed().compare(kLocalServerName, Qt::CaseInsensitive) == 0;
}

void report(const PreparedDatabase &prepared)
{
    for (const UniqueKeyHeldBack &key : prepared.heldBack) {
        std::cerr << QStringLiteral("warning: rows of %1 repeat %2, so it is not yet kept unique; "
                                   "nothing was changed (leave one row per value, then run this again): %3\n")
                         .arg(key.table, key.columns.join(QStringLiteral(" / ")), key.repeated.join(QStringLiteral(", ")))
                         .toStdString();
    }
    if (prepared.linkedStayLines)
        std::cout << "stay lines linked to their stay: " << prepared.linkedStayLines << "\n";
    for (const StayLeftOpen &stay : prepared.staysLeftOpen) {
        std::cerr << QStringLiteral("warning: check-in history row left open without an in-house stay, "
                                   "not changed (correct the check-out time of its settled line): "
                                   "rzjl ID %1, 业务单编号 %2, 所开房间号 %3, 开房 %4 %5\n")
                         .arg(stay.id)
                         .arg(stay.order)
                         .arg(stay.room, stay.startDate, stay.startTime)
                         .toStdString();
    }
}

// A new directory on the embedded database. The password is checked before
// anything is made, so a refused one leaves nothing behind.
void createEmbedded(const WorkdirRequest &request, const QString &settingsPath, QTextStream &in)
{
    // Taken as given, blanks included: the login box compares what is typed.
    const QString password = in.readLine();
    CheckInitialAdminPassword(password);
    LocalSettingsRow row;
    row.serverName = kLocalServerName;
    row.databaseName = request.database.value_or(kDefaultDatabaseName);
    row.loginUser = request.user.value_or(kDefaultLocalLogin);
    DbTarget target = ConnectionTarget(row, QString(), request.directory);
    QDir().mkpath(request.directory);
    target.createSqliteFile = true;
    DbSession session(target);
    report(PrepareServerDatabase(session, row.databaseName, [&password] { return password; }));
    LocalSettings::create(settingsPath, row);
}

// The settings row the request asks for: a new one, or the stored one with
// the requested server and login saved into it.
LocalSettingsRow settingsRow(const WorkdirRequest &request, const QString &settingsPath, SecretStore &secrets,
                             const QString &serverPassword)
{
    if (!QFile::exists(settingsPath)) {
        LocalSettingsRow row;
        row.serverName = request.server->trimmed();
        row.databaseName = request.database.value_or(kDefaultDatabaseName);
        row.loginUser = request.user.value_or(kDefaultServerLogin);
        if (!isLocal(row.serverName) && !serverPassword.isEmpty())
            secrets.put(SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser), serverPassword);
        return row;
    }
    LocalSettings settings(settingsPath);
    const LocalSettingsRow stored = settings.read();
    if (!request.server) {
        if (!isLocal(stored.serverName) && !serverPassword.isEmpty())
            secrets.put(SecretStore::serverPasswordKey(stored.serverName, stored.databaseName, stored.loginUser),
                        serverPassword);
        return stored;
    }
    if (request.database && *request.database != stored.databaseName)
        throw DbError(QStringLiteral("%1 is set up for database %2; the database name (数据库名) is fixed when a "
                                     "working directory is made: leave out --database, or prepare a new directory")
                          .arg(settingsPath, stored.databaseName));
    // The embedded database's login means nothing to a server.
    const QString login = request.user.value_or(isLocal(stored.serverName) && !isLocal(*request.server)
                                                    ? kDefaultServerLogin
                                                    : stored.loginUser);
    SaveConnectionFields(settings, secrets, {*request.server, login, serverPassword});
    return settings.read();
}

int run(const WorkdirRequest &request)
{
    const QString settingsPath = QDir(request.directory).filePath(QString::fromLatin1(LocalSettings::kFileName));
    const bool exists = QFile::exists(settingsPath);
    QTextStream in(stdin);
    if (!exists && (!request.server || isLocal(*request.server))) {
        createEmbedded(request, settingsPath, in);
        std::cout << "prepared: " << QDir(request.directory).absolutePath().toStdString() << "\n";
        return 0;
    }

    // Whether the lines are for a server is known only from the row.
    const bool toServer = request.server ? !isLocal(*request.server)
                                         : !isLocal(LocalSettings(settingsPath).read().serverName);
    const QString serverPassword = toServer ? in.readLine() : QString();
    SecretStore secrets;
    const LocalSettingsRow row = settingsRow(request, settingsPath, secrets, serverPassword);
    // The embedded database has no password: its directory's user is its guard.
    const StoredServerPassword password = toServer ? LookUpServerPassword(secrets, row) : StoredServerPassword{};
    const auto session = OpenServerSession(ConnectionTarget(row, password.value.value_or(QString()), request.directory),
                                           password, OpenOrCreatePostgresDatabase);
    const PreparedDatabase prepared = PrepareServerDatabase(*session, row.databaseName, [&in] { return in.readLine(); });
    report(prepared);
    if (!exists) {
        QDir().mkpath(request.directory);
        LocalSettings::create(settingsPath, row);
    }
    const QString where = toServer ? QStringLiteral("PostgreSQL server %1, database %2, login %3")
                                         .arg(row.serverName, row.databaseName, row.loginUser)
                                   : QStringLiteral("embedded database %1").arg(row.databaseName);
    if (exists && !prepared.initialised)
        std::cout << "already prepared, tables up to date: " << settingsPath.toStdString() << " ("
                  << where.toStdString() << ")\n";
    else
        std::cout << "prepared: " << QDir(request.directory).absolutePath().toStdString() << " ("
                  << where.toStdString() << ")\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    WorkdirRequest request;
    try {
        request = ParseWorkdirArguments(app.arguments());
    } catch (const DbError &error) {
        std::cerr << error.text().toStdString() << "\n";
        return 2;
    }
    try {
        return run(request);
    } catch (const DbError &error) {
        std::cerr << error.text().toStdString() << "\n";
        return 1;
    }
}
