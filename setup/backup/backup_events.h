#pragma once

#include <QString>
#include <functional>

// What a backup or restore tells its owner while it runs, on the caller's
// thread, before backup() or restore() returns. An event left empty is not
// called; the operation runs the same.
struct BackupEvents {
    // A step done, with how far the whole has come (0..100).
    std::function<void(const QString &message, int percent)> percentComplete;
    // A further medium is wanted. Our files are single files on a disk, so
    // this is never called; kept so an owner's handler has its place.
    std::function<void(const QString &message)> nextMedia;
    // The operation finished and its file or database is in place.
    std::function<void(const QString &message)> complete;

    void percent(const QString &message, int value) const
    {
        if (percentComplete)
            percentComplete(message, value);
    }
    void completed(const QString &message) const
    {
        if (complete)
            complete(message);
    }
    // The last step: progress at 100, then the complete event.
    void finished(const QString &message) const
    {
        percent(message, 100);
        completed(message);
    }
};
