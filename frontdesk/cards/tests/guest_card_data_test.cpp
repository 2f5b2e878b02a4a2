/*
 * Checks BuildGuestCardData with two tables of cases: starts and modes it must turn into a card,
 * and ones it must refuse. Each row runs under SCOPED_TRACE, so a failure names the row's label.
 */
#include "frontdesk/cards/guest_card_data.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(GuestCardData, ValidityWindowAndText)
{
    struct Case {
        const char *label;
        QString date, time, mode;
        // Days where mode is 天, hours where it is 小时.
        int planned;
        QString parameter;
        QString text, endDate, endTime;
    };
    // The first text reads as 11, 00000009, from 03-01-24-05:30, to 03-01-24-12:00, parameter A1,
    // then 000, with nothing between the parts. In the thirty-hour row, 22:30 on the 1st plus 30
    // hours gives 4:30 on the 3rd.
    const Case cases[] = {
        {"daily before six ends the same day", "2024-3-1", "5:30:00", "天", 1, "A1",
         "110000000903-01-24-05:3003-01-24-12:00A1000", "2024-3-1", "12:00:00"},
        {"daily at six ends the next day", "2024-3-1", "6:00:00", "天", 1, "A1",
         "110000000903-01-24-06:0003-02-24-12:00A1000", "2024-3-2", "12:00:00"},
        {"daily a second before six", "2024-3-1", "5:59:59", "天", 2, "",
         "110000000903-01-24-05:5903-02-24-12:00000", "2024-3-2", "12:00:00"},
        {"daily three days, fields in order", "2024-3-1", "14:20:00", "天", 3, "0102030405",
         "110000000903-01-24-14:2003-04-24-12:000102030405000", "2024-3-4", "12:00:00"},
        {"daily over a leap day and the year's end", "2024-12-30", "23:00:00", "天", 3, "7",
         "110000000912-30-24-23:0001-02-25-12:007000", "2025-1-2", "12:00:00"},
        {"hourly over midnight", "2024-3-1", "22:30:00", "小时", 4, "9",
         "110000000903-01-24-22:3003-02-24-02:309000", "2024-3-2", "2:30:00"},
        {"hourly thirty hours", "2024-3-1", "22:30:00", "小时", 30, "9",
         "110000000903-01-24-22:3003-03-24-04:309000", "2024-3-3", "4:30:00"},
        {"hourly seconds kept in the shown time only", "2024-2-28", "23:15:42", "小时", 1, "",
         "110000000902-28-24-23:1502-29-24-00:15000", "2024-2-29", "0:15:42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const GuestCardData card = BuildGuestCardData(c.date, c.time, c.mode, c.planned, c.parameter);
        // The three are compared apart because their formats differ: the text has padded two-digit
        // fields and no seconds, the shown date and time have seconds and no padding.
        EXPECT_EQ(card.text, c.text);
        EXPECT_EQ(card.endDate, c.endDate);
        EXPECT_EQ(card.endTime, c.endTime);
    }
}

TEST(GuestCardData, UnreadableStartOrModeIsRefused)
{
    struct Case {
        const char *label;
        QString date, time, mode;
    };
    // The first two rows carry a valid mode, so the start must cause the throw; the third has a
    // valid start and falls through to the last branch.
    const Case cases[] = {
        {"no date", " ", "12:00:00", "天"},
        {"no time", "2024-3-1", "", "天"},
        {"unknown billing mode", "2024-3-1", "12:00:00", "月"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(BuildGuestCardData(c.date, c.time, c.mode, 1, "1"), std::invalid_argument);
    }
}
