#pragma once

#include <QChartView>
#include <array>
#include <optional>

class QBarSet;
class QLineSeries;

// Charged rooms per day of the month (yzytj): bars with a line over them.
class OccupancyChart : public QChartView {
    Q_OBJECT
public:
    explicit OccupancyChart(QWidget *parent = nullptr);
    void setCounts(const std::array<int, 31> &counts);
    int countOn(int day) const;

private:
    QBarSet *bars_;
    QLineSeries *line_;
    class QValueAxis *yAxis_;
    std::optional<std::array<int, 31>> shown_;
};
