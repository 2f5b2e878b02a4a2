#pragma once

#include "setup/backup/backup_events.h"
#include "setup/backup/tool_process.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class BackupEngine;

// What the backup and restore components share: where the database is
// (`server` and `dbName` as the settings row names them: "(local)" is the
// embedded database in `directory`, any other name a PostgreSQL host[:port]),
// the login time-out, the events, and the connection.
//
// Calling order: set server and dbName; connectToServer(); backup() or
// restore(); disconnectFromServer(). Every failure is a DbError carrying the
// database's or the tool's own message; after a failed backup or restore the
// connection is closed.
class BackupConnection {
public:
    QString server;
    QString dbName;
    int loginTimeout = 15;   // seconds
    QString directory = QStringLiteral(".");
    BackupEvents events;
    // Hears of every program started, with its arguments (for logs and tests).
    std::function<void(const StartedTool &)> toolStarted;

    BackupConnection();
    virtual ~BackupConnection();
    BackupConnection(const BackupConnection &) = delete;
    BackupConnection &operator=(const BackupConnection &) = delete;

    // Logs in with `login` and `password` (checked now, so a refused login
    // fails here, not midway). Throws DbError.
    void connectToServer(const QString &login, const QString &password);
    void disconnectFromServer();
    bool isConnected() const;

protected:
    // The connected engine; a DbError when not connected.
    BackupEngine &engine();
    // Runs `step`; on a failure closes the connection and lets it pass on.
    void closingOnFailure(const std::function<void()> &step);

private:
    std::unique_ptr<BackupEngine> engine_;
};

enum class BackupMode { FullDatabase, Differential };

// Backs one database up into one file. The file is written beside its
// destination and renamed into place only when complete, so a failed backup
// leaves an earlier file of that name as it was.
class DatabaseBackup : public BackupConnection {
public:
    BackupMode backupMode = BackupMode::FullDatabase;

    // Full backup only: neither engine keeps the changes since the last one
    // apart, so Differential is refused before anything is written.
    void backup(const QString &fileName);
};

enum class RestoreMode { RestoreDatabase, RestoreLog };

// Restores one database from a file of DatabaseBackup. The file is checked
// first (a backup of this suite's database, complete); the live database is
// replaced only by a restore that succeeded as a whole, so a failed restore
// leaves it as it was.
class DatabaseRestore : public BackupConnection {
public:
    RestoreMode restoreMode = RestoreMode::RestoreDatabase;
    // Whether a database that is not this suite's may be replaced. Without
    // it, a database that holds tables but not the suite's is left alone.
    bool replaceDatabase = false;

    // A database backup only: there are no log backups, so RestoreLog is
    // refused before anything is read. A backup made by an earlier version
    // is brought up to this version's tables as part of the restore.
    void restore(const QString &fileName);

    // Unique keys the restored rows do not allow yet (kept back, as an
    // upgrade keeps them), from the last restore.
    std::vector<UniqueKeyHeldBack> heldBackKeys;
};

// One engine's backup and restore; made by connectToServer().
class BackupEngine {
public:
    virtual ~BackupEngine() = default;
    virtual void backup(const QString &fileName) = 0;
    // Returns the unique keys the restored rows hold back.
    virtual std::vector<UniqueKeyHeldBack> restore(const QString &fileName, bool replaceForeign) = 0;
};

// The embedded database's file, or the PostgreSQL target, that a server
// name, database name and login point at.
DbTarget BackupTarget(const QString &server, const QString &dbName, const QString &login, const QString &password,
                      const QString &directory);
