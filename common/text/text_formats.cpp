/*
 * Turns dates and times into text and back in two forms: an unpadded one for showing and typing,
 * and a zero-padded one of fixed width for storage. The typed side matches regular expressions and
 * gives nothing on bad input, while parseStoredDateTime reads by position and gives an invalid
 * QDateTime. Both build their result with naiveDateTime, so values from either side compare
 * directly.
 */
#include "common/text/text_formats.h"

#include <QRegularExpression>

namespace TextFormats {

QString shortDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-M-d"));
}

QString longTime(const QTime &time)
{
    return time.toString(QStringLiteral("H:mm:ss"));
}

// The month is not padded, so these keys suit equality, not sorting: as text, "2024-10" comes
// before "2024-3".
QString monthKey(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-M"));
}

QString dateTime(const QDateTime &value)
{
    return shortDate(value.date()) + QLatin1Char(' ') + longTime(value.time());
}

QDateTime naiveDateTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDate> parseShortDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape; QDate rejects days that do not exist, such as 2024-2-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseLongTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Without seconds the third capture is empty and toInt gives 0, so "9:05" reads as 9:05:00.
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> parseDateTime(const QString &dateText, const QString &timeText)
{
    const auto date = parseShortDate(dateText);
    const auto time = parseLongTime(timeText);
    if (!date || !time)
        return std::nullopt;
    return naiveDateTime(*date, *time);
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space < 0) {
        const auto date = parseShortDate(trimmed);
        if (!date)
            return std::nullopt;
        return naiveDateTime(*date, QTime(0, 0));
    }
    // Further blanks between the two parts stay with the time text, where parseLongTime trims
    // them.
    return parseDateTime(trimmed.left(space), trimmed.mid(space + 1));
}

// Zero padding keeps each field at the position parseStoredDateTime expects: 2024-3-5 9:05:07
// becomes "2024-03-05 09:05:07".
QString storedDateTime(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseStoredDateTime(const QString &text)
{
    // "yyyy-MM-dd HH:mm:ss" read by position: QDateTime::fromString works in
    // local time. PostgreSQL and older rows may carry a "T" or fractions of a
    // second after it.
    if (text.size() < 19)
        return {};
    // Gives -1 at a non-digit, a value no run of digits can produce. The length check above keeps
    // the positions read below inside the text.
    const auto number = [&text](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const auto at = [&text](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    if (!at(4, '-') || !at(7, '-') || !(at(10, ' ') || at(10, 'T')) || !at(13, ':') || !at(16, ':'))
        return {};
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return naiveDateTime(date, time);
}

} // namespace TextFormats
