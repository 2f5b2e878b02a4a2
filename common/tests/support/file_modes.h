#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// Sets the process's file-creation mask while a test runs (a loose 022 shows
// whether a file is made owner-only on purpose) and restores it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t previous_;
};

inline constexpr QFileDevice::Permissions kOwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerGroupOther = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A file's owner, group and other bits (Qt adds the current user's own).
inline QFileDevice::Permissions FileMode(const QString &path)
{
    return QFile::permissions(path) & kOwnerGroupOther;
}
