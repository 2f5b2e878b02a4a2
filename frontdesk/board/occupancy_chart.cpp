#include "frontdesk/board/occupancy_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

OccupancyChart::OccupancyChart(QWidget *parent)
    : QChartView(parent), bars_(new QBarSet(QStringLiteral("占用房间数"))), line_(new QLineSeries), yAxis_(new QValueAxis)
{
    setObjectName(QStringLiteral("occupancyChart"));
    auto *chart = new QChart;
    auto *barSeries = new QBarSeries;
    bars_->setColor(QColor(0x5b, 0x9b, 0xd5));
    bars_->setBorderColor(QColor(0x3b, 0x7d, 0xc4));
    barSeries->append(bars_);
    barSeries->setBarWidth(0.7);
    line_->setColor(QColor(0xd9, 0x4f, 0x3d));
    line_->setPointsVisible(true);
    QPen pen = line_->pen();
    pen.setWidth(2);
    line_->setPen(pen);
    chart->addSeries(barSeries);
    chart->addSeries(line_);

    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days << QString::number(day);
    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(days);
    QFont small = xAxis->labelsFont();
    small.setPointSize(7);
    // 31 day labels do not fit beside the message board; the day axis
    // below labels every fifth day instead.
    xAxis->setLabelsVisible(false);
    yAxis_->setLabelFormat(QStringLiteral("%d"));
    yAxis_->setLabelsFont(small);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);
    barSeries->attachAxis(xAxis);
    barSeries->attachAxis(yAxis_);
    // The line runs over the category axis: points sit at category centres,
    // day d at d.
    auto *lineX = new QValueAxis;
    lineX->setRange(0.5, 31.5);
    lineX->setTickType(QValueAxis::TicksDynamic);
    lineX->setTickAnchor(1);
    lineX->setTickInterval(5);
    lineX->setLabelFormat(QStringLiteral("%d"));
    lineX->setLabelsFont(small);
    lineX->setGridLineVisible(false);
    chart->addAxis(lineX, Qt::AlignBottom);
    line_->attachAxis(lineX);
    line_->attachAxis(yAxis_);

    chart->setTitle(QStringLiteral("本月每日客房占用"));
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setAnimationOptions(QChart::NoAnimation);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setCounts({});
}

void OccupancyChart::setCounts(const std::array<int, 31> &counts)
{
    // Every board refresh lands here; the chart redraws only for a change.
    if (shown_ && *shown_ == counts)
        return;
    shown_ = counts;
    QList<QPointF> points;
    int top = 0;
    for (int i = 0; i < 31; ++i) {
        if (i < bars_->count())
            bars_->replace(i, counts[i]);
        else
            bars_->append(counts[i]);
        points << QPointF(i + 1, counts[i]);
        top = std::max(top, counts[i]);
    }
    line_->replace(points);
    // Whole-room steps on the axis, three labels: the Chinese face's tall
    // line leaves no room for more in the chart's height.
    // The highest bar stays below the top line.
    const int ceiling = top >= 10 ? (top / 10 + 1) * 10 : (top / 2 + 1) * 2;
    yAxis_->setRange(0, ceiling);
    yAxis_->setTickCount(3);
}

int OccupancyChart::countOn(int day) const
{
    return day >= 1 && day <= bars_->count() ? int(bars_->at(day - 1)) : 0;
}
