#include "frontdesk/statistics/settlement_report_form.h"

#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/text/text_formats.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/statistics/tests/settled_lines.h"
#include "frontdesk/stay/stay_values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The fixture's days: the desk's today and the day before.
const char *const kToday = "2026-12-17";
const char *const kYesterday = "2026-12-16";

class SettlementReportFormTest : public ::testing::Test, public DeskFormContext {
protected:
    void add(const SettledLine &l) { AddSettledLine(db.session(), l); }

    // One line of each way checked out today, a cash line at the very
    // start of today, one of yesterday and one without a check-out day.
    void addLines()
    {
        add({1, StayValue::kCash, kToday, "0:00:00", kYesterday, "12:00:00", "1000", "1000"});
        add({2, StayValue::kCash, kToday, "0:00:01", kYesterday, "13:00:00", "0.1", "100.01"});
        add({3, StayValue::kSigned, kToday, "9:00:00", kToday, "0:00:01", "50", "50"});
        add({4, StayValue::kCreditCard, kToday, "10:00:00", kYesterday, "8:00:00", "60", "60"});
        add({5, StayValue::kCheque, kToday, "11:00:00", kYesterday, "9:00:00", "70", "70"});
        add({6, StayValue::kMemberCard, kToday, "12:00:00", kYesterday, "10:00:00", "80", "80"});
        add({7, StayValue::kCash, kToday, "23:59:59", kToday, "0:00:00", "0.2", "0.02"});
        add({8, StayValue::kCash, kYesterday, "18:00:00", kYesterday, "7:00:00", "90", "90"});
        add({9, StayValue::kCash, " ", "9:00:00", kToday, "9:00:00", "300", "300"});
        add({10, StayValue::kSigned, kToday, "23:00:00", kToday, "20:00:00", "5.5", "5.5"});
    }

    void open()
    {
        form = std::make_unique<SettlementReportForm>(db.session(), context);
        form->show();
    }

    QList<qint64> listedOrders() const
    {
        QList<qint64> orders;
        for (int row = 0; row < form->rows()->rowCount(); ++row)
            orders << form->rows()->index(row, 0).data().toLongLong();
        return orders;
    }

    // The grid's title and first row's text in its third column.
    QString thirdTitle() const { return form->rows()->headerData(2, Qt::Horizontal).toString(); }
    QString thirdCell() const { return form->rows()->index(0, 2).data().toString(); }

    void choose(int line, const QString &way)
    {
        QComboBox *box = form->line(line).way;
        const int index = box->findText(way);
        ASSERT_GE(index, 0) << way.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    void query() { form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->click(); }

    std::unique_ptr<SettlementReportForm> form;
};

} // namespace

// On show every line is listed, by order number, whatever the way or day;
// the pickers, boxes and the first line are reset even after a query.
TEST_F(SettlementReportFormTest, ShowResetsTheLinesAndListsEveryLine)
{
    addLines();
    open();
    const QList<qint64> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (const char *pass : {"first show", "show after a check-in query"}) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(listedOrders(), all);
        EXPECT_EQ(form->checkedLine(), 0);
        EXPECT_TRUE(form->line(0).radio->isChecked());
        for (int i = 0; i < 2; ++i) {
            const auto &l = form->line(i);
            EXPECT_EQ(l.fromDay->date(), clock.now().date());
            EXPECT_EQ(l.toDay->date(), clock.now().date());
            EXPECT_EQ(l.fromTime->time(), QTime(0, 0, 1));
            EXPECT_EQ(l.toTime->time(), QTime(23, 59, 59));
            EXPECT_EQ(l.way->currentText(), StayValue::kCash);
        }
        EXPECT_EQ(form->detailColumn(), QStringLiteral("地址"));
        EXPECT_EQ(thirdTitle(), QStringLiteral("地址"));

        form->line(1).radio->setChecked(true);
        choose(1, StayValue::kSigned);
        form->line(1).fromTime->setTime(QTime(5, 0));
        query();
        ASSERT_NE(listedOrders(), all);
        form->close();
        form->show();
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// What a query lists: the checked line's period (both ends included) and
// way, with the way's detail in the third column.
TEST_F(SettlementReportFormTest, QueryListsTheCheckedLinesPeriodAndWay)
{
    addLines();
    open();
    const struct {
        const char *name;
        int line;
        QString way;
        QTime from, to;   // invalid: the defaults
        QList<qint64> listed;
        QString detail;
        QString firstDetail;
    } cases[] = {
        {"cash check-outs from 0:00:01", 0, StayValue::kCash, {}, {}, {2, 7}, QStringLiteral("地址"),
         QStringLiteral("地址2")},
        {"cash check-outs from 0:00:00", 0, StayValue::kCash, QTime(0, 0), {}, {1, 2, 7}, QStringLiteral("地址"),
         QStringLiteral("地址1")},
        {"end bound included", 0, StayValue::kCash, {}, QTime(0, 0, 1), {2}, QStringLiteral("地址"),
         QStringLiteral("地址2")},
        {"signed bills show the unit", 0, StayValue::kSigned, {}, {}, {3, 10}, QStringLiteral("签单单位"),
         QStringLiteral("单位3")},
        {"credit card", 0, StayValue::kCreditCard, {}, {}, {4}, QStringLiteral("信用卡号"), QStringLiteral("信用卡4")},
        {"cheque", 0, StayValue::kCheque, {}, {}, {5}, QStringLiteral("支票账号"), QStringLiteral("支票5")},
        {"member card", 0, StayValue::kMemberCard, {}, {}, {6}, QStringLiteral("会员卡号"), QStringLiteral("会员6")},
        {"cash check-ins from 0:00:01", 1, StayValue::kCash, {}, {}, {9}, QStringLiteral("地址"),
         QStringLiteral("地址9")},
        {"cash check-ins from 0:00:00", 1, StayValue::kCash, QTime(0, 0), {}, {7, 9}, QStringLiteral("地址"),
         QStringLiteral("地址7")},
        {"signed check-ins", 1, StayValue::kSigned, {}, {}, {3, 10}, QStringLiteral("签单单位"),
         QStringLiteral("单位3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->close();
        form->show();
        const auto &l = form->line(c.line);
        l.radio->setChecked(true);
        // The other line's bounds and way must not count.
        const auto &other = form->line(1 - c.line);
        other.fromDay->setDate(QDate(2000, 1, 1));
        other.way->setCurrentText(StayValue::kMemberCard);
        choose(c.line, c.way);
        if (c.from.isValid())
            l.fromTime->setTime(c.from);
        if (c.to.isValid())
            l.toTime->setTime(c.to);
        query();
        EXPECT_EQ(listedOrders(), c.listed);
        EXPECT_EQ(form->detailColumn(), c.detail);
        EXPECT_EQ(thirdTitle(), c.detail);
        EXPECT_EQ(thirdCell(), c.firstDetail);
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// Choosing a way switches the detail column at once, over the rows listed;
// cash only from the checked line's box; any other text becomes cash.
TEST_F(SettlementReportFormTest, ChoosingAWaySwitchesTheDetailColumn)
{
    addLines();
    open();
    const struct {
        const char *name;
        int checked;
        QString start;   // chosen first in the checked line's box
        int box;
        QString way;
        QString detail;
    } cases[] = {
        {"signed in the checked box", 0, StayValue::kCash, 0, StayValue::kSigned, QStringLiteral("签单单位")},
        {"cheque in the other box", 0, StayValue::kCash, 1, StayValue::kCheque, QStringLiteral("支票账号")},
        {"cash in the other box leaves it", 0, StayValue::kSigned, 1, StayValue::kCash, QStringLiteral("签单单位")},
        {"cash in the checked box", 0, StayValue::kSigned, 0, StayValue::kCash, QStringLiteral("地址")},
        {"member card, second line checked", 1, StayValue::kCash, 1, StayValue::kMemberCard,
         QStringLiteral("会员卡号")},
        {"cash in the second line's box", 1, StayValue::kCheque, 1, StayValue::kCash, QStringLiteral("地址")},
        {"cash in the first box, second checked", 1, StayValue::kCheque, 0, StayValue::kCash,
         QStringLiteral("支票账号")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->line(c.checked).radio->setChecked(true);
        choose(c.checked, c.start);
        choose(c.box, c.way);
        EXPECT_EQ(form->detailColumn(), c.detail);
        EXPECT_EQ(thirdTitle(), c.detail);
        EXPECT_EQ(listedOrders().size(), 10) << "the rows stay";
    }

    // Typed text that is no way: the box and the column go back to cash.
    for (int box = 0; box < 2; ++box) {
        SCOPED_TRACE(box);
        form->line(box).radio->setChecked(true);
        choose(box, StayValue::kCheque);
        form->line(box).way->setEditText(QStringLiteral("支付宝"));
        emit form->line(box).way->lineEdit()->editingFinished();
        EXPECT_EQ(form->line(box).way->currentText(), StayValue::kCash);
        EXPECT_EQ(form->detailColumn(), QStringLiteral("地址"));
        EXPECT_EQ(thirdCell(), QStringLiteral("地址1"));
    }

    // After a query the listed lines show the newly chosen way's detail.
    form->line(0).radio->setChecked(true);
    query();
    ASSERT_EQ(listedOrders(), (QList<qint64>{2, 7}));
    choose(0, StayValue::kCheque);
    EXPECT_EQ(listedOrders(), (QList<qint64>{2, 7}));
    EXPECT_EQ(thirdTitle(), QStringLiteral("支票账号"));
    EXPECT_EQ(thirdCell(), QStringLiteral("支票2"));
}

// The footer adds the listed rows only, exactly.
TEST_F(SettlementReportFormTest, FooterSumsCoverTheListedRows)
{
    addLines();
    open();
    const struct {
        const char *name;
        int line;
        QString way;
        const char *fee;
        const char *receivable;
    } cases[] = {
        {"cash check-outs today", 0, StayValue::kCash, "0.3", "100.03"},
        {"signed check-outs today", 0, StayValue::kSigned, "55.5", "55.5"},
        {"cash check-ins today", 1, StayValue::kCash, "300", "300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->line(c.line).radio->setChecked(true);
        choose(c.line, c.way);
        query();
        const QStringList columns = form->rows()->columns();
        for (const char *name : {"房费", "房间消费商品价", "电话费", "房间设施损坏赔偿"})
            EXPECT_EQ(form->grid()->columnSum(int(columns.indexOf(QString::fromUtf8(name)))),
                      *Amount::parse(QString::fromLatin1(c.fee)))
                << name;
        const int receivable = int(columns.indexOf(QStringLiteral("应收款")));
        EXPECT_EQ(form->grid()->columnSum(receivable), *Amount::parse(QString::fromLatin1(c.receivable)));
        EXPECT_EQ(form->grid()->sumColumns().size(), 5);
        EXPECT_TRUE(form->grid()->sumColumns().contains(receivable));
    }
}

// The print names the way, the line and both bounds in the system's
// formats, and prints the listed rows with their sums.
TEST_F(SettlementReportFormTest, PrintTitleNamesTheWayAndTheBounds)
{
    addLines();
    open();
    const struct {
        const char *name;
        int line;
        QString way;
        QString title;
        QString listedRoom;
        QString otherRoom;
        const char *sum;
    } cases[] = {
        {"signed check-outs", 0, StayValue::kSigned,
         QStringLiteral("〖 签单 〗 客 户 结 算 报 表  (按退房时间)    2026-12-17 0:00:01----2026-12-17 23:59:59"),
         QStringLiteral("83"), QStringLiteral("87"), "55.5"},
        {"cash check-ins", 1, StayValue::kCash,
         QStringLiteral("〖 现金 〗 客 户 结 算 报 表  (按入住时间)    2026-12-17 0:00:01----2026-12-17 23:59:59"),
         QStringLiteral("89"), QStringLiteral("82"), "300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->line(c.line).radio->setChecked(true);
        choose(c.line, c.way);
        query();
        EXPECT_EQ(form->printTitle(), c.title);

        const Printed printed = printBoth(form->gridPrint());
        ASSERT_EQ(printed.pdfPages, 1);
        const QStringList pdf = pdfPageTexts(printed.pdf);
        ASSERT_EQ(pdf.size(), 1);
        const QStringList runs = pdf.first().split(QLatin1Char('\n'));
        // The PDF's font maps some glyphs (户, 页) back to look-alikes, so
        // the PDF is read for the way and the bounds, the painted page for
        // the whole title.
        const QString way = QStringLiteral("〖 %1 〗").arg(c.way);
        EXPECT_TRUE(pdf.first().contains(way)) << pdf.first().toStdString();
        EXPECT_TRUE(pdf.first().contains(c.title.mid(c.title.indexOf(QLatin1Char('('))))) << pdf.first().toStdString();
        EXPECT_TRUE(printed.pages.first().contains(c.title)) << printed.pages.first().toStdString();
        EXPECT_TRUE(runs.contains(c.listedRoom)) << pdf.first().toStdString();
        EXPECT_FALSE(runs.contains(c.otherRoom)) << "a line not listed";
        EXPECT_TRUE(runs.contains(QString::fromLatin1(c.sum))) << pdf.first().toStdString();
        EXPECT_TRUE(printed.pages.first().contains(QStringLiteral("第 1 页      共 1 页")))
            << printed.pages.first().toStdString();
        EXPECT_TRUE(pdf.first().contains(QStringLiteral("打印时间：  2026-12-17"))) << pdf.first().toStdString();
    }
}

// The print is titled by the query that listed the rows: a way, a day or a
// line chosen after it names rows that were never asked for.
TEST_F(SettlementReportFormTest, PrintTitleFollowsTheQueryNotTheLinesChangedSince)
{
    addLines();
    open();
    EXPECT_EQ(form->printTitle(), QStringLiteral("〖 全部 〗 客 户 结 算 报 表")) << "every line, before any query";

    choose(0, StayValue::kSigned);
    query();
    const QString signedTitle =
        QStringLiteral("〖 签单 〗 客 户 结 算 报 表  (按退房时间)    2026-12-17 0:00:01----2026-12-17 23:59:59");
    EXPECT_EQ(form->printTitle(), signedTitle);

    choose(0, StayValue::kCash);
    form->line(0).fromDay->setDate(clock.now().date().addDays(-1));
    form->line(1).radio->setChecked(true);
    EXPECT_EQ(form->printTitle(), signedTitle);
    const Printed printed = printBoth(form->gridPrint());
    ASSERT_FALSE(printed.pages.isEmpty());
    EXPECT_TRUE(printed.pages.first().contains(signedTitle)) << printed.pages.first().toStdString();

    // The next query titles its own rows.
    query();
    EXPECT_EQ(form->printTitle(),
              QStringLiteral("〖 现金 〗 客 户 结 算 报 表  (按入住时间)    2026-12-17 0:00:01----2026-12-17 23:59:59"));
}

// Lines whose time does not read are named by order number, not dropped
// without a word.
TEST_F(SettlementReportFormTest, UnreadableLinesAreNamed)
{
    add({31, StayValue::kCash, kToday, "9:00:00", kToday, "8:00:00"});
    add({32, StayValue::kCash, kToday, "25:61:00", kToday, "8:00:00"});
    add({33, StayValue::kCash, "2026-13-45", "9:00:00", kToday, "8:00:00"});
    open();
    query();
    EXPECT_EQ(listedOrders(), (QList<qint64>{31}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().contains(QStringLiteral("业务单编号：32, 33")))
        << messages.shown.first().toStdString();
}
