/*
 * Moves a recorded check-in or check-out to a typed moment, with one unit of work per call around
 * the stay's row, its history row and the change log. Both entry points parse the texts, read the
 * row once to learn what to lock, take the locks and read the row again. They then check the
 * period, and only after that write, the log entry first. The history row is found by the stored
 * start texts, so that search has to come before those texts are overwritten. Refusals come back
 * as results after an empty commit, while a missing row throws DbError.
 */
#include "frontdesk/corrections/stay_time_corrections.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_records.h"

#include <optional>

namespace {

const QString kSettled = QStringLiteral("tfzk");
const QString kInHouse = QStringLiteral("krrzk");
const QString kHistory = QStringLiteral("rzjl");
const QString kTimeLog = QStringLiteral("sjgdjl");
const QString kOrder = QStringLiteral("业务单编号");
const QString kStartDate = QStringLiteral("开房日期");
const QString kStartTime = QStringLiteral("开房时间");
const QString kEndDate = QStringLiteral("退房日期");
const QString kEndTime = QStringLiteral("退房时间");
const QString kStayRoom = QStringLiteral("所开房间号");
const QString kGuest = QStringLiteral("客人姓名");
const QString kPrintPosition = QStringLiteral("打印位置");
// An in-house stay's goods and damage lines, in the lock order.
const QStringList kStayLines = {QStringLiteral("shlsk"), QStringLiteral("splsk")};

// A typed date and time in the forms every reader of the stored texts
// expects ("2006-5-10", "5:30:00"), whatever leading zeros were typed.
struct TypedDateTime {
    QString date;
    QString time;
    QDateTime value;
};

// Parses both texts and formats them back, so "2006-05-10" becomes "2006-5-10"; if either does not
// parse there is no value at all. The filters in this file match starts by text equality, so a
// start saved with its leading zeros would no longer match rows that hold the short form.
std::optional<TypedDateTime> readTyped(const QString &dateText, const QString &timeText)
{
    const auto date = TextFormats::parseShortDate(dateText);
    const auto time = TextFormats::parseLongTime(timeText);
    if (!date || !time)
        return std::nullopt;
    return TypedDateTime{TextFormats::shortDate(*date), TextFormats::longTime(*time),
                         TextFormats::naiveDateTime(*date, *time)};
}

StayTimeCorrectionResult badDateTime(UnitOfWork &work)
{
    // Nothing written; committed so a caller's own unit of work goes on.
    work.commit();
    return {StayTimeCorrectionResult::Outcome::BadDateTime, StayTimeMessage::kBadDateTime, {}};
}

StayTimeCorrectionResult refused(UnitOfWork &work, const QString &message)
{
    work.commit();   // nothing written, as above
    return {StayTimeCorrectionResult::Outcome::Refused, message, {}};
}

// A value is the message to refuse with; an empty optional lets the correction go on.
std::optional<QString> refusedPeriod(const QDateTime &start, const QDateTime &end)
{
    return RefuseReversedPeriod(start, end, QStringLiteral("入住时间"), QStringLiteral("退房时间"));
}

// Returns the table standing on the row, so callers can read or edit it at once. The corrections
// call it before locking, for the keys, and again under the locks; a row deleted in between ends
// in the same throw.
Table openById(DbSession &session, const QString &table, qint64 id)
{
    Table t(session, table);
    t.setFilter(Filter::equals(QStringLiteral("ID"), id));
    t.open();
    if (!t.first())
        throw DbError(QStringLiteral("%1 ID %2 不存在").arg(table).arg(id));
    return t;
}

struct TimeLogEntry {
    qint64 order = 0;
    QString room;
    QString guest;
    // The in-house correction passes one end as both oldEnd and newEnd, because only the start
    // moves there.
    QDateTime oldStart, oldEnd, newStart, newEnd;
    QString kind;   // 修改类别
};

void appendTimeLog(DbSession &session, const TimeLogEntry &e, const QString &remark, const CashStamp &stamp)
{
    // The clock is parsed before the log table is touched. Both corrections log ahead of their
    // other writes, so an unreadable stamp stops them while nothing has been changed.
    const std::optional<QDateTime> clock = TextFormats::parseDateTime(stamp.date, stamp.time);
    if (!clock)
        throw DbError(QStringLiteral("修改时间无法识别: %1 %2").arg(stamp.date, stamp.time));
    Table log(session, kTimeLog);
    log.openForAppend({kOrder});
    log.append();
    log.set(kOrder, e.order);
    log.set(QStringLiteral("客房号"), e.room);
    log.set(kGuest, e.guest);
    log.set(QStringLiteral("原入住时间"), e.oldStart);
    log.set(QStringLiteral("原退房时间"), e.oldEnd);
    log.set(QStringLiteral("现入住时间"), e.newStart);
    log.set(QStringLiteral("现退房时间"), e.newEnd);
    log.set(QStringLiteral("修改人员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("修改时间"), *clock);
    log.set(QStringLiteral("修改备注"), remark.isEmpty() ? QStringLiteral(" ") : remark);
    log.set(QStringLiteral("修改类别"), e.kind);
    log.post();
}

// The end time that marks a history row as still open. It is a real date and time, so filters can
// compare with it and the period check can use it as an end. The text constant must stay
// parseable, as the optional is dereferenced unchecked.
QDateTime openStayMark()
{
    return *TextFormats::parseDateTime(TextFormats::kOpenStayMark);
}

// The history row of a settled line's stay; nothing when no row can be its.
// The order may hold the room twice with one start (a stay moved in after
// the room was settled). The line's print position is its stay's alone,
// unless an earlier line of the room carries it too: an earlier version
// copied the first stay's position into the next stay's line and left that
// stay's row open, so the open row of that start is the line's while no
// guest of that start is in the house. A line without a position takes a
// closed row only, as an open one is a stay still in house.
std::optional<Filter> settledLineStay(DbSession &session, const Table &line, qint64 lineId)
{
    const qint64 order = line.integer(kOrder);
    const QString room = line.text(QStringLiteral("房间号"));
    // Order, room and start may fit several stays; each return below adds the one condition that
    // tells them apart.
    Filter ownStay = Filter::equals(kOrder, order)
                         .andEquals(kStayRoom, room)
                         .andEquals(kStartDate, line.text(kStartDate))
                         .andEquals(kStartTime, line.text(kStartTime));
    const QVariant position = line.value(kPrintPosition);
    if (position.isNull())
        return ownStay.andCompare(kEndTime, QStringLiteral("<>"), openStayMark());

    Table earlier(session, kSettled);
    earlier.setColumns({QStringLiteral("ID")});
    earlier.setFilter(Filter::equals(kOrder, order)
                          .andEquals(QStringLiteral("房间号"), room)
                          .andEquals(kPrintPosition, position)
                          .andCompare(QStringLiteral("ID"), QStringLiteral("<"), lineId));
    earlier.open();
    if (earlier.isEmpty())
        return ownStay.andEquals(kPrintPosition, position);

    Table inHouse(session, kInHouse);
    inHouse.setColumns({QStringLiteral("ID")});
    inHouse.setFilter(Filter::equals(kOrder, order)
                          .andEquals(kStayRoom, room)
                          .andEquals(kStartDate, line.text(kStartDate))
                          .andEquals(kStartTime, line.text(kStartTime)));
    inHouse.open();
    if (!inHouse.isEmpty())
        return std::nullopt;
    return ownStay.andEquals(kEndTime, openStayMark());
}

} // namespace

StayTimeCorrectionResult CorrectSettledStayTime(DbSession &session, qint64 lineId, SettledTime which,
                                                const QString &dateText, const QString &timeText,
                                                const QString &remark, const CashStamp &stamp)
{
    UnitOfWork work(session);
    const std::optional<TypedDateTime> typed = readTyped(dateText, timeText);
    if (!typed)
        return badDateTime(work);

    // Read without a lock, only to learn the order whose history rows must be locked. Every value
    // used later comes from the second read, made once the locks are held.
    const qint64 order = openById(session, kSettled, lineId).integer(kOrder);
    LockOrder locks(session);
    locks.history({order});
    locks.otherRows(kSettled, QStringLiteral("ID"), {lineId});
    Table line = openById(session, kSettled, lineId);
    const QString room = line.text(QStringLiteral("房间号"));
    const QString storedStartDate = line.text(kStartDate);
    const QString storedStartTime = line.text(kStartTime);

    const bool checkIn = which == SettledTime::CheckIn;
    const std::optional<QDateTime> oldStart = TextFormats::parseDateTime(storedStartDate, storedStartTime);
    const std::optional<QDateTime> storedEnd = TextFormats::parseDateTime(line.text(kEndDate), line.text(kEndTime));
    // The end that is not being corrected must be readable, and so must the old start, which the
    // log records in both cases. An unreadable stored check-out therefore blocks a check-in
    // correction but not a check-out correction, which replaces it.
    const std::optional<QDateTime> kept = checkIn ? storedEnd : oldStart;
    if (!kept || !oldStart)
        return badDateTime(work);
    // With a stored stay from 2026-12-15 10:00:00 to 2026-12-16 11:00:00, a check-in typed as
    // 2026-12-15 12:00:00 gives a period from 12:00 to the stored end. One typed as 2026-12-17
    // 9:00:00 lies after that end and is refused.
    const QDateTime start = checkIn ? typed->value : *kept;
    const QDateTime end = checkIn ? *kept : typed->value;
    if (auto reversed = refusedPeriod(start, end))
        return refused(work, *reversed);

    // The corrected start goes with the line's stored billing mode and price, so only the times
    // can alter the quantity.
    const RoomStay stay{checkIn ? typed->date : storedStartDate, checkIn ? typed->time : storedStartTime,
                        line.text(QStringLiteral("计费方式")), line.amount(QStringLiteral("开房价"))};
    Amount quantity;
    try {
        quantity = ComputeRoomCharge(stay, end, LoadBillingRules(session)).quantity;
    } catch (const StayDataError &e) {
        // Stay data that cannot be billed leaves as a DbError, like a missing row, and before the
        // first write.
        throw DbError(e.text());
    }

    Table history(session, kHistory);
    const std::optional<Filter> ownStay = settledLineStay(session, line, lineId);
    if (ownStay) {
        history.setFilter(*ownStay);
        history.open();
    }
    // The table is opened only when there is a filter, so the test of ownStay has to come first.
    // Without a history row the line and the log are still written.
    const bool hasHistory = ownStay && history.first();
    // Without a history row the line's own end is the best record of it.
    const QDateTime oldEnd = hasHistory ? history.dateTime(kEndTime) : storedEnd.value_or(QDateTime());

    appendTimeLog(session, {order, room, line.text(kGuest), *oldStart, oldEnd, start, end, QStringLiteral("已退房间")},
                  remark, stamp);

    line.edit();
    line.set(checkIn ? kStartDate : kEndDate, typed->date);
    line.set(checkIn ? kStartTime : kEndTime, typed->time);
    // The quantity is kept twice, as text and as an amount; both are set from the same value so
    // they cannot drift apart.
    line.set(QStringLiteral("系统计时"), quantity.toGeneralText());
    line.set(QStringLiteral("在住时间"), quantity);
    line.post();

    if (hasHistory) {
        history.edit();
        // History holds the start as two texts but the end as one date-time. The start texts must
        // equal those just saved on the line, or settledLineStay would not find this row at the
        // next correction.
        if (checkIn) {
            history.set(kStartDate, typed->date);
            history.set(kStartTime, typed->time);
        } else {
            history.set(kEndTime, end);
        }
        history.post();
    }
    work.commit();
    return {StayTimeCorrectionResult::Outcome::Done,
            checkIn ? StayTimeMessage::kCheckInCorrected : StayTimeMessage::kCheckOutCorrected, quantity};
}

StayTimeCorrectionResult CorrectInHouseCheckIn(DbSession &session, qint64 roomId, const QString &dateText,
                                               const QString &timeText, const QString &remark,
                                               const CashStamp &stamp)
{
    UnitOfWork work(session);
    const std::optional<TypedDateTime> typed = readTyped(dateText, timeText);
    if (!typed)
        return badDateTime(work);

    // An unlocked read for the room and order that the locks need; the values to work with are
    // read again below.
    const Table before = openById(session, kInHouse, roomId);
    const qint64 order = before.integer(kOrder);
    const QString room = before.text(kStayRoom);
    LockOrder locks(session);
    locks.inHouseRooms({room});
    locks.history({order});
    for (const QString &lines : kStayLines)
        locks.otherRows(lines, kOrder, {order});
    Table stay = openById(session, kInHouse, roomId);
    const std::optional<QDateTime> oldStart = TextFormats::parseDateTime(stay.text(kStartDate), stay.text(kStartTime));
    if (!oldStart)
        return badDateTime(work);

    Table history(session, kHistory);
    // Searched with the start still stored, so this must run before the stay is edited.
    history.setFilter(
        OpenStayFilter(stay.integer(kOrder), stay.text(kStayRoom), stay.text(kStartDate), stay.text(kStartTime)));
    history.open();
    const bool hasHistory = history.first();
    // Without a history row the open mark stands in for the end, both in the period check and in
    // the log.
    const QDateTime end = hasHistory ? history.dateTime(kEndTime) : openStayMark();
    if (auto reversed = refusedPeriod(typed->value, end))
        return refused(work, *reversed);

    appendTimeLog(session,
                  {stay.integer(kOrder), stay.text(kStayRoom), stay.text(kGuest), *oldStart, end, typed->value, end,
                   QStringLiteral("在住房间")},
                  remark, stamp);

    // The stay's goods and damage lines are found by its start: they follow.
    for (const QString &lines : kStayLines) {
        // The multi-argument arg() fills each repeated marker, so %4 and %5 name the start columns
        // in SET and in WHERE alike. The first two bound values are the new start and the last two
        // the old one. That is why this runs before stay.set, which would replace the old texts.
        session.exec(QStringLiteral("UPDATE %1 SET %4 = ?, %5 = ? WHERE %2 = ? AND %3 = ? AND %4 = ? AND %5 = ?")
                         .arg(SqlTable(lines), SqlColumn(lines, kOrder), SqlColumn(lines, QStringLiteral("房间号")),
                              SqlColumn(lines, kStartDate), SqlColumn(lines, kStartTime)),
                     {typed->date, typed->time, stay.integer(kOrder), stay.text(kStayRoom), stay.text(kStartDate),
                      stay.text(kStartTime)});
    }
    stay.edit();
    stay.set(kStartDate, typed->date);
    stay.set(kStartTime, typed->time);
    stay.post();

    if (hasHistory) {
        history.edit();
        history.set(kStartDate, typed->date);
        history.set(kStartTime, typed->time);
        history.post();
    }
    work.commit();
    return {StayTimeCorrectionResult::Outcome::Done, StayTimeMessage::kCheckInCorrected, {}};
}
