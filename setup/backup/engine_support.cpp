/*
 * File and schema steps that both backup engines build on. A file starts empty in
 * CreateUnfinishedFileBeside(), is filled by the engine, and goes through MoveIntoPlace() to its
 * final name, so a half-written file never carries that name. BringRestoredUpToDate() then fits
 * restored tables to this version. The checks and texts are shared so that both engines refuse and
 * report alike.
 */
#include "setup/backup/engine_support.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/server_connection.h"
#include "common/db/unit_of_work.h"
#include "common/security/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

QString CreateUnfinishedFileBeside(const QString &destination)
{
    const QFileInfo info(destination);
    // The same directory normally means the same file system, which rename() needs to replace a
    // file in one step. The twelve UUID characters keep two runs for one destination apart:
    // data.vkb gives .data.vkb.unfinished- and those twelve.
    const QString unfinished = info.absoluteDir().filePath(
        QStringLiteral(".%1.unfinished-%2").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    if (!CreateOwnerOnlyFile(unfinished))
        throw DbError(QStringLiteral("无法创建文件 %1").arg(unfinished));
    return unfinished;
}

namespace {

void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void RenameFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法写入文件 %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno))));
    // The new name is on the disk too, not only the file's contents.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void MoveIntoPlace(const QString &unfinished, const QString &destination)
{
    // Its contents reach the disk before its name replaces a complete file.
    syncPath(unfinished, O_RDONLY);
    try {
        RenameFile(unfinished, destination);
    } catch (...) {
        QFile::remove(unfinished);
        throw;
    }
}

std::vector<UniqueKeyHeldBack> BringRestoredUpToDate(DbSession &session, const QStringList &tablesInBackup)
{
    UnitOfWork work(session);
    const QStringList present = ReachableTables(session);
    // When the restored database is itself the backup's copy, as with SQLite, both lists are the
    // same and nothing is dropped.
    for (const TableDef &table : ServerTables()) {
        if (present.contains(table.name) && !tablesInBackup.contains(table.name))
            session.exec(QStringLiteral("DROP TABLE %1").arg(SqlTable(table.name)));
    }
    std::vector<UniqueKeyHeldBack> heldBack = CreateServerSchema(session);
    work.commit();
    return heldBack;
}

void RequireSuiteTables(const QStringList &tablesInBackup, const QString &fileName)
{
    // Refused only when every suite table is missing; a backup that lacks some passes, as
    // CreateServerSchema() makes those later.
    if (MissingServerTables(tablesInBackup).size() == qsizetype(ServerTables().size()))
        throw DbError(QStringLiteral("备份文件 %1 不是本系统的数据库备份 (没有本系统的数据表)").arg(fileName));
}

QString BackupDoneText(const QString &databaseName, const QString &file)
{
    return QStringLiteral("数据库 %1 已备份至 %2").arg(databaseName, file);
}

QString RestoreDoneText(const QString &databaseName, const QString &file)
{
    return QStringLiteral("数据库 %1 已从 %2 还原").arg(databaseName, file);
}

QString ForeignDatabaseRefusal(const QString &databaseName)
{
    return QStringLiteral("数据库 %1 不是本系统的数据库 (没有本系统的数据表)，不能用还原覆盖").arg(databaseName);
}

void RequireReadableFile(const QString &fileName)
{
    QFile file(fileName);
    // Opening is tried for real, because isFile() says nothing about the right to read.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取备份文件 %1").arg(fileName));
}
