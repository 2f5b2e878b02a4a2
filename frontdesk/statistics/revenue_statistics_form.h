#pragma once

#include "common/money/amount.h"
#include "common/ui/grid_print.h"

#include <QString>
#include <QWidget>
#include <vector>

class BarChartPanel;
class DbSession;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class RecordRowsModel;
struct FrontDeskContext;
struct RevenueStatistic;

// 日营业统计, 月营业统计 and 年营业统计图: the audited takings of a day, a
// month or a year by payment way; month and year also chart them. The
// month and year forms are the day form with a text period and a chart.
class RevenueStatisticsForm : public QWidget {
    Q_OBJECT
public:
    enum class Period { Day, Month, Year };

    RevenueStatisticsForm(Period period, DbSession &session, FrontDeskContext &context, QWidget *parent = nullptr);
    ~RevenueStatisticsForm() override;

    // The day form's picker; null on the other two.
    QDateEdit *datePicker() const { return picker_; }
    // The month's or year's text; null on the day form.
    QLineEdit *periodEdit() const { return periodEdit_; }
    QTableView *grid() const { return grid_; }
    QLineEdit *totalLine() const { return totalLine_; }
    QLineEdit *wayLine() const { return wayLine_; }
    // Null on the day form.
    BarChartPanel *chartPanel() const { return chart_; }
    QLabel *notice() const { return notice_; }

    // "  统  计": the statistic of the period entered; its rows in the grid,
    // its totals in the two lines. A period without audited rows, or a text
    // that is no period, is only reported: the lines keep what they showed.
    // Without rows every audited row is listed again, and print and chart
    // are off until the next statistic with rows.
    void runStatistic();
    // The rows the grid shows under the form's print title; month and year
    // add the money columns' sums.
    GridPrint gridPrint() const;
    // The print of the last statistic's rows; nothing after a statistic
    // that found none.
    void printPreview();
    // The chart of the last statistic that ran.
    void showChart();
    // Where prints go as PDF when no printer is installed.
    void setPdfFolder(const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // As the form opens: default period, every audited row, nothing counted.
    void reset();
    // Nothing to print or chart until a statistic lists rows again.
    void forgetLastRun();
    void showAllRows();
    void fitColumns();
    void showResult(RevenueStatistic &result, const QString &periodText);
    void placeNotice();

    Period period_;
    DbSession &session_;
    FrontDeskContext &context_;
    QDateEdit *picker_ = nullptr;
    QLineEdit *periodEdit_ = nullptr;
    QTableView *grid_;
    RecordRowsModel *rows_;
    QLineEdit *totalLine_;
    QLineEdit *wayLine_;
    QPushButton *printButton_;
    QPushButton *chartButton_ = nullptr;
    BarChartPanel *chart_ = nullptr;
    QLabel *notice_;
    QString pdfFolder_;
    // What the chart button shows: the last statistic's sums under its caption.
    QString chartCaption_;
    std::vector<Amount> chartSums_;
};
