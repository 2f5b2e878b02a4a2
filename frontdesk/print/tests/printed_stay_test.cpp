/*
 * Follows stored stays all the way to the text drawn on paper. Each test stores rows through the
 * fixture, lets a TemplateFillers function turn them into pages, and reads the drawn text back
 * with pageTexts. Because the design texts are drawn too, the tests can check both what a sheet
 * shows and what an overlay must leave out. One test also prints to a real PDF and counts its
 * pages.
 */
#include "common/clock.h"
#include "common/tests/support/printed_pages.h"
#include "frontdesk/print/print_templates.h"
#include "frontdesk/print/template_form.h"
#include "frontdesk/print/template_printer.h"
#include "frontdesk/print/tests/stay_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace PrintFixture;

namespace {

// A printing action's pages as the printer would show them: each page from
// the design texts with the filler's slots written, its text read back.
QStringList pageTexts(const TemplatePrint &pages)
{
    QStringList texts;
    TQRLabelForm form;
    for (const TemplatePage &page : pages) {
        // Slots written for one page stay in the form, so without this the next page would also
        // show the values of the page before.
        form.recreate();
        // setSlot returns false for a name the report does not have, so a filler that writes to a
        // wrong label fails here with the name of that label.
        for (auto it = page.slotTexts.cbegin(); it != page.slotTexts.cend(); ++it)
            EXPECT_TRUE(form.setSlot(page.report, it.key(), it.value())) << it.key().toStdString();
        // The recorder and the sheet passed to render have the same size, so the layout is scaled
        // to fill the recorder exactly.
        TextRecorder recorder(QSize(2100, 1060));
        QPainter painter(&recorder);
        form.render(page.report, painter, QRectF(0, 0, 2100, 1060));
        painter.end();
        texts << recorder.pages.join(QString());
    }
    return texts;
}

class PrintedStayTest : public FillerTest {};

} // namespace

TEST_F(PrintedStayTest, FilledSheetsShowTheStoredStay)
{
    addOrder("现金");
    addRooms("现金", {{"101", "标准间", "180", "天"}, {"8215", "钟点房", "30", "小时"}});
    const QStringList checkIn = pageTexts(TemplateFillers::checkIn(s(), kOrder, kStamp));
    ASSERT_EQ(checkIn.size(), 1);
    for (const char *shown : {"旅 客 入 住 登 记 单", "30001", "李雷", " ￥520", "101", "￥180元/天", "8215",
                              "￥30元/小时", "2024-3-4     14:05:09", "2024-3-5       18:30:00"})
        EXPECT_TRUE(checkIn[0].contains(QString::fromUtf8(shown))) << shown;
}

TEST_F(PrintedStayTest, SignedBillCheckInPrintsThreeCopiesToOnePdf)
{
    addOrder("签单");
    addRooms("签单", rooms(2));
    const TemplatePrint pages = TemplateFillers::checkIn(s(), kOrder, kStamp);
    const QStringList texts = pageTexts(pages);
    ASSERT_EQ(texts.size(), 3);
    const char *marks[] = {"第一联结账联", "第二联会计联", "第三联存根联"};
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        // The copy mark is put together from separately placed labels, so spaces and line breaks
        // are removed before looking for it as one run of characters.
        QString compact = texts[copy];
        compact.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(compact.contains(QString::fromUtf8(marks[copy]))) << compact.toStdString();
        EXPECT_TRUE(texts[copy].contains(QStringLiteral("星光公司")));
    }

    QTemporaryDir dir;
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(18, 30)));
    TemplatePrinter printer(clock, dir.filePath(QStringLiteral("print")));
    // Forces the PDF path, so the test gives the same result on a machine with a printer
    // installed.
    printer.setPdfOnly(true);
    TQRLabelForm form;
    ASSERT_EQ(form.print(pages, printer, QString::number(kOrder)), QString());
    QFile pdf(printer.lastPdf());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << printer.lastPdf().toStdString();
    // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot upset the
    // search.
    const QString raw = QString::fromLatin1(pdf.readAll());
    // Every page object counts once; the lookahead leaves out the "/Type /Pages" node that groups
    // them.
    EXPECT_EQ(raw.count(QRegularExpression(QStringLiteral("/Type /Page(?!s)"))), 3);
}

TEST_F(PrintedStayTest, ReprintedBillShowsLinesTotalsAndTheRefund)
{
    // The line's due amount is 300 + 20 + 5 + 0 = 325. Against a prepayment of 500 the balance is
    // 325 - 500 = -175, which prints as a refund.
    addBill("现金", {{"101", "天", "3", "300", "20", "5", "0", "325", 1}},
            {{"应收金额", "325"}, {"合计预收款", "500"}});
    const QStringList texts = pageTexts(TemplateFillers::billReprint(s(), kOrder, kStamp).pages);
    ASSERT_EQ(texts.size(), 1);
    for (const char *shown : {"旅 客 退 房 结 账 单", "30001", "韩梅梅", "赵六", "2024-3-6       11:02:03", "￥180元/天",
                              "3天", "￥300", "￥20", "￥5", "￥325", "￥500", "退款：", "￥-175"})
        EXPECT_TRUE(texts[0].contains(QString::fromUtf8(shown))) << shown;
}

// The overlays print their values on the three sheets and nothing of the
// sheet itself.
TEST_F(PrintedStayTest, SignedBillCheckOutOverlaysOnlyItsValues)
{
    // Receivable 300 less 100 received leaves the 200 expected on each page.
    addBill("签单", {{"101", "天", "3", "300", "0", "0", "0", "300", 1}},
            {{"应收金额", "300"}, {"实收金额", "100"}});
    TemplateFillers::CheckOutFigures figures;
    const QStringList texts = pageTexts(TemplateFillers::checkOut(s(), kOrder, figures, kStamp));
    ASSERT_EQ(texts.size(), 3);
    for (const QString &page : texts) {
        for (const char *shown : {"3天", "￥300", "￥100", "￥200", kStampOperator.toUtf8().constData()})
            EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown;
        // This caption belongs to the sheet underneath; drawn again by the overlay it would be
        // printed twice on the paper.
        EXPECT_FALSE(page.contains(QStringLiteral("合计金额")));
    }
}

TEST_F(PrintedStayTest, AddRoomOverlayPrintsOnlyTheNewRooms)
{
    addOrder("签单");
    addRooms("签单", rooms(2));
    // One room, 803, at place 3, directly after the two rooms already on the sheets.
    addRooms("签单", rooms(1, 803), 3);
    // The 2 is the number of rows already printed: 801 and 802 stay blank and only 803 is drawn.
    const QStringList texts = pageTexts(TemplateFillers::addRoom(s(), kOrder, 2, kStamp));
    ASSERT_EQ(texts.size(), 3);
    for (const QString &page : texts) {
        EXPECT_TRUE(page.contains(QStringLiteral("803")));
        EXPECT_TRUE(page.contains(QStringLiteral("￥180元/天")));
        EXPECT_FALSE(page.contains(QStringLiteral("801")));
        EXPECT_FALSE(page.contains(QStringLiteral("房间号")));
    }
}
