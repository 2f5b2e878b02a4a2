#pragma once

#include "common/db/schema.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The one place that turns a row's date and time texts into its day key
// (DayKeyDef): the table layer writes keys through it on every insert and
// update, the schema fills them in through it for rows older than the key,
// and a range read for rows appended past the table layer. Each text is
// read by the date-text module.

// yyyymmdd of `day`, or a null value where the text does not read as a day.
QVariant DayKeyValue(const QVariant &day);
// yyyymmddHHMMSS of the day at its time, or null where either does not read.
QVariant DayTimeKeyValue(const QVariant &day, const QVariant &time);
// The key of one row: `time` is read only when the key has a time column.
QVariant DayKeyValue(const DayKeyDef &key, const QVariant &day, const QVariant &time);

// Bounds for a range of keys: a day, and a wall-clock time, rounded up to
// the next whole second when `from` holds a fraction (a key holds whole
// seconds) and down when it is the upper bound.
qint64 DayKeyOf(const QDate &day);
qint64 DayTimeKeyOf(const QDateTime &time, bool lowerBound);

// Gives every row of `table` the key its texts ask for, in batches by ID,
// where the stored key differs: for a key column just added to a table made
// before it.
void FillDayKeys(DbSession &session, const TableDef &table, const DayKeyDef &key);
// Gives their keys to the rows that have a date text and no key yet: rows
// appended by statements written by hand (the cash ledger's postings) get
// theirs before a range read counts on them.
void FillUnsetDayKeys(DbSession &session, const TableDef &table, const DayKeyDef &key);
