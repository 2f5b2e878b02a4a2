#include "common/db/workstation_identity.h"

#include "common/db/db_error.h"
#include "common/security/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QUuid>

namespace {

QString ThisMachine()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed();
}

bool Usable(const QString &identity)
{
    // A holder is the identity, '/' and a form's name.
    return !identity.isEmpty() && !identity.contains(QLatin1Char('/'));
}

void Write(const QString &path, const QString &identity, const QString &machine)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write((identity + QLatin1Char('\n') + machine + QLatin1Char('\n')).toUtf8()) < 0 || !file.flush())
        throw DbError(QStringLiteral("无法写入工作站标识文件 %1: %2").arg(path, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

namespace WorkstationIdentity {

QString ForThisRun()
{
    // The host name only helps a person reading the rows; the random part
    // tells desks apart.
    QString host = QSysInfo::machineHostName().remove(QLatin1Char('/')).left(24);
    if (host.isEmpty())
        host = QStringLiteral("desk");
    return host + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QString Load(const QString &directory)
{
    const QString path = QDir(directory).filePath(QString::fromLatin1(kFileName));
    const QString machine = ThisMachine();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        const QString identity = lines.value(0).trimmed();
        const QString madeOn = lines.value(1).trimmed();
        if (Usable(identity) && (machine.isEmpty() || madeOn == machine))
            return identity;
    } else if (file.exists()) {
        throw DbError(QStringLiteral("无法读取工作站标识文件 %1: %2").arg(path, file.errorString()));
    } else {
        CreateOwnerOnlyFile(path);
    }
    const QString identity = ForThisRun();
    Write(path, identity, machine);
    return identity;
}

} // namespace WorkstationIdentity
