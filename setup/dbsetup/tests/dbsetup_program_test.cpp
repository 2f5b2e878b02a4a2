/*
 * Drives the whole setup program through its windows, with scripted answers in place of message
 * boxes and file dialogs. Each test starts the program on a prepared workstation, usually logs in,
 * then works the named boxes and buttons. Results are checked in three places: the messages shown
 * or asked, the state of the windows, and what the settings file and the secret store hold
 * afterwards. No database server is needed, because the tests stop at the settings or at a refused
 * connection.
 */
#include "setup/dbsetup/admin_password_dialog.h"
#include "setup/dbsetup/dbsetup_program.h"
#include "setup/dbsetup/tests/setup_workstation.h"

#include "common/tests/support/form_driver.h"
#include "setup/entry_password.h"
#include "setup/tests/captions_fit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The tool started on a workstation without a server database: what the
// entry window and the settings parts do.
class DbSetupTest : public ::testing::Test {
public:
    // The password given here is the one the workstation already has set; an empty one stands for
    // a workstation where none was ever set.
    explicit DbSetupTest(const QString &entryPassword = SetupWorkstation::kEntryPassword)
        : ws(SetupWorkstation::Server::None, entryPassword)
    {
    }

    // A second call within a test replaces the earlier program, so every round of a case table
    // gets a new entry window that has not finished yet.
    bool start()
    {
        program = std::make_unique<DbSetupProgram>(ws.place(), ws.secrets(), messages, files);
        return program->start();
    }
    void logIn(const QString &password = SetupWorkstation::kEntryPassword)
    {
        entry.type("EntryPasswordEdit", password);
        entry.click("LoginButton");
    }
    DbSetupWindow &window() { return program->window(); }
    QString serverBox() { return tool.child<QComboBox>("ServerNameBox")->currentText(); }
    QString loginBox() { return tool.child<QLineEdit>("LoginUserEdit")->text(); }

    // The workstation, messages and files are declared ahead of program, so they are destroyed
    // after the windows that hold references to them.
    SetupWorkstation ws;
    ScriptedMessages messages;
    ScriptedFiles files;
    std::unique_ptr<DbSetupProgram> program;
    // program is still null when the drivers are made and start() may replace it, so they get a
    // function that finds the window rather than the window itself.
    FormDriver entry{[this] { return &program->entryWindow(); }};
    FormDriver tool{[this] { return &program->window(); }};
};

// Starts with no entry password set, which makes the entry window ask for a first one.
class DbSetupFirstStartTest : public DbSetupTest {
protected:
    DbSetupFirstStartTest() : DbSetupTest(QString()) {}
};

} // namespace

TEST_F(DbSetupTest, TheRightEntryPasswordOpensTheToolAndOnlyThenLoadsTheFields)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(window().isVisible());
    // The main window already shows behind the entry window but takes no input until the password
    // is right.
    EXPECT_FALSE(window().isEnabled());
    EntryPasswordWindow &entryWindow = program->entryWindow();
    EXPECT_TRUE(entryWindow.isVisible());
    EXPECT_EQ(entryWindow.windowTitle(), kEntryWindowTitle);
    EXPECT_TRUE(entryWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(entryWindow.size(), QSize(528, 289));
    EXPECT_EQ(entry.child<QLineEdit>("EntryPasswordEdit")->echoMode(), QLineEdit::Password);
    // isVisibleTo() tells whether the box itself was hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(entry.child<QLineEdit>("RepeatedEntryPasswordEdit")->isVisibleTo(&entryWindow));
    EXPECT_TRUE(serverBox().isEmpty()) << "nothing of the settings before the check";

    logIn();

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_TRUE(window().isEnabled());
    EXPECT_FALSE(entryWindow.isVisible());
    EXPECT_EQ(serverBox(), "(local)");
    EXPECT_EQ(loginBox(), "sa");
    // The server password is not filled in with the other fields, even after the login.
    EXPECT_TRUE(tool.child<QLineEdit>("ServerPasswordEdit")->text().isEmpty());
}

// Every way of failing the entry check must end alike: both windows gone and no settings loaded.
// Only the messages differ, as closing the window is the person's own choice and shows none.
TEST_F(DbSetupTest, AWrongEntryPasswordOrClosingTheEntryWindowEndsTheTool)
{
    struct Case {
        const char *name;
        std::function<void(DbSetupTest &)> act;
        QStringList shown;
    };
    // The empty password counts as a wrong one here, because a password is set; the message about
    // empty passwords belongs to setting a first one.
    const Case cases[] = {
        {"wrong password", [](DbSetupTest &t) { t.logIn(QStringLiteral("进入口令2")); }, {kWrongEntryPassword}},
        {"empty password", [](DbSetupTest &t) { t.logIn(QString()); }, {kWrongEntryPassword}},
        {"entry window closed", [](DbSetupTest &t) { t.program->entryWindow().close(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // shown collects messages across rounds, so it is emptied before each start.
        messages.shown.clear();
        ASSERT_TRUE(start());
        c.act(*this);
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_FALSE(window().isVisible());
        EXPECT_FALSE(program->entryWindow().isVisible());
        EXPECT_TRUE(serverBox().isEmpty());
    }
}

TEST_F(DbSetupFirstStartTest, WithoutAnEntryPasswordTheFirstOneIsSetBeforeTheToolOpens)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(program->entryWindow().asksForFirstPassword());
    program->entryWindow().setObjectName("FirstEntryPasswordWindow");
    EXPECT_TRUE(CaptionsShowWhole(program->entryWindow()));
    EXPECT_TRUE(entry.child<QLineEdit>("RepeatedEntryPasswordEdit")->isVisible());

    struct Refusal {
        const char *name;
        QString password;
        QString repeated;
        QString shown;
    };
    // Both refusals leave the window open and nothing stored, so the next entry can still be the
    // first password. The second pair differs only in its last letter.
    const Refusal refusals[] = {
        {"empty", "", "", "新口令不能为空，请重新输入。"},
        {"not repeated alike", "abc", "abd", "两次输入的新口令不一致，请重新输入。"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        messages.shown.clear();
        entry.type("EntryPasswordEdit", r.password);
        entry.type("RepeatedEntryPasswordEdit", r.repeated);
        entry.click("LoginButton");
        EXPECT_EQ(messages.shown, QStringList{r.shown});
        EXPECT_FALSE(window().isEnabled());
        EXPECT_TRUE(program->entryWindow().isVisible());
        EXPECT_FALSE(EntryPasswordIsSet(LocalSettings(ws.place().settingsPath)));
    }

    // By the keyboard: Enter in the first box goes on to the second.
    messages.shown.clear();
    entry.type("EntryPasswordEdit", "新口令");
    // The signal is emitted directly, which runs the connected step without sending a key event.
    emit entry.child<QLineEdit>("EntryPasswordEdit")->returnPressed();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    // Asked of the window rather than the application, so the check holds even when the test's
    // window is not the active one.
    EXPECT_EQ(program->entryWindow().focusWidget(), entry.child<QLineEdit>("RepeatedEntryPasswordEdit"));
    entry.type("RepeatedEntryPasswordEdit", "新口令");
    emit entry.child<QLineEdit>("RepeatedEntryPasswordEdit")->returnPressed();
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_TRUE(window().isEnabled());
    EXPECT_EQ(serverBox(), "(local)");
    // The password typed by keyboard alone must now pass the same check a later login makes.
    EXPECT_TRUE(CheckEntryPassword(LocalSettings(ws.place().settingsPath), "新口令"));
    EXPECT_NE(ws.row().setupPassword, "新口令") << "stored hashed";
}

TEST_F(DbSetupTest, AMissingSettingsFileIsShownAndNothingStaysOpen)
{
    // The workstation had made the file, so it is removed before the start; the entry window then
    // cannot learn whether a password is set.
    QFile::remove(ws.place().settingsPath);
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.front().contains("sj.mdb"));
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(program->entryWindow().isVisible());
}

TEST_F(DbSetupTest, SaveAsksThenStoresTheFieldsAndThePasswordInTheSecretStore)
{
    ASSERT_TRUE(start());
    logIn();
    // The spaces around the name are there to be trimmed: the row and the key below must hold
    // "db1:5433".
    tool.child<QComboBox>("ServerNameBox")->setEditText(" db1:5433 ");
    tool.type("LoginUserEdit", "desk");
    tool.type("ServerPasswordEdit", "s3cret");

    // After No, neither the row nor the secret store may have changed; the typed fields stay for
    // the second click.
    messages.answers = {MessageService::kNo};
    tool.click("SaveButton");
    EXPECT_EQ(messages.asked, QStringList{"确定保存当前对数据库的连接设置?"});
    EXPECT_EQ(ws.row().serverName, "(local)");
    // The key is made of server, database and login, so a password saved for one of these
    // combinations is not found under another.
    EXPECT_FALSE(ws.secrets().get(SecretStore::serverPasswordKey("db1:5433", "hotel", "desk")));

    messages.answers = {MessageService::kYes};
    tool.click("SaveButton");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_EQ(ws.row().serverName, "db1:5433");
    EXPECT_EQ(ws.row().loginUser, "desk");
    // The password goes to the secret store only; the settings row must not carry a copy.
    EXPECT_TRUE(ws.row().databasePassword.isEmpty());
    EXPECT_EQ(ws.secrets().get(SecretStore::serverPasswordKey("db1:5433", "hotel", "desk")), "s3cret");
    // Once stored, the password does not stay in its box.
    EXPECT_TRUE(tool.child<QLineEdit>("ServerPasswordEdit")->text().isEmpty());
}

TEST_F(DbSetupTest, AnEmptyServerNameOrLoginIsRefusedWithItsMessage)
{
    struct Case {
        const char *name;
        QString server;
        QString login;
        QString shown;
    };
    // Two spaces must count as an empty server name. Each case leaves the other field filled, so
    // only the one message can come.
    const Case cases[] = {
        {"server", "  ", "desk", "数据库服务器名称不能为空！"},
        {"login", "db1", "", "SQL 用户名不能为空！"},
    };
    ASSERT_TRUE(start());
    logIn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        tool.child<QComboBox>("ServerNameBox")->setEditText(c.server);
        tool.type("LoginUserEdit", c.login);
        // A Yes is ready for the save question, so an unchanged row below is due to the refusal
        // and not to a missing answer.
        messages.answers = {MessageService::kYes};
        tool.click("SaveButton");
        EXPECT_EQ(messages.shown, QStringList{c.shown});
        EXPECT_EQ(ws.row().serverName, "(local)");
        EXPECT_EQ(ws.row().loginUser, "sa");
    }
}

TEST_F(DbSetupTest, TheEntryPasswordIsChangedOnlyWhenBothBoxesAgree)
{
    ASSERT_TRUE(start());
    logIn();
    tool.type("NewPasswordEdit", "一二三");
    tool.type("RepeatedPasswordEdit", "一二四");
    tool.click("ChangePasswordButton");
    EXPECT_EQ(messages.shown, QStringList{"两次输入的新口令不一致，请重新输入。"});
    // After the two entries disagree, the old password must still be the valid one.
    EXPECT_TRUE(CheckEntryPassword(LocalSettings(ws.place().settingsPath), SetupWorkstation::kEntryPassword));

    messages.shown.clear();
    tool.type("NewPasswordEdit", "一二三");
    tool.type("RepeatedPasswordEdit", "一二三");
    tool.click("ChangePasswordButton");
    EXPECT_EQ(messages.shown, QStringList{kEntryPasswordChanged});
    EXPECT_TRUE(tool.child<QLineEdit>("NewPasswordEdit")->text().isEmpty());
    EXPECT_TRUE(tool.child<QLineEdit>("RepeatedPasswordEdit")->text().isEmpty());
    EXPECT_TRUE(CheckEntryPassword(LocalSettings(ws.place().settingsPath), "一二三"));
    // Accepting the new password is not enough: the old one must stop working.
    EXPECT_FALSE(CheckEntryPassword(LocalSettings(ws.place().settingsPath), SetupWorkstation::kEntryPassword));
}

TEST_F(DbSetupTest, CloseWindowEndsTheTool)
{
    ASSERT_TRUE(start());
    logIn();
    tool.click("CloseButton");
    EXPECT_FALSE(window().isVisible());
    EXPECT_FALSE(program->entryWindow().isVisible());
}

// A backup must fail before it writes anything when the store has no password for the server, and
// the message must tell the person where to put one.
TEST_F(DbSetupTest, AServerWithoutAStoredPasswordNamesTheStoreAndTheKey)
{
    LocalSettings settings(ws.place().settingsPath);
    LocalSettingsRow row = settings.read();
    // Names under .invalid are reserved and never resolve. Changing the server also changes the
    // key, so no password is stored for it.
    row.serverName = "db.invalid";
    settings.write(row);
    ASSERT_TRUE(start());
    logIn();
    files.saves = {ws.file("b.vkb")};
    tool.click("BackupButton");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.front().contains(ws.secrets().filePath())) << messages.shown.front().toStdString();
    EXPECT_TRUE(messages.shown.front().contains(SecretStore::serverPasswordKey("db.invalid", "hotel", "sa")));
    // The chosen name was accepted, yet the failed login must not leave an empty or partial backup
    // behind.
    EXPECT_FALSE(QFile::exists(ws.file("b.vkb")));
}

TEST_F(DbSetupTest, EveryCaptionShowsWhole)
{
    ASSERT_TRUE(start());
    // This is the login form of the entry window; the form for a first password, with its longer
    // texts, is checked in the first-start test.
    EXPECT_TRUE(CaptionsShowWhole(program->entryWindow()));
    logIn();
    EXPECT_TRUE(CaptionsShowWhole(window()));
    AdminPasswordDialog dialog(messages);
    // Shown with show(), which returns at once, so the test can measure the dialog without
    // answering it.
    dialog.show();
    EXPECT_TRUE(CaptionsShowWhole(dialog));
}
