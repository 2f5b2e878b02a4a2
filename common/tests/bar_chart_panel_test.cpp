/*
 * Drives a BarChartPanel as a form does: show a chart, show another in its place, close it, and
 * print it to PDF. Expected bars and marks are derived from the same list of whole sums, through
 * heights() and marksOf(), so each case states its figures once. showLaidOut() goes before the
 * checks because the panel needs a size and some event processing before its chart is laid out.
 */
#include "common/message_service.h"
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

// The blanks at the start are part of the title the panel must keep; the print test trims them
// before searching the page.
const QString kMonthCaption = QStringLiteral("   2006-5 月  营业统计图 (单位:元)");
const QString kYearCaption = QStringLiteral("  2006 年  营业统计图 (单位:元)");

QStringList numbered(int count)
{
    // Category names count from 1, so numbered(3) gives "1", "2", "3".
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QString::number(i);
    return out;
}

// Sums in whole yuan, as the statistics chart them.
using Yuan = std::vector<int64_t>;

std::vector<Amount> amounts(const Yuan &whole)
{
    std::vector<Amount> out;
    for (int64_t w : whole)
        out.push_back(Amount::fromInt(w));
    return out;
}

// The bar heights a chart of these sums shows.
QList<qreal> heights(const Yuan &whole) { return QList<qreal>(whole.begin(), whole.end()); }

// A month of sums: every third day without takings.
Yuan monthOfSums(int64_t perDay)
{
    Yuan out;
    // With 1500 per day, day 1 gives 1500, day 3 gives 0 and day 31 gives 46500. Zeros and tall
    // bars thus stand side by side.
    for (int day = 1; day <= 31; ++day)
        out.push_back(day % 3 == 0 ? 0 : perDay * day);
    return out;
}

// The panel on screen at a usual size, its chart laid out.
void showLaidOut(BarChartPanel &panel, const QString &caption, const QStringList &categories,
                 const std::vector<Amount> &values)
{
    panel.resize(900, 420);
    panel.showChart(caption, categories, values);
    // Layout happens in the event loop, so the events are run for a while before anything is read
    // from the chart.
    ProcessEventsFor(50);
}

// The marks a chart of `values` shows: an empty bar carries none.
QStringList marksOf(const std::vector<Amount> &values)
{
    QStringList out;
    // A sum of 0 is left out, so {0, 1200, 7} gives two marks for three bars and the lists need
    // not be equally long.
    for (const Amount &v : values)
        if (!v.isZero())
            out << v.toGeneralText();
    return out;
}


} // namespace

TEST(BarChartPanel, EachSumIsOneBarMarkedWithItsValue)
{
    const struct {
        const char *name;
        QString caption;
        int bars;
        Yuan sums;
    } cases[] = {
        {"a year with empty months", kYearCaption, 12, {0, 1200, 0, 0, 35880, 7, 0, 0, 0, 0, 0, 980}},
        {"a month, upright marks", kMonthCaption, 31, monthOfSums(1500)},
        {"seven-digit sums", kYearCaption, 12, {1234567, 2345678, 9999999, 0, 1, 10000000, 0, 0, 0, 0, 0, 0}},
        {"the largest whole sum a column keeps", kYearCaption, 3, {99999999999, 12345678901, 5}},
        {"a month of large sums", kMonthCaption, 31, monthOfSums(3456789)},
        {"nothing taken", kMonthCaption, 31, Yuan(31)},
    };
    // "Nothing taken" uses Yuan(31), a vector of 31 zeros: 31 bars are still expected, with an
    // empty list of marks.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        BarChartPanel panel(QStringLiteral("  关  闭"), messages);
        showLaidOut(panel, c.caption, numbered(c.bars), amounts(c.sums));
        EXPECT_EQ(panel.title(), c.caption);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.categories(), numbered(c.bars));
        // Heights are compared as doubles without a tolerance. Whole numbers up to 2^53 are exact
        // there, which covers the largest sum, 99999999999.
        EXPECT_EQ(panel.barValues(), heights(c.sums));
        EXPECT_EQ(panel.valueLabels(), marksOf(amounts(c.sums)));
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
        ScriptedMessages messages;
        BarChartPanel panel(QStringLiteral(" 关  闭"), messages);
        // The first chart is flat at 777 while the second climbs from 100 by one per bar, so bars
        // left from the first would show in the values even where both charts have 12. The round
        // brackets mean count and value.
        const Yuan first(c.firstBars, 777);
        Yuan second;
        for (int i = 0; i < c.secondBars; ++i)
            second.push_back(100 + i);
        showLaidOut(panel, kMonthCaption, numbered(c.firstBars), amounts(first));
        showLaidOut(panel, kYearCaption, numbered(c.secondBars), amounts(second));
        EXPECT_EQ(panel.title(), kYearCaption);
        // One set means the second chart replaced the first; a leftover set would draw its bars
        // next to the new ones.
        EXPECT_EQ(panel.barSetCount(), 1);
        EXPECT_EQ(panel.categories(), numbered(c.secondBars));
        EXPECT_EQ(panel.barValues(), heights(second));
        EXPECT_EQ(panel.valueLabels(), marksOf(amounts(second)));
    }
}

TEST(BarChartPanel, CloseButtonHidesTheGroup)
{
    // The two forms caption the button with different leading blanks; closing has to work with
    // either.
    for (const QString &close : {QStringLiteral("  关  闭"), QStringLiteral(" 关  闭")}) {
        SCOPED_TRACE(close.toStdString());
        QWidget form;
        ScriptedMessages messages;
        // The form is the parent and deletes the panel, so the test does not.
        auto *panel = new BarChartPanel(close, messages, &form);
        // A child widget counts as visible only when its parent is shown, so the form comes first.
        form.show();
        showLaidOut(*panel, kYearCaption, numbered(3), amounts({1, 2, 3}));
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->printButton()->text(), QStringLiteral("  打  印"));
        panel->closeButton()->click();
        EXPECT_FALSE(panel->isVisible());
        // The button hides the panel alone and leaves the form open.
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
        Yuan sums;
        // A selection of marks to look for, not the full list: 46500 is day 31 and 1500 is day 1.
        QStringList marks;
    } cases[] = {
        {"month", kMonthCaption, monthOfSums(1500), {QStringLiteral("46500"), QStringLiteral("1500")}},
        {"year of large sums", kYearCaption, {1234567, 0, 98765432, 0, 0, 0, 0, 0, 0, 0, 0, 5},
         {QStringLiteral("1234567"), QStringLiteral("98765432")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        BarChartPanel panel(QStringLiteral("  关  闭"), messages);
        showLaidOut(panel, c.caption, numbered(int(c.sums.size())), amounts(c.sums));

        // Removes the PDF together with the directory when the case ends.
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
        // Prints the chart that was laid out for the screen; the printer must have its format and
        // file name before this.
        panel.render(printer);
        QFile pdf(printer.outputFileName());
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QStringList pages = pdfPageTexts(pdf.readAll());
        // Has to stop here if the count is wrong, because first() needs a page to exist.
        ASSERT_EQ(pages.size(), 1);
        // The page text has one run per line. Matching whole runs keeps "1500" from being found
        // inside a longer number such as "31500".
        const QStringList runs = pages.first().split(QLatin1Char('\n'));
        EXPECT_TRUE(runs.contains(c.caption.trimmed())) << pages.first().toStdString();
        for (const QString &mark : c.marks)
            EXPECT_TRUE(runs.contains(mark)) << mark.toStdString() << "\n" << pages.first().toStdString();
    }
}
