/*
 * Prints small item models through GridPrint and checks what comes out: page counts, the text and
 * cell outlines of each page, fonts, colours, orientation, margins and PDF file names. Most tests
 * fill a QStandardItemModel and a GridPrint::Options and hand the GridPrint to printBoth, whose
 * result holds the strings, text boxes and outlines of each page next to the page count of the
 * PDF. Others drive a QPrinter directly, or open the preview and act on it from a timer, because
 * preview() does not return before its dialog closes. Where dates or file names are compared, a
 * fixed print time keeps them predictable.
 */
#include "common/message_service.h"
#include "common/money/amount.h"
#include "common/text/print_header_ini.h"
#include "common/tests/support/printed_pages.h"
#include "common/ui/fitted_columns.h"
#include "common/ui/grid_print.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Month, day, hour and second are all single digits, so padding shows: the page macros give
// 2024-3-5 9:05:07, while PDF names carry 20240305-090507.
QDateTime printTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7));
}

// Brackets, single and repeated spaces, and colons all occur in this one title, so the file name
// made from it has to differ from it in each of these respects. Two tests expect the same cleaned
// name.
const QString kSettlementTitle =
    QStringLiteral("〖 签单 〗 客 户 结 算 报 表  (按退房时间)    2026-12-17 0:00:01----2026-12-17 23:59:59");

// Rows "R0", "R1", ... of one guest and an amount of 1 each.
void fillGuestRows(QStandardItemModel &model, int rows)
{
    // The columns must exist before the header labels mean anything for an empty list; the rows
    // need no such call, because setItem grows the model as each one is added.
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({QStringLiteral("房间号"), QStringLiteral("客人姓名"), QStringLiteral("金额")});
    for (int r = 0; r < rows; ++r) {
        // The model takes ownership of every item set here, so the caller deletes none of them.
        model.setItem(r, 0, new QStandardItem(QStringLiteral("R%1").arg(r)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("客人")));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("1")));
    }
}

} // namespace

TEST(GridPrint, ExpandsPageMacros)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 7));
    // Both macro spellings, &[...] and %..., go through the same call with page 2, 11 pages and 57
    // records. The pair written without a gap shows that each macro gets its own value: 11
    // followed by 2 reads 112. Text without macros must come back unchanged.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"      打印时间：  &[date]   &[time]", "      打印时间：  2024-3-5   9:05:07"},
        {"  第 &[Page] 页      共 &[Pages] 页", "  第 2 页      共 11 页"},
        {"no macros", "no macros"},
        {"&[Pages]&[Page]", "112"},
        {"第 %PageNo/%PageCount 页", "第 2/11 页"},
        {"打印日期: %Date %Time", "打印日期: 2024-3-5 9:05:07"},
        {"共有 %RecordCount 条记录", "共有 57 条记录"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridPrint::expandMacros(QString::fromUtf8(c.text), at, 2, 11, 57), QString::fromUtf8(c.expected)) << c.text;
}

TEST(GridPrint, PagesFollowTheRowsAndEveryPageIsWritten)
{
    QTemporaryDir dir;
    // No rows, a handful, and more than one page can take. The empty grid still has to give one
    // page, so a print never ends up as a file without pages.
    for (int rows : {0, 5, 200}) {
        QStandardItemModel model(rows, 3);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QString::number(r * 10 + c)));
        GridPrint print(&model, {400, 300, 200}, {"〖 2024-3 〗 客 房 月 度 入 住 图 表    ", "&[date]", "第 &[Page] 页", true});

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(QString("grid%1.pdf").arg(rows));
        printer.setOutputFileName(file);
        // The count is asked of the same printer that render gets, so both reckon with the same
        // resolution and paper. A count taken for another printer could differ from what is
        // written.
        const int pages = print.pageCount(printer);
        if (rows <= 5)
            EXPECT_EQ(pages, 1);
        else
            EXPECT_GT(pages, 1);
        // The file is read while the printer object still exists, so render must have ended its
        // painting by the time it returns; otherwise the PDF would be incomplete here.
        print.render(printer);

        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into exactly one character, so the compressed parts of the PDF
        // do no harm and the page objects can be searched for in the raw text.
        const QString text = QString::fromLatin1(pdf.readAll());
        // One page object per printed page.
        int written = 0;
        // The lookahead leaves out "/Type /Pages", the node that groups the pages, which would
        // otherwise add to the count.
        for (auto it = QRegularExpression("/Type /Page(?!s)").globalMatch(text); it.hasNext(); it.next())
            ++written;
        EXPECT_EQ(written, pages) << rows;
    }
}

// The pack's settings on every record-query form, on a grid that needs two
// pages; one row is hidden in the grid and must neither print nor count.
TEST(GridPrint, TwoPageGridCarriesPageMacrosAndTheRecordCount)
{
    // Rooms R0 to R60. With one row hidden, 60 are left to print, which is the number the footer
    // has to show.
    constexpr int kRows = 61;
    QStandardItemModel model;
    fillGuestRows(model, kRows);
    QTableView view;
    view.setModel(&model);
    // The row is hidden in the view alone and the model keeps all 61, so the record count must
    // come from what the view shows rather than from rowCount().
    view.setRowHidden(7, true);
    // Narrow enough for a portrait page.
    for (int c = 0; c < 3; ++c)
        view.setColumnWidth(c, 230);

    GridPrint::Options options;
    options.title = QStringLiteral("入住记录查询");
    options.headerRight = QStringLiteral("第 %PageNo/%PageCount 页");
    options.footLeft = QStringLiteral("打印日期: %Date %Time");
    options.footRight = QStringLiteral("共有 %RecordCount 条记录");
    // Column widths and the hidden row are taken from the view here, unlike the tests that pass a
    // list of widths to the constructor.
    GridPrint print = GridPrint::fromView(&view, options);
    print.setPrintTime(printTime());

    const Printed out = printBoth(print);
    // These must stop the test when they fail, because the loop and the checks after it index
    // pages 0 and 1.
    ASSERT_EQ(out.pdfPages, 2) << "the fixture must need two pages";
    ASSERT_EQ(out.pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const QString &text = out.pages[p];
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1/2 页").arg(p + 1))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("打印日期: 2024-3-5 9:05:07"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("共有 60 条记录"))) << text.toStdString();
        // None of the texts on the page has a percent sign of its own, so one that is left over
        // means a macro was not expanded.
        EXPECT_FALSE(text.contains(QLatin1Char('%'))) << text.toStdString();
    }
    EXPECT_TRUE(out.pages[0].contains(QStringLiteral("入住记录查询")));
    EXPECT_FALSE(out.pages[1].contains(QStringLiteral("入住记录查询")));
    // Neighbouring cells come out joined without a separator, so a row reads as room number plus
    // guest name. Searching for the pair tells R6 from R60, which the room number alone would not
    // do.
    const QString all = out.pages.join(QString());
    EXPECT_FALSE(all.contains(QStringLiteral("R7客人"))) << "a hidden row printed";
    EXPECT_TRUE(all.contains(QStringLiteral("R6客人")));
    EXPECT_TRUE(all.contains(QStringLiteral("R60客人"))) << "the last row is missing";
}

// Blank and non-numeric cells add nothing to a sum, and a page total covers
// its own page only.
TEST(GridPrint, ColumnSumsAndPageTotals)
{
    constexpr int kRows = 70;
    QStandardItemModel model(kRows, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("房间号"), QStringLiteral("房费"), QStringLiteral("天数")});
    for (int r = 0; r < kRows; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(100 + r)));
        // 0.1 has no exact binary form, so a sum kept in floating point could drift and show stray
        // digits after 68 additions.
        model.setItem(r, 1, new QStandardItem(QStringLiteral("0.1")));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("1")));
    }
    // Two of the 70 charges stop being numbers, which leaves 68 × 0.1 = 6.8 for that column while
    // the days still add up to 70. Printed side by side without a separator, the two sums read
    // 6.870.
    model.item(3, 1)->setText(QStringLiteral(" "));
    model.item(5, 1)->setText(QStringLiteral("欠费"));

    GridPrint::Options options;
    options.title = QStringLiteral("日营业统计");
    options.sumColumns = {1, 2};
    options.pageTotals = true;
    GridPrint print(&model, {230, 230, 230}, options);

    const Printed out = printBoth(print);
    ASSERT_EQ(out.pdfPages, 2);
    ASSERT_EQ(out.pages.size(), 2);

    // The rows of each page, from the first room number under the column titles.
    const int split = QRegularExpression(QStringLiteral("房间号房费天数(\\d{3})")).match(out.pages[1]).captured(1).toInt() - 100;
    // The captured room number is 100 plus the row, so split is the row on which page 2 begins and
    // also the number of rows on page 1. Without a match it is 0 - 100 = -100 and fails here. More
    // than 6 puts the two rows without a numeric charge, 3 and 5, on page 1.
    ASSERT_GT(split, 6);
    ASSERT_LT(split, kRows);
    // A charge of 0.1 is 1000 units of Amount, so the expected totals are reckoned in whole
    // numbers and formatted by Amount, with no rounding of their own.
    const auto tenths = [](int n) { return Amount::fromUnits(n * 1000).toGeneralText(); };
    // Page 1 has split days but two charges fewer. If page 2 began at row 45, page 1 would total
    // 4.3 and 45, page 2 would total 2.5 and 25, and the grand total would be 6.8 and 70.
    const struct {
        const char *name;
        int page;
        QString text;
    } cases[] = {
        {"first page total", 0, QStringLiteral("本页小计%1%2").arg(tenths(split - 2)).arg(split)},
        {"last page total", 1, QStringLiteral("本页小计%1%2").arg(tenths(kRows - split)).arg(kRows - split)},
        {"grand total", 1, QStringLiteral("合计6.870")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(out.pages[c.page].contains(c.text)) << c.text.toStdString() << " not in " << out.pages[c.page].toStdString();
    }
    EXPECT_FALSE(out.pages[0].contains(QStringLiteral("合计6.8"))) << "grand total before the last page";
}

TEST(GridPrint, LandscapeWhereAsked)
{
    QStandardItemModel model(3, 2);
    GridPrint::Options options;
    options.title = QStringLiteral("入住记录查询");
    // Two columns of 300 fit an upright page, as the next test shows, so it is this option that
    // has to turn it.
    options.landscape = true;
    GridPrint print(&model, {300, 300}, options);
    QString box;
    printBoth(print, &box);
    // The box comes back as four numbers separated by spaces. The last two are compared as width
    // and height, so a larger third number means landscape; the size check guards the indexing.
    const QStringList n = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(n.size(), 4) << box.toStdString();
    EXPECT_GT(n[2].toDouble(), n[3].toDouble()) << box.toStdString();
}

// Laid out at screen size, a grid wider than a portrait page is turned; a
// narrower one stays upright unless landscape is asked for.
TEST(GridPrint, AGridWiderThanPortraitPrintsLandscape)
{
    // The narrow widths add up to 600, the wide ones to 139 + 72 + 44 + 498 + 200 = 953. `asked`
    // is the option and `landscape` the expected outcome; they differ in the last case, where the
    // width alone turns the page.
    const struct {
        const char *name;
        QList<int> widths;
        bool asked;
        bool landscape;
    } cases[] = {
        {"narrow", {300, 300}, false, false},
        {"narrow, landscape asked", {300, 300}, true, true},
        {"wider than portrait", {139, 72, 44, 498, 200}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The column count is taken from the widths, so the two always agree; the cast is there
        // because the constructor takes an int.
        QStandardItemModel model(3, int(c.widths.size()));
        GridPrint::Options options;
        options.title = QStringLiteral("留言板 记录");
        options.landscape = c.asked;
        GridPrint print(&model, c.widths, options);
        QString box;
        printBoth(print, &box);
        const QStringList n = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(n.size(), 4) << box.toStdString();
        EXPECT_EQ(n[2].toDouble() > n[3].toDouble(), c.landscape) << box.toStdString();
    }
}

// A column the screen shows cut short, with its value as a tooltip, prints
// whole: the print is laid out by what the columns need.
TEST(GridPrint, ColumnsCutShortOnScreenPrintWhole)
{
    const QString address = QStringLiteral("浙江省杭州市西湖区文三路478号华星时代广场A座1208室");
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("客人姓名"), QStringLiteral("地址"), QStringLiteral("付款方式")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("张伟")));
    model.setItem(0, 1, new QStandardItem(address));
    model.setItem(0, 2, new QStandardItem(QStringLiteral("现金")));
    QTableView view;
    view.setModel(&model);
    FittedColumns::install(&view);
    // The view is made far narrower than its contents, and the column widths are settled only
    // after it has been shown and the pending events have run.
    view.resize(260, 200);
    view.show();
    QApplication::processEvents();
    // Guards the fixture: if the address fitted on screen, the test would pass without showing
    // that printing widens anything.
    ASSERT_LT(view.columnWidth(1), QFontMetrics(view.font()).horizontalAdvance(address));

    GridPrint::Options options;
    options.title = QStringLiteral("在住客人查询");
    const GridPrint print = GridPrint::fromView(&view, options);
    const Printed out = printBoth(print);
    ASSERT_EQ(out.pages.size(), 1);
    EXPECT_TRUE(out.pages[0].contains(address)) << out.pages[0].toStdString();
}

// The preview opens at the page's width, not the whole page small.
TEST(GridPrint, ThePreviewOpensFittedToThePageWidth)
{
    QTemporaryDir folder;
    QStandardItemModel model;
    fillGuestRows(model, 3);
    GridPrint::Options options;
    options.title = QStringLiteral("留言板 记录");
    GridPrint print(&model, {100, 100, 100}, options);
    // Stays empty when no preview was found, which tells a preview that never opened from one that
    // opened with another zoom mode.
    std::optional<QPrintPreviewWidget::ZoomMode> zoom;
    // Queued before preview() is called, so it runs in the dialog's own event loop, when the
    // dialog is already among the top-level widgets. The reject() is needed to let preview()
    // return; without it the test would wait for a person.
    QTimer::singleShot(0, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(window);
            if (!dialog)
                continue;
            if (auto *page = dialog->findChild<QPrintPreviewWidget *>())
                zoom = page->zoomMode();
            dialog->reject();
        }
    });
    ScriptedMessages messages;
    print.preview(nullptr, folder.path(), messages);
    ASSERT_TRUE(zoom.has_value());
    EXPECT_EQ(*zoom, QPrintPreviewWidget::FitToWidth);
}

// The centre of the page header comes from the title's print-header file at
// the time of printing, as a form writes it just before.
TEST(GridPrint, HeaderCentreFromTheIniFile)
{
    QTemporaryDir dir;
    QStandardItemModel model(1, 1);
    GridPrint::Options options;
    options.title = QStringLiteral("签单呆账挂账核销日统计表");
    options.headerCenter = QStringLiteral("默认页眉");
    // This folder has not been created, so the first print finds no header file and must fall back
    // to headerCenter.
    options.headerIniFolder = dir.filePath(QStringLiteral("ini"));
    GridPrint print(&model, {300}, options);

    EXPECT_TRUE(printBoth(print).pages.join(QString()).contains(QStringLiteral("默认页眉")));

    const QString header = QStringLiteral("签 单 呆 账 挂 账 核 销 统 计 表    2024-3-1----2024-3-5");
    // The file is written after the GridPrint was built, and the same object then prints again.
    // The new text can therefore appear only if the file is read at each print instead of once at
    // construction.
    ASSERT_TRUE(PrintHeaderIni(options.headerIniFolder).setHeaderCenter(options.title, header));
    const QString text = printBoth(print).pages.join(QString());
    EXPECT_TRUE(text.contains(header)) << text.toStdString();
    // The text from the file replaces the default; the two must not appear together.
    EXPECT_FALSE(text.contains(QStringLiteral("默认页眉")));
}

// A two-page grid as the query forms print it: the company caption heads
// every page above the title, and the column titles come back on page 2
// only when asked. Whatever the bands take, no row runs into the footer.
TEST(GridPrint, CompanyCaptionAndColumnTitlesOnEveryPage)
{
    constexpr int kRows = 61;
    QStandardItemModel model;
    fillGuestRows(model, kRows);
    // The three column titles come out as one string because neighbouring cells are joined without
    // a separator.
    const QString titles = QStringLiteral("房间号客人姓名金额");
    const QString caption = QStringLiteral("业务单消费查询");
    const QString title = QStringLiteral("入住记录查询");
    const QString footer = QStringLiteral("共有 %1 条记录").arg(kRows);

    const struct {
        const char *name;
        bool everyPage;
    } cases[] = {
        {"titles on every page", true},
        {"titles on the first page only", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GridPrint::Options options;
        options.title = title;
        options.footRight = QStringLiteral("共有 %RecordCount 条记录");
        options.companyCaption = caption;
        options.columnTitlesOnEveryPage = c.everyPage;
        const Printed out = printBoth(GridPrint(&model, {230, 230, 230}, options));
        ASSERT_EQ(out.pdfPages, 2) << "the fixture must need two pages";
        ASSERT_EQ(out.pages.size(), 2);

        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(p + 1);
            EXPECT_TRUE(out.pages[p].contains(caption)) << out.pages[p].toStdString();
            // The footer must be found before its box is used below, so a missing footer ends the
            // test here instead of dereferencing an empty result.
            const auto foot = findText(out.texts[p], footer);
            ASSERT_TRUE(foot);
            // y grows downwards, so a cell that ends at or above the top of the footer text does
            // not touch it. A caption or repeated titles that were left out of the page's row
            // count would push the last cells past that line.
            for (const QRectF &cell : out.outlines[p])
                EXPECT_LE(cell.bottom(), foot->box.top()) << "a row runs into the footer";
        }
        // The order of caption and title is checked on the first page, the one that carries the
        // title.
        const auto captionText = findText(out.texts[0], caption);
        const auto titleText = findText(out.texts[0], title);
        ASSERT_TRUE(captionText && titleText);
        EXPECT_LE(captionText->box.bottom(), titleText->box.top()) << "the caption goes above the title";
        EXPECT_TRUE(out.pages[0].contains(titles));
        // Comparing with everyPage checks both directions: the titles must be on page 2 when asked
        // for and must be missing when not.
        EXPECT_EQ(out.pages[1].contains(titles), c.everyPage) << out.pages[1].toStdString();
        EXPECT_TRUE(out.pages[1].contains(QStringLiteral("R60客人"))) << "the last row is missing";
    }
}

// The margin is the distance from every paper edge to what prints, in
// centimetres; without one the printer keeps its own.
TEST(GridPrint, MarginsSetThePrintableArea)
{
    // 61 rows already take two pages in the tests above, so 120 give a print of several pages
    // whose count can change with the margin.
    QStandardItemModel model(120, 2);
    // The option is in centimetres and the expectation in millimetres: 1.0 becomes 10 and 0.2
    // becomes 2. With no margin set, the 7 put on the printer below has to survive.
    const struct {
        const char *name;
        std::optional<double> marginCm;
        double expectedMm;
    } cases[] = {
        {"the printer's own", std::nullopt, 7},
        {"margins 1", 1.0, 10},
        {"2 mm", 0.2, 2},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GridPrint::Options options;
        options.title = QStringLiteral("营业审核");
        options.marginCm = c.marginCm;
        const GridPrint print(&model, {300, 300}, options);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
        // 7 mm differs from both margins asked for, so an option that was never applied shows up
        // as 7 instead of 10 or 2.
        printer.setPageMargins(QMarginsF(7, 7, 7, 7), QPageLayout::Millimeter);
        const QRectF paperBefore = printer.paperRect(QPrinter::Millimeter);
        // The printer still has its 7 mm margins at this point, so the count has to allow for the
        // option's margin by itself. Both calls may change the printer's layout, which is why the
        // paper was measured before them.
        const int pages = print.pageCount(printer);
        print.render(printer);

        // Read after printing, because the margin ends up on the printer itself, as the gap
        // between the paper and the page rectangle.
        const QRectF paper = printer.paperRect(QPrinter::Millimeter);
        const QRectF area = printer.pageRect(QPrinter::Millimeter);
        // Each edge is measured separately, so a printable area of the right size that is merely
        // shifted fails as well. The tolerance absorbs rounding in the conversion to millimetres.
        EXPECT_NEAR(area.left() - paper.left(), c.expectedMm, 0.01);
        EXPECT_NEAR(area.top() - paper.top(), c.expectedMm, 0.01);
        EXPECT_NEAR(paper.right() - area.right(), c.expectedMm, 0.01);
        EXPECT_NEAR(paper.bottom() - area.bottom(), c.expectedMm, 0.01);
        EXPECT_EQ(paper, paperBefore) << "the paper itself must not change";

        QFile pdf(printer.outputFileName());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type /Page(?!s)")), pages)
            << "the page count must reckon with the margin it prints with";
    }
}

TEST(GridPrint, CellLinesOnlyWhenAsked)
{
    QStandardItemModel model(3, 2);
    GridPrint::Options options;
    options.title = QStringLiteral("房间商品消费查询");
    // Summing a column adds the total row, without which there would be 8 cells to outline instead
    // of 10.
    options.sumColumns = {1};
    for (bool lines : {true, false}) {
        SCOPED_TRACE(lines ? "lines" : "no lines");
        // The options are shared by both passes, so the setting is assigned each time and does not
        // carry over from the one before.
        options.tableLines = lines;
        const Printed out = printBoth(GridPrint(&model, {300, 300}, options));
        ASSERT_EQ(out.outlines.size(), 1);
        // Column titles, three rows and the total, two cells each.
        EXPECT_EQ(out.outlines[0].size(), lines ? 10 : 0);
    }
}

// 宋体 stands for the suite's serif face. A larger body font gets rows tall
// enough for its text.
TEST(GridPrint, BodyFontOfTheRows)
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("会员卡号"), QStringLiteral("姓名")});
    for (int r = 0; r < 3; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("K%1").arg(r)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("会员%1").arg(r)));
    }
    // `family` is what the text was drawn with and `embedded` is the name looked for in the PDF's
    // bytes. A face that was asked for but replaced by another would pass the first check and fail
    // the second.
    const struct {
        const char *name;
        ChineseFace face;
        int pixels;
        const char *family;
        const char *embedded;
    } cases[] = {
        {"default", ChineseFace::Sans, 12, "Noto Sans CJK SC", "NotoSansCJKsc"},
        {"宋体 at 12 pixels", ChineseFace::Serif, 12, "Noto Serif CJK SC", "NotoSerifCJKsc"},
        {"宋体 at 20 pixels", ChineseFace::Serif, 20, "Noto Serif CJK SC", "NotoSerifCJKsc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GridPrint::Options options;
        options.title = QStringLiteral("会员管理");
        options.bodyFace = c.face;
        options.bodyPixelSize = c.pixels;
        const Printed out = printBoth(GridPrint(&model, {300, 300}, options));
        ASSERT_EQ(out.texts.size(), 1);
        // Text boxes of the three rows from top to bottom. At 20 pixels they stay apart only if
        // the row height follows the font size and not the default 12.
        QList<QRectF> rows;
        for (int r = 0; r < 3; ++r) {
            const auto cell = findText(out.texts[0], QStringLiteral("会员%1").arg(r));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->font.family().toStdString(), c.family);
            EXPECT_EQ(cell->font.pixelSize(), c.pixels);
            rows << cell->box;
        }
        for (int r = 1; r < 3; ++r)
            EXPECT_LE(rows[r - 1].bottom(), rows[r].top()) << "rows overlap";
        // bodyFace applies to the rows alone, so the column titles must stay sans even when the
        // body is set in the serif face.
        const auto heading = findText(out.texts[0], QStringLiteral("会员卡号"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->font.family().toStdString(), "Noto Sans CJK SC") << "the column titles keep their face";
        EXPECT_TRUE(out.pdf.contains(c.embedded)) << "the face is not the one embedded";
    }
}

// Cell colours print as the grid shows them, unless colour is off; the
// frame and the other cells stay black.
TEST(GridPrint, CellTextColoursFollowTheGrid)
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("房间号"), QStringLiteral("房费")});
    for (int r = 0; r < 2; ++r) {
        auto *room = new QStandardItem(QStringLiteral("10%1").arg(r));
        // Dark red goes on the room number alone. The charge beside it has no foreground set and
        // must print black in both passes, so a colour that leaks into the next cell is noticed.
        room->setForeground(QColor(0x80, 0, 0));
        model.setItem(r, 0, room);
        model.setItem(r, 1, new QStandardItem(QStringLiteral("5%1").arg(r)));
    }
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "black and white");
        GridPrint::Options options;
        options.title = QStringLiteral("营业审核");
        options.colour = colour;
        const Printed out = printBoth(GridPrint(&model, {300, 300}, options));
        ASSERT_EQ(out.texts.size(), 1);
        for (int r = 0; r < 2; ++r) {
            const auto room = findText(out.texts[0], QStringLiteral("10%1").arg(r));
            const auto charge = findText(out.texts[0], QStringLiteral("5%1").arg(r));
            ASSERT_TRUE(room && charge);
            EXPECT_EQ(room->colour, colour ? QColor(0x80, 0, 0) : QColor(Qt::black));
            EXPECT_EQ(charge->colour, QColor(Qt::black));
        }
    }
}

// Printing one list twice without a printer keeps both files.
TEST(GridPrint, APdfNeverOverwritesAnEarlierPrint)
{
    QTemporaryDir folder;
    const QString first = FreePdfPath(folder.path(), QStringLiteral("营业审核"));
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("营业审核.pdf"));
    // Empty files play the earlier prints: a name counts as taken once a file of that name exists,
    // whatever it holds. With the plain name and -2 gone, the next one is -3.
    for (const QString &taken : {QStringLiteral("营业审核.pdf"), QStringLiteral("营业审核-2.pdf")}) {
        QFile file(QDir(folder.path()).filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(QFileInfo(FreePdfPath(folder.path(), QStringLiteral("营业审核"))).fileName(),
              QStringLiteral("营业审核-3.pdf"));
    // Files of another title do not affect the numbering, so this one gets its plain name.
    // FreePdfPath keeps the space in the title; the cleaning belongs to NewPdfPath, tested next.
    EXPECT_EQ(QFileInfo(FreePdfPath(folder.path(), QStringLiteral("留言板 记录"))).fileName(),
              QStringLiteral("留言板 记录.pdf"));
}

// A print without a printer is named after its title and time in characters
// every file system takes, and never after an earlier print.
TEST(GridPrint, PdfNamesAreSafeAndTheirOwn)
{
    struct Case {
        const char *name;
        QString title;
        QDateTime at;
        QString file;
    };
    // A run of refused marks becomes one underscore and a final dot goes, so a/b\c:*?"<>|d. turns
    // into a_b_c_d. A single space between Chinese characters disappears, while a longer gap or a
    // bracket leaves an underscore. A title of marks alone becomes "print", and an invalid time
    // leaves out the time suffix.
    const Case cases[] = {
        {"audit", QStringLiteral("营业审核"), printTime(), QStringLiteral("营业审核-20240305-090507.pdf")},
        {"settlement report", kSettlementTitle, printTime(),
         QStringLiteral("签单_客户结算报表_(按退房时间)_2026-12-17_0_00_01----2026-12-17_23_59_59-20240305-090507.pdf")},
        {"marks no system takes", QStringLiteral("a/b\\c:*?\"<>|d."), printTime(), QStringLiteral("a_b_c_d-20240305-090507.pdf")},
        {"nothing but marks", QStringLiteral("〖 〗"), printTime(), QStringLiteral("print-20240305-090507.pdf")},
        {"no time", QStringLiteral("入住 登记单"), QDateTime(), QStringLiteral("入住登记单.pdf")},
    };
    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = NewPdfPath(folder.path(), c.title, c.at);
        EXPECT_EQ(QFileInfo(first).fileName(), c.file);
        EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        // The first name has to exist on disk before the second is asked for, because that is how
        // the second call can tell that it is taken.
        QFile written(first);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.close();
        const QString second = NewPdfPath(folder.path(), c.title, c.at);
        EXPECT_NE(second, first) << "the same print a second later in the same second";
        // The number follows the time, so the second print is still named after its own title and
        // second.
        EXPECT_TRUE(second.endsWith(QStringLiteral("-2.pdf"))) << second.toStdString();
    }
    // Long titles are cut: 300 characters come back as 100.
    EXPECT_EQ(SafeFileName(QString(300, QLatin1Char('x'))).size(), 100);
}

// The preview of a grid without a printer offers the safe name of its own
// print, in the print folder.
TEST(GridPrint, PreviewWithoutAPrinterOffersTheNameOfItsOwnPrint)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the preview prints to it";
    QStandardItemModel model;
    fillGuestRows(model, 2);
    GridPrint::Options options;
    options.title = kSettlementTitle;
    GridPrint print(&model, {80, 80, 80}, options);
    print.setPrintTime(printTime());
    QTemporaryDir folder;

    QString offered;
    // Ticks until the preview is visible and then stops itself. The file name has to be read
    // before reject(), while the dialog and its printer are certain to exist.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(window);
            if (dialog && dialog->isVisible()) {
                look.stop();
                offered = dialog->printer()->outputFileName();
                dialog->reject();
            }
        }
    });
    look.start();
    ScriptedMessages messages;
    print.preview(nullptr, folder.path(), messages);
    EXPECT_EQ(QFileInfo(offered).fileName(),
              QStringLiteral("签单_客户结算报表_(按退房时间)_2026-12-17_0_00_01----2026-12-17_23_59_59-20240305-090507.pdf"));
    EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
}

// Without a printer, printing from the preview writes the PDF and the
// person, who expected paper, is told where it went; a preview closed
// without printing writes and says nothing.
TEST(GridPrint, PrintingFromThePreviewWithoutAPrinterSaysWhereThePdfWent)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the preview prints to it";
    const struct {
        const char *name;
        bool print;
    } cases[] = {{"printed", true}, {"closed without printing", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Model, folder and messages are made anew for each case, so the file and notice of the
        // printed case cannot reach the one that is closed without printing.
        QStandardItemModel model;
        fillGuestRows(model, 2);
        GridPrint::Options options;
        options.title = QStringLiteral("营业审核");
        GridPrint print(&model, {80, 80, 80}, options);
        print.setPrintTime(printTime());
        QTemporaryDir folder;
        ScriptedMessages messages;

        // The preview's print button opens the print dialog, which takes
        // the file offered.
        bool asked = false;
        // `asked` lets the timer act on the preview once. It ticks every 20 ms, and without the
        // flag it would trigger the print button again on each tick until the print dialog
        // appeared.
        QTimer person;
        person.setInterval(20);
        QObject::connect(&person, &QTimer::timeout, [&] {
            // The print dialog is looked for first, since it opens on top of a preview that stays
            // visible. Accepting it takes the offered file name, and returning leaves the preview
            // alone during this tick.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QPrintDialog *>(window); dialog && dialog->isVisible()) {
                    dialog->accept();
                    return;
                }
            }
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
                if (!preview || !preview->isVisible() || asked)
                    continue;
                asked = true;
                if (!c.print) {
                    preview->reject();
                    return;
                }
                // The action is found by its label in Qt's own translation context, so the search
                // also works when a translation of Qt is loaded.
                const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
                // The trigger is queued instead of called here, because the action opens a modal
                // dialog. Called directly, it would keep this slot from returning until that
                // dialog closed, and Qt does not fire a timer again while its slot is running, so
                // nobody would accept it.
                for (QAction *action : preview->findChildren<QAction *>()) {
                    if (action->text() == printText)
                        QTimer::singleShot(0, action, &QAction::trigger);
                }
            }
        });
        person.start();
        // Returns when the preview closes, either through the reject() above or by itself, as Qt's
        // preview dialog does after printing.
        print.preview(nullptr, folder.path(), messages);
        person.stop();

        const QStringList pdfs = QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // This has to stop the test on a wrong count, because the notice expected below is built
        // from pdfs.first(), which needs at least one entry in the printed case.
        ASSERT_EQ(pdfs.size(), c.print ? 1 : 0) << pdfs.join('|').toStdString();
        EXPECT_EQ(messages.shown,
                  c.print ? QStringList{PrintedToPdfNotice(QDir(folder.path()).filePath(pdfs.first()))} : QStringList{});
    }
}
