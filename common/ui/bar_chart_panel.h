#pragma once

#include "common/money/amount.h"

#include <QGroupBox>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class MessageService;
class QChart;
class QChartView;
class QPainter;
class QPrinter;
class QPushButton;

// A group holding a bar chart of sums: red bars marked with their values,
// no legend and no title. The caller sets the caption each time it shows
// the chart; the close button hides the group, the print button prints the
// chart (a PDF in the PDF folder when no printer is installed, which
// `messages` names).
class BarChartPanel : public QGroupBox {
    Q_OBJECT
public:
    BarChartPanel(const QString &closeCaption, MessageService &messages, QWidget *parent = nullptr);

    // Shows the group under `caption` with one bar per category.
    void showChart(const QString &caption, const QStringList &categories, const std::vector<Amount> &values);
    void setPdfFolder(const QString &folder) { pdfFolder_ = folder; }

    // Qt's print preview of the chart under its caption, landscape; without
    // any printer installed, printing from the preview writes a PDF into the
    // PDF folder and says where.
    void print();
    // The caption and the chart on one page of the printer.
    void render(QPrinter &printer) const;
    // Paints onto any device whose printable area is `page` (device pixels).
    void render(QPainter &painter, const QRectF &page) const;

    // What the chart shows: the bar heights and the texts marked on the
    // bars, in category order, as the chart lays them out.
    QList<qreal> barValues() const;
    QStringList valueLabels() const;
    QStringList categories() const;
    int barSetCount() const;

    QPushButton *printButton() const { return printButton_; }
    QPushButton *closeButton() const { return closeButton_; }

private:
    MessageService &messages_;
    QChartView *view_;
    QPushButton *printButton_;
    QPushButton *closeButton_;
    QStringList categories_;
    std::vector<Amount> values_;
    QString pdfFolder_;
};
