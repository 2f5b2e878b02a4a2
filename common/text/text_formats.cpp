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

QString monthKey(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-M"));
}

QString dateTime(const QDateTime &value)
{
    return shortDate(value.date()) + QLatin1Char(' ') + longTime(value.time());
}

std::optional<QDate> parseShortDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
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
    return QDateTime(*date, *time);
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space < 0) {
        const auto date = parseShortDate(trimmed);
        if (!date)
            return std::nullopt;
        return QDateTime(*date, QTime(0, 0));
    }
    return parseDateTime(trimmed.left(space), trimmed.mid(space + 1));
}

QString storedDateTime(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime parseStoredDateTime(const QString &text)
{
    // PostgreSQL and older rows may carry a "T" or fractions of a second.
    QString plain = text.left(19);
    plain.replace(QLatin1Char('T'), QLatin1Char(' '));
    return QDateTime::fromString(plain, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace TextFormats
