#include "common/money/amount.h"
#include "common/text/print_header_ini.h"
#include "common/ui/grid_print.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps the text painted on each page, so tests read what a page shows
// rather than the glyph codes a PDF holds.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    QStringList pages{QString()};

    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 9600;
        case PdmHeightMM: return size_.height() * 254 / 9600;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }
    QPaintEngine *paintEngine() const override { return &engine_; }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder *device) : QPaintEngine(AllFeatures), device_(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { device_->pages.last() += item.text(); }
        Type type() const override { return User; }

    private:
        TextRecorder *device_;
    };

    QSize size_;
    mutable Engine engine_{this};
};

// Renders to a PDF (for the page count) and to a recorder of the same page
// size (for the texts).
struct Printed {
    int pdfPages = 0;
    QStringList pages;
};

Printed printBoth(const GridPrint &print, QString *mediaBox = nullptr)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    print.render(printer);

    Printed out;
    QFile pdf(printer.outputFileName());
    if (!pdf.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromLatin1(pdf.readAll());
    for (auto it = QRegularExpression("/Type /Page(?!s)").globalMatch(text); it.hasNext(); it.next())
        ++out.pdfPages;
    if (mediaBox) {
        const auto m = QRegularExpression(R"(/MediaBox \[([^\]]*)\])").match(text);
        *mediaBox = m.captured(1);
    }

    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    TextRecorder recorder(page.size().toSize());
    QPainter painter(&recorder);
    print.render(painter, QRectF(QPointF(0, 0), page.size()), [&recorder] { recorder.pages << QString(); });
    painter.end();
    out.pages = recorder.pages;
    return out;
}

QDateTime printTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7));
}

} // namespace

TEST(GridPrint, ExpandsPageMacros)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 7));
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
        const int pages = print.pageCount(printer);
        if (rows <= 5)
            EXPECT_EQ(pages, 1);
        else
            EXPECT_GT(pages, 1);
        print.render(printer);

        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(pdf.readAll());
        // One page object per printed page.
        int written = 0;
        for (auto it = QRegularExpression("/Type /Page(?!s)").globalMatch(text); it.hasNext(); it.next())
            ++written;
        EXPECT_EQ(written, pages) << rows;
    }
}

// The pack's settings on every record-query form, on a grid that needs two
// pages; one row is hidden in the grid and must neither print nor count.
TEST(GridPrint, TwoPageGridCarriesPageMacrosAndTheRecordCount)
{
    constexpr int kRows = 61;
    QStandardItemModel model(kRows, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("房间号"), QStringLiteral("客人姓名"), QStringLiteral("金额")});
    for (int r = 0; r < kRows; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("R%1").arg(r)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("客人")));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("1")));
    }
    QTableView view;
    view.setModel(&model);
    view.setRowHidden(7, true);
    for (int c = 0; c < 3; ++c)
        view.setColumnWidth(c, 300);

    GridPrint::Options options;
    options.title = QStringLiteral("入住记录查询");
    options.headerRight = QStringLiteral("第 %PageNo/%PageCount 页");
    options.footLeft = QStringLiteral("打印日期: %Date %Time");
    options.footRight = QStringLiteral("共有 %RecordCount 条记录");
    GridPrint print = GridPrint::fromView(&view, options);
    print.setPrintTime(printTime());

    const Printed out = printBoth(print);
    ASSERT_EQ(out.pdfPages, 2) << "the fixture must need two pages";
    ASSERT_EQ(out.pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const QString &text = out.pages[p];
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1/2 页").arg(p + 1))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("打印日期: 2024-3-5 9:05:07"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("共有 60 条记录"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('%'))) << text.toStdString();
    }
    EXPECT_TRUE(out.pages[0].contains(QStringLiteral("入住记录查询")));
    EXPECT_FALSE(out.pages[1].contains(QStringLiteral("入住记录查询")));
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
        model.setItem(r, 1, new QStandardItem(QStringLiteral("0.1")));
        model.setItem(r, 2, new QStandardItem(QStringLiteral("1")));
    }
    model.item(3, 1)->setText(QStringLiteral(" "));
    model.item(5, 1)->setText(QStringLiteral("欠费"));

    GridPrint::Options options;
    options.title = QStringLiteral("日营业统计");
    options.sumColumns = {1, 2};
    options.pageTotals = true;
    GridPrint print(&model, {300, 300, 300}, options);

    const Printed out = printBoth(print);
    ASSERT_EQ(out.pdfPages, 2);
    ASSERT_EQ(out.pages.size(), 2);

    // The rows of each page, from the first room number under the column titles.
    const int split = QRegularExpression(QStringLiteral("房间号房费天数(\\d{3})")).match(out.pages[1]).captured(1).toInt() - 100;
    ASSERT_GT(split, 6);
    ASSERT_LT(split, kRows);
    const auto tenths = [](int n) { return Amount::fromUnits(n * 1000).toGeneralText(); };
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
    options.landscape = true;
    GridPrint print(&model, {300, 300}, options);
    QString box;
    printBoth(print, &box);
    const QStringList n = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(n.size(), 4) << box.toStdString();
    EXPECT_GT(n[2].toDouble(), n[3].toDouble()) << box.toStdString();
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
    options.headerIniFolder = dir.filePath(QStringLiteral("ini"));
    GridPrint print(&model, {300}, options);

    EXPECT_TRUE(printBoth(print).pages.join(QString()).contains(QStringLiteral("默认页眉")));

    const QString header = QStringLiteral("签 单 呆 账 挂 账 核 销 统 计 表    2024-3-1----2024-3-5");
    ASSERT_TRUE(PrintHeaderIni(options.headerIniFolder).setHeaderCenter(options.title, header));
    const QString text = printBoth(print).pages.join(QString());
    EXPECT_TRUE(text.contains(header)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("默认页眉")));
}
