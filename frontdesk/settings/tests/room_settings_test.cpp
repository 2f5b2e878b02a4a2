/*
 * Checks how rooms and room types are saved and deleted, against a test database, by comparing the
 * returned results with what the tables then hold. Most room tests start from one valid input and
 * change what they need. Stored room numbers are padded with blanks, so lookups build the padded
 * form while the saves mostly take the number as typed. Later tests force a failure inside a save
 * or delete, or let two desks store one number or name at once, and expect rows and counts to stay
 * consistent.
 */
#include "frontdesk/settings/room_settings.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "frontdesk/board/recount_room_states.h"
#include "frontdesk/desk/tests/board_rooms.h"
#include "frontdesk/settings/tests/room_values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace RoomSettingsMessages;

namespace {

// Fills in enough for a save to be accepted, so a test can change one field and know that a
// refusal comes from that change. The number is passed on as typed, without padding.
RoomInput room(const QString &number, const QString &state = RoomState::kClean)
{
    RoomInput r;
    r.number = number;
    r.type = QStringLiteral("标准间");
    r.dayPrice = yuan("168");
    r.hourPrice = yuan("30");
    r.state = state;
    r.code = QStringLiteral("A1");
    r.cardParameter = QStringLiteral("0101");
    r.cleaningPay = yuan("5.5");
    return r;
}

// A stand-in for the drawn pictures, telling the states apart.
QByteArray picture(const QString &state)
{
    return QByteArray("png:") + state.toUtf8();
}

struct StoredRoom {
    QString type;
    Amount day;
    Amount hour;
    QString longDistance;
    QString shortfall;
    QString code;
    QString state;
    QString cardParameter;
    Amount cleaningPay;
    QByteArray picture;
};

// Reads the row by plain SQL, so a check does not depend on the code under test. The number must
// be in its stored form: "101" is found only as six blanks and "101". Gives nullopt when there is
// no such row.
std::optional<StoredRoom> stored(DbSession &s, const QString &number)
{
    QSqlQuery q = s.exec(QStringLiteral("SELECT \"房间类型\", \"房间单价\", \"钟点房价\", \"长途开通\", \"费用不足\", \"客房代码\", "
                                        "\"客房状态\", \"刷卡参数\", \"保洁工费\", \"客房状态图\" FROM \"kfztk\" WHERE \"客房号\" = ?"),
                         {number});
    if (!s.next(q))
        return std::nullopt;
    // Values 0 to 9 match the SELECT list and the fields of StoredRoom by position. Neighbouring
    // strings would still compile if a column were moved in only one of the places.
    StoredRoom r{q.value(0).toString(), Amount::fromVariant(q.value(1)), Amount::fromVariant(q.value(2)),
                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                 q.value(7).toString(), Amount::fromVariant(q.value(8)), q.value(9).toByteArray()};
    q.finish();
    return r;
}

// Sorted by the database, not here, so a comparison with a literal list also checks how padded
// numbers sort.
QStringList roomNumbers(DbSession &s)
{
    QStringList numbers;
    QSqlQuery q = s.exec(QStringLiteral("SELECT \"客房号\" FROM \"kfztk\" ORDER BY \"客房号\""));
    while (s.next(q))
        numbers << q.value(0).toString();
    return numbers;
}

} // namespace

// Numbers are padded on the left to nine bytes, counting a Chinese character as two: "8" gets
// eight blanks, "101" six, and "东楼101" two, since 2 x 2 + 3 = 7. A blank sorts before a digit, so
// text order follows numeric order, 8 before 12 before 101, although the rooms are added in
// another order.
TEST(SaveRoom, StoresThePaddedNumberInBoardOrder)
{
    TestDatabase db;
    const QString typed[] = {"101", "8", "123456789", "东楼101", "12"};
    for (const QString &number : typed) {
        const RoomSaveResult result = SaveRoom(db.session(), room(number), picture);
        SCOPED_TRACE(number.toStdString());
        EXPECT_FALSE(result.refusal);
        EXPECT_TRUE(result.added);
        EXPECT_EQ(result.number, PadRoomNumber(number));
    }
    EXPECT_EQ(roomNumbers(db.session()),
              QStringList({blanks(8) + "8", blanks(7) + "12", blanks(6) + "101", blanks(2) + "东楼101", "123456789"}));
    // The form's listing, in the same order.
    Table listed = OpenRooms(db.session(), {"客房号", "客房代码"});
    QStringList listedNumbers;
    for (listed.first(); !listed.atEnd(); listed.next()) {
        listedNumbers << listed.text("客房号");
        EXPECT_EQ(listed.text("客房代码"), "A1");
    }
    EXPECT_EQ(listedNumbers, roomNumbers(db.session()));

    const std::optional<StoredRoom> r = stored(db.session(), blanks(6) + "101");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, "标准间");
    EXPECT_EQ(r->day, yuan("168"));
    EXPECT_EQ(r->hour, yuan("30"));
    // room() sets neither flag, yet a new room is expected to have both at 否.
    EXPECT_EQ(r->longDistance, "否");
    EXPECT_EQ(r->shortfall, "否");
    EXPECT_EQ(r->code, "A1");
    EXPECT_EQ(r->state, "清洁");
    EXPECT_EQ(r->cardParameter, "0101");
    EXPECT_EQ(r->cleaningPay, yuan("5.5"));
    EXPECT_EQ(r->picture, picture("清洁"));
}

// The eleven-byte number comes back as typed, while the numbers that fit come back padded even
// though the price or the type was refused. One database serves all the cases, so the table has to
// be empty after each of them.
TEST(SaveRoom, RefusedSaveWritesNothingAndReturnsTheNumberAsTheFieldShowsIt)
{
    struct Case {
        const char *label;
        RoomInput input;
        QString message;
        QString number;
    };
    RoomInput tooLong = room("12345678901");
    RoomInput negative = room("8");
    negative.dayPrice = yuan("-1");
    RoomInput noType = room("101");
    noType.type.clear();
    const Case cases[] = {
        {"eleven bytes, unpadded", tooLong, kNumberTooLong, "12345678901"},
        {"negative price, padded", negative, kDayPriceNegative, blanks(8) + "8"},
        {"no type, padded", noType, kNoType, blanks(6) + "101"},
    };
    TestDatabase db;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const RoomSaveResult result = SaveRoom(db.session(), c.input, picture);
        ASSERT_TRUE(result.refusal);
        EXPECT_EQ(result.refusal->message, c.message);
        EXPECT_EQ(result.number, c.number);
        EXPECT_TRUE(roomNumbers(db.session()).isEmpty());
    }
}

// The two prices and the cleaning fee of a room already stored, changed to
// -1, 0, the largest amount and a fen beyond: a refusal names the field and
// leaves the stored room as it was.
TEST(SaveRoom, PricesAndCleaningFeeWithinTheirBounds)
{
    // Each case picks one amount by pointer to member, so the same body tests all three fields.
    // When refusal is empty, focus keeps its default and is not compared.
    struct Case {
        const char *label;
        Amount RoomInput::*field;
        const char *value;
        QString refusal;   // empty: stored
        RoomField focus = RoomField::Number;
    };
    // The upper bound is 99999999.99 and one fen more is 100000000, so the last two values for
    // each field lie on either side of it. Zero is accepted for all three amounts.
    const Case cases[] = {
        {"day price -1", &RoomInput::dayPrice, "-1", kDayPriceNegative, RoomField::DayPrice},
        {"day price 0", &RoomInput::dayPrice, "0", {}},
        {"day price largest", &RoomInput::dayPrice, "99999999.99", {}},
        {"day price beyond", &RoomInput::dayPrice, "100000000", "客房单价(元/天)不能大于99999999.99!",
         RoomField::DayPrice},
        {"hourly price -1", &RoomInput::hourPrice, "-1", kHourPriceNegative, RoomField::HourPrice},
        {"hourly price 0", &RoomInput::hourPrice, "0", {}},
        {"hourly price largest", &RoomInput::hourPrice, "99999999.99", {}},
        {"hourly price beyond", &RoomInput::hourPrice, "100000000", "客房单价(元/小时)不能大于99999999.99!",
         RoomField::HourPrice},
        {"cleaning fee -1", &RoomInput::cleaningPay, "-1", "保洁工费不能为负数!", RoomField::CleaningPay},
        {"cleaning fee 0", &RoomInput::cleaningPay, "0", {}},
        {"cleaning fee largest", &RoomInput::cleaningPay, "99999999.99", {}},
        {"cleaning fee beyond", &RoomInput::cleaningPay, "100000000", "保洁工费不能大于99999999.99!",
         RoomField::CleaningPay},
    };
    const QString number = blanks(6) + "101";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh database per case, so the room holds 168, 30 and 5.5 before the change and no
        // earlier case can affect the result.
        TestDatabase db;
        ASSERT_FALSE(SaveRoom(db.session(), room("101"), picture).refusal);
        RoomInput changed = room("101");
        changed.*c.field = yuan(c.value);
        const RoomSaveResult result = SaveRoom(db.session(), changed, picture);
        const std::optional<StoredRoom> r = stored(db.session(), number);
        ASSERT_TRUE(r);
        if (!c.refusal.isEmpty()) {
            ASSERT_TRUE(result.refusal);
            EXPECT_EQ(result.refusal->message, c.refusal);
            EXPECT_EQ(result.refusal->focus, c.focus);
            EXPECT_EQ(r->day, yuan("168"));
            EXPECT_EQ(r->hour, yuan("30"));
            EXPECT_EQ(r->cleaningPay, yuan("5.5"));
        } else {
            // The streamed text is evaluated only when the check fails, which is when refusal
            // holds a value, so an empty optional is not dereferenced.
            EXPECT_FALSE(result.refusal) << result.refusal->message.toStdString();
            // Picks the stored amount that belongs to the field under test. The name hides the
            // function stored() for the rest of this block; the row is already in r.
            const Amount stored = c.field == &RoomInput::dayPrice    ? r->day
                                  : c.field == &RoomInput::hourPrice ? r->hour
                                                                     : r->cleaningPay;
            EXPECT_EQ(stored, yuan(c.value));
        }
    }
}

// The number " 101" with one leading blank pads to the same stored key as "101", so the save finds
// the room and changes it: added is false and the table still holds one row.
TEST(SaveRoom, ExistingNumberChangesThatRoomAndResetsItsFlags)
{
    TestDatabase db;
    ASSERT_FALSE(SaveRoom(db.session(), room("101"), picture).refusal);
    // Sets both flags directly to 是. Without this, the 否 expected below would also hold for a save
    // that never touched them.
    db.session().exec(QStringLiteral("UPDATE \"kfztk\" SET \"长途开通\" = '是', \"费用不足\" = '是'"));

    RoomInput changed = room(" 101");
    changed.type = QStringLiteral("豪华间");
    changed.dayPrice = yuan("288.5");
    changed.hourPrice = yuan("0");
    changed.state = RoomState::kRepair;
    changed.code = QStringLiteral("B2");
    changed.cardParameter = QStringLiteral("0202");
    changed.cleaningPay = yuan("8");
    const RoomSaveResult result = SaveRoom(db.session(), changed, picture);

    EXPECT_FALSE(result.refusal);
    EXPECT_FALSE(result.added);
    EXPECT_EQ(result.keptMessage, "");
    EXPECT_EQ(result.state, "维修中");
    EXPECT_EQ(roomNumbers(db.session()), QStringList({blanks(6) + "101"}));
    const std::optional<StoredRoom> r = stored(db.session(), blanks(6) + "101");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, "豪华间");
    EXPECT_EQ(r->day, yuan("288.5"));
    EXPECT_EQ(r->hour, Amount());
    EXPECT_EQ(r->longDistance, "否");
    EXPECT_EQ(r->shortfall, "否");
    EXPECT_EQ(r->code, "B2");
    EXPECT_EQ(r->state, "维修中");
    EXPECT_EQ(r->cardParameter, "0202");
    EXPECT_EQ(r->cleaningPay, yuan("8"));
    EXPECT_EQ(r->picture, picture("维修中"));
}

// The second save passes no picture source. The state moves on to 清扫中 while the picture keeps the
// bytes drawn for 清洁, so a caller that wants the two to match has to pass a source.
TEST(SaveRoom, WithoutPicturesTheStoredPictureStays)
{
    TestDatabase db;
    ASSERT_FALSE(SaveRoom(db.session(), room("101"), picture).refusal);
    ASSERT_FALSE(SaveRoom(db.session(), room("101", RoomState::kBeingCleaned)).refusal);
    EXPECT_EQ(stored(db.session(), blanks(6) + "101")->state, "清扫中");
    EXPECT_EQ(stored(db.session(), blanks(6) + "101")->picture, picture("清洁"));
}

TEST(SaveRoom, SavesAndDeletesKeepTheStateCountsRight)
{
    TestDatabase db;
    struct Step {
        const char *label;
        std::function<void(DbSession &)> run;
        RoomStateCounts counts;   // being cleaned, clean, repair, occupied
    };
    // The steps share one database and build on each other, so their order matters. Moving 101
    // from clean to being cleaned lowers one count and raises another: {0, 1, 1, 0} becomes {1, 0,
    // 1, 0}. Deleting 102 then takes the repair count back to 0.
    const Step steps[] = {
        {"add a clean room", [](DbSession &s) { SaveRoom(s, room("101")); }, {0, 1, 0, 0}},
        {"add a room under repair", [](DbSession &s) { SaveRoom(s, room("102", RoomState::kRepair)); }, {0, 1, 1, 0}},
        {"change one to being cleaned", [](DbSession &s) { SaveRoom(s, room("101", RoomState::kBeingCleaned)); }, {1, 0, 1, 0}},
        {"delete one", [](DbSession &s) { DeleteRoom(s, blanks(6) + "102"); }, {1, 0, 0, 0}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label);
        step.run(db.session());
        EXPECT_EQ(ReadRoomStateCounts(db.session()), step.counts);
    }
}

// A room in use keeps its state through a save and cannot be deleted: one
// with an in-house guest, and one a check-in form holds on some desk.
TEST(SaveRoom, ARoomInUseKeepsItsStateAndCannotBeDeleted)
{
    struct Case {
        const char *label;
        QString state;          // the room's state while in use
        QString kept;           // the save's message
        QString refused;        // the delete's message
        RoomStateCounts counts; // being cleaned, clean, repair, occupied
    };
    // The held case expects four zeros, because 开房中 is not one of the four counted states.
    const Case cases[] = {
        {"in-house guest", RoomState::kOccupied, kGuestKeepsOccupied, kGuestRefusesDelete, {0, 0, 0, 1}},
        {"held by a check-in form", RoomState::kHeld, kHeldKeepsState, kHeldRefusesDelete, {0, 0, 0, 0}},
    };
    const QString number = blanks(6) + "101";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        if (c.state == RoomState::kOccupied)
            AddInHouseOrder(db.session(), 10001, "张三", "现金", "500", {number});
        else
            AddRoom(db.session(), number, c.state);
        RecountRoomStates(db.session());

        // Asking for clean is not refused: the save goes through, keeps the state in use and
        // reports that in keptMessage.
        const RoomSaveResult saved = SaveRoom(db.session(), room("101", RoomState::kClean), picture);
        EXPECT_FALSE(saved.refusal);
        EXPECT_FALSE(saved.added);
        EXPECT_EQ(saved.keptMessage, c.kept);
        EXPECT_EQ(saved.state, c.state);
        EXPECT_EQ(stored(db.session(), number)->state, c.state);
        // The picture belongs to the state that was kept, not to the clean state asked for.
        EXPECT_EQ(stored(db.session(), number)->picture, picture(c.state));
        EXPECT_EQ(stored(db.session(), number)->code, "A1");   // the rest is saved
        EXPECT_EQ(ReadRoomStateCounts(db.session()), c.counts);

        // Saving it in the state it is in is no news.
        EXPECT_EQ(SaveRoom(db.session(), room("101", c.state), picture).keptMessage, "");

        // A message means the delete was refused; nullopt means the room is no longer there, which
        // is also the answer for a room already gone.
        EXPECT_EQ(DeleteRoom(db.session(), number), std::optional<QString>(c.refused));
        EXPECT_EQ(roomNumbers(db.session()), QStringList({number}));

        // Once the guest has left, or the check-in form let the room go, it goes.
        db.session().exec(QStringLiteral("DELETE FROM \"krrzk\""));
        // For the guest case, emptying krrzk is enough although the room's state is not touched
        // here: the stay is what blocks the delete. A held room is blocked by its state, so that
        // has to change first.
        if (c.state == RoomState::kHeld)
            SetRoomState(db.session(), number, RoomState::kClean);
        EXPECT_EQ(DeleteRoom(db.session(), number), std::nullopt);
        EXPECT_TRUE(roomNumbers(db.session()).isEmpty());
        EXPECT_EQ(DeleteRoom(db.session(), number), std::nullopt);   // gone already
    }
}

// The room and the counts per state are written together: a failure in the
// recount leaves the room as it was.
TEST(SaveRoom, AFailureInsideASaveOrDeleteLeavesRoomsAndCountsAsBefore)
{
    const struct {
        const char *name;
        std::function<void(DbSession &)> step;
    } cases[] = {
        {"add", [](DbSession &s) { SaveRoom(s, room("102")); }},
        {"change", [](DbSession &s) { SaveRoom(s, room("101", RoomState::kRepair)); }},
        {"delete", [](DbSession &s) { DeleteRoom(s, blanks(6) + "101"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        ASSERT_FALSE(SaveRoom(db.session(), room("101")).refusal);
        const QStringList tables = {"kfztk", "kfztktj"};
        std::vector<QStringList> before;
        for (const QString &t : tables)
            before.push_back(TableRowsAsText(db.session(), t));

        // Set up only after the first save and the copies in before, because that save has to
        // update kfztktj itself.
        FailEvery(db, "kfztktj", "UPDATE");
        EXPECT_THROW(c.step(db.session()), DbError);
        // A depth of 0 shows that the failed step closed its transaction; one left open would take
        // in whatever the session runs next.
        EXPECT_EQ(db.session().transactionDepth(), 0);
        for (int i = 0; i < tables.size(); ++i) {
            SCOPED_TRACE(tables[i].toStdString());
            EXPECT_EQ(TableRowsAsText(db.session(), tables[i]), before[size_t(i)]);
        }
    }
}

// Both desks add room 101 at once: one row, and the other desk is told.
TEST(SaveRoom, TwoDesksAddingOneNumberAtOnceStoreOneRoom)
{
    TestDatabase db;
    const std::array<std::string, 2> errors =
        RunTwoDesksAtOnce(db, [](int desk, DbSession &s) {
            RoomInput r = room("101");
            r.code = desk == 0 ? QStringLiteral("A") : QStringLiteral("B");
            SaveRoom(s, r);
        });
    EXPECT_EQ(roomNumbers(db.session()), QStringList({blanks(6) + "101"}));
    // Either the second desk changed the first one's row or was refused.
    EXPECT_TRUE(errors[0].empty() || errors[1].empty());
    // One clean room whichever desk came first, so the second save did not count the room twice.
    EXPECT_EQ(ReadRoomStateCounts(db.session()), (RoomStateCounts{0, 1, 0, 0}));
}

// Names are trimmed, must not be empty and may take twelve bytes, a Chinese character counting as
// two: the six characters of 豪华商务大床 make 12 and pass, while 1234567890123 makes 13 and is refused.
// A name already stored changes that type instead of adding one. The cases share one database, so
// the "same name" cases depend on the earlier ones that add it.
TEST(SaveRoomType, ChecksTheNameThenAddsOrChanges)
{
    struct Case {
        const char *label;
        QString name;
        const char *day;
        const char *hour;
        QString message;
    };
    const Case cases[] = {
        {"empty", "", "100", "20", kTypeEmpty},
        {"blanks", "   ", "100", "20", kTypeEmpty},
        {"seven Chinese characters", "豪华商务大床房间", "100", "20", kTypeTooLong},
        {"thirteen bytes", "1234567890123", "100", "20", kTypeTooLong},
        {"six Chinese characters", "豪华商务大床", "100", "20", kTypeAdded},
        {"twelve bytes", "DeluxeTwin12", "100", "20", kTypeAdded},
        {"negative day price", "特价房", "-10", "20", "单价(元/天)不能为负数!"},
        {"negative hour price", "特价房", "10", "-0.01", "单价(元/小时)不能为负数!"},
        {"day price beyond the largest", "特价房", "100000000", "20", "单价(元/天)不能大于99999999.99!"},
        {"free and the largest", "特价房", "0", "99999999.99", kTypeAdded},
        {"same name again", "豪华商务大床", "388", "48", kTypeChanged},
        {"same name with blanks", " 特价房 ", "0", "0", kTypeChanged},
        {"a change to a negative price", "豪华商务大床", "-1", "48", "单价(元/天)不能为负数!"},
    };
    TestDatabase db;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The id is 0 each time, even for a change: the existing type is found by its name.
        const RoomTypeSaveResult result = SaveRoomType(db.session(), {0, c.name, yuan(c.day), yuan(c.hour)});
        EXPECT_EQ(result.message, c.message);
        // Both flags follow from the message: added and changed are the two accepted outcomes, and
        // anything else is a refusal.
        EXPECT_EQ(result.refused, c.message != kTypeAdded && c.message != kTypeChanged);
        EXPECT_EQ(result.added, c.message == kTypeAdded);
    }
    const std::vector<RoomType> types = ListRoomTypes(db.session());
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].name, "豪华商务大床");
    // 388 comes from the accepted change; the later attempt with -1 left it alone.
    EXPECT_EQ(types[0].dayPrice, yuan("388"));
    EXPECT_EQ(types[0].hourPrice, yuan("48"));
    EXPECT_EQ(types[1].name, "DeluxeTwin12");
    EXPECT_EQ(types[2].name, "特价房");
    EXPECT_EQ(types[2].dayPrice, Amount());

    EXPECT_TRUE(DeleteRoomType(db.session(), types[1].id));
    // A second delete of the same id finds nothing and returns false rather than failing.
    EXPECT_FALSE(DeleteRoomType(db.session(), types[1].id));
    EXPECT_EQ(ListRoomTypes(db.session()).size(), 2u);
}

// The raw INSERT goes past the lookup by name in SaveRoomType, so the error has to come from the
// database itself.
TEST(SaveRoomType, TheDatabaseRefusesASecondRowOfOneName)
{
    TestDatabase db;
    ASSERT_FALSE(SaveRoomType(db.session(), {0, "标准间", yuan("168"), yuan("30")}).refused);
    const std::string error = DbErrorText([&] {
        db.session().exec(QStringLiteral("INSERT INTO \"fjlx\" (\"房型\") VALUES ('标准间')"));
    });
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ListRoomTypes(db.session()).size(), 1u);
}

// Both desks add one new type at once: one row, added once, changed once.
TEST(SaveRoomType, TwoDesksAddingOneNameAtOnceStoreItOnce)
{
    TestDatabase db;
    RoomTypeSaveResult results[2];
    const std::array<std::string, 2> errors = RunTwoDesksAtOnce(db, [&](int desk, DbSession &s) {
        results[desk] = SaveRoomType(s, {0, "标准间", yuan(desk == 0 ? "100" : "200"), yuan("30")});
    });
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    // Unequal flags mean exactly one desk added the type; the other, having no error, changed it.
    EXPECT_NE(results[0].added, results[1].added);
    EXPECT_EQ(ListRoomTypes(db.session()).size(), 1u);
}
