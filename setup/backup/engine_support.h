#pragma once

#include <QString>
#include <QStringList>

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

// Whether the database holds tables but none of the suite's: another
// system's, which a restore replaces only when allowed to.
bool HoldsForeignTables(DbSession &session);
QString ForeignDatabaseRefusal(const QString &databaseName);

// A DbError when the file cannot be read.
void RequireReadableFile(const QString &fileName);
