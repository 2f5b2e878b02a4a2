/*
 * Drives the hand-in and handover forms through their fields and buttons, then checks the
 * messages, whether the form is still visible, and the rows in the logs and the ledger. The
 * fixture seeds two operators and a till of 1500; the database, captions and message list come
 * from DeskFormContext. The refusal tests run several cases on one open form and compare the
 * tables with a snapshot taken before the first click. The last test puts both forms through a
 * connection lost at commit.
 */
#include "frontdesk/cashdesk/hand_in_form.h"
#include "frontdesk/cashdesk/handover_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/security/operator_password.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture object for each TEST_F, so the constructor's seeding runs before each
// test body.
class CashDeskFormsTest : public ::testing::Test, public DeskFormContext {
protected:
    CashDeskFormsTest()
    {
        // The caption has trailing blanks while the name stored for boss has none. The handover
        // log is expected to hold the caption with its blanks, and the callback to receive the
        // name without them.
        captions.setOperatorCaption("李经理    ");
        captions.setRole(OperatorRoles::kManager);
        addOperator("boss", "李经理", "boss-pw", OperatorRoles::kManager);
        addOperator("op", "钱操作", "op-pw", OperatorRoles::kOperator);
        // This entry makes the opening balance 1500, the figure the handover form shows and the
        // hand-in is subtracted from.
        PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromInt(1500), std::nullopt,
                      {"2026-12-17", "9:00:00", "李经理    "});
    }
    void addOperator(const QString &user, const QString &name, const QString &password, const QString &role)
    {
        // The table gets the hash while the tests type the plain password, so a successful sign-in
        // has to go through the hash.
        AddRow(db.session(), "czyglk",
               {{"用户名", user}, {"姓名", name}, {"密码", HashOperatorPassword(password)}, {"权限", role}});
    }
    QStringList logAndLedger()
    {
        // Both logs and the ledger go into one list, so a single comparison also catches a
        // half-done booking, such as a log row without its ledger row.
        return TableRowsAsText(db.session(), "jjb") + TableRowsAsText(db.session(), "jkjl")
            + TableRowsAsText(db.session(), "dqxjk");
    }
    void saveShot(QWidget &form, const QString &name)
    {
        // Pictures are written only when the variable names a folder; unset or empty, the helper
        // does nothing.
        const QString folder = qEnvironmentVariable("HOTEL_TEST_SHOTS");
        if (!folder.isEmpty())
            form.grab().save(QDir(folder).filePath(name));
    }
};

// What a person typed is still there, and a typed password shows only as
// asterisks.
void expectKept(const FormDriver &form, const QString &remark, const QString &user, const QString &password)
{
    EXPECT_EQ(form.child<QLineEdit>("RemarkEdit")->text(), remark);
    EXPECT_EQ(form.child<QLineEdit>("UserEdit")->text(), user);
    QLineEdit *box = form.child<QLineEdit>("PasswordEdit");
    EXPECT_EQ(box->text(), password);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    // One asterisk for each character, so "op-pw" must show as five; an empty password expects an
    // empty display.
    EXPECT_EQ(box->displayText(), QString(password.size(), QLatin1Char('*')));
}

} // namespace

// Two refusals in a row on one open form. After each, the typed values are still there, the
// callback has not run and the tables match the snapshot, so the user can correct one field and
// click again.
TEST_F(CashDeskFormsTest, HandoverStopsKeepTheFormAndItsValues)
{
    struct Case {
        const char *label;
        QString user;
        QString password;
        QString message;
    };
    // "boss-pw" is a valid password, but for the other user, so the second case fails unless the
    // password is checked against the user named.
    const std::vector<Case> cases{
        {"unknown user", "nobody", "op-pw", "数据库中无此用户!"},
        {"wrong password", "op", "boss-pw", "密码不正确,请重新输入!"},
    };
    TForm19 form(context);
    int calls = 0;
    form.setTakenOver([&](const SigningOperator &) { ++calls; });
    form.show();
    const FormDriver driver([&] { return &form; });
    EXPECT_EQ(driver.child<QLabel>("CashLabel")->text(), "1500");
    expectKept(driver, "正常!", "", "");
    const QStringList before = logAndLedger();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        driver.type("RemarkEdit", "抽屉里有两张旧钞");
        driver.type("UserEdit", c.user);
        driver.type("PasswordEdit", c.password);
        driver.click("TakeOverButton");
        // last() must not be called on an empty list, so a missing message ends the test here.
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last(), c.message);
        EXPECT_TRUE(form.isVisible());
        expectKept(driver, "抽屉里有两张旧钞", c.user, c.password);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(logAndLedger(), before);
    }
    saveShot(form, "form19.png");
}

// The balance moves while the form is open. The first click may only refresh the figure from 1500
// to 1700; the second click books 1700.
TEST_F(CashDeskFormsTest, HandoverShowsANewPostingBeforeTakingOver)
{
    TForm19 form(context);
    std::vector<SigningOperator> incoming;
    // No message count equals -1, so the comparison further down fails if the callback never ran.
    int messagesAtCall = -1;
    form.setTakenOver([&](const SigningOperator &op) {
        incoming.push_back(op);
        messagesAtCall = int(messages.shown.size());
    });
    form.show();
    const FormDriver driver([&] { return &form; });
    ASSERT_EQ(form.shownBalance(), Amount::fromInt(1500));

    // Another desk takes money while the form is open.
    PostCashEntry(*db.openSession(), FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(200), std::nullopt,
                  {"2026-12-17", "9:31:00", "孙前台    "});
    // User and password are typed only once: the refused first click has to leave them in place
    // for the second one to succeed.
    driver.type("UserEdit", "op");
    driver.type("PasswordEdit", "op-pw");
    driver.click("TakeOverButton");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(incoming.empty());
    EXPECT_EQ(driver.child<QLabel>("CashLabel")->text(), "1700");
    EXPECT_EQ(messages.shown.last(), CashDeskMessage::kBalanceChanged + "1700");
    EXPECT_TRUE(TableRowsAsText(db.session(), "jjb").isEmpty());

    driver.click("TakeOverButton");
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming.front().userName, "op");
    EXPECT_EQ(incoming.front().name, "钱操作");
    EXPECT_EQ(incoming.front().role, OperatorRoles::kOperator);
    // The success message comes before the desk switches operator.
    EXPECT_EQ(messagesAtCall, int(messages.shown.size()));
    EXPECT_EQ(messages.shown.last(), CashDeskMessage::kHandedOver + "钱操作");

    Table log(db.session(), "jjb");
    log.open();
    ASSERT_EQ(log.count(), 1);
    // The log must hold the refreshed sum, not the 1500 the form opened with.
    EXPECT_EQ(log.amount("实交现金数"), Amount::fromInt(1700));
    EXPECT_EQ(log.text("交班人员"), "李经理    ");
}

// The user boss has the same name as the operator caption, so this hands the shift to the person
// already on duty. It must still give one log row and one callback.
TEST_F(CashDeskFormsTest, HandoverToTheCurrentOperatorIsRecorded)
{
    TForm19 form(context);
    int calls = 0;
    form.setTakenOver([&](const SigningOperator &op) {
        ++calls;
        EXPECT_EQ(op.name, "李经理");
    });
    form.show();
    const FormDriver driver([&] { return &form; });
    driver.type("UserEdit", "boss");
    driver.type("PasswordEdit", "boss-pw");
    driver.click("TakeOverButton");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TableRowsAsText(db.session(), "jjb").size(), 1);

    // Shown again, the form starts afresh.
    form.show();
    // show() on a closed form sends a show event that is not spontaneous, so the standard remark
    // returns and the sign-in fields are empty.
    expectKept(driver, "正常!", "", "");
}

// Each refusal leaves the amount and the other fields as typed and books nothing. In the first
// case op signs with the right password and is still refused, because the receiver has to be a
// manager.
TEST_F(CashDeskFormsTest, HandInStopsKeepTheFormAndItsValues)
{
    struct Case {
        const char *label;
        QString amount;
        QString user;
        QString password;
        QString message;
    };
    const std::vector<Case> cases{
        {"receiver not a manager", "1000", "op", "op-pw", CashDeskMessage::kReceiverNotManager},
        {"wrong password", "1000", "boss", "op-pw", CashDeskMessage::kWrongPassword},
        {"unknown user", "1000", "nobody", "boss-pw", CashDeskMessage::kNoSuchUser},
        {"nothing to hand in", "0", "boss", "boss-pw", CashDeskMessage::kBadAmount},
        // Who is to receive it is told first.
        {"unknown user, nothing to hand in", "0", "nobody", "boss-pw", CashDeskMessage::kNoSuchUser},
    };
    TForm20 form(context);
    form.show();
    const FormDriver driver([&] { return &form; });
    QDoubleSpinBox *amount = driver.child<QDoubleSpinBox>("AmountBox");
    EXPECT_EQ(amount->value(), 0.0);
    EXPECT_EQ(amount->decimals(), 2);
    EXPECT_EQ(amount->text(), "¥0.00");
    expectKept(driver, "", "", "");
    const QStringList before = logAndLedger();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        amount->setValue(c.amount.toDouble());
        driver.type("RemarkEdit", "月中缴款");
        driver.type("UserEdit", c.user);
        driver.type("PasswordEdit", c.password);
        driver.click("HandInButton");
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last(), c.message);
        EXPECT_TRUE(form.isVisible());
        // Comparing doubles exactly works here because 0 and 1000 are whole numbers, which a
        // double holds exactly.
        EXPECT_EQ(amount->value(), c.amount.toDouble());
        expectKept(driver, "月中缴款", c.user, c.password);
        EXPECT_EQ(logAndLedger(), before);
    }
    saveShot(form, "form20.png");
}

// The success path with a fraction: 1500 in the till less 1000.5 handed in leaves 499.5, the
// figure the message must end with.
TEST_F(CashDeskFormsTest, HandInTellsTheNewBalanceAndCloses)
{
    TForm20 form(context);
    form.show();
    const FormDriver driver([&] { return &form; });
    driver.child<QDoubleSpinBox>("AmountBox")->setValue(1000.5);
    // The box pads to two decimals, while the message and its 499.5 do not.
    EXPECT_EQ(driver.child<QDoubleSpinBox>("AmountBox")->text(), "¥1000.50");
    driver.type("UserEdit", "boss");
    driver.type("PasswordEdit", "boss-pw");
    driver.click("HandInButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(messages.shown.last(), CashDeskMessage::kHandedIn + "499.5");
    Table log(db.session(), "jkjl");
    log.open();
    ASSERT_EQ(log.count(), 1);
    EXPECT_EQ(log.amount("缴款金额"), Amount::parse("1000.5").value());
    // The log names the receiver by the name stored for the account, not by the user name "boss"
    // that was typed.
    EXPECT_EQ(log.text("收款人员"), "李经理");
}

// The server may have saved the hand-in or handover when the connection
// went at its commit: the form closes as after one, so one more click
// cannot book the same money again, and the desk keeps its operator.
TEST_F(CashDeskFormsTest, AConnectionLostAtCommitClosesTheForm)
{
    // Both post to the ledger.
    if (!LoseConnectionAtCommit(db, "dqxjk"))
        GTEST_SKIP() << "a server connection only";
    // The two forms are held as plain QWidgets, so one loop can run the same steps on both; the
    // opener does what differs.
    struct Case {
        const char *label;
        std::function<std::unique_ptr<QWidget>()> open;
        const char *button;
    };
    // The handover opener captures this counter by reference, so it has to outlive the cases.
    int takenOver = 0;
    const std::vector<Case> cases{
        {"hand-in",
         [&] {
             auto form = std::make_unique<TForm20>(context);
             form->show();
             // A zero would be refused as a bad amount, and the lost commit this test is about
             // would not be reached.
             form->findChild<QDoubleSpinBox *>("AmountBox")->setValue(1000);
             return form;
         },
         "HandInButton"},
        {"handover",
         [&] {
             auto form = std::make_unique<TForm19>(context);
             form->setTakenOver([&](const SigningOperator &) { ++takenOver; });
             form->show();
             return form;
         },
         "TakeOverButton"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        messages.shown.clear();
        const QStringList before = logAndLedger();
        std::unique_ptr<QWidget> form = c.open();
        const FormDriver driver([&] { return form.get(); });
        driver.type("UserEdit", "boss");
        driver.type("PasswordEdit", "boss-pw");
        driver.click(c.button);
        EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
        // The form closes although the rows turn out to be rolled back, since it cannot tell that
        // from a commit that was saved.
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(takenOver, 0);
        EXPECT_EQ(logAndLedger(), before) << "the server rolled it back";
    }
}
