/*
 * Checks the arithmetic and the database reads behind a check-in. The price and work list tests
 * run on plain values, while the counter and room tests each fill a fresh TestDatabase and read it
 * back through the functions under test. Amounts are written as text and parsed, so that fractions
 * such as 33.165 are compared exactly.
 */
#include "frontdesk/checkin/check_in_draft.h"

#include "common/db/counters.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/stay_values.h"

#include <gtest/gtest.h>

namespace {

// The text must be one that Amount::parse() accepts, because the result is dereferenced directly.
Amount Yuan(const char *text)
{
    return *Amount::parse(QString::fromLatin1(text));
}

TEST(CheckInPrice, DiscountGoesToTheWholeYuanHalvesToEven)
{
    const struct {
        const char *name;
        int rate;
        const char *base;
        const char *whole;
        const char *exact;
    } cases[] = {
        {"127.5 up to the even 128", 85, "150", "128", "127.5"},
        {"142.5 down to the even 142", 95, "150", "142", "142.5"},
        {"below the half", 33, "100.5", "33", "33.165"},
        {"full rate keeps the price", 100, "168", "168", "168"},
        {"zero rate", 0, "168", "0", "0"},
        {"above the price", 120, "99.99", "120", "119.988"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiscountedPrice(c.rate, Yuan(c.base)), Yuan(c.whole));
        EXPECT_EQ(ExactDiscountedPrice(c.rate, Yuan(c.base)), Yuan(c.exact));
    }
}

TEST(CheckInPrice, RateFromATypedPriceGoesToTheWholeNumberHalvesToEven)
{
    EXPECT_EQ(DiscountRateFor(Yuan("128"), Yuan("150")), 85);     // 85.33
    EXPECT_EQ(DiscountRateFor(Yuan("1"), Yuan("8")), 12);         // 12.5 to the even 12
    EXPECT_EQ(DiscountRateFor(Yuan("3"), Yuan("8")), 38);         // 37.5 to the even 38
    EXPECT_EQ(DiscountRateFor(Yuan("300"), Yuan("150")), 200);
    // A zero base price gives no rate at all instead of a division by zero.
    EXPECT_EQ(DiscountRateFor(Yuan("50"), Amount()), std::nullopt);
}

// Sets just what the proposal and the lookup by number need; room type and billing keep their
// defaults.
CheckInRoom Room(const QString &number, const char *price, int stay)
{
    CheckInRoom room;
    room.room = number;
    room.agreedPrice = Yuan(price);
    room.plannedStay = stay;
    return room;
}

TEST(CheckInWorkList, ProposalFollowsTheRoomsUnlessTheBillIsSigned)
{
    CheckInWorkList cash(Amount::fromInt(200));
    EXPECT_TRUE(cash.add(Room("101", "120", 2), StayValue::kCash));
    EXPECT_TRUE(cash.add(Room("102", "80", 1), StayValue::kCash));
    // The deposit of 200 plus 120 for two days and 80 for one makes 520. Taking the second room
    // off leaves 440, and row 5, which does not exist, changes nothing.
    EXPECT_EQ(cash.proposal(), Amount::fromInt(520));
    ASSERT_TRUE(cash.take(1, StayValue::kCash));
    EXPECT_EQ(cash.proposal(), Amount::fromInt(440));
    EXPECT_FALSE(cash.take(5, StayValue::kCash));
    EXPECT_EQ(cash.proposal(), Amount::fromInt(440));

    CheckInWorkList signedBill(Amount::fromInt(200));
    signedBill.add(Room("101", "120", 2), StayValue::kSigned);
    // A signed bill stays at the default deposit, whether rooms come or go.
    EXPECT_EQ(signedBill.proposal(), Amount::fromInt(200));
    signedBill.take(0, StayValue::kSigned);
    EXPECT_EQ(signedBill.proposal(), Amount::fromInt(200));
}

TEST(CheckInWorkList, TakesSevenRoomsAndNoMore)
{
    CheckInWorkList list;
    for (int i = 1; i <= kMaxCheckInRooms; ++i)
        EXPECT_TRUE(list.add(Room(QString::number(100 + i), "100", 1), StayValue::kCash)) << i;
    EXPECT_TRUE(list.isFull());
    // Kept to show that a refused eighth room changes neither the proposal nor the rooms.
    const Amount before = list.proposal();
    EXPECT_FALSE(list.add(Room("108", "100", 1), StayValue::kCash));
    EXPECT_EQ(list.rooms().size(), size_t(kMaxCheckInRooms));
    EXPECT_EQ(list.proposal(), before);
    EXPECT_FALSE(list.holds("108"));
}

qint64 Counter(TestDatabase &db)
{
    return Counters::Current(db.session(), "ywdbh", "业务单编号");
}

TEST(CheckInCounter, ACancelledFormUsesUpANumberOnlyWhenNumbersSkip)
{
    TestDatabase db;
    db.session().exec("UPDATE ywdbh SET \"默认押金\" = 200, \"业务单编号\" = 41");
    // Both passes share one database: the first moves the counter from 41 to 42 and the second
    // leaves it at 42, which is why `before` is read anew in each pass.
    for (const auto &[skip, usedUp] : {std::pair{QString("是"), true}, std::pair{QString("否"), false}}) {
        SCOPED_TRACE(skip.toStdString());
        db.session().exec("UPDATE ywdbh SET \"跳单\" = ?", {skip});
        const qint64 before = Counter(db);
        const CheckInCounter counter = ReadCheckInCounter(db.session());
        EXPECT_EQ(counter.nextOrder, before + 1);
        EXPECT_EQ(counter.defaultDeposit, Amount::fromInt(200));
        EXPECT_EQ(counter.skipsNumbers, usedUp);
        EXPECT_EQ(UseUpCancelledOrderNumber(db.session()), usedUp);
        EXPECT_EQ(Counter(db), before + (usedUp ? 1 : 0));
    }
}

TEST(CheckInRooms, ListsTheCleanRoomsInRoomOrderWithTheirPrices)
{
    TestDatabase db;
    // Room 203 is stored before 101, so the order checked below cannot come from the order of
    // insertion.
    AddRow(db.session(), "kfztk", {{"客房号", "203"}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean},
                                   {"房间单价", "150"}, {"钟点房价", "30.5"}, {"客房代码", "a203"}});
    AddRow(db.session(), "kfztk", {{"客房号", "101"}, {"房间类型", "单人间"}, {"客房状态", RoomState::kClean},
                                   {"房间单价", "98"}});
    AddRow(db.session(), "kfztk", {{"客房号", "102"}, {"客房状态", RoomState::kOccupied}});
    const std::vector<CleanRoom> rooms = ListCleanRooms(db.session());
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].room, "101");
    EXPECT_EQ(rooms[1].room, "203");
    EXPECT_EQ(rooms[1].code, "a203");
    EXPECT_EQ(rooms[1].price, Amount::fromInt(150));
    EXPECT_EQ(rooms[1].hourlyPrice, Yuan("30.5"));
    // The occupied room is missing from the clean list but its state can still be asked for; a
    // room number that does not exist gives an empty state.
    EXPECT_EQ(RoomStateNow(db.session(), "102"), RoomState::kOccupied);
    EXPECT_EQ(RoomStateNow(db.session(), "999"), QString());
}

} // namespace
