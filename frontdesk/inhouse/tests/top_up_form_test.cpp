/*
 * Drives the top-up form through its widgets against a test database and checks what it displays,
 * asks, stores and prints. The fixture seeds the orders first, then builds the form with a
 * temporary PDF folder and a callback that counts board reloads. A test shows the form with a
 * chosen current order, enters an amount, queues the answers to the coming questions and clicks
 * confirm. It then compares the recorded messages, the table contents, the form's visibility and
 * the reload count. The answers have to be queued before the click, because the questions come up
 * while it is being handled.
 */
#include "frontdesk/inhouse/top_up_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/amount_box.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/inhouse/in_house_messages.h"
#include "frontdesk/stay/stay_values.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

namespace {

// Three in-house orders, two of them under the same guest name, and one
// signed-bill order that cannot be topped up.
class TopUpForm : public ::testing::Test, public DeskFormContext, protected FormDriver {
protected:
    // Base classes are constructed before members, so `form` does not exist yet at this point. The
    // lambda reads it at each call instead of keeping a pointer taken too early.
    TopUpForm() : FormDriver([this] { return form.get(); })
    {
        addOrder(2001, "王五", StayValue::kCash, "300", {"101", "102"}, "110101199001011234");
        addOrder(2002, "赵六", StayValue::kSigned, "0", {"201"}, "110101199202021234");
        addOrder(2003, "王五", StayValue::kCreditCard, "150.5", {"301"}, "530101198803031234");
        // The ledger agrees with the seeded prepayments: 300 for order 2001 plus 150.5 for 2003
        // gives 450.5, and the signed-bill order adds 0.
        AddRow(db.session(), "dqxjk", {{"类别", "入住收款"}, {"原现金数", "0"}, {"收支现金数", "450.5"},
                                       {"当前现金", "450.5"}});
        form = std::make_unique<TForm14>(context);
        form->setPdfFolder(pdfs.path());
        form->setBoardReload([this] { ++reloads; });
    }

    // Writes one zzkrk row for the order and, per room, the same stay to both krrzk and rzjl. The
    // full prepayment is repeated on each row, not divided among the rooms: order 2001 has 300 on
    // both 101 and 102.
    void addOrder(qint64 order, const QString &guest, const QString &way, const char *prepayment,
                  const QStringList &rooms, const QString &idNumber)
    {
        AddRow(db.session(), "zzkrk", {{"业务单编号", order}, {"客人姓名", guest}, {"付款方式", way},
                                       {"预收款", prepayment}, {"证件类型", "身份证"}, {"证件号码", idNumber},
                                       {"地址", "北京路1号"}, {"当前房费", "120"}});
        for (const QString &room : rooms) {
            const RowValues stay = {{"业务单编号", order},   {"所开房间号", room},     {"客人姓名", guest},
                                    {"付款方式", way},       {"预收款", prepayment},  {"房间类型", "标准间"},
                                    {"开房价", "120"},       {"计费方式", "天"},      {"开房日期", "2026-12-16"},
                                    {"开房时间", "14:00:00"}};
            AddRow(db.session(), "krrzk", stay);
            AddRow(db.session(), "rzjl", stay);
        }
    }

    // The current order has to be set before showing, because the form picks its selection as it
    // is shown. An order number of 0 stands for no order chosen in the main window.
    void showWith(qint64 current)
    {
        form->setCurrentOrder([current] { return current; });
        form->show();
    }
    TileGrid *tiles() { return child<TileGrid>("TopUpOrderTiles"); }
    QString field(const char *name) { return child<QLineEdit>(name)->text(); }
    // The amount must be parseable, since the result is dereferenced unchecked. The default remark
    // is a null QString, which leaves the field's own text untouched; an empty but non-null string
    // would be typed in.
    void enter(const char *amount, const QString &remark = {})
    {
        ShowAmount(child<QDoubleSpinBox>("TopUpAmount"), *Amount::parse(amount));
        if (!remark.isNull())
            type("TopUpRemark", remark);
    }
    // A table name cannot be a bound value, so it is put into the SQL text while the order number
    // is bound. The query reads one value, which suits orders with a single row in the table asked
    // for, such as 2003.
    Amount prepayment(const char *table, qint64 order)
    {
        return Amount::fromVariant(db.session().scalar(
            QStringLiteral("SELECT \"预收款\" FROM %1 WHERE \"业务单编号\" = ?").arg(QLatin1String(table)), {order}));
    }
    int count(const char *table)
    {
        return db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Keeps the row contents of five tables as text, so comparing two snapshots also catches a
    // changed value where the row counts stay equal.
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const QString &t : QStringList{"zzkrk", "krrzk", "rzjl", "dqxjk", "xfjlk"})
            rows[t] = TableRowsAsText(db.session(), t);
        return rows;
    }
    QStringList pdfFiles() { return QDir(pdfs.path()).entryList({"*.pdf"}); }

    // Members are destroyed in reverse order, so declaring the folder and the counter before the
    // form keeps both alive until the form is gone.
    QTemporaryDir pdfs;
    int reloads = 0;
    std::unique_ptr<TForm14> form;
};

TEST_F(TopUpForm, SelectsTheMainWindowsOrderByNumberNotByName)
{
    struct Case {
        const char *name;
        qint64 current;
        qint64 selected;
        const char *idNumber;
        const char *prepayment;
    };
    // Orders 2001 and 2003 share the name 王五, so the ID number and prepayment tell which of them
    // was really loaded. With no usable current order, 0 or the unlisted 2002, the selection falls
    // back to 2001.
    const std::vector<Case> cases = {
        {"the second guest of the same name", 2003, 2003, "530101198803031234", "150.5"},
        {"the first guest of that name", 2001, 2001, "110101199001011234", "300"},
        {"none in the main window: the first tile", 0, 2001, "110101199001011234", "300"},
        {"a signed-bill order is not listed", 2002, 2001, "110101199001011234", "300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Showing a widget that is already visible does nothing, so it is hidden first to make
        // each case go through a real show.
        form->hide();
        showWith(c.current);
        EXPECT_EQ(form->selectedOrder(), c.selected);
        EXPECT_EQ(field("OrderField"), QString::number(c.selected));
        EXPECT_EQ(field("GuestField"), "王五");
        EXPECT_EQ(field("IdNumberField"), c.idNumber);
        EXPECT_EQ(field("PrepaymentField"), c.prepayment);
        EXPECT_EQ(field("RoomChargeField"), "120");
    }
    ASSERT_EQ(tiles()->count(), 2);
    EXPECT_EQ(tiles()->captionFor(0), "王五\n2001");
    EXPECT_EQ(tiles()->captionFor(1), "王五\n2003");
    EXPECT_EQ(child<QGroupBox>("TopUpOrderList")->title(), "          在住客人列表    请选择续费客人");
    // The remark field starts with a single blank, not empty, and the amount starts at zero;
    // confirming is possible all the same.
    EXPECT_EQ(field("TopUpRemark"), " ");
    EXPECT_EQ(AmountIn(child<QDoubleSpinBox>("TopUpAmount")), Amount());
    EXPECT_TRUE(child<QPushButton>("ConfirmTopUpButton")->isEnabled());
}

TEST_F(TopUpForm, WithoutAnOrderListedNothingCanBeConfirmed)
{
    // Leaves just the signed-bill order 2002, which the form does not list.
    db.session().exec("DELETE FROM zzkrk WHERE \"付款方式\" <> '签单'");
    showWith(2001);
    EXPECT_EQ(tiles()->count(), 0);
    EXPECT_FALSE(child<QPushButton>("ConfirmTopUpButton")->isEnabled());
    const auto before = snapshot();
    // The button is disabled, so confirm() is called directly to exercise its own check. It
    // reports the missing order before asking anything.
    form->confirm();
    EXPECT_EQ(messages.shown, QStringList{TopUpMessage::kNoOrder});
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TopUpForm, AsksAndTopsUpThenClosesWhateverThePrintAnswer)
{
    struct Case {
        const char *name;
        // Used up in order: the first answer is for the top-up question, the second for the print
        // question.
        std::deque<int> answers;
        bool stored;
        bool open;        // still shown after confirm
        int pdfs;
    };
    const std::vector<Case> cases = {
        {"no to the question: nothing, the form stays", {MessageService::kNo}, false, true, 0},
        {"no to the print: stored, closed, nothing printed", {MessageService::kYes, MessageService::kNo}, true,
         false, 0},
        {"yes to the print: the new sheet", {MessageService::kYes, MessageService::kYes}, true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and a stored top-up leaves 350.5 behind. Putting 150.5
        // back on the three tables and emptying xfjlk gives each case the same start. Ledger rows
        // do accumulate, but nothing here reads them.
        db.session().exec("DELETE FROM xfjlk");
        db.session().exec("UPDATE krrzk SET \"预收款\" = 150.5 WHERE \"业务单编号\" = 2003");
        db.session().exec("UPDATE zzkrk SET \"预收款\" = 150.5 WHERE \"业务单编号\" = 2003");
        db.session().exec("UPDATE rzjl SET \"预收款\" = 150.5 WHERE \"业务单编号\" = 2003");
        for (const QString &pdf : pdfFiles())
            QFile::remove(QDir(pdfs.path()).filePath(pdf));
        messages = ScriptedMessages();
        reloads = 0;
        showWith(2003);
        enter("200", "续住两天");
        messages.answers = c.answers;
        click("ConfirmTopUpButton");

        QStringList asked = {"确定客人  王五  续 费  200  元?"};
        // The print question follows a stored top-up, so refusing the first question leaves a
        // single entry.
        if (c.stored)
            asked << TopUpMessage::kDone;
        EXPECT_EQ(messages.asked, asked);
        EXPECT_EQ(messages.shown, c.pdfs ? QStringList{InHouseMessage::kReturnOldSheet} : QStringList{});
        // 150.5 + 200 = 350.5 when stored, otherwise the starting value.
        const Amount expected = *Amount::parse(c.stored ? "350.5" : "150.5");
        EXPECT_EQ(prepayment("zzkrk", 2003), expected);
        EXPECT_EQ(prepayment("krrzk", 2003), expected);
        EXPECT_EQ(prepayment("rzjl", 2003), expected);
        // The other order under the same guest name must not move.
        EXPECT_EQ(prepayment("zzkrk", 2001), Amount::fromInt(300));
        EXPECT_EQ(count("xfjlk"), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(db.session().scalar("SELECT \"备注\" FROM xfjlk").toString(), "续住两天");
        }
        EXPECT_EQ(form->isVisible(), c.open);
        EXPECT_EQ(reloads, c.open ? 0 : 1);
        ASSERT_EQ(pdfFiles().size(), size_t(c.pdfs));
        if (c.pdfs) {
            QFile file(QDir(pdfs.path()).filePath(pdfFiles().front()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QStringList pages = pdfPageTexts(file.readAll());
            ASSERT_EQ(pages.size(), 1);
            QStringList lines;
            // Lines are trimmed so that the list lookups below match a whole line, whatever
            // padding the page layout adds.
            for (const QString &line : pages.front().split('\n'))
                lines << line.trimmed();
            EXPECT_TRUE(lines.contains("2003")) << qPrintable(pages.front());
            EXPECT_TRUE(lines.contains("￥350.5")) << qPrintable(pages.front());
            // Searches the whole page as a substring, so the old prepayment may not appear even
            // inside a longer line.
            EXPECT_FALSE(pages.front().contains("150.5")) << qPrintable(pages.front());
        }
    }
}

TEST_F(TopUpForm, TheRemarkLeftAsShownIsStoredAsOneBlank)
{
    showWith(2001);
    // No remark is passed, so the blank that the form put there is what gets stored. A zero amount
    // still makes a record.
    enter("0");
    messages.answers = {MessageService::kYes, MessageService::kNo};
    click("ConfirmTopUpButton");
    EXPECT_EQ(db.session().scalar("SELECT \"备注\" FROM xfjlk").toString(), " ");
    EXPECT_EQ(Amount::fromVariant(db.session().scalar("SELECT \"续费金额\" FROM xfjlk")), Amount());
    EXPECT_EQ(messages.asked.front(), "确定客人  王五  续 费  0  元?");
}

TEST_F(TopUpForm, AFailedTopUpIsReportedAndTheFormStaysOpen)
{
    // The ledger insert fails, so the prepayments must come back as they were too. One answer is
    // enough, since the print question is not reached.
    FailEvery(db, "dqxjk", "INSERT");
    showWith(2001);
    enter("-50");
    const auto before = snapshot();
    messages.answers = {MessageService::kYes};
    click("ConfirmTopUpButton");
    EXPECT_EQ(messages.asked, QStringList{"确定客人  王五  续 费  -50  元?"});
    EXPECT_EQ(messages.shown, QStringList{TopUpMessage::kFailed});
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(reloads, 0);
}

// The server may have saved the top-up when the connection went at its
// commit: the form closes as after a top-up, so one more click cannot take
// the same money again, and the board shows what the server holds.
TEST_F(TopUpForm, AConnectionLostAtCommitClosesTheForm)
{
    if (!LoseConnectionAtCommit(db, "xfjlk"))
        GTEST_SKIP() << "a server connection only";
    showWith(2001);
    enter("200");
    messages.answers = {MessageService::kYes};
    click("ConfirmTopUpButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_EQ(messages.asked, QStringList{"确定客人  王五  续 费  200  元?"}) << "no print question";
    EXPECT_FALSE(form->isVisible());
    // A lower bound, not an exact count: what matters is that the board was reloaded at all.
    EXPECT_GE(reloads, 1);
    EXPECT_EQ(count("xfjlk"), 0) << "the server rolled it back";
}

TEST_F(TopUpForm, ARemarkWithANulIsRefusedByName)
{
    showWith(2001);
    // The NUL is appended as a QChar because one inside the literal could be taken for its end.
    enter("50", QStringLiteral("现金") + QChar(0));
    const auto before = snapshot();
    messages.answers = {MessageService::kYes};
    click("ConfirmTopUpButton");
    EXPECT_EQ(messages.shown, QStringList{"“备注”中含有空字符 (U+0000)，不能保存"});
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
