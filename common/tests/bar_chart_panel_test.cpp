#include "common/money/amount.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/process_events.h"
#include "common/ui/bar_chart_panel.h"
#include "common/tests/support/text_print.h"

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kMonthCaption = QStringLiteral("   2006-5 月  营业统计图 (单位:元)");
const QString kYearCaption = QStringLiteral("  2006 年  营业统计图 (单位:元)");

QStringList numbered(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString::number(i);
    return out;
}

std::vector<Amount> amounts(std::initializer_list<int64_t> whole)
{
    std::vector<Amount> out;
    for (int64_t w : whole)
        out.push_back(Amount::fromInt(w));
    return out;
}

// A month of sums: every third day without takings.
std::vector<Amount> monthOfSums(int64_t perDay)
{
    std::vector<Amount> out;
    for (int day = 1; day <= 31; ++day)
        out.push_back(Amount::fromInt(day % 3 == 0 ? 0 : perDay * day));
    return out;
}

// The panel on screen at a usual size, its chart laid out.
void showLaidOut(BarChartPanel &panel, const QString &caption, const QStringList &categories,
                 const std::vector<Amount> &values)
{
    panel.resize(900, 420);
    panel.showChart(caption, categories, values);
    ProcessEventsFor(50);
}

// The marks a chart of `values` shows: an empty bar carries none.
QStringList marksOf(const std::vector<Amount> &values)
{
    QStringList out;
    for (const Amount &v : values)
        if (!v.isZero())
            out << v.toGeneralText();
    return out;
}

QList<qreal> reals(const std::vector<Amount> &values)
{
    QList<qreal> out;
    for (const Amount &v : values)
        out << qreal(v.units()) / Amount::kUnit;
    return out;
}

} // namespace

TEST(BarChartPanel, EachSumIsOneBarMarkedWithItsValue)
{
    const struct {
        const char *name;
        QString caption;
        int bars;
        std::vector<Amount> values;
    } cases[] = {
        {"a year with empty months", kYearCaption, 12, amounts({0, 1200, 0, 0, 35880, 7, 0, 0, 0, 0, 0, 980})},
        {"a month, upright marks", kMonthCaption, 31, monthOfSums(1500)},
        {"seven-digit sums", kYearCaption, 12, amounts({1234567, 2345678, 9999999, 0, 1, 10000000, 0, 0, 0, 0, 0, 0})},
        {"the largest whole sum a column keeps", kYearCaption, 3, amounts({99999999999, 123456789012 / 10, 5})},
        {"a month of large sums", kMonthCaption, 31, monthOfSums(3456789)},
        {"nothing taken", kMonthCaption, 31, std::vector<Amount>(31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BarChartPanel panel(QStringLiteral("  关  闭"));
        showLaidOut(panel, c.caption, numbered(c.bars), c.values);
        EXPECT_EQ(panel.title(), c.caption);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.categories(), numbered(c.bars));
        EXPECT_EQ(panel.barValues(), reals(c.values));
        EXPECT_EQ(panel.valueLabels(), marksOf(c.values));
    }
}

// The month form and the year form share one panel kind, and a form shows
// its chart again after each statistic.
TEST(BarChartPanel, ShowingAgainReplacesTheBars)
{
    const struct {
        const char *name;
        int firstBars;
        int secondBars;
    } cases[] = {
        {"fewer bars", 31, 12},
        {"more bars", 12, 31},
        {"as many bars", 12, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BarChartPanel panel(QStringLiteral(" 关  闭"));
        std::vector<Amount> first(c.firstBars, Amount::fromInt(777));
        std::vector<Amount> second;
        for (int i = 0; i < c.secondBars; ++i)
            second.push_back(Amount::fromInt(100 + i));
        showLaidOut(panel, kMonthCaption, numbered(c.firstBars), first);
        showLaidOut(panel, kYearCaption, numbered(c.secondBars), second);
        EXPECT_EQ(panel.title(), kYearCaption);
        EXPECT_EQ(panel.barSetCount(), 1);
        EXPECT_EQ(panel.categories(), numbered(c.secondBars));
        EXPECT_EQ(panel.barValues(), reals(second));
        EXPECT_EQ(panel.valueLabels(), marksOf(second));
    }
}

TEST(BarChartPanel, CloseButtonHidesTheGroup)
{
    for (const QString &close : {QStringLiteral("  关  闭"), QStringLiteral(" 关  闭")}) {
        SCOPED_TRACE(close.toStdString());
        QWidget form;
        auto *panel = new BarChartPanel(close, &form);
        form.show();
        showLaidOut(*panel, kYearCaption, numbered(3), amounts({1, 2, 3}));
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->closeButton()->text(), close);
        EXPECT_EQ(panel->printButton()->text(), QStringLiteral("  打  印"));
        panel->closeButton()->click();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(form.isVisible());
        // Shown again by the next statistic.
        showLaidOut(*panel, kYearCaption, numbered(3), amounts({4, 5, 6}));
        EXPECT_TRUE(panel->isVisible());
    }
}

// The page shows the caption and the sums as marked, read back from the PDF.
TEST(BarChartPanel, PrintedPageCarriesTheCaptionAndTheMarks)
{
    const struct {
        const char *name;
        QString caption;
        std::vector<Amount> values;
        QStringList marks;
    } cases[] = {
        {"month", kMonthCaption, monthOfSums(1500), {QStringLiteral("46500"), QStringLiteral("1500")}},
        {"year of large sums", kYearCaption, amounts({1234567, 0, 98765432, 0, 0, 0, 0, 0, 0, 0, 0, 5}),
         {QStringLiteral("1234567"), QStringLiteral("98765432")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BarChartPanel panel(QStringLiteral("  关  闭"));
        showLaidOut(panel, c.caption, numbered(int(c.values.size())), c.values);

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
        panel.render(printer);
        QFile pdf(printer.outputFileName());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QStringList pages = pdfPageTexts(pdf.readAll());
        ASSERT_EQ(pages.size(), 1);
        const QStringList runs = pages.first().split(QLatin1Char('\n'));
        EXPECT_TRUE(runs.contains(c.caption.trimmed())) << pages.first().toStdString();
        for (const QString &mark : c.marks)
            EXPECT_TRUE(runs.contains(mark)) << mark.toStdString() << "\n" << pages.first().toStdString();
    }
}
