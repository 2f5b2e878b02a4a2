/*
 * Plays a user at the approval window: fills its two boxes, confirms by button or by Enter, and
 * checks who is approved, which message is shown and whether the asking widget is enabled. The
 * fixture stores operators of several roles next to one shared form and one shared message
 * recorder. In each test ask() comes first, since it disables the asker and hands over the
 * callback that a later confirmation runs. Refusal, closing and a second request are each checked
 * for handing the asker back.
 */
#include "common/tests/support/form_driver.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/desk/supervisor_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace OperatorRoles;

namespace {

// The trailing spaces belong to the texts: the tests compare them whole with what was shown, so
// trimming one here fails its cases.
const char *const kNoSuchUser = "无此用户!    ";
const char *const kWrongPassword = "密码不正确,请重新输入!    ";
const char *const kNotSupervisor = "必须管理员或系统管理员才具备权限!    ";

enum class Path { Button, EnterInUser, EnterInPassword };

struct ConfirmCase {
    const char *name;
    const char *user;
    const char *password;
    Path path;
    const char *approvedName;   // nullptr: refused
    const char *message;
};

class SupervisorFormTest : public ::testing::Test {
protected:
    SupervisorFormTest()
    {
        // Each password differs, so "boss" with "pw2" tries a password that exists but is another
        // operator's.
        f.addOperator("boss", "李经理", "pw1", kManager);
        f.addOperator("admin", "系统", "pw2", kSystemAdmin);
        f.addOperator("desk", "王前台", "pw3", kOperator);
        f.addOperator("maid", "赵服务", "pw4", kWaiter);
        f.addOperator("clean", "钱保洁", "pw5", kCleaner);
        // Stored before passwords were hashed: still accepted, as at login.
        f.addOperator("old", "老经理", "plain", kManager, DefaultFlags(kManager).value());
    }

    void fill(const QString &user, const QString &password)
    {
        drive.type("Edit1", user);
        drive.type("Edit2", password);
    }
    void confirmBy(Path path)
    {
        if (path == Path::Button) {
            drive.click("TeThemeButton1");
            return;
        }
        // Sent straight to the box, so it needs no focus or active window. sendEvent() delivers
        // before it returns and does not take ownership, so the event may live on the stack and
        // the outcome can be checked at once.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(drive.child<QLineEdit>(path == Path::EnterInUser ? "Edit1" : "Edit2"), &enter);
    }

    // The order matters: the form is built from the fixture's context and must be destroyed before
    // it.
    ShellFixture f;
    TForm66 form{f.context};
    FormDriver drive{[this] { return &form; }};
};

} // namespace

TEST_F(SupervisorFormTest, OnlyManagersAndSystemAdministratorsApprove)
{
    const ConfirmCase cases[] = {
        {"manager by button", "boss", "pw1", Path::Button, "李经理", "权限确认完毕，请修改数据!    "},
        {"system admin by Enter", "admin", "pw2", Path::EnterInPassword, "系统", "权限确认完毕，请修改数据!    "},
        {"Enter in the user box", "admin", "pw2", Path::EnterInUser, "系统", "权限确认完毕，请修改数据!    "},
        {"clear stored password", "old", "plain", Path::Button, "老经理", "权限确认完毕，请修改数据!    "},
        {"operator", "desk", "pw3", Path::Button, nullptr, kNotSupervisor},
        {"waiter", "maid", "pw4", Path::EnterInPassword, nullptr, kNotSupervisor},
        {"cleaner", "clean", "pw5", Path::Button, nullptr, kNotSupervisor},
        {"wrong password", "boss", "pw2", Path::Button, nullptr, kWrongPassword},
        {"empty password", "boss", "", Path::EnterInPassword, nullptr, kWrongPassword},
        {"unknown user", "nobody", "pw1", Path::Button, nullptr, kNoSuchUser},
        {"user names match exactly", "Boss", "pw1", Path::Button, nullptr, kNoSuchUser},
    };
    for (const ConfirmCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all cases, and the whole list is compared below, so an earlier
        // case's message would fail this one.
        f.messages.shown.clear();
        QWidget asker;
        asker.show();
        QStringList approvals;
        form.ask(&asker, [&](const QString &name) {
            // The asker fills its panel while it is enabled again.
            EXPECT_TRUE(asker.isEnabled());
            approvals << name;
            return true;
        });
        EXPECT_FALSE(asker.isEnabled());
        fill(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        confirmBy(c.path);

        EXPECT_EQ(f.messages.shown, QStringList{QString::fromUtf8(c.message)});
        if (c.approvedName) {
            EXPECT_EQ(approvals, QStringList{QString::fromUtf8(c.approvedName)});
            EXPECT_FALSE(form.isVisible());
            EXPECT_TRUE(asker.isEnabled());
        } else {
            // Another try: the window stays, the asker waits.
            EXPECT_TRUE(approvals.isEmpty());
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(asker.isEnabled());
            // Ends the refused request before the local asker goes out of scope, and shows that
            // closing alone hands the asker back.
            form.close();
            EXPECT_TRUE(asker.isEnabled());
        }
    }
}

TEST_F(SupervisorFormTest, BackClosesWithoutApprovalAndEveryShowStartsEmpty)
{
    QWidget asker;
    asker.show();
    int approvals = 0;
    form.ask(&asker, [&](const QString &) { ++approvals; return true; });
    fill("boss", "pw1");
    // Valid entries are in the boxes at this point, so a button that confirmed instead of going
    // back would raise the count.
    drive.click("TeThemeButton2");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(drive.child<QLineEdit>("Edit2")->text(), "") << "no password stays in the hidden window";
    EXPECT_TRUE(asker.isEnabled());
    EXPECT_TRUE(f.messages.shown.isEmpty());

    form.ask(&asker, [&](const QString &) { ++approvals; return true; });
    EXPECT_EQ(drive.child<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(drive.child<QLineEdit>("Edit2")->text(), "");
    // The approval of an earlier, closed request does not carry over.
    confirmBy(Path::Button);
    // The boxes are empty, so nothing may be approved yet. Both callbacks raise the same counter,
    // so the 1 below also shows that the first request's callback did not run along with the
    // second's.
    EXPECT_EQ(approvals, 0);
    fill("boss", "pw1");
    confirmBy(Path::Button);
    EXPECT_EQ(approvals, 1);
}

TEST_F(SupervisorFormTest, TheApprovalGoesToTheFormThatAskedLast)
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    QStringList approved;
    // Both callbacks write to one list, so it tells which of them ran and how often.
    form.ask(&first, [&](const QString &) { approved << "first"; return true; });
    form.ask(&second, [&](const QString &) { approved << "second"; return true; });
    EXPECT_TRUE(first.isEnabled());   // handed back when the second asked
    EXPECT_FALSE(second.isEnabled());
    fill("admin", "pw2");
    confirmBy(Path::Button);
    EXPECT_EQ(approved, QStringList{"second"});
    EXPECT_TRUE(second.isEnabled());

    // One approval per request: confirming again after it closed approves nothing.
    form.show();
    // The entries are valid, but the form was shown without ask(), so no request is waiting for
    // them.
    fill("admin", "pw2");
    confirmBy(Path::Button);
    EXPECT_EQ(approved, QStringList{"second"});
}
