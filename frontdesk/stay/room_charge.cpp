/*
 * Works out what a stay costs up to a given end and what it would cost one unit later.
 * ComputeRoomCharge reads the stored start texts, then picks the hourly or the daily rule by
 * billing mode; both settle the billed quantity first and multiply by the price afterwards.
 * LoadBillingRules supplies the limits they use.
 */
#include "frontdesk/stay/room_charge.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/stay_values.h"

namespace {

constexpr qint64 kSecondsPerHour = 3600;
constexpr qint64 kSecondsPerDay = 86400;

// An hour boundary as seconds since midnight; 24 is the end of the day.
qint64 boundary(int hour)
{
    // Hour 24 gives 86400, which no time of day reaches, so a lateHour of 24 never adds the full
    // extra day.
    return qint64(hour) * kSecondsPerHour;
}

qint64 secondsOfDay(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 1000;
}

// A wall-clock moment: date and time apart, so no step looks at a time zone.
struct WallClock {
    QDate date;
    QTime time;
};

// With the default rules, 10:00 to 14:30 bills 4 hours, since a remainder equal to roundingHours
// is dropped; 14:31 bills 5. Anything below minimumHours, also an end before the start, bills the
// minimum.
RoomCharge hourlyCharge(const WallClock &start, const WallClock &end, const RoomStay &stay, const BillingRules &rules)
{
    const qint64 seconds =
        start.date.daysTo(end.date) * kSecondsPerDay + secondsOfDay(end.time) - secondsOfDay(start.time);
    const qint64 whole = seconds / kSecondsPerHour;        // truncates toward zero
    const qint64 remainder = seconds % kSecondsPerHour;
    // fraction > 取舍时数, compared exactly: remainder / 3600 > units / 10000.
    Amount billed = Amount::fromInt(whole);
    if (qint64(remainder) * Amount::kUnit > rules.roundingHours.units() * kSecondsPerHour)
        billed += Amount::fromInt(1);
    if (billed < rules.minimumHours)
        billed = rules.minimumHours;

    RoomCharge result;
    result.quantity = billed;
    result.charge = stay.price.times(billed);
    result.nextCharge = stay.price.times(billed + Amount::fromInt(1));
    // The floor applies to the next charge only; the current charge may lie below it.
    if (result.nextCharge < rules.hourlyMinimumNext)
        result.nextCharge = rules.hourlyMinimumNext;
    return result;
}

// Counts midnights passed, then adjusts for both ends. With the default rules, a start at 5:00 and
// an end at 13:00 the next day give 1 + 1 + 0.5 = 2.5 days. A start at exactly 6:00:00 still adds
// a day.
RoomCharge dailyCharge(const WallClock &start, const WallClock &end, const RoomStay &stay, const BillingRules &rules)
{
    Amount days = Amount::fromInt(start.date.daysTo(end.date));
    if (boundary(rules.earlyHour) >= secondsOfDay(start.time))
        days += Amount::fromInt(1);
    const qint64 endSeconds = secondsOfDay(end.time);
    // An end at exactly 12:00:00 adds nothing, and one at exactly 18:00:00 still adds only the
    // fraction.
    if (boundary(rules.noonHour) < endSeconds && endSeconds <= boundary(rules.lateHour))
        days += rules.dayFraction;
    if (endSeconds > boundary(rules.lateHour))
        days += Amount::fromInt(1);
    // A stay from 9:00 to 11:00 on one day counts 0 days so far and is billed the fraction.
    if (days < rules.dayFraction)
        days = rules.dayFraction;

    RoomCharge result;
    result.quantity = days;
    result.charge = stay.price.times(days);
    result.nextCharge = stay.price.times(days + Amount::fromInt(1));
    return result;
}

} // namespace

RoomCharge ComputeRoomCharge(const RoomStay &stay, const QDateTime &end, const BillingRules &rules)
{
    const auto startDate = TextFormats::parseShortDate(stay.startDate);
    const auto startTime = TextFormats::parseLongTime(stay.startTime);
    if (!startDate || !startTime)
        throw StayDataError(QStringLiteral("开房时间无法识别: %1 %2").arg(stay.startDate, stay.startTime));
    if (!end.isValid())
        throw StayDataError(QStringLiteral("计费截止时间无效"));
    const WallClock from{*startDate, *startTime};
    const WallClock to{end.date(), end.time()};
    if (stay.billingMode == StayValue::kHourly)
        return hourlyCharge(from, to, stay, rules);
    if (stay.billingMode == StayValue::kDaily)
        return dailyCharge(from, to, stay, rules);
    // An unknown mode throws, so no stay is priced by a guessed rule.
    throw StayDataError(QStringLiteral("未知的计费方式: %1").arg(stay.billingMode));
}

// The defaults in BillingRules are no fallback: an empty table throws, and a row overwrites every
// field.
BillingRules LoadBillingRules(DbSession &session)
{
    Table t(session, QStringLiteral("ywdbh"));
    t.open();
    if (!t.first())
        throw DbError(QStringLiteral("表 ywdbh 没有计费参数"));
    BillingRules rules;
    rules.earlyHour = int(t.integer(QStringLiteral("时间一")));
    rules.noonHour = int(t.integer(QStringLiteral("时间二")));
    rules.lateHour = int(t.integer(QStringLiteral("时间三")));
    rules.dayFraction = t.amount(QStringLiteral("计费天数"));
    rules.roundingHours = t.amount(QStringLiteral("取舍时数"));
    rules.minimumHours = t.amount(QStringLiteral("最低时数"));
    rules.hourlyMinimumNext = Amount::fromInt(t.integer(QStringLiteral("钟点最低房费")));
    return rules;
}
