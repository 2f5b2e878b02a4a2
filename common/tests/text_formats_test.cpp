/*
 * Fixes the text forms of dates and times: the shown form without leading zeros and the stored
 * form with padded parts. The tests go from value to text and back, and also try texts that have
 * to be refused. The last one repeats the round trip in a time zone with clock changes, where
 * neither the texts nor the differences may shift.
 */
#include "common/tests/support/local_time_zone.h"
#include "common/text/text_formats.h"

#include <gtest/gtest.h>

using namespace TextFormats;

TEST(TextFormats, FormatsWithoutLeadingZeros)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 5, 7));
    EXPECT_EQ(shortDate(t.date()), "2024-3-5");
    EXPECT_EQ(longTime(t.time()), "9:05:07");
    EXPECT_EQ(monthKey(t.date()), "2024-3");
    EXPECT_EQ(dateTime(t), "2024-3-5 9:05:07");
    // The mark of an open stay is an ordinary date-time text, the last second of 2049, so it can
    // be formatted and parsed like any other.
    EXPECT_EQ(dateTime(QDateTime(QDate(2049, 12, 31), QTime(23, 59, 59))), kOpenStayMark);
}

TEST(TextFormats, ParsesWhatItFormatsAndRejectsTheRest)
{
    EXPECT_EQ(parseShortDate("2024-3-5"), QDate(2024, 3, 5));
    // Padded parts are accepted too; slashes and a day the month does not have are not.
    EXPECT_EQ(parseShortDate("2024-03-05"), QDate(2024, 3, 5));
    EXPECT_FALSE(parseShortDate(kNoDate));
    EXPECT_FALSE(parseShortDate("2024-2-30"));
    EXPECT_FALSE(parseShortDate("2024/3/5"));
    EXPECT_EQ(parseLongTime("9:05:07"), QTime(9, 5, 7));
    EXPECT_FALSE(parseLongTime("25:00:00"));
    EXPECT_EQ(parseDateTime(kOpenStayMark), naiveDateTime(QDate(2049, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(parseDateTime("2024-3-5", "23:00:01"), naiveDateTime(QDate(2024, 3, 5), QTime(23, 0, 1)));
    EXPECT_FALSE(parseDateTime("2024-3-5", " "));
}

TEST(TextFormats, StoredDateTimesRoundTrip)
{
    const QDateTime t = naiveDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(storedDateTime(t), "2026-01-02 03:04:05");
    EXPECT_EQ(parseStoredDateTime(storedDateTime(t)), t);
    EXPECT_EQ(parseStoredDateTime("2026-01-02T03:04:05.000"), t);
    // The stored form must be padded. A failure here is an invalid QDateTime, while parseDateTime
    // returns a result to test before it is dereferenced.
    EXPECT_FALSE(parseStoredDateTime("2026-1-2 3:04:05").isValid());
}

// Texts are wall-clock values: read back under a zone with clock changes they
// keep every hour, also one the zone skips or repeats.
TEST(TextFormats, DaylightSavingLeavesTextsAlone)
{
    const LocalTimeZone zone("America/New_York");
    const struct {
        const char *name;
        const char *shown;
        const char *stored;
    } cases[] = {
        {"skipped hour", "2024-3-10 2:30:00", "2024-03-10 02:30:00"},
        {"repeated hour", "2024-11-3 1:30:00", "2024-11-03 01:30:00"},
        {"open stay", "2049-12-31 23:59:59", "2049-12-31 23:59:59"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = parseDateTime(QString::fromLatin1(c.shown));
        ASSERT_TRUE(shown);
        EXPECT_EQ(dateTime(*shown), c.shown);
        EXPECT_EQ(storedDateTime(*shown), c.stored);
        const QDateTime stored = parseStoredDateTime(QString::fromLatin1(c.stored));
        EXPECT_EQ(dateTime(stored), c.shown);
        EXPECT_EQ(stored, *shown);
    }
    // Differences are wall-clock differences too.
    EXPECT_EQ(parseDateTime("2024-3-10 1:00:00")->secsTo(*parseDateTime("2024-3-10 4:00:00")), 3 * 3600);
    // From 0:00 to 3:00 on this day four real hours pass, because one is repeated; the wall clock
    // says three, 10800 seconds.
    EXPECT_EQ(parseDateTime("2024-11-3 0:00:00")->secsTo(parseStoredDateTime("2024-11-03 03:00:00")), 3 * 3600);
}
