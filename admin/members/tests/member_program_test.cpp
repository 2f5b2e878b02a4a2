/*
 * Starts the whole member program on a test database and works its login through the real widgets.
 * startProgram fills the context and then calls start(); logIn types a name and password and
 * judges success by whether the member window became visible. Messages go to a ScriptedMessages
 * object, so refusals can be compared as lists of text. The last test runs the event loop itself,
 * to see the exit button end it.
 */
#include "admin/members/member_program.h"
#include "admin/members/member_window.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A member program on a fresh database, started: the login shown, the
// member window hidden behind it.
class MemberProgramTest : public ::testing::Test {
protected:
    MemberProgramTest() { startProgram(); }

    // A program of its own for each start; the one before ends first.
    void startProgram()
    {
        // Without this reset, make_unique would build the new program while the old one still
        // existed, since the assignment destroys the old one last.
        program.reset();
        program = std::make_unique<MemberProgram>();
        // The context has to be complete before start(), which already shows the login.
        program->context().server = &db.session();
        program->context().clock = &clock;
        program->context().messages = &messages;
        program->start();
    }

    void addOperator(const QString &user, const QString &password, const QString &role)
    {
        // The table holds the hash, while the tests type the plain password; a plain text stored
        // here would not match what a login compares.
        AddRow(db.session(), "czyglk",
               {{"用户名", user}, {"姓名", user}, {"密码", HashOperatorPassword(password)}, {"权限", role}});
    }
    // Types into the login boxes and logs in by the button or by Enter.
    bool logIn(const QString &user, const QString &password, LoginPath path)
    {
        // The boxes and buttons are found by object name, so renaming one in the form makes these
        // lookups return null. Enter is sent to the password box, where a user would press it
        // after typing.
        TForm21 *login = program->loginWindow();
        login->findChild<QLineEdit *>("Edit1")->setText(user);
        auto *passwordBox = login->findChild<QLineEdit *>("Edit2");
        passwordBox->setText(password);
        if (path == LoginPath::Button)
            login->findChild<QPushButton *>("TeThemeButton2")->click();
        else
            QTest::keyClick(passwordBox, Qt::Key_Return);
        return program->memberWindow()->isVisible();
    }

    // The program holds pointers to the session, clock and messages. It is declared last so that
    // it is destroyed first, while these still exist.
    TestDatabase db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    std::unique_ptr<MemberProgram> program;
};

} // namespace

TEST_F(MemberProgramTest, StartsWithItsLoginInFrontOfTheHiddenMemberWindow)
{
    TForm21 *login = program->loginWindow();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->windowTitle(), "登录窗口");
    EXPECT_EQ(login->findChild<QLineEdit *>("Edit1")->text(), "admin");
    EXPECT_EQ(login->findChild<QLineEdit *>("Edit2")->text(), "");
    QStringList captions;
    for (const QLabel *label : login->findChildren<QLabel *>())
        captions << label->text();
    EXPECT_TRUE(captions.contains("用户名:    "));
    EXPECT_TRUE(captions.contains("密    码:     "));
    EXPECT_TRUE(captions.contains("系统管理员:   admin      "));

    MemberWindow *window = program->memberWindow();
    EXPECT_FALSE(window->isVisible());
    // Hidden is not enough: the window must be disabled too until a login succeeds, and the tests
    // below check the two separately.
    EXPECT_FALSE(window->isEnabled());
    EXPECT_EQ(window->windowTitle(), MemberWindow::kTitle);
}

TEST_F(MemberProgramTest, EveryRoleLogsIn)
{
    using namespace OperatorRoles;
    // The last role is a literal beside the four named constants; it must log in just as they do.
    const QString roles[] = {kSystemAdmin, kManager, kOperator, kCleaner, QStringLiteral("服务员")};
    for (const QString &role : roles) {
        SCOPED_TRACE(role.toStdString());
        // Each pass adds one operator, so the row count grows and the user names never repeat.
        const QString user = QStringLiteral("user%1").arg(db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt());
        addOperator(user, "pw", role);
        // A successful login hides the login window, so each role gets a newly started program.
        // The messages belong to the fixture and outlive it, which means a message from any
        // earlier role would show up here as well.
        startProgram();
        EXPECT_TRUE(logIn(user, "pw", LoginPath::Button));
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
        EXPECT_TRUE(program->memberWindow()->isEnabled());
        EXPECT_FALSE(program->loginWindow()->isVisible());
    }
    // The member program keeps no login log.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM dljl").toInt(), 0);
}

TEST_F(MemberProgramTest, RefusalsSayTheSameByButtonAndByEnter)
{
    addOperator("admin", "secret", OperatorRoles::kSystemAdmin);
    const struct {
        const char *user;
        const char *password;
        LoginPath path;
        const char *message;
    } cases[] = {
        {"nobody", "secret", LoginPath::Button, "数据库中无此用户!"},
        {"nobody", "secret", LoginPath::EnterKey, "数据库中无此用户!"},
        {"admin", "wrong", LoginPath::Button, "密码不正确,请重新输入!"},
        {"admin", "wrong", LoginPath::EnterKey, "密码不正确,请重新输入!"},
    };
    // The cases share one running program, so they also show that a refused login can be followed
    // by another attempt.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.path == LoginPath::Button ? " button" : " enter"));
        // Cleared for each case, so that the comparison sees just the one message of this attempt.
        messages.shown.clear();
        EXPECT_FALSE(logIn(c.user, c.password, c.path));
        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(program->loginWindow()->isVisible());
        EXPECT_FALSE(program->memberWindow()->isEnabled());
    }
    messages.shown.clear();
    EXPECT_TRUE(logIn("admin", "secret", LoginPath::EnterKey));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(MemberProgramTest, TheExitButtonEndsTheProgram)
{
    // The click waits in the event queue until exec() runs. Made directly, it would ask a loop to
    // end that had not started yet.
    QTimer::singleShot(0, [this] { program->loginWindow()->findChild<QPushButton *>("TeThemeButton1")->click(); });
    // Ends the loop with 1 when the button did not end the program.
    QTimer notEnded;
    notEnded.setSingleShot(true);
    QObject::connect(&notEnded, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    notEnded.start(3000);
    // exec() returns the code the loop was ended with, so 0 means the button ended it, and 1 means
    // the three seconds ran out first.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(program->loginWindow()->isVisible());
}
