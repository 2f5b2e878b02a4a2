#pragma once

#include "setup/backup/database_backup.h"

// Backup with pg_dump (custom format) and restore with pg_restore in one
// transaction. The password reaches them through PGPASSWORD in their own
// environment, never through their arguments, which any user may list.
class PostgresBackupEngine : public BackupEngine {
public:
    // Logs in to the database now. Throws DbError.
    PostgresBackupEngine(const DbTarget &target, const int &loginTimeout, const BackupEvents &events,
                         const std::function<void(const StartedTool &)> &started);

    void backup(const QString &fileName) override;
    // Runs pg_restore with --single-transaction --clean --if-exists: the
    // server drops and fills the tables inside one transaction, so a restore
    // that fails anywhere (or whose tool or connection dies) is rolled back
    // by the server and the database stays as it was, while the other
    // workstations' connections, the database's owner and rights stay too.
    std::vector<UniqueKeyHeldBack> restore(const QString &fileName, bool replaceForeign) override;

private:
    QProcessEnvironment environment() const;
    QStringList connectionArguments() const;
    ToolResult run(const QString &tool, const QStringList &arguments, const QString &countedLine, int total);

    DbTarget target_;
    const int &loginTimeout_;
    const BackupEvents &events_;
    const std::function<void(const StartedTool &)> &started_;
    std::unique_ptr<DbSession> session_;
};
