// Two workstations on one PostgreSQL server, set up exactly as the README's
// section "Several workstations on one PostgreSQL server" says: each
// working directory by hotel-workdir with the server's address, its own
// secret store, the passwords on standard input.
#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/db/schema.h"
#include "common/db/server_connection.h"
#include "common/security/operator_password.h"
#include "common/security/secret_store.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/stay_values.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The exit code stays -1 and both texts stay empty when the tool does not start or runs out of
// time.
struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Gives each test a database name of its own on the test cluster and a temporary base directory
// holding both desks' working directories and secret stores. The desks share only the server, the
// database and the login, so whatever one sees of the other has passed through the server.
class Workstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDatabase::configuredEngine() != DbEngine::Postgres)
            GTEST_SKIP() << "needs the PostgreSQL test cluster (HOTEL_TEST_DB=postgres)";
        const DbTarget cluster = PostgresAdminTarget();
        // Host and port in the form --server takes; the same text is part of the key under which
        // the password is stored.
        server = QStringLiteral("%1:%2").arg(cluster.host).arg(cluster.port);
        login = cluster.user;
        serverPassword = cluster.password;
        // Sixteen hexadecimal digits of a random UUID keep tests and parallel runs out of each
        // other's databases.
        database = QStringLiteral("hotel_ws_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    }

    void TearDown() override
    {
        // TearDown runs after a skipped SetUp as well; the name is then still empty and there is
        // nothing to drop.
        if (database.isEmpty())
            return;
        try {
            // Connects as the cluster's administrator because PostgreSQL does not drop the
            // database a session is connected to. FORCE ends connections still open to it, and IF
            // EXISTS covers a test that stopped before the tool made it.
            DbSession admin(PostgresAdminTarget());
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuoteIdentifier(database)));
        } catch (const DbError &) {
            // A leftover database dies with the throwaway cluster.
        }
    }

    QString workdir(int n) const { return base.filePath(QStringLiteral("desk%1").arg(n)); }
    QString secretsFile(int n) const { return base.filePath(QStringLiteral("secrets%1.json").arg(n)); }

    // The README's command for workstation n.
    QStringList setupArguments(int n) const
    {
        return {"--server", server, "--database", database, "--user", login, workdir(n)};
    }

    // hotel-workdir as a separate process with its own secret store.
    ToolRun runTool(const QStringList &arguments, const QByteArray &input, const QString &secrets)
    {
        // Checked on every run, since other users of a machine can read a process's arguments. The
        // cluster's password must not be empty: contains() finds an empty text in any argument.
        for (const QString &argument : arguments) {
            EXPECT_FALSE(argument.contains(serverPassword)) << "a password among the arguments";
            EXPECT_FALSE(argument.contains(kAdminPassword)) << "a password among the arguments";
        }
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child process only; the test itself opens the same store by its path.
        environment.insert("HOTEL_SECRETS_FILE", secrets);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(HOTEL_WORKDIR_TOOL), arguments);
        ToolRun run;
        if (!tool.waitForStarted())
            return run;
        tool.write(input);
        tool.closeWriteChannel();
        if (!tool.waitForFinished(120000))
            return run;
        run.exitCode = tool.exitCode();
        run.output = QString::fromUtf8(tool.readAllStandardOutput());
        run.errors = QString::fromUtf8(tool.readAllStandardError());
        // Both streams are searched whatever the exit code, so error messages are held to the same
        // rule as normal output.
        EXPECT_FALSE(run.output.contains(serverPassword) || run.errors.contains(serverPassword)) << "password printed";
        EXPECT_FALSE(run.output.contains(kAdminPassword) || run.errors.contains(kAdminPassword)) << "password printed";
        return run;
    }

    // Both desks as the README sets them up.
    void setUpBothDesks()
    {
        // Two lines, because the first desk creates the database: the server password, then the
        // administrator's initial one.
        const ToolRun first = runTool(setupArguments(1), (serverPassword + "\n" + kAdminPassword + "\n").toUtf8(),
                                      secretsFile(1));
        ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
        // One line is enough: the first desk has already made the tables, so no administrator
        // password is read.
        const ToolRun second = runTool(setupArguments(2), (serverPassword + "\n").toUtf8(), secretsFile(2));
        ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    }

    // What a program started in workstation n's directory connects to.
    ServerConnection connect(int n, const QString &secrets = {})
    {
        // Reads the desk's own settings and takes the password from its own store, unless the test
        // names another. Throws DbError when that store's password is missing or refused.
        LocalSettings settings(QDir(workdir(n)).filePath("sj.mdb"));
        return OpenServerConnection(settings, SecretStore(secrets.isEmpty() ? secretsFile(n) : secrets), workdir(n));
    }

    const QString kAdminPassword = QStringLiteral("admin first pw");
    QTemporaryDir base;
    QString server;
    QString login;
    QString serverPassword;
    QString database;
};

} // namespace

TEST_F(Workstations, ACheckInAtOneDeskIsInTheHouseAtTheOther)
{
    setUpBothDesks();
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        LocalSettings settings(QDir(workdir(n)).filePath("sj.mdb"));
        const LocalSettingsRow row = settings.read();
        EXPECT_EQ(row.serverName, server);
        EXPECT_EQ(row.databaseName, database);
        // The password column of the settings stays empty; the password is found only in the
        // desk's secret store, under the key made of server, database and login.
        EXPECT_EQ(row.databasePassword, QString());
        EXPECT_EQ(SecretStore(secretsFile(n)).get(SecretStore::serverPasswordKey(server, database, login)),
                  serverPassword);
    }

    {
        // The block closes desk 1's connection before desk 2 looks, so desk 2 can see only what
        // was committed on the server.
        ServerConnection desk1 = connect(1);
        DbSession &session = *desk1.session;
        const QString stored = session.scalar("SELECT \"密码\" FROM czyglk WHERE \"用户名\" = 'admin'").toString();
        EXPECT_TRUE(VerifyOperatorPassword(stored, kAdminPassword));
        AddRow(session, "kfztk", {{"客房号", "101"}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        const QString holder = RoomHolder("DESK1", "TForm5");
        // The room is held before the check-in is confirmed, and the same holder is handed to
        // ConfirmCheckIn below. The lease end is computed from the present time, so the hold is
        // still running then.
        ASSERT_TRUE(HoldRoom(session, "101", holder, HoldLeaseEnd(QDateTime::currentDateTime())));
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.sex = "男";
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(300);
        in.rooms.push_back({"101", "标准间", Amount::fromInt(150), false, 1});
        const CheckInResult result = ConfirmCheckIn(session, in, holder, {"2026-12-18", "14:00:00", "admin"});
        ASSERT_TRUE(result.confirmed) << result.message.toStdString();
    }

    ServerConnection desk2 = connect(2);
    QSqlQuery inHouse = desk2.session->exec("SELECT \"客人姓名\", \"所开房间号\" FROM krrzk");
    ASSERT_TRUE(desk2.session->next(inHouse));
    EXPECT_EQ(inHouse.value(0).toString(), "王五");
    EXPECT_EQ(inHouse.value(1).toString(), "101");
    // No second row: one check-in of one room gives one guest in the house.
    EXPECT_FALSE(desk2.session->next(inHouse));
    EXPECT_EQ(desk2.session->scalar("SELECT \"客房状态\" FROM kfztk WHERE \"客房号\" = '101'").toString(),
              RoomState::kOccupied);
}

// What scripts/run.sh does on every start: the tool with the directory
// only and nothing on standard input, the password taken from the store.
TEST_F(Workstations, ARerunWithoutInputUpgradesWithTheStoredPassword)
{
    setUpBothDesks();
    {
        ServerConnection desk1 = connect(1);
        // As a database made before room types existed.
        desk1.session->exec("DROP TABLE fjlx");
        desk1.session->exec("UPDATE ywdbh SET \"业务单编号\" = 12345");
    }
    // With no input the tool reads an empty server password, leaves the store as it is and
    // connects with the password it finds there.
    const ToolRun rerun = runTool({workdir(1)}, {}, secretsFile(1));
    ASSERT_EQ(rerun.exitCode, 0) << rerun.errors.toStdString();
    // Printed only when the settings file was there before and the database did not have to be
    // initialised.
    EXPECT_TRUE(rerun.output.contains("already prepared")) << rerun.output.toStdString();

    // The other desk looks, although only desk 1 reran the tool: the tables are on the server, so
    // one rerun upgrades them for both.
    ServerConnection desk2 = connect(2);
    EXPECT_EQ(desk2.session->scalar("SELECT COUNT(*) FROM fjlx").toInt(), 0);
    EXPECT_EQ(desk2.session->scalar("SELECT \"业务单编号\" FROM ywdbh").toInt(), 12345);
}

TEST_F(Workstations, AMissingOrWrongServerPasswordNamesTheStoreAndTheKey)
{
    setUpBothDesks();
    const QString key = SecretStore::serverPasswordKey(server, database, login);
    // This file is never written by the test, so it holds no password for the key.
    const QString missing = base.filePath("empty.json");
    const QString wrong = base.filePath("wrong.json");
    // The true password with one more letter is certain to differ from it, whatever the cluster
    // uses.
    SecretStore(wrong).put(key, serverPassword + "x");

    struct Case {
        const char *name;
        QString secrets;
    };
    for (const Case &c : {Case{"missing", missing}, Case{"wrong", wrong}}) {
        SCOPED_TRACE(c.name);
        try {
            connect(1, c.secrets);
            // Reached only if connect returned, that is, if no error was thrown.
            ADD_FAILURE() << "connected";
        } catch (const DbError &error) {
            EXPECT_TRUE(error.text().contains(c.secrets)) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(key)) << error.text().toStdString();
        }
        // The tool must refuse the same store as the programs do, naming the file and the key, so
        // that the hotel knows which entry to mend.
        const ToolRun rerun = runTool({workdir(1)}, {}, c.secrets);
        EXPECT_EQ(rerun.exitCode, 1);
        EXPECT_TRUE(rerun.errors.contains(c.secrets)) << rerun.errors.toStdString();
        EXPECT_TRUE(rerun.errors.contains(key)) << rerun.errors.toStdString();
    }
    // A typed password replaces the wrong one.
    const ToolRun mended = runTool({workdir(1)}, (serverPassword + "\n").toUtf8(), wrong);
    // The typed password is put into the store under the same key before the tool connects, so
    // this run already uses it and later runs need no input.
    EXPECT_EQ(mended.exitCode, 0) << mended.errors.toStdString();
    EXPECT_EQ(SecretStore(wrong).get(key), serverPassword);
}
