/*
 * Runs one window for a day's, a month's or a year's revenue; the period given at construction
 * picks the texts, the input widget and whether there is a chart. Opening the window puts back a
 * default period and lists the unfiltered rows. A statistic reads the period, calls the matching
 * database function and, when rows came back, passes the result to showResult, which fills the
 * grid and the two lines and keeps the caption and sums for the chart button. Printing works from
 * the grid's present rows, and the print button's enabled state says whether those belong to a
 * statistic.
 */
#include "frontdesk/statistics/revenue_statistics_form.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "common/ui/bar_chart_panel.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/column_colours.h"
#include "common/ui/form_buttons.h"
#include "common/ui/query_pickers.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_query_form.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/statistics/revenue_statistics.h"

#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace {

using Period = RevenueStatisticsForm::Period;

const QString kNotice = QStringLiteral("正在进行数据统计，请稍候......                          ");

// An empty chartCaption does more than leave a label out: the constructor then builds neither
// chart button nor chart panel, and closeCaption goes unread.
struct PeriodTexts {
    QString objectName;
    QString caption;
    QString inputLabel;
    QString printTitle;
    QString returnCaption;
    QString totalAfterPeriod;   // between the period text and the total
    QString chartCaption;       // "" without a chart
    QString closeCaption;
};

// The three sets are function statics, built when first needed and kept until the program ends, so
// callers may hold the returned reference.
const PeriodTexts &textsOf(Period period)
{
    static const PeriodTexts day{
        QStringLiteral("RevenueDayForm"),
        QStringLiteral("日营业统计"),
        QStringLiteral("请输入统计日期:：       "),
        QStringLiteral("日营业统计"),
        QStringLiteral("  返回主界面"),
        QStringLiteral("日  总应收金额: "),
        QString(),
        QString()};
    static const PeriodTexts month{
        QStringLiteral("RevenueMonthForm"),
        QStringLiteral("月营业统计"),
        QStringLiteral("请输入统计年月(不用输入日  例如:2006-5)：                             "),
        QStringLiteral("月营业查询"),
        QStringLiteral("  返回主界面"),
        QStringLiteral("月  总应收金额: "),
        QStringLiteral("  显示统计图"),
        QStringLiteral("  关  闭")};
    static const PeriodTexts year{
        QStringLiteral("RevenueYearForm"),
        QStringLiteral("年营业统计图"),
        QStringLiteral("请输入统计年份(不用输入月日)：                              "),
        QStringLiteral("年营业统计图"),
        QStringLiteral("返回主界面"),
        QStringLiteral("年  总应收金额: "),
        QStringLiteral("显示统计图"),
        QStringLiteral(" 关  闭")};
    switch (period) {
    case Period::Day: return day;
    case Period::Month: return month;
    // Year leaves the switch for the return below it, so the function ends in a return whatever
    // the value.
    case Period::Year: break;
    }
    return year;
}

// The five amounts can add up to less than the total line: with 100 in cash and 50 under a way not
// named here, the total is 150 and this line accounts for 100.
QString wayLineOf(const RevenueTotals &t)
{
    const QString yuan = QStringLiteral(" 元    ");
    return QStringLiteral("现金客户：") + t.cash.toGeneralText() + yuan + QStringLiteral("签单客户：")
        + t.signedBill.toGeneralText() + yuan + QStringLiteral("信用卡客户：") + t.creditCard.toGeneralText() + yuan
        + QStringLiteral("支票客户：") + t.cheque.toGeneralText() + yuan + QStringLiteral("会员卡客户：")
        + t.memberCard.toGeneralText() + QStringLiteral("元  ");
}

} // namespace

// Just one of picker_ and periodEdit_ is created, and chartButton_ and chart_ are either both
// created or both null. Other methods lean on this: they pick the input by period_, and showResult
// takes its test of chartButton_ as covering chart_ too.
RevenueStatisticsForm::RevenueStatisticsForm(Period period, DbSession &session, FrontDeskContext &context,
                                             QWidget *parent)
    : QWidget(parent, Qt::Window),
      period_(period),
      session_(session),
      context_(context),
      grid_(new QTableView(this)),
      rows_(new RecordRowsModel(RevenueRowColumns(), this)),
      totalLine_(ReadOnlyLine(QStringLiteral("TotalLine"), this)),
      wayLine_(ReadOnlyLine(QStringLiteral("WayLine"), this)),
      printButton_(NamedButton(QStringLiteral("  打  印"), QStringLiteral("PrintButton"), this)),
      notice_(new QLabel(kNotice, this)),
      pdfFolder_(QDir::current().filePath(QStringLiteral("print")))
{
    const PeriodTexts &texts = textsOf(period);
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(texts.inputLabel, this));
    if (period == Period::Day) {
        picker_ = NewDayPicker(QStringLiteral("PeriodPicker"), this);
        bar->addWidget(picker_);
    } else {
        periodEdit_ = new QLineEdit(this);
        periodEdit_->setObjectName(QStringLiteral("PeriodEdit"));
        periodEdit_->setMaximumWidth(periodEdit_->fontMetrics().horizontalAdvance(QStringLiteral("2026-12")) * 2);
        bar->addWidget(periodEdit_);
    }
    bar->addSpacing(12);
    QPushButton *statistic = NamedButton(QStringLiteral("  统  计"), QStringLiteral("StatisticButton"), this);
    bar->addWidget(statistic);
    bar->addWidget(printButton_);
    if (!texts.chartCaption.isEmpty()) {
        chartButton_ = NamedButton(texts.chartCaption, QStringLiteral("ChartButton"), this);
        bar->addWidget(chartButton_);
    }
    QPushButton *back = NamedButton(texts.returnCaption, QStringLiteral("ReturnButton"), this);
    bar->addWidget(back);
    bar->addStretch();

    grid_->setObjectName(QStringLiteral("RevenueGrid"));
    // The grid sees rows_ through this colouring model, so later changes of content are made on
    // rows_ and not on the grid's own model.
    grid_->setModel(new ColumnColours(rows_, {{RevenueColumn::Room, QColor(0x80, 0x00, 0x00)}}, this));
    SetUpRecordGrid(grid_);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);
    if (chartButton_) {
        chart_ = new BarChartPanel(texts.closeCaption, *context_.messages, this);
        chart_->setObjectName(QStringLiteral("ChartPanel"));
        // The panel is given the folder separately, so setPdfFolder has to pass a later change on
        // to it as well as to pdfFolder_.
        chart_->setPdfFolder(pdfFolder_);
        chart_->hide();
        layout->addWidget(chart_, 2);
    }
    layout->addWidget(totalLine_);
    layout->addWidget(wayLine_);
    resize(1000, 600);

    // Over the grid while the month is counted, outside the layout.
    notice_->setObjectName(QStringLiteral("Notice"));
    notice_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    notice_->setLineWidth(2);
    notice_->setMargin(16);
    notice_->setAutoFillBackground(true);
    // A child widget appears together with its parent unless it was hidden explicitly, so without
    // this the notice would cover the grid from the first show.
    notice_->hide();

    connect(statistic, &QPushButton::clicked, this, &RevenueStatisticsForm::runStatistic);
    connect(printButton_, &QPushButton::clicked, this, &RevenueStatisticsForm::printPreview);
    if (chartButton_)
        connect(chartButton_, &QPushButton::clicked, this, &RevenueStatisticsForm::showChart);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

RevenueStatisticsForm::~RevenueStatisticsForm() = default;

void RevenueStatisticsForm::setPdfFolder(const QString &folder)
{
    pdfFolder_ = folder;
    if (chart_)
        chart_->setPdfFolder(folder);
}

void RevenueStatisticsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the task bar keeps its statistic.
    if (!event->spontaneous())
        reset();
}

void RevenueStatisticsForm::closeEvent(QCloseEvent *event)
{
    // The rows are dropped when the window closes; the reset on the next opening reads them
    // afresh.
    rows_->clear();
    QWidget::closeEvent(event);
}

void RevenueStatisticsForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the notice, so a new window size has to centre it again by hand.
    placeNotice();
}

void RevenueStatisticsForm::reset()
{
    const QDate today = context_.clock->now().date();
    // Each case touches only the input its own period created; the other pointer is null. The day
    // starts at yesterday, so on 1 May the picker shows 30 April, while month and year start at
    // the current one.
    switch (period_) {
    case Period::Day: picker_->setDate(today.addDays(-1)); break;
    case Period::Month: periodEdit_->setText(TextFormats::monthKey(today)); break;
    case Period::Year: periodEdit_->setText(QString::number(today.year())); break;
    }
    totalLine_->clear();
    wayLine_->clear();
    notice_->hide();
    // Print and chart go off before the rows are read, so the full list is not offered as a
    // statistic's result.
    forgetLastRun();
    showAllRows();
}

// The two text lines stay as they are here, because a statistic without data must keep them; reset
// clears them itself.
void RevenueStatisticsForm::forgetLastRun()
{
    printButton_->setEnabled(false);
    if (chartButton_)
        chartButton_->setEnabled(false);
    if (chart_)
        chart_->hide();
    chartCaption_.clear();
    chartSums_.clear();
}

void RevenueStatisticsForm::showAllRows()
{
    ShowingErrors(*context_.messages, [&] {
        rows_->setRows(AllRevenueRows(session_));
    });
    fitColumns();
}

void RevenueStatisticsForm::fitColumns()
{
    // Measuring comes first, as the loop adds its 16 pixels to the width found here: a column of
    // 80 becomes 96. Since each call measures again, the extra does not pile up from one statistic
    // to the next.
    grid_->resizeColumnsToContents();
    // The last column stretches to the grid's edge.
    for (int column = 0; column + 1 < rows_->columnCount(); ++column)
        grid_->setColumnWidth(column, grid_->columnWidth(column) + 16);
    if (rows_->rowCount() > 0)
        grid_->selectRow(0);
}

void RevenueStatisticsForm::placeNotice()
{
    // Size first, since the centring uses it: in a window 1000 wide a notice of 300 lands at x =
    // 350.
    notice_->adjustSize();
    notice_->move((width() - notice_->width()) / 2, (height() - notice_->height()) / 2);
}

// Goes in three stages: turn the input into a call and a display text, make the call under the
// busy cursor, then report or show. Failures and refusals are only noted in the second stage and
// told to the user in the third.
void RevenueStatisticsForm::runStatistic()
{
    // The period first: a text that is no period runs nothing.
    std::function<RevenueStatistic()> run;
    QString periodText;
    switch (period_) {
    case Period::Day: {
        const QDate date = picker_->date();
        periodText = TextFormats::shortDate(date);
        // The date is captured by value because it goes out of scope with this case, before run is
        // called; month and year do the same.
        run = [this, date] { return DailyRevenue(session_, date); };
        break;
    }
    case Period::Month: {
        const std::optional<YearMonth> month = ParseYearMonthText(periodEdit_->text());
        if (!month) {
            context_.messages->information(RevenueMessages::kBadMonthText);
            return;
        }
        // The text is rebuilt from the parsed numbers, so an entry of 2006-05 is shown as 2006-5,
        // the same key MonthlyRevenue searches by.
        periodText = TextFormats::monthKey(QDate(month->year, month->month, 1));
        run = [this, month] { return MonthlyRevenue(session_, month->year, month->month); };
        break;
    }
    case Period::Year: {
        const std::optional<int> year = ParseYearText(periodEdit_->text());
        if (!year) {
            context_.messages->information(RevenueMessages::kBadYearText);
            return;
        }
        periodText = QString::number(*year);
        run = [this, year] { return YearlyRevenue(session_, *year); };
        break;
    }
    }

    RevenueStatistic result;
    QString failure;
    {
        const BusyCursor busy;
        if (period_ == Period::Month) {
            placeNotice();
            notice_->show();
            notice_->raise();
            // The run holds the event loop; paint the notice before it starts.
            notice_->repaint();
        }
        try {
            result = run();
            // Without data every audited row is listed again, and neither
            // they nor the period before are this run's to print or chart.
            if (!result.ran()) {
                forgetLastRun();
                showAllRows();
            }
        } catch (const std::exception &error) {
            // If run throws, its result is not shown: the grid, the lines and the buttons still
            // belong to what was there before.
            failure = QString::fromUtf8(error.what());
        }
        // Reached after a caught error as well, so the notice does not stay over the grid.
        notice_->hide();
    }

    // Messages after the cursor is back, so none is answered under an hourglass.
    if (!failure.isEmpty()) {
        context_.messages->information(failure);
        return;
    }
    if (!result.ran()) {
        context_.messages->information(result.message);
        return;
    }
    showResult(result, periodText);
}

// Needs a result that ran: rows is dereferenced without a test, and the statistics set it whenever
// they found sums. Rows and chart are moved out of the result, so the caller must not use them
// afterwards.
void RevenueStatisticsForm::showResult(RevenueStatistic &result, const QString &periodText)
{
    const PeriodTexts &texts = textsOf(period_);
    rows_->setRows(std::move(*result.rows));
    fitColumns();
    totalLine_->setText(periodText + texts.totalAfterPeriod + result.totals.total.toGeneralText()
                        + QStringLiteral(" 元      "));
    wayLine_->setText(wayLineOf(result.totals));
    printButton_->setEnabled(rows_->rowCount() > 0);
    if (!chartButton_)
        return;
    // The day form has already returned, so what is not a month is a year.
    chartCaption_ = period_ == Period::Month
        ? QStringLiteral("   ") + periodText + QStringLiteral(" 月  营业统计图 (单位:元)")
        : QStringLiteral("  ") + periodText + QStringLiteral(" 年  营业统计图 (单位:元)");
    // The bars are rounded to whole yuan one by one while the total line is exact, so they need
    // not agree: two days of 10.40 give bars of 10 and 10 but a total of 20.80.
    chartSums_ = std::move(result.chart);
    chartButton_->setEnabled(true);
    // A chart left open shows the new period, not the one before.
    if (chart_->isVisible())
        showChart();
}

void RevenueStatisticsForm::showChart()
{
    // There are no sums until a statistic has found rows, and none again after forgetLastRun.
    // Labels count from 1, so chartSums_[0] is day 1 or January, and a month has 31 bars whatever
    // its length.
    if (!chart_ || chartSums_.empty())
        return;
    QStringList categories;
    for (std::size_t i = 1; i <= chartSums_.size(); ++i)
        categories << QString::number(i);
    chart_->showChart(chartCaption_, categories, chartSums_);
}

GridPrint RevenueStatisticsForm::gridPrint() const
{
    GridPrint::Options options = RecordQueryPrint(textsOf(period_).printTitle);
    if (period_ != Period::Day) {
        // Relies on the money columns standing side by side in RevenueColumn: a column put between
        // RoomFee and Total would be summed too.
        for (int column = RevenueColumn::RoomFee; column <= RevenueColumn::Total; ++column)
            options.sumColumns << column;
    }
    GridPrint print = GridPrint::fromView(grid_, options);
    print.setPrintTime(context_.clock->now());
    return print;
}

// This is public and can be called without a click, so a disabled button alone would not stop it;
// the state is tested here as well.
void RevenueStatisticsForm::printPreview()
{
    // Only the rows a statistic listed are printed.
    if (!printButton_->isEnabled())
        return;
    gridPrint().preview(this, pdfFolder_, *context_.messages);
}
