/*
 * Exercises the reservation operations against a test database: saving, cancelling, adding and
 * deleting room types, listing, and the check made on closing. Most tests share a fixture that
 * makes reservations through the real save operation, then looks at the result twice, through the
 * listing functions and through direct SQL on the tables ydk (reservations) and ydfxk (their room
 * types). Refusals are checked by message and by unchanged rows, and number drawing by the counter
 * in ywdbh. The last test builds its own databases and forces a statement to fail, to show that a
 * transaction leaves no partial work.
 */
#include "frontdesk/reservations/reservations.h"

#include "common/db/counters.h"
#include "common/db/db_error.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Month and day are single digits on purpose: the stored date text is compared with "2026-3-5",
// which would fail if zeros were padded in.
const QDateTime kCreated = TextFormats::naiveDateTime(QDate(2026, 3, 5), QTime(9, 5, 7));
const QDateTime kLater = TextFormats::naiveDateTime(QDate(2026, 3, 6), QTime(18, 0, 0));

// Builds a row that passes the checks, so a test can spoil one field and know which check answers.
// The stay runs from 14:00 to 12:00 the next day, 22 hours. The reservation number is not set
// here, because AddReservedRoomType takes it as a separate argument.
ReservedRoomType roomType(const QString &type = QStringLiteral("标准间"), int count = 1,
                          Amount price = Amount::fromInt(180))
{
    ReservedRoomType row;
    row.roomType = type;
    row.count = count;
    row.price = price;
    row.arrival = TextFormats::naiveDateTime(QDate(2026, 3, 8), QTime(14, 0, 0));
    row.departure = TextFormats::naiveDateTime(QDate(2026, 3, 9), QTime(12, 0, 0));
    return row;
}

// GoogleTest constructs a new fixture object for each test, so reservations and counter values do
// not carry over from one test to the next.
class Reservations : public ::testing::Test {
protected:
    // Reads the stored counter so a test can compare it before and after an operation; a
    // successful New save raises it by one.
    qint64 counter() { return Counters::Current(db.session(), "ywdbh", "预订单号"); }

    // The check inside does not stop the test: if the save is refused, the failure is recorded
    // with its message and the number is still returned.
    qint64 create(const QString &name)
    {
        const SaveReservationResult r =
            SaveReservation(db.session(), ReservationMode::New, 0, {name, "13800000000", "北京路1号", "靠窗"},
                            {kCreated, "张三"});
        EXPECT_TRUE(r.saved) << r.message.toStdString();
        return r.number;
    }

    // A placeholder can bind a value but not a column name, so the column is put into the SQL text
    // as a quoted identifier and must be a plain name from the test itself. The row is found
    // whether valid or not, so cancelled reservations can be read too.
    QVariant head(qint64 number, const QString &column)
    {
        return db.session().scalar(QStringLiteral("SELECT \"%1\" FROM ydk WHERE \"预订单号\" = ?").arg(column),
                                   {number});
    }

    // Counts in the table itself instead of through ListReservedRoomTypes, so rows left behind by
    // a cancelled reservation would still show up.
    int typeRows(qint64 number)
    {
        return db.session().scalar("SELECT COUNT(*) FROM ydfxk WHERE \"预订单号\" = ?", {number}).toInt();
    }

    // Keeps the order of the list, so comparing the result with a QList checks the order as well
    // as the members.
    static QList<qint64> numbers(const std::vector<Reservation> &list)
    {
        QList<qint64> out;
        for (const Reservation &r : list)
            out << r.number;
        return out;
    }

    TestDatabase db;
};

TEST_F(Reservations, ConfirmingTwiceAfterNewCreatesOnceThenModifiesAndDrawsOneNumber)
{
    const qint64 start = counter();
    // Nothing else draws from the counter between this call and the save, which is why the number
    // shown here must be the one the reservation gets.
    const qint64 shown = NextReservationNumber(db.session());
    // Showing the number does not consume it.
    EXPECT_EQ(NextReservationNumber(db.session()), shown);
    EXPECT_EQ(counter(), start);

    const SaveReservationResult first = SaveReservation(db.session(), ReservationMode::New, 0,
                                                        {"李四", "123", "地址一", "备注一"}, {kCreated, "张三"});
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.message, ReservationMessages::kCreated);
    EXPECT_EQ(first.number, shown);
    EXPECT_EQ(counter(), start + 1);

    // Passes on the number returned by the first save. With Modify the same row is updated and the
    // counter stays at start + 1.
    const SaveReservationResult second = SaveReservation(db.session(), ReservationMode::Modify, first.number,
                                                         {"李四四", "456", "地址二", "备注二"}, {kLater, "王五"});
    EXPECT_TRUE(second.saved);
    EXPECT_EQ(second.message, ReservationMessages::kModified);
    EXPECT_EQ(counter(), start + 1);

    const std::vector<Reservation> list = ListValidReservations(db.session());
    // Must stop the test on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(list.size(), 1u);
    const Reservation &r = list.front();
    EXPECT_EQ(r.number, shown);
    EXPECT_EQ(r.name, "李四四");
    EXPECT_EQ(r.phone, "456");
    EXPECT_EQ(r.address, "地址二");
    EXPECT_EQ(r.remark, "备注二");
    // The registration time and operator keep the values of the first save, although the second
    // passed a later time and another operator; those go to the modified pair.
    EXPECT_EQ(r.registered, kCreated);
    EXPECT_EQ(r.registeredBy, "张三");
    EXPECT_EQ(r.modified, kLater);
    EXPECT_EQ(r.modifiedBy, "王五");
    // The record query finds reservations by this date text.
    EXPECT_EQ(head(shown, "预订日期").toString(), "2026-3-5");
    EXPECT_EQ(head(shown, "预订有效否").toString(), "是");
}

TEST_F(Reservations, NewNeverOverwritesAReservationOfTheSameNameOrNumber)
{
    const qint64 a = create("赵六");
    const qint64 b = create("赵六");
    EXPECT_NE(a, b);
    EXPECT_EQ(ListValidReservations(db.session()).size(), 2u);
}

TEST_F(Reservations, AnEmptyNameIsRefusedAndChangesNothing)
{
    const qint64 number = create("钱七");
    // Taken as text of the whole table, so a change in a column no test names would be noticed as
    // well.
    const QStringList before = TableRowsAsText(db.session(), "ydk");
    const qint64 drawn = counter();
    const struct {
        const char *name;
        ReservationMode mode;
        QString text;
    } cases[] = {{"new, empty", ReservationMode::New, ""},
                 {"new, blanks", ReservationMode::New, "   "},
                 {"modify, empty", ReservationMode::Modify, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The existing number is passed in New mode too, so a refused New is also shown to leave
        // that reservation alone.
        const SaveReservationResult r =
            SaveReservation(db.session(), c.mode, number, {c.text, "1", "2", "3"}, {kLater, "王五"});
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.message, ReservationMessages::kNameEmpty);
        EXPECT_EQ(TableRowsAsText(db.session(), "ydk"), before);
        // A refused New must not use up a number.
        EXPECT_EQ(counter(), drawn);
    }
}

TEST_F(Reservations, TwoWorkstationsConfirmingNewAtOnceGetTwoNumbersAndTwoReservations)
{
    constexpr int kEach = 15;
    const qint64 start = counter();
    std::vector<qint64> drawn[2];
    // Each desk appends only to its own vector, so the two can run together without a lock around
    // the results. A refused save is thrown, which ends that desk's loop before a number is
    // recorded for it.
    const auto failure = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
        for (int i = 0; i < kEach; ++i) {
            const SaveReservationResult r =
                SaveReservation(session, ReservationMode::New, 0, {QStringLiteral("客人%1").arg(desk), "", "", ""},
                                {kCreated, QStringLiteral("台%1").arg(desk)});
            if (!r.saved)
                throw DbError(r.message);
            drawn[desk].push_back(r.number);
        }
    });
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");

    QSet<qint64> all;
    for (const auto &list : drawn)
        for (qint64 n : list)
            all.insert(n);
    // A set drops duplicates, so it reaches 2 * 15 = 30 only if no number was handed out twice.
    EXPECT_EQ(all.size(), 2 * kEach);
    const std::vector<Reservation> list = ListValidReservations(db.session());
    EXPECT_EQ(list.size(), size_t(2 * kEach));
    const QList<qint64> listed = numbers(list);
    // Compared as sets, since how the two desks interleave is not predictable.
    EXPECT_EQ(QSet<qint64>(listed.begin(), listed.end()), all);
    // Exactly 30 draws: no number was skipped on the way.
    EXPECT_EQ(counter(), start + 2 * kEach);
}

TEST_F(Reservations, RoomTypeChecksComeInOrderAndOnlyAGoodRowIsAdded)
{
    const qint64 number = create("孙八");
    const qint64 gone = create("周九");
    ASSERT_TRUE(CancelReservation(db.session(), gone));

    // Several rows carry two faults at once, and the message tells which check ran first. This one
    // lacks a type and has count 0; zeroCount also has a negative price, and negativePrice also
    // has no arrival.
    ReservedRoomType noType = roomType("");
    noType.count = 0;
    ReservedRoomType blankType = roomType("  ");
    ReservedRoomType zeroCount = roomType("标准间", 0, -Amount::fromInt(1));
    ReservedRoomType negativeCount = roomType("标准间", -2);
    ReservedRoomType negativePrice = roomType("标准间", 1, -Amount::fromUnits(100));
    negativePrice.arrival = QDateTime();
    ReservedRoomType badArrival = roomType();
    badArrival.arrival = QDateTime();
    ReservedRoomType badDeparture = roomType();
    badDeparture.departure = QDateTime();
    // An empty refusal means the row is accepted, matching AddReservedRoomType, which returns the
    // reason or nothing.
    const struct {
        const char *name;
        qint64 number;
        ReservedRoomType row;
        std::optional<QString> refusal;
    } cases[] = {
        {"no type, before the count", number, noType, ReservationMessages::kNoRoomType},
        {"a type of blanks", number, blankType, ReservationMessages::kNoRoomType},
        {"count 0, before the price", number, zeroCount, ReservationMessages::kCountBelowOne},
        {"count below 0", number, negativeCount, ReservationMessages::kCountBelowOne},
        {"price below 0, before the dates", number, negativePrice, ReservationMessages::kNegativePrice},
        {"no arrival", number, badArrival, QString("预计入住时间不是有效的日期时间!")},
        {"no departure", number, badDeparture, QString("预计退房时间不是有效的日期时间!")},
        {"a deleted reservation", gone, roomType(), ReservationMessages::kGone},
        {"count 1, price 0", number, roomType("标准间", 1, Amount()), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = typeRows(c.number);
        EXPECT_EQ(AddReservedRoomType(db.session(), c.number, c.row), c.refusal);
        // The count is taken afresh for each case, so an accepted row adds one and a refused row
        // adds none, whatever earlier cases left.
        EXPECT_EQ(typeRows(c.number), before + (c.refusal ? 0 : 1));
    }

    ASSERT_FALSE(AddReservedRoomType(db.session(), number, roomType("豪华套房", 3, Amount::parse("388.5").value())));
    const std::vector<ReservedRoomType> rows = ListReservedRoomTypes(db.session(), number);
    // Two rows: the one with price 0 accepted in the table above, then this one, so index 1 relies
    // on rows being listed in the order they were added.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].number, number);
    EXPECT_EQ(rows[1].roomType, "豪华套房");
    EXPECT_EQ(rows[1].count, 3);
    EXPECT_EQ(rows[1].price, Amount::parse("388.5").value());
    EXPECT_EQ(rows[1].arrival, roomType().arrival);
    EXPECT_EQ(rows[1].departure, roomType().departure);
}

// What a person types for a reserved room type, each case through the
// operation; a refusal adds no row.
TEST_F(Reservations, RoomCountsPricesAndDatesAreBounded)
{
    const qint64 number = create("孙八");
    // Sets the departure relative to the arrival in minutes. The default 22 * 60 = 1320 gives
    // 12:00 the next day, 0 gives the arrival itself and -1 gives 13:59. The price is dereferenced
    // unchecked, so its text must parse.
    const auto with = [](int count, const char *price, int departureMinutes = 22 * 60) {
        ReservedRoomType row = roomType("标准间", count, *Amount::parse(price));
        row.departure = row.arrival.addSecs(60 * departureMinutes);
        return row;
    };
    // Limits are tested from both sides: 9999 rooms pass and 10000 are refused, and a departure
    // equal to the arrival passes while one minute earlier is refused.
    const struct {
        const char *name;
        ReservedRoomType row;
        std::optional<QString> refusal;
    } cases[] = {
        {"count -1", with(-1, "180"), ReservationMessages::kCountBelowOne},
        {"count 0", with(0, "180"), ReservationMessages::kCountBelowOne},
        {"the largest count", with(9999, "180"), std::nullopt},
        {"count one beyond", with(10000, "180"), QString("预订房间数量不能大于9999!")},
        {"price -1", with(1, "-1"), ReservationMessages::kNegativePrice},
        {"price 0", with(1, "0"), std::nullopt},
        {"the largest price", with(1, "99999999.99"), std::nullopt},
        {"price one fen beyond", with(1, "100000000"), QString("预订房间单价不能大于99999999.99!")},
        {"departing a day before arriving", with(1, "180", -24 * 60), QString("预计退房时间不能早于预计入住时间!")},
        {"departing a minute before arriving", with(1, "180", -1), QString("预计退房时间不能早于预计入住时间!")},
        {"departing as it arrives", with(1, "180", 0), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = typeRows(number);
        EXPECT_EQ(AddReservedRoomType(db.session(), number, c.row), c.refusal);
        EXPECT_EQ(typeRows(number), before + (c.refusal ? 0 : 1));
    }
}

TEST_F(Reservations, DeletingARoomTypeTakesOnlyThatRowOfItsReservation)
{
    const qint64 a = create("吴十");
    const qint64 b = create("郑十一");
    ASSERT_FALSE(AddReservedRoomType(db.session(), a, roomType("标准间")));
    ASSERT_FALSE(AddReservedRoomType(db.session(), a, roomType("单人间")));
    ASSERT_FALSE(AddReservedRoomType(db.session(), b, roomType("标准间")));
    const qint64 first = ListReservedRoomTypes(db.session(), a).front().id;

    // The row id alone is not enough; the reservation number must match too, or nothing is
    // deleted.
    EXPECT_FALSE(DeleteReservedRoomType(db.session(), b, first));   // a row of another reservation
    EXPECT_TRUE(DeleteReservedRoomType(db.session(), a, first));
    EXPECT_FALSE(DeleteReservedRoomType(db.session(), a, first));   // gone already
    const std::vector<ReservedRoomType> left = ListReservedRoomTypes(db.session(), a);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().roomType, "单人间");
    EXPECT_EQ(typeRows(b), 1);
}

TEST_F(Reservations, ACancelledReservationLosesItsRoomTypesAndIsNeverListedAgain)
{
    const qint64 a = create("王一");
    const qint64 b = create("王二");
    ASSERT_FALSE(AddReservedRoomType(db.session(), a, roomType()));
    ASSERT_FALSE(AddReservedRoomType(db.session(), a, roomType("单人间")));
    ASSERT_FALSE(AddReservedRoomType(db.session(), b, roomType()));

    EXPECT_TRUE(CancelReservation(db.session(), a));
    // The reservation row itself stays, marked 否, while its room type rows are removed.
    EXPECT_EQ(head(a, "预订有效否").toString(), "否");
    EXPECT_EQ(typeRows(a), 0);
    EXPECT_EQ(typeRows(b), 1);
    EXPECT_EQ(numbers(ListValidReservations(db.session())), QList<qint64>{b});

    // A second delete, or a modify, of the deleted one changes nothing.
    const QStringList before = TableRowsAsText(db.session(), "ydk");
    EXPECT_FALSE(CancelReservation(db.session(), a));
    // Modifying a cancelled reservation neither revives it nor creates a new row under its number.
    const SaveReservationResult modified =
        SaveReservation(db.session(), ReservationMode::Modify, a, {"复活", "", "", ""}, {kLater, "王五"});
    EXPECT_FALSE(modified.saved);
    EXPECT_EQ(modified.message, ReservationMessages::kGone);
    EXPECT_EQ(TableRowsAsText(db.session(), "ydk"), before);

    const qint64 c = create("王三");
    // The extra parentheses are needed: without them the preprocessor would split the macro
    // argument at the comma inside the braces.
    EXPECT_EQ(numbers(ListValidReservations(db.session())), (QList<qint64>{b, c}));
}

TEST_F(Reservations, ClosingIsRefusedOnlyWhileTheCurrentValidReservationHasNoRoomType)
{
    const qint64 withType = create("有房型");
    ASSERT_FALSE(AddReservedRoomType(db.session(), withType, roomType()));
    // Exists during all the cases, so the accepted ones also show that another reservation without
    // a room type does not block closing.
    const qint64 without = create("无房型");
    const qint64 deleted = create("已删除");
    // Like the one without a room type it has no rows in ydfxk, so what lets it close is that it
    // is no longer valid.
    ASSERT_TRUE(CancelReservation(db.session(), deleted));

    const struct {
        const char *name;
        std::optional<qint64> current;
        std::optional<QString> refusal;
    } cases[] = {
        {"no reservation shown", std::nullopt, std::nullopt},
        {"current has a room type, another has none", withType, std::nullopt},
        {"current has none", without, ReservationMessages::kCloseWithoutRoomType},
        {"current was deleted meanwhile", deleted, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CloseRefusal(db.session(), c.current), c.refusal);
    }
}

TEST(ReservationTransactions, AFailureInsideATransactionLeavesEveryTableAsBefore)
{
    const struct {
        const char *name;
        const char *table;
        const char *event;
        std::function<void(DbSession &, qint64)> step;
    } cases[] = {
        {"new: the row fails after the number was drawn", "ydk", "INSERT",
         [](DbSession &s, qint64) {
             SaveReservation(s, ReservationMode::New, 0, {"新客", "", "", ""}, {kCreated, "张三"});
         }},
        {"delete: the head fails after the room types went", "ydk", "UPDATE",
         [](DbSession &s, qint64 number) { CancelReservation(s, number); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, so the failure set up for one cannot reach the next.
        TestDatabase fresh;
        const SaveReservationResult made = SaveReservation(fresh.session(), ReservationMode::New, 0,
                                                           {"老客", "", "", ""}, {kCreated, "张三"});
        ASSERT_TRUE(made.saved);
        // Two room types give the cancel case rows that must come back when the later update of
        // ydk fails.
        ASSERT_FALSE(AddReservedRoomType(fresh.session(), made.number, roomType()));
        ASSERT_FALSE(AddReservedRoomType(fresh.session(), made.number, roomType("单人间")));
        const QStringList tables = {"ywdbh", "ydk", "ydfxk"};
        std::vector<QStringList> before;
        for (const QString &t : tables)
            before.push_back(TableRowsAsText(fresh.session(), t));

        // Must follow the setup and the snapshots: with inserts into ydk failing, the first save
        // above could not succeed.
        FailEvery(fresh, c.table, c.event);
        EXPECT_THROW(c.step(fresh.session(), made.number), DbError);
        // The exception must not leave a transaction open, or the reads below would run inside it
        // and could not show what was really kept.
        EXPECT_EQ(fresh.session().transactionDepth(), 0);
        for (int i = 0; i < tables.size(); ++i) {
            SCOPED_TRACE(tables[i].toStdString());
            // For the New case this covers the counter in ywdbh: the number drawn before the
            // failed insert is given back. For the cancel case it covers the deleted room types.
            EXPECT_EQ(TableRowsAsText(fresh.session(), tables[i]), before[size_t(i)]);
        }
    }
}

} // namespace
