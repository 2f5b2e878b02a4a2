/*
 * Exercises the local settings file, the secret store, and the opening of the server database from
 * the two. LocalSettings reads and writes the one row of dbsetup in sj.mdb, which is an SQLite
 * file in spite of its suffix, while SecretStore keeps passwords in a separate JSON file.
 * OpenServerConnection takes server, database and login from the first and looks up the password
 * in the second under a key made of those three. The failure tests check that the error text names
 * what a person has to mend and, where files are refused, that nothing is created or changed. Each
 * test works in a temporary folder of its own.
 */
#include "common/db/db_error.h"
#include "common/text/text_formats.h"
#include "common/db/local_settings.h"
#include "common/db/schema.h"
#include "common/security/secret_store.h"
#include "common/db/server_connection.h"
#include "common/tests/support/file_modes.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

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
    // Creating over an existing file must throw instead of replacing the settings already there.
    EXPECT_THROW(LocalSettings::create(path, row), DbError);

    LocalSettings settings(path);
    LocalSettingsRow read = settings.read();
    EXPECT_EQ(read.serverName, "(local)");
    EXPECT_EQ(read.hasCardWriter, 1);
    // Fields left alone in the row come back as 0 and as an invalid time, not as an error.
    EXPECT_EQ(read.usesPhoneBilling, 0);
    EXPECT_FALSE(read.systemTime.isValid());

    const QDateTime t = TextFormats::naiveDateTime(QDate(2026, 12, 1), QTime(8, 30, 15));
    settings.writeSystemTime(t);
    EXPECT_EQ(settings.read().systemTime, t);

    read = settings.read();
    // The quote, semicolon and dashes would end the literal early if the value were spliced into
    // the SQL text. They must come back as plain data, next to the backslashes and the Chinese
    // characters.
    read.phoneBillingPath = "C:\\话费\\'; DROP TABLE dbsetup; --";
    settings.write(read);
    EXPECT_EQ(settings.read().phoneBillingPath, read.phoneBillingPath);
    // The row written above was read after the clock was set, so it carries the time along and
    // writing it must not reset the clock.
    EXPECT_EQ(settings.read().systemTime, t);

    // Refused as on the server database, leaving the row as it was.
    LocalSettingsRow withNul = read;
    // The NUL is added as a character of its own, because a QString made from a plain C string
    // would end at it.
    withNul.phoneBillingPath = QString("C:\\a") + QChar(0) + "b";
    EXPECT_THROW(settings.write(withNul), DbError);
    EXPECT_EQ(settings.read().phoneBillingPath, read.phoneBillingPath);
}

TEST(LocalSettings, MissingFileIsAnError)
{
    QTemporaryDir dir;
    // SQLite by default creates a missing file when it opens one, so the second check matters: a
    // mistyped path must not leave an empty settings file behind.
    EXPECT_THROW(LocalSettings(dir.filePath("sj.mdb")), DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath("sj.mdb")));
}

TEST(SecretStore, KeepsValuesInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    // The conf folder does not exist yet, so the store has to make it, and both the folder and the
    // file must be closed to group and others.
    SecretStore store(dir.filePath("conf/secrets.json"));
    // A store without a file is not an error for get; the key is simply absent.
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
    // The key is built from the same server, database and login as the row above, which is how
    // OpenServerConnection finds the password.
    secrets.put(SecretStore::serverPasswordKey("(local)", "hotel", "sa"), "s3cret");
    {
        DbTarget setup;   // as the setup tool makes it
        setup.sqliteFile = dir.filePath("hotel.db");
        // Creating the database has to be asked for. OpenServerConnection does not do it, as the
        // test with the missing file shows, so the setup session makes hotel.db first and is
        // closed at the end of this block.
        setup.createSqliteFile = true;
        DbSession session(setup);
        CreateServerSchema(session);
    }

    LocalSettings settings(dir.filePath("sj.mdb"));
    // For the server "(local)" this opens hotel.db, the database name plus .db, in the folder
    // passed last. The connection string carries the stored password all the same.
    ServerConnection c = OpenServerConnection(settings, secrets, dir.path());
    EXPECT_TRUE(c.connectionString.contains("Password=s3cret;"));
    EXPECT_TRUE(c.session->database().isOpen());
    EXPECT_EQ(c.session->scalar("SELECT COUNT(*) FROM czyglk").toInt(), 0);
    // The clear password never lands in the settings file.
    EXPECT_EQ(settings.read().databasePassword, QString());
}

namespace {

// Written out here so that each column can be left out in turn. The "no row" case needs the list
// to be complete, or reading would fail on a missing column before it got to the missing row.
const char *const kSettingsColumns[] = {"服务器名", "数据库名", "登录用户", "数据库密码", "密码",
                                        "系统时间", "是否有刷卡机", "是否调用计费系统", "计费系统路径"};

// An sj.mdb written by hand: `statements` run on a fresh file.
void writeSettingsFile(const QString &path, const QStringList &statements)
{
    {
        // The inner block destroys the connection object and its queries before removeDatabase is
        // called; Qt warns that the connection is still in use when one is left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "handmade-sj");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString &sql : statements)
            ASSERT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase("handmade-sj");
}

// dbsetup with every column but `left`, and one row in it.
QStringList settingsTableWithout(const QString &left)
{
    // Names and values are built in step, so the INSERT always has one value for each column. A
    // `left` that matches no column gives the full table, and the caller can run the CREATE
    // statement alone to get it without a row.
    QStringList columns;
    QStringList values;
    for (const char *c : kSettingsColumns) {
        if (QString::fromUtf8(c) == left)
            continue;
        columns << QStringLiteral("\"%1\"").arg(QString::fromUtf8(c));
        values << QStringLiteral("'x'");
    }
    return {QStringLiteral("CREATE TABLE dbsetup (%1)").arg(columns.join(", ")),
            QStringLiteral("INSERT INTO dbsetup (%1) VALUES (%2)").arg(columns.join(", "), values.join(", "))};
}

// Runs `step`, expecting a DbError whose text holds every one of `fragments`.
// sj.mdb at `path` pointing at `server`, database hotel.
void createSettingsFile(const QString &path, const QString &server, const QString &login)
{
    LocalSettingsRow row;
    row.serverName = server;
    row.databaseName = "hotel";
    row.loginUser = login;
    LocalSettings::create(path, row);
}

// Going on past step() is itself a failure, so a step that throws nothing does not pass unnoticed.
// An exception of another type is not caught here and fails the test through gtest.
template <typename Step>
void expectErrorNaming(Step step, const QStringList &fragments)
{
    try {
        step();
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        for (const QString &fragment : fragments)
            EXPECT_TRUE(e.text().contains(fragment)) << e.text().toStdString() << " lacks " << fragment.toStdString();
    }
}

} // namespace

TEST(LocalSettings, ASettingsFileWithoutAColumnIsRefusedByTheColumnsName)
{
    struct Case {
        QString name;
        QStringList statements;
        QStringList named;   // what the error must name
    };
    // Nine columns give nine cases, and the missing table and the empty table make eleven. The
    // column cases must also name the table and the file, so the person knows where to look.
    std::vector<Case> cases;
    for (const char *column : kSettingsColumns)
        cases.push_back({QStringLiteral("without %1").arg(QString::fromUtf8(column)),
                         settingsTableWithout(QString::fromUtf8(column)),
                         {QString::fromUtf8(column), "dbsetup", "sj.mdb"}});
    cases.push_back({"no table", {"CREATE TABLE other (x TEXT)"}, {"dbsetup", "sj.mdb"}});
    cases.push_back({"no row", {settingsTableWithout(QString()).first()}, {"dbsetup", "没有记录"}});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("sj.mdb");
        writeSettingsFile(path, c.statements);
        // Construction and reading are both inside the step, so it does not matter which of the
        // two notices the fault.
        expectErrorNaming([&] { LocalSettings(path).read(); }, c.named);
    }
}

TEST(LocalSettings, ANewSettingsFileIsTheOwnersOnly)
{
    // Under umask 022 a file made the ordinary way ends up as 0644, readable by everyone. The
    // owner-only mode therefore has to come from create() itself and not from the environment.
    const ScopedUmask loose(022);
    QTemporaryDir dir;
    LocalSettingsRow row;
    row.serverName = "(local)";
    LocalSettings::create(dir.filePath("sj.mdb"), row);
    EXPECT_EQ(FileMode(dir.filePath("sj.mdb")), kOwnerReadWrite);
    EXPECT_EQ(LocalSettings(dir.filePath("sj.mdb")).read().serverName, "(local)");
}

TEST(SecretStore, AFileOthersMayReadOrThatIsNotJsonIsReportedByItsPath)
{
    struct Case {
        const char *name;
        QByteArray content;
        QFileDevice::Permissions mode;
        const char *named;   // besides the path
        bool fileRefused = true;   // else only the one value
    };
    const QByteArray good = R"({"k": "v"})";
    // Three cases have good content under a mode that is too open, three have a proper mode but no
    // JSON object inside, and in the last the file is in order and only the value under k is
    // unusable.
    const Case cases[] = {
        {"group may read", good, kOwnerReadWrite | QFileDevice::ReadGroup, "权限"},
        {"anyone may read", good, kOwnerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther, "权限"},
        {"others may write", good, kOwnerReadWrite | QFileDevice::WriteOther, "权限"},
        {"cut short", R"({"k": "v")", kOwnerReadWrite, "JSON"},
        {"empty", "", kOwnerReadWrite, "JSON"},
        {"a list, not an object", R"(["k", "v"])", kOwnerReadWrite, "JSON"},
        {"a value that is not text", R"({"k": 5})", kOwnerReadWrite, "k", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("secrets.json");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // Set explicitly and after the file is closed, because the mode of a newly created file
        // depends on the umask.
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        // The constructor stands outside the checked call, so it must not throw: the file is
        // judged when a value is read or written.
        SecretStore store(path);
        expectErrorNaming([&] { store.get("k"); }, {path, QString::fromUtf8(c.named)});
        if (!c.fileRefused)
            continue;
        // Nothing is written over it either.
        expectErrorNaming([&] { store.put("j", "w"); }, {path});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Byte for byte the same, so a refused put has not replaced content that the person might
        // still mend.
        EXPECT_EQ(file.readAll(), c.content);
    }
}

TEST(SecretStore, AnOwnerOnlyFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"k": "v"})");
    }
    // Reading must also work when the owner has no write permission. The cast gives both entries
    // of the braced list one type, which the loop needs to deduce it.
    for (const QFileDevice::Permissions mode : {kOwnerReadWrite, QFileDevice::Permissions(QFileDevice::ReadOwner)}) {
        ASSERT_TRUE(QFile::setPermissions(path, mode));
        EXPECT_EQ(SecretStore(path).get("k"), QString("v"));
    }
}

// A missing or unreadable file gives the same empty result as an empty one, so the test below
// checks existence separately.
static QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(OpenServerConnection, AMissingOrForeignDatabaseFileIsAConnectionFailureThatCreatesNothing)
{
    struct Case {
        const char *name;
        std::function<void(const QString &file)> prepare;   // makes what lies at hotel.db
        bool fileThere;
    };
    // What lies at hotel.db is, in turn, nothing, an empty file, a database with other tables and
    // plain text. The empty file is the subtle case, since SQLite by itself opens one as a valid
    // database without tables.
    const Case cases[] = {
        {"mistyped name: no file", [](const QString &) {}, false},
        {"an empty file",
         [](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         true},
        {"another program's database", [](const QString &file) { writeSettingsFile(file, {"CREATE TABLE notes (x TEXT)"}); },
         true},
        {"not a database",
         [](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("plain text, not SQLite\n");
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        createSettingsFile(dir.filePath("sj.mdb"), "(local)", "sa");
        c.prepare(dir.filePath("hotel.db"));
        // Listed after prepare has run, so its own file is included. An equal listing afterwards
        // rules out a new hotel.db as well as journal files or a secrets file left by the failed
        // attempt.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        const QByteArray contentBefore = fileContent(dir.filePath("hotel.db"));

        LocalSettings settings(dir.filePath("sj.mdb"));
        expectErrorNaming([&] { OpenServerConnection(settings, SecretStore(dir.filePath("secrets.json")), dir.path()); },
                          {"无法连接数据库", "hotel"});
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before);
        EXPECT_EQ(QFile::exists(dir.filePath("hotel.db")), c.fileThere);
        EXPECT_EQ(fileContent(dir.filePath("hotel.db")), contentBefore);
    }
}

TEST(DbSession, TheSetupsNewEmbeddedDatabaseAndItsJournalsAreTheOwnersOnly)
{
    const ScopedUmask loose(022);
    QTemporaryDir dir;
    DbTarget target;
    target.sqliteFile = dir.filePath("hotel.db");
    target.createSqliteFile = true;
    DbSession session(target);
    // These writes bring the journal files into being. The session must stay open during the
    // checks, because SQLite normally removes the -wal and -shm files when the last connection
    // closes.
    session.exec("CREATE TABLE t (x TEXT)");
    session.exec("INSERT INTO t VALUES (?)", {"written to the WAL"});
    for (const char *name : {"hotel.db", "hotel.db-wal", "hotel.db-shm"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::exists(dir.filePath(name)));
        EXPECT_EQ(FileMode(dir.filePath(name)), kOwnerReadWrite);
    }
}

// The person mends a password in the secret store: the message says which
// file and key, whether the store lacks it or the server refused the login.
TEST(OpenServerConnection, APostgresLoginsPasswordProblemNamesTheStoreAndTheKey)
{
    struct Case {
        const char *name;
        bool stored;
        const char *fragment;
    };
    const Case cases[] = {
        {"not stored", false, "中没有服务器密码"},
        {"connection refused", true, "服务器密码取自密钥文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Nothing listens on port 1.
        createSettingsFile(dir.filePath("sj.mdb"), " 127.0.0.1:1 ", "desk");
        SecretStore secrets(dir.filePath("secrets.json"));
        // The settings file has the server name with a space on either side, while this key is
        // made without them, so the name must be trimmed before the lookup or the stored password
        // would not be found.
        const QString key = SecretStore::serverPasswordKey("127.0.0.1:1", "hotel", "desk");
        if (c.stored)
            secrets.put(key, "s3cret");
        LocalSettings settings(dir.filePath("sj.mdb"));
        // Path and key are expected in both cases, and the case's own fragment tells a password
        // that is absent from one that was found but did not lead to a connection.
        expectErrorNaming([&] { OpenServerConnection(settings, secrets, dir.path()); },
                          {"无法连接数据库", QString::fromUtf8(c.fragment), secrets.filePath(), key});
    }
}
