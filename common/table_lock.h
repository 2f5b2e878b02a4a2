#pragma once

#include <QString>

class DbSession;

// Keeps other workstations from writing to a server table until the
// current transaction ends, so a read-then-append step cannot interleave
// with another one. Must be called inside a unit of work.
void LockTableAgainstWriters(DbSession &session, const QString &tableName);
