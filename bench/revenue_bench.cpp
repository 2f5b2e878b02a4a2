/*
 * Fills a test database with audit rows and settled lines, then runs the revenue statistics and
 * the settlement report beside equivalent SQL on the same session. Each comparison first takes
 * both results once, untimed, and checks them against each other, then samples both sides and
 * passes the times to report(). HandRevenue and HandSettlement prepare their statements once, so
 * preparing is not part of the hand-written times. Mismatches are counted and thrown as one
 * DbError at the end, after every comparison has been printed; a missed speed goal is only
 * reported.
 */
#include "bench/revenue_bench.h"

#include "bench/bench_fixture.h"
#include "bench/bench_report.h"
#include "bench/hand_sql.h"
#include "common/db/db_error.h"
#include "common/db/schema.h"
#include "common/money/amount.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/statistics/revenue_statistics.h"
#include "frontdesk/statistics/settlement_report.h"
#include "frontdesk/stay/stay_values.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRooms = 300;
constexpr int kTries = 3;

// Runs the step kTries times in a row; the count is odd, so the median is a time really measured.
std::vector<double> samplesOf(const std::function<void()> &step)
{
    std::vector<double> times;
    for (int i = 0; i < kTries; ++i)
        times.push_back(msOf(step));
    return times;
}

// The plain aggregate: 合计金额 per way between the text bounds, rounded to
// fen as the fixture writes them.
class HandRevenue {
public:
    // Both statements are prepared here, so ywk must already exist. They share the same inclusive
    // bounds on 审核日期, which keeps the sums and the rows about the same selection.
    explicit HandRevenue(DbSession &session)
        : sum_(session.database(), QStringLiteral("SELECT %1, SUM(%2) FROM %3 WHERE %4 >= ? AND %4 <= ? GROUP BY %1")
                                     .arg(col("ywk", "付款方式"), col("ywk", "合计金额"), SqlTable("ywk"),
                                          col("ywk", "审核日期"))),
          rows_(session.database(), QStringLiteral("SELECT * FROM %1 WHERE %2 >= ? AND %2 <= ? ORDER BY %3")
                                      .arg(SqlTable("ywk"), col("ywk", "审核日期"), col("ywk", "业务单编号")))
    {
    }
    RevenueTotals within(const QString &from, const QString &to)
    {
        QSqlQuery &q = sum_.run({from, to});
        RevenueTotals t;
        while (q.next()) {
            const QString way = q.value(0).toString();
            const Amount sum = Amount::fromVariant(q.value(1)).roundedTo(2);
            // Every way counts towards the total, also one without a slot below, so the total can
            // exceed the sum of the five named ways.
            t.total += sum;
            Amount *slot = way == StayValue::kCash         ? &t.cash
                : way == StayValue::kSigned                ? &t.signedBill
                : way == StayValue::kCreditCard            ? &t.creditCard
                : way == StayValue::kCheque                ? &t.cheque
                : way == StayValue::kMemberCard            ? &t.memberCard
                                                           : nullptr;
            if (slot)
                *slot += sum;
        }
        return t;
    }
    // Every column of the rows summed, as the grid beside the sums shows.
    int rowsWithin(const QString &from, const QString &to)
    {
        QSqlQuery &q = rows_.run({from, to});
        // The rows of the previous call are dropped first, so the count returned is this call's
        // alone. Copying every value makes the hand-written side pay for fetching whole rows.
        read_.clear();
        const int count = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < count; ++c)
                row << q.value(c);
            read_.push_back(std::move(row));
        }
        return int(read_.size());
    }

private:
    Prepared sum_;
    Prepared rows_;
    std::vector<QVariantList> read_;
};

// The plain selection of one way's lines that left on a day, in order, with
// the report's columns; the order numbers read back.
class HandSettlement {
public:
    // select_ is built from columns_, so columns_ must stay declared before it: members are
    // initialised in declaration order.
    HandSettlement(DbSession &session, const QString &way)
        : columns_(SettlementColumns(way)), select_(session.database(), selectSql(columns_))
    {
    }
    // The lines' order numbers, in order.
    QList<qint64> checkedOutOn(const QString &day, const QString &way)
    {
        QSqlQuery &q = select_.run({day, way});
        rows_.clear();
        QList<qint64> orders;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < columns_.size(); ++c)
                row << q.value(c);
            // Takes the first of SettlementColumns(way) to be 业务单编号; the caller compares these
            // numbers with that column of the report.
            orders << row.front().toLongLong();
            rows_.push_back(std::move(row));
        }
        return orders;
    }

private:
    static QString selectSql(const QStringList &names)
    {
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? ORDER BY %5")
            .arg(columns("tfzk", names), SqlTable("tfzk"), col("tfzk", "退房日期"), col("tfzk", "付款方式"),
                 col("tfzk", "业务单编号"));
    }
    QStringList columns_;
    Prepared select_;
    std::vector<QVariantList> rows_;
};

QString totalsText(const RevenueTotals &t)
{
    return QStringLiteral("%1 (现金 %2, 签单 %3, 信用卡 %4, 支票 %5, 会员卡 %6)")
        .arg(t.total.toGeneralText(), t.cash.toGeneralText(), t.signedBill.toGeneralText(), t.creditCard.toGeneralText(),
             t.cheque.toGeneralText(), t.memberCard.toGeneralText());
}

// Compares exactly, without a tolerance, which is why HandRevenue rounds its sums first.
bool sameTotals(const RevenueTotals &a, const RevenueTotals &b)
{
    return a.total == b.total && a.cash == b.cash && a.signedBill == b.signedBill && a.creditCard == b.creditCard
        && a.cheque == b.cheque && a.memberCard == b.memberCard;
}

// Whether ours gave the hand-written result, said under the timing.
void results(const QString &op, bool agree, const QString &what)
{
    std::printf("  %-34s %s %s\n", "", agree ? "agree" : "*** MISMATCH ***", qPrintable(what));
    std::fflush(stdout);
    // A mismatch also goes to stderr, so it still shows when stdout is redirected.
    if (!agree)
        std::fprintf(stderr, "bench: MISMATCH in %s: %s\n", qPrintable(op), qPrintable(what));
}

} // namespace

void RunRevenueBench(DbEngine engine, int years)
{
    const QString engineName = engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    // Set before the TestDatabase below is constructed, as that takes no engine argument.
    qputenv("HOTEL_TEST_DB", engine == DbEngine::Postgres ? "postgres" : "sqlite");
    const QDate today = BenchAuditToday();
    QElapsedTimer build;
    // Started before the database is created, so the build time printed covers both creating and
    // filling it.
    build.start();
    TestDatabase db;
    DbSession &s = db.session();
    const BenchRevenue made = FillBenchRevenue(s, kRooms, years, today);
    std::printf("\n%s, revenue over %d year(s) of audit rows, %d rooms: %d ywk rows, %d tfzk lines (built in %.1f s, median of %d)\n",
                qPrintable(engineName), years, kRooms, made.auditRows, made.settledRows, build.elapsed() / 1000.0, kTries);
    std::printf("  %-34s %12s %12s %8s  %s\n", "operation", "ours", "hand", "ratio", "goal");
    std::fflush(stdout);

    // The day and the month lie in the last year of any history; the year
    // is the last whole one, complete from two years of history on.
    const QDate day = today.addDays(-100);
    // addMonths() falls back to the month's last day when needed: 31 March gives the end of
    // February, never a day in March.
    const QDate lastMonth = today.addMonths(-1);
    const int year = today.year() - 1;
    const QString dayText = TextFormats::shortDate(day);
    const QString monthKey = TextFormats::monthKey(lastMonth);
    const QString yearKey = QString::number(year);
    // Built after the fill and declared after db, so its queries are destroyed before the database
    // they run on.
    HandRevenue hand(s);
    int mismatches = 0;

    // Ours also reads the rows for its grid: timed beside the aggregate
    // alone, and beside the aggregate with the selection of those rows.
    const auto statistic = [&](const QString &op, const std::function<RevenueStatistic()> &ours, const QString &from,
                               const QString &to, double goal) {
        // This untimed pass supplies the results to compare; the timed runs below discard theirs.
        const RevenueStatistic o = ours();
        const RevenueTotals h = hand.within(from, to);
        const int handRows = hand.rowsWithin(from, to);
        // -1 stands for no row set at all and can never equal a row count, so that case is a
        // mismatch.
        const int oursRows = o.rows ? o.rows->count() : -1;
        // Two empty results would agree trivially, so the hand-written total must also be above
        // zero.
        const bool agree = o.ran() && sameTotals(o.totals, h) && h.total > Amount() && oursRows == handRows;
        mismatches += !agree;
        const QString what = QStringLiteral("%1 rows, %2").arg(handRows).arg(totalsText(h))
            + (agree ? QString()
                     : QStringLiteral("; ours %1 rows, %2 [%3]").arg(oursRows).arg(totalsText(o.totals), o.message));
        // Sampled once and used in both reports, so the two ratios differ only by the hand-written
        // side. The first report passes goal 0 because the aggregate alone does less work than
        // ours.
        const std::vector<double> oursMs = samplesOf([&] { ours(); });
        report(engineName, kRooms, op + QStringLiteral(" vs SUM ms"), oursMs, samplesOf([&] { hand.within(from, to); }),
               0);
        report(engineName, kRooms, op + QStringLiteral(" vs SUM+rows ms"), oursMs, samplesOf([&] {
                   hand.within(from, to);
                   hand.rowsWithin(from, to);
               }),
               goal);
        results(op, agree, what);
    };
    statistic(QStringLiteral("day %1").arg(dayText), [&] { return DailyRevenue(s, day); }, dayText, dayText, 0);
    // The bounds are compared as text and need not be real dates: -00 sorts before and -99 after
    // any two-digit day, so months of every length fit without working out the last day.
    statistic(QStringLiteral("month %1").arg(monthKey),
              [&] { return MonthlyRevenue(s, lastMonth.year(), lastMonth.month()); }, monthKey + QStringLiteral("-00"),
              monthKey + QStringLiteral("-99"), 0);
    // The same trick over month and day: for 2023, the bounds 2023-00-00 and 2023-99-99 enclose
    // 2023-01-01 to 2023-12-31. The goal lets ours take at most twice as long as the sums plus
    // rows: 30 ms against 20 ms is 1.5x and ok, 50 ms is 2.5x and missed.
    statistic(QStringLiteral("year %1").arg(yearKey), [&] { return YearlyRevenue(s, year); },
              yearKey + QStringLiteral("-00-00"), yearKey + QStringLiteral("-99-99"), 2.0);

    // The report of one day's signed-bill check-outs, bounds at both ends
    // of the day, beside the selection of the lines of that day and way.
    const QString way = StayValue::kSigned;
    // The report takes a time range, the hand-written statement a single day text; running from
    // 00:00:00 to 23:59:59 makes both cover the same day.
    const SettlementQuery query{SettlementTime::CheckOut, TextFormats::naiveDateTime(day, QTime(0, 0, 0)),
                                TextFormats::naiveDateTime(day, QTime(23, 59, 59)), way};
    HandSettlement handReport(s, way);
    {
        SettlementListing o = SettlementReport(s, query);
        QList<qint64> ours;
        for (bool more = o.rows.first(); more; more = o.rows.next())
            ours << o.rows.integer(QStringLiteral("业务单编号"));
        const QList<qint64> hand = handReport.checkedOutOn(dayText, way);
        // The lists must match in order as well as content. An empty day or an order the report
        // could not read also counts as a mismatch.
        const bool agree = ours == hand && !hand.isEmpty() && o.unreadableOrders.isEmpty();
        mismatches += !agree;
        const QString what = QStringLiteral("%1 rows").arg(hand.size())
            + (agree ? QString()
                     : QStringLiteral("; ours %1 rows, %2 unreadable").arg(ours.size()).arg(o.unreadableOrders.size()));
        const QString op = QStringLiteral("settlement %1 %2 vs SELECT ms").arg(dayText, way);
        // Only the SettlementReport() call is timed on our side; the walk over its rows above is
        // not.
        report(engineName, kRooms, op, samplesOf([&] { SettlementReport(s, query); }),
               samplesOf([&] { handReport.checkedOutOn(dayText, way); }), 2.0);
        results(op, agree, what);
    }
    // Thrown last, so one wrong result does not hide the timings and checks of the others.
    if (mismatches > 0)
        throw DbError(QStringLiteral("bench: %1 revenue result(s) differ from the hand-written SQL on %2")
                          .arg(mismatches)
                          .arg(engineName));
}
