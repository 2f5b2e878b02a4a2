/*
 * Drives the login window through a ShellFixture and checks what an attempt leaves behind:
 * messages, captions, rows in the login log dljl, the stored password and clock, and the enabled
 * commands. A test adds operators to the fixture's database, then calls login() with a user, a
 * password and a path, the button or the Enter key. Scripted messages take the place of boxes:
 * shown and asked collect texts, answers supplies replies, so answers must be set before the call
 * and shown cleared before an exact comparison.
 */
#include "common/db/table.h"
#include "common/security/operator_password.h"
#include "common/text/text_formats.h"
#include "frontdesk/app/tests/shell_fixture.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace OperatorRoles;

namespace {

// Compared whole, so the mix of full-width and ASCII punctuation and the trailing space belong to
// the expected text.
const QString kClockQuestion = QStringLiteral(
    "系统管理员,您好!Tolvane酒店宾馆管理系统的时间与操作系统当前时间有误，可能是人为改动操作系统时间所致。"
    "是否更新Tolvane酒店管理系统时间为当前操作系统时间? ");

// The path is part of a case because the same refusal ends in four spaces when it comes from the
// button and in none when it comes from Enter.
struct RefusalCase {
    const char *user;
    const char *password;
    LoginPath path;
    const char *message;
};

} // namespace

TEST(FrontDeskLogin, RefusalsShowTheirMessageAndChangeNothing)
{
    // The name with quotes must be looked up as plain text. If it became part of the SQL
    // condition, a row would match and the unknown-user message would not come.
    const RefusalCase cases[] = {
        {"nobody", "pw", LoginPath::Button, "数据库中无此用户!    "},
        {"nobody", "pw", LoginPath::EnterKey, "数据库中无此用户!"},
        {"Admin", "pw", LoginPath::Button, "数据库中无此用户!    "},   // exact match only
        {"admin' OR '1'='1", "pw", LoginPath::Button, "数据库中无此用户!    "},
        {"admin", "wrong", LoginPath::Button, "密码不正确,请重新输入!    "},
        {"admin", "wrong", LoginPath::EnterKey, "密码不正确,请重新输入!"},
        {"admin", "", LoginPath::EnterKey, "密码不正确,请重新输入!"},
    };
    // One fixture serves all cases, so a side effect of an early refusal would also upset the
    // later cases and the two checks after the loop.
    ShellFixture f;
    f.addOperator("admin", "管理者", "pw", kSystemAdmin);
    for (const RefusalCase &c : cases) {
        f.messages.shown.clear();
        EXPECT_FALSE(f.login(c.user, c.password, c.path)) << c.user;
        EXPECT_EQ(f.messages.shown, QStringList{QString::fromUtf8(c.message)}) << c.user;
        EXPECT_TRUE(f.loginWindow->isVisible());
        // The typed user name has to survive the refusal.
        EXPECT_EQ(f.loginWindow->findChild<QLineEdit *>("Edit1")->text(), QString::fromUtf8(c.user));
    }
    EXPECT_EQ(f.loginRows(), 0);
    // No login has succeeded in this fixture, so the role caption still holds its starting text.
    EXPECT_EQ(f.captions.role(), "权限");
}

TEST(FrontDeskLogin, GoodLoginOpensTheMainWindowForTheOperator)
{
    ShellFixture f;
    f.addOperator("wang", "王小二", "secret", kOperator);
    ASSERT_TRUE(f.login("wang", "secret", LoginPath::Button));
    EXPECT_TRUE(f.messages.shown.isEmpty());
    EXPECT_FALSE(f.loginWindow->isVisible());
    EXPECT_EQ(f.captions.operatorCaption(), "王小二    ");
    EXPECT_EQ(f.captions.role(), "操作员");
    // Literal values: the fixture's clock stands at 9:30 on 2026-12-17, and the hour is written
    // without a leading zero.
    EXPECT_EQ(f.captions.date(), "2026-12-17");
    EXPECT_EQ(f.captions.time(), "9:30:00");

    Table log(f.db.session(), "dljl");
    log.open();
    // The fields below are read from the one expected row, so any other count ends the test here.
    ASSERT_EQ(log.count(), 1);
    EXPECT_EQ(log.text("登录日期"), "2026-12-17");
    EXPECT_EQ(log.text("登录时间"), "9:30:00");
    EXPECT_EQ(log.text("登录名"), "王小二    ");   // shorter than eight: the whole caption
    // Rights follow the role's flags: an operator cannot run the audit.
    EXPECT_TRUE(f.main->command("actCheckIn")->isEnabled());
    EXPECT_FALSE(f.main->command("actBusinessAudit")->isEnabled());
}

TEST(FrontDeskLogin, LongNamesAreStampedWithTheirFirstEightCharacters)
{
    ShellFixture f;
    // Ten characters, of which the log keeps eight. The three-character name in the test above,
    // with its four spaces, makes seven and is kept whole.
    f.addOperator("long", "欧阳大山小河流水人家", "pw", kManager);
    ASSERT_TRUE(f.login("long", "pw", LoginPath::EnterKey));
    EXPECT_EQ(f.db.session().scalar("SELECT \"登录名\" FROM dljl").toString(), "欧阳大山小河流水");
}

TEST(FrontDeskLogin, ClearPasswordFromOlderDataStillLogsIn)
{
    ShellFixture f;
    // Called with explicit flags, addOperator stores the password text as given, here in clear.
    f.addOperator("old", "老员工", "1234", kOperator, *DefaultFlags(kOperator));
    // The wrong password begins with the right one, so a comparison of the first characters alone
    // would let it in.
    EXPECT_FALSE(f.login("old", "12345", LoginPath::Button));
    EXPECT_TRUE(f.login("old", "1234", LoginPath::Button));
}

TEST(FrontDeskLogin, AnAccountWithoutAPasswordNeverLogsIn)
{
    struct Case {
        const char *user;
        const char *typed;
        LoginPath path;
        const char *message;
    };
    // The typed password is empty too. A bare comparison of stored and typed text would find them
    // equal, so a missing password has to be refused before any comparison counts.
    const Case cases[] = {
        {"blank", "", LoginPath::Button, "密码不正确,请重新输入!    "},
        {"blank", "", LoginPath::EnterKey, "密码不正确,请重新输入!"},
        {"null", "", LoginPath::Button, "密码不正确,请重新输入!    "},
        {"null", "", LoginPath::EnterKey, "密码不正确,请重新输入!"},
    };
    ShellFixture f;
    f.addOperator("blank", "空密码", "", kSystemAdmin, *DefaultFlags(kSystemAdmin));
    f.addOperator("null", "无密码", "", kSystemAdmin, *DefaultFlags(kSystemAdmin));
    // Turns the empty text into NULL, so the two users cover both ways a password can be missing.
    f.db.session().exec("UPDATE czyglk SET \"密码\" = NULL WHERE \"用户名\" = 'null'");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        f.messages.shown.clear();
        EXPECT_FALSE(f.login(c.user, c.typed, c.path));
        EXPECT_EQ(f.messages.shown, QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(f.loginRows(), 0);
}

TEST(FrontDeskLogin, AnOlderStoredPasswordIsHashedAtTheFirstGoodLogin)
{
    struct Case {
        const char *name;
        QString stored;   // the password is "1234"
    };
    // An argon2id string carries its own cost settings, here m=8, t=1, p=1. That lets the check
    // verify the password and still see that the hash is weaker than the current settings.
    const Case cases[] = {
        {"clear text", QStringLiteral("1234")},
        {"weaker hash", QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$lbItqqhJhKH6TzXJsXRhEQ$p9pwI6UdEYe9vIXxZdm0AXmsyyDjTUsRahxGKJ0lJbc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, since both add the same user name.
        ShellFixture f;
        f.addOperator("old", "老员工", c.stored, kOperator, *DefaultFlags(kOperator));
        // Queries the column anew at each call, so it reports what the database holds at that
        // moment.
        const auto stored = [&f] {
            return f.db.session().scalar("SELECT \"密码\" FROM czyglk WHERE \"用户名\" = 'old'").toString();
        };
        EXPECT_FALSE(f.login("old", "12345", LoginPath::Button));
        EXPECT_EQ(stored(), c.stored);   // a refused login changes nothing

        ASSERT_TRUE(f.login("old", "1234", LoginPath::Button));
        const QString hashed = stored();
        EXPECT_TRUE(IsHashedPassword(hashed));
        EXPECT_FALSE(PasswordNeedsRehash(hashed));
        // Guards against hashing the wrong text: a hash made from the old stored value would pass
        // the two checks above but not match the typed password.
        EXPECT_TRUE(VerifyOperatorPassword(hashed, "1234"));

        f.main->command("actRelogin")->trigger();
        ASSERT_TRUE(f.login("old", "1234", LoginPath::EnterKey));
        // Equal text proves that nothing was hashed again, because a new argon2 hash gets a new
        // salt and so reads differently.
        EXPECT_EQ(stored(), hashed);   // a current hash is kept
    }
}

TEST(FrontDeskLogin, ThePasswordBoxShowsAsterisksAndTakesWhatTheSetupAllows)
{
    ShellFixture f;
    f.loginWindow->show();
    auto *box = f.loginWindow->findChild<QLineEdit *>("Edit2");
    QTest::keyClicks(box, "abc");
    EXPECT_EQ(box->text(), "abc");
    EXPECT_EQ(box->displayText(), "***");

    box->clear();
    // One key more than the limit: the extra character is dropped and the length stops at the
    // maximum.
    QTest::keyClicks(box, QString(kMaxPasswordLength + 1, QLatin1Char('x')));
    EXPECT_EQ(box->text().size(), kMaxPasswordLength);
}

TEST(FrontDeskLogin, ReloginReplacesCaptionsAndRights)
{
    ShellFixture f;
    f.addOperator("admin", "管理者", "pw", kSystemAdmin);
    f.addOperator("none", "无权限", "pw", kWaiter);
    ASSERT_TRUE(f.login("admin", "pw", LoginPath::Button));
    EXPECT_TRUE(f.main->command("actBusinessAudit")->isEnabled());
    ASSERT_TRUE(f.login("none", "pw", LoginPath::Button));   // every flag clear still logs in
    EXPECT_EQ(f.captions.operatorCaption(), "无权限    ");
    EXPECT_EQ(f.captions.role(), "服务员");
    // The administrator had this right a moment ago; a login that merely added rights would leave
    // it on.
    EXPECT_FALSE(f.main->command("actBusinessAudit")->isEnabled());
    EXPECT_FALSE(f.main->command("actCheckIn")->isEnabled());
    // No flag governs logging in again, so an operator without rights can still give the desk to
    // someone else.
    EXPECT_TRUE(f.main->command("actRelogin")->isEnabled());
    EXPECT_EQ(f.loginRows(), 2);
}

// "总台核销" follows each login's role; a role with no say keeps the last one.
TEST(FrontDeskLogin, TheTillWriteOffSettingFollowsTheLoginsRole)
{
    ShellFixture f;
    f.addOperator("op", "操作甲", "pw", kOperator);
    f.addOperator("boss", "经理乙", "pw", kManager);
    f.addOperator("admin", "管理丙", "pw", kSystemAdmin);
    f.addOperator("maid", "服务丁", "pw", kWaiter);
    EXPECT_TRUE(f.context.tillWriteOff) << "on at start";
    const struct {
        const char *user;
        // The order matters: the waiter comes once after false and once after true, and keeps
        // both. The manager and the administrator switch the setting off, the operator switches it
        // on.
        bool expected;
    } logins[] = {{"boss", false}, {"maid", false}, {"op", true}, {"maid", true}, {"admin", false}, {"op", true}};
    for (const auto &l : logins) {
        SCOPED_TRACE(l.user);
        ASSERT_TRUE(f.login(l.user, "pw", LoginPath::Button));
        EXPECT_EQ(f.context.tillWriteOff, l.expected);
    }
}

namespace {

// Expected outcome of one login while the stored clock is ahead. An answer of 0 marks a case in
// which no question is expected.
struct ClockCase {
    const char *name;
    QString role;
    LoginPath path;
    int answer;                  // to the administrator's question
    QStringList shown;
    bool asked;
    bool storedClockReset;
};

} // namespace

TEST(FrontDeskLogin, StoredClockAheadOfTheComputerClock)
{
    const QString useAdmin = QStringLiteral("请使用系统管理员账号登录!        ");
    const ClockCase cases[] = {
        {"operator by button", kOperator, LoginPath::Button, 0, {useAdmin}, false, false},
        {"operator by Enter", kOperator, LoginPath::EnterKey, 0, {}, false, false},
        {"manager by button", kManager, LoginPath::Button, 0, {useAdmin}, false, false},
        {"cleaner by button", kCleaner, LoginPath::Button, 0, {useAdmin}, false, false},
        {"waiter passes", kWaiter, LoginPath::Button, 0, {}, false, false},
        {"admin says yes", kSystemAdmin, LoginPath::Button, MessageService::kYes, {}, true, true},
        {"admin says no", kSystemAdmin, LoginPath::EnterKey, MessageService::kNo, {}, true, false},
    };
    // The fixture's clock stands at 9:30 on the 17th, so this is 22.5 hours ahead.
    const QDateTime ahead = TextFormats::naiveDateTime(QDate(2026, 12, 18), QTime(8, 0, 0));
    for (const ClockCase &c : cases) {
        ShellFixture f;
        // All flags are clear, so the differences between the cases come from the role and the
        // path, not from rights.
        f.addOperator("u", "某人", "pw", c.role, Flags{});
        f.settings->writeSystemTime(ahead);
        f.messages.answers = {c.answer};
        EXPECT_TRUE(f.login("u", "pw", c.path)) << c.name;   // the login goes on in every case
        EXPECT_EQ(f.messages.shown, c.shown) << c.name;
        EXPECT_EQ(f.messages.asked, c.asked ? QStringList{kClockQuestion} : QStringList{}) << c.name;
        EXPECT_EQ(f.settings->read().systemTime, c.storedClockReset ? f.clock.now() : ahead) << c.name;
    }
}

TEST(FrontDeskLogin, StoredClockBehindAsksNothing)
{
    ShellFixture f;
    f.addOperator("admin", "管理者", "pw", kSystemAdmin);
    // One second behind is the nearest case on the quiet side, tried with the one role that would
    // be asked.
    f.settings->writeSystemTime(f.clock.now().addSecs(-1));
    ASSERT_TRUE(f.login("admin", "pw", LoginPath::Button));
    EXPECT_TRUE(f.messages.asked.isEmpty());
    EXPECT_TRUE(f.messages.shown.isEmpty());
}

TEST(FrontDeskLogin, ALoginThatFailsHalfWayLeavesTheMainWindowClosed)
{
    ShellFixture f;
    f.addOperator("admin", "管理者", "pw", kSystemAdmin);
    ASSERT_TRUE(f.login("admin", "pw", LoginPath::Button));
    f.addOperator("wang", "王小二", "pw", kOperator);
    f.db.session().exec("DROP TABLE dljl");   // the login log cannot be written

    f.main->command("actRelogin")->trigger();
    // Drops earlier texts so that the single message counted below belongs to the failed login.
    f.messages.shown.clear();
    EXPECT_FALSE(f.login("wang", "pw", LoginPath::Button));
    ASSERT_EQ(f.messages.shown.size(), 1);
    EXPECT_FALSE(f.main->isVisible());
    EXPECT_FALSE(f.main->isEnabled());
    EXPECT_TRUE(f.loginWindow->isVisible());
    EXPECT_EQ(f.captions.operatorCaption(), "管理者    ");   // the previous login's captions stay
    EXPECT_EQ(f.captions.role(), "系统管理员");
}

TEST(FrontDeskLogin, WithoutAServerNothingOpens)
{
    ShellFixture f;
    f.context.server = nullptr;
    // No operator exists here, yet the expected message is about the connection, so that check has
    // to come before the user lookup.
    EXPECT_FALSE(f.login("admin", "pw", LoginPath::Button));
    EXPECT_EQ(f.messages.shown, QStringList{kNotConnected});
    EXPECT_FALSE(f.main->isVisible());
}
