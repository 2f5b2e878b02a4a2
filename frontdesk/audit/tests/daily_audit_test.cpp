/*
 * Runs RunDailyAudit against a test database and checks what it leaves behind. Stays go into rzjl
 * through addStay and their settled lines into tfzk through addSettled; the audit turns them into
 * revenue rows in ywk, day marks per room in fjsyb and a count of occupied rooms per day in yzytj,
 * which revenueRows, mark and occupied read back. The hours set by setHours decide how much of a
 * day a stay earns, so they must be in place before a run. Beyond the amounts, the tests cover
 * repeated runs, failed runs, desks working at the same time and the choice of the settled line
 * that belongs to a stay.
 */
#include "frontdesk/audit/daily_audit.h"

#include "common/db/schema.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <gtest/gtest.h>

#include <QMap>
#include <functional>
#include <optional>

namespace {

// The current date given to the audit. It shares its month with the audited days, and that is what
// lets a run overwrite the occupied count; CountsDistinctRoomsInTheChartMonthOnly passes dates
// from other months to show the difference.
const QDate kToday(2026, 12, 20);

QDate day(int d) { return QDate(2026, 12, d); }

// The hour must stay within 0 to 23, because QTime rejects 24. Midnight at the end of the 14th is
// therefore written at(15, 0), even where an hour setting of 24 means that same moment.
QDateTime at(int d, int hour, int minute = 0, int second = 0)
{
    return TextFormats::naiveDateTime(day(d), QTime(hour, minute, second));
}

// Check-out time of a stay that has not ended; it reads 2049-12-31 23:59:59 in a revenue row. The
// parse result is dereferenced without a test, so the constant has to stay parseable.
const QDateTime kOpen = *TextFormats::parseDateTime(TextFormats::kOpenStayMark);

// Holds plain pointers and owns no text: a string built at run time must outlive the addSettled
// call that reads it. Brace lists fill goods, phone and damage in this order.
struct Extras {
    const char *goods = "0";
    const char *phone = "0";
    const char *damage = "0";
};

// Adds one stay. The start is split into a date text and a time text, while the end goes into a
// single column; passing kOpen as the end makes the stay an open one. The price is what an open
// stay earns per day, whereas a settled stay earns from its tfzk line.
void addStay(DbSession &s, qint64 order, const QString &room, const QString &mode, const char *price,
             const QDateTime &start, const QDateTime &end)
{
    AddRow(s, QStringLiteral("rzjl"),
           {{QStringLiteral("业务单编号"), order},
            {QStringLiteral("所开房间号"), room},
            {QStringLiteral("客人姓名"), QStringLiteral("王五")},
            {QStringLiteral("付款方式"), StayValue::kCash},
            {QStringLiteral("开房日期"), TextFormats::shortDate(start.date())},
            {QStringLiteral("开房时间"), TextFormats::longTime(start.time())},
            {QStringLiteral("计费方式"), mode},
            {QStringLiteral("开房价"), QString::fromLatin1(price)},
            {QStringLiteral("退房时间"), end}});
}

// The check-out's line of a stay: 房费 over 系统计时, the time stayed and the extras.
void addSettled(DbSession &s, qint64 order, const QString &room, const QDateTime &start, const char *fee,
                const char *quantity, const char *stayed, const Extras &extras = {})
{
    // The line repeats the start of the stay, and the audit uses that copy to tell apart several
    // lines of one order and room. Amounts and quantity go in as text, so a test can also store a
    // quantity that is not a number, such as "2d".
    AddRow(s, QStringLiteral("tfzk"),
           {{QStringLiteral("业务单编号"), order},
            {QStringLiteral("房间号"), room},
            {QStringLiteral("开房日期"), TextFormats::shortDate(start.date())},
            {QStringLiteral("开房时间"), TextFormats::longTime(start.time())},
            {QStringLiteral("房费"), QString::fromLatin1(fee)},
            {QStringLiteral("系统计时"), QString::fromLatin1(quantity)},
            {QStringLiteral("在住时间"), QString::fromLatin1(stayed)},
            {QStringLiteral("房间消费商品价"), QString::fromLatin1(extras.goods)},
            {QStringLiteral("电话费"), QString::fromLatin1(extras.phone)},
            {QStringLiteral("房间设施损坏赔偿"), QString::fromLatin1(extras.damage)}});
}

// Ends an open stay the way a check-out would. The update matches on the order alone, so it
// changes every stay of that order; use it only where the order has one. The settled line is
// separate and has to be added with addSettled.
void settle(DbSession &s, qint64 order, const QDateTime &end)
{
    s.exec(QStringLiteral("UPDATE \"rzjl\" SET \"退房时间\" = ? WHERE \"业务单编号\" = ?"),
           {TextFormats::storedDateTime(end), order});
}

// Sets the three hours that divide a day: the day start, the noon line and the evening line. There
// is no WHERE clause, so whatever rows ywdbh holds get the same values, and the two remaining
// settings stay fixed for all tests here.
void setHours(DbSession &s, int early, int noon, int late)
{
    s.exec(QStringLiteral("UPDATE \"ywdbh\" SET \"时间一\" = ?, \"时间二\" = ?, \"时间三\" = ?, \"取舍时数\" = 0.5, "
                          "\"最低时数\" = 3"),
           {early, noon, late});
}

// One ywk row as the tests compare it. Amounts are kept as text in the form money gives them, so
// an expected value can be written as "16.665" without any floating-point comparison.
struct RevenueRow {
    qint64 order = 0;
    QString room;
    QString start;
    QString end;
    QString room_fee;
    QString goods;
    QString phone;
    QString damage;
    QString total;
};

// Brings a stored amount into one text form, so that comparisons do not depend on how the database
// hands the number back.
QString money(const QVariant &v)
{
    return Amount::fromVariant(v).toGeneralText();
}

// Reads the rows of one audit date by ID, which is the order they were written in; the tests on
// history order rely on that. The fields are filled by position, so the SELECT list and the
// RevenueRow members must keep the same sequence.
std::vector<RevenueRow> revenueRows(DbSession &s, const QDate &date)
{
    QSqlQuery q = s.exec(QStringLiteral("SELECT \"业务单编号\", \"房间号\", \"入住时间\", \"退房时间\", \"房费\", \"商品费\", "
                                        "\"电话费\", \"赔偿费\", \"合计金额\" FROM \"ywk\" WHERE \"审核日期\" = ? "
                                        "ORDER BY \"ID\""),
                         {TextFormats::shortDate(date)});
    std::vector<RevenueRow> rows;
    while (s.next(q)) {
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        money(q.value(4)), money(q.value(5)), money(q.value(6)), money(q.value(7)),
                        money(q.value(8))});
    }
    return rows;
}

// Finds the single row of an order and reports a second one as a failure. Not suited to an order
// with several stays on one date; EachStayTakesTheLineCarryingItsPrintPosition goes through the
// rows itself for that reason.
std::optional<RevenueRow> rowOf(const std::vector<RevenueRow> &rows, qint64 order)
{
    std::optional<RevenueRow> found;
    for (const RevenueRow &r : rows) {
        if (r.order == order) {
            // Has to be an EXPECT: the ASSERT macros return without a value and do not compile in
            // a function that returns one.
            EXPECT_FALSE(found) << "two rows for order " << order;
            found = r;
        }
    }
    return found;
}

// fjsyb has one row per room and month with a column for each day, named by its number. A column
// name cannot be bound as a parameter, so the day is put into the SQL text. The result is null for
// a day without a mark.
QVariant mark(DbSession &s, const QString &room, int d)
{
    return s.scalar(QStringLiteral("SELECT \"%1\" FROM \"fjsyb\" WHERE \"房间号\" = ? AND \"年月\" = '2026-12'").arg(d),
                    {room});
}

// yzytj is keyed by the day number alone and knows no month, so the count belongs to whichever
// month the chart currently shows. A missing row reads as 0, the same as an empty house.
qint64 occupied(DbSession &s, int d)
{
    return s.scalar(QStringLiteral("SELECT \"占用房间数\" FROM \"yzytj\" WHERE \"日\" = ?"), {d}).toLongLong();
}

// Gives each test a database of its own with the day start at 6:00, the noon line at 12:00 and the
// evening line at 18:00. Members are constructed before the constructor body runs, so db is ready
// when setHours uses it.
class DailyAuditTest : public ::testing::Test {
protected:
    DailyAuditTest() { setHours(db.session(), 6, 12, 18); }
    DbSession &s() { return db.session(); }

    TestDatabase db;
};

} // namespace

TEST_F(DailyAuditTest, RoomRevenueFollowsTheBillingHours)
{
    // 房费 × factor: a daily line of 200 over 2 days earns 100 a day.
    struct Case {
        const char *name;
        QString mode;
        QDateTime start;
        QDateTime end;
        const char *fee;
        // Divides the fee: 200 over a quantity of 2 makes 100 for a full day.
        const char *quantity;
        // The time stayed as the check-out recorded it. At 0 the stay still gets its row, with a
        // room fee of 0.
        const char *stayed;
        const char *on13;   // 房费 on the 13th, nullptr: no row
        const char *on14;
    };
    const QString daily = StayValue::kDaily;
    const QString hourly = StayValue::kHourly;
    // With 100 a day, a guest in at 20:00 on the 13th earns 100 for that day. Leaving at 15:00 on
    // the 14th, between the noon and evening lines, adds 50; leaving at 11:00 adds nothing. The
    // exact moments differ by kind of stay: an overnight guest leaving at 18:00 sharp earns the
    // full 100, a day guest leaving then earns 50 and needs one second more for 100. An hourly
    // stay is booked whole on one date, and one ending at 6:00 sharp still belongs to the date
    // before.
    const Case cases[] = {
        {"overnight, out before noon", daily, at(13, 20), at(14, 11), "200", "2", "1", "100", nullptr},
        {"overnight, out at the day start", daily, at(13, 20), at(14, 6), "200", "2", "1", "100", nullptr},
        {"overnight, out in the afternoon", daily, at(13, 20), at(14, 15), "200", "2", "1.5", "100", "50"},
        {"overnight, out exactly at the evening line", daily, at(13, 20), at(14, 18), "200", "2", "2", "100", "100"},
        {"overnight, out in the evening", daily, at(13, 20), at(14, 19), "200", "2", "2", "100", "100"},
        {"day use to the evening line", daily, at(14, 8), at(14, 18), "200", "2", "1", nullptr, "50"},
        {"day use one second past it", daily, at(14, 8), at(14, 18, 0, 1), "200", "2", "1", nullptr, "100"},
        {"in exactly at the day start", daily, at(14, 6), at(14, 11), "200", "2", "1", nullptr, "100"},
        {"in a second after the day start", daily, at(14, 6, 0, 1), at(14, 11), "200", "2", "1", nullptr, "50"},
        {"a third of the line, to the cent", daily, at(14, 8), at(14, 15), "100", "3", "3", nullptr, "16.665"},
        {"no time stayed", daily, at(14, 8), at(14, 15), "100", "1", "0", nullptr, "0"},
        {"ended before the 13th", daily, at(11, 10), at(12, 15), "200", "2", "1", nullptr, nullptr},
        {"hourly, raised to the minimum", hourly, at(14, 13), at(14, 15, 20), "87.5", "3", "3", nullptr, "87.5"},
        {"hourly before the day start", hourly, at(14, 4), at(14, 7), "90", "3", "3", nullptr, "90"},
        {"hourly ending at the day start", hourly, at(14, 3), at(14, 6), "90", "3", "3", "90", nullptr},
        {"another billing mode", QStringLiteral("月"), at(13, 20), at(14, 15), "200", "2", "1", nullptr, nullptr},
    };
    // Order numbers start at 101 and double as room numbers, so no two cases share a room or a
    // settled line. The checking loop below resets the counter and must walk the cases in the same
    // sequence to find its rows.
    qint64 order = 100;
    for (const Case &c : cases) {
        ++order;
        // The room price is a token 1, so a row computed from it instead of from the settled fee
        // would show up at once.
        addStay(s(), order, QString::number(order), c.mode, "1", c.start, c.end);
        addSettled(s(), order, QString::number(order), c.start, c.fee, c.quantity, c.stayed);
    }
    // A stay still open on both dates: it has no settled line and earns its room price of 120 on
    // each of them.
    addStay(s(), 99, "099", daily, "120", at(10, 14), kOpen);

    RunDailyAudit(s(), day(13), kToday);
    RunDailyAudit(s(), day(14), kToday);
    const auto rows13 = revenueRows(s(), day(13));
    const auto rows14 = revenueRows(s(), day(14));
    order = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++order;
        for (const auto &[rows, expected] : {std::pair{&rows13, c.on13}, std::pair{&rows14, c.on14}}) {
            const auto row = rowOf(*rows, order);
            // A null expectation means there must be no row, which is different from an expected
            // "0", where the row exists and earns nothing.
            ASSERT_EQ(row.has_value(), expected != nullptr);
            if (!row)
                continue;
            EXPECT_EQ(row->room_fee, expected);
            EXPECT_EQ(row->total, expected);
            EXPECT_EQ(row->end, TextFormats::dateTime(c.end));
        }
    }
    for (const auto *rows : {&rows13, &rows14}) {
        SCOPED_TRACE("open stay");
        const auto open = rowOf(*rows, 99);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->room_fee, "120");
        EXPECT_EQ(open->total, "120");
        EXPECT_EQ(open->end, "2049-12-31 23:59:59");
        EXPECT_EQ(open->start, "2026-12-10 14:00:00");
    }
}

// Pins the exact texts and amounts of a row. The hour is written without a leading zero, 8:05:07,
// while minutes and seconds keep theirs.
TEST_F(DailyAuditTest, RowTextsAndStoredAmountsAreExact)
{
    addStay(s(), 7, "305", StayValue::kDaily, "1", at(14, 8, 5, 7), at(14, 15, 4, 3));
    addSettled(s(), 7, "305", at(14, 8, 5, 7), "100", "3", "1", {"12.5", "3.25", "20"});
    const DailyAuditResult result = RunDailyAudit(s(), day(14), kToday);
    EXPECT_EQ(result.revenueRows, 1);
    EXPECT_EQ(result.chargedRooms, 1);

    QSqlQuery q = s().exec(QStringLiteral("SELECT \"业务单编号\", \"房间号\", \"客人姓名\", \"入住时间\", \"退房时间\", "
                                          "\"付款方式\", \"房费\", \"商品费\", \"电话费\", \"赔偿费\", \"合计金额\", "
                                          "\"审核日期\" FROM \"ywk\""));
    ASSERT_TRUE(s().next(q));
    QStringList values;
    // Columns 6 to 10 are the five amounts and go through money; the others are compared as
    // stored. Adding a column to the SELECT shifts these bounds.
    for (int i = 0; i < 12; ++i)
        values << (i >= 6 && i <= 10 ? money(q.value(i)) : q.value(i).toString());
    // The daily rate is rounded to the cent before it is halved: 100 / 3 gives 33.33, and half of
    // that is 16.665, not 16.667. The half itself is not rounded again. With the extras, 16.665 +
    // 12.5 + 3.25 + 20 makes 52.415.
    EXPECT_EQ(values, QStringList({"7", "305", "王五", "2026-12-14 8:05:07", "2026-12-14 15:04:03", "现金", "16.665",
                                   "12.5", "3.25", "20", "52.415", "2026-12-14"}));
    EXPECT_FALSE(s().next(q));
}

// Extras belong to the date a stay ends on, whether or not the stay earns room revenue that day.
// Auditing the 12th to the 16th in turn and collecting the extras per order shows one that is
// booked twice or lost.
TEST_F(DailyAuditTest, ExtrasAreBookedOnceOverConsecutiveDates)
{
    struct Stay {
        qint64 order;
        QString room;
        QString mode;
        QDateTime start;
        QDateTime end;
        Extras extras;
    };
    const Stay stays[] = {
        {1, "101", StayValue::kDaily, at(13, 20), at(14, 11), {"10", "1.5", "30"}},      // earns on the 13th only
        {2, "102", StayValue::kHourly, at(14, 4), at(14, 7), {"8", "2", "0"}},            // before the day start
        {3, "103", StayValue::kDaily, at(12, 14), at(15, 13), {"6.6", "0", "5"}},         // earns on its last day
        {4, "104", StayValue::kDaily, at(14, 20), at(16, 9), {"0", "0.75", "0"}},
        {5, "105", StayValue::kDaily, at(13, 8), at(13, 10), {"0", "0", "0"}},            // no extras, no row
        {7, "107", QStringLiteral("月"), at(13, 20), at(14, 15), {"9", "1", "2"}},        // a billing not audited
    };
    for (const Stay &st : stays) {
        addStay(s(), st.order, st.room, st.mode, "100", st.start, st.end);
        addSettled(s(), st.order, st.room, st.start, "300", "3", "3", st.extras);
    }
    // Open while the 13th is audited, settled the next morning before noon.
    addStay(s(), 6, "106", StayValue::kDaily, "100", at(13, 15), kOpen);
    // The 12th and 13th have to be audited before stay 6 is settled: the point is that extras
    // which did not exist yet on the 13th still appear on the 14th.
    RunDailyAudit(s(), day(12), kToday);
    RunDailyAudit(s(), day(13), kToday);
    settle(s(), 6, at(14, 10));
    addSettled(s(), 6, "106", at(13, 15), "100", "1", "1", {"4", "5", "6"});
    for (int d = 14; d <= 16; ++d)
        RunDailyAudit(s(), day(d), kToday);

    QMap<qint64, QStringList> booked;
    for (int d = 12; d <= 16; ++d) {
        // Summed per order and not just read, so extras spread over two rows of one date would
        // still be caught in the comparison.
        QMap<qint64, Amount> goods, phone, damage;
        for (const RevenueRow &r : revenueRows(s(), day(d))) {
            goods[r.order] += *Amount::parse(r.goods);
            phone[r.order] += *Amount::parse(r.phone);
            damage[r.order] += *Amount::parse(r.damage);
            // Each row's total is the sum of its own charges.
            EXPECT_EQ(*Amount::parse(r.total),
                      *Amount::parse(r.room_fee) + *Amount::parse(r.goods) + *Amount::parse(r.phone) +
                          *Amount::parse(r.damage))
                << "order " << r.order << " on day " << d;
        }
        // Dates on which an order has no extras add no entry. An order therefore ends up with
        // exactly one text, day:goods/phone/damage, if its extras were booked once.
        for (qint64 o : goods.keys()) {
            if (!(goods[o].isZero() && phone[o].isZero() && damage[o].isZero()))
                booked[o] << QStringLiteral("%1:%2/%3/%4")
                                 .arg(d)
                                 .arg(goods[o].toGeneralText(), phone[o].toGeneralText(), damage[o].toGeneralText());
        }
    }
    // Orders 5 and 7 are absent on purpose: one has no extras, the other has a billing mode the
    // audit passes over, so its 9, 1 and 2 are never booked.
    const QMap<qint64, QStringList> expected = {
        {1, {"14:10/1.5/30"}}, {2, {"14:8/2/0"}}, {3, {"15:6.6/0/5"}}, {4, {"16:0/0.75/0"}}, {6, {"14:4/5/6"}},
    };
    EXPECT_EQ(booked, expected);

    // The stay that earned nothing on the day it ended has a row of its own.
    const auto own = rowOf(revenueRows(s(), day(14)), 1);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->room_fee, "0");
    EXPECT_EQ(own->total, "41.5");
    // Stay 5 was a day use from 8:00 to 10:00 and earns half of 300 / 3. It ended on the 13th, so
    // the 14th must not know it.
    EXPECT_EQ(rowOf(revenueRows(s(), day(13)), 5)->room_fee, "50");
    EXPECT_FALSE(rowOf(revenueRows(s(), day(14)), 5));
    // ... which marks no calendar day and counts no room.
    EXPECT_TRUE(mark(s(), "101", 14).isNull());
    EXPECT_EQ(mark(s(), "101", 13).toInt(), 1);
}

// Revenue rows and the occupied count describe the latest run and are replaced by it. Marks in
// fjsyb are only ever added, so a room keeps its mark for a day even when a later run no longer
// charges it.
TEST_F(DailyAuditTest, RerunReplacesTheRowsAndKeepsTheMarks)
{
    addStay(s(), 1, "101", StayValue::kDaily, "120", at(10, 14), kOpen);
    addStay(s(), 2, "102", StayValue::kDaily, "80", at(13, 20), at(14, 15));
    addSettled(s(), 2, "102", at(13, 20), "160", "2", "1.5");
    RunDailyAudit(s(), day(14), kToday);
    const DailyAuditResult again = RunDailyAudit(s(), day(14), kToday);
    EXPECT_EQ(again.revenueRows, 2);
    EXPECT_EQ(revenueRows(s(), day(14)).size(), 2u);
    EXPECT_EQ(mark(s(), "101", 14).toInt(), 1);
    EXPECT_EQ(occupied(s(), 14), 2);

    // The open stay turns out to have ended on the 13th: no longer charged.
    settle(s(), 1, at(13, 10));
    addSettled(s(), 1, "101", at(10, 14), "360", "3", "3");
    // Stay 1 now ends on the 13th and leaves the 14th entirely, so one row and one occupied room
    // remain.
    const DailyAuditResult third = RunDailyAudit(s(), day(14), kToday);
    EXPECT_EQ(third.revenueRows, 1);
    const auto rows = revenueRows(s(), day(14));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].order, 2);
    // The mark from the earlier runs survives, although the count beside it has dropped from 2 to
    // 1.
    EXPECT_EQ(mark(s(), "101", 14).toInt(), 1);
    EXPECT_EQ(occupied(s(), 14), 1);
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\"").toInt(), 2);
}

// Three stays in two rooms: revenue rows count stays, charged rooms count distinct rooms. The
// occupied count is written only if the audited date lies in the month and year of the current
// date.
TEST_F(DailyAuditTest, CountsDistinctRoomsInTheChartMonthOnly)
{
    // Room 101 twice on the 14th: out in the afternoon, a new guest in at 16:00.
    addStay(s(), 1, "101", StayValue::kDaily, "100", at(13, 20), at(14, 15));
    addSettled(s(), 1, "101", at(13, 20), "150", "1.5", "1.5");
    addStay(s(), 2, "101", StayValue::kDaily, "100", at(14, 16), kOpen);
    addStay(s(), 3, "102", StayValue::kDaily, "90", at(14, 9), kOpen);
    // A value no run here would produce, so an untouched count can be told from a written one.
    s().exec("UPDATE \"yzytj\" SET \"占用房间数\" = 7 WHERE \"日\" = 14");

    struct Case {
        const char *name;
        QDate today;
        int count;
    };
    // The sequence matters: the two cases that must leave the 7 alone come before the one that
    // overwrites it with 2.
    const Case cases[] = {
        {"next month: the chart shows another month", QDate(2027, 1, 3), 7},
        {"same month of another year", QDate(2025, 12, 20), 7},
        {"same month", kToday, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DailyAuditResult result = RunDailyAudit(s(), day(14), c.today);
        EXPECT_EQ(result.revenueRows, 3);
        EXPECT_EQ(result.chargedRooms, 2);
        EXPECT_EQ(occupied(s(), 14), c.count);
        EXPECT_EQ(mark(s(), "101", 14).toInt(), 1);
        EXPECT_EQ(mark(s(), "102", 14).toInt(), 1);
    }
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\"").toInt(), 2);
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"yzytj\"").toInt(), 31);
}

// Both desks replace the rows of the same date. Run without mutual exclusion, each could miss the
// rows of the other and leave ten; five rows and no error from either desk show that they took
// turns.
TEST_F(DailyAuditTest, TwoDesksAuditingOneDateLeaveOneSetOfRows)
{
    for (int i = 1; i <= 5; ++i)
        addStay(s(), i, QStringLiteral("10%1").arg(i), StayValue::kDaily, "100", at(12, 10 + i), kOpen);
    const auto errors = RunTwoDesksAtOnce(db, [](int, DbSession &session) { RunDailyAudit(session, day(14), kToday); });
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(revenueRows(s(), day(14)).size(), 5u);
    EXPECT_EQ(occupied(s(), 14), 5);
    EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\"").toInt(), 5);
}

// Desk A's audit of the 14th is not committed yet when desk B audits the
// same date: B waits for A and then replaces its rows, whatever rows the
// chart table holds for the day.
TEST(DailyAuditOfOneDate, ASecondDeskWaitsForTheFirstWhateverTheChartHolds)
{
    const struct {
        const char *name;
        const char *prepare;
        // Stays 0 where the row was deleted: the audit updates the chart but does not add a row
        // for a missing day, and occupied reads a missing row as 0.
        qint64 chart;   // 占用房间数 of the 14th after both
    } cases[] = {
        {"the day has its chart row", "", 5},
        {"the chart has no row for the day", "DELETE FROM \"yzytj\" WHERE \"日\" = 14", 0},
        {"the chart has no rows", "DELETE FROM \"yzytj\"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, since a case may delete chart rows that the next one
        // needs. That is also why this test does without the fixture and calls setHours itself.
        TestDatabase db;
        DbSession &s = db.session();
        setHours(s, 6, 12, 18);
        for (int i = 1; i <= 5; ++i)
            addStay(s, i, QStringLiteral("10%1").arg(i), StayValue::kDaily, "100", at(12, 10 + i), kOpen);
        if (*c.prepare)
            s.exec(c.prepare);

        auto deskA = db.openSession();
        // Opened before the audit, so the work of desk A remains uncommitted after RunDailyAudit
        // returns and desk B has something to wait for. Declared after deskA, it is also destroyed
        // before the session it refers to.
        auto held = std::make_unique<UnitOfWork>(*deskA);
        EXPECT_EQ(RunDailyAudit(*deskA, day(14), kToday).revenueRows, 5);
        const OtherDeskRun deskB =
            RunOtherDeskWhileHeld(db, held, [](DbSession &session) { RunDailyAudit(session, day(14), kToday); });
        ASSERT_TRUE(deskB.finished);
        // Finishing with the right rows is not enough: B must really have waited. With the chart
        // row gone there is no row of yzytj for the day to lock, so the waiting cannot depend on
        // one.
        EXPECT_TRUE(deskB.waited);
        EXPECT_EQ(deskB.error, "");
        EXPECT_EQ(revenueRows(s, day(14)).size(), 5u);
        EXPECT_EQ(occupied(s, 14), c.chart);
        EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM \"fjsyb\"").toInt(), 5);
    }
}

// A run is all or nothing across the three tables it writes. It is broken in two ways, by a stay
// whose settled line is missing and by a failing database write, and both times the tables must
// equal the snapshot of the previous audit.
TEST_F(DailyAuditTest, AFailedRunLeavesThePreviousAudit)
{
    addStay(s(), 1, "101", StayValue::kDaily, "120", at(10, 14), kOpen);
    addStay(s(), 2, "102", StayValue::kDaily, "80", at(13, 20), at(14, 15));
    addSettled(s(), 2, "102", at(13, 20), "160", "2", "1.5");
    RunDailyAudit(s(), day(14), kToday);
    const QStringList tables = {"ywk", "fjsyb", "yzytj"};
    QMap<QString, QStringList> before;
    for (const QString &t : tables)
        before[t] = TableRowsAsText(s(), t);

    // A new stay in another room makes each failing run write first.
    addStay(s(), 3, "103", StayValue::kDaily, "90", at(14, 9), kOpen);
    addStay(s(), 4, "104", StayValue::kDaily, "90", at(13, 21), at(14, 16));
    try {
        RunDailyAudit(s(), day(14), kToday);
        ADD_FAILURE() << "a stay without its settled line was audited";
    } catch (const StayDataError &e) {
        // Splitting at spaces demands the order number 4 as a word of its own; a plain search
        // would already be satisfied by the 4 in room 104.
        EXPECT_TRUE(e.text().split(' ').contains("4") && e.text().contains("104")) << e.text().toStdString();
    }
    for (const QString &t : tables)
        EXPECT_EQ(TableRowsAsText(s(), t), before[t]) << t.toStdString() << " after a missing line";

    // Completes stay 4, so the next run gets past the data check and fails at the write instead.
    addSettled(s(), 4, "104", at(13, 21), "90", "1", "1.5");
    // The update of the chart is made to fail while new revenue rows are also due. Those must not
    // remain either.
    FailEvery(db, "yzytj", "UPDATE");
    EXPECT_ANY_THROW(RunDailyAudit(s(), day(14), kToday));
    for (const QString &t : tables)
        EXPECT_EQ(TableRowsAsText(s(), t), before[t]) << t.toStdString() << " after a failed write";
}

TEST_F(DailyAuditTest, SeveralLinesOfOneRoomAndOrder)
{
    // The room was settled, checked in again under the same order and settled again.
    addStay(s(), 1, "101", StayValue::kDaily, "100", at(13, 8), at(13, 11));
    // Only this stay touches the 14th; the one that ended on the 13th gets no row there. Its line
    // is nevertheless a candidate, because order and room are the same.
    addStay(s(), 1, "101", StayValue::kDaily, "100", at(14, 8), at(14, 15));
    addSettled(s(), 1, "101", at(14, 8), "200", "2", "1", {"7", "0", "0"});
    addSettled(s(), 1, "101", at(13, 8), "300", "1", "1", {"3", "0", "0"});
    RunDailyAudit(s(), day(14), kToday);
    const auto rows = revenueRows(s(), day(14));
    ASSERT_EQ(rows.size(), 1u);
    // The line starting at 8:00 on the 14th gives 200 / 2, halved for a day use. The other line
    // was added later and would give 150 with goods of 3, so neither the newest line nor a sum of
    // both can pass.
    EXPECT_EQ(rows[0].room_fee, "50");
    EXPECT_EQ(rows[0].goods, "7");
}

// A single line of the order and room is accepted even if its start differs from that of the stay.
// With several lines the start must match one of them; otherwise the run is refused, since any
// pick could book the charges of a different stay.
TEST_F(DailyAuditTest, OnlyALoneLineMayDifferFromTheStaysCheckIn)
{
    struct Case {
        const char *name;
        std::vector<QDateTime> lineStarts;   // the order's lines of room 101
        const char *goods;                   // booked for the stay, nullptr: refused
    };
    // The stay came in on the 14th at 8:00 and left at 15:00.
    const Case cases[] = {
        {"one line, its check-in time differs", {at(14, 8, 30)}, "7"},
        {"two lines, one is the stay's", {at(13, 8), at(14, 8)}, "8"},
        {"two lines, neither is the stay's", {at(13, 8), at(14, 8, 30)}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stays and lines are cleared between cases because every case uses order 1 and room 101.
        // The revenue rows need no clearing, as a run replaces those of its date.
        s().exec("DELETE FROM \"rzjl\"");
        s().exec("DELETE FROM \"tfzk\"");
        addStay(s(), 1, "101", StayValue::kDaily, "100", at(14, 8), at(14, 15));
        // The lines get goods of 7, 8 and so on, so the goods amount in the revenue row tells
        // which line was taken.
        int goods = 6;
        for (const QDateTime &start : c.lineStarts) {
            // Kept in a named variable because Extras stores only the pointer; the text has to
            // live until addSettled has read it.
            const QByteArray text = QByteArray::number(++goods);
            addSettled(s(), 1, "101", start, "100", "1", "1", {text.constData(), "0", "0"});
        }
        try {
            RunDailyAudit(s(), day(14), kToday);
            ASSERT_TRUE(c.goods) << "audited with another stay's line";
            const auto row = rowOf(revenueRows(s(), day(14)), 1);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->goods, c.goods);
        } catch (const StayDataError &e) {
            EXPECT_FALSE(c.goods) << e.text().toStdString();
            // The refusal has to name the order and the room, so that a desk can find the stay.
            // The order is looked up as a separate word, as 101 contains a 1 too.
            EXPECT_TRUE(e.text().split(' ').contains("1") && e.text().contains("101")) << e.text().toStdString();
        }
    }
}

// The order settled 101, then another of its stays, begun at the same time,
// moved into 101 and was settled there too: one start, two lines. Each
// stay's line is the one carrying its print position.
TEST_F(DailyAuditTest, EachStayTakesTheLineCarryingItsPrintPosition)
{
    struct Case {
        const char *name;
        std::vector<std::optional<int>> linePositions;   // in ID order, goods 7, 8, …
        const char *firstGoods;    // the stay at position 1, nullptr: refused
        const char *secondGoods;   // the stay at position 2
    };
    // Where both lines carry position 1, the position no longer separates them and they go to the
    // stays in ID order. A lone line is refused here when it carries position 2: it belongs to the
    // later stay, and the first must not borrow it, unlike a lone line whose start merely differs.
    const Case cases[] = {
        {"lines in the stays' order", {1, 2}, "7", "8"},
        {"the later stay settled first", {2, 1}, "8", "7"},
        {"an earlier version copied the first position", {1, 1}, "7", "8"},
        {"only the later stay's line", {2}, nullptr, nullptr},
    };
    const QDateTime start = at(13, 8);
    const QDateTime firstEnd = at(14, 11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s().exec("DELETE FROM \"rzjl\"");
        s().exec("DELETE FROM \"tfzk\"");
        addStay(s(), 1, "101", StayValue::kDaily, "100", start, firstEnd);
        addStay(s(), 1, "101", StayValue::kDaily, "100", start, at(14, 15));
        // Numbers the two stays 1 and 2 by insertion order. Subtracting the smallest ID keeps that
        // true even if IDs go on counting after the deletes.
        s().exec("UPDATE \"rzjl\" SET \"打印位置\" = \"ID\" - (SELECT MIN(\"ID\") FROM \"rzjl\") + 1");
        int goods = 6;
        for (const std::optional<int> &position : c.linePositions) {
            const QByteArray text = QByteArray::number(++goods);
            addSettled(s(), 1, "101", start, "200", "2", "1", {text.constData(), "0", "0"});
            if (position) {
                // addSettled leaves the print position unset, so it is written afterwards to the
                // newest line, the one with the highest ID.
                s().exec("UPDATE \"tfzk\" SET \"打印位置\" = ? WHERE \"ID\" = (SELECT MAX(\"ID\") FROM \"tfzk\")",
                         {*position});
            }
        }
        try {
            RunDailyAudit(s(), day(14), kToday);
            ASSERT_TRUE(c.firstGoods) << "audited with another stay's line";
            const auto rows = revenueRows(s(), day(14));
            ASSERT_EQ(rows.size(), 2u);
            for (const RevenueRow &row : rows) {
                // Both stays share order, room and start, so the end is what tells their rows
                // apart. The first, out at 11:00, earns nothing on the 14th and has its row only
                // for the goods.
                const bool first = row.end == TextFormats::dateTime(firstEnd);
                EXPECT_EQ(row.goods, first ? c.firstGoods : c.secondGoods) << row.end.toStdString();
            }
        } catch (const StayDataError &e) {
            EXPECT_FALSE(c.firstGoods) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("101")) << e.text().toStdString();
        }
    }
}

// Makes sure an audit asks for settled lines only where it needs them. Renaming tfzk turns any
// read of it into an error, so a successful run for the 11th proves there was none.
TEST_F(DailyAuditTest, StaysThatNeitherEarnNorEndOnTheDateReadNoSettledLines)
{
    // An old date re-audited: later stays, ended and still open, and one
    // open stay that earns on it.
    addStay(s(), 1, "101", StayValue::kDaily, "120", at(10, 14), kOpen);
    addStay(s(), 2, "102", StayValue::kDaily, "100", at(13, 8), at(14, 11));
    addSettled(s(), 2, "102", at(13, 8), "200", "2", "1", {"5", "0", "0"});
    addStay(s(), 3, "103", StayValue::kHourly, "30", at(15, 9), at(15, 12));
    addSettled(s(), 3, "103", at(15, 9), "90", "3", "3");
    addStay(s(), 4, "104", StayValue::kDaily, "90", at(16, 9), kOpen);
    // Their lines cannot be read: the audit must not ask for them.
    s().exec("ALTER TABLE \"tfzk\" RENAME TO \"tfzk_away\"");
    const DailyAuditResult result = RunDailyAudit(s(), day(11), kToday);
    s().exec("ALTER TABLE \"tfzk_away\" RENAME TO \"tfzk\"");
    EXPECT_EQ(result.revenueRows, 1);
    const auto rows = revenueRows(s(), day(11));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].order, 1);
    EXPECT_EQ(rows[0].room_fee, "120");

    // The stays that need their lines still get them.
    RunDailyAudit(s(), day(14), kToday);
    const auto row = rowOf(revenueRows(s(), day(14)), 2);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->goods, "5");
}

// Guards against a deadlock between two audits that mark the same rooms. The audit has to take the
// fjsyb rows by room number and not in history order, which is reversed here by entering 102
// first.
TEST_F(DailyAuditTest, CalendarMarksAreTakenInRoomOrder)
{
    // Room 102's stay comes first in the history, 101's second.
    addStay(s(), 1, "102", StayValue::kDaily, "100", at(10, 14), kOpen);
    addStay(s(), 2, "101", StayValue::kDaily, "100", at(10, 14), kOpen);
    // Updates only lock rows that exist. Without this run the marks of desk A would touch nothing
    // and there would be no lock to wait for.
    RunDailyAudit(s(), day(12), kToday);   // both calendar rows exist

    // Another desk auditing the 13th has marked 101 and is about to mark 102.
    // On a session of its own, so this one sees the audit's lock wait.
    std::unique_ptr<DbSession> deskA = db.openSession();
    auto held = std::make_unique<UnitOfWork>(*deskA);
    const auto markDay13 = [&](const char *room) {
        deskA->exec("UPDATE \"fjsyb\" SET \"13\" = 1 WHERE \"房间号\" = ? AND \"年月\" = '2026-12'", {room});
    };
    markDay13("101");
    std::string heldError;
    // The audit must stop at room 101, which desk A holds, without having touched 102. Had it
    // begun with 102, desk A would now wait for that row while the audit waits for 101, and
    // neither could go on.
    const OtherDeskRun run = RunOtherDeskWhileHeld(
        db, held, [](DbSession &session) { RunDailyAudit(session, day(14), kToday); },
        [&] {
            try {
                markDay13("102");
            } catch (const std::exception &e) {
                // Kept as text and checked after the run, so that a failure of desk A shows up
                // next to the outcome of the other desk.
                heldError = e.what();
            }
        });
    EXPECT_TRUE(run.waited);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(heldError, "");
    // Both desks wrote to the same two rows but to different day columns, so the marks of the 13th
    // and the 14th must all be there.
    for (const char *room : {"101", "102"}) {
        SCOPED_TRACE(room);
        EXPECT_EQ(mark(s(), room, 13).toInt(), 1);
        EXPECT_EQ(mark(s(), room, 14).toInt(), 1);
    }
}

// An hour of 24 cannot be built as a QTime and has to count as midnight at the end of the audited
// date. Each of the three settings is tried at 24.
TEST_F(DailyAuditTest, HourSettingsOfTwentyFourAreTheEndOfTheDay)
{
    struct Case {
        const char *name;
        int early, noon, late;
        QDateTime start, end;
        const char *fee;   // on the 14th, with 100 a day
    };
    // With the evening line at 24, a day guest leaving at 0:00 sharp on the 15th still earns half
    // and one second later the full 100. With the day start at 24, the 14th begins where the
    // calendar day ends: a stay from 10:00 to 23:00 lies before it and earns nothing.
    const Case cases[] = {
        {"evening line at midnight: out at 23:00", 6, 12, 24, at(14, 8), at(14, 23), "50"},
        {"evening line at midnight: out at midnight", 6, 12, 24, at(14, 8), at(15, 0), "50"},
        {"evening line at midnight: out after it", 6, 12, 24, at(14, 8), at(15, 0, 0, 1), "100"},
        {"noon line at midnight: in before the day start", 6, 24, 24, at(13, 20), at(14, 23), "0"},
        {"day start at midnight: out before it", 24, 12, 18, at(14, 10), at(14, 23), "0"},
        {"day start at midnight: over it", 24, 12, 18, at(14, 10), at(15, 13), "100"},
    };
    qint64 order = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Settled lines are not deleted between cases, so a fresh order number keeps the lines of
        // earlier cases away from the current stay.
        ++order;
        setHours(s(), c.early, c.noon, c.late);
        s().exec("DELETE FROM \"rzjl\"");
        addStay(s(), order, "101", StayValue::kDaily, "100", c.start, c.end);
        addSettled(s(), order, "101", c.start, "100", "1", "1");
        RunDailyAudit(s(), day(14), kToday);
        const auto row = rowOf(revenueRows(s(), day(14)), order);
        // None of these stays has extras, so one that earns nothing gets no row at all.
        if (QString::fromLatin1(c.fee) == "0") {
            EXPECT_FALSE(row);
            continue;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->room_fee, c.fee);
    }
}

// CreateServerSchema must be able to run on a database that is already in use: it adds the missing
// table and indexes and keeps the stays that are there.
TEST_F(DailyAuditTest, AnOlderDatabaseGetsTheRevenueTableAndTheIndexes)
{
    // Index names come from a different catalog in each engine; both queries take the table name
    // as their one parameter.
    const QString sql = db.engine() == DbEngine::Sqlite
        ? "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
        : "SELECT indexname FROM pg_indexes WHERE tablename = ?";
    const auto indexesOf = [&](const QString &table) {
        QSqlQuery query = s().exec(sql, {table});
        QStringList names;
        while (s().next(query))
            names << query.value(0).toString();
        return names;
    };
    // A database made before the audit: no ywk, no indexes for its reads.
    s().exec("DROP TABLE \"ywk\"");
    s().exec("DROP INDEX \"rzjl_退房时间\"");
    s().exec("DROP INDEX \"tfzk_业务单编号\"");
    addStay(s(), 1, "101", StayValue::kDaily, "100", at(12, 10), kOpen);

    CreateServerSchema(s());
    EXPECT_TRUE(indexesOf("ywk").contains("ywk_审核日期"));
    EXPECT_TRUE(indexesOf("rzjl").contains("rzjl_退房时间"));
    EXPECT_TRUE(indexesOf("tfzk").contains("tfzk_业务单编号"));
    // The stay was entered before the schema call, so this row shows both that the data survived
    // and that the new ywk can be written.
    EXPECT_EQ(RunDailyAudit(s(), day(14), kToday).revenueRows, 1);
    EXPECT_EQ(rowOf(revenueRows(s(), day(14)), 1)->room_fee, "100");
}

// A settled line the day's share cannot be taken from fails the run with a
// text that says what is wrong with it.
TEST_F(DailyAuditTest, ASettledLineWithoutAQuantityNamesItsFault)
{
    struct Case {
        const char *name;
        const char *quantity;
        QStringList mentions;
        QString notSaid;
    };
    // The fee is divided by the quantity, so 0 and an unreadable text both stop the run, each with
    // its own message. A zero must not be reported as unreadable. The trailing spaces in the
    // expected pieces make sure the numbers end there, so that order 1 is not matched by 10.
    const Case cases[] = {
        {"quantity 0", "0", {"业务单 1 ", "房间 101 ", "系统计时为 0"}, QStringLiteral("无法识别")},
        {"quantity not a number", "2d", {"业务单 1 ", "房间 101 ", "系统计时无法识别: 2d"}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s().exec(QStringLiteral("DELETE FROM \"rzjl\""));
        s().exec(QStringLiteral("DELETE FROM \"tfzk\""));
        addStay(s(), 1, "101", StayValue::kDaily, "100", at(13, 20), at(14, 15));
        addSettled(s(), 1, "101", at(13, 20), "200", c.quantity, "1.5");
        try {
            RunDailyAudit(s(), day(14), kToday);
            ADD_FAILURE() << "audited";
        } catch (const StayDataError &e) {
            for (const QString &mention : c.mentions)
                EXPECT_TRUE(e.text().contains(mention)) << e.text().toStdString();
            if (!c.notSaid.isEmpty()) {
                EXPECT_FALSE(e.text().contains(c.notSaid)) << e.text().toStdString();
            }
        }
        // The failed run must leave no revenue row for the date.
        EXPECT_TRUE(revenueRows(s(), day(14)).empty());
    }
}

// A full house: more rows and rooms than one statement of the audit takes.
// Every stay gets its one row, in the history's order, every room its mark;
// marks of other days and calendar rows made before stay.
TEST_F(DailyAuditTest, AFullHouseIsWrittenWholeInHistoryOrder)
{
    // Large enough that the audit has to split its statements. Rooms run from 2000 down to 1661,
    // which sets history order against room order: revenue rows must follow the first even though
    // calendar marks are taken in the second.
    constexpr int kRooms = 340;
    // The history lists the rooms from the last to the first.
    for (int i = 0; i < kRooms; ++i)
        addStay(s(), i + 1, QString::number(2000 - i), StayValue::kDaily, "100", at(12, 14), kOpen);
    // Every other room was already marked on the 13th.
    for (int i = 0; i < kRooms; i += 2)
        s().exec("INSERT INTO \"fjsyb\" (\"房间号\", \"年月\", \"13\") VALUES (?, '2026-12', 1)",
                 {QString::number(2000 - i)});

    // The second run goes over rows and marks that already exist, and has to end with the same
    // numbers.
    for (const char *run : {"first run", "run again"}) {
        SCOPED_TRACE(run);
        const DailyAuditResult result = RunDailyAudit(s(), day(14), kToday);
        EXPECT_EQ(result.revenueRows, kRooms);
        EXPECT_EQ(result.chargedRooms, kRooms);
        EXPECT_EQ(occupied(s(), 14), kRooms);
        const auto rows = revenueRows(s(), day(14));
        ASSERT_EQ(rows.size(), std::size_t(kRooms));
        for (int i = 0; i < kRooms; ++i) {
            EXPECT_EQ(rows[std::size_t(i)].order, i + 1) << "row " << i;
            EXPECT_EQ(rows[std::size_t(i)].room, QString::number(2000 - i)) << "row " << i;
            EXPECT_EQ(rows[std::size_t(i)].room_fee, "100") << "row " << i;
        }
        // Half the rooms had their calendar row before the first run and the other 170 get one
        // from it. A total of 340 means no room has two.
        EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\"").toInt(), kRooms);
        EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\" WHERE \"14\" = 1").toInt(), kRooms);
        EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\" WHERE \"13\" = 1").toInt(), kRooms / 2);
        // The stays began on the 12th, yet an audit of the 14th marks no day but its own.
        EXPECT_EQ(s().scalar("SELECT COUNT(*) FROM \"fjsyb\" WHERE \"12\" = 1").toInt(), 0);
    }
}

// A date audited again after its stays changed ends with the rows a first
// audit of it writes, in the same order; when nothing changed, with the
// very same rows.
TEST(DailyAuditOfOneDateAgain, EndsWithTheRowsOfAFirstAudit)
{
    struct Case {
        const char *name;
        std::function<void(DbSession &)> change;
    };
    // Each change affects a different place in the list of rows: the front, the middle, the end or
    // beyond it. That covers the ways a rerun could mix up the order if it kept some rows and
    // rewrote others.
    const Case cases[] = {
        {"nothing changed", [](DbSession &) {}},
        {"the first row goes",
         [](DbSession &s) {
             settle(s, 1, at(14, 11));
             addSettled(s, 1, "101", at(12, 14), "200", "2", "2");
         }},
        {"a middle row changes",
         [](DbSession &s) { s.exec("UPDATE \"tfzk\" SET \"房间消费商品价\" = 7.5 WHERE \"业务单编号\" = 2"); }},
        {"the last row goes",
         [](DbSession &s) { s.exec("UPDATE \"rzjl\" SET \"计费方式\" = '月' WHERE \"业务单编号\" = 4"); }},
        {"a row comes after the last", [](DbSession &s) {
             addStay(s, 5, "105", StayValue::kDaily, "90", at(14, 9), kOpen);
         }},
    };
    QStringList columns;
    for (const QString &c : RevenueRowColumns())
        columns << QStringLiteral("\"%1\"").arg(c);
    // Reads the rows in ID order but leaves the ID itself out, because a rerun may give rows new
    // IDs as long as their sequence is that of a first audit.
    const auto rowsOf = [&](DbSession &s) {
        QSqlQuery q = s.exec(QStringLiteral("SELECT %1 FROM \"ywk\" WHERE \"审核日期\" = '2026-12-14' ORDER BY \"ID\"")
                                 .arg(columns.join(", ")));
        QStringList rows;
        while (s.next(q)) {
            QStringList values;
            // The enum values serve as positions in the column list, so RevenueColumn and
            // RevenueRowColumns have to stay in step.
            for (int i = 0; i < columns.size(); ++i)
                values << (i >= RevenueColumn::RoomFee && i <= RevenueColumn::Total ? money(q.value(i))
                                                                                    : q.value(i).toString());
            rows << values.join('|');
        }
        return rows;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        DbSession &s = db.session();
        setHours(s, 6, 12, 18);
        addStay(s, 1, "101", StayValue::kDaily, "100", at(12, 14), kOpen);
        addStay(s, 2, "102", StayValue::kDaily, "100", at(13, 20), at(14, 15));
        addSettled(s, 2, "102", at(13, 20), "150", "1.5", "1.5", {"5", "1", "0"});
        addStay(s, 3, "103", StayValue::kDaily, "80", at(13, 21), kOpen);
        // A stay without a guest name, so that comparing old rows with new ones also has to cope
        // with a null.
        s.exec("UPDATE \"rzjl\" SET \"客人姓名\" = NULL WHERE \"业务单编号\" = 3");
        addStay(s, 4, "104", StayValue::kHourly, "30", at(14, 13), at(14, 16));
        addSettled(s, 4, "104", at(14, 13), "90", "3", "3");
        RunDailyAudit(s, day(14), kToday);
        const QStringList first = rowsOf(s);
        ASSERT_EQ(first.size(), 4u);
        // Full table text with the IDs, needed to prove that an unchanged audit leaves the stored
        // rows as they were.
        const QStringList before = TableRowsAsText(s, "ywk");

        c.change(s);
        const DailyAuditResult again = RunDailyAudit(s, day(14), kToday);
        const QStringList rerun = rowsOf(s);
        const QStringList stored = TableRowsAsText(s, "ywk");
        EXPECT_EQ(again.revenueRows, rerun.size());
        // Emptying ywk makes the next run a first audit of the date. Its result is the yardstick
        // for the rerun, so no expected rows have to be written out by hand.
        s.exec("DELETE FROM \"ywk\"");
        RunDailyAudit(s, day(14), kToday);
        EXPECT_EQ(rerun, rowsOf(s));
        // Without a change even the IDs must be equal, which rules out deleting and inserting the
        // same rows again. In the other cases the rows must differ from the first audit; otherwise
        // the change had no effect and the comparison above would prove nothing.
        if (QString::fromLatin1(c.name) == "nothing changed")
            EXPECT_EQ(stored, before);   // IDs included
        else
            EXPECT_NE(rerun, first) << "the change made no difference";
    }
}
