/*
 * Runs SettlementReport against a test database and checks which lines a period and way list,
 * which detail column each way shows, and which orders are reported as unreadable. Each test fills
 * the database through AddSettledLine, then loops over a case table whose name goes into
 * SCOPED_TRACE, so a failure says which case broke. A SettledLine here reads as order number, way,
 * check-out day and time, then check-in day and time. The first test also reads the marks in tfzk
 * back and compares them with the returned rows.
 */
#include "frontdesk/statistics/settlement_report.h"

#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/statistics/tests/settled_lines.h"
#include "frontdesk/stay/stay_values.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// The parse result is dereferenced unchecked, so the case tables may hold only texts that
// parseDateTime can read.
QDateTime at(const char *text) { return *TextFormats::parseDateTime(QString::fromUtf8(text)); }

// Keeps the rows in the order the table gives them, so comparing the result with a list also
// checks the sort order. It moves the cursor of `rows`, hence the non-const reference.
QList<qint64> ordersOf(Table &rows)
{
    QList<qint64> orders;
    for (bool more = rows.first(); more; more = rows.next())
        orders.append(rows.integer(QStringLiteral("业务单编号")));
    return orders;
}

// Opens its own table instead of using the listing's rows, so it sees what the report stored, not
// what it returned.
QList<qint64> markedOnServer(DbSession &s)
{
    Table t(s, QStringLiteral("tfzk"));
    t.setFilter(Filter::equals(QStringLiteral("查询标志"), 1));
    t.setSort({{QStringLiteral("业务单编号"), true}});
    t.open();
    return ordersOf(t);
}

} // namespace

// Which lines a period and a way list: both bounds included, by the chosen
// line's day and time, a blank day never.
TEST(SettlementReport, PeriodBoundsAndWay)
{
    TestDatabase db;
    const QString cash = StayValue::kCash;
    // Orders 1 and 2 check out one second apart to test the lower bound, and order 4 falls exactly
    // on midnight of the next day. Orders 5 and 6 each lack one day, so each drops out of one kind
    // of report and stays in the other.
    for (const SettledLine &l : {
             SettledLine{1, cash, "2026-3-5", "0:00:00", "2026-3-1", "10:00:00"},
             SettledLine{2, cash, "2026-3-5", "0:00:01", "2026-3-5", "0:00:00"},
             SettledLine{3, cash, "2026-3-5", "23:59:59", "2026-3-4", "8:00:00"},
             SettledLine{4, cash, "2026-3-6", "0:00:00", "2026-3-5", "23:59:59"},
             SettledLine{5, cash, " ", "10:00:00", "2026-3-5", "12:00:00"},
             SettledLine{6, cash, "2026-3-5", "10:00:00", " ", "10:00:00"},
             SettledLine{7, StayValue::kSigned, "2026-3-5", "10:00:00", "2026-3-5", "10:00:00"},
             SettledLine{8, StayValue::kCreditCard, "2026-3-5", "0:00:00", "2026-3-5", "0:00:01"},
         })
        AddSettledLine(db.session(), l);
    struct Case {
        const char *name;
        SettlementTime by;
        const char *from;
        const char *to;
        QString way;
        QList<qint64> listed;
    };
    // In the first case order 1 is one second early, order 4 is a day late, order 5 has no
    // check-out day, and 7 and 8 were paid another way, which leaves 2, 3 and 6.
    const Case cases[] = {
        {"check-out from 0:00:01 leaves 0:00:00 out", SettlementTime::CheckOut, "2026-3-5 0:00:01",
         "2026-3-5 23:59:59", cash, {2, 3, 6}},
        {"check-out from 0:00:00 takes it", SettlementTime::CheckOut, "2026-3-5 0:00:00", "2026-3-5 23:59:59", cash,
         {1, 2, 3, 6}},
        {"end bound included", SettlementTime::CheckOut, "2026-3-5 0:00:01", "2026-3-6 0:00:00", cash, {2, 3, 4, 6}},
        {"by check-in", SettlementTime::CheckIn, "2026-3-5 0:00:01", "2026-3-5 23:59:59", cash, {4, 5}},
        {"by check-in from 0:00:00", SettlementTime::CheckIn, "2026-3-5 0:00:00", "2026-3-5 23:59:59", cash,
         {2, 4, 5}},
        {"signed bills only", SettlementTime::CheckOut, "2026-3-5 0:00:00", "2026-3-5 23:59:59", StayValue::kSigned,
         {7}},
        {"credit card by check-in", SettlementTime::CheckIn, "2026-3-5 0:00:01", "2026-3-5 0:00:01",
         StayValue::kCreditCard, {8}},
        {"another way text reads as cash", SettlementTime::CheckOut, "2026-3-5 0:00:01", "2026-3-5 23:59:59",
         QStringLiteral("支付宝"), {2, 3, 6}},
        {"from after to lists nothing", SettlementTime::CheckOut, "2026-3-6 0:00:00", "2026-3-5 0:00:00", cash, {}},
    };
    // All cases run on the same database, so the marks of one case must be gone after the next.
    // The last case lists nothing and so expects the earlier marks to be cleared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettlementListing listing = SettlementReport(db.session(), {c.by, at(c.from), at(c.to), c.way});
        EXPECT_EQ(ordersOf(listing.rows), c.listed);
        EXPECT_EQ(markedOnServer(db.session()), c.listed);
        EXPECT_TRUE(listing.unreadableOrders.isEmpty());
    }
}

// The third column names the way's own detail, and the rows carry it.
TEST(SettlementReport, DetailColumnPerWay)
{
    TestDatabase db;
    // Incremented before use, so the ways get 11 to 15. The details expected below end in these
    // numbers, which ties the test to the order of SettlementWays().
    qint64 order = 10;
    for (const QString &way : SettlementWays())
        AddSettledLine(db.session(), {++order, way, "2026-3-5", "10:00:00", "2026-3-5", "9:00:00"});

    struct Case {
        const char *name;
        QString way;
        QString column;
        QString shown;
    };
    const Case cases[] = {
        {"cash: address", StayValue::kCash, QStringLiteral("地址"), QStringLiteral("地址11")},
        {"member card: card number", StayValue::kMemberCard, QStringLiteral("会员卡号"), QStringLiteral("会员12")},
        {"signed bill: signing unit", StayValue::kSigned, QStringLiteral("签单单位"), QStringLiteral("单位13")},
        {"credit card: card number", StayValue::kCreditCard, QStringLiteral("信用卡号"), QStringLiteral("信用卡14")},
        {"cheque: account", StayValue::kCheque, QStringLiteral("支票账号"), QStringLiteral("支票15")},
        {"another text: cash and address", QStringLiteral("挂账"), QStringLiteral("地址"), QStringLiteral("地址11")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettlementDetailColumn(c.way), c.column);
        // Index 2 is the third column; value() gives an empty string when the list is shorter, so
        // the check fails instead of crashing.
        EXPECT_EQ(SettlementColumns(c.way).value(2), c.column);
        SettlementListing listing =
            SettlementReport(db.session(), {SettlementTime::CheckOut, at("2026-3-5 0:00:01"), at("2026-3-5 23:59:59"), c.way});
        EXPECT_EQ(listing.detailColumn, c.column);
        // ASSERT, not EXPECT: the text below needs a current row, so the test ends here without
        // one.
        ASSERT_EQ(listing.rows.count(), 1);
        ASSERT_TRUE(listing.rows.first());
        EXPECT_EQ(listing.rows.text(c.column), c.shown);
    }
}

// An order is named unreadable only for the day or time the report goes by; a fault on the other
// side leaves it listed. A blank day is not a fault: by check-out, order 45 is in neither list.
TEST(SettlementReport, UnreadableLinesNamedByOrder)
{
    TestDatabase db;
    const QString cash = StayValue::kCash;
    // Order 44 is added before 42, yet 42 is expected first, so the unreadable orders must come
    // sorted by number.
    for (const SettledLine &l : {
             SettledLine{41, cash, "2026-3-5", "10:00:00", "2026-3-5", "9:00:00"},
             SettledLine{44, cash, "2026-3-5", "25:00:00", "2026-3-5", "9:00:00"},
             SettledLine{42, cash, "2026-13-5", "10:00:00", "2026-3-5", "9:00:00"},
             SettledLine{43, cash, "2026-3-5", "10:00:00", "2026-3-5", "9:61:00"},
             SettledLine{45, cash, " ", "10:00:00", "2026-3-5", "9:00:00"},
             // Another way's unreadable lines are not named in a cash report.
             SettledLine{46, StayValue::kSigned, "2026-3-5", "25:00:00", "2026-3-5", "9:00:00"},
             SettledLine{47, StayValue::kSigned, "2026-13-5", "10:00:00", "2026-3-5", "9:61:00"},
         })
        AddSettledLine(db.session(), l);
    struct Case {
        const char *name;
        SettlementTime by;
        QList<qint64> listed;
        QList<qint64> unreadable;
    };
    // Hour 25 (44) and month 13 (42) spoil the check-out side, minute 61 (43) the check-in side,
    // so the two cases swap which orders are listed.
    const Case cases[] = {
        {"by check-out", SettlementTime::CheckOut, {41, 43}, {42, 44}},
        {"by check-in", SettlementTime::CheckIn, {41, 42, 44, 45}, {43}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettlementListing listing =
            SettlementReport(db.session(), {c.by, at("2026-3-5 0:00:01"), at("2026-3-5 23:59:59"), cash});
        EXPECT_EQ(ordersOf(listing.rows), c.listed);
        EXPECT_EQ(listing.unreadableOrders, c.unreadable);
    }
}
