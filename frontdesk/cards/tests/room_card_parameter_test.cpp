/*
 * Checks two lookups used for guest cards: the card parameter of one room, and the rooms of one
 * order with their stay details. Each test fills its own TestDatabase, with rooms in kfztk and
 * stays in rzjl. The two lookups meet where a stay's room number leads to that room's parameter.
 */
#include "frontdesk/cards/issue_guest_card.h"

#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

TEST(RoomCardParameter, ReadsTheRoomsRowOrNothing)
{
    TestDatabase db;
    AddRow(db.session(), "kfztk", {{"客房号", "101"}, {"刷卡参数", "0A1B"}});
    AddRow(db.session(), "kfztk", {{"客房号", "102"}, {"刷卡参数", "0C2D"}});
    // 102 is asked first though 101 was added first, so a lookup that just took the first row
    // would fail here.
    EXPECT_EQ(RoomCardParameter(db.session(), "102"), std::optional<QString>("0C2D"));
    EXPECT_EQ(RoomCardParameter(db.session(), "101"), std::optional<QString>("0A1B"));
    EXPECT_EQ(RoomCardParameter(db.session(), "103"), std::nullopt);
    // A typed number reaches the database only as a bound value.
    EXPECT_EQ(RoomCardParameter(db.session(), "101' OR '1'='1"), std::nullopt);
}

TEST(OrderCardRooms, TheOrdersHistoryRowsInTableOrder)
{
    TestDatabase db;
    AddRow(db.session(), "kfztk", {{"客房号", "101"}, {"刷卡参数", "P101"}});
    AddRow(db.session(), "kfztk", {{"客房号", "205"}, {"刷卡参数", "P205"}});
    const auto stay = [&db](int order, const char *room, const char *time, const char *mode, int planned) {
        AddRow(db.session(), "rzjl", {{"业务单编号", order}, {"所开房间号", room}, {"开房日期", "2024-3-1"},
                                      {"开房时间", time}, {"计费方式", mode}, {"预住时间", planned}});
    };
    // Order 7 has a row of order 8 in between, and 205 comes before 101, so neither a missing
    // order filter nor a sort by room number would pass.
    stay(7, "205", "14:20:00", "天", 3);
    stay(8, "101", "15:00:00", "天", 1);
    stay(7, "101", "14:21:00", "小时", 4);
    stay(7, "309", "14:22:00", "天", 2);   // no longer among the rooms

    const std::vector<GuestCardRoom> rooms = OrderCardRooms(db.session(), 7);
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0].roomNumber, "205");
    EXPECT_EQ(rooms[0].startTime, "14:20:00");
    EXPECT_EQ(rooms[0].billingMode, "天");
    EXPECT_EQ(rooms[0].plannedStay, 3);
    EXPECT_EQ(rooms[0].cardParameter, std::optional<QString>("P205"));
    EXPECT_EQ(rooms[1].roomNumber, "101");
    EXPECT_EQ(rooms[1].startDate, "2024-3-1");
    EXPECT_EQ(rooms[1].billingMode, "小时");
    EXPECT_EQ(rooms[1].plannedStay, 4);
    EXPECT_EQ(rooms[1].cardParameter, std::optional<QString>("P101"));
    EXPECT_EQ(rooms[2].roomNumber, "309");
    // A stay whose room is gone from kfztk still yields an entry, only without a parameter.
    EXPECT_EQ(rooms[2].cardParameter, std::nullopt);
    EXPECT_TRUE(OrderCardRooms(db.session(), 9).empty());
}
