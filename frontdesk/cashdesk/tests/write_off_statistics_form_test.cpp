/*
 * Drives the write-off statistics window from outside, the way a cashier would. A test first seeds
 * the cash ledger table, then opens the form on a folder for print header files, sets the two date
 * pickers, clicks the query button and reads the listed rows back from the form's model. The
 * printing tests go one step further: the header file has to be written after the query and before
 * the grid is printed, because the page header carries the queried span. The clock, captions,
 * message log and database session are inherited from the desk context and shared by the helpers.
 */
#include "frontdesk/cashdesk/write_off_statistics_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/print_header_ini.h"
#include "common/text/text_formats.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The query test expects both date pickers to start on this day, so moving it means changing the
// expected start dates and the ledger days there as well.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(10, 30));

// Holds the form and the helpers the tests share. Rows of the form's model are read by column: 0
// is the order number, 1 the kind, 2 the amount, 3 the day and 4 the operator.
class WriteOffStatisticsFormTest : public ::testing::Test, public DeskFormContext {
protected:
    WriteOffStatisticsFormTest()
    {
        // The captions as before the first login: no business date, the
        // default operator.
        clock.set(kNow);
        captions.setDate({});
        captions.setTime({});
        captions.setOperatorCaption(QStringLiteral("操作员"));
    }

    // Calling this again replaces the form: the new one is built first and the old one is
    // destroyed on assignment. The folder need not exist, and may even be blocked by a file, since
    // only writing the header touches that problem in these tests.
    void open(const QString &iniFolder)
    {
        form = std::make_unique<TForm47>(db.session(), context, nullptr, iniFolder);
        form->show();
    }

    // The order number names the row in these tests.
    void addLedgerRow(qint64 order, const QString &kind, const char *amount, const QString &day)
    {
        AddRow(db.session(), QStringLiteral("dqxjk"),
               {{QStringLiteral("类别"), kind},
                {QStringLiteral("原现金数"), QStringLiteral("0")},
                {QStringLiteral("收支现金数"), QString::fromLatin1(amount)},
                {QStringLiteral("当前现金"), QString::fromLatin1(amount)},
                {QStringLiteral("日期"), day},
                {QStringLiteral("时间"), QStringLiteral("9:30:00")},
                {QStringLiteral("操作员"), QStringLiteral("前台一")},
                {QStringLiteral("业务单编号"), order}});
    }

    // Keeps the model's row order, so comparing the result with a list checks the sorting as well
    // as the selection.
    QList<qint64> listedOrders() const
    {
        QList<qint64> orders;
        for (int row = 0; row < form->rows()->rowCount(); ++row)
            orders << form->rows()->index(row, 0).data().toLongLong();
        return orders;
    }

    // A missing order gives a text no amount can equal, so a failed comparison says what went
    // wrong instead of showing an empty string.
    QString listedAmount(qint64 order) const
    {
        for (int row = 0; row < form->rows()->rowCount(); ++row) {
            if (form->rows()->index(row, 0).data().toLongLong() == order)
                return form->rows()->index(row, 2).data().toString();
        }
        return QStringLiteral("not listed");
    }

    // Both dates have to be set before the click, which runs the query with whatever the pickers
    // hold. The rows are read straight after this returns, without waiting for events.
    void query(const QDate &from, const QDate &to)
    {
        form->fromPicker()->setDate(from);
        form->toPicker()->setDate(to);
        form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
    }

    QTemporaryDir dir;
    // Declared after the folder, so it is destroyed before it. Both go before the inherited
    // context, whose session the form was given.
    std::unique_ptr<TForm47> form;
};

QDate dec(int day) { return QDate(2026, 12, day); }

} // namespace

// The six write-off kinds of the picked days, in ledger order (not by day),
// with their signed amounts; other movements of the same days, rows of other
// days and rows without a day are left out.
TEST_F(WriteOffStatisticsFormTest, QueryListsTheWriteOffKindsOfThePickedDaysInLedgerOrder)
{
    using namespace CashKind;
    addLedgerRow(1, kCheckIn, "300", QStringLiteral("2026-12-16"));
    addLedgerRow(2, kSignedWriteOff, "120", QStringLiteral("2026-12-17"));
    addLedgerRow(3, kBadDebtWriteOff, "-80", QStringLiteral("2026-12-17"));
    addLedgerRow(4, kOnAccountWriteOff, "45.5", QStringLiteral("2026-12-16"));
    addLedgerRow(5, kHandIn, "-500", QStringLiteral("2026-12-17"));
    addLedgerRow(6, kOnAccountChange, "-45.5", QStringLiteral("2026-12-17"));
    addLedgerRow(7, kSignedChange, "-120", QStringLiteral("2026-12-15"));
    addLedgerRow(8, kBadDebtChange, "80", QStringLiteral("2026-12-17"));
    addLedgerRow(9, kDataAdjustment, "10", QStringLiteral("2026-12-17"));
    addLedgerRow(10, kCashAdjustment, "-30", QStringLiteral("2026-12-17"));
    addLedgerRow(11, kTopUp, "200", QStringLiteral("2026-12-17"));
    // A write-off kind with a blank for its day: it counts among the 15 rows shown at first but
    // must not turn up in any queried span.
    addLedgerRow(12, kSignedWriteOff, "60", QStringLiteral(" "));
    addLedgerRow(13, kOnAccountWriteOff, "15", QStringLiteral("2026-12-14"));
    // Dated the 16th but entered after rows of the 17th. Sorted by day, the two-day query would
    // give 4, 14, 2, 3, 6, 8; ledger order gives 2, 3, 4, 6, 8, 14.
    addLedgerRow(14, kSignedWriteOff, "33", QStringLiteral("2026-12-16"));
    addLedgerRow(15, kHandover, "0", QStringLiteral("2026-12-17"));
    open(dir.filePath(QStringLiteral("ini")));
    EXPECT_EQ(form->fromPicker()->date(), dec(17));
    EXPECT_EQ(form->toPicker()->date(), dec(17));
    EXPECT_EQ(listedOrders().size(), 15) << "the whole ledger before a query";

    const struct {
        const char *name;
        QDate from, to;
        QList<qint64> listed;
    } cases[] = {
        {"one day", dec(17), dec(17), {2, 3, 6, 8}},
        {"two days", dec(16), dec(17), {2, 3, 4, 6, 8, 14}},
        {"a day of changes only", dec(15), dec(15), {7}},
        {"a span holding every kind", dec(14), dec(17), {2, 3, 4, 6, 7, 8, 13, 14}},
        {"no write-offs that day", dec(18), dec(18), {}},
        {"from after to", dec(17), dec(16), {}},
    };
    // One form answers all the cases in turn, so each query must replace the previous result. The
    // empty day follows the widest span, which shows that its eight rows are cleared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        query(c.from, c.to);
        EXPECT_EQ(listedOrders(), c.listed);
    }
    // The last case left the list empty, so the two-day span is queried again. Its first row is
    // order 2, which the checks on row 0 below rely on.
    query(dec(16), dec(17));
    EXPECT_EQ(listedAmount(3), QStringLiteral("-80")) << "a bad-debt write-off pays out";
    EXPECT_EQ(listedAmount(4), QStringLiteral("45.5"));
    EXPECT_EQ(form->rows()->index(0, 1).data().toString(), kSignedWriteOff);
    EXPECT_EQ(form->rows()->index(0, 3).data().toString(), QStringLiteral("2026-12-17"));
    EXPECT_EQ(form->rows()->index(0, 4).data().toString(), QStringLiteral("前台一"));
    // Empty and reversed spans are ordinary results here and must not bring up a message.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// The print carries the picked span in its page header: written into the
// title's header file just before printing, whether the folder is there
// yet or the file holds an earlier span.
TEST_F(WriteOffStatisticsFormTest, PrintHeaderHoldsBothDaysOfTheSpan)
{
    // The days are stored without leading zeros, and the two write-offs lie on the first and last
    // day of the span, so both ends must be included. The check-in of the 20th lies inside it and
    // is left out by its kind alone.
    addLedgerRow(21, CashKind::kSignedWriteOff, "120", QStringLiteral("2006-5-1"));
    addLedgerRow(22, CashKind::kBadDebtWriteOff, "-80", QStringLiteral("2006-5-31"));
    addLedgerRow(23, CashKind::kCheckIn, "300", QStringLiteral("2006-5-20"));
    const QString header = QStringLiteral("签 单 呆 账 挂 账 核 销 统 计 表    2006-5-1----2006-5-31");

    const struct {
        const char *name;
        QString folder;
        const char *earlier;   // the file's text before; nullptr: no file
    } cases[] = {
        {"folder missing", dir.filePath(QStringLiteral("program/ini")), nullptr},
        {"earlier span in the file", dir.filePath(QStringLiteral("ini")),
         "[签单呆账挂账核销日统计表]\nHeaderCenter=签 单 呆 账 挂 账 核 销 统 计 表    2006-4-1----2006-4-30\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.earlier) {
            ASSERT_TRUE(QDir().mkpath(c.folder));
            // The path comes from the same class and title that the checks below use, so the old
            // text lands in the very file the form has to replace. Leaving the block closes the
            // file, and its content is on disk before the form opens.
            QFile file(PrintHeaderIni(c.folder).filePath(TForm47::kTitle));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.earlier);
        }
        open(c.folder);
        query(QDate(2006, 5, 1), QDate(2006, 5, 31));
        ASSERT_EQ(listedOrders(), (QList<qint64>{21, 22}));

        // Called directly here, as the grid print used below is taken without the print button.
        // Printing first would leave the page header without the new span.
        ASSERT_TRUE(form->writeHeader());
        const QString ini = PrintHeaderIni(c.folder).filePath(TForm47::kTitle);
        EXPECT_EQ(QFileInfo(ini).fileName(), QStringLiteral("签单呆账挂账核销日统计表.ini"));
        EXPECT_EQ(PrintHeaderIni(c.folder).headerCenter(TForm47::kTitle), header);

        const Printed printed = printBoth(form->gridPrint());
        ASSERT_EQ(printed.pdfPages, 1);
        const QStringList pdf = pdfPageTexts(printed.pdf);
        ASSERT_EQ(pdf.size(), 1);
        EXPECT_TRUE(pdf.first().contains(QStringLiteral("2006-5-1----2006-5-31"))) << pdf.first().toStdString();
        EXPECT_FALSE(pdf.first().contains(QStringLiteral("2006-4-1"))) << "the earlier span";
        // The printed total matches the two listed write-offs, so the check-in is missing from the
        // paper as well as from the screen.
        EXPECT_TRUE(pdf.first().contains(QStringLiteral("共有 2 条记录"))) << pdf.first().toStdString();
        EXPECT_TRUE(printed.pages.first().contains(header)) << printed.pages.first().toStdString();
        form->close();
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A header file that cannot be written stops the print with the reason,
// rather than printing an earlier span's header.
TEST_F(WriteOffStatisticsFormTest, UnwritableHeaderFileIsReported)
{
    // A plain file takes the folder's name, so the folder can neither be created nor hold a header
    // file. This fails the write without depending on access rights.
    const QString blocked = dir.filePath(QStringLiteral("ini"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    file.close();
    open(blocked);
    EXPECT_FALSE(form->writeHeader());
    // Stops the test unless there is exactly one message, since the next line reads the first
    // entry. Only the fixed start of the text is compared; the reason after it is left open.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(QStringLiteral("打印页眉未写入："))) << messages.shown.first().toStdString();
}

// The captions of the line and the buttons, as the desk knows them.
TEST_F(WriteOffStatisticsFormTest, CaptionsOfTheQueryLine)
{
    open(dir.filePath(QStringLiteral("ini")));
    // The window title lacks the 日 that the header file's name has in the print test, so the two
    // texts cannot share one constant.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("签单呆账挂账核销统计表"));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->text(), QStringLiteral("    查  询"));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("PrintButton"))->text(), QStringLiteral("    打印报表"));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("CloseButton"))->text(), QStringLiteral("  返回主界面"));
    // The labels are gathered without regard to their order or names. The trailing blanks belong
    // to the caption, and the comparison is exact.
    QStringList labels;
    for (const QLabel *label : form->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("的所有签单、呆账、挂账核销记录                 "))) << labels.join('|').toStdString();
}
