/*
 * Turns the command line into a WorkdirRequest, opens or creates the PostgreSQL database, and
 * brings a database on either engine to a usable state. The three steps share no state: parsing
 * touches no database, and preparing works on whatever open session it is handed. Refusals leave
 * as DbError, so a caller needs one handler for bad arguments, failed connections and refused
 * databases.
 */
#include "setup/workdir_setup.h"

#include "common/db/db_error.h"
#include "common/db/server_connection.h"
#include "common/db/table.h"

#include <QCommandLineParser>

namespace {

const QString kUsage = QStringLiteral(
    "usage: hotel-workdir [--server HOST[:PORT] [--database NAME] [--user LOGIN]] DIRECTORY\n"
    "  embedded database (no --server, or --server \"(local)\"): standard input's first line is the\n"
    "  administrator's initial password, read when the database is made;\n"
    "  PostgreSQL server: standard input's first line is the server password (an empty line keeps\n"
    "  the stored one), the second the administrator's initial password, read only when the\n"
    "  database holds none of the suite's tables");

// PostgreSQL cuts longer names short, so two names could meet in one database.
constexpr int kMaxServerNameBytes = 63;

// The table list is consulted first, so the table is opened only where it is known to be there.
// One column is enough, since only emptiness is asked.
bool holdsOperatorAccounts(DbSession &session, const QStringList &present)
{
    if (!present.contains(QStringLiteral("czyglk")))
        return false;
    Table operators(session, QStringLiteral("czyglk"));
    operators.setColumns({QStringLiteral("用户名")});
    operators.open();
    return !operators.isEmpty();
}

} // namespace

WorkdirRequest ParseWorkdirArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption database(QStringLiteral("database"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("LOGIN"));
    parser.addOptions({server, database, user});
    // parse() reports an unknown option or a missing value by returning false, where process()
    // would end the program. It takes the first argument for the program's name.
    if (!parser.parse(arguments))
        throw DbError(parser.errorText() + QLatin1Char('\n') + kUsage);
    if (parser.positionalArguments().size() != 1)
        throw DbError(kUsage);
    WorkdirRequest request;
    request.directory = parser.positionalArguments().constFirst();
    // Absent and empty stay apart: no --user gives nullopt, while an empty one gives an empty
    // string, which the checks below refuse. QCommandLineParser would quietly take the last of
    // several values, hence the count.
    const auto value = [&parser](const QCommandLineOption &option) -> std::optional<QString> {
        if (!parser.isSet(option))
            return std::nullopt;
        if (parser.values(option).size() > 1)
            throw DbError(QStringLiteral("--%1 given twice\n").arg(option.names().constFirst()) + kUsage);
        return parser.value(option);
    };
    request.server = value(server);
    request.database = value(database);
    request.user = value(user);
    if ((request.database || request.user) && !request.server)
        throw DbError(QStringLiteral("--database and --user go with --server\n") + kUsage);
    if (request.server && request.server->trimmed().isEmpty())
        throw DbError(QStringLiteral("--server needs a server name\n") + kUsage);
    if (request.user && request.user->trimmed().isEmpty())
        throw DbError(QStringLiteral("--user needs a login name\n") + kUsage);
    if (request.database) {
        if (request.database->trimmed().isEmpty())
            throw DbError(QStringLiteral("--database needs a database name\n") + kUsage);
        // The limit counts UTF-8 bytes, not characters: 21 Chinese characters of 3 bytes make 63
        // and pass, 22 make 66 and are refused.
        if (request.database->toUtf8().size() > kMaxServerNameBytes)
            throw DbError(QStringLiteral("--database: a name of at most %1 bytes").arg(kMaxServerNameBytes));
    }
    return request;
}

std::unique_ptr<DbSession> OpenOrCreatePostgresDatabase(const DbTarget &target)
{
    try {
        return std::make_unique<DbSession>(target);
    } catch (const DbError &original) {
        // The server's text for a missing database depends on its language,
        // so its catalogue is asked instead.
        bool created = false;
        try {
            DbTarget maintenance = target;
            maintenance.databaseName = QStringLiteral("postgres");
            DbSession server(maintenance);
            if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {target.databaseName})
                    .toInt()
                == 0) {
                // CREATE DATABASE takes no bound values, so the name is quoted into the text.
                // template0 allows an encoding other than that of the server's usual template.
                server.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                .arg(QuoteIdentifier(target.databaseName)));
                created = true;
            }
        } catch (const DbError &) {
            // No login to the maintenance database, or no right to create one.
        }
        // Reached with `created` false also when the database exists but refused the connection:
        // the count was 1, and the first error is the one that explains it.
        if (!created)
            throw original;
    }
    return std::make_unique<DbSession>(target);
}

PreparedDatabase PrepareServerDatabase(DbSession &session, const QString &databaseName,
                                       const std::function<QString()> &adminPassword)
{
    PreparedDatabase prepared;
    // This comes before the password is asked for and before the first write, so a refused
    // database stays as it was.
    if (HoldsForeignTables(session))
        throw DbError(QStringLiteral("数据库 %1 中已有其他系统的数据表，未初始化").arg(databaseName));
    // Without an operator account nobody could log in to mend anything.
    if (!holdsOperatorAccounts(session, ReachableTables(session))) {
        const QString password = adminPassword();
        if (password.isEmpty())
            throw DbError(QStringLiteral("数据库 %1 还没有本系统的数据表或操作员账号，需要系统管理员 admin 的初始密码")
                              .arg(databaseName));
        InitialiseServerDatabase(session, password);
        prepared.initialised = true;
    }
    // Runs for a freshly initialised database as well as for an older one; both take the same path
    // from here.
    prepared.heldBack = CreateServerSchema(session);
    prepared.linkedStayLines = FillStayLinks(session);
    prepared.staysLeftOpen = StaysLeftOpen(session);
    return prepared;
}
