#pragma once

#include "common/money/amount.h"
#include "common/money/cash_ledger.h"

#include <QString>

class DbSession;

// Corrections of recorded check-in and check-out times (after a power cut,
// say, when business went on by hand). Each writes one row of the time
// change log sjgdjl and keeps the check-in history row (rzjl) in step. The
// amounts of a settled line stay as they are: the amount adjustments
// change those.

namespace StayTimeMessage {
// Seven trailing blanks each.
inline const QString kBadDateTime = QStringLiteral("请输入正确的日期时间数据！       ");
inline const QString kCheckInCorrected = QStringLiteral("入住日期时间调整成功并已记入时间调整历史记录库！       ");
inline const QString kCheckOutCorrected = QStringLiteral("退房日期时间调整成功并已记入时间调整历史记录库！       ");
} // namespace StayTimeMessage

struct StayTimeCorrectionResult {
    enum class Outcome { Done, BadDateTime, Refused };
    Outcome outcome = Outcome::Done;
    QString message;    // what to show
    Amount quantity;    // settled line, on Done: the billed quantity now
};

enum class SettledTime { CheckIn, CheckOut };

// Sets the settled line's (tfzk row `lineId`) check-in or check-out to the
// typed date and time, stored in the system's text formats; the other end
// stays as stored. 系统计时 and 在住时间 get the quantity ComputeRoomCharge
// bills for the new times. The history row is the one of the same order,
// room, stored start and 打印位置 (a line without 打印位置: the closed one);
// it gets the new start texts or the new end, so a row an earlier version
// left open is closed by correcting its line's check-out.
// A date or time that cannot be read is refused with the date message, an
// end before the start with a message naming both; either writes nothing. One unit of work;
// throws, having written nothing, on a database error or a line that is
// gone. `stamp` gives the clock (修改时间) and operator; an empty remark is
// logged as one blank.
StayTimeCorrectionResult CorrectSettledStayTime(DbSession &session, qint64 lineId, SettledTime which,
                                                const QString &dateText, const QString &timeText,
                                                const QString &remark, const CashStamp &stamp);

// Sets an in-house room's (krrzk row `roomId`) check-in, and its open
// history row's, to the typed date and time; the board's charge recompute
// picks it up at its next run. Refusals and failures as above.
StayTimeCorrectionResult CorrectInHouseCheckIn(DbSession &session, qint64 roomId, const QString &dateText,
                                               const QString &timeText, const QString &remark,
                                               const CashStamp &stamp);
