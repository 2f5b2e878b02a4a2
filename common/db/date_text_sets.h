#pragma once

#include "common/db/db_session.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <utility>
#include <vector>

// The distinct texts of a text date or time column, each read once by the
// date-text module. A log holds few distinct day texts (about one a day), so
// a statement over the whole table then tests a row's text against lists of
// texts, and no date is ever parsed in SQL.

struct DayTexts {
    std::vector<std::pair<QString, QDate>> days;   // texts that read as a day
    QStringList unreadable;                        // the rest but " " and NULL (no date)
};

struct TimeTexts {
    std::vector<std::pair<QString, QTime>> times;  // texts that read as a time of day
    QStringList unreadable;
    bool null = false;                             // some row has no time at all
};

// `column` is a quoted column of `table`, both from the schema (SqlColumn).
DayTexts ReadDayTexts(DbSession &session, const QString &table, const QString &column);
// Only rows where `where` holds (bound `values`) count; empty: every row.
TimeTexts ReadTimeTexts(DbSession &session, const QString &table, const QString &column, const QString &where = {},
                        const QVariantList &values = {});
// The same where only the unreadable texts (and NULL) matter: `times` may
// leave out the texts in the form the program writes.
TimeTexts ReadUnreadableTimes(DbSession &session, const QString &table, const QString &column,
                              const QString &where = {}, const QVariantList &values = {});

// "`column` IN (the texts of one bound value)", for any number of texts;
// TextList gives that value.
QString InTextListSql(DbEngine engine, const QString &column);
QVariant TextList(const QStringList &texts);
