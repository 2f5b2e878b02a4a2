/*
 * Sets the occupancy counts back to 0 from a given day of the month to its end. After a login that
 * day is today, taken from the clock, and the reset runs inside the caller's unit of work.
 */
#include "frontdesk/board/board_show_steps.h"

#include "common/clock.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"

void ResetOccupancyFromDay(DbSession &session, int firstDay)
{
    const QString table = QStringLiteral("yzytj");
    UnitOfWork work(session);
    // The day rows in day order, as every desk showing its board takes them.
    QVariantList days;
    // Runs to 31 whatever the month: firstDay 29 locks days 29, 30 and 31, the rows the update
    // then reaches.
    for (int day = firstDay; day <= 31; ++day)
        days << day;
    LockOrder(session).otherRows(table, QStringLiteral("日"), days);
    session.exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 >= ?")
                     .arg(SqlTable(table), SqlColumn(table, QStringLiteral("占用房间数")),
                          SqlColumn(table, QStringLiteral("日"))),
                 {firstDay});
    work.commit();
}

void PrepareBoardAfterLogin(DbSession &session, const Clock &clock)
{
    UnitOfWork work(session);
    ResetOccupancyFromDay(session, clock.now().date().day());
    work.commit();
}
