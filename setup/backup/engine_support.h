#pragma once

#include "common/db/schema.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

// A new owner-only (0600) empty file beside `destination`, named so that
// nobody takes it for a finished backup. Backups hold password hashes.
QString CreateUnfinishedFileBeside(const QString &destination);

// Renames `from` to `to`, keeping `from` when that fails. Throws DbError.
void RenameFile(const QString &from, const QString &to);

// Puts the finished `unfinished` file on the disk and renames it over
// `destination` in one step (an earlier file of that name stays complete
// until then). Throws DbError; `unfinished` is removed then.
void MoveIntoPlace(const QString &unfinished, const QString &destination);

// What the complete event says of a backup and of a restore.
QString BackupDoneText(const QString &databaseName, const QString &file);
QString RestoreDoneText(const QString &databaseName, const QString &file);

// Why a restore leaves another system's database (HoldsForeignTables) alone.
QString ForeignDatabaseRefusal(const QString &databaseName);

// Brings a restored database up to the tables of this version, in one
// transaction: a table of the suite the backup did not hold (made by a later
// version than the backup) is dropped, as its rows are from after the
// backup, and made afresh with the tables and columns this version brings.
// Returns the unique keys the restored rows hold back.
std::vector<UniqueKeyHeldBack> BringRestoredUpToDate(DbSession &session, const QStringList &tablesInBackup);

// A DbError when the backup holds none of the suite's tables.
void RequireSuiteTables(const QStringList &tablesInBackup, const QString &fileName);

// A DbError when the file cannot be read.
void RequireReadableFile(const QString &fileName);
