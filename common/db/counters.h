#pragma once

#include <QString>

class DbSession;

// Order and reservation numbers held in one-row counter tables (ywdbh and
// the catering counter). Several workstations draw from the same row, so a
// draw is one atomic update and a give-back only undoes its own draw.
namespace Counters {

// Adds 1 to the counter and returns the new value. Throws DbError when the
// table or column is not an integer counter of the schema or has no row.
qint64 Draw(DbSession &session, const QString &table, const QString &column);

// Takes the number back (counter - 1) only while the counter still stands at
// `drawn`; returns false when another workstation has drawn since.
bool GiveBack(DbSession &session, const QString &table, const QString &column, qint64 drawn);

// The counter's current value, without changing it.
qint64 Current(DbSession &session, const QString &table, const QString &column);

} // namespace Counters
