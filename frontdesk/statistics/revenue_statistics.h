#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace RevenueMessages {
inline const QString kNoDayData =
    QStringLiteral("在数据库中无此日期审核记录,请检查是否审核当日业务！            ");
inline const QString kNoMonthData =
    QStringLiteral("在数据库中无此月内日期审核记录,请检查是否审核本月份业务！            ");
inline const QString kNoYearData =
    QStringLiteral("在数据库中无此年内期审核记录,请检查是否审核本月份业务！            ");
// A period text that does not read as numbers runs nothing.
inline const QString kBadMonthText = QStringLiteral("统计年月须为数字年份和月份，例如：2006-5");
inline const QString kBadYearText = QStringLiteral("统计年份须为数字年份，例如：2006");
} // namespace RevenueMessages

struct YearMonth {
    int year = 0;
    int month = 0;
};

// "2006-5" (blanks around it allowed); nothing for any other text or a
// month outside 1..12.
std::optional<YearMonth> ParseYearMonthText(const QString &text);
// "2006"; nothing for any other text.
std::optional<int> ParseYearText(const QString &text);

// 合计金额 of the audited rows, all of them and per payment way; a row of
// another way counts only in the total.
struct RevenueTotals {
    Amount total;
    Amount cash;
    Amount signedBill;
    Amount creditCard;
    Amount cheque;
    Amount memberCard;
};

struct RevenueStatistic {
    // Empty when the statistic ran; else the no-data message or the refusal.
    QString message;
    RevenueTotals totals;
    // Month: the 31 day sums (index 0 is day 1); year: the 12 month sums.
    // Each exact sum rounded once to whole yuan, halves to even.
    std::vector<Amount> chart;
    // The ywk rows counted, every column, by 业务单编号; none when refused.
    std::unique_ptr<Table> rows;

    bool ran() const { return message.isEmpty(); }
};

// Every audited revenue row (ywk) in the grid's order, by 业务单编号.
Table AllRevenueRows(DbSession &session);
// The audited revenue (ywk) of one date. Sums come from aggregate
// statements in the database.
RevenueStatistic DailyRevenue(DbSession &session, const QDate &date);
// Of the month: rows whose 审核日期 lies between "yyyy-M-00" and
// "yyyy-M-99" as text, which is also the test for any data at all. Writes
// the day sums into yyytj in one unit of work, adding missing rows.
RevenueStatistic MonthlyRevenue(DbSession &session, int year, int month);
// Of the year, between "yyyy-00-00" and "yyyy-99-99"; the month sums go
// into ndyytj the same way.
RevenueStatistic YearlyRevenue(DbSession &session, int year);
