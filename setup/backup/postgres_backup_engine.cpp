/*
 * Backs up and restores a PostgreSQL database by running pg_dump and pg_restore, beside a session
 * of its own for queries and table changes. Both operations build an argument list and give it to
 * run(), which adds the environment and turns certain lines of the tool's verbose output into
 * progress. A failed tool becomes a DbError with the tool's own text. Only after the tool succeeds
 * is a backup renamed into place, or a restored database brought up to this version.
 */
#include "setup/backup/postgres_backup_engine.h"

#include "common/db/db_error.h"
#include "common/db/schema.h"
#include "common/db/server_connection.h"
#include "setup/backup/engine_support.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// A libpq connection string holding only the database name, quoted, so a
// name with "=" or blanks is never read as further settings.
QString databaseConnInfo(const QString &name)
{
    QString quoted = name;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would be doubled too. The name it's becomes dbname='it\'s'.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='%1'").arg(quoted);
}

// The tool's line without its "pg_dump: " prefix.
QString stepText(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1String(": "));
    // Only a first word without blanks counts as a prefix: "pg_dump: dumping contents" loses it,
    // while "could not open: x" stays whole.
    return colon > 0 && !line.left(colon).contains(QLatin1Char(' ')) ? line.mid(colon + 2) : line;
}

QString failureText(const QString &tool, const ToolResult &result)
{
    // A tool that ended without any error text is at least reported with its exit code.
    const QString reason = result.errorText.isEmpty() ? QStringLiteral("退出码 %1").arg(result.exitCode)
                                                      : result.errorText;
    return QStringLiteral("%1 失败: %2").arg(tool, reason);
}

// The table names, without their schema, are compared with the suite's tables; the number of data
// entries is the total that restore progress is measured against.
struct ArchiveContents {
    QSet<QString> tables;
    int tablesWithData = 0;
};

// The table of contents pg_restore --list prints: "id; oid oid TYPE schema name owner".
ArchiveContents readContents(const QByteArray &listing)
{
    // TABLE DATA has to come before TABLE in the choice. Otherwise "TABLE DATA public members"
    // would match as a TABLE in schema DATA named public.
    static const QRegularExpression entry(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+(TABLE DATA|TABLE)\\s+(\\S+)\\s+(\\S+)"));
    ArchiveContents contents;
    for (const QString &line : QString::fromUtf8(listing).split(QLatin1Char('\n'))) {
        const auto m = entry.match(line);
        // Header lines, which begin with a semicolon, and entries of other types such as indexes
        // are passed over.
        if (!m.hasMatch())
            continue;
        if (m.captured(1) == QLatin1String("TABLE"))
            contents.tables.insert(m.captured(3));
        else
            ++contents.tablesWithData;
    }
    return contents;
}

} // namespace

// The target is copied, but the time-out, events and start callback stay references: their owner
// must outlive the engine, and a value changed after connecting counts from the next tool run.
PostgresBackupEngine::PostgresBackupEngine(const DbTarget &target, const int &loginTimeout,
                                           const BackupEvents &events,
                                           const std::function<void(const StartedTool &)> &started)
    : target_(target), loginTimeout_(loginTimeout), events_(events), started_(started),
      session_(std::make_unique<DbSession>(target))
{
}

QProcessEnvironment PostgresBackupEngine::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings of the caller's own shell would point the tool elsewhere.
    for (const char *name : {"PGPASSFILE", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS", "PGDATABASE", "PGHOST",
                             "PGHOSTADDR", "PGPORT", "PGUSER"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("PGPASSWORD"), target_.password);
    // libpq takes zero or less as no limit, so a loginTimeout of 0 becomes 2 seconds here instead
    // of an endless wait.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(std::max(2, loginTimeout_)));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    // A workstation holding a table in a long transaction fails the step as
    // "in use" after a while instead of leaving it waiting without end.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60s"));
    // The tools' messages in one language, whatever the workstation's.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    return env;
}

QStringList PostgresBackupEngine::connectionArguments() const
{
    // With --no-password a tool whose password is not accepted fails at once instead of waiting at
    // a prompt.
    return {QStringLiteral("--no-password"), QStringLiteral("--host"), target_.host, QStringLiteral("--port"),
            QString::number(target_.port), QStringLiteral("--username"), target_.user,
            QStringLiteral("--dbname=") + databaseConnInfo(target_.databaseName)};
}

ToolResult PostgresBackupEngine::run(const QString &tool, const QStringList &arguments, const QString &countedLine,
                                     int total)
{
    int done = 0;
    const auto onLine = [&](const QString &line) {
        // An empty countedLine switches progress off, as restore() does while it only lists the
        // archive.
        if (countedLine.isEmpty() || !line.contains(countedLine))
            return;
        // With a total of 8, the third matching line reports 37 and the eighth 99. A total of 0 is
        // divided as 1, so an empty database does no harm.
        ++done;
        // 100 only once the tool has ended well.
        events_.percent(stepText(line), std::min(99, done * 100 / std::max(1, total)));
    };
    return RunTool(PostgresToolPath(tool), arguments, environment(), onLine, started_);
}

void PostgresBackupEngine::backup(const QString &fileName)
{
    const QString destination = QFileInfo(fileName).absoluteFilePath();
    // Ordinary and partitioned tables outside the system schemas. The count only scales the
    // progress, so a table made or dropped before pg_dump starts merely shifts the percentages.
    // Asking before the unfinished file is created means a lost connection leaves no file behind.
    const int tables = session_->scalar(QStringLiteral(
        "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
        "AND n.nspname NOT LIKE 'pg_toast%'")).toInt();
    events_.percent(QStringLiteral("开始备份数据库 %1").arg(target_.databaseName), 0);
    // Created before pg_dump runs, so the tool writes into a file that is already owner-only.
    const QString unfinished = CreateUnfinishedFileBeside(destination);
    QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--verbose"),
                          QStringLiteral("--file"), unfinished};
    arguments += connectionArguments();
    ToolResult result;
    // run() may throw as well as return a failed result; the unfinished file has to go in both
    // cases.
    try {
        result = run(QStringLiteral("pg_dump"), arguments, QStringLiteral("dumping contents of table"), tables);
    } catch (...) {
        QFile::remove(unfinished);
        throw;
    }
    if (!result.succeeded()) {
        QFile::remove(unfinished);
        throw DbError(QStringLiteral("备份数据库失败: ") + failureText(QStringLiteral("pg_dump"), result));
    }
    // No clean-up is needed around this call, as MoveIntoPlace() removes the unfinished file
    // itself when it fails.
    MoveIntoPlace(unfinished, destination);
    events_.finished(BackupDoneText(target_.databaseName, destination));
}

std::vector<UniqueKeyHeldBack> PostgresBackupEngine::restore(const QString &fileName, bool replaceForeign)
{
    const QString source = QFileInfo(fileName).absoluteFilePath();
    RequireReadableFile(source);
    // --list reads only the archive and is given no connection arguments, so a file that is no
    // backup is refused before the database is touched.
    const ToolResult listing = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), source}, {}, 0);
    if (!listing.succeeded())
        throw DbError(QStringLiteral("备份文件 %1 不是有效的数据库备份: %2")
                          .arg(source, failureText(QStringLiteral("pg_restore"), listing)));
    const ArchiveContents contents = readContents(listing.output);
    const QStringList tablesInBackup(contents.tables.cbegin(), contents.tables.cend());
    RequireSuiteTables(tablesInBackup, source);
    if (!replaceForeign && HoldsForeignTables(*session_))
        throw DbError(ForeignDatabaseRefusal(target_.databaseName));

    events_.percent(QStringLiteral("开始还原数据库 %1").arg(target_.databaseName), 0);
    // --clean drops each object before making it again. Without --if-exists, a table the database
    // lacks would make its DROP fail, and --exit-on-error would end the whole restore there.
    QStringList arguments{QStringLiteral("--verbose"), QStringLiteral("--single-transaction"),
                          QStringLiteral("--exit-on-error"), QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                          // The rows and tables become the login's, whoever made the backup.
                          QStringLiteral("--no-owner"), QStringLiteral("--no-privileges")};
    arguments += connectionArguments();
    arguments << source;
    // The total comes from the archive's TABLE DATA entries, not from the live database, whose
    // tables may differ from the backup's.
    const ToolResult result =
        run(QStringLiteral("pg_restore"), arguments, QStringLiteral("processing data for table"), contents.tablesWithData);
    if (!result.succeeded())
        throw DbError(QStringLiteral("还原数据库失败，数据库未改变: ") + failureText(QStringLiteral("pg_restore"), result));
    // pg_restore commits on its own connection, so this is a step of its own.
    std::vector<UniqueKeyHeldBack> heldBack;
    // The restored rows are committed by now, so a failure here cannot be reported as "database
    // unchanged"; the message says the restore took place and asks for another one.
    try {
        heldBack = BringRestoredUpToDate(*session_, tablesInBackup);
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("数据库已从 %1 还原，但未能补齐本版本的数据表 (请再还原一次): %2").arg(source, e.text()));
    }
    events_.finished(RestoreDoneText(target_.databaseName, source));
    return heldBack;
}
