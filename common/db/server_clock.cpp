/*
 * Asks the database server for its current UTC time and parses the text it returns. The session is
 * fetched anew on each call, so one replaced after a reconnect is picked up.
 */
#include "common/db/server_clock.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/text/text_formats.h"

ServerClock::ServerClock(std::function<DbSession *()> session) : session_(std::move(session)) {}

QDateTime ServerClock::now() const
{
    DbSession *session = session_ ? session_() : nullptr;
    if (!session)
        throw DbError(QStringLiteral("ServerClock::now: 未连接到服务器数据库"));
    // The statement's own time: inside a long transaction the transaction's
    // start would lag behind.
    const QString sql = session->engine() == DbEngine::Sqlite
        ? QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now')")
        : QStringLiteral("SELECT to_char(statement_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')");
    // Both statements write year to second in the same layout, so one parser serves both engines.
    const QString text = session->scalar(sql).toString();
    const QDateTime now = TextFormats::parseStoredDateTime(text);
    if (!now.isValid())
        throw DbError(QStringLiteral("ServerClock::now: 无法识别服务器时间 %1").arg(text));
    return now;
}
