/*
 * Creates the file with NewOnly, which tests for the name and creates it in one step, so two
 * callers cannot both get true for one path.
 */
#include "common/security/owner_only_file.h"

#include "common/db/db_error.h"

#include <QFile>
#include <QFileInfo>

bool CreateOwnerOnlyFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    if (QFileInfo::exists(path))
        return false;
    throw DbError(QStringLiteral("无法创建文件 %1: %2").arg(path, file.errorString()));
}
