#include "setup/backup/sqlite_backup_engine.h"

#include "common/db/db_error.h"
#include "common/db/server_connection.h"
#include "setup/backup/engine_support.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <unistd.h>

namespace {

// Copies `source` into the empty file `target`, on the disk before it returns.
void copyOnto(const QString &source, const QString &target, const BackupEvents &events)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取备份文件 %1: %2").arg(source, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
    const qint64 size = std::max<qint64>(1, in.size());
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw DbError(QStringLiteral("无法读取备份文件 %1: %2").arg(source, in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw DbError(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
        copied += chunk.size();
        events.percent(QStringLiteral("正在读取备份文件"), int(copied * 50 / size));
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw DbError(QStringLiteral("无法写入文件 %1: %2").arg(target, out.errorString()));
}

// The copy opens as a database, passes the integrity check and holds the
// suite's tables; it gets what this version brings (so the live file is
// replaced by a database this version can use, or not at all) and is left
// in WAL mode like a live file. Returns the unique keys its rows hold back.
// Throws DbError.
std::vector<UniqueKeyHeldBack> checkCopy(const QString &copy, const QString &source)
{
    DbTarget target;
    target.engine = DbEngine::Sqlite;
    target.sqliteFile = copy;
    try {
        DbSession session(target);
        QSqlQuery check = session.exec(QStringLiteral("PRAGMA integrity_check"));
        QStringList problems;
        while (session.next(check)) {
            if (check.value(0).toString() != QLatin1String("ok"))
                problems << check.value(0).toString();
        }
        if (!problems.isEmpty())
            throw DbError(QStringLiteral("数据库文件已损坏: ") + problems.mid(0, 5).join(QStringLiteral("; ")));
        const QStringList tables = ReachableTables(session);
        RequireSuiteTables(tables, source);
        std::vector<UniqueKeyHeldBack> heldBack = BringRestoredUpToDate(session, tables);
        session.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        return heldBack;
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("备份文件 %1 不能用于还原，数据库未改变: %2").arg(source, e.text()));
    }
}

void removeLogFiles(const QString &database)
{
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));
}

} // namespace

SqliteBackupEngine::SqliteBackupEngine(const DbTarget &target, const BackupEvents &events)
    : target_(target), events_(events)
{
    // No login to check: the file is opened by the step that needs it, so
    // a restore can replace a file that no longer opens.
    target_.sqliteFile = QFileInfo(target_.sqliteFile).absoluteFilePath();
}

DbSession &SqliteBackupEngine::session()
{
    if (!session_)
        session_ = std::make_unique<DbSession>(target_);
    return *session_;
}

void SqliteBackupEngine::backup(const QString &fileName)
{
    const QString destination = QFileInfo(fileName).absoluteFilePath();
    DbSession &live = session();
    events_.percent(QStringLiteral("开始备份数据库 %1").arg(target_.databaseName), 0);
    // VACUUM INTO writes into an empty file, so the owner-only unfinished file is
    // its target and the copy never lies open to others.
    const QString unfinished = CreateUnfinishedFileBeside(destination);
    try {
        live.exec(QStringLiteral("VACUUM INTO ?"), {unfinished});
    } catch (const DbError &e) {
        QFile::remove(unfinished);
        throw DbError(QStringLiteral("备份数据库失败: ") + e.text());
    }
    MoveIntoPlace(unfinished, destination);
    events_.finished(BackupDoneText(target_.databaseName, destination));
}

std::vector<UniqueKeyHeldBack> SqliteBackupEngine::restore(const QString &fileName, bool replaceForeign)
{
    const QString source = QFileInfo(fileName).absoluteFilePath();
    RequireReadableFile(source);
    const bool liveExists = QFileInfo::exists(target_.sqliteFile);
    QString damage;   // why the live file cannot be read, if it cannot
    bool foreign = false;
    if (liveExists) {
        try {
            foreign = HoldsForeignTables(session());
        } catch (const DbError &e) {
            damage = e.text();
            session_.reset();
        }
    }
    if (foreign && !replaceForeign)
        throw DbError(ForeignDatabaseRefusal(target_.databaseName));

    events_.percent(QStringLiteral("开始还原数据库 %1").arg(target_.databaseName), 0);
    const QString copy = CreateUnfinishedFileBeside(target_.sqliteFile);
    std::vector<UniqueKeyHeldBack> heldBack;
    try {
        copyOnto(source, copy, events_);
        heldBack = checkCopy(copy, source);
        events_.percent(QStringLiteral("备份文件已检查"), 75);
        if (liveExists && damage.isEmpty()) {
            // Everything of the old file is in it; the log is then empty.
            session().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
    } catch (...) {
        QFile::remove(copy);
        removeLogFiles(copy);
        throw;
    }
    session_.reset();
    removeLogFiles(copy);
    QString keptAside;
    if (!damage.isEmpty()) {
        // A file that no longer opens is what a restore after a crash
        // replaces; it is kept, with its log, for whoever wants to look.
        keptAside = target_.sqliteFile + QStringLiteral(".damaged-")
                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        try {
            for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
                if (QFileInfo::exists(target_.sqliteFile + suffix))
                    RenameFile(target_.sqliteFile + suffix, keptAside + suffix);
            }
        } catch (...) {
            QFile::remove(copy);
            throw;
        }
    }
    // A log left beside the new file would be read into it: gone first.
    removeLogFiles(target_.sqliteFile);
    try {
        MoveIntoPlace(copy, target_.sqliteFile);
    } catch (const DbError &e) {
        // The damaged file goes back where it was rather than leave none.
        if (!keptAside.isEmpty() && QFileInfo::exists(keptAside) && !QFileInfo::exists(target_.sqliteFile)) {
            try {
                RenameFile(keptAside, target_.sqliteFile);
            } catch (const DbError &) {
                throw DbError(e.text() + QStringLiteral("；原数据库文件保留为 %1").arg(keptAside));
            }
        }
        throw;
    }
    QString done = RestoreDoneText(target_.databaseName, source);
    if (!keptAside.isEmpty())
        done += QStringLiteral("；原数据库文件无法打开 (%1)，已改名保留为 %2").arg(damage, keptAside);
    events_.finished(done);
    return heldBack;
}
