/*
 * Checks the two rules a room must pass before it is stored, without a database or a form.
 * PadRoomNumber brings the number to its stored width, and CheckRoom returns the first refusal,
 * with its message and the field to focus, or nothing if the room is acceptable. Lengths are
 * counted in GBK bytes, not in characters.
 */
#include "frontdesk/settings/room_settings.h"

#include "frontdesk/settings/tests/room_values.h"

#include <gtest/gtest.h>

TEST(PadRoomNumber, RightAlignsInNineGbkBytes)
{
    struct Case {
        const char *label;
        QString typed;
        QString stored;
    };
    // A Chinese character takes two bytes: 东楼101 is 4 + 3 = 7, so two blanks are put in front.
    // Outer blanks are dropped before padding, which makes padding a padded number harmless. Empty
    // input stays empty instead of turning into nine blanks.
    const Case cases[] = {
        {"one byte", "8", blanks(8) + "8"},
        {"three bytes", "101", blanks(6) + "101"},
        {"eight bytes", "12345678", blanks(1) + "12345678"},
        {"nine bytes as typed", "123456789", "123456789"},
        {"ten bytes as typed", "1234567890", "1234567890"},
        {"eleven bytes left unpadded", "12345678901", "12345678901"},
        {"Chinese counts two", "东楼101", blanks(2) + "东楼101"},
        {"four Chinese characters", "东楼一号", blanks(1) + "东楼一号"},
        {"five Chinese characters as typed", "东楼一号房", "东楼一号房"},
        {"already padded", blanks(6) + "101", blanks(6) + "101"},
        {"typed blanks dropped", " 101 ", blanks(6) + "101"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PadRoomNumber(c.typed), c.stored);
    }
}

TEST(CheckRoom, RefusesInTheOrderOfTheChecks)
{
    using namespace RoomSettingsMessages;
    // Lengths at the limits: 东楼一号房 is 10 bytes and fits, six characters make 12 and do not. For
    // the code, 1号楼 is 5 bytes and fits, 12号楼 is 6 and is refused.
    struct Case {
        const char *label;
        QString number;
        const char *day;
        const char *hour;
        QString code;
        QString type;
        std::optional<RoomRefusal> refusal;
    };
    // Each row also fails every check after its own.
    const Case cases[] = {
        {"number of eleven bytes", "12345678901", "-1", "-1", "123456", "", RoomRefusal{kNumberTooLong, RoomField::Number}},
        {"six Chinese characters", "东楼一号房间", "0", "0", "A", "标准间", RoomRefusal{kNumberTooLong, RoomField::Number}},
        {"negative day price", "", "-0.01", "-1", "123456", "", RoomRefusal{kDayPriceNegative, RoomField::DayPrice}},
        {"negative hourly price", "", "0", "-0.01", "123456", "", RoomRefusal{kHourPriceNegative, RoomField::HourPrice}},
        {"code of six bytes", "", "0", "0", "12号楼", "", RoomRefusal{kCodeTooLong, RoomField::Code}},
        {"empty number", "", "0", "0", "", "", RoomRefusal{kNumberEmpty, RoomField::Number}},
        {"number of blanks", "   ", "0", "0", "", "", RoomRefusal{kNumberEmpty, RoomField::Number}},
        {"no type", "101", "0", "0", "", "", RoomRefusal{kNoType, RoomField::Type}},
        {"empty code", "101", "0", "0", "", "标准间", RoomRefusal{kCodeEmpty, RoomField::Code}},
        {"code of blanks", "101", "0", "0", "  ", "标准间", RoomRefusal{kCodeEmpty, RoomField::Code}},
        {"longest number and code, zero prices", "东楼一号房", "0", "0", "1号楼", "标准间", std::nullopt},
        {"ten bytes", "1234567890", "168", "30", "12345", "标准间", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // State, card parameter and cleaning fee keep the defaults of RoomInput, so they play no
        // part in these cases.
        RoomInput room;
        room.number = c.number;
        room.dayPrice = yuan(c.day);
        room.hourPrice = yuan(c.hour);
        room.code = c.code;
        room.type = c.type;
        const std::optional<RoomRefusal> refusal = CheckRoom(room);
        EXPECT_EQ(refusal.has_value(), c.refusal.has_value());
        // Both must hold a value before either is dereferenced; a mismatch has already been
        // reported above.
        if (refusal && c.refusal) {
            EXPECT_EQ(refusal->message.toStdString(), c.refusal->message.toStdString());
            EXPECT_EQ(refusal->focus, c.refusal->focus);
        }
    }
}
