/*
 * Drives a real ClientSetupWindow through its named widgets, against a settings file and secret
 * store in a temporary folder. Each test scripts the answers to questions, clicks Save, then
 * compares the messages with what the file and the store hold afterwards. The fixture does not
 * open the window by itself, so a test can first change what the window will find.
 */
#include "setup/clientsetup/clientsetup_window.h"

#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/tests/support/form_driver.h"
#include "setup/tests/captions_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A workstation pointed at server db1 with the password "old" stored.
class ClientSetupTest : public ::testing::Test {
protected:
    // The member initialisers below have run by now, so settingsPath already points into the
    // temporary folder.
    ClientSetupTest()
    {
        LocalSettingsRow row;
        row.serverName = "db1";
        row.databaseName = "hotel";
        row.loginUser = "desk";
        LocalSettings::create(settingsPath, row);
        secrets.put(SecretStore::serverPasswordKey("db1", "hotel", "desk"), "old");
    }

    // Kept apart from the constructor so that a test can remove the settings file before the
    // window reads it.
    ClientSetupWindow &open()
    {
        window = std::make_unique<ClientSetupWindow>(settingsPath, secrets, messages);
        window->show();
        return *window;
    }
    QString serverBox() { return drive.child<QComboBox>("ServerNameBox")->currentText(); }
    QString loginBox() { return drive.child<QLineEdit>("LoginUserEdit")->text(); }
    QString passwordBox() { return drive.child<QLineEdit>("ServerPasswordEdit")->text(); }
    // Opens the file anew on each call, so a check sees what was written and not what a box shows.
    LocalSettingsRow row() const { return LocalSettings(settingsPath).read(); }

    QTemporaryDir dir;
    QString settingsPath = dir.filePath("sj.mdb");
    SecretStore secrets{dir.filePath("secrets.json")};
    ScriptedMessages messages;
    // Declared after secrets and messages, so it is destroyed before them.
    std::unique_ptr<ClientSetupWindow> window;
    // Looks the window up at each use, as it is still null when the fixture is built.
    FormDriver drive{[this] { return window.get(); }};
};

} // namespace

TEST_F(ClientSetupTest, ShowsTheServerAndLoginButNeverThePassword)
{
    ClientSetupWindow &w = open();
    EXPECT_EQ(w.windowTitle(), "clientsetup");
    EXPECT_EQ(serverBox(), "db1");
    EXPECT_EQ(loginBox(), "desk");
    EXPECT_TRUE(passwordBox().isEmpty());
    EXPECT_EQ(drive.child<QLineEdit>("ServerPasswordEdit")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ClientSetupTest, SaveAsksAndStoresTheFieldsAnEmptyPasswordKeepingTheStoredOne)
{
    open();
    drive.child<QComboBox>("ServerNameBox")->setEditText("10.0.0.5");
    drive.type("LoginUserEdit", "frontdesk");

    messages.answers = {MessageService::kNo};
    drive.click("SaveButton");
    EXPECT_EQ(messages.asked, QStringList{"确定保存当前对数据库的连接设置?"});
    EXPECT_EQ(row().serverName, "db1");

    messages.answers = {MessageService::kYes};
    drive.click("SaveButton");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_EQ(row().serverName, "10.0.0.5");
    EXPECT_EQ(row().loginUser, "frontdesk");
    EXPECT_EQ(row().databaseName, "hotel");
    EXPECT_EQ(secrets.get(SecretStore::serverPasswordKey("10.0.0.5", "hotel", "frontdesk")), "old");

    // Server and login stay the same this time, so the old and new keys are equal and "new"
    // replaces "old" in place.
    drive.type("ServerPasswordEdit", "new");
    messages.answers = {MessageService::kYes};
    drive.click("SaveButton");
    EXPECT_EQ(secrets.get(SecretStore::serverPasswordKey("10.0.0.5", "hotel", "frontdesk")), "new");
    EXPECT_TRUE(passwordBox().isEmpty());
}

TEST_F(ClientSetupTest, AnEmptyServerNameIsRefusedAndNothingChanges)
{
    open();
    drive.child<QComboBox>("ServerNameBox")->setEditText("");
    // The question comes before the fields are checked, so a Yes is needed to reach the refusal.
    messages.answers = {MessageService::kYes};
    drive.click("SaveButton");
    EXPECT_EQ(messages.shown, QStringList{"数据库服务器名称不能为空！"});
    EXPECT_EQ(row().serverName, "db1");
    // The person types the name next, into its box.
    QComboBox *server = drive.child<QComboBox>("ServerNameBox");
    // Asks the window for its focus widget, which holds even when the test window is not the
    // active one.
    EXPECT_EQ(server->window()->focusWidget(), server);
}

TEST_F(ClientSetupTest, AMissingSettingsFileIsShownTheBoxesStayEmptyAndSaveFailsAlike)
{
    ASSERT_TRUE(QFile::remove(settingsPath));
    open();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.front().contains("sj.mdb")) << messages.shown.front().toStdString();
    EXPECT_TRUE(serverBox().isEmpty());
    EXPECT_TRUE(loginBox().isEmpty());

    drive.child<QComboBox>("ServerNameBox")->setEditText("db2");
    drive.type("LoginUserEdit", "desk");
    messages.answers = {MessageService::kYes};
    drive.click("SaveButton");
    ASSERT_EQ(messages.shown.size(), 2);
    // Loading and saving both fail on reading the same missing file, hence the same text twice.
    EXPECT_EQ(messages.shown.back(), messages.shown.front());
    EXPECT_FALSE(QFile::exists(settingsPath)) << "no settings file is made up";
    // The row is read before any secret is written, so the failed save leaves no entry under the
    // db2 key.
    EXPECT_FALSE(secrets.get(SecretStore::serverPasswordKey("db2", "hotel", "desk")));
}

TEST_F(ClientSetupTest, EveryCaptionShowsWhole)
{
    EXPECT_TRUE(CaptionsShowWhole(open()));
}
