/*
 * Drives the day, month and year forms of the revenue statistics through their buttons and
 * compares the grid, the text lines, the messages, the chart and the print with expected values.
 * Each test writes the eight rows of kRows to the database and then opens a form, usually a fresh
 * one for each case of a table. The clock, the database and the list of messages come from
 * DeskFormContext and live through the whole test, so a case that moves the clock or leaves
 * messages has to put them back for the next. Expected figures are worked out by hand from kRows,
 * so a change to a row reaches many tables.
 */
#include "frontdesk/statistics/revenue_statistics_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/bar_chart_panel.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/statistics/revenue_statistics.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

using Period = RevenueStatisticsForm::Period;

// Names the case in a failure trace. Year leaves the switch for the last return, so the function
// ends in a return on every path.
const char *nameOf(Period period)
{
    switch (period) {
    case Period::Day: return "day";
    case Period::Month: return "month";
    case Period::Year: break;
    }
    return "year";
}

// A revenue row as the audit writes it; the order number names it.
struct Revenue {
    // Must be unique: listed() reads it back, and addRows derives the guest name and room number
    // from it, so order 10 is 住客10 in room 110. Order 12 stands before 10 in kRows, so the
    // expected 10, 11, 12 is not simply the order of insertion.
    int order;
    // Month and day carry no leading zero, so 2026-1 is also the beginning of 2026-12-16. A month
    // matched by its leading text alone would count December into January.
    const char *date;
    const char *way;
    const char *roomFee;
    const char *goods;
    // Equals roomFee plus goods, since addRows writes 0 for the telephone and damage fees: 80 +
    // 20.5 = 100.5 for order 10.
    const char *total;
};

// The clock stands at 2026-12-17: yesterday is the 16th.
const Revenue kRows[] = {
    {12, "2026-12-16", "签单", "20", "0", "20"},
    {10, "2026-12-16", "现金", "80", "20.5", "100.5"},
    {11, "2026-12-16", "挂账", "5", "0", "5"},
    {13, "2026-12-15", "信用卡", "30", "0.25", "30.25"},
    {14, "2026-12-1", "支票", "7", "0", "7"},
    {15, "2026-11-30", "会员卡", "900", "100", "1000"},
    {16, "2025-12-16", "现金", "9", "0", "9"},
    {17, "2026-1-5", "现金", "3", "0", "3"},
};

// Holds one form at a time over the database and context it inherits. The usual order is addRows,
// open, enter and click, because the form lists the rows when it is shown.
class RevenueStatisticsFormTest : public ::testing::Test, public DeskFormContext {
protected:
    void addRows()
    {
        for (const Revenue &r : kRows) {
            AddRow(db.session(), QStringLiteral("ywk"),
                   {{QStringLiteral("业务单编号"), r.order},
                    {QStringLiteral("房间号"), QStringLiteral("      %1").arg(r.order + 100)},
                    {QStringLiteral("客人姓名"), QStringLiteral("住客%1").arg(r.order)},
                    {QStringLiteral("付款方式"), QString::fromUtf8(r.way)},
                    {QStringLiteral("房费"), QString::fromLatin1(r.roomFee)},
                    {QStringLiteral("商品费"), QString::fromLatin1(r.goods)},
                    {QStringLiteral("电话费"), QStringLiteral("0")},
                    {QStringLiteral("赔偿费"), QStringLiteral("0")},
                    {QStringLiteral("合计金额"), QString::fromLatin1(r.total)},
                    {QStringLiteral("审核日期"), QString::fromLatin1(r.date)}});
        }
    }

    // Replaces the form of the case before, so a reference or child pointer taken from that one
    // ends here. The PDF folder is set before anything can print.
    RevenueStatisticsForm &open(Period period)
    {
        form = std::make_unique<RevenueStatisticsForm>(period, db.session(), context);
        form->setPdfFolder(pdfDir.path());
        form->show();
        return *form;
    }

    // Enters the period: a date for the day form, a text for the others.
    void enter(const QString &period)
    {
        // Only the day form has a date picker. The parsed date is dereferenced unchecked, so the
        // text given for a day must be a readable short date.
        if (form->datePicker())
            form->datePicker()->setDate(*TextFormats::parseShortDate(period));
        else
            form->periodEdit()->setText(period);
    }

    void click(const char *button) { button_(button)->click(); }
    QPushButton *button_(const char *name) const
    {
        // A button that is not there is recorded with its name, which tells a renamed button from
        // one that misbehaves.
        auto *b = form->findChild<QPushButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    // The order numbers the grid lists, top to bottom.
    QList<qint64> listed() const
    {
        // Column 0 must stay the order number. The rows come from the grid's own model, so a
        // filter that narrows the grid narrows this list too.
        QList<qint64> orders;
        const QAbstractItemModel *model = form->grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            orders << model->index(row, 0).data().toLongLong();
        return orders;
    }

    // The total line comes first, the line by payment way second. Both are empty until a statistic
    // has found rows.
    QStringList lines() const { return {form->totalLine()->text(), form->wayLine()->text()}; }

    // Declared before form, so it is destroyed after it and the folder outlives the form that
    // prints into it.
    QTemporaryDir pdfDir;
    std::unique_ptr<RevenueStatisticsForm> form;
};

// Spaces count, and the last amount has none before 元. The five texts go in through one arg call,
// which fills the places in a single pass.
QString wayLine(const char *cash, const char *signedBill, const char *card, const char *cheque, const char *member)
{
    return QStringLiteral("现金客户：%1 元    签单客户：%2 元    信用卡客户：%3 元    支票客户：%4 元    会员卡客户：%5元  ")
        .arg(QString::fromLatin1(cash), QString::fromLatin1(signedBill), QString::fromLatin1(card),
             QString::fromLatin1(cheque), QString::fromLatin1(member));
}

// The order numbers of kRows in ascending order, as the form lists them before a statistic. A row
// added to kRows needs its number here.
const QList<qint64> kAllOrders = {10, 11, 12, 13, 14, 15, 16, 17};

} // namespace

TEST_F(RevenueStatisticsFormTest, StatisticListsThePeriodsRowsAndWritesBothLines)
{
    addRows();
    struct Case {
        const char *name;
        Period period;
        QString entered;   // empty: the default the form opens with
        QList<qint64> orders;
        QString totalLine;
        QString wayLine;
    };
    // The total counts every way, the second line only five. Order 11 is 挂账, so the 16th totals
    // 100.5 + 20 + 5 = 125.5 while its ways add up to 120.5. December adds 30.25 and 7 for 162.75,
    // and the year adds 1000 and 3 for 1165.75.
    const Case cases[] = {
        {"yesterday by default", Period::Day, {}, {10, 11, 12},
         QStringLiteral("2026-12-16日  总应收金额: 125.5 元      "), wayLine("100.5", "20", "0", "0", "0")},
        {"a day with one row", Period::Day, QStringLiteral("2026-12-15"), {13},
         QStringLiteral("2026-12-15日  总应收金额: 30.25 元      "), wayLine("0", "0", "30.25", "0", "0")},
        {"this month by default", Period::Month, {}, {10, 11, 12, 13, 14},
         QStringLiteral("2026-12月  总应收金额: 162.75 元      "), wayLine("100.5", "20", "30.25", "7", "0")},
        {"month 1 leaves month 12 out", Period::Month, QStringLiteral("2026-1"), {17},
         QStringLiteral("2026-1月  总应收金额: 3 元      "), wayLine("3", "0", "0", "0", "0")},
        {"a leading zero counts the same month", Period::Month, QStringLiteral("2026-01"), {17},
         QStringLiteral("2026-1月  总应收金额: 3 元      "), wayLine("3", "0", "0", "0", "0")},
        {"this year by default", Period::Year, {}, {10, 11, 12, 13, 14, 15, 17},
         QStringLiteral("2026年  总应收金额: 1165.75 元      "), wayLine("103.5", "20", "30.25", "7", "1000")},
        {"last year", Period::Year, QStringLiteral(" 2025 "), {16},
         QStringLiteral("2025年  总应收金额: 9 元      "), wayLine("9", "0", "0", "0", "0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.period);
        EXPECT_FALSE(button_("PrintButton")->isEnabled());
        // With nothing entered the form's own default runs: yesterday for the day form, the
        // current month or year for the others.
        if (!c.entered.isEmpty())
            enter(c.entered);
        click("StatisticButton");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
        EXPECT_EQ(listed(), c.orders);
        EXPECT_EQ(lines(), (QStringList{c.totalLine, c.wayLine}));
        EXPECT_TRUE(button_("PrintButton")->isEnabled());
        // The day form has no chart button, and button_ would record a failure for looking it up.
        if (c.period != Period::Day) {
            EXPECT_TRUE(button_("ChartButton")->isEnabled());
        }
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    }
}

TEST_F(RevenueStatisticsFormTest, EachPeriodHasItsCaptionInputAndButtons)
{
    struct Case {
        Period period;
        QString caption;
        QString inputLabel;
        QString returnCaption;
        QString chartCaption;   // empty: no chart button
    };
    const Case cases[] = {
        {Period::Day, QStringLiteral("日营业统计"), QStringLiteral("请输入统计日期:：       "),
         QStringLiteral("  返回主界面"), {}},
        {Period::Month, QStringLiteral("月营业统计"),
         QStringLiteral("请输入统计年月(不用输入日  例如:2006-5)：                             "),
         QStringLiteral("  返回主界面"), QStringLiteral("  显示统计图")},
        {Period::Year, QStringLiteral("年营业统计图"), QStringLiteral("请输入统计年份(不用输入月日)：                              "),
         QStringLiteral("返回主界面"), QStringLiteral("显示统计图")},
    };
    // The colour check further down reads row 0, so the grid needs rows before any statistic runs.
    addRows();
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.period));
        open(c.period);
        EXPECT_EQ(form->windowTitle(), c.caption);
        QStringList labels;
        // The input label is looked for by its text among all labels, so the test does not depend
        // on an object name for it.
        for (const QLabel *label : form->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(c.inputLabel)) << labels.join('|').toStdString();
        EXPECT_EQ(button_("StatisticButton")->text(), QStringLiteral("  统  计"));
        EXPECT_EQ(button_("ReturnButton")->text(), c.returnCaption);
        const auto *chart = form->findChild<QPushButton *>(QStringLiteral("ChartButton"));
        // A form without the button gives an empty text, which equals the empty caption of the day
        // case.
        EXPECT_EQ(chart ? chart->text() : QString(), c.chartCaption);
        EXPECT_EQ(form->datePicker() != nullptr, c.period == Period::Day);
        if (form->datePicker()) {
            EXPECT_EQ(form->datePicker()->displayFormat(), QStringLiteral("yyyy-M-d"));
        }

        // The grid: the audit's twelve columns, room numbers in maroon only.
        const QAbstractItemModel *model = form->grid()->model();
        QStringList headers;
        for (int column = 0; column < model->columnCount(); ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        // On an empty model the index of row 0 is invalid and yields no colour, so the checks for
        // uncoloured columns would pass without testing anything.
        ASSERT_GT(model->rowCount(), 0);
        for (int column = 0; column < model->columnCount(); ++column) {
            SCOPED_TRACE(headers[column].toStdString());
            const QVariant foreground = model->index(0, column).data(Qt::ForegroundRole);
            if (headers[column] == QStringLiteral("房间号")) {
                EXPECT_EQ(foreground.value<QColor>(), QColor(0x80, 0, 0));
            } else {
                // No value for this role means the view paints the cell in its usual text colour.
                EXPECT_FALSE(foreground.isValid());
            }
        }
        EXPECT_EQ(form->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(form->grid()->selectionBehavior(), QAbstractItemView::SelectRows);
        click("ReturnButton");
        EXPECT_FALSE(form->isVisible()) << "the return button closes the form";
    }
}

TEST_F(RevenueStatisticsFormTest, ShowingAgainResetsToTheClocksPeriodAndListsEveryRow)
{
    addRows();
    struct Case {
        Period period;
        QString entered;
        QString shownAgain;   // the default a day later, read from the program's clock
    };
    // The clock moves to the first of a month: yesterday lies in the month before.
    const QDateTime later = TextFormats::naiveDateTime(QDate(2031, 3, 1), QTime(8, 0));
    const Case cases[] = {
        {Period::Day, QStringLiteral("2026-12-16"), QStringLiteral("2031-2-28")},
        {Period::Month, QStringLiteral("2026-12"), QStringLiteral("2031-3")},
        {Period::Year, QStringLiteral("2026"), QStringLiteral("2031")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.period));
        // The case before left the clock in 2031, so it goes back before the form opens and reads
        // its default period.
        clock.set(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
        open(c.period);
        EXPECT_EQ(listed(), kAllOrders) << "every audited row on show, by order number";
        enter(c.entered);
        click("StatisticButton");
        if (c.period != Period::Day)
            click("ChartButton");
        // Makes sure the statistic really narrowed the grid; otherwise the last check of the loop
        // would pass even if showing again reset nothing. For the year 2026 only order 16 drops
        // out.
        ASSERT_NE(listed(), kAllOrders);

        form->close();
        clock.set(later);
        // The same form is shown again, not a new one, so what it still holds from the first run
        // must be cleared by the show itself. For the day form the default becomes 2031-2-28, the
        // day before 1 March.
        form->show();
        const QString period = form->datePicker() ? TextFormats::shortDate(form->datePicker()->date())
                                                  : form->periodEdit()->text();
        EXPECT_EQ(period, c.shownAgain);
        EXPECT_EQ(lines(), (QStringList{QString(), QString()}));
        EXPECT_FALSE(button_("PrintButton")->isEnabled());
        if (c.period != Period::Day) {
            EXPECT_FALSE(button_("ChartButton")->isEnabled());
            // The chart was opened before the form closed, so this proves that showing again hides
            // it.
            EXPECT_FALSE(form->chartPanel()->isVisible());
        }
        EXPECT_EQ(listed(), kAllOrders);
    }
}

// The lines keep the period before; print and chart follow the run, which
// found nothing.
TEST_F(RevenueStatisticsFormTest, PeriodWithoutDataIsReportedAndTheLinesStay)
{
    addRows();
    struct Case {
        Period period;
        QString counted;
        QString empty;
        QString message;
    };
    // No row of kRows falls on 2026-12-14, in 2026-2 or in 2024, while each counted period has
    // some. The first run thus fills the lines that the empty run must leave alone.
    const Case cases[] = {
        {Period::Day, QStringLiteral("2026-12-16"), QStringLiteral("2026-12-14"), RevenueMessages::kNoDayData},
        {Period::Month, QStringLiteral("2026-12"), QStringLiteral("2026-2"), RevenueMessages::kNoMonthData},
        {Period::Year, QStringLiteral("2026"), QStringLiteral("2024"), RevenueMessages::kNoYearData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.period));
        open(c.period);
        enter(c.counted);
        click("StatisticButton");
        const QStringList counted = lines();
        ASSERT_FALSE(counted.first().isEmpty());
        messages.shown.clear();

        // The day form has no chart panel. For the others the chart is opened first, so the later
        // check sees it being hidden.
        if (form->chartPanel()) {
            click("ChartButton");
            ASSERT_TRUE(form->chartPanel()->isVisible());
        }

        enter(c.empty);
        click("StatisticButton");
        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_EQ(lines(), counted);
        // A filter left on for the empty period would show no rows at all, so the full list proves
        // that it was removed.
        EXPECT_EQ(listed(), kAllOrders) << "the statistic's filter is off again";
        // Every audited row is listed, but none of them is the statistic's.
        EXPECT_FALSE(button_("PrintButton")->isEnabled()) << "nothing of this run to print";
        if (form->chartPanel()) {
            EXPECT_FALSE(button_("ChartButton")->isEnabled());
            EXPECT_FALSE(form->chartPanel()->isVisible()) << "the chart of the period before";
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(form->notice()->isVisible());
        messages.shown.clear();
    }
}

TEST_F(RevenueStatisticsFormTest, TextThatIsNoPeriodChangesNothing)
{
    addRows();
    struct Case {
        const char *name;
        Period period;
        QString text;
        QString message;
    };
    // Each text is close to a valid one, and the year case with a letter has an o in place of the
    // zero. The last case is valid for the month form but not for the year form.
    const Case cases[] = {
        {"month with a slash", Period::Month, QStringLiteral("2026/12"), RevenueMessages::kBadMonthText},
        {"month 13", Period::Month, QStringLiteral("2026-13"), RevenueMessages::kBadMonthText},
        {"month with a quote", Period::Month, QStringLiteral("2026-12'"), RevenueMessages::kBadMonthText},
        {"month left empty", Period::Month, QString(), RevenueMessages::kBadMonthText},
        {"year with a letter", Period::Year, QStringLiteral("2o26"), RevenueMessages::kBadYearText},
        {"year with its month", Period::Year, QStringLiteral("2026-12"), RevenueMessages::kBadYearText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.period);
        // A run with the default period comes first, so there are lines, a filtered grid and
        // stored figures that the refused text could disturb.
        click("StatisticButton");
        const QStringList counted = lines();
        const QList<qint64> orders = listed();
        // Both tables are copied as text for either form, so a refused period that wrote to the
        // other form's table would show up too.
        const QStringList monthChart = TableRowsAsText(db.session(), QStringLiteral("yyytj"));
        const QStringList yearChart = TableRowsAsText(db.session(), QStringLiteral("ndyytj"));
        messages.shown.clear();

        form->periodEdit()->setText(c.text);
        click("StatisticButton");
        // Exactly one message is expected, which is why the list is emptied before the refused
        // run.
        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_EQ(lines(), counted);
        EXPECT_EQ(listed(), orders);
        EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("yyytj")), monthChart);
        EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("ndyytj")), yearChart);
        messages.shown.clear();
    }
}

TEST_F(RevenueStatisticsFormTest, MonthNoticeIsPaintedWhileTheMonthRuns)
{
    addRows();
    // Records each painting of the notice and whether the hourglass was on.
    struct PaintWatch : QObject {
        QList<bool> busy;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // One entry for each painting, true only under the wait cursor; with no override
            // cursor at all the entry is false.
            if (event->type() == QEvent::Paint)
                busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            // Passing the event on lets the notice still paint itself.
            return false;
        }
    };
    struct Case {
        Period period;
        bool notice;
    };
    const Case cases[] = {{Period::Day, false}, {Period::Month, true}, {Period::Year, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.period));
        open(c.period);
        EXPECT_EQ(form->notice()->text(), QStringLiteral("正在进行数据统计，请稍候......                          "));
        // A window that is not yet exposed gets no paint events, so without the wait the month
        // case could record nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        PaintWatch watch;
        form->notice()->installEventFilter(&watch);
        click("StatisticButton");
        // No events are processed between the click and this line, so a recorded painting happened
        // while the statistic was running.
        EXPECT_EQ(!watch.busy.isEmpty(), c.notice);
        // Holds for the day and year forms as well, whose list is empty.
        EXPECT_FALSE(watch.busy.contains(false)) << "painted only under the hourglass";
        EXPECT_FALSE(form->notice()->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        form->notice()->removeEventFilter(&watch);
    }
}

TEST_F(RevenueStatisticsFormTest, FailedStatisticShowsTheErrorAndRestoresTheCursor)
{
    addRows();
    // Set after the rows are in and before the form opens. Only updates of this table fail, so the
    // form still opens and lists its rows, and the error comes from the statistic.
    FailEvery(db, QStringLiteral("yyytj"), QStringLiteral("UPDATE"));
    open(Period::Month);
    click("StatisticButton");
    // Ends the test unless there is exactly one message, since the next line reads the first.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().contains(QStringLiteral("forced failure"))) << messages.shown.first().toStdString();
    // Empty lines show that no total was written before the failing update stopped the run.
    EXPECT_EQ(lines(), (QStringList{QString(), QString()}));
    EXPECT_FALSE(button_("PrintButton")->isEnabled());
    EXPECT_FALSE(button_("ChartButton")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form->notice()->isVisible());
}

TEST_F(RevenueStatisticsFormTest, PrintShowsTheTitleTheListedRowsAndMonthAndYearSums)
{
    addRows();
    struct Case {
        Period period;
        QString title;
        int records;
        QStringList sums;      // 房费, 商品费, 合计金额 of the listed rows
        QStringList notShown;  // rows and sums that do not belong
    };
    // The month form prints under 月营业查询, not under its window caption. Its sums are 20 + 80 + 5 +
    // 30 + 7 = 142 and 20.5 + 0.25 = 20.75; the year adds 900 and 3, and 100 for the goods. The
    // day print carries no sums, so 125.5 must be missing from it.
    const Case cases[] = {
        {Period::Day, QStringLiteral("日营业统计"), 3, {}, {QStringLiteral("住客13"), QStringLiteral("125.5")}},
        {Period::Month, QStringLiteral("月营业查询"), 5,
         {QStringLiteral("142"), QStringLiteral("20.75"), QStringLiteral("162.75")}, {QStringLiteral("住客15")}},
        {Period::Year, QStringLiteral("年营业统计图"), 7,
         {QStringLiteral("1045"), QStringLiteral("120.75"), QStringLiteral("1165.75")}, {QStringLiteral("住客16")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.period));
        open(c.period);
        click("StatisticButton");
        const Printed printed = printBoth(form->gridPrint());
        // The texts are compared on the first page only, so a report that ran to a second page has
        // to stop the case here.
        ASSERT_EQ(printed.pdfPages, 1);
        const QStringList pdf = pdfPageTexts(printed.pdf);
        ASSERT_EQ(pdf.size(), 1);
        QStringList expected = c.sums;
        expected << c.title << QStringLiteral("打印日期: 2026-12-17 9:30:00")
                 << QStringLiteral("共有 %1 条记录").arg(c.records) << QStringLiteral("住客10");
        // 住客10 was audited on 2026-12-16 and so belongs to all three periods; its name proves that
        // rows are printed and not just the title and count.
        for (const QString &e : expected) {
            SCOPED_TRACE(e.toStdString());
            EXPECT_TRUE(pdf.first().contains(e)) << pdf.first().toStdString();
        }
        for (const QString &e : c.notShown) {
            SCOPED_TRACE(e.toStdString());
            EXPECT_FALSE(pdf.first().contains(e));
        }
        EXPECT_TRUE(printed.pages.first().contains(QStringLiteral("第 1/1 页"))) << printed.pages.first().toStdString();
    }
}

TEST_F(RevenueStatisticsFormTest, ChartButtonShowsTheLastStatisticUnderItsCaption)
{
    addRows();
    struct Case {
        Period period;
        QString entered;
        QString caption;
        int bars;
        std::map<int, qreal> nonZero;   // bar index → whole yuan
    };
    // A bar's index is its day or month less one, so 2026-1-5 is bar 4 of January's 31. In the
    // year chart January is bar 0 with 3, November bar 10 with 1000, and December bar 11, where
    // 162.75 is rounded to 163.
    const Case cases[] = {
        {Period::Month, QStringLiteral(" 2026-01"), QStringLiteral("   2026-1 月  营业统计图 (单位:元)"), 31, {{4, 3}}},
        {Period::Year, QStringLiteral("2026"), QStringLiteral("  2026 年  营业统计图 (单位:元)"), 12,
         {{0, 3}, {10, 1000}, {11, 163}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(nameOf(c.period));
        open(c.period);
        BarChartPanel *panel = form->chartPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
        enter(c.entered);
        click("StatisticButton");
        EXPECT_FALSE(panel->isVisible()) << "shown only when asked";
        // What is typed after the run does not rename the chart of the run.
        enter(QStringLiteral("1999"));
        click("ChartButton");
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->title(), c.caption);
        // Starts with every bar at zero, so the comparison also catches an amount that landed on a
        // day or month without revenue.
        QList<qreal> expected(c.bars, 0);
        for (const auto &[index, yuan] : c.nonZero)
            expected[index] = yuan;
        EXPECT_EQ(panel->barValues(), expected);
        // Each bar needs its own label, those without revenue included.
        EXPECT_EQ(panel->categories().size(), c.bars);
    }
}
