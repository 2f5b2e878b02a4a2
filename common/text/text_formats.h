#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// The one place that formats and parses the system's text dates. Numbers
// shown as text use Amount::toGeneralText.
namespace TextFormats {

// Marks a stay that has not ended yet.
inline const QString kOpenStayMark = QStringLiteral("2049-12-31 23:59:59");
// A date text of one blank means "no date".
inline const QString kNoDate = QStringLiteral(" ");

QString shortDate(const QDate &date);          // 2024-3-5
QString longTime(const QTime &time);           // 9:05:07
QString monthKey(const QDate &date);           // 2024-3
QString dateTime(const QDateTime &dateTime);   // 2024-3-5 9:05:07

// Business date-times are naive wall-clock values: kept as UTC QDateTimes, so
// no call consults the local zone (a per-call file check in glibc) and no
// clock change skips or repeats an hour. Differences are wall-clock seconds.
QDateTime naiveDateTime(const QDate &date, const QTime &time);

std::optional<QDate> parseShortDate(const QString &text);
std::optional<QTime> parseLongTime(const QString &text);
// A joined date-time, or a date text and a time text given apart; naive.
std::optional<QDateTime> parseDateTime(const QString &text);
std::optional<QDateTime> parseDateTime(const QString &dateText, const QString &timeText);

// How date-time columns are stored (SQLite text, PostgreSQL input).
QString storedDateTime(const QDateTime &value);
// The operator as records store it: the operator caption's first 8 characters.
inline QString operatorStamp(const QString &operatorCaption) { return operatorCaption.left(8); }
QDateTime parseStoredDateTime(const QString &text);   // naive; invalid if unreadable

// The text with each NUL character shown as "␀": a message that quotes
// what a person typed reads whole, also where it passes through C strings.
inline QString showingNul(const QString &text)
{
    QString shown = text;
    return shown.replace(QChar(0), QChar(0x2400));
}

} // namespace TextFormats
