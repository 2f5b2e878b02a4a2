/*
 * Checks which reservations ListReminder returns for today, tomorrow and expired when the present
 * moment is passed in as an argument. The fixture writes head and room-type rows directly, and
 * names() reduces a listing to its reservation names for comparison. A table of cases covers the
 * edges of each day test; further tests cover complete room types, entry order and two sessions
 * reading at once.
 */
#include "common/db/unit_of_work.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/reservations/reminder.h"
#include "frontdesk/reservations/tests/reservation_rows.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The time of day matters for the expired kind, which compares departures with this moment. Today
// and tomorrow go by the calendar day.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2024, 3, 5), QTime(14, 30));

QDateTime at(const char *text) { return *TextFormats::parseDateTime(QString::fromUtf8(text)); }

class Reminder : public ::testing::Test {
protected:
    // Pass 否 as valid to write a reservation that counts as deleted.
    void addReservation(qint64 number, const QString &name, const QString &valid = QStringLiteral("是"))
    {
        Reservation r;
        r.number = number;
        r.name = name;
        WriteReservationRow(db.session(), r, valid);
    }

    // A null arrival or departure is left empty.
    void addType(qint64 number, const QString &type, const QDateTime &arrival, const QDateTime &departure,
                 int count = 1, const char *price = "0")
    {
        // The leading 0 fills the row's id field. The price text must parse, because the result is
        // dereferenced.
        WriteReservedRoomTypeRow(db.session(), {0, number, type, count, *Amount::parse(price), arrival, departure});
    }

    // Without a session the fixture's own is used. The two-desk test passes each desk's session
    // instead.
    QStringList names(ReminderKind kind, DbSession *session = nullptr)
    {
        QStringList out;
        for (const ReminderReservation &r : ListReminder(session ? *session : db.session(), kind, kNow))
            out << r.head.name;
        return out;
    }

    TestDatabase db;
};

// The case name doubles as the reservation's name and is how a case is found in the lists, so each
// name must be unique.
struct DayCase {
    const char *name;
    const char *arrival;     // "" for none
    const char *departure;
    const char *valid;
    bool today;
    bool tomorrow;
    bool expired;
};

// Now is 2024-3-5 14:30:00.
const DayCase kDayCases[] = {
    {"today at 00:00:00", "2024-3-5 0:00:00", "2024-3-6 12:00:00", "是", true, false, false},
    {"today at 23:59:59", "2024-3-5 23:59:59", "2024-3-6 12:00:00", "是", true, false, false},
    {"yesterday at 23:59:59, leaving ahead", "2024-3-4 23:59:59", "2024-3-6 12:00:00", "是", false, false, false},
    {"tomorrow at 00:00:00", "2024-3-6 0:00:00", "2024-3-7 12:00:00", "是", false, true, false},
    {"tomorrow at 23:59:59", "2024-3-6 23:59:59", "2024-3-7 12:00:00", "是", false, true, false},
    {"the day after at 00:00:00", "2024-3-7 0:00:00", "2024-3-8 12:00:00", "是", false, false, false},
    {"passed", "2024-3-3 12:00:00", "2024-3-5 12:00:00", "是", false, false, true},
    // Both bounds of expired met exactly: arriving at today's start is also today.
    {"arrived at today's start, leaving now", "2024-3-5 0:00:00", "2024-3-5 14:30:00", "是", true, false, true},
    {"leaving a second after now", "2024-3-4 10:00:00", "2024-3-5 14:30:01", "是", false, false, false},
    {"deleted, arriving today", "2024-3-5 12:00:00", "2024-3-6 12:00:00", "否", false, false, false},
    {"deleted, arriving tomorrow", "2024-3-6 12:00:00", "2024-3-7 12:00:00", "否", false, false, false},
    {"deleted, passed", "2024-3-3 12:00:00", "2024-3-4 12:00:00", "否", false, false, false},
    {"no arrival", "", "2024-3-4 12:00:00", "是", false, false, false},
};

TEST_F(Reminder, EachKindListsTheReservationsWhoseRoomTypePassesItsDayTest)
{
    qint64 number = 0;
    for (const DayCase &c : kDayCases) {
        // The cases are all written before anything is listed, each as one reservation with one
        // room type, so each listing has to pick its own out of the whole mixture.
        addReservation(++number, QString::fromUtf8(c.name), QString::fromUtf8(c.valid));
        // An empty arrival text starts with the terminating zero, so it becomes a null QDateTime
        // and the column is left empty.
        addType(number, "标准间", *c.arrival ? at(c.arrival) : QDateTime(), at(c.departure));
    }
    const QStringList today = names(ReminderKind::Today);
    const QStringList tomorrow = names(ReminderKind::Tomorrow);
    const QStringList expired = names(ReminderKind::Expired);
    for (const DayCase &c : kDayCases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Take the room type arriving 2024-3-5 0:00:00 and leaving 14:30:00. It is listed as today
        // by its arrival and as expired because its departure equals now. Leaving at 14:30:01
        // instead is not expired.
        EXPECT_EQ(today.contains(name), c.today);
        EXPECT_EQ(tomorrow.contains(name), c.tomorrow);
        EXPECT_EQ(expired.contains(name), c.expired);
    }
}

TEST_F(Reminder, OnePassingRoomTypeListsTheReservationWithAllItsRoomTypes)
{
    addReservation(7, "两天");
    // The two room types arrive on different days, so reservation 7 qualifies for today through
    // the first and for tomorrow through the second.
    addType(7, "标准间", at("2024-3-5 18:00:00"), at("2024-3-7 12:00:00"), 2, "188.5");
    addType(7, "套房", at("2024-3-6 9:00:00"), at("2024-3-8 12:00:00"), 1, "520");
    addReservation(8, "另一位");
    addType(8, "标准间", at("2024-3-6 20:00:00"), at("2024-3-7 12:00:00"));

    for (ReminderKind kind : {ReminderKind::Today, ReminderKind::Tomorrow}) {
        SCOPED_TRACE(kind == ReminderKind::Today ? "today" : "tomorrow");
        const auto listed = ListReminder(db.session(), kind, kNow);
        // Must stop the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(listed.empty());
        const ReminderReservation &r = listed.front();
        EXPECT_EQ(r.head.number, 7);
        EXPECT_EQ(r.head.name, "两天");
        // Both room types are expected under either kind: the day test selects the reservation and
        // does not trim its rows.
        ASSERT_EQ(r.roomTypes.size(), 2u);
        EXPECT_EQ(r.roomTypes[0].number, 7);
        EXPECT_EQ(r.roomTypes[0].roomType, "标准间");
        EXPECT_EQ(r.roomTypes[0].count, 2);
        EXPECT_EQ(r.roomTypes[0].price, *Amount::parse("188.5"));
        EXPECT_EQ(r.roomTypes[0].arrival, at("2024-3-5 18:00:00"));
        EXPECT_EQ(r.roomTypes[0].departure, at("2024-3-7 12:00:00"));
        EXPECT_EQ(r.roomTypes[1].roomType, "套房");
    }
    EXPECT_EQ(names(ReminderKind::Today), QStringList{"两天"});
    EXPECT_EQ(names(ReminderKind::Tomorrow), (QStringList{"两天", "另一位"}));
}

TEST_F(Reminder, ReservationsAreListedInTheOrderTheyWereEntered)
{
    // Numbers out of order, as a desk may have typed over the shown one.
    for (const auto &[number, name] : {std::pair{30, "甲"}, {10, "乙"}, {20, "丙"}}) {
        // The numbers run 30, 10, 20 in order of entry. Sorting by number would give 乙, 丙, 甲 and
        // fail below.
        addReservation(number, name);
        addType(number, "标准间", at("2024-3-5 12:00:00"), at("2024-3-6 12:00:00"));
        addType(number, "套房", at("2024-3-5 13:00:00"), at("2024-3-6 12:00:00"));
    }
    const auto listed = ListReminder(db.session(), ReminderKind::Today, kNow);
    // Each reservation has two room types that pass, six in all, yet must be listed once.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].head.name, "甲");
    EXPECT_EQ(listed[1].head.name, "乙");
    EXPECT_EQ(listed[2].head.name, "丙");
    for (const ReminderReservation &r : listed) {
        SCOPED_TRACE(r.head.name.toStdString());
        ASSERT_EQ(r.roomTypes.size(), 2u);
        // Checks that room types are attached to their own reservation even though the numbers are
        // not ascending.
        EXPECT_EQ(r.roomTypes[0].number, r.head.number);
        EXPECT_EQ(r.roomTypes[1].number, r.head.number);
    }
}

TEST_F(Reminder, TwoDesksListingDifferentKindsAtOnceEachGetTheirOwn)
{
    addReservation(1, "今天到");
    addType(1, "标准间", at("2024-3-5 12:00:00"), at("2024-3-6 12:00:00"));
    addReservation(2, "明天到");
    addType(2, "标准间", at("2024-3-6 12:00:00"), at("2024-3-7 12:00:00"));

    // Repeated so that the two desks' listings have many chances to overlap.
    constexpr int kRounds = 40;
    const ReminderKind kinds[2] = {ReminderKind::Today, ReminderKind::Tomorrow};
    const QStringList expected[2] = {{"今天到"}, {"明天到"}};
    std::vector<QStringList> listed[2];
    // Each desk appends only to its own vector, so the two share no container while running.
    const auto failure = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
        for (int i = 0; i < kRounds; ++i)
            listed[desk].push_back(names(kinds[desk], &session));
    });
    // An empty text means that the desk finished without an error. It is checked first because a
    // desk that failed would have fewer lists to compare.
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");
    for (int desk = 0; desk < 2; ++desk) {
        SCOPED_TRACE(desk);
        ASSERT_EQ(listed[desk].size(), size_t(kRounds));
        // If the listings shared any stored selection, one desk would sometimes get the other's
        // name; each of the 40 rounds must be right.
        for (const QStringList &names : listed[desk])
            EXPECT_EQ(names, expected[desk]);
    }
}

} // namespace
