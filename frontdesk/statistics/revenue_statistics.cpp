#include "frontdesk/statistics/revenue_statistics.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/stay_values.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>

namespace {

const QString kRevenue = QStringLiteral("ywk");
constexpr int kLastYear = 9999;

// One group of the aggregate: an audit date and a payment way.
struct DateWaySum {
    QString date;
    QString way;
    Amount sum;
};

// 合计金额 summed per audit date and way over the dates within the text
// bounds, both included. The sum runs over whole ten-thousandths so that
// SQLite, which keeps fractions as REAL, adds exactly like PostgreSQL.
std::vector<DateWaySum> sumsWithin(DbSession &session, const QString &from, const QString &to)
{
    const QString date = SqlColumn(kRevenue, QStringLiteral("审核日期"));
    const QString way = SqlColumn(kRevenue, QStringLiteral("付款方式"));
    const QString amount = SqlColumn(kRevenue, QStringLiteral("合计金额"));
    QSqlQuery query = session.exec(
        QStringLiteral("SELECT %1, %2, COALESCE(SUM(CAST(ROUND(%3 * %5) AS BIGINT)), 0) FROM %4 "
                       "WHERE %1 >= ? AND %1 <= ? GROUP BY %1, %2")
            .arg(date, way, amount, SqlTable(kRevenue), QString::number(Amount::kUnit)),
        {from, to});
    std::vector<DateWaySum> sums;
    while (session.next(query)) {
        bool ok = false;
        const qint64 units = query.value(2).toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("ywk 合计金额之和无法读取: %1").arg(query.value(2).toString()));
        sums.push_back({query.value(0).toString(), query.value(1).toString(), Amount::fromUnits(units)});
    }
    return sums;
}

// Revenue rows in the grid's order.
std::unique_ptr<Table> revenueRows(DbSession &session, const Filter &filter)
{
    auto rows = std::make_unique<Table>(session, kRevenue);
    rows->setFilter(filter);
    rows->setSort({{QStringLiteral("业务单编号"), true}, {QStringLiteral("ID"), true}});
    rows->open();
    return rows;
}

// The rows the sums were taken from, for the grid that shows them.
std::unique_ptr<Table> rowsWithin(DbSession &session, const QString &from, const QString &to)
{
    const QString date = QStringLiteral("审核日期");
    return revenueRows(session,
                       Filter().andCompare(date, QStringLiteral(">="), from).andCompare(date, QStringLiteral("<="), to));
}

struct PeriodRead {
    std::vector<DateWaySum> sums;
    std::unique_ptr<Table> rows;   // null when there are no sums
};

// The sums and the rows they come from, as of one moment: an audit that
// rewrites a date meanwhile never makes the grid disagree with the totals.
PeriodRead readWithin(DbSession &session, const QString &from, const QString &to)
{
    UnitOfWork work(session);
    work.readOneSnapshot();
    PeriodRead read;
    read.sums = sumsWithin(session, from, to);
    if (!read.sums.empty())
        read.rows = rowsWithin(session, from, to);
    work.commit();
    return read;
}

RevenueTotals totalsOf(const std::vector<DateWaySum> &sums)
{
    RevenueTotals totals;
    for (const DateWaySum &s : sums) {
        totals.total += s.sum;
        if (s.way == StayValue::kCash)
            totals.cash += s.sum;
        else if (s.way == StayValue::kSigned)
            totals.signedBill += s.sum;
        else if (s.way == StayValue::kCreditCard)
            totals.creditCard += s.sum;
        else if (s.way == StayValue::kCheque)
            totals.cheque += s.sum;
        else if (s.way == StayValue::kMemberCard)
            totals.memberCard += s.sum;
    }
    return totals;
}

// Writes the whole-yuan sums into the chart rows 1..n, adding a row that
// is missing; rows in number order, so two desks never deadlock here.
void writeChart(DbSession &session, const QString &table, const QString &slot, const std::vector<Amount> &chart)
{
    const QString slotColumn = SqlColumn(table, slot);
    const QString value = SqlColumn(table, QStringLiteral("营业额"));
    const QString upsert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?) "
                                          "ON CONFLICT (%2) DO UPDATE SET %3 = excluded.%3")
                               .arg(SqlTable(table), slotColumn, value);
    UnitOfWork work(session);
    for (std::size_t i = 0; i < chart.size(); ++i)
        session.exec(upsert, {static_cast<int>(i) + 1, chart[i].toSqlText()});
    work.commit();
}

RevenueStatistic refused(const QString &message)
{
    RevenueStatistic result;
    result.message = message;
    return result;
}

// The chart table of a statistic: one row per bar, numbered from 1, and
// which audit dates count for a bar.
struct ChartRows {
    QString table;
    QString number;
    int count;
    std::function<bool(const QString &date, int bar)> takes;
};

// The statistic of the dates within the text bounds, charted: each bar's
// exact sum rounded once to whole yuan and written into its chart row.
RevenueStatistic chartedStatistic(DbSession &session, const QString &from, const QString &to, const QString &noData,
                                  const ChartRows &chart)
{
    PeriodRead read = readWithin(session, from, to);
    if (read.sums.empty())
        return refused(noData);
    RevenueStatistic result;
    result.totals = totalsOf(read.sums);
    result.rows = std::move(read.rows);
    std::vector<Amount> exact(chart.count);
    for (const DateWaySum &s : read.sums) {
        for (int bar = 1; bar <= chart.count; ++bar) {
            if (chart.takes(s.date, bar))
                exact[bar - 1] += s.sum;
        }
    }
    for (const Amount &a : exact)
        result.chart.push_back(a.roundedTo(0));
    writeChart(session, chart.table, chart.number, result.chart);
    return result;
}

} // namespace

Table AllRevenueRows(DbSession &session)
{
    return std::move(*revenueRows(session, {}));
}

std::optional<YearMonth> ParseYearMonthText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const YearMonth ym{m.captured(1).toInt(), m.captured(2).toInt()};
    if (ym.year < 1 || ym.month < 1 || ym.month > 12)
        return std::nullopt;
    return ym;
}

std::optional<int> ParseYearText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch() || m.captured(1).toInt() < 1)
        return std::nullopt;
    return m.captured(1).toInt();
}

RevenueStatistic DailyRevenue(DbSession &session, const QDate &date)
{
    const QString day = TextFormats::shortDate(date);
    PeriodRead read = readWithin(session, day, day);
    if (read.sums.empty())
        return refused(RevenueMessages::kNoDayData);
    RevenueStatistic result;
    result.totals = totalsOf(read.sums);
    result.rows = std::move(read.rows);
    return result;
}

RevenueStatistic MonthlyRevenue(DbSession &session, int year, int month)
{
    if (year < 1 || year > kLastYear || month < 1 || month > 12)
        return refused(RevenueMessages::kBadMonthText);
    const QString key = TextFormats::monthKey(QDate(year, month, 1));
    // Only a date text of the exact form counts for its day, as in the grid.
    const ChartRows days{QStringLiteral("yyytj"), QStringLiteral("日"), 31, [&key](const QString &date, int day) {
                             return date == key + QLatin1Char('-') + QString::number(day);
                         }};
    return chartedStatistic(session, key + QStringLiteral("-00"), key + QStringLiteral("-99"),
                            RevenueMessages::kNoMonthData, days);
}

RevenueStatistic YearlyRevenue(DbSession &session, int year)
{
    if (year < 1 || year > kLastYear)
        return refused(RevenueMessages::kBadYearText);
    const QString key = QString::number(year);
    // A month takes the dates within its own text bounds, compared as the
    // database compares them (binary, all ASCII here).
    const ChartRows months{QStringLiteral("ndyytj"), QStringLiteral("月"), 12, [&key](const QString &date, int month) {
                               const QString prefix = key + QLatin1Char('-') + QString::number(month);
                               return date >= prefix + QStringLiteral("-00") && date <= prefix + QStringLiteral("-99");
                           }};
    return chartedStatistic(session, key + QStringLiteral("-00-00"), key + QStringLiteral("-99-99"),
                            RevenueMessages::kNoYearData, months);
}
