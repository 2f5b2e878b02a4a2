/*
 * Resets the board's figures in the database after a login. Both resets commit together; on the
 * 15th, for example, days 15 and later go to 0 while days 1 to 14 keep their counts.
 */
#include "frontdesk/shell/board_show_steps.h"

#include "common/clock.h"
#include "common/db_session.h"
#include "common/unit_of_work.h"

void ResetOccupancyFromDay(DbSession &session, int firstDay)
{
    session.exec(QStringLiteral("UPDATE \"yzytj\" SET \"占用房间数\" = 0 WHERE \"日\" >= ?"), {firstDay});
}

void ResetShortfallFlags(DbSession &session)
{
    session.exec(QStringLiteral("UPDATE \"kfztk\" SET \"费用不足\" = ? WHERE \"费用不足\" <> ?"),
                 {QStringLiteral("否"), QStringLiteral("否")});
}

void PrepareBoardAfterLogin(DbSession &session, const Clock &clock)
{
    UnitOfWork work(session);
    ResetShortfallFlags(session);
    ResetOccupancyFromDay(session, clock.now().date().day());
    work.commit();
}
