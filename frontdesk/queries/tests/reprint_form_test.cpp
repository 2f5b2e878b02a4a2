/*
 * Runs the two reprint windows against a test database and checks what the desk sees and gets. The
 * fixture's constructor stores bills and check-in records; a test queues its answers, calls open()
 * for one window and reprint() to fill it in and confirm. The outcome is read from three places:
 * the texts collected by the scripted messages, the PDF files in a temporary folder, and the rows
 * of bdyjlk. One fixture serves the passes of a loop inside a test, so leftovers that would upset
 * a later count are cleared between them.
 */
#include "frontdesk/queries/reprint_form.h"

#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/ui/grid_print.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

namespace {

using Doc = ReprintDocument;

// One room line of a bill, as texts for tfzk. The members only point at their characters, so
// whatever they point at has to live until addBill has stored the line.
struct BillLine {
    const char *room;
    const char *length;
    const char *charge;
    const char *goods;
    const char *phone;
    const char *due;
};

// Settled bills (ywdzk, tfzk) and check-in records (rzjl) of earlier stays;
// the desk's captions name another operator than the one who settled or
// checked in.
//   30001 现金: bill of 101, stored prepayment 500; records 101 and 102
//   30002 信用卡: bill of 102, stored prepayment 100; record of 103
//   30003 签单 东方公司: bill of 104, 300 due, 100 paid; record of 104
//   30004 转账: bill and record
//   30005 / 30006 / 30007: five, two and eight rooms 80x / 90x / 70x, 现金
//   30008 信用卡: bill of 106 without 合计预收款
class ReprintFormTest : public ::testing::Test, public DeskFormContext, protected FormDriver {
protected:
    // The driver is given a way to fetch the form, not the form itself: none exists yet, and
    // open() puts a new one in its place each time.
    ReprintFormTest() : FormDriver([this] { return form.get(); })
    {
        // The charges add up to the amount due, 360 + 20 + 5 = 385. Against 500 prepaid that
        // leaves 115 to give back, which the print test looks for as ￥-115.
        addBill(30001, "现金", {{"101", "2", "360", "20", "5", "385"}}, {{"应收金额", "385"}, {"合计预收款", "500"}});
        addBill(30002, "信用卡", {{"102", "1", "180", "0", "0", "180"}}, {{"应收金额", "180"}, {"合计预收款", "100"}});
        // A signed bill counts 实收金额 instead of a prepayment: 300 due less 100 paid leaves the 200
        // expected on its pages.
        addBill(30003, "签单", {{"104", "3", "300", "0", "0", "300"}}, {{"应收金额", "300"}, {"实收金额", "100"}});
        addBill(30004, "转账", {{"105", "1", "180", "0", "0", "180"}}, {{"应收金额", "180"}});
        addBill(30008, "信用卡", {{"106", "1", "180", "0", "0", "180"}}, {{"应收金额", "180"}});
        addRecords(30001, "现金", {"101", "102"});
        addRecords(30002, "信用卡", {"103"});
        addRecords(30003, "签单", {"104"});
        addRecords(30004, "转账", {"105"});
        const struct {
            qint64 order;
            int rooms;
            int first;
        } big[] = {{30005, 5, 801}, {30006, 2, 901}, {30007, 8, 701}};
        for (const auto &b : big) {
            std::vector<BillLine> lines;
            std::vector<QString> rooms;
            for (int i = 0; i < b.rooms; ++i) {
                // BillLine keeps a bare pointer, so roomNames holds the bytes of each number.
                // Growing the vector moves the QByteArray objects but not the character data they
                // own, so pointers taken in earlier passes stay valid.
                roomNames.push_back(QString::number(b.first + i).toUtf8());
                lines.push_back({roomNames.back().constData(), "1", "180", "0", "0", "180"});
                rooms.push_back(QString::number(b.first + i));
            }
            addBill(b.order, "现金", lines, {{"应收金额", 180 * b.rooms}, {"合计预收款", 180 * b.rooms}});
            addRecords(b.order, "现金", rooms);
        }
    }

    void addBill(qint64 order, const QString &payment, const std::vector<BillLine> &lines, const RowValues &values)
    {
        int place = 0;
        for (const BillLine &l : lines)
            AddRow(db.session(), "tfzk",
                   {{"业务单编号", order}, {"客人姓名", "韩梅梅"}, {"付款方式", payment}, {"房间号", l.room},
                    {"开房价", "180"}, {"计费方式", "天"}, {"在住时间", l.length}, {"房费", l.charge},
                    {"房间消费商品价", l.goods}, {"电话费", l.phone}, {"房间设施损坏赔偿", "0"}, {"应收款", l.due},
                    {"打印位置", ++place}});
        RowValues bill = {{"业务单编号", order}, {"付款方式", payment}, {"结算日期", "2026-12-16"},
                          {"结算时间", "11:00:00"}, {"结算操作员", "退房员小张"}};
        bill.insert(bill.end(), values.begin(), values.end());
        AddRow(db.session(), "ywdzk", bill);
    }

    // Stores one rzjl row per room. The guest is 李雷 here and 韩梅梅 on the bills, under the same
    // order numbers, so a window that took the name from the other table would ask the wrong
    // question.
    void addRecords(qint64 order, const QString &payment, const std::vector<QString> &rooms)
    {
        int place = 0;
        for (const QString &room : rooms)
            AddRow(db.session(), "rzjl",
                   {{"业务单编号", order}, {"客人姓名", "李雷"}, {"付款方式", payment}, {"预收款", "500"},
                    {"签单单位", payment == "签单" ? "东方公司" : " "}, {"开房操作员", "开房员小王"},
                    {"开房日期", "2026-12-15"}, {"开房时间", "14:00:00"}, {"所开房间号", room},
                    {"房间类型", "标准间"}, {"开房价", "180"}, {"计费方式", "天"}, {"打印位置", ++place}});
    }

    // Replaces the form by a new one of the wanted kind. The PDF folder is set before anything can
    // be confirmed, so that the files land where pdfFiles() looks.
    void open(Doc document)
    {
        if (document == Doc::Bill)
            form = std::make_unique<TForm33>(db.session(), context);
        else
            form = std::make_unique<TForm34>(db.session(), context);
        form->setPdfFolder(pdfs.path());
        form->show();
    }

    // Fills in the window and presses confirm. The tests check the results as soon as this
    // returns, so the answer to the question has to be queued before the call.
    void reprint(qint64 order, const QString &reason = {})
    {
        form->numberBox()->setValue(int(order));
        // Null and empty differ: without a second argument the reason is null and the text on show
        // stays, while another string, even an empty one, replaces it.
        if (!reason.isNull()) {
            form->reasonList()->lineEdit()->selectAll();
            form->reasonList()->lineEdit()->insert(reason);
        }
        click("ConfirmButton");
    }

    QStringList pdfFiles() const
    {
        // QDir::Time alone lists the newest file first. Reversed turns that round, so index 0 is
        // the earlier print, as FiveRoomsThenTwoInOneOpening needs.
        return QDir(pdfs.path()).entryList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed);
    }
    // Each page's text runs, trimmed, one per entry.
    QList<QStringList> pdfPages(const QString &name) const
    {
        QFile file(QDir(pdfs.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QList<QStringList> pages;
        for (const QString &page : pdfPageTexts(file.readAll())) {
            QStringList lines;
            for (const QString &line : page.split('\n'))
                lines << line.trimmed();
            pages << lines;
        }
        return pages;
    }
    // Rows of the reprint log with their columns parted by '|'. Cutting off the first field turns
    // 5|2026-12-17|9:30:00|… into 2026-12-17|9:30:00|…, so expected rows need not know the ID.
    QStringList logRows()
    {
        QStringList rows;
        for (const QString &row : TableRowsAsText(db.session(), "bdyjlk"))
            rows << row.section('|', 1);   // without the ID
        return rows;
    }

    std::vector<QByteArray> roomNames;
    QTemporaryDir pdfs;
    // Declared last and so destroyed first: the window goes before the PDF folder is removed and
    // before the base classes it was built on.
    std::unique_ptr<ReprintForm> form;
};

// Answers Yes after the captions have moved on, as when the person waits
// at the question.
struct WaitingAnswer : ScriptedMessages {
    explicit WaitingAnswer(StatusCaptions &captions) : captions(captions) {}
    // The captions change before the answer is returned, so code that reads them after the
    // question sees the new day, while a copy taken earlier still holds the old one. The base call
    // is made for its record in `asked`; its own return value is dropped.
    int question(const QString &text) override
    {
        captions.setDate("2026-12-18");
        captions.setTime("0:00:05");
        ScriptedMessages::question(text);
        return kYes;
    }
    StatusCaptions &captions;
};

QString billQuestion(qint64 order, const char *guest)
{
    return QStringLiteral("是否确定补打印客人结账单?    业务单编号: %1  客人姓名: %2").arg(order).arg(QString::fromUtf8(guest));
}

QString sheetQuestion(qint64 order, const char *guest)
{
    return QStringLiteral("是否确定补打印客人入住单?    业务单编号: %1  客人姓名: %2").arg(order).arg(QString::fromUtf8(guest));
}

} // namespace

TEST_F(ReprintFormTest, ShowSetsTheNumberAndTheReason)
{
    const struct {
        const char *name;
        Doc document;
        const char *objectName;
        const char *caption;
        const char *numberLabel;
        QStringList reasons;
    } cases[] = {
        {"bill", Doc::Bill, "Form33", "结账单补打印", "请输入需补打印的结账单单号:", {"客人需要补打印", "内部需要补打印"}},
        {"sheet", Doc::CheckInSheet, "Form34", "入住单补打印", "请输入需补打印的入住单单号:",
         {"客人遗失补打印", "内部需要补打印"}},
    };
    // Unset, this is empty and no picture is taken. The folder it names has to exist, since save()
    // does not create one.
    const QString shots = qEnvironmentVariable("HOTEL_SCREENSHOT_DIR");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.document);
        EXPECT_EQ(form->objectName(), c.objectName);
        EXPECT_EQ(form->windowTitle(), c.caption);
        QStringList labels;
        for (const QLabel *label : form->findChildren<QLabel *>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(c.numberLabel));
        EXPECT_TRUE(labels.contains("补打印原由:"));
        EXPECT_EQ(child<QPushButton>("ConfirmButton")->text(), "    确  定  &Y");
        EXPECT_EQ(child<QPushButton>("CloseButton")->text(), "取消返回 &C ");
        QSpinBox *number = form->numberBox();
        EXPECT_EQ(number->minimum(), std::numeric_limits<int>::min());
        EXPECT_EQ(number->maximum(), std::numeric_limits<int>::max());
        QComboBox *reason = form->reasonList();
        EXPECT_TRUE(reason->isEditable());
        QStringList items;
        for (int i = 0; i < reason->count(); ++i)
            items << reason->itemText(i);
        EXPECT_EQ(items, c.reasons);

        // Whatever the last opening left, the next one starts afresh.
        for (int opening = 0; opening < 2; ++opening) {
            // The first pass sees the values of the first show(); it then overwrites them, closes
            // and shows again, so that the second pass checks the reset. The loop ends on a
            // further show(), so a picture taken below has the starting values again.
            EXPECT_EQ(number->value(), 30000);
            EXPECT_EQ(reason->currentText(), c.reasons.front());
            number->setValue(30001);
            reason->lineEdit()->setText("随便写的");
            form->close();
            form->show();
        }
        if (!shots.isEmpty()) {
            QApplication::processEvents();
            form->grab().save(QDir(shots).filePath(form->objectName() + QStringLiteral(".png")));
        }
    }
}

// The number the form opens on is chosen whole, at every opening: the
// number typed replaces it.
TEST_F(ReprintFormTest, ANumberTypedAsTheFormOpensReplacesTheFirstOne)
{
    for (Doc document : {Doc::Bill, Doc::CheckInSheet}) {
        open(document);
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(form->objectName().toStdString() + " opening " + std::to_string(opening));
            form->activateWindow();
            // Key clicks below go to the focus widget, and there is none to rely on until the
            // window is active, so the test stops here if that fails.
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            ASSERT_EQ(QApplication::focusWidget(), form->numberBox());
            // The box holds 30000 at this point. Typing 30125 gives exactly 30125 only if that
            // text is selected; with a bare cursor the old digits would stay beside the new ones.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30125"));
            EXPECT_EQ(form->numberBox()->value(), 30125);
            form->close();
            form->show();
        }
        // The inner loop ends with the window shown again, so it is closed before the other window
        // opens and has to become the active one.
        form->close();
    }
}

// Each printing action is one PDF, read back page by page, and the desk is
// told where it went. A bill or sheet that cannot be printed as stored is
// refused by name before the question.
TEST_F(ReprintFormTest, PrintsByPaymentWayFromTheStoredRows)
{
    const QString loadSheets = ReprintMessage::kLoadSignedSheets + "30003";
    const struct {
        const char *name;
        Doc document;
        qint64 order;
        QString question;     // null: none asked
        QStringList told;     // messages shown; for a refusal, what its one message names
        int pages;            // 0: no PDF at all
        QStringList shown;    // on every page
        QStringList notShown;
        QStringList perPage;  // one text per page, in page order
    } cases[] = {
        {"cash bill", Doc::Bill, 30001, billQuestion(30001, "韩梅梅"), {}, 1,
         {"大酒店  旅 客 退 房 结 账 单", "30001", "韩梅梅", "退房员小张", "101", "￥180元/天", "2天", "￥360", "￥20", "￥5",
          "￥385", "￥500", "退款：", "￥-115"},
         {"前台操作员甲乙丙"}, {}},
        {"credit card bill", Doc::Bill, 30002, billQuestion(30002, "韩梅梅"), {}, 1,
         {"30002", "退房员小张", "102", "￥100", "补款：", "￥80"}, {"前台操作员甲乙丙"}, {}},
        // Filled, it would print a prepayment of 0 and ask the whole bill again.
        {"bill without a stored prepayment", Doc::Bill, 30008, QString(), {"30008", "合计预收款"}, 0, {}, {}, {}},
        {"signed bill: three passes over the sheets", Doc::Bill, 30003, billQuestion(30003, "韩梅梅"), {loadSheets}, 3,
         {"3天", "￥300", "￥100", "￥200", "退房员小张"}, {"旅 客 退 房 结 账 单", "合计金额", "104"}, {}},
        {"bill of another payment way", Doc::Bill, 30004, QString(), {"30004", "转账", "结账单"}, 0, {}, {}, {}},
        {"cash sheet", Doc::CheckInSheet, 30001, sheetQuestion(30001, "李雷"), {}, 1,
         {"大酒店  旅 客 入 住 登 记 单", "30001", "李雷", "开房员小王", "￥500", "101", "102", "标准间", "￥180元/天"},
         {"前台操作员甲乙丙"}, {}},
        {"credit card sheet", Doc::CheckInSheet, 30002, sheetQuestion(30002, "李雷"), {}, 1, {"30002", "103"}, {},
         {}},
        {"signed sheet: three copies", Doc::CheckInSheet, 30003, sheetQuestion(30003, "李雷"), {}, 3,
         {"30003", "李雷", "东方公司", "开房员小王", "104", "￥180元/天"}, {"前台操作员甲乙丙"},
         {"第一联结账联", "第二联会计联", "第三联存根联"}},
        {"sheet of another payment way", Doc::CheckInSheet, 30004, QString(), {"30004", "转账", "入住单"}, 0, {}, {},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass expects one PDF or none and one log row or none, so the files, rows and
        // message lists of the pass before have to go first.
        for (const QString &file : pdfFiles())
            QFile::remove(QDir(pdfs.path()).filePath(file));
        db.session().exec("DELETE FROM bdyjlk");
        messages.shown.clear();
        messages.asked.clear();
        messages.notices.clear();
        messages.answers = {MessageService::kYes};
        open(c.document);
        reprint(c.order);
        EXPECT_TRUE(form->isVisible()) << "the form stays open";
        // A reprint that printed nothing is not logged.
        EXPECT_EQ(logRows().size(), c.pages ? 1 : 0);
        // For a refusal the single message is searched for the order number and the cause, and its
        // wording is otherwise free. For a printed document the question and the messages must
        // match exactly.
        if (c.question.isNull()) {
            EXPECT_TRUE(messages.asked.isEmpty()) << qPrintable(messages.asked.join('|'));
            ASSERT_EQ(messages.shown.size(), 1) << qPrintable(messages.shown.join('|'));
            for (const QString &named : c.told)
                EXPECT_TRUE(messages.shown.front().contains(named)) << qPrintable(messages.shown.front());
        } else {
            EXPECT_EQ(messages.asked, QStringList{c.question});
            EXPECT_EQ(messages.shown, c.told);
        }
        if (c.pages == 0) {
            EXPECT_TRUE(pdfFiles().isEmpty());
            EXPECT_TRUE(messages.notices.isEmpty()) << qPrintable(messages.notices.join('|'));
            continue;
        }
        ASSERT_EQ(pdfFiles().size(), 1);
        EXPECT_EQ(messages.notices, QStringList{PrintedToPdfNotice(QDir(pdfs.path()).filePath(pdfFiles().front()))});
        const QList<QStringList> pages = pdfPages(pdfFiles().front());
        // This has to be fatal, since perPage is indexed by page below: with three copy marks a
        // fourth page would read past the list.
        ASSERT_EQ(pages.size(), c.pages);
        for (int p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p);
            const QString joined = pages[p].join('|');
            for (const QString &shown : c.shown)
                EXPECT_TRUE(pages[p].contains(shown)) << qPrintable(shown) << " in " << qPrintable(joined);
            // Stricter than the check above: `shown` is compared with whole text runs, so 101 is
            // not found inside a longer number, whereas an absent text may not occur even as part
            // of a run.
            for (const QString &absent : c.notShown)
                EXPECT_FALSE(joined.contains(absent)) << qPrintable(absent);
            if (!c.perPage.isEmpty()) {
                // The copy mark runs down the right edge, one character a line.
                QString compact = pages[p].join(QString());
                // With the blanks gone, characters printed as 第, 一, 联 read as 第一联 again. Looking
                // up the mark by page number also checks the order of the copies.
                compact.remove(QRegularExpression(QStringLiteral("\\s")));
                EXPECT_TRUE(compact.contains(c.perPage[p])) << qPrintable(compact);
            }
        }
    }
}

// The patterns fix the number of blanks between date and time: where seven are asked for, six or
// eight do not match. The stored values also differ from the desk's 2026-12-17 and 9:30:00, so
// printing the current captions would fail.
TEST_F(ReprintFormTest, SettlementAndCheckInTimesComeFromTheStoredRows)
{
    const struct {
        const char *name;
        Doc document;
        qint64 order;
        QRegularExpression time;
    } cases[] = {
        {"bill: 7 blanks", Doc::Bill, 30001, QRegularExpression("2026-12-16 {7}11:00:00")},
        {"signed bill: 3 blanks", Doc::Bill, 30003, QRegularExpression("2026-12-16 {3}11:00:00")},
        {"sheet: 5 blanks", Doc::CheckInSheet, 30001, QRegularExpression("2026-12-15 {5}14:00:00")},
        {"triple sheet: 3 blanks", Doc::CheckInSheet, 30003, QRegularExpression("2026-12-15 {3}14:00:00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &file : pdfFiles())
            QFile::remove(QDir(pdfs.path()).filePath(file));
        messages.answers = {MessageService::kYes};
        open(c.document);
        reprint(c.order);
        ASSERT_EQ(pdfFiles().size(), 1);
        // The runs are joined by line breaks, which the blanks in the pattern do not match, so
        // date and time have to stand in one run.
        const QString first = pdfPages(pdfFiles().front()).front().join('\n');
        EXPECT_TRUE(first.contains(c.time)) << qPrintable(first);
    }
}

// Both prints come from the same window object, so room lines left over from the larger document
// would show up in the smaller one.
TEST_F(ReprintFormTest, FiveRoomsThenTwoInOneOpening)
{
    for (Doc document : {Doc::Bill, Doc::CheckInSheet}) {
        SCOPED_TRACE(document == Doc::Bill ? "bill" : "sheet");
        for (const QString &file : pdfFiles())
            QFile::remove(QDir(pdfs.path()).filePath(file));
        messages.answers = {MessageService::kYes, MessageService::kYes};
        open(document);
        reprint(30005);
        reprint(30006);
        const QStringList files = pdfFiles();
        ASSERT_EQ(files.size(), 2);
        const QStringList first = pdfPages(files[0]).front();
        const QStringList second = pdfPages(files[1]).front();
        // The rate is printed once per room line, so counting it counts the rooms.
        EXPECT_EQ(first.count("￥180元/天"), 5);
        EXPECT_EQ(second.count("￥180元/天"), 2);
        for (const char *room : {"901", "902"})
            EXPECT_TRUE(second.contains(room)) << room;
        for (const char *room : {"801", "802", "803", "804", "805"})
            EXPECT_FALSE(second.contains(room)) << room;
    }
}

// Order 30007 has eight rooms in both tables, one above the limit. The queued Yes stays unused
// because the refusal comes before the question. Files and log rows are not cleared between
// passes, as neither pass may leave any.
TEST_F(ReprintFormTest, MoreThanSevenRoomsPrintNothing)
{
    for (Doc document : {Doc::Bill, Doc::CheckInSheet}) {
        SCOPED_TRACE(document == Doc::Bill ? "bill" : "sheet");
        messages.shown.clear();
        messages.asked.clear();
        messages.answers = {MessageService::kYes};
        open(document);
        reprint(30007);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown.front().contains("7")) << qPrintable(messages.shown.front());
        EXPECT_TRUE(messages.asked.isEmpty());
        EXPECT_TRUE(pdfFiles().isEmpty());
        EXPECT_TRUE(logRows().isEmpty());
    }
}

TEST_F(ReprintFormTest, EachReprintIsLoggedWithTheReasonAsTyped)
{
    messages.answers = {MessageService::kYes, MessageService::kYes, MessageService::kYes};
    open(Doc::Bill);
    reprint(30001);
    // Leading, inner and trailing blanks belong to the reason and have to reach the log untrimmed.
    reprint(30001, " 客人 要求再打一份 ");
    open(Doc::CheckInSheet);
    reprint(30003);
    // The triple-sheet copies are new sheets: nothing to load first.
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));
    // The fourth field is the operator in the desk's captions, not 退房员小张 or 开房员小王 from the stored
    // rows. The first and third rows carry the preset reason of their window, as reprint() typed
    // none.
    EXPECT_EQ(logRows(), (QStringList{
                             "2026-12-17|9:30:00|结账单|前台操作员甲乙丙|30001|客人需要补打印|NULL",
                             "2026-12-17|9:30:00|结账单|前台操作员甲乙丙|30001| 客人 要求再打一份 |NULL",
                             "2026-12-17|9:30:00|入住单|前台操作员甲乙丙|30003|客人遗失补打印|NULL",
                         }));
    EXPECT_EQ(pdfFiles().size(), 3);
}

TEST_F(ReprintFormTest, TheLogTakesTheCaptionsAfterTheQuestion)
{
    WaitingAnswer waiting(captions);
    context.messages = &waiting;
    for (Doc document : {Doc::Bill, Doc::CheckInSheet}) {
        SCOPED_TRACE(document == Doc::Bill ? "bill" : "sheet");
        db.session().exec("DELETE FROM bdyjlk");
        // Put back for each pass, because the question in the pass before moved the captions on to
        // the next day.
        captions.setDate("2026-12-17");
        captions.setTime("23:59:50");
        open(document);
        reprint(30001);
        EXPECT_EQ(waiting.asked.size(), 1);
        waiting.asked.clear();
        const QStringList rows = logRows();
        ASSERT_EQ(rows.size(), 1);
        // The click comes ten seconds before midnight and the answer five seconds after it; the
        // row must have the later day and time.
        EXPECT_TRUE(rows.front().startsWith("2026-12-18|0:00:05|")) << qPrintable(rows.front());
    }
}

// Two ways to end without a print. Answering No leaves a question and no message; an unknown
// number leaves a message and no question. 30000, the number the window opens on, belongs to no
// bill, and 29999 has no check-in record.
TEST_F(ReprintFormTest, NoAndNotFoundPrintAndWriteNothing)
{
    const struct {
        const char *name;
        Doc document;
        qint64 order;
        QStringList asked;
        QStringList shown;
    } cases[] = {
        {"bill, No", Doc::Bill, 30001, {billQuestion(30001, "韩梅梅")}, {}},
        {"sheet, No", Doc::CheckInSheet, 30001, {sheetQuestion(30001, "李雷")}, {}},
        {"bill not settled", Doc::Bill, 30000, {}, {"在已结算业务单库中无此业务单编号客人,请重新输入!"}},
        {"sheet without records", Doc::CheckInSheet, 29999, {}, {"在入住记录中无此业务单编号客人,请重新输入!"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        messages.asked.clear();
        messages.answers = {MessageService::kNo};
        open(c.document);
        reprint(c.order);
        EXPECT_EQ(messages.asked, c.asked);
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_TRUE(pdfFiles().isEmpty());
        EXPECT_TRUE(logRows().isEmpty());
        EXPECT_TRUE(form->isVisible());
    }
}

// Inserts into bdyjlk are made to fail while the steps before them work. Both PDFs must therefore
// exist although no row was written, with one message for each reprint.
TEST_F(ReprintFormTest, AFailedLogIsReportedAfterPrinting)
{
    FailEvery(db, "bdyjlk", "INSERT");
    messages.answers = {MessageService::kYes, MessageService::kYes};
    open(Doc::Bill);
    reprint(30001);
    open(Doc::CheckInSheet);
    reprint(30001);
    EXPECT_EQ(messages.shown, (QStringList{"补打印记录写入失败,本次补打印未能记录!", "补打印记录写入失败,本次补打印未能记录!"}));
    EXPECT_EQ(pdfFiles().size(), 2);
    EXPECT_TRUE(logRows().isEmpty());
}
