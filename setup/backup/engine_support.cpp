#include "setup/backup/engine_support.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/server_connection.h"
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

QString CreatePartFileBeside(const QString &destination)
{
    const QFileInfo info(destination);
    const QString part = info.absoluteDir().filePath(QStringLiteral(".%1.part-%2")
                                                         .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    CreateOwnerOnlyFile(part);
    return part;
}

void MoveIntoPlace(const QString &part, const QString &destination)
{
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(destination).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        throw DbError(QStringLiteral("无法写入文件 %1: %2").arg(destination, reason));
    }
    // The new name is on the disk too, not only the file's contents.
    const int dir = ::open(QFile::encodeName(QFileInfo(destination).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

QStringList MissingSuiteTables(const QStringList &tables)
{
    QStringList missing;
    for (const TableDef &table : ServerTables()) {
        if (!tables.contains(table.name))
            missing << table.name;
    }
    return missing;
}

bool HoldsForeignTables(DbSession &session)
{
    const QStringList tables = ReachableTables(session);
    return !tables.isEmpty() && MissingSuiteTables(tables).size() == qsizetype(ServerTables().size());
}

QString ForeignDatabaseRefusal(const QString &databaseName)
{
    return QStringLiteral("数据库 %1 不是本系统的数据库 (没有本系统的数据表)，不能用还原覆盖").arg(databaseName);
}

void RequireReadableFile(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取备份文件 %1").arg(fileName));
}
