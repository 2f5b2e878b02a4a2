#include "common/ui/grid_print.h"

#include "common/text/text_formats.h"
#include "common/ui/chinese_look.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <numeric>

namespace {

// Layout units are screen pixels of the grid; a page is scaled to fit them.
constexpr int kRowHeight = 22;
constexpr int kHeaderBand = 28;     // page header line
constexpr int kTitleBand = 44;      // title, first page only
constexpr int kColumnTitles = 26;

} // namespace

GridPrint::GridPrint(const QAbstractItemModel *model, const QList<int> &columnWidths, const Options &options)
    : model_(model), widths_(columnWidths), options_(options)
{
    for (int c = 0; c < columnWidths.size(); ++c)
        columns_ << c;
}

GridPrint GridPrint::fromView(const QTableView *view, const Options &options)
{
    GridPrint print(view->model(), {}, options);
    print.columns_.clear();
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        print.columns_ << logical;
        print.widths_ << header->sectionSize(logical);
    }
    return print;
}

QString GridPrint::expandMacros(const QString &text, const QDateTime &printedAt, int page, int pages)
{
    QString out = text;
    out.replace(QStringLiteral("&[date]"), TextFormats::shortDate(printedAt.date()));
    out.replace(QStringLiteral("&[time]"), TextFormats::longTime(printedAt.time()));
    out.replace(QStringLiteral("&[Pages]"), QString::number(pages));
    out.replace(QStringLiteral("&[Page]"), QString::number(page));
    return out;
}

GridPrint::Layout GridPrint::layout(QPrinter &printer) const
{
    Layout l;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const int total = std::max(1, std::accumulate(widths_.begin(), widths_.end(), 0));
    l.scale = page.width() / total;
    const double height = page.height() / l.scale;
    const int body = int(height) - kHeaderBand - kColumnTitles;
    l.rowsPerPage = std::max(1, body / kRowHeight);
    l.rowsFirstPage = std::max(1, (body - kTitleBand) / kRowHeight);
    return l;
}

int GridPrint::pageCount(QPrinter &printer) const
{
    const Layout l = layout(printer);
    const int rows = model_ ? model_->rowCount() : 0;
    if (rows <= l.rowsFirstPage)
        return 1;
    return 1 + (rows - l.rowsFirstPage + l.rowsPerPage - 1) / l.rowsPerPage;
}

void GridPrint::render(QPrinter &printer) const
{
    const Layout l = layout(printer);
    const int pages = pageCount(printer);
    const int rows = model_ ? model_->rowCount() : 0;
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);

    QPainter painter(&printer);
    painter.scale(l.scale, l.scale);
    QFont base = ChineseFont();
    // Point sizes follow the printer's resolution; keep text in layout units.
    base.setPixelSize(12);

    const QColor titleBack = options_.colour ? QColor(0xdc, 0xe8, 0xf5) : QColor(Qt::white);
    const QColor stripe = options_.colour ? QColor(0xf4, 0xf8, 0xfc) : QColor(Qt::white);

    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer.newPage();
        int y = 0;
        painter.setFont(base);
        painter.setPen(Qt::black);
        const QRect headerRect(0, y, total, kHeaderBand);
        painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter,
                         expandMacros(options_.headerLeft, printedAt_, page, pages));
        painter.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter,
                         expandMacros(options_.headerRight, printedAt_, page, pages));
        y += kHeaderBand;

        if (page == 1) {
            QFont titleFont = base;
            titleFont.setPixelSize(20);
            titleFont.setBold(true);
            painter.setFont(titleFont);
            painter.drawText(QRect(0, y, total, kTitleBand), Qt::AlignCenter, options_.title);
            y += kTitleBand;
        }

        QFont bold = base;
        bold.setBold(true);
        painter.setFont(bold);
        int x = 0;
        for (int i = 0; i < columns_.size(); ++i) {
            const QRect cell(x, y, widths_[i], kColumnTitles);
            painter.fillRect(cell, titleBack);
            painter.drawRect(cell);
            painter.drawText(cell, Qt::AlignCenter, model_ ? model_->headerData(columns_[i], Qt::Horizontal).toString() : QString());
            x += widths_[i];
        }
        y += kColumnTitles;

        painter.setFont(base);
        const int pageRows = page == 1 ? l.rowsFirstPage : l.rowsPerPage;
        for (int n = 0; n < pageRows && row < rows; ++n, ++row) {
            x = 0;
            for (int i = 0; i < columns_.size(); ++i) {
                const QRect cell(x, y, widths_[i], kRowHeight);
                if (row % 2 == 1)
                    painter.fillRect(cell, stripe);
                const QModelIndex index = model_->index(row, columns_[i]);
                const QVariant back = index.data(Qt::BackgroundRole);
                if (options_.colour && back.canConvert<QBrush>() && back.value<QBrush>().style() != Qt::NoBrush)
                    painter.fillRect(cell, back.value<QBrush>());
                painter.drawRect(cell);
                const QVariant align = index.data(Qt::TextAlignmentRole);
                const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
                painter.drawText(cell.adjusted(3, 0, -3, 0), flags, index.data().toString());
                x += widths_[i];
            }
            y += kRowHeight;
        }
    }
}

void GridPrint::preview(QWidget *parent, const QString &pdfFolder) const
{
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        QDir().mkpath(pdfFolder);
        QString name = options_.title.trimmed();
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        printer.setOutputFileName(QDir(pdfFolder).filePath(name + QStringLiteral(".pdf")));
    }
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(options_.title.trimmed());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { render(*p); });
    dialog.exec();
}
