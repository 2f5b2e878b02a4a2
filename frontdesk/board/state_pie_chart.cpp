/*
 * Draws room counts as a four-slice pie and writes count and percentage into the legend. The
 * constructor creates the slices once with value 0; setCounts() then updates them in place,
 * matching table, counts and slices by position.
 */
#include "frontdesk/board/state_pie_chart.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>

namespace {

struct SliceStyle {
    QString state;
    QColor colour;
};

// The order is binding: setCounts() pairs entry i with values[i], so both lists must be reordered
// together.
const SliceStyle kSlices[] = {
    {QStringLiteral("清扫中"), QColor(0xe0, 0x9b, 0x1f)},
    {QStringLiteral("清洁"), QColor(0x2e, 0x9d, 0x5b)},
    {QStringLiteral("维修中"), QColor(0x7a, 0x7f, 0x88)},
    {QStringLiteral("有客"), QColor(0xd9, 0x4f, 0x3d)},
};

} // namespace

StatePieChart::StatePieChart(QWidget *parent) : QChartView(parent), series_(new QPieSeries)
{
    setObjectName(QStringLiteral("statePieChart"));
    for (const SliceStyle &s : kSlices) {
        QPieSlice *slice = series_->append(s.state, 0);
        slice->setColor(s.colour);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(true);
    }
    series_->setPieSize(0.72);
    auto *chart = new QChart;
    chart->addSeries(series_);
    chart->setTitle(QStringLiteral("当前房态统计"));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
}

void StatePieChart::setCounts(const RoomStateCounts &counts)
{
    const int values[] = {counts.beingCleaned, counts.clean, counts.repair, counts.occupied};
    // Every board refresh lands here; the chart redraws only for a change.
    const std::array<int, 4> shown = {values[0], values[1], values[2], values[3]};
    // An empty shown_ equals no array, so the first call fills in the labels even when all counts
    // are zero.
    if (shown_ == shown)
        return;
    shown_ = shown;
    const int total = values[0] + values[1] + values[2] + values[3];
    const auto slices = series_->slices();
    for (int i = 0; i < slices.size(); ++i) {
        QPieSlice *slice = slices[i];
        slice->setValue(values[i]);
        // For counts 2, 5, 1 and 3 the total is 11, and the second slice gets 100.0 * 5 / 11 =
        // 45.5, labelled 清洁 5间 (45.5%). The total check avoids dividing by zero when there is
        // nothing to count.
        const QString share = total > 0 ? QString::number(100.0 * values[i] / total, 'f', 1) : QStringLiteral("0.0");
        slice->setLabel(QStringLiteral("%1 %2间 (%3%)").arg(kSlices[i].state).arg(values[i]).arg(share));
        // Hides only the label at the pie; the text is still set, because the legend copies it
        // below.
        slice->setLabelVisible(values[i] > 0);
    }
    // Markers show the label text, so the legend carries value and share.
    const auto markers = chart()->legend()->markers(series_);
    for (int i = 0; i < markers.size() && i < slices.size(); ++i)
        markers[i]->setLabel(slices[i]->label());
}

QStringList StatePieChart::legendTexts() const
{
    QStringList texts;
    for (QLegendMarker *marker : chart()->legend()->markers(series_))
        texts << marker->label();
    return texts;
}
