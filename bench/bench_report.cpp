/*
 * Turns two sample sets into medians, a ratio and a verdict, prints them as one line and appends
 * the row to a list that lives until the process ends.
 */
#include "bench/bench_report.h"

#include <algorithm>
#include <cstdio>

std::vector<BenchRow> &BenchRows()
{
    static std::vector<BenchRow> rows;
    return rows;
}

// Needs at least one sample. Sorts its own copy, so the caller's order stays: {9, 2, 4} gives 4,
// {9, 1, 4, 2} gives 3.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const QString &engine, int rooms, const QString &op, const std::vector<double> &ours,
            const std::vector<double> &hand, double goal, bool rate)
{
    const double o = medianOf(ours);
    const double h = medianOf(hand);
    // A zero hand median gives ratio 0 instead of a division by zero.
    const double ratio = h > 0 ? o / h : 0;
    // A goal of 0: none is set, the ratio is shown only.
    const bool met = goal <= 0 || (rate ? ratio >= goal : ratio <= goal);
    const QString goalText = goal <= 0 ? QStringLiteral("-")
        : rate ? QStringLiteral(">= %1x").arg(goal) : QStringLiteral("<= %1x").arg(goal);
    BenchRows().push_back(
        {engine, rooms, op, rate ? QStringLiteral("post/s") : QStringLiteral("ms"), o, h, ratio, goalText, met});
    std::printf("  %-34s %12.3f %12.3f %7.2fx  %s %s\n", qPrintable(op), o, h, ratio, qPrintable(goalText),
                met ? "ok" : "MISSED");
    std::fflush(stdout);
}
