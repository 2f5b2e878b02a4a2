/*
 * Pins down how a stay's start, end, price and billing mode become a quantity, a charge and the
 * charge one period ahead. Each table row turns into a RoomStay through stayFrom, and expectCases
 * passes it to ComputeRoomCharge under the default rules or under rules the row edits first. Many
 * rows come in pairs, one exactly at an hour or threshold and one a second past it, so a changed
 * comparison fails a named row. Further tables run in zones with clock changes, and the last test
 * covers stays that must be refused.
 */
#include "common/tests/support/local_time_zone.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/room_charge.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
Amount dec(const char *text)
{
    return *Amount::parse(QString::fromLatin1(text));
}

// One table row. Start and end hold date and time with one blank between them; amounts are texts,
// so a value such as 49.995 never passes through a double.
struct ChargeCase {
    const char *name;
    const char *mode;
    const char *start;        // 开房日期 开房时间
    const char *end;
    const char *price;
    const char *quantity;
    const char *charge;
    const char *next;
    // Left empty, the row runs under the defaults.
    std::function<void(BillingRules &)> rules = {};
};

RoomStay stayFrom(const ChargeCase &c)
{
    const QString start = QString::fromUtf8(c.start);
    // RoomStay keeps date and time apart, so the text is cut at the first blank: "2024-3-1
    // 14:00:00" gives "2024-3-1" and "14:00:00".
    const qsizetype blank = start.indexOf(QLatin1Char(' '));
    return {start.left(blank), start.mid(blank + 1), QString::fromUtf8(c.mode), dec(c.price)};
}

void expectCases(const std::vector<ChargeCase> &cases)
{
    for (const ChargeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so a rule edited by one case cannot reach the next.
        BillingRules rules;   // the design defaults: 6, 12, 18, 0.5, 0.5, 3, 1
        if (c.rules)
            c.rules(rules);
        const RoomCharge r = ComputeRoomCharge(stayFrom(c), *TextFormats::parseDateTime(QString::fromLatin1(c.end)), rules);
        EXPECT_EQ(r.quantity, dec(c.quantity)) << qPrintable(r.quantity.toGeneralText());
        EXPECT_EQ(r.charge, dec(c.charge)) << qPrintable(r.charge.toGeneralText());
        EXPECT_EQ(r.nextCharge, dec(c.next)) << qPrintable(r.nextCharge.toGeneralText());
    }
}

} // namespace

TEST(ComputeRoomCharge, DailyRuleAtEveryBoundary)
{
    // The expected quantities follow one sum: calendar days between the dates, plus 1 for a
    // check-in at or before the early hour, plus the day fraction for an end after noon or 1 for
    // an end after the late hour, raised to at least the day fraction. From 28 February 20:00 to 1
    // March 19:00 in a leap year that is 2 + 1 = 3 days: 300, and 400 with the next day. An end
    // before the start gives -1 and is raised to 0.5. Cents stay unrounded: 1.5 × 33.33 = 49.995.
    expectCases({
        // The worked example: check-in 14:00 on day 1.
        {"evening of day 1", "天", "2024-3-1 14:00:00", "2024-3-1 20:00:00", "100", "1", "100", "200"},
        {"morning of day 2", "天", "2024-3-1 14:00:00", "2024-3-2 11:00:00", "100", "1", "100", "200"},
        {"after noon of day 2", "天", "2024-3-1 14:00:00", "2024-3-2 13:00:00", "100", "1.5", "150", "250"},
        {"evening of day 2", "天", "2024-3-1 14:00:00", "2024-3-2 19:00:00", "100", "2", "200", "300"},
        // 时间一: at or before the hour counts the night before.
        {"check-in before early hour", "天", "2024-3-1 5:30:00", "2024-3-1 10:00:00", "100", "1", "100", "200"},
        {"check-in exactly at early hour", "天", "2024-3-1 6:00:00", "2024-3-1 10:00:00", "100", "1", "100", "200"},
        {"check-in a second after early hour", "天", "2024-3-1 6:00:01", "2024-3-1 10:00:00", "100", "0.5", "50", "150"},
        {"same morning raised to the minimum", "天", "2024-3-1 9:00:00", "2024-3-1 10:00:00", "100", "0.5", "50", "150"},
        // 时间二 and 时间三 against the end.
        {"end exactly at noon", "天", "2024-3-1 14:00:00", "2024-3-2 12:00:00", "100", "1", "100", "200"},
        {"end a second after noon", "天", "2024-3-1 14:00:00", "2024-3-2 12:00:01", "100", "1.5", "150", "250"},
        {"end exactly at late hour", "天", "2024-3-1 14:00:00", "2024-3-2 18:00:00", "100", "1.5", "150", "250"},
        {"end a second after late hour", "天", "2024-3-1 14:00:00", "2024-3-2 18:00:01", "100", "2", "200", "300"},
        // Calendar crossings.
        {"across midnight", "天", "2024-3-1 23:30:00", "2024-3-2 0:30:00", "100", "1", "100", "200"},
        {"across a month end", "天", "2024-1-31 14:00:00", "2024-2-1 11:00:00", "100", "1", "100", "200"},
        {"across a leap day", "天", "2024-2-28 20:00:00", "2024-3-1 19:00:00", "100", "3", "300", "400"},
        {"across a year end", "天", "2023-12-31 23:00:00", "2024-1-1 13:00:00", "100", "1.5", "150", "250"},
        {"price with cents", "天", "2024-3-1 14:00:00", "2024-3-2 13:00:00", "33.33", "1.5", "49.995", "83.325"},
        {"end before start", "天", "2024-3-2 14:00:00", "2024-3-1 14:00:00", "100", "0.5", "50", "150"},
        // Rule settings from the settings form.
        {"noon equal to late hour: no fraction at the hour", "天", "2024-3-1 14:00:00", "2024-3-2 12:00:00", "100", "1",
         "100", "200", [](BillingRules &r) { r.lateHour = 12; }},
        {"noon equal to late hour: full day after it", "天", "2024-3-1 14:00:00", "2024-3-2 12:00:01", "100", "2", "200",
         "300", [](BillingRules &r) { r.lateHour = 12; }},
        {"whole-day fraction: minimum one day", "天", "2024-3-1 9:00:00", "2024-3-1 10:00:00", "100", "1", "100", "200",
         [](BillingRules &r) { r.dayFraction = Amount::fromInt(1); }},
        {"whole-day fraction between the hours", "天", "2024-3-1 14:00:00", "2024-3-2 13:00:00", "100", "2", "200", "300",
         [](BillingRules &r) { r.dayFraction = Amount::fromInt(1); }},
        {"early hour 24 takes every check-in", "天", "2024-3-1 23:59:59", "2024-3-2 10:00:00", "100", "2", "200", "300",
         [](BillingRules &r) { r.earlyHour = 24; }},
        {"late hour 24 never adds the full day", "天", "2024-3-1 14:00:00", "2024-3-2 23:59:59", "100", "1.5", "150",
         "250", [](BillingRules &r) { r.lateHour = 24; }},
    });
}

TEST(ComputeRoomCharge, HourlyRuleAtEveryBoundary)
{
    // A remainder over the threshold counts as a full hour, one equal to it is dropped, and the
    // result is raised to the minimum hours: 22:00 to 3:45 is 5.75 hours, billed as 6 for 180. The
    // next charge adds one hour and is then raised to its own minimum, which leaves the current
    // charge alone: 4 × 30 = 120 becomes 200 under that rule, and a free room's 0 becomes the
    // default 1.
    expectCases({
        {"3 h 20 min", "小时", "2024-3-1 10:00:00", "2024-3-1 13:20:00", "30", "3", "90", "120"},
        {"3 h 31 min", "小时", "2024-3-1 10:00:00", "2024-3-1 13:31:00", "30", "4", "120", "150"},
        {"fraction equal to the threshold is dropped", "小时", "2024-3-1 10:00:00", "2024-3-1 13:30:00", "30", "3", "90", "120"},
        {"a second over the threshold", "小时", "2024-3-1 10:00:00", "2024-3-1 13:30:01", "30", "4", "120", "150"},
        {"under the minimum hours", "小时", "2024-3-1 10:00:00", "2024-3-1 11:40:00", "30", "3", "90", "120"},
        {"not started yet", "小时", "2024-3-1 10:00:00", "2024-3-1 10:00:00", "30", "3", "90", "120"},
        {"exactly the minimum", "小时", "2024-3-1 10:00:00", "2024-3-1 13:00:00", "30", "3", "90", "120"},
        {"across midnight", "小时", "2024-3-1 22:00:00", "2024-3-2 3:45:00", "30", "6", "180", "210"},
        {"across a leap-year month end", "小时", "2024-2-29 23:00:00", "2024-3-1 4:00:00", "30", "5", "150", "180"},
        {"over a month", "小时", "2024-1-31 12:00:00", "2024-2-1 12:10:00", "30", "24", "720", "750"},
        {"next period raised to its minimum, charge not", "小时", "2024-3-1 10:00:00", "2024-3-1 13:00:00", "30", "3",
         "90", "200", [](BillingRules &r) { r.hourlyMinimumNext = Amount::fromInt(200); }},
        {"free room still has a next-period minimum", "小时", "2024-3-1 10:00:00", "2024-3-1 14:00:00", "0", "4", "0", "1"},
        {"threshold of one hour never rounds up", "小时", "2024-3-1 10:00:00", "2024-3-1 13:59:59", "30", "3", "90", "120",
         [](BillingRules &r) { r.roundingHours = Amount::fromInt(1); }},
        {"small threshold", "小时", "2024-3-1 10:00:00", "2024-3-1 13:06:01", "30", "4", "120", "150",
         [](BillingRules &r) { r.roundingHours = *Amount::parse("0.1"); }},
        {"fractional minimum hours", "小时", "2024-3-1 10:00:00", "2024-3-1 10:30:00", "30", "1.5", "45", "75",
         [](BillingRules &r) { r.minimumHours = *Amount::parse("1.5"); }},
    });
}

// Captions are wall-clock times: a clock change in the local zone must not
// move a start or an end, nor add or drop an hour.
TEST(ComputeRoomCharge, DaylightSavingChangesNoCharge)
{
    {
        SCOPED_TRACE("America/New_York");
        // Scoped to the block, so this zone is gone before the next block sets its own.
        const LocalTimeZone zone("America/New_York");
        // By elapsed time the spring night would last 5 hours and the autumn night 7, yet 22:00 to
        // 4:00 bills 6 both times. A start of 2:30 does not exist on 10 March; moved to 3:30 it
        // would miss early hour 3 and cost half a day, not a whole one.
        expectCases({
            {"hourly start in the skipped hour", "小时", "2024-3-10 2:30:00", "2024-3-10 7:00:00", "30", "4", "120", "150"},
            {"hourly across the spring-forward night", "小时", "2024-3-9 22:00:00", "2024-3-10 4:00:00", "30", "6", "180",
             "210"},
            {"hourly across the fall-back night", "小时", "2024-11-2 22:00:00", "2024-11-3 4:00:00", "30", "6", "180", "210"},
            {"check-in in the skipped hour, before early hour 3", "天", "2024-3-10 2:30:00", "2024-3-10 11:00:00", "100",
             "1", "100", "200", [](BillingRules &r) { r.earlyHour = 3; }},
            {"end in the skipped hour, before late hour 3", "天", "2024-3-9 14:00:00", "2024-3-10 2:30:00", "100", "1.5",
             "150", "250", [](BillingRules &r) {
                 // These hours enclose the missing 2:30. Read as written, the end is past noon
                 // hour 2 only, which gives 1.5 days; moved to 3:30 it would pass late hour 3 too
                 // and give 2.
                 r.noonHour = 2;
                 r.lateHour = 3;
             }},
        });
    }
    {
        SCOPED_TRACE("Europe/Berlin");
        const LocalTimeZone zone("Europe/Berlin");
        // 2:15 to 6:00 is 3.75 written hours, billed as 4. A start moved to 3:15 would leave 2.75
        // and bill 3.
        expectCases({
            {"hourly start in the skipped hour", "小时", "2024-3-31 2:15:00", "2024-3-31 6:00:00", "30", "4", "120", "150"},
            {"daily across the fall-back night", "天", "2024-10-26 14:00:00", "2024-10-27 13:00:00", "100", "1.5", "150",
             "250"},
        });
    }
}

TEST(ComputeRoomCharge, RefusesStaysItCannotRead)
{
    const BillingRules rules;
    const QDateTime end(QDate(2024, 3, 1), QTime(12, 0));
    // Each stay has one fault and is otherwise readable: a date that does not exist, an empty
    // time, an unknown billing mode.
    for (const RoomStay &stay : {RoomStay{"2024-2-30", "10:00:00", "天", Amount::fromInt(100)},
                                 RoomStay{"2024-3-1", "", "小时", Amount::fromInt(30)},
                                 RoomStay{"2024-3-1", "10:00:00", "周", Amount::fromInt(100)}}) {
        SCOPED_TRACE(qPrintable(stay.startDate + " " + stay.startTime + " " + stay.billingMode));
        EXPECT_THROW(ComputeRoomCharge(stay, end, rules), StayDataError);
    }
}
