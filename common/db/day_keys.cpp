/*
 * Turns a row's date text, and its time text where the key has a time column, into one integer
 * whose numeric order is chronological order, so a span of days or times becomes a plain range of
 * numbers. Row values and range bounds go through the same arithmetic, which keeps them
 * comparable. The two fill functions read the texts, compute keys here in C++ rather than in SQL,
 * and send the results back as JSON batches, each inside one unit of work.
 */
#include "common/db/day_keys.h"

#include "common/db/db_session.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kSecondsPlace = 1000000;   // HHMMSS after the day

// Six decimal digits without leading zeros: 9:05:07 gives 90507. It stays below kSecondsPlace, so
// adding it never disturbs the day digits.
qint64 secondsKey(const QTime &time) { return time.hour() * 10000 + time.minute() * 100 + time.second(); }

std::optional<QDate> dayOf(const QVariant &day)
{
    if (day.isNull() || !day.isValid())
        return std::nullopt;
    return TextFormats::parseShortDate(day.toString());
}

} // namespace

qint64 DayKeyOf(const QDate &day) { return qint64(day.year()) * 10000 + day.month() * 100 + day.day(); }

qint64 DayTimeKeyOf(const QDateTime &time, bool lowerBound)
{
    QTime t = time.time();
    qint64 key = DayKeyOf(time.date()) * kSecondsPlace + secondsKey(QTime(t.hour(), t.minute(), t.second()));
    // For 2024-12-31 23:59:59.500 a lower bound becomes 20250101000000, while an upper bound stays
    // at 20241231235959.
    if (lowerBound && t.msec() > 0) {
        // The next whole second, which may be the next day.
        const QDateTime next = time.addMSecs(1000 - t.msec());
        key = DayKeyOf(next.date()) * kSecondsPlace + secondsKey(next.time());
    }
    return key;
}

QVariant DayKeyValue(const QVariant &day)
{
    const auto date = dayOf(day);
    return date ? QVariant(DayKeyOf(*date)) : QVariant();
}

QVariant DayTimeKeyValue(const QVariant &day, const QVariant &time)
{
    const auto date = dayOf(day);
    if (!date || time.isNull() || !time.isValid())
        return {};
    const auto t = TextFormats::parseLongTime(time.toString());
    return t ? QVariant(DayKeyOf(*date) * kSecondsPlace + secondsKey(*t)) : QVariant();
}

QVariant DayKeyValue(const DayKeyDef &key, const QVariant &day, const QVariant &time)
{
    return key.time.isEmpty() ? DayKeyValue(day) : DayTimeKeyValue(day, time);
}

namespace {

// Writes each [ID, key] pair of `changed` to its row.
void writeKeys(DbSession &session, const TableDef &table, const DayKeyDef &key, const QJsonArray &changed)
{
    if (changed.isEmpty())
        return;
    // The pairs travel as one bound value, so the statement text is the same for any batch size
    // and the session can reuse the prepared statement. A JSON null arrives as SQL NULL and clears
    // the key.
    const QString pairs = session.engine() == DbEngine::Sqlite
        ? QStringLiteral("SELECT json_extract(value, '$[0]') AS id, json_extract(value, '$[1]') AS k FROM json_each(?)")
        : QStringLiteral("SELECT CAST(e->>0 AS BIGINT) AS id, CAST(e->>1 AS BIGINT) AS k "
                         "FROM json_array_elements(CAST(? AS json)) AS e");
    const QString name = QuoteIdentifier(table.name);
    session.exec(QStringLiteral("UPDATE %1 SET %2 = m.k FROM (%3) AS m WHERE %1.\"ID\" = m.id")
                     .arg(name, QuoteIdentifier(key.column), pairs),
                 {QString::fromUtf8(QJsonDocument(changed).toJson(QJsonDocument::Compact))});
}

// Stands in for a missing time column, so the result columns keep their positions for both kinds
// of key.
QString timeOrNull(const DayKeyDef &key)
{
    return key.time.isEmpty() ? QStringLiteral("NULL") : QuoteIdentifier(key.time);
}

constexpr int kBatch = 5000;

} // namespace

void FillDayKeys(DbSession &session, const TableDef &table, const DayKeyDef &key)
{
    const QString read = QStringLiteral("SELECT \"ID\", %1, %2, %3 FROM %4 WHERE \"ID\" > ? ORDER BY \"ID\" LIMIT %5")
                             .arg(QuoteIdentifier(key.day), timeOrNull(key), QuoteIdentifier(key.column),
                                  QuoteIdentifier(table.name))
                             .arg(kBatch);
    // All batches or none: a table half keyed would list by the key rows of
    // both kinds.
    UnitOfWork work(session);
    // The lowest possible start lets zero and negative IDs take part.
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        QJsonArray changed;
        int seen = 0;
        QSqlQuery rows = session.exec(read, {last});
        while (session.next(rows)) {
            ++seen;
            last = rows.value(0).toLongLong();
            const QVariant wanted = DayKeyValue(key, rows.value(1), rows.value(2));
            const QVariant stored = rows.value(3);
            // Equal means both null or both the same number. A stored key whose texts no longer
            // read is therefore a difference, and is reset to null.
            if (wanted.isNull() == stored.isNull() && (wanted.isNull() || wanted.toLongLong() == stored.toLongLong()))
                continue;
            changed.append(QJsonArray{last, wanted.isNull() ? QJsonValue() : QJsonValue(wanted.toLongLong())});
        }
        writeKeys(session, table, key, changed);
        // Counts rows read, not rows changed, since a full batch may need no writes at all. With
        // exactly 5000 rows, a second, empty read ends the loop.
        if (seen < kBatch)
            break;
    }
    work.commit();
}

void FillUnsetDayKeys(DbSession &session, const TableDef &table, const DayKeyDef &key)
{
    // Through the key's index: rows with a date and no key are few (rows
    // appended since the last read, and unreadable texts, which stay so).
    UnitOfWork work(session);
    QSqlQuery rows = session.exec(
        QStringLiteral("SELECT \"ID\", %1, %2 FROM %3 WHERE %4 IS NULL AND %1 IS NOT NULL AND %1 <> ?")
            .arg(QuoteIdentifier(key.day), timeOrNull(key), QuoteIdentifier(table.name), QuoteIdentifier(key.column)),
        {TextFormats::kNoDate});
    // Read to the end before writing: the connection carries one statement
    // at a time.
    std::vector<QJsonArray> batches(1);
    while (session.next(rows)) {
        const QVariant wanted = DayKeyValue(key, rows.value(1), rows.value(2));
        if (wanted.isNull())
            continue;
        // 5001 keys make batches of 5000 and 1. With no keys the single starting batch stays
        // empty, and writeKeys skips it.
        if (batches.back().size() == kBatch)
            batches.emplace_back();
        batches.back().append(QJsonArray{rows.value(0).toLongLong(), wanted.toLongLong()});
    }
    for (const QJsonArray &changed : batches)
        writeKeys(session, table, key, changed);
    work.commit();
}
