#include "common/db_error.h"
#include "common/local_settings.h"
#include "common/secret_store.h"
#include "common/server_connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LocalSettings, RowRoundTripsAndClockUpdates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sj.mdb");
    LocalSettingsRow row;
    row.serverName = "(local)";
    row.databaseName = "hotel";
    row.loginUser = "sa";
    row.hasCardWriter = 1;
    LocalSettings::create(path, row);
    EXPECT_THROW(LocalSettings::create(path, row), DbError);

    LocalSettings settings(path);
    LocalSettingsRow read = settings.read();
    EXPECT_EQ(read.serverName, "(local)");
    EXPECT_EQ(read.hasCardWriter, 1);
    EXPECT_EQ(read.usesPhoneBilling, 0);
    EXPECT_FALSE(read.systemTime.isValid());

    const QDateTime t(QDate(2026, 12, 1), QTime(8, 30, 15));
    settings.writeSystemTime(t);
    EXPECT_EQ(settings.read().systemTime, t);

    read = settings.read();
    read.phoneBillingPath = "C:\\话费\\'; DROP TABLE dbsetup; --";
    settings.write(read);
    EXPECT_EQ(settings.read().phoneBillingPath, read.phoneBillingPath);
    EXPECT_EQ(settings.read().systemTime, t);
}

TEST(LocalSettings, MissingFileIsAnError)
{
    QTemporaryDir dir;
    EXPECT_THROW(LocalSettings(dir.filePath("sj.mdb")), DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath("sj.mdb")));
}

TEST(SecretStore, KeepsValuesInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    SecretStore store(dir.filePath("conf/secrets.json"));
    EXPECT_FALSE(store.get("k"));
    store.put("k", "秘密");
    store.put("j", "2");
    EXPECT_EQ(store.get("k"), QString("秘密"));
    store.remove("j");
    EXPECT_FALSE(store.get("j"));
    EXPECT_EQ(QFile::permissions(store.filePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(QFile::permissions(dir.filePath("conf")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // A folder that was there before keeps its permissions.
    const auto before = QFile::permissions(dir.path());
    SecretStore(dir.filePath("plain.json")).put("k", "v");
    EXPECT_EQ(QFile::permissions(dir.path()), before);
}

TEST(OpenServerConnection, UsesThePasswordOfTheSecretStore)
{
    QTemporaryDir dir;
    LocalSettingsRow row;
    row.serverName = "(local)";
    row.databaseName = "hotel";
    row.loginUser = "sa";
    LocalSettings::create(dir.filePath("sj.mdb"), row);
    SecretStore secrets(dir.filePath("secrets.json"));
    secrets.put(SecretStore::serverPasswordKey("(local)", "hotel", "sa"), "s3cret");

    LocalSettings settings(dir.filePath("sj.mdb"));
    ServerConnection c = OpenServerConnection(settings, secrets, dir.path());
    EXPECT_TRUE(c.connectionString.contains("Password=s3cret;"));
    EXPECT_TRUE(c.session->database().isOpen());
    EXPECT_TRUE(QFile::exists(dir.filePath("hotel.db")));
    // The clear password never lands in the settings file.
    EXPECT_EQ(settings.read().databasePassword, QString());
}
