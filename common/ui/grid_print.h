#pragma once

#include "common/ui/chinese_look.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class MessageService;
class QAbstractItemModel;
class QPainter;
class QPrinter;
class QTableView;
class QWidget;

// Prints a grid's rows under a title, fitted to the page width in the
// proportions of the grid's column widths, with header and footer texts that
// may hold the macros &[date], &[time], &[Page], &[Pages] and %Date, %Time,
// %PageNo, %PageCount, %RecordCount.
class GridPrint {
public:
    struct Options {
        QString title;
        QString headerLeft;
        QString headerRight;
        bool colour = true;
        QString headerCenter{};
        QString footLeft{};
        QString footCenter{};
        QString footRight{};
        // Model columns summed exactly under the last row; with pageTotals
        // also under each page's rows.
        QList<int> sumColumns{};
        bool pageTotals = false;
        // Landscape always; otherwise only a grid wider than a portrait page.
        bool landscape = false;
        // Print-header ini folder: when set, the title's HeaderCenter there,
        // if any, replaces headerCenter at each printing.
        QString headerIniFolder{};
        // Page margin on every side in centimetres (0.2 for 2 mm); unset
        // keeps the printer's margins.
        std::optional<double> marginCm{};
        // A thin line around every cell, the column titles included.
        bool tableLines = true;
        // The column titles at the top of every page, not only the first.
        bool columnTitlesOnEveryPage = true;
        // A line above the title, on every page.
        QString companyCaption{};
        // Face and size (layout pixels) of the grid's rows and totals.
        ChineseFace bodyFace = ChineseFace::Sans;
        int bodyPixelSize = 12;
    };

    GridPrint(const QAbstractItemModel *model, const QList<int> &columnWidths, const Options &options);
    // Columns and rows as the view shows them (hidden ones left out; rows a
    // lazy model has not fetched yet are fetched), each column as wide as it
    // needs to show its values whole.
    static GridPrint fromView(const QTableView *view, const Options &options);

    // Pages needed on this printer's page (turned to landscape if asked).
    int pageCount(QPrinter &printer) const;
    void render(QPrinter &printer) const;
    // Paints onto any paged device whose printable area is `page` (device
    // pixels); `newPage` starts the next page.
    void render(QPainter &painter, const QRectF &page, const std::function<void()> &newPage) const;
    // Qt's print preview; without any printer installed, printing from the
    // preview writes a PDF into `pdfFolder` and `messages` says where.
    void preview(QWidget *parent, const QString &pdfFolder, MessageService &messages) const;

    static QString expandMacros(const QString &text, const QDateTime &printedAt, int page, int pages, int records);
    // The rows printed, in the grid's order.
    QList<int> printedRows() const;

    // The time &[date] and &[time] show; the caller takes it from its clock.
    void setPrintTime(const QDateTime &at) { printedAt_ = at; }
    QDateTime printTime() const { return printedAt_; }

private:
    // Row slots per page; a page total takes one, the grand total one more.
    struct Layout {
        double scale = 1;
        int rowsFirstPage = 1;
        int rowsPerPage = 1;
        int rowHeight = 0;
    };
    Layout layout(const QSizeF &page) const;
    QFont bodyFont() const;
    QString columnTitle(int printedColumn) const;
    int columnTitlesHeight() const;
    int pageCount(const Layout &layout, int rows) const;
    bool hasSums() const { return !options_.sumColumns.isEmpty(); }
    void preparePrinter(QPrinter &printer) const;
    bool widerThanPortrait(const QPrinter &printer) const;

    const QAbstractItemModel *model_;
    QList<int> columns_;
    QList<int> widths_;
    QSet<int> hiddenRows_;
    Options options_;
    QDateTime printedAt_;
};

// Qt's print preview of what `paint` draws; without any printer installed,
// printing from it writes a PDF into `pdfFolder`, named by NewPdfPath after
// `title` and `printedAt` (when valid), and `messages` says where it went
// (PrintedToPdfNotice, as information). `prepare` sets the page up before the preview first
// paints.
void PreviewOrPdf(QWidget *parent, const QString &pdfFolder, MessageService &messages, const QString &title,
                  const std::function<void(QPrinter &)> &prepare, const std::function<void(QPrinter &)> &paint,
                  const QDateTime &printedAt = {});

// Where a print written as a PDF goes without a printer: `base`.pdf in
// `folder`, or `base`-2.pdf, -3, … when earlier prints are there, so none
// is overwritten.
QString FreePdfPath(const QString &folder, const QString &base);

// A title as part of a file name any system takes: letters, digits, "-"
// and brackets kept, every other run of characters one "_", the blanks that
// space out Chinese titles ("报 表") dropped.
QString SafeFileName(const QString &title);

// The PDF of one print without a printer: the safe title, then the time of
// printing ("-yyyyMMdd-HHmmss") when valid, in `folder`, never the name of
// an earlier print (FreePdfPath).
QString NewPdfPath(const QString &folder, const QString &title, const QDateTime &printedAt);

// What the person is told after a print went to a PDF instead of paper.
QString PrintedToPdfNotice(const QString &path);
