#pragma once

#include <QString>
#include <vector>

// One timed comparison, as the summary lists it.
struct BenchRow {
    QString engine;
    int rooms;
    QString operation;
    QString unit;
    double ours;
    double hand;
    double ratio;   // ours / hand for times, ours / hand throughput for rates
    QString goal;
    bool met;
};

// Every comparison reported so far, in order.
std::vector<BenchRow> &BenchRows();

double medianOf(std::vector<double> v);

// Prints the medians of our samples and the hand-written ones, their ratio
// and the goal (0: none, the ratio is shown only), and keeps the row for
// the summary.
void report(const QString &engine, int rooms, const QString &op, const std::vector<double> &ours,
            const std::vector<double> &hand, double goal, bool rate = false);
