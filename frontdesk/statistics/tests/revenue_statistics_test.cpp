/*
 * Seeds the ywk table with audited rows and checks the daily, monthly and yearly revenue runs
 * against sums worked out by hand. A run is judged by its message and totals, by the chart it
 * returns for a month or a year, and by the rows it leaves in the chart tables yyytj and ndyytj.
 * The chart tables must be read back right after the run under test, because a later run of the
 * same kind writes over them. Tests that need data build their own TestDatabase, so sums do not
 * carry over between them.
 */
#include "frontdesk/statistics/revenue_statistics.h"

#include "common/db/schema.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace {

// Holds borrowed pointers, meant for string literals. Only the way may contain Chinese text:
// addRows reads it as UTF-8, but date and amount as Latin-1.
struct AuditRow {
    const char *date;
    const char *way;
    const char *amount;
};

void addRows(DbSession &s, const std::vector<AuditRow> &rows)
{
    // Numbers start at 10001 and restart with every call, so a second call on the same database
    // would repeat them.
    qint64 order = 10000;
    for (const AuditRow &r : rows) {
        AddRow(s, QStringLiteral("ywk"),
               {{QStringLiteral("业务单编号"), ++order},
                {QStringLiteral("房间号"), QStringLiteral("101")},
                {QStringLiteral("付款方式"), QString::fromUtf8(r.way)},
                {QStringLiteral("合计金额"), QString::fromLatin1(r.amount)},
                {QStringLiteral("审核日期"), QString::fromLatin1(r.date)}});
    }
}

// The parse result is dereferenced unchecked, so the text must be a valid amount.
Amount yuan(const char *text) { return *Amount::parse(QString::fromLatin1(text)); }

// 营业额 per row number of a chart table, as stored.
std::map<int, Amount> chartRows(DbSession &s, const QString &table, const QString &slot)
{
    QSqlQuery q = s.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                             .arg(SqlColumn(table, slot), SqlColumn(table, QStringLiteral("营业额")), SqlTable(table)));
    // Keyed by row number: two stored rows with the same number would collapse into one entry, so
    // the size checks below count distinct numbers.
    std::map<int, Amount> rows;
    while (s.next(q))
        rows[q.value(0).toInt()] = Amount::fromVariant(q.value(1));
    return rows;
}

std::map<int, Amount> monthChart(DbSession &s) { return chartRows(s, QStringLiteral("yyytj"), QStringLiteral("日")); }
std::map<int, Amount> yearChart(DbSession &s) { return chartRows(s, QStringLiteral("ndyytj"), QStringLiteral("月")); }

TEST(RevenueStatistics, WayTotalsOfADay)
{
    struct Case {
        const char *name;
        std::vector<AuditRow> rows;
        // Filled by position: total, cash, signed bill, credit card, cheque, member card.
        RevenueTotals expected;
    };
    // In the first case cash is 100 + 1 = 101 and the total 101 + 20.5 + 3 + 0.25 + 7 = 131.75. In
    // the second, 挂账 and the empty way add 50 + 5 to the total alone. The third has 2006-5-30,
    // which starts with the text 2006-5-3 and would slip in under a prefix match.
    const std::vector<Case> cases = {
        {"each of the five ways to its own total",
         {{"2006-5-3", "现金", "100"}, {"2006-5-3", "签单", "20.5"}, {"2006-5-3", "信用卡", "3"},
          {"2006-5-3", "支票", "0.25"}, {"2006-5-3", "会员卡", "7"}, {"2006-5-3", "现金", "1"}},
         {yuan("131.75"), yuan("101"), yuan("20.5"), yuan("3"), yuan("0.25"), yuan("7")}},
        {"another way counts only in the total",
         {{"2006-5-3", "挂账", "50"}, {"2006-5-3", "", "5"}, {"2006-5-3", "现金", "1"}},
         {yuan("56"), yuan("1"), {}, {}, {}, {}}},
        {"fractions add exactly, other dates stay out",
         {{"2006-5-3", "现金", "0.1"}, {"2006-5-3", "现金", "0.2"}, {"2006-5-3", "现金", "0.0001"},
          {"2006-5-30", "现金", "1000"}, {"2006-5-4", "现金", "1000"}},
         {yuan("0.3001"), yuan("0.3001"), {}, {}, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case; otherwise rows of the earlier cases, dated the same day,
        // would be added in.
        TestDatabase db;
        addRows(db.session(), c.rows);
        const RevenueStatistic r = DailyRevenue(db.session(), QDate(2006, 5, 3));
        ASSERT_TRUE(r.ran()) << r.message.toStdString();
        EXPECT_EQ(r.totals.total, c.expected.total) << r.totals.total.toGeneralText().toStdString();
        EXPECT_EQ(r.totals.cash, c.expected.cash);
        EXPECT_EQ(r.totals.signedBill, c.expected.signedBill);
        EXPECT_EQ(r.totals.creditCard, c.expected.creditCard);
        EXPECT_EQ(r.totals.cheque, c.expected.cheque);
        EXPECT_EQ(r.totals.memberCard, c.expected.memberCard);
        // A single day has no chart, unlike a month or a year.
        EXPECT_TRUE(r.chart.empty());
    }
}

TEST(RevenueStatistics, PeriodBoundsAndNoData)
{
    TestDatabase db;
    // Dates are stored without leading zeros, so 2006-10, 2006-11 and 2006-12 all begin with the
    // text 2006-1. The rows of 2005-12-31 and 2007-1-1 sit just outside the year, whose own sum is
    // 10 + 20 + 30 = 60.
    addRows(db.session(), {{"2006-10-3", "现金", "10"}, {"2006-11-1", "签单", "20"}, {"2006-12-31", "现金", "30"},
                           {"2007-1-1", "现金", "40"}, {"2005-12-31", "现金", "50"}});
    struct Case {
        const char *name;
        std::function<RevenueStatistic(DbSession &)> run;
        // Empty when the run is expected to succeed.
        QString message;
        const char *total;
    };
    const std::vector<Case> cases = {
        {"month 1 does not take in months 10 to 12", [](DbSession &s) { return MonthlyRevenue(s, 2006, 1); },
         RevenueMessages::kNoMonthData, "0"},
        {"month 10", [](DbSession &s) { return MonthlyRevenue(s, 2006, 10); }, QString(), "10"},
        {"month 12 up to its last day", [](DbSession &s) { return MonthlyRevenue(s, 2006, 12); }, QString(), "30"},
        {"year takes its own months only", [](DbSession &s) { return YearlyRevenue(s, 2006); }, QString(), "60"},
        {"year without rows", [](DbSession &s) { return YearlyRevenue(s, 2008); }, RevenueMessages::kNoYearData, "0"},
        {"day without rows", [](DbSession &s) { return DailyRevenue(s, QDate(2006, 10, 4)); },
         RevenueMessages::kNoDayData, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RevenueStatistic r = c.run(db.session());
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.totals.total, yuan(c.total));
    }
}

TEST(RevenueStatistics, ChartSumsRoundedOnceToWholeYuan)
{
    struct Case {
        const char *name;
        std::vector<const char *> amounts;   // all on 2006-5-3
        const char *charted;
    };
    // Rounding must come after summing: 0.4 three times is 1.2 and charts as 1, while rounding row
    // by row would give 0. Exact halves go to the even neighbour, so 2.5 becomes 2 and 1.5 becomes
    // 2.
    const std::vector<Case> cases = {
        {"three rows of 0.4 are 1.2", {"0.4", "0.4", "0.4"}, "1"},
        {"100 and 0.4", {"100", "0.4"}, "100"},
        {"a half goes to even, down", {"2", "0.5"}, "2"},
        {"a half goes to even, up", {"1", "0.5"}, "2"},
        {"halves that add up to a whole", {"0.5", "0.5", "0.5"}, "2"},
        {"a refund below zero", {"-0.6"}, "-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        std::vector<AuditRow> rows;
        for (const char *a : c.amounts)
            rows.push_back({"2006-5-3", "现金", a});
        addRows(db.session(), rows);
        const RevenueStatistic month = MonthlyRevenue(db.session(), 2006, 5);
        ASSERT_TRUE(month.ran());
        ASSERT_EQ(month.chart.size(), 31u);
        // The returned chart counts from zero, so index 2 is day 3; the stored table is keyed by
        // the day itself.
        EXPECT_EQ(month.chart[2], yuan(c.charted)) << month.chart[2].toGeneralText().toStdString();
        // A missing row would read as a default Amount here and still fail, since no case expects
        // zero.
        EXPECT_EQ(monthChart(db.session())[3], yuan(c.charted));
        const RevenueStatistic year = YearlyRevenue(db.session(), 2006);
        ASSERT_EQ(year.chart.size(), 12u);
        // Index 4 is May, stored under month 5. The year chart must round the same sum in the same
        // way.
        EXPECT_EQ(year.chart[4], yuan(c.charted));
        EXPECT_EQ(yearChart(db.session())[5], yuan(c.charted));
    }
}

TEST(RevenueStatistics, ChartRowsPerDayAndMonth)
{
    TestDatabase db;
    DbSession &s = db.session();
    addRows(s, {{"2006-4-1", "现金", "10"}, {"2006-4-30", "签单", "20"}, {"2006-4-30", "现金", "5"},
                {"2006-5-31", "现金", "7"}, {"2006-12-31", "现金", "30.5"}});
    // What an earlier run left behind must not stay on day 31.
    s.exec(QStringLiteral("UPDATE %1 SET %2 = 55").arg(SqlTable(QStringLiteral("yyytj")),
                                                      SqlColumn(QStringLiteral("yyytj"), QStringLiteral("营业额"))));
    // April has 30 days but the chart keeps 31 slots. Day 31 must come out as zero, taking neither
    // the 55 set above nor the 7 of May 31.
    const RevenueStatistic april = MonthlyRevenue(s, 2006, 4);
    ASSERT_TRUE(april.ran());
    const std::map<int, Amount> days = monthChart(s);
    ASSERT_EQ(days.size(), 31u);
    for (int day = 1; day <= 31; ++day) {
        SCOPED_TRACE(day);
        // Day 30 joins two rows of different ways, 20 + 5 = 25.
        const Amount expected = day == 1 ? yuan("10") : day == 30 ? yuan("25") : Amount();
        EXPECT_EQ(april.chart[day - 1], expected);
        EXPECT_EQ(days.at(day), expected);
    }
    const RevenueStatistic year = YearlyRevenue(s, 2006);
    ASSERT_TRUE(year.ran());
    const std::map<int, Amount> months = yearChart(s);
    ASSERT_EQ(months.size(), 12u);
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        // April is 10 + 20 + 5 = 35. December's 30.5 is a half and goes to the even 30.
        const Amount expected = month == 4 ? yuan("35") : month == 5 ? yuan("7") : month == 12 ? yuan("30") : Amount();
        EXPECT_EQ(year.chart[month - 1], expected);
        EXPECT_EQ(months.at(month), expected);
    }
}

TEST(RevenueStatistics, MissingChartRowsAreAdded)
{
    TestDatabase db;
    DbSession &s = db.session();
    addRows(s, {{"2006-3-31", "现金", "31"}, {"2006-3-2", "现金", "2"}});
    // Leaves the month table with day 1 at most and the year table with nothing, so the runs have
    // to insert rows as well as update them.
    s.exec(QStringLiteral("DELETE FROM %1 WHERE %2 > 1").arg(SqlTable(QStringLiteral("yyytj")),
                                                            SqlColumn(QStringLiteral("yyytj"), QStringLiteral("日"))));
    s.exec(QStringLiteral("DELETE FROM %1").arg(SqlTable(QStringLiteral("ndyytj"))));
    ASSERT_TRUE(MonthlyRevenue(s, 2006, 3).ran());
    ASSERT_TRUE(YearlyRevenue(s, 2006).ran());
    const std::map<int, Amount> days = monthChart(s);
    const std::map<int, Amount> months = yearChart(s);
    ASSERT_EQ(days.size(), 31u);
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(days.at(2), yuan("2"));
    EXPECT_EQ(days.at(31), yuan("31"));
    // Both March rows, 31 + 2.
    EXPECT_EQ(months.at(3), yuan("33"));
    // A month without revenue still needs its row: at() throws if the key is absent.
    EXPECT_EQ(months.at(1), Amount());
}

TEST(RevenueStatistics, CountedRowsAreTheOnesInTheBoundsByOrderNumber)
{
    TestDatabase db;
    // Added out of order; 2006-10 lies beside 2006-1 as text.
    const std::pair<int, const char *> rows[] = {{30, "2006-1-5"}, {10, "2006-1-31"}, {20, "2006-1-5"},
                                                 {5, "2006-10-1"}, {40, "2006-2-1"},  {1, "2005-1-5"},
                                                 {50, "2006-1-5"}, {2, "2007-1-5"}};
    for (const auto &[order, date] : rows) {
        // Added directly rather than through addRows, because the order numbers must differ from
        // the order of insertion. Every amount is 1, which makes a total equal to the number of
        // rows counted.
        AddRow(db.session(), QStringLiteral("ywk"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("付款方式"), QStringLiteral("现金")},
                {QStringLiteral("合计金额"), QStringLiteral("1")},
                {QStringLiteral("审核日期"), QString::fromLatin1(date)}});
    }
    struct Case {
        const char *name;
        std::function<RevenueStatistic(DbSession &)> run;
        QList<qint64> orders;   // empty: refused, no rows
    };
    // The day takes 20, 30 and 50; the month adds 10 from January 31; the year adds 5 from October
    // and 40 from February. Orders 1 and 2 belong to other years and appear nowhere.
    const std::vector<Case> cases = {
        {"day", [](DbSession &s) { return DailyRevenue(s, QDate(2006, 1, 5)); }, {20, 30, 50}},
        {"month", [](DbSession &s) { return MonthlyRevenue(s, 2006, 1); }, {10, 20, 30, 50}},
        {"year", [](DbSession &s) { return YearlyRevenue(s, 2006); }, {5, 10, 20, 30, 40, 50}},
        {"month without rows", [](DbSession &s) { return MonthlyRevenue(s, 2006, 3); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RevenueStatistic r = c.run(db.session());
        if (c.orders.isEmpty()) {
            EXPECT_FALSE(r.ran());
            EXPECT_EQ(r.rows, nullptr);
            continue;
        }
        // Stops the test before the cursor is used if a run that should succeed returned no rows.
        ASSERT_NE(r.rows, nullptr);
        QList<qint64> orders;
        for (bool more = r.rows->first(); more; more = r.rows->next())
            orders << r.rows->integer(QStringLiteral("业务单编号"));
        EXPECT_EQ(orders, c.orders);
        EXPECT_EQ(r.totals.total, Amount::fromInt(c.orders.size())) << "the rows listed are the rows summed";
    }
}

TEST(RevenueStatistics, PeriodTexts)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<YearMonth> month;
        std::optional<int> year;
    };
    // Both parsers get every text, and none is accepted by both: a month needs year, hyphen and a
    // month from 1 to 12, a year stands alone and must not be zero.
    const std::vector<Case> cases = {
        {"month as typed by default", "2006-5", YearMonth{2006, 5}, std::nullopt},
        {"two-digit month with blanks", " 2006-12 ", YearMonth{2006, 12}, std::nullopt},
        {"leading zero still a number", "2006-05", YearMonth{2006, 5}, std::nullopt},
        {"year", "2006", std::nullopt, 2006},
        {"month 13", "2006-13", std::nullopt, std::nullopt},
        {"month 0", "2006-0", std::nullopt, std::nullopt},
        {"slash", "2006/5", std::nullopt, std::nullopt},
        {"date with day", "2006-5-3", std::nullopt, std::nullopt},
        {"quote inside", "2006-5'", std::nullopt, std::nullopt},
        {"letters", "abcd", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
        {"hyphen only", "2006-", std::nullopt, std::nullopt},
        {"pattern characters", "2006-%", std::nullopt, std::nullopt},
        {"year zero", "0", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromLatin1(c.text);
        const std::optional<YearMonth> month = ParseYearMonthText(text);
        // Must be an ASSERT: the fields of both optionals are read below once the parsed one has a
        // value.
        ASSERT_EQ(month.has_value(), c.month.has_value());
        if (month) {
            EXPECT_EQ(month->year, c.month->year);
            EXPECT_EQ(month->month, c.month->month);
        }
        EXPECT_EQ(ParseYearText(text), c.year);
    }
}

TEST(RevenueStatistics, OutOfRangePeriodRunsNothing)
{
    TestDatabase db;
    DbSession &s = db.session();
    addRows(s, {{"2006-5-3", "现金", "10"}});
    // Snapshot to compare with afterwards. A run for May would have put 10 on day 3, so an
    // unchanged map shows that the refused periods wrote nothing.
    const std::map<int, Amount> before = monthChart(s);
    EXPECT_EQ(MonthlyRevenue(s, 2006, 13).message, RevenueMessages::kBadMonthText);
    EXPECT_EQ(MonthlyRevenue(s, 2006, 0).message, RevenueMessages::kBadMonthText);
    EXPECT_EQ(YearlyRevenue(s, 0).message, RevenueMessages::kBadYearText);
    EXPECT_EQ(monthChart(s), before);
}

TEST(RevenueStatistics, TwoDesksEachGetTheirOwnMonth)
{
    TestDatabase db;
    addRows(db.session(), {{"2006-5-1", "现金", "10"}, {"2006-5-2", "现金", "20"}, {"2006-6-1", "签单", "300"}});
    std::array<RevenueStatistic, 2> results;
    const auto errors = RunTwoDesksAtOnce(db, [&](int desk, DbSession &s) {
        // Repeats the run to give the two desks more chances to overlap. Each desk writes only its
        // own element of results, and the last round is the one checked.
        for (int round = 0; round < 5; ++round)
            results[desk] = MonthlyRevenue(s, 2006, desk == 0 ? 5 : 6);
    });
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    ASSERT_EQ(results[0].chart.size(), 31u);
    ASSERT_EQ(results[1].chart.size(), 31u);
    EXPECT_EQ(results[0].totals.total, yuan("30"));
    EXPECT_EQ(results[0].chart[0], yuan("10"));
    EXPECT_EQ(results[0].chart[1], yuan("20"));
    EXPECT_EQ(results[1].totals.total, yuan("300"));
    EXPECT_EQ(results[1].totals.signedBill, yuan("300"));
    EXPECT_EQ(results[1].chart[0], yuan("300"));
    // May has 20 on day 2 and June has nothing, so a chart mixed up between the desks would show
    // here.
    EXPECT_EQ(results[1].chart[1], Amount());
}

} // namespace
