#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QAbstractItemModel;
class QPrinter;
class QTableView;
class QWidget;

// Prints a grid's rows under a title, fitted to the page width in the
// proportions of the grid's column widths, with header texts that may hold
// the macros &[date], &[time], &[Page] and &[Pages].
class GridPrint {
public:
    struct Options {
        QString title;
        QString headerLeft;
        QString headerRight;
        bool colour = true;
    };

    GridPrint(const QAbstractItemModel *model, const QList<int> &columnWidths, const Options &options);
    // Columns and widths as the view shows them (hidden columns left out).
    static GridPrint fromView(const QTableView *view, const Options &options);

    // Pages needed on this printer's page.
    int pageCount(QPrinter &printer) const;
    void render(QPrinter &printer) const;
    // Qt's print preview; without any printer installed, printing from the
    // preview writes a PDF into `pdfFolder`.
    void preview(QWidget *parent, const QString &pdfFolder) const;

    static QString expandMacros(const QString &text, const QDateTime &printedAt, int page, int pages);

    // The time &[date] and &[time] show; the caller takes it from its clock.
    void setPrintTime(const QDateTime &at) { printedAt_ = at; }
    QDateTime printTime() const { return printedAt_; }

private:
    struct Layout {
        double scale = 1;
        int rowsFirstPage = 1;
        int rowsPerPage = 1;
    };
    Layout layout(QPrinter &printer) const;

    const QAbstractItemModel *model_;
    QList<int> columns_;
    QList<int> widths_;
    Options options_;
    QDateTime printedAt_;
};
