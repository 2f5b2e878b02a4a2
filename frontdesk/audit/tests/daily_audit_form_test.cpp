/*
 * Drives the real form against a test database with a fixed clock and recorded messages. Tests put
 * rows into ywk directly when only listing, colours or printing matter, and into rzjl and tfzk
 * when the audit itself has to work them out. They then act through the picker and the named
 * buttons and read the result back through the grid's model, the message list, the database or the
 * printed pages. Each test starts with its own fixture, so rows, clock changes and forced failures
 * do not carry over.
 */
#include "frontdesk/audit/daily_audit_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/audit/daily_audit.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Makes 2026-12-16 the date the form opens on and December the month of the chart.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(10, 30));

// Gives the date text the form filters ywk by, so rows added with it are found by an equals
// filter.
QString day(int month, int dayOfMonth)
{
    return TextFormats::shortDate(QDate(2026, month, dayOfMonth));
}

// The form keeps references to the session, the messages and the clock, so it is declared after
// them: it is built last and destroyed first.
class DailyAuditFormTest : public ::testing::Test {
protected:
    DailyAuditFormTest() : form(std::make_unique<TForm61>(db.session(), messages, clock)) {}

    // A revenue row as the audit writes it; the guest names the row here.
    void addRevenue(const QString &date, int order, const char *room, const char *guest, const char *roomFee,
                    const char *goods = "0", const char *total = nullptr)
    {
        // Without a total the row's total is its room fee, which fits only while goods are zero. A
        // row with goods passes its own: 100 and 18 need 118.
        AddRow(db.session(), QStringLiteral("ywk"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("房间号"), QString::fromUtf8(room)},
                {QStringLiteral("客人姓名"), QString::fromUtf8(guest)},
                {QStringLiteral("入住时间"), QStringLiteral("2026-12-15 20:00:00")},
                {QStringLiteral("退房时间"), QStringLiteral("2049-12-31 23:59:59")},
                {QStringLiteral("付款方式"), QStringLiteral("现金")},
                {QStringLiteral("房费"), QString::fromLatin1(roomFee)},
                {QStringLiteral("商品费"), QString::fromLatin1(goods)},
                {QStringLiteral("电话费"), QStringLiteral("0")},
                {QStringLiteral("赔偿费"), QStringLiteral("0")},
                {QStringLiteral("合计金额"), QString::fromLatin1(total ? total : roomFee)},
                {QStringLiteral("审核日期"), date}});
    }

    // A daily stay in the history, ended at `end` (or still open).
    void addStay(int order, const char *room, const QDateTime &start, const std::optional<QDateTime> &end)
    {
        // Order, room and start have to agree with those given to settle for both to describe one
        // stay. The price is 100 a day, which is what the expected room fees rest on.
        RowValues values{{QStringLiteral("业务单编号"), order},
                         {QStringLiteral("客人姓名"), QStringLiteral("住客%1").arg(order)},
                         {QStringLiteral("付款方式"), QStringLiteral("现金")},
                         {QStringLiteral("开房日期"), TextFormats::shortDate(start.date())},
                         {QStringLiteral("开房时间"), TextFormats::longTime(start.time())},
                         {QStringLiteral("所开房间号"), QString::fromUtf8(room)},
                         {QStringLiteral("开房价"), QStringLiteral("100")},
                         {QStringLiteral("计费方式"), QStringLiteral("天")}};
        // An open stay leaves the column out of the insert altogether instead of writing an empty
        // value.
        if (end)
            values.push_back({QStringLiteral("退房时间"), *end});
        AddRow(db.session(), QStringLiteral("rzjl"), values);
    }

    // The settled room line of an ended stay: two days billed for 200.
    void settle(int order, const char *room, const QDateTime &start, const char *goods, const char *phone)
    {
        // The 200 for two days matches addStay's 100 a day. Goods and phone are the extras that
        // the audit books on the date the stay ended.
        AddRow(db.session(), QStringLiteral("tfzk"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("开房日期"), TextFormats::shortDate(start.date())},
                {QStringLiteral("开房时间"), TextFormats::longTime(start.time())},
                {QStringLiteral("房间号"), QString::fromUtf8(room)},
                {QStringLiteral("计费方式"), QStringLiteral("天")},
                {QStringLiteral("在住时间"), QStringLiteral("2")},
                {QStringLiteral("房费"), QStringLiteral("200")},
                {QStringLiteral("系统计时"), QStringLiteral("2")},
                {QStringLiteral("房间消费商品价"), QString::fromLatin1(goods)},
                {QStringLiteral("电话费"), QString::fromLatin1(phone)},
                {QStringLiteral("房间设施损坏赔偿"), QStringLiteral("0")}});
    }

    // An unknown name gives -1, hence an invalid index and empty cells, not an error.
    int columnOf(const QString &name) const { return int(RevenueRowColumns().indexOf(name)); }

    // One column of every row the grid shows, top to bottom.
    QStringList shown(const QString &column) const
    {
        QStringList values;
        // Reads the model the view uses, colouring included, so the values come in the order a
        // user sees.
        const QAbstractItemModel *model = form->grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, columnOf(column)).data().toString();
        return values;
    }

    // The name has to be one the constructor gave a button; findChild returns null for any other
    // and the click would go through it.
    void click(const char *button) { form->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }

    TestDatabase db;
    FixedClock clock{kNow};
    ScriptedMessages messages;
    std::unique_ptr<TForm61> form;
};

} // namespace

TEST_F(DailyAuditFormTest, PickerStartsAtYesterdayOnEveryShowAndListsThePickedDatesRows)
{
    // Out of order on purpose: the grid lists by room, then by order number.
    addRevenue(day(12, 16), 12, "      102", "102 late", "80");
    addRevenue(day(12, 16), 11, "      102", "102 early", "80");
    addRevenue(day(12, 16), 10, "      101", "101", "100");
    addRevenue(day(12, 15), 9, "      101", "the 15th", "100");
    addRevenue(day(12, 17), 13, "      103", "today", "100");

    // Delivers the show event that sets the picker, so expectations about the date and the rows
    // hold only from here on.
    form->show();
    EXPECT_EQ(form->datePicker()->date(), QDate(2026, 12, 16));
    EXPECT_EQ(form->datePicker()->displayFormat(), QStringLiteral("yyyy-M-d"));
    EXPECT_EQ(shown(QStringLiteral("客人姓名")),
              (QStringList{QStringLiteral("101"), QStringLiteral("102 early"), QStringLiteral("102 late")}));

    struct Pick {
        const char *name;
        QDate date;
        QStringList guests;
    };
    const Pick picks[] = {
        {"the day before", QDate(2026, 12, 15), {QStringLiteral("the 15th")}},
        {"today", QDate(2026, 12, 17), {QStringLiteral("today")}},
        {"a date without rows", QDate(2026, 11, 16), {}},
    };
    // Every pick differs from the date before it, starting from the 16th, so each setDate emits
    // dateChanged and lists anew without a button.
    for (const Pick &p : picks) {
        SCOPED_TRACE(p.name);
        form->datePicker()->setDate(p.date);
        EXPECT_EQ(shown(QStringLiteral("客人姓名")), p.guests);
    }

    // Shown again a day later: yesterday is now the 17th, whatever was picked.
    form->datePicker()->setDate(QDate(2026, 12, 15));
    // The window has to be hidden first: show() on a visible one brings no new show event, and the
    // picker would stay on the 15th.
    form->close();
    // The clock now stands at the 18th, so yesterday is the 17th.
    clock.set(kNow.addDays(1));
    form->show();
    EXPECT_EQ(form->datePicker()->date(), QDate(2026, 12, 17));
    EXPECT_EQ(shown(QStringLiteral("客人姓名")), QStringList{QStringLiteral("today")});
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

TEST_F(DailyAuditFormTest, GridShowsTheTwelveColumnsInOrderReadOnlyWithTheirColours)
{
    addRevenue(day(12, 16), 10, "      101", "张三", "100", "15.5", "115.5");
    form->show();
    const QAbstractItemModel *model = form->grid()->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    // The grid, the sums and the colours address columns by position, so this order is what
    // RevenueColumn relies on.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("业务单编号"), QStringLiteral("房间号"), QStringLiteral("客人姓名"),
                                    QStringLiteral("入住时间"), QStringLiteral("退房时间"), QStringLiteral("付款方式"),
                                    QStringLiteral("房费"), QStringLiteral("商品费"), QStringLiteral("电话费"),
                                    QStringLiteral("赔偿费"), QStringLiteral("合计金额"), QStringLiteral("审核日期")}));

    const QColor maroon(0x80, 0, 0), green(0, 0x80, 0), purple(0x80, 0, 0x80);
    struct Colour {
        const char *column;
        std::optional<QColor> colour;
    };
    // The columns without a colour are listed as well, to catch a colour that lands one place off.
    const Colour colours[] = {
        {"业务单编号", std::nullopt}, {"房间号", maroon}, {"客人姓名", std::nullopt}, {"房费", green},
        {"商品费", green},          {"电话费", green},  {"赔偿费", green},        {"合计金额", purple},
        {"审核日期", std::nullopt},
    };
    for (const Colour &c : colours) {
        SCOPED_TRACE(c.column);
        // An invalid foreground means the model names no colour and the view falls back to its
        // palette.
        const QVariant foreground =
            model->index(0, columnOf(QString::fromUtf8(c.column))).data(Qt::ForegroundRole);
        if (c.colour)
            EXPECT_EQ(foreground.value<QColor>(), *c.colour);
        else
            EXPECT_FALSE(foreground.isValid());
    }
    // The amount is shown as stored, with its single decimal and no padding to two.
    EXPECT_EQ(shown(QStringLiteral("商品费")), QStringList{QStringLiteral("15.5")});
    EXPECT_EQ(shown(QStringLiteral("审核日期")), QStringList{QStringLiteral("2026-12-16")});
    EXPECT_EQ(form->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(form->grid()->selectionBehavior(), QAbstractItemView::SelectRows);
}

// Audits two dates of one stay in a row, which shows that the extras are booked once and that the
// second audit works beside the first.
TEST_F(DailyAuditFormTest, AuditWritesThePickedDatesRowsAndShowsThemWithoutAMessage)
{
    // Ended on the 16th at 19:00: a full day on the 15th and on the 16th, its
    // extras on the 16th (the date it ended).
    const QDateTime start = TextFormats::naiveDateTime(QDate(2026, 12, 15), QTime(20, 0));
    addStay(21, "      201", start, TextFormats::naiveDateTime(QDate(2026, 12, 16), QTime(19, 0)));
    settle(21, "      201", start, "15", "3");
    // Left from an earlier audit of the 16th: replaced.
    addRevenue(day(12, 16), 99, "      999", "stale", "1");

    struct Audit {
        const char *name;
        QDate date;
        QStringList roomFee, goods, total;
    };
    // The stay's 200 falls as 100 on each date. The 16th adds 15 goods and 3 phone for 118; the
    // 15th has the room fee alone, so its total is 100.
    const Audit audits[] = {
        {"yesterday", QDate(2026, 12, 16), {QStringLiteral("100")}, {QStringLiteral("15")}, {QStringLiteral("118")}},
        {"the day before", QDate(2026, 12, 15), {QStringLiteral("100")}, {QStringLiteral("0")}, {QStringLiteral("100")}},
    };
    form->show();
    for (const Audit &a : audits) {
        SCOPED_TRACE(a.name);
        // On the first pass the picker already holds the 16th, so this changes nothing and the new
        // rows can only come from the audit's own listing.
        form->datePicker()->setDate(a.date);
        click("AuditButton");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
        // A single row also proves that the stale one for room 999 is gone.
        EXPECT_EQ(shown(QStringLiteral("房间号")), QStringList{QStringLiteral("      201")});
        EXPECT_EQ(shown(QStringLiteral("房费")), a.roomFee);
        EXPECT_EQ(shown(QStringLiteral("商品费")), a.goods);
        EXPECT_EQ(shown(QStringLiteral("合计金额")), a.total);
        EXPECT_EQ(shown(QStringLiteral("审核日期")), QStringList{TextFormats::shortDate(a.date)});
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_TRUE(form->grid()->updatesEnabled());
    // The chart shows the clock's month: the 16th and 15th are counted.
    EXPECT_EQ(db.session()
                  .scalar(QStringLiteral("SELECT \"占用房间数\" FROM \"yzytj\" WHERE \"日\" = 16"))
                  .toInt(),
              1);
}

// The chart's rows are looked up by day number alone, so a count for 30 November would land on 30
// December if the audit took the picked date for today.
TEST_F(DailyAuditFormTest, AuditOfAnEarlierMonthLeavesTheChartOfTheClocksMonthAlone)
{
    const QDateTime start = TextFormats::naiveDateTime(QDate(2026, 11, 29), QTime(20, 0));
    addStay(31, "      301", start, TextFormats::naiveDateTime(QDate(2026, 11, 30), QTime(19, 0)));
    settle(31, "      301", start, "0", "0");
    form->show();
    form->datePicker()->setDate(QDate(2026, 11, 30));
    click("AuditButton");
    // Shows that the audit did write its row; without this, an audit that did nothing would pass
    // the zero check below as well.
    EXPECT_EQ(shown(QStringLiteral("房间号")), QStringList{QStringLiteral("      301")});
    EXPECT_EQ(db.session()
                  .scalar(QStringLiteral("SELECT \"占用房间数\" FROM \"yzytj\" WHERE \"日\" = 30"))
                  .toInt(),
              0)
        << "the audit is told today's date, not the picked one";
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A row from an earlier audit stands in for the data at risk: it has to be there after each
// failure, which shows that the replacement was undone.
TEST_F(DailyAuditFormTest, FailedAuditShowsItsMessageAndLeavesTheRowsAsTheyWere)
{
    // Has to be added before the failures are arranged, as the second makes every insert into ywk
    // fail.
    addRevenue(day(12, 16), 10, "      101", "from the last audit", "100");
    const QDateTime start = TextFormats::naiveDateTime(QDate(2026, 12, 15), QTime(20, 0));
    const QDateTime end = TextFormats::naiveDateTime(QDate(2026, 12, 16), QTime(19, 0));
    struct Failure {
        const char *name;
        std::function<void()> arrange;
    };
    // The order matters, since the second case builds on the first. Its stay is still stored, and
    // settling it removes the first cause of failure, so the audit gets as far as writing a row
    // and fails there.
    const Failure failures[] = {
        {"an ended stay without its settled line", [&] { addStay(21, "      201", start, end); }},
        {"writing a revenue row fails",
         [&] {
             settle(21, "      201", start, "15", "3");
             FailEvery(db, QStringLiteral("ywk"), QStringLiteral("INSERT"));
         }},
    };
    form->show();
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        f.arrange();
        // Drops the message of the case before, so the comparison sees exactly one.
        messages.shown.clear();
        click("AuditButton");
        EXPECT_EQ(messages.shown, QStringList{DailyAuditMessages::kFailed});
        EXPECT_EQ(shown(QStringLiteral("客人姓名")), QStringList{QStringLiteral("from the last audit")});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is restored";
        // Updates have to be back on after an exception too, or the grid would stay frozen.
        EXPECT_TRUE(form->grid()->updatesEnabled());
    }
}

// Two rows of the picked date and one of the day before tell a sum over the shown rows from a sum
// over the table.
TEST_F(DailyAuditFormTest, PrintShowsTitleMacrosSumsAndTheRowCount)
{
    addRevenue(day(12, 16), 10, "      101", "张三", "100", "18", "118");
    addRevenue(day(12, 16), 11, "      102", "李四", "50.5");
    addRevenue(day(12, 15), 9, "      103", "王五", "1000");
    form->show();

    const Printed printed = printBoth(form->gridPrint());
    // Stops the test here on a wrong page count, as the lines below take the first page without
    // asking whether there is one.
    ASSERT_EQ(printed.pdfPages, 1);
    const QStringList pdf = pdfPageTexts(printed.pdf);
    ASSERT_EQ(pdf.size(), 1);
    const QString text = pdf.first();
    // The sums come from both shown rows: room fees 100 + 50.5 = 150.5, and totals 118 + 50.5 =
    // 168.5, the second row's total being its room fee.
    const char *expected[] = {"营业审核",      "打印日期: 2026-12-17 10:30:00",
                              "共有 2 条记录", "张三",
                              "李四",          "150.5",  // 房费
                              "168.5"};                 // 合计金额
    for (const char *e : expected) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << text.toStdString();
    }
    // The PDF's font maps the glyph of 页 back to a radical of the same
    // shape, so the header is read as painted.
    EXPECT_TRUE(printed.pages.first().contains(QStringLiteral("第 1/1 页"))) << printed.pages.first().toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("王五"))) << "another date's row";
    // With the 1000 of the 15th included, the room fees would add up to 1150.5.
    EXPECT_FALSE(text.contains(QStringLiteral("1150.5"))) << "another date's row summed";
}
