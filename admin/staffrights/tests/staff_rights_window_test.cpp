/*
 * Works the rights window and its login through their widgets, then compares the boxes and the
 * list on screen, the rows in czyglk and the messages shown. RightsWindowTest opens the window
 * directly over a database that already holds admin; tests insert further rows before open() so
 * that the window lists them. StaffRightsLoginTest starts the program with the window hidden until
 * the login lets somebody in. Shown messages pile up in one list, so a test either clears it
 * between steps or compares all of it. The initial-password dialog is modal, so its answer has to
 * be queued before the click that opens it.
 */
#include "admin/staffrights/initial_password_dialog.h"
#include "admin/staffrights/staff_accounts.h"
#include "admin/staffrights/staff_rights_login.h"
#include "admin/staffrights/staff_rights_window.h"
#include "admin/staffrights/tests/staff_fixture.h"

#include "common/clock.h"
#include "common/program_context.h"
#include "common/security/operator_password.h"
#include "common/tests/support/form_driver.h"
#include "common/ui/login_first_program.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace OperatorRoles;

namespace {

Flags allSet()
{
    Flags flags;
    flags.fill(true);
    return flags;
}

// The rights window over a fresh database, its accounts admin (系统管理员)
// and the ones a test adds.
class RightsWindowTest : public ::testing::Test {
protected:
    // The context holds plain pointers to the fixture's members and has to be filled before open()
    // passes it to the window.
    RightsWindowTest()
    {
        context.server = &f.db.session();
        context.clock = &clock;
        context.messages = &messages;
        context.captions = &captions;
        InsertOperatorRow(f.db.session(), "admin", "管理者", kSystemAdmin, allSet(), HashOperatorPassword("pw"));
    }

    // A second call reads everything from the database again, which shows whether a change was
    // really stored. The new window is built before the old one is destroyed.
    StaffRightsWindow &open()
    {
        window = std::make_unique<StaffRightsWindow>(context, SecretStore(f.secretsFile));
        window->show();
        return *window;
    }
    // Each box carries the column name of its flag as object name; the result is null when there
    // is none.
    QCheckBox *box(int flag) const { return window->findChild<QCheckBox *>(FlagColumn(flag)); }
    QTableWidget *grid() const { return window->findChild<QTableWidget *>("DBGrid1"); }
    QStringList listedUsers() const
    {
        QStringList users;
        for (int row = 0; row < grid()->rowCount(); ++row)
            users << grid()->item(row, 0)->text();
        return users;
    }
    // A user who is not listed gives row -1, and the check then fails. ASSERT leaves only this
    // helper, so the test itself runs on.
    void select(const QString &user)
    {
        grid()->setCurrentCell(int(listedUsers().indexOf(user)), 1);
        ASSERT_EQ(window->currentUser(), user);
    }
    QList<int> clearBoxes() const
    {
        QList<int> clear;
        for (int i = 1; i <= kFlagCount; ++i)
            if (!box(i)->isChecked())
                clear << i;
        return clear;
    }
    // Only fills the panel; nothing is added until AddButton is clicked.
    void fillAddPanel(const QString &user, const QString &name, const QString &role)
    {
        drive.type("UserNameEdit", user);
        drive.type("NameEdit", name);
        drive.child<QComboBox>("RoleBox")->setCurrentText(role);
    }

    StaffFixture f;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    StatusCaptions captions;
    ProgramContext context;
    // Declared after the context and the objects it points to, so it is destroyed before them.
    std::unique_ptr<StaffRightsWindow> window;
    // Takes the pointer at the time of the call: no window exists yet when the driver is built,
    // and open() may replace it later.
    FormDriver drive{[this] { return window.get(); }};
};

// What a person does in the initial-password dialog once it is up.
void AnswerInitialPasswordDialog(std::function<void(InitialPasswordDialog &)> answer)
{
    // A timer of 0 fires once events are handled again, which is inside the dialog's own loop.
    // Called after the click it would come too late, since the click does not return while the
    // dialog is up.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<InitialPasswordDialog *>(QApplication::activeModalWidget());
        // Leaves only this callback, before a null dialog could be used.
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// Ends with OK, which closes the dialog only when both entries are accepted; otherwise it can be
// called again on the same dialog.
void TypeTwice(InitialPasswordDialog &dialog, const QString &first, const QString &second)
{
    dialog.findChild<QLineEdit *>("PasswordEdit")->setText(first);
    dialog.findChild<QLineEdit *>("RepeatedEdit")->setText(second);
    dialog.findChild<QPushButton *>("OkButton")->click();
}

} // namespace

// The order on screen is not the order of the numbers: the seventh row ends with 39 and 37, the
// last one runs 36, 40, 41, 38, 42. Within a row the tops must be equal and the left edges must
// grow.
TEST_F(RightsWindowTest, FlagBoxesStandInTheirTenRowsWithTheirCaptions)
{
    const QList<QList<int>> rows = {
        {1, 2, 3, 4, 5, 6},   {7, 8, 9},            {10, 11, 12, 13},     {14, 15, 16, 17},     {18, 19, 20, 21},
        {22, 23},             {24, 25, 26, 39, 37}, {27, 28, 29, 30},     {31, 32, 33, 34, 35}, {36, 40, 41, 38, 42},
    };
    open();
    // Below any real position, so the first row passes the comparison too.
    int previousRowTop = -1;
    for (const QList<int> &row : rows) {
        int previousLeft = -1;
        const int top = box(row.front())->geometry().top();
        EXPECT_GT(top, previousRowTop);
        for (int flag : row) {
            SCOPED_TRACE(flag);
            ASSERT_NE(box(flag), nullptr);
            EXPECT_EQ(box(flag)->text(), FlagCaption(flag));
            EXPECT_EQ(box(flag)->geometry().top(), top);
            EXPECT_GT(box(flag)->geometry().left(), previousLeft);
            previousLeft = box(flag)->geometry().left();
        }
        previousRowTop = top;
    }
    // The rows above name each of the 42 flags once; this rules out a further box that belongs to
    // none.
    EXPECT_EQ(window->findChildren<QCheckBox *>().size(), kFlagCount);
}

// With one account there is no other row to move to, so a save that waited for a change of row
// would never happen.
TEST_F(RightsWindowTest, ATickIsSavedAtOnceWithASingleAccount)
{
    open();
    ASSERT_EQ(listedUsers(), QStringList{"admin"});
    // A real mouse click near the left edge, where the indicator is; the middle of a wide box may
    // lie outside the part that reacts.
    QTest::mouseClick(box(2), Qt::LeftButton, {}, QPoint(4, box(2)->height() / 2));
    box(31)->click();
    EXPECT_EQ(ClearFlags(f.storedFlags("admin")), (QList<int>{2, 31}));
    window->close();

    // Opened anew, so the boxes show what the database holds and not what the first window
    // remembered.
    open();
    EXPECT_EQ(clearBoxes(), (QList<int>{2, 31}));
    // The second click sets flag 2 again, which leaves 31 as the only clear one.
    box(2)->click();
    EXPECT_EQ(ClearFlags(f.storedFlags("admin")), QList<int>{31});
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Moving to another account makes the program change the boxes itself. Such changes must not be
// saved as ticks, neither for the account left nor for the one entered.
TEST_F(RightsWindowTest, BoxesFollowTheCurrentAccountAndTicksStayWithTheirOwn)
{
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, *DefaultFlags(kOperator));
    open();
    select("wang");
    EXPECT_EQ(clearBoxes(), ClearFlags(*DefaultFlags(kOperator)));
    // Flag 1 is set in an operator's defaults, so this click clears it.
    box(1)->click();
    select("admin");
    EXPECT_TRUE(clearBoxes().isEmpty());
    EXPECT_TRUE(ClearFlags(f.storedFlags("admin")).isEmpty());
    // ClearFlags lists in ascending order, and the operator defaults start at 17, so the 1 belongs
    // in front.
    EXPECT_EQ(ClearFlags(f.storedFlags("wang")), QList<int>{1} + ClearFlags(*DefaultFlags(kOperator)));
}

TEST_F(RightsWindowTest, ATickOnAnAccountDeletedElsewhereIsNotKept)
{
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, *DefaultFlags(kOperator));
    open();
    select("wang");
    // Deleted behind the window's back, as another desk would do; the list still shows wang.
    f.db.session().exec("DELETE FROM czyglk WHERE \"用户名\" = 'wang'");
    // The save finds no row. The window must say so, read the list again and move to admin.
    box(1)->click();
    EXPECT_EQ(messages.shown, QStringList{StaffAccountMessages::kSaveGone});
    EXPECT_EQ(listedUsers(), QStringList{"admin"});
    EXPECT_EQ(window->currentUser(), "admin");
    // The box now stands for admin, who has flag 1, and must not keep the click meant for wang.
    EXPECT_TRUE(box(1)->isChecked());
}

TEST_F(RightsWindowTest, RestoreAfterATickEndsWithTheRoleDefaults)
{
    InsertOperatorRow(f.db.session(), "li", "李", kManager, *DefaultFlags(kManager));
    open();
    select("li");
    box(1)->click();    // a manager's default is clear
    box(6)->click();    // and this one set
    drive.click("RestoreButton");
    // Flag 1 has to be cleared again and flag 6 set again, so the restore is tested in both
    // directions, on screen and in the database.
    EXPECT_EQ(clearBoxes(), ClearFlags(*DefaultFlags(kManager)));
    EXPECT_EQ(ClearFlags(f.storedFlags("li")), ClearFlags(*DefaultFlags(kManager)));
    EXPECT_EQ(window->currentUser(), "li");

    f.db.session().exec("DELETE FROM czyglk WHERE \"用户名\" = 'li'");
    // The restore has the same way out as a tick when the account is gone: a message and a fresh
    // list.
    drive.click("RestoreButton");
    EXPECT_EQ(messages.shown, QStringList{StaffAccountMessages::kRestoreGone});
    EXPECT_EQ(listedUsers(), QStringList{"admin"});
}

// The box can be typed into, yet any text that is not exactly one of its roles turns into the
// operator role. Even a trailing blank counts as a difference.
TEST_F(RightsWindowTest, TheRoleBoxHoldsOnlyTheFourRoles)
{
    struct Case {
        const char *label;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {"any text", "abc", kOperator},
        {"part of a role", "管", kOperator},
        {"a role outside the four", kCleaner, kOperator},
        {"a role with a blank", kWaiter + " ", kOperator},
        {"a role typed whole", kWaiter, kWaiter},
        {"another role typed whole", kSystemAdmin, kSystemAdmin},
    };
    open();
    auto *role = drive.child<QComboBox>("RoleBox");
    EXPECT_EQ(role->currentText(), kOperator);
    EXPECT_EQ(role->count(), 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Starts from manager, so a case that ends on operator shows a real fallback and not the
        // old text left standing.
        role->setEditText(kManager);
        // Replacing the selection puts the whole text in at once, as pasting does, so no
        // half-typed role comes in between.
        role->lineEdit()->selectAll();
        role->lineEdit()->insert(c.typed);
        EXPECT_EQ(role->currentText(), c.shown);
    }
    // The waiter is the fourth and last entry, chosen here from the list instead of typed.
    role->setCurrentIndex(3);
    EXPECT_EQ(role->currentText(), kWaiter);
}

TEST_F(RightsWindowTest, AnAddedAccountBecomesCurrentWithItsDefaults)
{
    f.setInitialPasswords();
    open();
    fillAddPanel("maid", "赵服务", kWaiter);
    drive.click("AddButton");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(listedUsers(), (QStringList{"admin", "maid"}));
    EXPECT_EQ(window->currentUser(), "maid");
    EXPECT_EQ(grid()->item(1, 1)->text(), "赵服务");
    EXPECT_EQ(grid()->item(1, 2)->text(), kWaiter);
    // A waiter's defaults grant nothing, so all boxes are clear.
    EXPECT_EQ(clearBoxes().size(), kFlagCount);
    // The panel is ready for the next one.
    EXPECT_EQ(drive.child<QLineEdit>("UserNameEdit")->text(), "");
    EXPECT_EQ(drive.child<QLineEdit>("NameEdit")->text(), "");
    // The role goes back to operator as well, or the next account could become a waiter unnoticed.
    EXPECT_EQ(drive.child<QComboBox>("RoleBox")->currentText(), kOperator);
    EXPECT_TRUE(VerifyOperatorPassword(FindOperatorAccount(f.db.session(), "maid")->storedPassword,
                                       StaffFixture::waiterPassword));
}

// Admin clashes with the existing admin in spite of the capital. The panel must keep all three
// entries so that the user can correct one and add again.
TEST_F(RightsWindowTest, ARefusedAddKeepsWhatWasTyped)
{
    f.setInitialPasswords();
    open();
    fillAddPanel("Admin", "另一个", kSystemAdmin);
    drive.click("AddButton");
    EXPECT_EQ(messages.shown, QStringList{StaffAccountMessages::kUserNameTaken});
    EXPECT_EQ(drive.child<QLineEdit>("UserNameEdit")->text(), "Admin");
    EXPECT_EQ(drive.child<QLineEdit>("NameEdit")->text(), "另一个");
    EXPECT_EQ(drive.child<QComboBox>("RoleBox")->currentText(), kSystemAdmin);
    EXPECT_EQ(listedUsers(), QStringList{"admin"});
}

// Follows one add through the dialog: cancelled, then mistyped, then accepted. After that the
// password is kept, and only a role of the other kind brings the dialog up again.
TEST_F(RightsWindowTest, AnAddWithoutTheInitialPasswordAsksForItFirst)
{
    open();
    fillAddPanel("desk", "王前台", kOperator);
    // Cancelled: nothing is added, nothing more is said.
    AnswerInitialPasswordDialog([](InitialPasswordDialog &dialog) { dialog.reject(); });
    drive.click("AddButton");
    EXPECT_EQ(listedUsers(), QStringList{"admin"});
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(drive.child<QLineEdit>("UserNameEdit")->text(), "desk");

    // Typed twice differently, then alike.
    AnswerInitialPasswordDialog([](InitialPasswordDialog &dialog) {
        EXPECT_TRUE(dialog.findChild<QLabel *>("HoldersLabel")->text().contains("操作员"));
        TypeTwice(dialog, "Desk-pass1", "Desk-pass2");
        // A mismatch leaves the dialog open, so the second try goes into the same one.
        EXPECT_TRUE(dialog.isVisible());
        TypeTwice(dialog, "Desk-pass1", "Desk-pass1");
    });
    // The panel still holds desk from the cancelled try. This single click asks for the password
    // and then finishes the add.
    drive.click("AddButton");
    EXPECT_EQ(messages.shown, QStringList{InitialPasswordMessages::kMismatch});
    EXPECT_EQ(listedUsers(), (QStringList{"admin", "desk"}));
    EXPECT_TRUE(VerifyOperatorPassword(FindOperatorAccount(f.db.session(), "desk")->storedPassword, "Desk-pass1"));

    // The next account of those roles is not asked again; a waiter is.
    bool asked = false;
    // One queued answer covers both adds below. The manager's must not open a dialog, so the timer
    // stays pending until the waiter's dialog handles events; asked is therefore false after the
    // first add and true after the second.
    AnswerInitialPasswordDialog([&asked](InitialPasswordDialog &dialog) {
        asked = true;
        EXPECT_TRUE(dialog.findChild<QLabel *>("HoldersLabel")->text().contains(kWaiter));
        TypeTwice(dialog, "Maid-pass1", "Maid-pass1");
    });
    // A manager shares the initial password just set for the operator.
    fillAddPanel("boss", "老板", kManager);
    drive.click("AddButton");
    EXPECT_FALSE(asked);
    fillAddPanel("maid", "赵服务", kWaiter);
    drive.click("AddButton");
    EXPECT_TRUE(asked);
    EXPECT_EQ(listedUsers(), (QStringList{"admin", "desk", "boss", "maid"}));
    EXPECT_TRUE(VerifyOperatorPassword(FindOperatorAccount(f.db.session(), "maid")->storedPassword, "Maid-pass1"));
}

// The role in the add panel decides which password the button changes. With waiter chosen, the one
// for the other roles must stay as it was.
TEST_F(RightsWindowTest, TheInitialPasswordButtonSetsTheOneOfTheChosenRole)
{
    f.setInitialPasswords();
    open();
    drive.child<QComboBox>("RoleBox")->setCurrentText(kWaiter);
    AnswerInitialPasswordDialog([](InitialPasswordDialog &dialog) { TypeTwice(dialog, "New-maid1", "New-maid1"); });
    drive.click("InitialPasswordButton");
    InitialPasswords passwords = f.passwords();
    EXPECT_TRUE(VerifyOperatorPassword(*passwords.hash(InitialPasswordKind::Waiter), "New-maid1"));
    EXPECT_TRUE(
        VerifyOperatorPassword(*passwords.hash(InitialPasswordKind::OtherRoles), StaffFixture::otherPassword));
}

// Both spellings of admin are refused with a message and stay listed; other accounts go without a
// question, even a system administrator.
TEST_F(RightsWindowTest, AdminStaysOtherAccountsAreDeletedAtOnce)
{
    InsertOperatorRow(f.db.session(), "Admin", "旧管理", kOperator, allSet());
    InsertOperatorRow(f.db.session(), "boss", "老板", kSystemAdmin, allSet());
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, allSet());
    open();
    for (const QString user : {"admin", "Admin"}) {
        SCOPED_TRACE(user.toStdString());
        // Cleared for each name, since the comparison below expects exactly one message.
        messages.shown.clear();
        select(user);
        drive.click("DeleteButton");
        EXPECT_EQ(messages.shown, QStringList{StaffAccountMessages::kAdminKept});
        EXPECT_EQ(listedUsers(), (QStringList{"admin", "Admin", "boss", "wang"}));
    }
    messages.shown.clear();
    select("boss");
    drive.click("DeleteButton");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(listedUsers(), (QStringList{"admin", "Admin", "wang"}));
    // The account that moved up into the deleted row becomes current, here wang.
    EXPECT_EQ(window->currentUser(), "wang");
    // Deletes wang without selecting it first, so this relies on the current row just checked. It
    // was the last row, so the new last one becomes current.
    drive.click("DeleteButton");
    EXPECT_EQ(listedUsers(), (QStringList{"admin", "Admin"}));
    EXPECT_EQ(window->currentUser(), "Admin");
}

namespace {

// The program as it starts: the rights window hidden behind the login.
class StaffRightsLoginTest : public ::testing::Test {
protected:
    // The members, the window among them, are built before this body runs. The context gets its
    // server and messages here, before start() takes over the window.
    StaffRightsLoginTest()
    {
        program.context().server = &f.db.session();
        program.context().messages = &messages;
        InsertOperatorRow(f.db.session(), "admin", "管理者", kSystemAdmin, allSet(), HashOperatorPassword("pw"));
        InsertOperatorRow(f.db.session(), "boss", "老板", kManager, *DefaultFlags(kManager), HashOperatorPassword("pw"));
        // Stored unhashed, as older data may hold it; such a password must still be accepted at
        // login.
        InsertOperatorRow(f.db.session(), "desk", "前台", kOperator, *DefaultFlags(kOperator), "plain");
        InsertOperatorRow(f.db.session(), "chief", "总管", kSystemAdmin, allSet(), "plain");
        program.start(window);
    }

    // Returns whether the rights window can be used afterwards. It takes both conditions, since
    // the window starts out hidden and disabled.
    bool logIn(const QString &user, const QString &password, LoginPath path)
    {
        TForm21 &login = *program.loginWindow();
        login.show();
        login.findChild<QLineEdit *>("Edit1")->setText(user);
        login.findChild<QLineEdit *>("Edit2")->setText(password);
        if (path == LoginPath::Button) {
            login.findChild<QPushButton *>("TeThemeButton2")->click();
        } else {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // Sent straight to the password field, so it does not matter which widget has the
            // focus.
            QApplication::sendEvent(login.findChild<QLineEdit *>("Edit2"), &enter);
        }
        return window.isVisible() && window.isEnabled();
    }

    StaffFixture f;
    ScriptedMessages messages;
    LoginFirstProgram program{StaffRightsLogin()};
    // Has to come after program and f, because its initializer uses both.
    StaffRightsWindow window{program.context(), SecretStore(f.secretsFile)};
};

} // namespace

// The messages are compared to the last blank, and some differ in their trailing blanks between
// the button and the Enter key. Names and passwords are matched by case: Admin is unknown and "pW"
// is wrong.
TEST_F(StaffRightsLoginTest, OnlyASystemAdministratorGetsIn)
{
    struct Case {
        const char *label;
        QString user;
        QString password;
        LoginPath path;
        QString message;
    };
    // Boss and desk give their right passwords, so this message is about the role alone.
    const QString refused = QStringLiteral("必须系统管理员才能进行员工权限设置!     ");
    const Case cases[] = {
        {"no such user, button", "nobody", "pw", LoginPath::Button, "数据库中无此用户!     "},
        {"no such user, Enter", "nobody", "pw", LoginPath::EnterKey, "数据库中无此用户!      "},
        {"names match exactly", "Admin", "pw", LoginPath::Button, "数据库中无此用户!     "},
        {"wrong password, button", "admin", "pW", LoginPath::Button, "密码不正确,请重新输入!     "},
        {"wrong password, Enter", "admin", "pW", LoginPath::EnterKey, "密码不正确,请重新输入!    "},
        {"manager, button", "boss", "pw", LoginPath::Button, refused},
        {"manager, Enter", "boss", "pw", LoginPath::EnterKey, refused},
        {"operator", "desk", "plain", LoginPath::Button, refused},
    };
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isEnabled());
    TForm21 &login = *program.loginWindow();
    EXPECT_TRUE(login.isVisible());
    // The user name is filled in beforehand.
    EXPECT_EQ(login.findChild<QLineEdit *>("Edit1")->text(), "admin");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        messages.shown.clear();
        EXPECT_FALSE(logIn(c.user, c.password, c.path));
        EXPECT_EQ(messages.shown, QStringList{c.message});
        // The login stays up after each failure, and the next case uses the same window.
        EXPECT_TRUE(login.isVisible());
    }
    // Another system administrator, with a password from older data.
    messages.shown.clear();
    // The earlier failures must not lock the login, and the role counts, not the name admin.
    EXPECT_TRUE(logIn("chief", "plain", LoginPath::EnterKey));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(login.isVisible());
    // The four accounts inserted by the constructor are all listed once the window appears.
    EXPECT_EQ(window.findChild<QTableWidget *>("DBGrid1")->rowCount(), 4);
}

// The texts are compared exactly, blanks included. findChildren goes through the children in their
// order, so the order of the labels is part of the check.
TEST_F(StaffRightsLoginTest, TheLoginWindowSaysWhatTheMemberProgramSays)
{
    TForm21 &login = *program.loginWindow();
    EXPECT_EQ(login.windowTitle(), "登录窗口");
    QStringList labels;
    for (QLabel *label : login.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"系统管理员:   admin      ", "用户名:    ", "密    码:     "}));
    EXPECT_TRUE(logIn("admin", "pw", LoginPath::Button));
    EXPECT_EQ(window.windowTitle(), "员工权限设置");
}
