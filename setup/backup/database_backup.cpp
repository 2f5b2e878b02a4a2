/*
 * Picks the engine for a database and passes backups and restores on to it. connectToServer()
 * turns the public settings into a target and makes the SQLite or PostgreSQL engine; backup() and
 * restore() then reach it through engine(), which throws when there is none. Both work inside
 * closingOnFailure(), so a refused mode closes the connection just as a failed tool does.
 */
#include "setup/backup/database_backup.h"

#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/db/server_connection.h"
#include "setup/backup/postgres_backup_engine.h"
#include "setup/backup/sqlite_backup_engine.h"

DbTarget BackupTarget(const QString &server, const QString &dbName, const QString &login, const QString &password,
                      const QString &directory)
{
    LocalSettingsRow row;
    row.serverName = server;
    row.databaseName = dbName;
    row.loginUser = login;
    return ConnectionTarget(row, password, directory);
}

BackupConnection::BackupConnection() = default;
BackupConnection::~BackupConnection() = default;

void BackupConnection::connectToServer(const QString &login, const QString &password)
{
    // Dropped first, so a refused login leaves no connection instead of the earlier one.
    engine_.reset();
    const DbTarget target = BackupTarget(server, dbName, login, password, directory);
    // The engines are handed references to fields of this object; engine_ is declared after them
    // and so is destroyed first.
    if (target.engine == DbEngine::Sqlite)
        engine_ = std::make_unique<SqliteBackupEngine>(target, events);
    else
        engine_ = std::make_unique<PostgresBackupEngine>(target, loginTimeout, events, toolStarted);
}

void BackupConnection::disconnectFromServer()
{
    engine_.reset();
}

bool BackupConnection::isConnected() const
{
    return engine_ != nullptr;
}

BackupEngine &BackupConnection::engine()
{
    if (!engine_)
        throw DbError(QStringLiteral("没有连接数据库服务器"));
    return *engine_;
}

void BackupConnection::closingOnFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        disconnectFromServer();
        throw;
    }
}

void DatabaseBackup::backup(const QString &fileName)
{
    closingOnFailure([&] {
        if (backupMode == BackupMode::Differential)
            throw DbError(QStringLiteral("不支持差异备份，请做完整备份"));
        engine().backup(fileName);
    });
}

void DatabaseRestore::restore(const QString &fileName)
{
    closingOnFailure([&] {
        if (restoreMode == RestoreMode::RestoreLog)
            throw DbError(QStringLiteral("不支持还原日志备份，请还原数据库备份"));
        // Assigned only on success: after a failed restore the keys of the last successful one are
        // still here.
        heldBackKeys = engine().restore(fileName, replaceDatabase);
    });
}
