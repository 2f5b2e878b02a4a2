#include "common/db/workstation_identity.h"

#include "common/db/db_error.h"
#include "common/security/owner_only_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <utility>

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

// How long a desk waits for the identity another desk is writing.
constexpr int kWaitSteps = 50;
constexpr unsigned long kWaitStepMs = 10;

void KeepOwnerOnly(const QString &path)
{
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if ((QFile::permissions(path) & others) && !QFile::setPermissions(path, kOwnerOnly))
        qWarning() << "WorkstationIdentity: cannot make" << path << "owner-only";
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
    // Another desk started in this directory at the same moment may have
    // made the file and not written it yet (a written file ends both its
    // lines): its identity is awaited, not overwritten.
    bool unreadable = false;
    for (int attempt = 0;; ++attempt) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            file.close();
            const QStringList lines = text.split(QLatin1Char('\n'));
            const QString identity = lines.value(0).trimmed();
            const QString madeOn = lines.value(1).trimmed();
            if (Usable(identity) && (machine.isEmpty() || madeOn == machine)) {
                KeepOwnerOnly(path);
                return identity;
            }
            if (text.count(QLatin1Char('\n')) >= 2 || attempt >= kWaitSteps)
                break;
        } else if (file.exists()) {
            // Made between the open and this look, or really unreadable.
            if (std::exchange(unreadable, true))
                throw DbError(QStringLiteral("无法读取工作站标识文件 %1: %2").arg(path, file.errorString()));
            continue;
        } else if (CreateOwnerOnlyFile(path)) {
            break;
        } else {
            continue;   // another desk made it first: read its identity
        }
        QThread::msleep(kWaitStepMs);
    }
    const QString identity = ForThisRun();
    Write(path, identity, machine);
    return identity;
}

} // namespace WorkstationIdentity
