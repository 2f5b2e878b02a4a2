/*
 * Checks how ConnectFrontDesk turns a settings file and a secret store into open connections. Each
 * test prepares its own directory, connects, and looks at the returned settings and session as
 * well as the messages shown. A good setup shows no message; each failure here gives no session
 * and exactly one message, which starts with kNotConnected and then names what was wrong. The
 * failure tests also check that connecting did not create what it failed to find.
 */
#include "common/secret_store.h"
#include "frontdesk/shell/front_desk_program.h"

#include "common/tests/support/test_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// sj.mdb in the test's directory pointing at its database, with the server
// password in the secret store.
void pointSettingsAt(const TestDatabase &db, SecretStore &secrets)
{
    LocalSettingsRow row;
    row.loginUser = db.target().user;
    // The embedded engine is named by kLocalServerName and a database name alone, so no password
    // is stored for it.
    if (db.engine() == DbEngine::Sqlite) {
        row.serverName = kLocalServerName;
        row.databaseName = QStringLiteral("hotel");
    } else {
        row.serverName = QStringLiteral("%1:%2").arg(db.target().host).arg(db.target().port);
        row.databaseName = db.target().databaseName;
        // The key is built from the server, database and user of the row, so these must be filled
        // in first, or the password would be stored under a key that does not match the settings.
        secrets.put(SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser), db.target().password);
    }
    LocalSettings::create(QDir(db.directory()).filePath("sj.mdb"), row);
}

} // namespace

TEST(FrontDeskConnection, OpensTheDatabaseOfTheSettings)
{
    TestDatabase db;
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets);
    ScriptedMessages messages;
    const FrontDeskConnections c = ConnectFrontDesk(messages, secrets, db.directory());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_TRUE(c.settings);
    ASSERT_TRUE(c.server.session);
    // Written through the fixture's session and counted through the new one, which shows that both
    // reach the same database.
    db.session().exec("INSERT INTO czyglk (\"用户名\") VALUES ('seen')");
    EXPECT_EQ(c.server.session->scalar("SELECT COUNT(*) FROM czyglk").toInt(), 1);
}

TEST(FrontDeskConnection, ADatabaseWithoutTheSuitesTablesIsAConnectionFailure)
{
    TestDatabase db;
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets);
    // Dropped before connecting, so the database itself opens but lacks a table the program needs.
    db.session().exec("DROP TABLE czyglk");
    ScriptedMessages messages;
    const FrontDeskConnections c = ConnectFrontDesk(messages, secrets, db.directory());
    EXPECT_FALSE(c.server.session);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(kNotConnected + "\n")) << messages.shown.first().toStdString();
    EXPECT_TRUE(messages.shown.first().contains("czyglk")) << messages.shown.first().toStdString();
    // Nothing was made in its place.
    EXPECT_FALSE(db.session().database().tables().contains("czyglk"));
}

TEST(FrontDeskConnection, AMistypedEmbeddedDatabaseIsAConnectionFailureThatCreatesNothing)
{
    QTemporaryDir dir;
    LocalSettingsRow row;
    row.serverName = kLocalServerName;
    // A misspelt name, so no such database file exists in the directory.
    row.databaseName = QStringLiteral("hotle");
    row.loginUser = QStringLiteral("sa");
    LocalSettings::create(dir.filePath("sj.mdb"), row);
    ScriptedMessages messages;
    const FrontDeskConnections c = ConnectFrontDesk(messages, SecretStore(dir.filePath("secrets.json")), dir.path());
    // The settings were read without trouble and are still returned; only the server session is
    // absent.
    EXPECT_TRUE(c.settings);
    EXPECT_FALSE(c.server.session);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(kNotConnected + "\n")) << messages.shown.first().toStdString();
    EXPECT_TRUE(messages.shown.first().contains("hotle.db")) << messages.shown.first().toStdString();
    // SQLite by default creates a missing file when opening it, so the listing must show that no
    // hotle.db appeared. It also shows that no secrets file was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sj.mdb"});
}

TEST(FrontDeskConnection, AMissingSettingsFileIsAConnectionFailureThatCreatesNothing)
{
    QTemporaryDir dir;
    ScriptedMessages messages;
    const FrontDeskConnections c = ConnectFrontDesk(messages, SecretStore(dir.filePath("secrets.json")), dir.path());
    // Unlike the mistyped database, here the settings are absent too, since there was no file to
    // read them from.
    EXPECT_FALSE(c.settings);
    EXPECT_FALSE(c.server.session);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(kNotConnected + "\n")) << messages.shown.first().toStdString();
    EXPECT_TRUE(messages.shown.first().contains("sj.mdb")) << messages.shown.first().toStdString();
    // Not even an empty settings file may be left behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
