#pragma once

#include "setup/backup/database_backup.h"

// The embedded database: backup through VACUUM INTO (one read transaction,
// so the copy is consistent while other connections write), restore by
// copying the chosen file aside, checking the copy and renaming it over the
// live file.
class SqliteBackupEngine : public BackupEngine {
public:
    SqliteBackupEngine(const DbTarget &target, const BackupEvents &events);

    void backup(const QString &fileName) override;
    // The live file is replaced only by a copy that opens, passes
    // PRAGMA integrity_check and holds the suite's tables; the rename is
    // atomic, and the live file's -wal and -shm go first (emptied by a
    // checkpoint), so no old log is ever read into the restored database.
    // A live file that no longer opens (the crash a restore repairs) is
    // renamed aside, never deleted, and the complete event names it.
    std::vector<UniqueKeyHeldBack> restore(const QString &fileName, bool replaceForeign) override;

private:
    DbSession &session();

    DbTarget target_;
    const BackupEvents &events_;
    std::unique_ptr<DbSession> session_;
};
