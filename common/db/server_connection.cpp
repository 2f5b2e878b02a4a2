/*
 * Turns the local settings row and the stored password into an open, checked database session.
 * OpenServerConnection() runs the whole path: read the row, look up the password, build the
 * target, open the session, then confirm that the expected tables are there. The server name alone
 * picks the engine: kLocalServerName means a SQLite file in the given directory, any other name a
 * PostgreSQL host. Bad names, a missing PostgreSQL password and missing tables end in a DbError.
 */
#include "common/db/server_connection.h"

#include "common/db/db_error.h"
#include "common/db/schema.h"
#include "common/security/secret_store.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>

QString BuildConnectionString(const LocalSettingsRow &row, const QString &password)
{
    // The server name fills both Data Source and Workstation ID. OpenServerConnection() only hands
    // this text back; the session itself is opened from the DbTarget.
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password
         + QStringLiteral(";Persist Security Info=True;User ID=") + row.loginUser
         + QStringLiteral(";Initial Catalog=") + row.databaseName
         + QStringLiteral(";Data Source=") + row.serverName
         + QStringLiteral(";Workstation ID=") + row.serverName
         + QStringLiteral(";Use Procedure for Prepare=1;Packet Size=4096;");
}

namespace {

bool isPlainFileName(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // Refusing a leading dot rules out ".." and hidden files; the pattern rules out path
    // separators, control characters and those Windows forbids in names.
    return !name.trimmed().isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(bad);
}

} // namespace

DbTarget ConnectionTarget(const LocalSettingsRow &row, const QString &password, const QString &directory)
{
    DbTarget target;
    target.databaseName = row.databaseName;
    target.user = row.loginUser;
    target.password = password;
    if (row.serverName.trimmed().compare(kLocalServerName, Qt::CaseInsensitive) == 0) {
        // The name becomes part of a path, so it is checked first: "a/b" would lead out of the
        // directory.
        if (!isPlainFileName(row.databaseName))
            throw DbError(QStringLiteral("数据库名不是有效的文件名: %1").arg(row.databaseName));
        target.engine = DbEngine::Sqlite;
        target.sqliteFile = QDir(directory).filePath(row.databaseName + QStringLiteral(".db"));
        return target;
    }
    target.engine = DbEngine::Postgres;
    // Group 1 is the host without its brackets, group 2 the optional port. "db1:5433" gives db1
    // and 5433, "[::1]:5433" gives ::1 and 5433. A bare "::1" also matches, as host ":" with port
    // 1, which is why the condition below counts colons.
    static const QRegularExpression hostPort(QStringLiteral("^\\[?([^\\]]+?)\\]?(?::(\\d{1,5}))?$"));
    const QString server = row.serverName.trimmed();
    const auto m = hostPort.match(server);
    // A bare IPv6 address has colons of its own and no port.
    if (m.hasMatch() && !m.captured(2).isEmpty() && !(server.count(QLatin1Char(':')) > 1 && !server.startsWith(QLatin1Char('[')))) {
        // The pattern takes up to five digits, so 0 and 99999 get this far and are refused here.
        const int port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            throw DbError(QStringLiteral("服务器端口无效: %1").arg(server));
        target.host = m.captured(1);
        target.port = port;
    } else {
        // No port was given, so the target keeps its default of 5432.
        target.host = server;
    }
    return target;
}

// Qt's table list would name those of another schema than "public"
// schema.table, so a database set up in the login's own schema would look
// empty.
QStringList ReachableTables(DbSession &session)
{
    if (session.engine() == DbEngine::Sqlite) {
        // SQLite's own bookkeeping (sqlite_sequence) is nobody's data.
        QStringList names = session.database().tables();
        names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); });
        return names;
    }
    QStringList names;
    QSqlQuery query = session.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                  "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
    // Read through the session, so a connection lost midway throws; a shortened list would make
    // existing tables look missing.
    while (session.next(query))
        names << query.value(0).toString();
    return names;
}

QStringList MissingServerTables(const QStringList &present)
{
    QStringList missing;
    for (const TableDef &table : ServerTables()) {
        if (!present.contains(table.name))
            missing << table.name;
    }
    return missing;
}

bool HoldsForeignTables(DbSession &session)
{
    const QStringList tables = ReachableTables(session);
    // True only when there are tables and none of them is ours. An empty database is not foreign,
    // and a single known table is enough to make this false.
    return !tables.isEmpty() && MissingServerTables(tables).size() == qsizetype(ServerTables().size());
}

void RequireServerTables(DbSession &session, const QString &databaseName)
{
    const QStringList missing = MissingServerTables(ReachableTables(session));
    // All missing means the wrong database, an empty one included; a partial set is reported below
    // with the names that are absent.
    if (missing.size() == int(ServerTables().size()))
        throw DbError(QStringLiteral("无法连接数据库: 数据库 %1 不是本系统的数据库 (没有本系统的数据表)").arg(databaseName));
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("无法连接数据库: 数据库 %1 缺少数据表 %2").arg(databaseName, missing.join(QStringLiteral(", "))));
}

QString StoredServerPassword::source() const
{
    // Names the file and the key, not the password, because this text ends up in error messages.
    return QStringLiteral("服务器密码取自密钥文件 %1 中的键 %2").arg(file, key);
}

StoredServerPassword LookUpServerPassword(const SecretStore &secrets, const LocalSettingsRow &row)
{
    StoredServerPassword password;
    password.file = secrets.filePath();
    password.key = SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser);
    // An absent password is not judged here; OpenServerSession() decides whether the engine needs
    // one.
    password.value = secrets.get(password.key);
    return password;
}

std::unique_ptr<DbSession> OpenServerSession(const DbTarget &target, const StoredServerPassword &password,
                                             const std::function<std::unique_ptr<DbSession>(const DbTarget &)> &open)
{
    const auto openTarget = [&] { return open ? open(target) : std::make_unique<DbSession>(target); };
    // A SQLite target needs no password, so a missing one is not reported.
    if (target.engine != DbEngine::Postgres)
        return openTarget();
    // Tests for presence, not content: a stored empty password passes and is left to the server to
    // judge.
    if (!password.value)
        throw DbError(QStringLiteral("无法连接数据库: 密钥文件 %1 中没有服务器密码 (键 %2)").arg(password.file, password.key));
    try {
        return openTarget();
    } catch (const DbError &error) {
        // Adds where the password came from, so a refused login points to the entry to correct.
        throw DbError(QStringLiteral("%1 (%2)").arg(error.text(), password.source()));
    }
}

ServerConnection OpenServerConnection(const LocalSettings &settings, const SecretStore &secrets, const QString &directory)
{
    const LocalSettingsRow row = settings.read();
    const StoredServerPassword password = LookUpServerPassword(secrets, row);
    ServerConnection connection;
    // A missing password becomes an empty text here and in the target, but OpenServerSession()
    // still sees that it was missing.
    connection.connectionString = BuildConnectionString(row, password.value.value_or(QString()));
    connection.session = OpenServerSession(ConnectionTarget(row, password.value.value_or(QString()), directory), password);
    // If this throws, the local connection object is destroyed and its session with it.
    RequireServerTables(*connection.session, row.databaseName);
    return connection;
}
