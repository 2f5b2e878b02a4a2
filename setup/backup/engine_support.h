#pragma once

#include <QString>
#include <QStringList>

class DbSession;

// A new owner-only (0600) empty file beside `destination`, named so that
// nobody takes it for a finished backup. Backups hold password hashes.
QString CreatePartFileBeside(const QString &destination);

// Renames `part` over `destination` in one step (an earlier file of that
// name stays complete until then). Throws DbError; `part` is removed then.
void MoveIntoPlace(const QString &part, const QString &destination);

// The suite's tables that `tables` lacks; all of them when it holds none.
QStringList MissingSuiteTables(const QStringList &tables);

// Whether the database holds tables but none of the suite's: another
// system's, which a restore replaces only when allowed to.
bool HoldsForeignTables(DbSession &session);
QString ForeignDatabaseRefusal(const QString &databaseName);

// A DbError when the file cannot be read.
void RequireReadableFile(const QString &fileName);
