/*
 * Turns a table model into printed pages and runs the preview dialog that shows them. A GridPrint
 * keeps the printed columns, their widths and the hidden rows; layout() derives from them how much
 * fits on a page, pageCount() how many pages that makes, and render() paints by the same figures,
 * so a band whose height changes in one must change in the other. preview() hands preparePrinter()
 * and render() to PreviewOrPdf, which falls back to a PDF file when no printer is installed. The
 * functions at the end choose that file's name.
 */
#include "common/ui/grid_print.h"

#include "common/message_service.h"
#include "common/money/amount.h"
#include "common/text/print_header_ini.h"
#include "common/text/text_formats.h"
#include "common/ui/chinese_look.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/record_grid.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Layout units are screen pixels of the grid; a page is scaled to fit them.
constexpr int kRowHeight = 22;
constexpr int kHeaderBand = 28;     // page header line
constexpr int kCaptionBand = 30;    // company caption, when there is one
constexpr int kTitleBand = 44;      // title, first page only
constexpr int kColumnTitles = 26;
constexpr int kFooterBand = 28;     // page footer line, when there is one
constexpr int kScreenDpi = 96;

// Chinese, Japanese and Korean letters, which titles space out.
bool isCjkLetter(QChar c) { return c.isLetter() && c.unicode() >= 0x2E80; }

} // namespace

// Width i belongs to model column i here. The model is only pointed at, never copied or owned, so
// it must outlive this object and any preview made from it.
GridPrint::GridPrint(const QAbstractItemModel *model, const QList<int> &columnWidths, const Options &options)
    : model_(model), widths_(columnWidths), options_(options)
{
    for (int c = 0; c < columnWidths.size(); ++c)
        columns_ << c;
}

GridPrint GridPrint::fromView(const QTableView *view, const Options &options)
{
    // Fetching comes before the hidden rows are collected below, because rowCount() covers only
    // the rows fetched so far.
    QAbstractItemModel *model = view->model();
    // The grid shows every row on scrolling; print them all.
    while (model && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    GridPrint print(model, {}, options);
    print.columns_.clear();
    const QHeaderView *header = view->horizontalHeader();
    // Walks the columns in screen order, so dragged columns print where the person put them: with
    // model column 2 moved to the front, columns_ starts with 2. columns_ and widths_ grow
    // together, as the other methods use one index for both.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        print.columns_ << logical;
        // A column the screen shows cut short prints whole.
        print.widths_ << WholeColumnWidth(view, logical);
    }
    // Hidden rows are kept as model row numbers of this moment, while printedRows() reads the
    // model again at each printing; sorting or removing rows in between would leave out the wrong
    // ones.
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (view->isRowHidden(row))
            print.hiddenRows_ << row;
    return print;
}

QString GridPrint::expandMacros(const QString &text, const QDateTime &printedAt, int page, int pages, int records)
{
    QString out = text;
    const QString date = TextFormats::shortDate(printedAt.date());
    const QString time = TextFormats::longTime(printedAt.time());
    out.replace(QStringLiteral("&[date]"), date);
    out.replace(QStringLiteral("&[time]"), time);
    out.replace(QStringLiteral("&[Pages]"), QString::number(pages));
    out.replace(QStringLiteral("&[Page]"), QString::number(page));
    out.replace(QStringLiteral("%Date"), date);
    out.replace(QStringLiteral("%Time"), time);
    out.replace(QStringLiteral("%PageNo"), QString::number(page));
    out.replace(QStringLiteral("%PageCount"), QString::number(pages));
    out.replace(QStringLiteral("%RecordCount"), QString::number(records));
    return out;
}

QList<int> GridPrint::printedRows() const
{
    QList<int> rows;
    // Without a model there are no rows, and a print still has one page with its headers and
    // title. With five rows and rows 1 and 3 hidden, the result is 0, 2, 4.
    const int count = model_ ? model_->rowCount() : 0;
    for (int r = 0; r < count; ++r)
        if (!hiddenRows_.contains(r))
            rows << r;
    return rows;
}

QFont GridPrint::bodyFont() const
{
    // layout() measures this font and render() draws with it, which keeps the row height right for
    // the text. The size is in layout units and grows with the page scale.
    QFont font = ChineseFont(options_.bodyFace);
    font.setPixelSize(options_.bodyPixelSize);
    return font;
}

GridPrint::Layout GridPrint::layout(const QSizeF &page) const
{
    Layout l;
    // At least 1, so that a grid without columns does not divide by zero below.
    const int total = std::max(1, std::accumulate(widths_.begin(), widths_.end(), 0));
    l.scale = page.width() / total;
    // From here on heights are in layout units. Columns 800 wide on a page of 4000 by 6000 device
    // pixels give scale 5 and a height of 1200.
    const double height = page.height() / l.scale;
    const bool footer = !(options_.footLeft.isEmpty() && options_.footCenter.isEmpty() && options_.footRight.isEmpty());
    const int caption = options_.companyCaption.isEmpty() ? 0 : kCaptionBand;
    // What is left after the bands that repeat on each page. With neither caption nor footer, a
    // height of 1200 leaves 1200 - 28 = 1172.
    const int body = int(height) - kHeaderBand - caption - (footer ? kFooterBand : 0);
    const int pageTotal = hasSums() && options_.pageTotals ? 1 : 0;
    // A larger body font needs taller rows.
    l.rowHeight = std::max(kRowHeight, int(std::ceil(QFontMetricsF(bodyFont()).height())) + 4);
    const int titles = columnTitlesHeight();
    const int titlesLater = options_.columnTitlesOnEveryPage ? titles : 0;
    // The division rounds down, so a part of a row is not used. With a body of 1172, titles of 26
    // on every page and rows of 22, later pages take 1146 / 22 = 52 rows and the first, which also
    // holds the title band of 44, takes 1102 / 22 = 50. A page total costs each of them one row.
    // The minimum of 1 lets render() move on even on a tiny page and keeps pageCount() from
    // dividing by zero.
    l.rowsPerPage = std::max(1, (body - titlesLater) / l.rowHeight - pageTotal);
    l.rowsFirstPage = std::max(1, (body - kTitleBand - titles) / l.rowHeight - pageTotal);
    return l;
}

QString GridPrint::columnTitle(int i) const
{
    // The index is a position in columns_, not a model column.
    return model_ ? model_->headerData(columns_[i], Qt::Horizontal).toString() : QString();
}

int GridPrint::columnTitlesHeight() const
{
    // A single grouped title is enough to double the band for the whole grid, from 26 to 52.
    for (int i = 0; i < columns_.size(); ++i)
        if (GroupedHeaderView::splitTitle(columnTitle(i)).first.size() > 0)
            return 2 * kColumnTitles;
    return kColumnTitles;
}

int GridPrint::pageCount(const Layout &l, int rows) const
{
    // The grand total counts as one more row, so it can move to a page of its own when the rows
    // fill the last one.
    const int rowSlots = rows + (hasSums() ? 1 : 0);
    if (rowSlots <= l.rowsFirstPage)
        return 1;
    // Rounds up over the rows that the first page leaves. With 50 slots on the first page, 52 on
    // later ones and 110 rows plus a grand total, 61 slots remain and 1 + (61 + 51) / 52 gives 3
    // pages.
    return 1 + (rowSlots - l.rowsFirstPage + l.rowsPerPage - 1) / l.rowsPerPage;
}

bool GridPrint::widerThanPortrait(const QPrinter &printer) const
{
    // Layout units are screen pixels: compared with the page at screen size.
    QPageLayout portrait = printer.pageLayout();
    // Works on a copy, so the printer keeps its orientation, and one already turned to landscape
    // is still measured upright. A4 with side margins of 10 mm is about 718 pixels wide at 96 dpi:
    // a grid of 700 stays upright, one of 900 is turned.
    portrait.setOrientation(QPageLayout::Portrait);
    return std::accumulate(widths_.begin(), widths_.end(), 0) > portrait.paintRectPixels(kScreenDpi).width();
}

void GridPrint::preparePrinter(QPrinter &printer) const
{
    if (options_.landscape || widerThanPortrait(printer))
        printer.setPageOrientation(QPageLayout::Landscape);
    if (options_.marginCm) {
        // A printer that cannot print that close to the edge gets its least margin.
        QPageLayout page = printer.pageLayout();
        // The units are set before the least margins are read, since those come back in the
        // layout's current units. A wish of 0.2 cm becomes 2 mm, and a side whose least margin is
        // 4 mm gets 4.
        page.setUnits(QPageLayout::Millimeter);
        const QMarginsF least = page.minimumMargins();
        const double mm = *options_.marginCm * 10;
        printer.setPageMargins(QMarginsF(std::max(mm, least.left()), std::max(mm, least.top()), std::max(mm, least.right()),
                                         std::max(mm, least.bottom())),
                               QPageLayout::Millimeter);
    }
}

int GridPrint::pageCount(QPrinter &printer) const
{
    // Sets the printer up just as render() does, so the count matches the pages printed; the
    // caller's printer keeps that orientation and those margins.
    preparePrinter(printer);
    return pageCount(layout(printer.pageRect(QPrinter::DevicePixel).size()), int(printedRows().size()));
}

void GridPrint::render(QPrinter &printer) const
{
    preparePrinter(printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    QPainter painter(&printer);
    // The painter's origin already lies at the corner of the printable area, so only the size is
    // passed on; the rectangle's own offset would add the margins a second time.
    render(painter, QRectF(QPointF(0, 0), page.size()), [&printer] { printer.newPage(); });
}

void GridPrint::render(QPainter &painter, const QRectF &pageRect, const std::function<void()> &newPage) const
{
    const Layout l = layout(pageRect.size());
    const QList<int> rows = printedRows();
    const int records = int(rows.size());
    const int pages = pageCount(l, records);
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    const double pageHeight = pageRect.height() / l.scale;

    QString headerCenter = options_.headerCenter;
    if (!options_.headerIniFolder.isEmpty()) {
        const QString fromIni = PrintHeaderIni(options_.headerIniFolder).headerCenter(options_.title);
        if (!fromIni.isEmpty())
            headerCenter = fromIni;
    }
    const auto expand = [&](const QString &text, int page) {
        return expandMacros(text, printedAt_, page, pages, records);
    };

    painter.save();
    // After the shift and the scaling, everything below is drawn in layout units, the same ones
    // that layout() counted in.
    painter.translate(pageRect.topLeft());
    painter.scale(l.scale, l.scale);
    QFont base = ChineseFont();
    // Point sizes follow the printer's resolution; keep text in layout units.
    base.setPixelSize(12);
    QFont bold = base;
    bold.setBold(true);
    const QFont body = bodyFont();
    QFont bodyBold = body;
    bodyBold.setBold(true);
    const int rowHeight = l.rowHeight;
    const auto frame = [&](const QRect &cell) {
        if (options_.tableLines)
            painter.drawRect(cell);
    };

    const QColor titleBack = options_.colour ? QColor(0xdc, 0xe8, 0xf5) : QColor(Qt::white);
    const QColor stripe = options_.colour ? QColor(0xf4, 0xf8, 0xfc) : QColor(Qt::white);

    // Which columns print a sum, and where the caption of a sum row goes.
    QList<bool> summed;
    // The first column without a sum takes the caption: with printed columns 0, 1, 2 and sums on 0
    // and 2 it goes into column 1. It stays -1 when every column is summed, and the sum rows then
    // have no caption.
    int captionColumn = -1;
    for (int i = 0; i < columns_.size(); ++i) {
        summed << options_.sumColumns.contains(columns_[i]);
        if (captionColumn < 0 && !summed.last())
            captionColumn = i;
    }
    // Indexed by printed position, like widths_ and summed, and added up while the rows are
    // painted, so it is complete only after the last row of the last page.
    QList<Amount> grand(columns_.size());
    const auto drawSumRow = [&](int y, const QString &caption, const QList<Amount> &sums) {
        painter.setFont(bodyBold);
        int x = 0;
        for (int i = 0; i < columns_.size(); ++i) {
            const QRect cell(x, y, widths_[i], rowHeight);
            frame(cell);
            if (summed[i])
                painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, sums[i].toGeneralText());
            else if (i == captionColumn)
                painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
            x += widths_[i];
        }
        painter.setFont(body);
    };

    // Position in the list of printed rows, carried from page to page. The stripes follow it too,
    // so they go on across a page break instead of starting afresh.
    int next = 0;
    for (int page = 1; page <= pages; ++page) {
        // The device already stands on its first page, so a new one is asked for only from the
        // second on.
        if (page > 1)
            newPage();
        int y = 0;
        painter.setFont(base);
        painter.setPen(Qt::black);
        const QRect headerRect(0, y, total, kHeaderBand);
        painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, expand(options_.headerLeft, page));
        painter.drawText(headerRect, Qt::AlignHCenter | Qt::AlignVCenter, expand(headerCenter, page));
        painter.drawText(headerRect, Qt::AlignRight | Qt::AlignVCenter, expand(options_.headerRight, page));
        y += kHeaderBand;

        // Moves y down by the band's height, so the order of the calls is the order on paper. Each
        // height must be the one layout() took off.
        const auto boldBand = [&](int pixelSize, int height, const QString &text) {
            QFont font = base;
            font.setPixelSize(pixelSize);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRect(0, y, total, height), Qt::AlignCenter, text);
            y += height;
        };
        if (!options_.companyCaption.isEmpty())
            boldBand(16, kCaptionBand, options_.companyCaption);
        if (page == 1)
            boldBand(20, kTitleBand, options_.title);

        int x = 0;
        // The same condition as in layout(), which keeps room for titles on later pages only when
        // they are drawn there.
        if (page == 1 || options_.columnTitlesOnEveryPage) {
            painter.setFont(bold);
            // Grouped titles ("客户资料|客人姓名"): the upper title spans its
            // neighbours of the same group, plain titles both levels.
            const int titles = columnTitlesHeight();
            const bool twoLevels = titles > kColumnTitles;
            for (int i = 0; i < columns_.size(); ++i) {
                const auto [group, leaf] = GroupedHeaderView::splitTitle(columnTitle(i));
                // A group starts where the left neighbour has a different one. Two neighbours of
                // one group, 60 and 90 wide, share an upper cell of 150; if another column stands
                // between them, each gets an upper cell of its own.
                const bool startsGroup =
                    !group.isEmpty() && (i == 0 || GroupedHeaderView::splitTitle(columnTitle(i - 1)).first != group);
                if (startsGroup) {
                    int span = 0;
                    for (int j = i; j < columns_.size() && GroupedHeaderView::splitTitle(columnTitle(j)).first == group; ++j)
                        span += widths_[j];
                    const QRect upper(x, y, span, kColumnTitles);
                    painter.fillRect(upper, titleBack);
                    frame(upper);
                    painter.drawText(upper, Qt::AlignCenter, group);
                }
                // A plain title in a grid with groups fills the full 52 units, while a leaf title
                // takes the lower 26 under its group.
                const QRect cell = group.isEmpty() || !twoLevels ? QRect(x, y, widths_[i], titles)
                                                                 : QRect(x, y + kColumnTitles, widths_[i], kColumnTitles);
                painter.fillRect(cell, titleBack);
                frame(cell);
                painter.drawText(cell, Qt::AlignCenter, leaf);
                x += widths_[i];
            }
            y += titles;
        }

        painter.setFont(body);
        QList<Amount> pageSums(columns_.size());
        const int pageRows = page == 1 ? l.rowsFirstPage : l.rowsPerPage;
        int printed = 0;
        for (; printed < pageRows && next < records; ++printed, ++next) {
            // Turns the position into a model row, as hidden rows make the two differ.
            const int row = rows[next];
            x = 0;
            for (int i = 0; i < columns_.size(); ++i) {
                const QRect cell(x, y, widths_[i], rowHeight);
                // Painted before the cell's own background, which therefore covers the stripe
                // where the model sets one.
                if (next % 2 == 1)
                    painter.fillRect(cell, stripe);
                const QModelIndex index = model_->index(row, columns_[i]);
                const QVariant back = index.data(Qt::BackgroundRole);
                if (options_.colour && back.canConvert<QBrush>() && back.value<QBrush>().style() != Qt::NoBrush)
                    painter.fillRect(cell, back.value<QBrush>());
                frame(cell);
                const QVariant align = index.data(Qt::TextAlignmentRole);
                const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
                const QString text = index.data().toString();
                const QVariant fore = index.data(Qt::ForegroundRole);
                painter.setPen(options_.colour && fore.canConvert<QBrush>() ? fore.value<QBrush>().color()
                                                                            : QColor(Qt::black));
                painter.drawText(cell.adjusted(3, 0, -3, 0), flags, text);
                // The frame is drawn with the current pen, so without this the next cell's lines
                // would take on this cell's text colour.
                painter.setPen(Qt::black);
                // Blank or non-numeric cells add nothing.
                if (summed[i]) {
                    // Adds what the cell shows, not the value behind it, so the total agrees with
                    // the figures on paper even where the model rounds for display.
                    if (const auto value = Amount::parse(text.trimmed())) {
                        pageSums[i] += *value;
                        grand[i] += *value;
                    }
                }
                x += widths_[i];
            }
            y += rowHeight;
        }
        // A last page that holds only the grand total has no rows and so no page total.
        if (hasSums() && options_.pageTotals && printed > 0) {
            drawSumRow(y, QStringLiteral("本页小计"), pageSums);
            y += rowHeight;
        }
        // Its place is the extra row slot that pageCount() counted.
        if (hasSums() && page == pages) {
            drawSumRow(y, QStringLiteral("合计"), grand);
            y += rowHeight;
        }

        painter.setFont(base);
        // Measured up from the bottom edge, not from y, so the footer stays in place on a page
        // that is only partly filled.
        const QRect footRect(0, int(pageHeight) - kFooterBand, total, kFooterBand);
        painter.drawText(footRect, Qt::AlignLeft | Qt::AlignVCenter, expand(options_.footLeft, page));
        painter.drawText(footRect, Qt::AlignHCenter | Qt::AlignVCenter, expand(options_.footCenter, page));
        painter.drawText(footRect, Qt::AlignRight | Qt::AlignVCenter, expand(options_.footRight, page));
    }
    painter.restore();
}

void GridPrint::preview(QWidget *parent, const QString &pdfFolder, MessageService &messages) const
{
    PreviewOrPdf(
        parent, pdfFolder, messages, options_.title, [this](QPrinter &p) { preparePrinter(p); },
        [this](QPrinter &p) { render(p); }, printedAt_);
}

void PreviewOrPdf(QWidget *parent, const QString &pdfFolder, MessageService &messages, const QString &title,
                  const std::function<void(QPrinter &)> &prepare, const std::function<void(QPrinter &)> &paint,
                  const QDateTime &printedAt)
{
    QPrinter printer(QPrinter::HighResolution);
    // Asked once, before the dialog, because both the file name set here and the notice at the end
    // depend on it.
    const bool toPdf = QPrinterInfo::availablePrinters().isEmpty();
    if (toPdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder has to exist before the printer can write a file into it.
        QDir().mkpath(pdfFolder);
        printer.setOutputFileName(NewPdfPath(pdfFolder, title, printedAt));
    }
    prepare(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title.trimmed());
    // Opens at the page's width, its rows readable, not the whole page small.
    if (auto *page = dialog.findChild<QPrintPreviewWidget *>())
        page->fitToWidth();
    // Connected before exec(), which makes the preview ask for its pages. The callback may run
    // more than once, for the preview and again for the printing, so it must draw the whole
    // document each time. Holding it by reference works because exec() returns only when the
    // dialog is done.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *p) { paint(*p); });
    // The preview closes itself accepted once it printed. The person expected
    // paper; the print dialog may have named another file. Said in a box: the
    // form printed from stays in front of the main window's status bar.
    if (dialog.exec() == QDialog::Accepted && toPdf && printer.outputFormat() == QPrinter::PdfFormat
        && QFileInfo::exists(printer.outputFileName()))
        messages.information(PrintedToPdfNotice(printer.outputFileName()));
}

QString FreePdfPath(const QString &folder, const QString &base)
{
    const QDir dir(folder);
    // Only looks for a free name and creates nothing. With base.pdf and base-2.pdf present, the
    // result is base-3.pdf.
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QStringLiteral("-%1.pdf").arg(n));
    return path;
}

QString SafeFileName(const QString &title)
{
    // Well within every file system's limit, with room for the time and a count.
    constexpr qsizetype kMaxLength = 100;
    QString name;
    bool gap = false;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            // The underscore is written only once another kept character follows, so a name
            // neither starts nor ends with one through a gap.
            if (gap && !name.isEmpty())
                name += QLatin1Char('_');
            gap = false;
            name += c;
            continue;
        }
        // Both direct neighbours must be such letters. "报 表 (2/5)" becomes "报表_(2_5)", but two
        // blanks between the letters count as a gap and give "报_表".
        const bool spacedOut = c.isSpace() && i > 0 && i + 1 < title.size() && isCjkLetter(title.at(i - 1))
            && isCjkLetter(title.at(i + 1));
        if (!spacedOut)
            gap = true;
    }
    // A title made up only of signs or blanks would otherwise leave the file without a name.
    if (name.isEmpty())
        name = QStringLiteral("print");
    return name.left(kMaxLength);
}

QString NewPdfPath(const QString &folder, const QString &title, const QDateTime &printedAt)
{
    QString base = SafeFileName(title);
    if (printedAt.isValid())
        base += QLatin1Char('-') + printedAt.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return FreePdfPath(folder, base);
}

QString PrintedToPdfNotice(const QString &path)
{
    return QStringLiteral("没有可用的打印机，已打印到文件：") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
