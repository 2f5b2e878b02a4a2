/*
 * Checks that the templates of the front desk print the right texts, lines and boxes at the right
 * places on a sheet of 210.06 × 106.06 mm, and that a print action ends in the right PDF or in an
 * error text. The layout tests write slots into a TQRLabelForm, draw one report through a QPainter
 * onto a recorder or an image, and then search the result by position, text or pixel. The printing
 * tests hand whole pages to the form together with a TemplatePrinter that has a fixed clock and a
 * temporary folder, and look at the files and messages left behind. Expected positions are written
 * in 1/96 inch from the sheet's corner and are moved to the painter's origin before they are
 * compared.
 */
#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/printed_pages.h"
#include "common/ui/chinese_look.h"
#include "common/ui/grid_print.h"
#include "frontdesk/print/print_templates.h"
#include "frontdesk/print/template_form.h"
#include "frontdesk/print/template_printer.h"
#include "common/tests/support/text_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace PrintTemplates;

namespace {

// The sheet in 1/96 inch: 210.06 × 106.06 mm.
const QSizeF kSheet(210.06 / 25.4 * 96, 106.06 / 25.4 * 96);
constexpr double kMargin = 2.54 / 25.4 * 96;
// Slack for each coordinate of a text's corner, in sheet units; the tests that draw at another
// scale multiply it.
constexpr double kTolerance = 1.5;

// A painter on a printer starts inside the margins: the sheet's corner
// lies up and to the left of the origin.
const QRectF kPaperOnPrinter(QPointF(-kMargin, -kMargin), kSheet);

// What one drawn sheet left on the recorder, in the painter's coordinates. With the default paper
// these are 9.6 units smaller than the sheet coordinates in the test tables.
struct Rendered {
    QList<TextRecorder::Text> texts;
    QList<QRectF> outlines;
    QList<TextRecorder::Line> lines;
};

// Draws the form as it stands, with the slot texts it holds at that moment, so a test sets its
// slots first. The recorder's pixel size is the sheet rounded to 794 × 401.
Rendered render(const TQRLabelForm &form, TemplateReport report, const QRectF &paper = kPaperOnPrinter)
{
    TextRecorder recorder(kSheet.toSize());
    QPainter painter(&recorder);
    form.render(report, painter, paper);
    painter.end();
    // The painter has to be finished before the recorder is read. A report is one sheet, so the
    // first entry of each list is taken.
    return {recorder.texts.first(), recorder.outlines.first(), recorder.lines.first()};
}

// The text painted with its top-left corner at x,y of the sheet. A line
// mixing scripts comes as several runs of one font, one after the other:
// joined here (an item that merely touches it has another font).
std::optional<TextRecorder::Text> textAt(const Rendered &page, double x, double y,
                                         const QRectF &paper = kPaperOnPrinter)
{
    // An item at 168,24 on the sheet is looked for at 158.4,14.4 under the default paper.
    const QPointF corner = paper.topLeft() + QPointF(x, y);
    const auto near = [](double a, double b) { return std::abs(a - b) <= kTolerance; };
    std::optional<TextRecorder::Text> found;
    // There is no early exit: if several runs start within the tolerance, the last one recorded is
    // the starting point. With no match the result stays empty and the joining loop below is not
    // entered.
    for (const auto &t : page.texts)
        if (near(t.box.left(), corner.x()) && near(t.box.top(), corner.y()))
            found = t;
    // Each pass appends one run that begins where the joined box now ends, then scans again from
    // the start, because the next run may stand anywhere in the list. The search is over when a
    // pass finds nothing to add.
    for (bool more = found.has_value(); more;) {
        more = false;
        for (const auto &t : page.texts)
            if (near(t.box.left(), found->box.right()) && near(t.box.top(), found->box.top()) &&
                t.font == found->font && t.box.width() > 0) {
                // The box grows with the text, so its right edge moves on to where the next run
                // must begin. A run of zero width is refused above, since it would still touch
                // that edge after being added and would be joined again without end.
                found->text += t.text;
                found->box = found->box.united(t.box);
                more = true;
                break;
            }
    }
    return found;
}

// One expected caption: its corner in sheet units, its complete text including inner and trailing
// blanks, and its font, with the size in points.
struct FixedText {
    const char *name;
    TemplateReport report;
    double x, y;
    QString text;
    QString family;
    double points;
    bool bold;
};

// QString copies of the family names, so that they can fill the table and be compared with
// QFont::family() directly.
const QString kSerif = kChineseSerifFamily;
const QString kSans = kChineseSansFamily;

} // namespace

// No slot is written here, so what prints is the design text of each report. One const form serves
// all the cases, as drawing does not change it.
TEST(TemplateForm, FixedTextsPrintAtTheirPlacesInTheirFaces)
{
    const FixedText cases[] = {
        {"check-in title", TemplateReport::CheckInSheet, 168, 24, QStringLiteral("XXXX大酒店  旅 客 入 住 登 记 单"), kSerif, 18, true},
        {"check-in order caption", TemplateReport::CheckInSheet, 64, 80, QStringLiteral("业务单编号 "), kSans, 10, true},
        {"check-in English caption", TemplateReport::CheckInSheet, 497, 104, QStringLiteral("【Advance money】:  "), kSans, 8, false},
        {"check-in room column", TemplateReport::CheckInSheet, 68, 128, QStringLiteral("房间号"), kSans, 9, false},
        {"check-in telephone", TemplateReport::CheckInSheet, 608, 80, QStringLiteral("电话:XXXXXXXXX"), kSerif, 9, false},
        {"check-in print time caption", TemplateReport::CheckInSheet, 72, 319, QStringLiteral("打印时间【Print datetime】:  "), kSans, 8, false},
        {"check-in settled mark", TemplateReport::CheckInSheet, 616, 319, QStringLiteral("已结单"), kSans, 8, false},
        {"bill title", TemplateReport::Bill, 176, 32, QStringLiteral("XXXXXX大酒店  旅 客 退 房 结 账 单"), kSerif, 18, true},
        {"bill check-out caption", TemplateReport::Bill, 434, 96, QStringLiteral("【Check-out datetime】:"), kSans, 8, false},
        {"bill subtotal column", TemplateReport::Bill, 672, 120, QStringLiteral("小  计"), kSans, 10, true},
        {"bill balance caption", TemplateReport::Bill, 328, 288, QStringLiteral("退 款："), kSans, 10, true},
        {"bill print time caption", TemplateReport::Bill, 600, 312, QStringLiteral("打印时间:  "), kSans, 8, false},
        {"triple title", TemplateReport::TripleSheet, 192, 19, QStringLiteral("XXXXXX大酒店签单旅客入住登记结算单"), kSerif, 18, true},
        {"triple signer", TemplateReport::TripleSheet, 552, 80, QStringLiteral("签单人(签名): "), kSans, 10, true},
        {"triple receivable", TemplateReport::TripleSheet, 568, 276, QStringLiteral("应收金额"), kSans, 10, true},
        {"triple settlement operator", TemplateReport::TripleSheet, 376, 317, QStringLiteral("结算操作员:"), kSans, 8, false},
        {"copy mark top", TemplateReport::TripleSheet, 760, 109, QStringLiteral("第 "), kSans, 8, false},
        {"copy number", TemplateReport::TripleSheet, 760, 133, QStringLiteral("一"), kSans, 8, false},
        {"copy name first", TemplateReport::TripleSheet, 760, 197, QStringLiteral("存"), kSans, 8, false},
        {"copy name second", TemplateReport::TripleSheet, 760, 221, QStringLiteral("根"), kSans, 8, false},
        {"copy mark bottom", TemplateReport::TripleSheet, 760, 245, QStringLiteral("联"), kSans, 8, false},
    };
    const TQRLabelForm form;
    for (const auto &c : cases) {
        // The cases share the same assertions, so the trace is what tells in a failure which
        // caption was meant. A caption that is not found ends the test, since its text and font
        // could not be read.
        SCOPED_TRACE(c.name);
        const Rendered page = render(form, c.report);
        const auto text = textAt(page, c.x, c.y);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->font.family(), c.family);
        EXPECT_NEAR(text->font.pointSizeF(), c.points, 0.01);
        EXPECT_EQ(text->font.bold(), c.bold);
    }
}

// Guards against layout units reaching the device unscaled, and against the font size being scaled
// along with the positions.
TEST(TemplateForm, PositionsScaleWithTheDevice)
{
    // Twice the resolution of the layout: every position doubles, nothing
    // is shifted by the margins, the type keeps its point size.
    TQRLabelForm form;
    form.setSlot(TemplateReport::Bill, QStringLiteral("QRLabel177"), QStringLiteral("￥360"));
    // The recorder is 96 dpi: a sheet drawn at twice its scale.
    TextRecorder recorder((kSheet * 2).toSize());
    QPainter painter(&recorder);
    // The paper rectangle alone sets the scale: it is twice the sheet's size and starts at 0,0, so
    // no margin has to be taken off. The slot at 656,288 must then appear at 1312,576.
    form.render(TemplateReport::Bill, painter, QRectF(QPointF(0, 0), kSheet * 2));
    painter.end();
    // Looked up by its text rather than with textAt, which adds unscaled sheet coordinates to the
    // paper's corner.
    const auto amount = findText(recorder.texts.first(), QStringLiteral("￥360"));
    ASSERT_TRUE(amount.has_value());
    EXPECT_NEAR(amount->box.left(), 656 * 2, kTolerance * 2);
    EXPECT_NEAR(amount->box.top(), 288 * 2, kTolerance * 2);
    EXPECT_NEAR(amount->font.pointSizeF(), 20, 0.01);
}

// Covers both states of a slot: written, where the new text takes over the item's place and font,
// and untouched, where its blank design text remains.
TEST(TemplateForm, SlotsPrintTheirTextOrStayBlank)
{
    TQRLabelForm form;
    ASSERT_TRUE(form.setSlot(TemplateReport::CheckInSheet, QStringLiteral("QRLabel16"), QStringLiteral("1001")));
    ASSERT_TRUE(form.setSlot(TemplateReport::CheckInSheet, QStringLiteral("QRLabel34"), QStringLiteral("8107")));
    const Rendered page = render(form, TemplateReport::CheckInSheet);

    const auto order = textAt(page, 272, 80);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->text, QStringLiteral("1001"));
    EXPECT_EQ(order->font.family(), kSans);
    EXPECT_TRUE(order->font.bold());
    // The seventh room sits one unit above its row.
    const auto seventh = textAt(page, 88, 278);
    ASSERT_TRUE(seventh.has_value());
    EXPECT_EQ(seventh->text, QStringLiteral("8107"));

    // An unwritten slot prints its blank design text, nothing visible.
    const auto operatorSlot = textAt(page, 512, 80);
    // The recorder may or may not hold a run for a text of blanks. Either is accepted, as long as
    // nothing readable stands there.
    if (operatorSlot) {
        EXPECT_TRUE(operatorSlot->text.trimmed().isEmpty()) << qPrintable(operatorSlot->text);
    }
    // slot() gives the stored text untrimmed, and the number of blanks differs from item to item:
    // four here, two in the triple sheet's slot below.
    EXPECT_EQ(form.slot(TemplateReport::CheckInSheet, QStringLiteral("QRLabel25")), QStringLiteral("    "));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel191")), QStringLiteral("  "));
}

// setSlot answers whether the report has a writable text of that name. Names are looked up per
// report, so QRLabel44 is accepted for the bill and refused for the signed bill.
TEST(TemplateForm, OnlyWritableTextsOfTheReportTakeAValue)
{
    struct Case {
        const char *name;
        TemplateReport report;
        QString item;
        bool accepted;
    } cases[] = {
        {"value slot", TemplateReport::Bill, QStringLiteral("QRLabel44"), true},
        {"balance caption", TemplateReport::Bill, QStringLiteral("QRLabel42"), true},
        {"copy number", TemplateReport::TripleSheet, QStringLiteral("QRLabel369"), true},
        {"fixed caption", TemplateReport::Bill, QStringLiteral("QRLabel22"), false},
        {"slot of another report", TemplateReport::SignedBill, QStringLiteral("QRLabel44"), false},
        {"line", TemplateReport::Bill, QStringLiteral("QRShape7"), false},
        {"no such item", TemplateReport::AddRoomSheet, QStringLiteral("QRLabel999"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case keeps an accepted write from showing up in the next one.
        TQRLabelForm form;
        // Read before the write, so that a refusal can be shown to leave the stored value as it
        // was, whatever slot() answers for a line or an unknown name.
        const QString before = form.slot(c.report, c.item);
        EXPECT_EQ(form.setSlot(c.report, c.item, QStringLiteral("新")), c.accepted);
        EXPECT_EQ(form.slot(c.report, c.item), c.accepted ? QStringLiteral("新") : before);
    }
}

// Writes slots in two reports, since recreate() has to reset the whole form and not just one
// report. Captions with a visible design text, such as the copy number, must return to that text
// and not to blanks.
TEST(TemplateForm, RecreateBringsTheDesignTextsBack)
{
    TQRLabelForm form;
    form.setSlot(TemplateReport::TripleSheet, QStringLiteral("QRLabel369"), QStringLiteral("三"));
    form.setSlot(TemplateReport::TripleSheet, QStringLiteral("QRLabel371"), QStringLiteral("结"));
    form.setSlot(TemplateReport::TripleSheet, QStringLiteral("QRLabel372"), QStringLiteral("账"));
    form.setSlot(TemplateReport::TripleSheet, QStringLiteral("QRLabel191"), QStringLiteral("1001"));
    form.setSlot(TemplateReport::Bill, QStringLiteral("QRLabel42"), QStringLiteral("补款："));
    form.setSlot(TemplateReport::Bill, QStringLiteral("QRLabel44"), QStringLiteral("￥20"));
    form.recreate();

    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel369")), QStringLiteral("一"));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel371")), QStringLiteral("存"));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel372")), QStringLiteral("根"));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel191")), QStringLiteral("  "));
    EXPECT_EQ(form.slot(TemplateReport::Bill, QStringLiteral("QRLabel42")), QStringLiteral("退 款："));
    EXPECT_EQ(form.slot(TemplateReport::Bill, QStringLiteral("QRLabel44")), QStringLiteral("    "));
    // The drawing is checked as well as slot(), so the stored text and the printed one cannot
    // drift apart unnoticed.
    const Rendered sheet = render(form, TemplateReport::TripleSheet);
    ASSERT_TRUE(textAt(sheet, 760, 133).has_value());
    EXPECT_EQ(textAt(sheet, 760, 133)->text, QStringLiteral("一"));
}

// The expected lines are centre lines in sheet units, which is why many have a half coordinate.
// The pen width is checked separately from the position.
TEST(TemplateForm, LinesRunThroughTheMiddleOfTheirBoxes)
{
    struct Case {
        const char *name;
        TemplateReport report;
        QLineF line;
        double width;
    } cases[] = {
        {"check-in heavy rule", TemplateReport::CheckInSheet, QLineF(40, 297.5, 761, 297.5), 3},
        {"check-in header rule", TemplateReport::CheckInSheet, QLineF(48, 99.5, 745, 99.5), 2},
        {"triple top rule", TemplateReport::TripleSheet, QLineF(48, 76.5, 745, 76.5), 3},
        {"triple wide column rule", TemplateReport::TripleSheet, QLineF(548, 97, 548, 273), 1},
        {"bill first column rule", TemplateReport::Bill, QLineF(137, 113, 137, 289), 1},
        {"bill bottom rule", TemplateReport::Bill, QLineF(32, 308.5, 753, 308.5), 3},
    };
    const TQRLabelForm form;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered page = render(form, c.report);
        // The header rule from 48,99.5 to 745,99.5 becomes 38.4,89.9 to 735.4,89.9 for the
        // painter.
        const QLineF expected = c.line.translated(kPaperOnPrinter.topLeft());
        bool found = false;
        for (const auto &l : page.lines) {
            // Both ends must lie within half a unit, and in the same order: a line recorded from
            // right to left would not count as found. The width is compared only on a line that
            // matches, so neighbouring rules do not disturb it.
            if (QLineF(l.line.p1(), expected.p1()).length() < 0.5 && QLineF(l.line.p2(), expected.p2()).length() < 0.5) {
                found = true;
                EXPECT_NEAR(l.width, c.width, 0.01);
            }
        }
        EXPECT_TRUE(found);
    }
    // The two tick boxes in front of "已换单" and "已结单".
    const Rendered checkIn = render(form, TemplateReport::CheckInSheet);
    // Looks for a square of 12 units among the outlines of the check-in sheet, moved by the
    // margins in the same way as the lines.
    const auto hasBox = [&](double x, double y) {
        const QRectF expected = QRectF(x, y, 12, 12).translated(kPaperOnPrinter.topLeft());
        for (const QRectF &r : checkIn.outlines)
            if ((r.topLeft() - expected.topLeft()).manhattanLength() < 0.5 && std::abs(r.width() - 12) < 0.5 &&
                std::abs(r.height() - 12) < 0.5)
                return true;
        return false;
    };
    EXPECT_TRUE(hasBox(416, 319));
    EXPECT_TRUE(hasBox(592, 319));
}

// An overlay is printed onto a form that already carries its captions and rules, so anything
// besides slot texts would be printed over them.
TEST(TemplateForm, OverlaysPrintOnlyTheirSlots)
{
    for (TemplateReport overlay : {TemplateReport::SignedBill, TemplateReport::AddRoomSheet}) {
        SCOPED_TRACE(qPrintable(layout(overlay).name));
        TQRLabelForm form;
        QSet<QString> written;
        for (const Item &item : layout(overlay).items) {
            // Each item gets its own name as text, which makes the printed texts tell which items
            // appeared. The assertion also proves that an overlay has no item that refuses a
            // value, such as a line or a fixed caption.
            ASSERT_TRUE(form.setSlot(overlay, item.name, item.name));
            written << item.name;
        }
        const Rendered page = render(form, overlay);
        QSet<QString> printed;
        for (const auto &t : page.texts)
            printed << t.text;
        // Equality works both ways: a missing slot and an unexpected extra text both fail.
        EXPECT_EQ(printed, written);
        EXPECT_TRUE(page.lines.isEmpty());
        EXPECT_TRUE(page.outlines.isEmpty());
    }
}

// A second pass through the printer has to hit the columns of the sheet printed before, so each
// overlay slot is compared with its counterpart instead of with coordinates of its own.
TEST(TemplateForm, OverlaySlotsLandOnTheTripleSheetsColumns)
{
    // Overlay slot ↔ the triple sheet's slot it prints onto.
    QList<std::tuple<TemplateReport, QString, QString>> pairs{
        {TemplateReport::SignedBill, QStringLiteral("QRLabel21"), QStringLiteral("QRLabel18")},
        {TemplateReport::SignedBill, QStringLiteral("QRLabel20"), QStringLiteral("QRLabel7")},
        {TemplateReport::SignedBill, QStringLiteral("QRLabel333"), QStringLiteral("QRLabel366")},
        {TemplateReport::SignedBill, QStringLiteral("QRLabel343"), QStringLiteral("QRLabel211")},
        {TemplateReport::SignedBill, QStringLiteral("QRLabel345"), QStringLiteral("QRLabel249")},
    };
    const QList<std::pair<TemplateReport, QList<Column>>> overlays{
        {TemplateReport::SignedBill,
         {Column::Time, Column::RoomCharge, Column::Goods, Column::Phone, Column::Damage, Column::Subtotal}},
        {TemplateReport::AddRoomSheet, {Column::Room, Column::Price}},
    };
    for (const auto &[overlay, columns] : overlays)
        for (Column column : columns) {
            const QStringList mine = rowSlots(overlay, column);
            const QStringList sheet = rowSlots(TemplateReport::TripleSheet, column);
            // Both lists must have kRows names before they are indexed together. The assertion
            // stops the test ahead of any access past the end.
            ASSERT_EQ(mine.size(), kRows);
            ASSERT_EQ(sheet.size(), kRows);
            for (int r = 0; r < kRows; ++r)
                pairs.append({overlay, mine[r], sheet[r]});
        }

    for (const auto &[overlay, slotName, sheetSlot] : pairs) {
        SCOPED_TRACE(qPrintable(slotName + QStringLiteral(" over ") + sheetSlot));
        TQRLabelForm form;
        // Both slots get the same text, so differences in text width cannot hide or cause a shift,
        // and the boxes can be held to 0.01 unit instead of the usual tolerance.
        ASSERT_TRUE(form.setSlot(overlay, slotName, QStringLiteral("￥88.5")));
        ASSERT_TRUE(form.setSlot(TemplateReport::TripleSheet, sheetSlot, QStringLiteral("￥88.5")));
        const auto over = findText(render(form, overlay).texts, QStringLiteral("￥88.5"));
        const auto under = findText(render(form, TemplateReport::TripleSheet).texts, QStringLiteral("￥88.5"));
        ASSERT_TRUE(over && under);
        EXPECT_NEAR(over->box.left(), under->box.left(), 0.01);
        EXPECT_NEAR(over->box.top(), under->box.top(), 0.01);
        EXPECT_EQ(over->font, under->font);
    }
}

// The slot's text is wider than the space to its right, so it must break into lines without losing
// a character or running into the margin. A short text in another slot of the same sheet shows
// that wrapping is not applied needlessly.
TEST(TemplateForm, LongTextsWrapAtTheRightMargin)
{
    TQRLabelForm form;
    const QString name = QStringLiteral("一个很长很长的签单单位名称，长到一行放不下");
    form.setSlot(TemplateReport::CheckInSheet, QStringLiteral("QRLabel19"), name);
    form.setSlot(TemplateReport::CheckInSheet, QStringLiteral("QRLabel16"), QStringLiteral("1234567890"));
    const Rendered page = render(form, TemplateReport::CheckInSheet);
    QString joined;
    double lowest = 0;
    for (const auto &t : page.texts) {
        // Keeps the runs that are pieces of the name. Single characters are dropped because they
        // may belong to a caption, and an empty text because every string contains it.
        if (!name.contains(t.text) || t.text.size() < 2)
            continue;
        // Pieces are joined in the order they were painted, so the comparison below also fails if
        // the lines come out of order.
        joined += t.text;
        // The limit is the sheet's right edge less the margin, about 774.7 in painter coordinates,
        // with half a unit of slack.
        EXPECT_LE(t.box.right(), kPaperOnPrinter.right() - kMargin + 0.5);
        // y grows downwards, so the largest top belongs to the last line. It must lie at least 5
        // units below the row at 104, that is beyond 99.4 for the painter.
        lowest = std::max(lowest, t.box.top());
    }
    EXPECT_EQ(joined, name);
    EXPECT_GT(lowest, kPaperOnPrinter.top() + 104 + 5);   // a second line
    // A short text stays on one line, however near another item starts.
    const auto order = textAt(page, 272, 80);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->text, QStringLiteral("1234567890"));
}

// Shared set-up for tests that write real files. The order of the members matters: the printer is
// built from the clock and from a path in the directory, so both have to exist before it and
// outlive it.
class TemplatePrinting : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The time does not advance, so the stamp in a file name is known beforehand: 20240305-090507,
    // with single digits padded.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))};
    TemplatePrinter printer{clock, dir.filePath(QStringLiteral("print"))};
    TQRLabelForm form;

    // Keeps the results independent of the machine, where an installed printer would otherwise
    // take the pages.
    void SetUp() override { printer.setPdfOnly(true); }

    // A file that cannot be opened gives an empty array. The page count then comes to 0 and the
    // test fails there.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Three pages handed over in one call must become three pages of one file, not three files. The
// file name is made of the report's title, the given key and the time stamp.
TEST_F(TemplatePrinting, OneActionIsOnePdfOnTheTemplatePaper)
{
    TemplatePrint copies;
    // Naming std::tuple in the first element settles the list's type, and the plain braces after
    // it convert to that type. The literals arrive as char pointers, hence fromUtf8 when they go
    // into the slots.
    for (const auto &[number, first, second] : {std::tuple{"一", "结", "账"}, {"二", "会", "计"}, {"三", "存", "根"}})
        copies.push_back({TemplateReport::TripleSheet,
                          {{QStringLiteral("QRLabel191"), QStringLiteral("1001")},
                           {QStringLiteral("QRLabel369"), QString::fromUtf8(number)},
                           {QStringLiteral("QRLabel371"), QString::fromUtf8(first)},
                           {QStringLiteral("QRLabel372"), QString::fromUtf8(second)}}});
    ASSERT_EQ(form.print(copies, printer, QStringLiteral("1001")), QString());

    const QString path = printer.lastPdf();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("签单旅客入住登记结算单-1001-20240305-090507.pdf"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), dir.filePath(QStringLiteral("print")));
    // Latin-1 maps each byte to one character, so the binary parts of the PDF pass through
    // unchanged and the plain object text can be searched.
    const QString pdf = QString::fromLatin1(read(path));
    int pages = 0;
    // The lookahead leaves out "/Type /Pages", the node of the page tree, which would otherwise be
    // counted as a page.
    for (auto it = QRegularExpression(QStringLiteral("/Type /Page(?!s)")).globalMatch(pdf); it.hasNext(); it.next())
        ++pages;
    EXPECT_EQ(pages, 3);
    // 210.06 × 106.06 mm in points, portrait.
    const auto box = QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])")).match(pdf);
    ASSERT_TRUE(box.hasMatch());
    // About 595.4 × 300.6 points. The width comes first although it is the longer side, so a sheet
    // turned by 90 degrees would fail here.
    EXPECT_NEAR(box.captured(1).toDouble(), 210.06 / 25.4 * 72, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble(), 106.06 / 25.4 * 72, 0.5);

    // The form holds the last copy's texts; a later action starts afresh.
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel371")), QStringLiteral("存"));
    // No key is passed, so the file name has just title and stamp. QRLabel191 shows the fresh
    // start: the last copy left 1001 in it and now it is blank again, whereas 存 and 根 are both the
    // third copy's texts and the design texts.
    ASSERT_EQ(form.print(TemplatePage{TemplateReport::AddRoomSheet, {}}, printer), QString());
    EXPECT_EQ(QFileInfo(printer.lastPdf()).fileName(), QStringLiteral("签单加房单-20240305-090507.pdf"));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel191")), QStringLiteral("  "));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel371")), QStringLiteral("存"));
    EXPECT_EQ(form.slot(TemplateReport::TripleSheet, QStringLiteral("QRLabel372")), QStringLiteral("根"));
}

// Same page, same key and a clock that stands still give the same name twice, so the second print
// has to find another name instead of overwriting the first file.
TEST_F(TemplatePrinting, ActionsInTheSameSecondKeepEveryFile)
{
    const TemplatePage page{TemplateReport::CheckInSheet, {{QStringLiteral("QRLabel16"), QStringLiteral("7")}}};
    ASSERT_EQ(form.print(page, printer, QStringLiteral("7")), QString());
    const QString first = printer.lastPdf();
    ASSERT_EQ(form.print(page, printer, QStringLiteral("7")), QString());
    const QString second = printer.lastPdf();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
}

// Without a printer the desk is told where the print went, in a line that
// needs no answer; a print that stopped is told why, and nothing else.
TEST_F(TemplatePrinting, APrintToAFileSaysWhereItWent)
{
    // PrintTemplatePages is given a folder and not the fixture's printer, so the PDF-only setting
    // does not reach it and a default printer would receive the pages.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed: the pages go to it";
    const QString folder = dir.filePath(QStringLiteral("print"));
    ScriptedMessages messages;
    const TemplatePage page{TemplateReport::CheckInSheet, {{QStringLiteral("QRLabel16"), QStringLiteral("7")}}};
    EXPECT_TRUE(PrintTemplatePages({page}, clock, folder, QStringLiteral("7"), messages));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The notice must carry the full path of the file actually written, so the expected text is
    // built from the directory listing.
    ASSERT_EQ(messages.notices, QStringList{PrintedToPdfNotice(QDir(folder).filePath(files.front()))});
    EXPECT_TRUE(messages.notices.front().contains(files.front())) << qPrintable(messages.notices.front());
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));

    // Starts with empty lists again, so the notice of the successful print is not counted against
    // the failing one.
    messages = ScriptedMessages{};
    // QRLabel16 is a slot of the check-in sheet and unknown to the signed bill, which makes the
    // print stop with an error.
    const TemplatePage wrong{TemplateReport::SignedBill, {{QStringLiteral("QRLabel16"), QStringLiteral("7")}}};
    EXPECT_FALSE(PrintTemplatePages({wrong}, clock, folder, QStringLiteral("7"), messages));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.notices.isEmpty()) << qPrintable(messages.notices.join('|'));
}

// The first page is valid and the second is not. Pages therefore have to be checked before output
// starts, or a file with the first page would remain.
TEST_F(TemplatePrinting, AnUnknownSlotStopsTheActionBeforeAnythingIsPrinted)
{
    const TemplatePrint pages{{TemplateReport::SignedBill, {{QStringLiteral("QRLabel21"), QStringLiteral("￥1")}}},
                              {TemplateReport::SignedBill, {{QStringLiteral("QRLabel16"), QStringLiteral("1001")}}}};
    const QString error = form.print(pages, printer, QStringLiteral("1001"));
    // The error names the report by its layout name and the slot that was not found.
    EXPECT_EQ(error, QStringLiteral("打印失败：QuickRep4 没有 QRLabel16"));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("print"))).entryList(QDir::Files).isEmpty());
}

TEST_F(TemplatePrinting, AFolderThatCannotBeMadeIsReported)
{
    // A plain file stands where a folder of the same name is needed, so "blocked/print" cannot be
    // created on any platform.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TemplatePrinter blocked(clock, dir.filePath(QStringLiteral("blocked/print")));
    blocked.setPdfOnly(true);
    const QString error = form.print(TemplatePage{TemplateReport::Bill, {}}, blocked);
    EXPECT_TRUE(error.startsWith(QStringLiteral("打印失败："))) << qPrintable(error);
    // A failed print leaves no path behind that a caller could take for a finished file.
    EXPECT_TRUE(blocked.lastPdf().isEmpty());
}

namespace {

// Every slot of the report filled as a busy order would fill it.
TemplatePage sampleFilled(TemplateReport report)
{
    TemplatePage page{report, {}};
    // Three sample rows of differing length, the second with the longest amounts. The sums agree:
    // 16100 + 1234.75 + 0 + 200 gives the subtotal 17534.75.
    const QHash<Column, QStringList> rows{
        {Column::Room, {QStringLiteral("8101"), QStringLiteral("8102"), QStringLiteral("8215")}},
        {Column::RoomType, {QStringLiteral("标准间"), QStringLiteral("豪华套房"), QStringLiteral("钟点房")}},
        {Column::Price, {QStringLiteral("￥180元/天"), QStringLiteral("￥1288元/天"), QStringLiteral("￥30元/小时")}},
        {Column::CheckInTime,
         {QStringLiteral("2024-3-5     14:30:00"), QStringLiteral("2024-12-25     9:05:07"), QStringLiteral("2024-3-5     23:59:59")}},
        {Column::Time, {QStringLiteral("2天"), QStringLiteral("12.5天"), QStringLiteral("3小时")}},
        {Column::RoomCharge, {QStringLiteral("￥360"), QStringLiteral("￥16100"), QStringLiteral("￥90")}},
        {Column::Goods, {QStringLiteral("￥45.5"), QStringLiteral("￥1234.75"), QStringLiteral("￥0")}},
        {Column::Phone, {QStringLiteral("￥12"), QStringLiteral("￥0"), QStringLiteral("￥3.6")}},
        {Column::Damage, {QStringLiteral("￥0"), QStringLiteral("￥200"), QStringLiteral("￥0")}},
        {Column::Subtotal, {QStringLiteral("￥417.5"), QStringLiteral("￥17534.75"), QStringLiteral("￥93.6")}},
    };
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // A column for which rowSlots returns no names adds nothing.
        const QStringList names = rowSlots(report, it.key());
        // The three samples repeat down the table: the fourth row, r = 3, takes 3 % 3 = 0 and
        // shows room 8101 again.
        for (int r = 0; r < names.size(); ++r)
            page.slotTexts.insert(names[r], it.value()[r % it.value().size()]);
    }
    // Values outside the table, keyed by slot name for all reports together. They follow from the
    // sample rows: 417.5 + 17534.75 + 93.6 = 18045.85, and less the 1500 deposit 16545.85 remains
    // to be paid.
    const QHash<QString, QString> header{
        {QStringLiteral("QRLabel16"), QStringLiteral("100023")},
        {QStringLiteral("QRLabel25"), QStringLiteral("张经理")},
        {QStringLiteral("QRLabel17"), QStringLiteral("李明华")},
        {QStringLiteral("QRLabel19"), QStringLiteral(" ￥1500")},
        {QStringLiteral("QRLabel26"), QStringLiteral("2024-12-25       14:30:00")},
        {QStringLiteral("QRLabel89"), QStringLiteral("100023")},
        {QStringLiteral("QRLabel96"), QStringLiteral("王收银")},
        {QStringLiteral("QRLabel90"), QStringLiteral("李明华")},
        {QStringLiteral("QRLabel78"), QStringLiteral("2024-12-27       12:00:00")},
        {QStringLiteral("QRLabel43"), QStringLiteral("￥1500")},
        {QStringLiteral("QRLabel42"), QStringLiteral("补款：")},
        {QStringLiteral("QRLabel44"), QStringLiteral("￥16545.85")},
        {QStringLiteral("QRLabel177"), QStringLiteral("￥18045.85")},
        {QStringLiteral("QRLabel97"), QStringLiteral("2024-12-27       12:01:30")},
        {QStringLiteral("QRLabel191"), QStringLiteral("100023")},
        {QStringLiteral("QRLabel192"), QStringLiteral("李明华")},
        {QStringLiteral("QRLabel197"), QStringLiteral("某某市商贸有限公司")},
        {QStringLiteral("QRLabel199"), QStringLiteral("2024-12-25   14:30:00")},
        {QStringLiteral("QRLabel190"), QStringLiteral("张经理")},
        {QStringLiteral("QRLabel21"), QStringLiteral("￥18045.85")},
        {QStringLiteral("QRLabel20"), QStringLiteral("￥0")},
        {QStringLiteral("QRLabel333"), QStringLiteral("￥18045.85")},
        {QStringLiteral("QRLabel343"), QStringLiteral("2024-12-27   12:00:00")},
        {QStringLiteral("QRLabel345"), QStringLiteral("王收银")},
    };
    // Names the report does not have, or has as fixed text, are passed over.
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        if (const Item *item = findItem(report, it.key()); item && item->writable)
            page.slotTexts.insert(it.key(), it.value());
    return page;
}

} // namespace

// Draws each report with long values into an image and looks for dark pixels in the margin strip,
// which catches overflowing text wherever it comes from.
TEST(TemplateForm, FilledReportsStayInsideThePrintableArea)
{
    // Drawn at 192 dpi; HOTEL_TEMPLATE_PNG_DIR keeps the pictures, and the
    // same pages printed to PDF, to look at.
    constexpr double dpi = 192;
    // When the variable is unset the string is empty, and the test writes no files.
    const QString keep = qEnvironmentVariable("HOTEL_TEMPLATE_PNG_DIR");
    for (TemplateReport report : allReports()) {
        SCOPED_TRACE(qPrintable(layout(report).name));
        const TemplatePage sample = sampleFilled(report);
        TQRLabelForm form;
        for (auto it = sample.slotTexts.cbegin(); it != sample.slotTexts.cend(); ++it)
            ASSERT_TRUE(form.setSlot(report, it.key(), it.value())) << qPrintable(it.key());
        const double scale = dpi / 96;
        // At twice the layout's scale the image is 1588 × 802 pixels.
        QImage image((kSheet * scale).toSize(), QImage::Format_RGB32);
        // Fonts are sized in points, so the image must state its resolution, here 7559 dots per
        // metre. Otherwise the text would be drawn for another resolution than the positions and
        // its extent would prove nothing.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        // A new QImage holds undefined pixels, which could be counted as ink.
        image.fill(Qt::white);
        QPainter painter(&image);
        form.render(report, painter, QRectF(QPointF(0, 0), kSheet * scale));
        painter.end();
        if (!keep.isEmpty()) {
            image.save(QDir(keep).filePath(layout(report).name + QStringLiteral(".png")));
            const FixedClock clock(QDateTime(QDate(2024, 12, 27), QTime(12, 1, 30)));
            TemplatePrinter printer(clock, keep);
            printer.setPdfOnly(true);
            // Printing starts the form afresh and fills it from the sample again. That is harmless
            // here, because the image has already been drawn.
            EXPECT_EQ(form.print(sample, printer, QStringLiteral("100023")), QString());
        }

        // 9.6 × 2 = 19.2 is cut to 19 pixels, so on the right the strip begins at x = 1588 - 19 =
        // 1569.
        const int margin = int(kMargin * scale);
        int inked = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Pixels lighter than this are treated as paper, which leaves out the faint edges
                // of smoothed glyphs.
                if (qGray(image.pixel(x, y)) > 160)
                    continue;
                ++inked;
                if (x < margin || y < margin || x >= image.width() - margin || y >= image.height() - margin)
                    ++outside;
            }
        // Without this a report that draws nothing would pass, having no ink outside either.
        EXPECT_GT(inked, 0);
        EXPECT_EQ(outside, 0);
    }
}

// Ties the paper rectangle used by the layout tests to the one a real QPrinter yields: its corner
// must be at minus the margin in both directions.
TEST(TemplatePrinterPage, TheSheetStartsOutsideTheMarginsOfThePrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The page has to be set up first, since both the margins and paperRect are read from the
    // printer afterwards.
    ASSERT_TRUE(TemplatePrinter::preparePage(printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 2.54, 0.01);
    EXPECT_NEAR(margins.top(), 2.54, 0.01);
    EXPECT_NEAR(margins.right(), 2.54, 0.01);
    EXPECT_NEAR(margins.bottom(), 2.54, 0.01);
    // The painter's origin is the printable corner; the sheet lies 2.54 mm
    // up and to the left of it, so the margins shift nothing (Qt keeps the
    // margins in whole points: 0.1 mm of slack).
    const double dots = printer.resolution() / 25.4;
    const QRectF paper = TemplatePrinter::paperRect(printer);
    EXPECT_NEAR(paper.left(), -2.54 * dots, 0.1 * dots);
    EXPECT_NEAR(paper.top(), -2.54 * dots, 0.1 * dots);
    // The slack for the size is half a point expressed in device dots, about 8 at 1200 dpi.
    EXPECT_NEAR(paper.width(), 210.06 * dots, 0.5 / 72 * printer.resolution());
    EXPECT_NEAR(paper.height(), 106.06 * dots, 0.5 / 72 * printer.resolution());
}
