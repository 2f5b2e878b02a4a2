#include "common/ui/bar_chart_panel.h"

#include "common/ui/chinese_look.h"
#include "common/ui/grid_print.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHBoxLayout>
#include <QLegend>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

// Print layout units: the page is scaled so that its width holds this many.
constexpr int kPrintWidth = 1000;
constexpr int kCaptionBand = 50;
// On an upright page the chart keeps a landscape shape.
constexpr int kMostChartHeight = 700;

qreal toReal(Amount value)
{
    return qreal(value.units()) / Amount::kUnit;
}

QBarSeries *barsOf(const QChart *chart)
{
    const QList<QAbstractSeries *> series = chart->series();
    return series.isEmpty() ? nullptr : qobject_cast<QBarSeries *>(series.first());
}

// One chart per showing (and one more per printing), so nothing of the
// previous sums survives.
QChart *newChart(const QStringList &categories, const std::vector<Amount> &values)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 8, 8, 4));

    auto *set = new QBarSet(QString());
    set->setColor(Qt::red);
    set->setBorderColor(QColor(0xa0, 0, 0));
    set->setLabelColor(Qt::black);
    set->setLabelFont(ChineseFont(ChineseFace::Sans, 8));
    qreal low = 0;
    qreal high = 0;
    for (const Amount &value : values) {
        const qreal v = toReal(value);
        set->append(v);
        low = std::min(low, v);
        high = std::max(high, v);
    }

    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // Whole yuan up to the largest amount a column keeps (15 digits) read
    // as the general number format, never in exponent form.
    series->setLabelsPrecision(15);
    // A month's 31 marks do not fit side by side; they stand upright.
    if (values.size() > 12)
        series->setLabelsAngle(-90);
    chart->addSeries(series);

    auto *xAxis = new QBarCategoryAxis;
    xAxis->append(categories);
    xAxis->setLabelsFont(ChineseFont(ChineseFace::Sans, 8));
    xAxis->setGridLineVisible(false);
    auto *yAxis = new QValueAxis;
    // Room above the highest bar for its mark; an empty chart still has a scale.
    const qreal room = values.size() > 12 ? 1.25 : 1.12;
    yAxis->setRange(low * room, high > 0 ? high * room : 10);
    yAxis->applyNiceNumbers();
    yAxis->setLabelFormat(QStringLiteral("%.0f"));
    yAxis->setLabelsFont(ChineseFont(ChineseFace::Sans, 8));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    return chart;
}

} // namespace

BarChartPanel::BarChartPanel(const QString &closeCaption, MessageService &messages, QWidget *parent)
    : QGroupBox(parent), messages_(messages), view_(new QChartView(newChart({}, {}), this)),
      printButton_(new QPushButton(QStringLiteral("  打  印"), this)), closeButton_(new QPushButton(closeCaption, this))
{
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(480, 260);
    printButton_->setObjectName(QStringLiteral("chartPrint"));
    closeButton_->setObjectName(QStringLiteral("chartClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(printButton_);
    buttons->addWidget(closeButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    connect(printButton_, &QPushButton::clicked, this, &BarChartPanel::print);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::hide);
}

void BarChartPanel::showChart(const QString &caption, const QStringList &categories,
                              const std::vector<Amount> &values)
{
    categories_ = categories;
    values_ = values;
    // The view lets go of its old chart without deleting it.
    QChart *old = view_->chart();
    view_->setChart(newChart(categories, values));
    delete old;
    setTitle(caption);
    show();
}

void BarChartPanel::print()
{
    // Landscape to begin with; the preview may turn the page.
    PreviewOrPdf(
        this, pdfFolder_, messages_, title(), [](QPrinter &p) { p.setPageOrientation(QPageLayout::Landscape); },
        [this](QPrinter &p) { render(p); });
}

void BarChartPanel::render(QPrinter &printer) const
{
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    QPainter painter(&printer);
    render(painter, QRectF(QPointF(0, 0), page.size()));
}

void BarChartPanel::render(QPainter &painter, const QRectF &page) const
{
    const qreal scale = page.width() / kPrintWidth;
    const qreal height = page.height() / scale;

    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    QFont font = ChineseFont();
    // Point sizes follow the printer's resolution; keep text in layout units.
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, kPrintWidth, kCaptionBand), Qt::AlignCenter, title().trimmed());

    // A chart of its own at the page's proportions; the one on screen keeps
    // its size.
    QGraphicsScene scene;
    QChart *chart = newChart(categories_, values_);
    scene.addItem(chart);
    const QRectF area(0, 0, kPrintWidth, std::clamp<qreal>(height - kCaptionBand, 100, kMostChartHeight));
    chart->setGeometry(area);
    chart->setBackgroundVisible(false);
    scene.setSceneRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area.translated(0, kCaptionBand), area);
    painter.restore();
}

QList<qreal> BarChartPanel::barValues() const
{
    QList<qreal> out;
    if (const QBarSeries *series = barsOf(view_->chart()))
        for (const QBarSet *set : series->barSets())
            for (int i = 0; i < set->count(); ++i)
                out << set->at(i);
    return out;
}

int BarChartPanel::barSetCount() const
{
    const QBarSeries *series = barsOf(view_->chart());
    return series ? int(series->count()) : 0;
}

QStringList BarChartPanel::categories() const
{
    const QList<QAbstractAxis *> axes = view_->chart()->axes(Qt::Horizontal);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    return axis ? axis->categories() : QStringList();
}

QStringList BarChartPanel::valueLabels() const
{
    // The marks are text items beside the bars, under the series' item
    // right below the chart; axes, grid and legend group their items apart.
    QList<QGraphicsTextItem *> marks;
    const QChart *chart = view_->chart();
    for (QGraphicsItem *item : view_->scene()->items()) {
        auto *bar = qgraphicsitem_cast<QGraphicsRectItem *>(item);
        if (!bar || !bar->parentItem() || bar->parentItem()->parentItem() != chart)
            continue;
        for (QGraphicsItem *sibling : bar->parentItem()->childItems())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(sibling); text && !marks.contains(text))
                marks << text;
    }
    std::sort(marks.begin(), marks.end(), [](const QGraphicsTextItem *a, const QGraphicsTextItem *b) {
        return a->sceneBoundingRect().center().x() < b->sceneBoundingRect().center().x();
    });
    QStringList out;
    for (const QGraphicsTextItem *text : marks)
        if (text->isVisible())
            out << text->toPlainText();
    return out;
}
