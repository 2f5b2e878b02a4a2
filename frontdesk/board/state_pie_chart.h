#pragma once

#include "frontdesk/board/recount_room_states.h"

#include <QChartView>
#include <array>
#include <optional>

class QPieSeries;

// Pie of the four counts of kfztktj; the legend shows value and share.
class StatePieChart : public QChartView {
    Q_OBJECT
public:
    explicit StatePieChart(QWidget *parent = nullptr);
    void setCounts(const RoomStateCounts &counts);
    QStringList legendTexts() const;

private:
    QPieSeries *series_;
    std::optional<std::array<int, 4>> shown_;
};
