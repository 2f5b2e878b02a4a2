/*
 * Checks how the setup tool saves its access data: server and login go to the settings row, the
 * server password to the secret store, and the entry password as a hash into the same row. Each
 * test works on a Workstation with temporary files of its own. It calls the functions through a
 * LocalSettings on that path, and the row and the store are read again afterwards to see what was
 * really saved.
 */
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/security/operator_password.h"
#include "common/security/secret_store.h"
#include "setup/connection_fields.h"
#include "setup/entry_password.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A workstation: sj.mdb pointing at a server, and the user's secret store.
struct Workstation {
    // Members are initialised in the order they are declared, and the two below take their paths
    // from dir, so it has to stay first.
    QTemporaryDir dir;
    QString settingsPath = dir.filePath("sj.mdb");
    SecretStore secrets{dir.filePath("secrets.json")};

    explicit Workstation(const QString &setupPassword = {})
    {
        LocalSettingsRow row;
        row.serverName = "db1";
        row.databaseName = "hotel";
        row.loginUser = "desk";
        row.setupPassword = setupPassword;
        LocalSettings::create(settingsPath, row);
    }
    LocalSettingsRow row() const { return LocalSettings(settingsPath).read(); }
    std::optional<QString> stored(const QString &server, const QString &user) const
    {
        return secrets.get(SecretStore::serverPasswordKey(server, "hotel", user));
    }
};

} // namespace

TEST(ConnectionFields, LoadsServerAndLoginButNeverThePassword)
{
    Workstation ws;
    // A password is stored beforehand so that the empty field below shows it was held back, not
    // that there was none.
    ws.secrets.put(SecretStore::serverPasswordKey("db1", "hotel", "desk"), "secret");
    const ConnectionFields fields = LoadConnectionFields(LocalSettings(ws.settingsPath));
    EXPECT_EQ(fields.serverName, "db1");
    EXPECT_EQ(fields.loginUser, "desk");
    EXPECT_TRUE(fields.password.isEmpty());
}

TEST(ConnectionFields, EmptyServerOrLoginIsRefusedAndNothingChanges)
{
    // Blanks alone count as empty, for the server as well as for the login.
    const ConnectionFields refused[] = {{"", "desk", "pw"}, {"   ", "desk", "pw"}, {"db2", "", "pw"}, {"db2", "  ", "pw"}};
    for (const ConnectionFields &fields : refused) {
        SCOPED_TRACE((fields.serverName + "|" + fields.loginUser).toStdString());
        Workstation ws;
        LocalSettings settings(ws.settingsPath);
        EXPECT_THROW(SaveConnectionFields(settings, ws.secrets, fields), DbError);
        EXPECT_EQ(ws.row().serverName, "db1");
        EXPECT_EQ(ws.row().loginUser, "desk");
        EXPECT_FALSE(ws.stored(fields.serverName, fields.loginUser));
    }
}

TEST(ConnectionFields, PasswordGoesToTheStoreUnderTheTrimmedServerNameNotIntoSettings)
{
    Workstation ws;
    LocalSettings settings(ws.settingsPath);
    // The quote and the SQL text in the password must reach the store unchanged, while the server
    // name loses its outer blanks.
    SaveConnectionFields(settings, ws.secrets, {"  10.0.0.5:5433 ", "frontdesk", "s3cret'; DROP TABLE x;--"});
    const LocalSettingsRow row = ws.row();
    EXPECT_EQ(row.serverName, "10.0.0.5:5433");
    EXPECT_EQ(row.loginUser, "frontdesk");
    EXPECT_EQ(row.databaseName, "hotel");   // never changed here
    EXPECT_TRUE(row.databasePassword.isEmpty());
    EXPECT_EQ(ws.stored("10.0.0.5:5433", "frontdesk"), "s3cret'; DROP TABLE x;--");
    // The programs build the key from the row as it is stored, blanks or not.
    EXPECT_EQ(SecretStore::serverPasswordKey(" 10.0.0.5:5433", "hotel", "frontdesk"),
              SecretStore::serverPasswordKey("10.0.0.5:5433", "hotel", "frontdesk"));
}

TEST(ConnectionFields, AnEmptyPasswordKeepsTheStoredOneAlsoForANewServer)
{
    Workstation ws;
    ws.secrets.put(SecretStore::serverPasswordKey("db1", "hotel", "desk"), "old");
    LocalSettings settings(ws.settingsPath);
    SaveConnectionFields(settings, ws.secrets, {"db1", "desk", ""});
    EXPECT_EQ(ws.stored("db1", "desk"), "old");
    // The row moves to db2 while the password is known only under db1's key. Saving has to carry
    // it over to the new key, or a lookup built from the new row would find nothing.
    SaveConnectionFields(settings, ws.secrets, {"db2", "desk", ""});
    EXPECT_EQ(ws.stored("db2", "desk"), "old");
    SaveConnectionFields(settings, ws.secrets, {"db2", "desk", "new"});
    EXPECT_EQ(ws.stored("db2", "desk"), "new");
    // The new password belongs to db2's key alone; the entry for db1 stays.
    EXPECT_EQ(ws.stored("db1", "desk"), "old");
}

TEST(ConnectionFields, ALoginIsStoredTrimmed)
{
    Workstation ws;
    LocalSettings settings(ws.settingsPath);
    SaveConnectionFields(settings, ws.secrets, {"db1", " desk2 ", "pw"});
    EXPECT_EQ(ws.row().loginUser, "desk2");
    EXPECT_EQ(ws.stored("db1", "desk2"), "pw");
}

TEST(ConnectionFields, ARowThatCannotBeWrittenLeavesTheStoredPasswordAsItWas)
{
    Workstation ws;
    ws.secrets.put(SecretStore::serverPasswordKey("db1", "hotel", "desk"), "old");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "blocker");
        db.setDatabaseName(ws.settingsPath);
        ASSERT_TRUE(db.open());
        // The trigger aborts each UPDATE of dbsetup, so the settings can still be read but a save
        // fails when it writes the row.
        QSqlQuery(db).exec("CREATE TRIGGER refuse BEFORE UPDATE ON dbsetup BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    // Qt wants no QSqlDatabase object left when a connection is removed, which is why the block
    // above ends first.
    QSqlDatabase::removeDatabase("blocker");
    LocalSettings settings(ws.settingsPath);
    EXPECT_THROW(SaveConnectionFields(settings, ws.secrets, {"db1", "desk", "new"}), DbError);
    EXPECT_EQ(ws.stored("db1", "desk"), "old");
    EXPECT_THROW(SaveConnectionFields(settings, ws.secrets, {"db2", "desk", "new"}), DbError);
    // A failed save may neither overwrite an existing entry, as with db1, nor add a new one, as
    // here with db2.
    EXPECT_FALSE(ws.stored("db2", "desk"));
}

TEST(EntryPassword, NoneSetOpensNothingUntilAFirstOneIsStored)
{
    Workstation ws;
    LocalSettings settings(ws.settingsPath);
    EXPECT_FALSE(EntryPasswordIsSet(settings));
    // Comparing an empty input with the empty stored value would match, so this case needs a
    // refusal of its own.
    EXPECT_FALSE(CheckEntryPassword(settings, ""));
    ChangeEntryPassword(settings, "gate 1", "gate 1");
    EXPECT_TRUE(EntryPasswordIsSet(settings));
    EXPECT_TRUE(IsHashedPassword(ws.row().setupPassword));
    EXPECT_TRUE(CheckEntryPassword(settings, "gate 1"));
    EXPECT_FALSE(CheckEntryPassword(settings, "gate1"));
    EXPECT_FALSE(CheckEntryPassword(settings, ""));
}

TEST(EntryPassword, AClearValueOfAnEarlierVersionStillOpens)
{
    // The constructor writes "1234" into the row directly, past ChangeEntryPassword, so it is
    // stored unhashed.
    Workstation ws("1234");
    LocalSettings settings(ws.settingsPath);
    EXPECT_TRUE(CheckEntryPassword(settings, "1234"));
    EXPECT_FALSE(CheckEntryPassword(settings, "12345"));
}

TEST(EntryPassword, ARefusedChangeKeepsTheOldPassword)
{
    struct Case {
        const char *name;
        QString first, second, message;
    };
    // The empty pair and the overlong pair are each equal in themselves, so they pass the first
    // comparison and reach the check they are meant for.
    const Case cases[] = {
        {"differ", "abc", "abd", "两次输入的新口令不一致，请重新输入。"},
        {"both empty", "", "", "新口令不能为空，请重新输入。"},
        {"too long", QString(kMaxPasswordLength + 1, 'x'), QString(kMaxPasswordLength + 1, 'x'),
         QStringLiteral("新口令不能超过 %1 个字符，请重新输入。").arg(kMaxPasswordLength)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workstation ws;
        LocalSettings settings(ws.settingsPath);
        ChangeEntryPassword(settings, "old", "old");
        try {
            ChangeEntryPassword(settings, c.first, c.second);
            ADD_FAILURE() << "accepted";
        } catch (const DbError &error) {
            EXPECT_EQ(error.text(), c.message);
        }
        // The old password must still open the tool, which shows that the refusal came before
        // anything was written.
        EXPECT_TRUE(CheckEntryPassword(settings, "old"));
    }
}
