#include "common/db/date_text_sets.h"

#include "common/text/text_formats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace {

QString distinctSql(const QString &table, const QString &column, QStringList where)
{
    where.removeAll(QString());
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql;
}

// A time as the program writes it ("9:05:07", or "09:05:07"), which the
// date-text module surely reads: testing it on every row is cheaper than
// reading the distinct texts of a log that holds every second of the day.
QString writtenTimeSql(DbEngine engine, const QString &column)
{
    if (engine == DbEngine::Postgres)
        return QStringLiteral("%1 ~ '^([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$'").arg(column);
    const QString rest = QStringLiteral(":[0-5][0-9]:[0-5][0-9]'");
    return QStringLiteral("(%1 GLOB '[0-9]%2 OR %1 GLOB '[01][0-9]%2 OR %1 GLOB '2[0-3]%2)").arg(column, rest);
}

TimeTexts readTimes(DbSession &session, const QString &sql, const QVariantList &values)
{
    TimeTexts texts;
    QSqlQuery query = session.exec(sql, values);
    while (session.next(query)) {
        const QVariant value = query.value(0);
        if (value.isNull()) {
            texts.null = true;
            continue;
        }
        const QString text = value.toString();
        if (const auto time = TextFormats::parseLongTime(text))
            texts.times.emplace_back(text, *time);
        else
            texts.unreadable << text;
    }
    return texts;
}

} // namespace

DayTexts ReadDayTexts(DbSession &session, const QString &table, const QString &column)
{
    DayTexts texts;
    QSqlQuery query = session.exec(distinctSql(table, column, {}));
    while (session.next(query)) {
        const QVariant value = query.value(0);
        if (value.isNull() || value.toString() == TextFormats::kNoDate)
            continue;
        const QString text = value.toString();
        if (const auto day = TextFormats::parseShortDate(text))
            texts.days.emplace_back(text, *day);
        else
            texts.unreadable << text;
    }
    return texts;
}

TimeTexts ReadTimeTexts(DbSession &session, const QString &table, const QString &column, const QString &where,
                        const QVariantList &values)
{
    return readTimes(session, distinctSql(table, column, {where}), values);
}

TimeTexts ReadUnreadableTimes(DbSession &session, const QString &table, const QString &column, const QString &where,
                              const QVariantList &values)
{
    const QString skip = QStringLiteral("(%1 IS NULL OR NOT %2)").arg(column, writtenTimeSql(session.engine(), column));
    return readTimes(session, distinctSql(table, column, {skip, where}), values);
}

// One JSON array bound as text: the statement's text stays the same whatever
// the number of texts, so it is prepared once, and no engine's limit on
// bound values is reached.
QString InTextListSql(DbEngine engine, const QString &column)
{
    return engine == DbEngine::Sqlite
        ? QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column)
        : QStringLiteral("%1 IN (SELECT json_array_elements_text(CAST(? AS json)))").arg(column);
}

QVariant TextList(const QStringList &texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}
