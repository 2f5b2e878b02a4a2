#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class Clock;
class QPainter;
class QPrinter;
class QWidget;

// Sends the pages of one printing action of the template reports to the
// default printer on the templates' paper. Where no printer is installed
// the action becomes one PDF in a folder (by default "print" in the working
// directory), named after what was printed, the order and the time, so
// every printed page can still be seen.
class TemplatePrinter {
public:
    // Paints page `index` (from 0); `paper` is the whole sheet in the
    // painter's coordinates, margins included.
    using PaintPage = std::function<void(int index, QPainter &painter, const QRectF &paper)>;

    struct Job {
        QString title;         // "旅客入住登记单"
        QString orderNumber;   // may be empty
        int pages = 1;
        PaintPage paint;
    };

    explicit TemplatePrinter(const Clock &clock, const QString &pdfFolder = defaultPdfFolder());

    static QString defaultPdfFolder();

    // Prints at once, without a dialog. Returns an empty text, or the
    // message saying why nothing (or not everything) was printed.
    QString print(const Job &job);
    // Qt's print preview of the job; printing from it goes where print() would.
    QString preview(const Job &job, QWidget *parent);

    // Writes PDFs even where a printer is installed.
    void setPdfOnly(bool pdfOnly) { pdfOnly_ = pdfOnly; }
    bool printsToPdf() const;
    // The PDF the last action wrote; empty when it went to a printer.
    QString lastPdf() const { return lastPdf_; }

    // The templates' paper, portrait, and their margins. False when the
    // printer refuses them.
    static bool preparePage(QPrinter &printer);
    // The whole sheet in the coordinates of a painter opened on `printer`.
    static QRectF paperRect(const QPrinter &printer);

private:
    QString preparePrinter(QPrinter &printer, const Job &job);
    static QString paint(QPrinter &printer, const Job &job);

    const Clock &clock_;
    QString pdfFolder_;
    bool pdfOnly_ = false;
    QString lastPdf_;
};
