/*
 * Checks how the front desk gets from the settings in its working directory to an open server
 * session, and what it tells the user when it cannot. Most tests write an sj.mdb, run
 * ConnectProgram or ConnectFrontDeskContext on that directory, then look at the returned session,
 * the scripted messages and the files left behind. The database is either a throwaway TestDatabase
 * or an embedded file that is absent at first. The last test starts two complete desks on one
 * database and watches the room states they share there.
 */
#include "common/security/secret_store.h"
#include "frontdesk/app/front_desk_program.h"

#include "common/db/db_error.h"
#include "common/db/workstation_identity.h"
#include "common/security/operator_password.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/app/desk_timers.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/checkin/check_in_form.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <QAction>
#include <QApplication>

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// sj.mdb in the test's directory pointing at its database, with the server
// password in the secret store; by default as the test's own login.
void pointSettingsAt(const TestDatabase &db, SecretStore &secrets, const QString &login = {},
                     const QString &password = {})
{
    // An empty login means the test database's own user and password. A caller that names another
    // login must pass its password too, or an empty one is stored for it.
    LocalSettingsRow row;
    row.loginUser = login.isEmpty() ? db.target().user : login;
    if (db.engine() == DbEngine::Sqlite) {
        // kLocalServerName stands in place of a host and selects the embedded database. The name
        // hotel then means the file hotel.db in the settings' directory, and no password is stored
        // on this path.
        row.serverName = kLocalServerName;
        row.databaseName = QStringLiteral("hotel");
    } else {
        row.serverName = QStringLiteral("%1:%2").arg(db.target().host).arg(db.target().port);
        row.databaseName = db.target().databaseName;
        // The password is filed under server, database and login together, so the key has to be
        // built from the same three values that go into sj.mdb. A different spelling of one of
        // them, such as the host without its port, would leave the password unfound.
        secrets.put(SecretStore::serverPasswordKey(row.serverName, row.databaseName, row.loginUser),
                    login.isEmpty() ? db.target().password : password);
    }
    LocalSettings::create(QDir(db.directory()).filePath("sj.mdb"), row);
}

// A PostgreSQL login of its own with a schema of its name in the test's
// database (first on the default search path); dropped at the end.
class OwnSchemaLogin {
public:
    // The name is hotel_ plus 12 hex digits and the password 32 hex digits. Both therefore go into
    // the SQL text without escaping, and the lower-case name survives PostgreSQL's folding of
    // unquoted identifiers.
    explicit OwnSchemaLogin(TestDatabase &db)
        : db_(db),
          name_(QStringLiteral("hotel_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12))),
          password_(QUuid::createUuid().toString(QUuid::Id128))
    {
        // Roles belong to the whole cluster but a schema to one database, so the role is made over
        // the admin connection and the schema over the test's own. The role comes first because
        // AUTHORIZATION names it.
        DbSession(PostgresAdminTarget()).exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name_, password_));
        db_.session().exec(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(name_));
    }
    ~OwnSchemaLogin()
    {
        // PostgreSQL refuses to drop a role that still owns objects, so DROP OWNED runs first, in
        // the database that holds them. If it throws, DROP ROLE is skipped. The catch keeps a
        // DbError from leaving the destructor, which would end the test program.
        try {
            db_.session().exec(QStringLiteral("DROP OWNED BY %1").arg(name_));
            DbSession(PostgresAdminTarget()).exec(QStringLiteral("DROP ROLE %1").arg(name_));
        } catch (const DbError &) {
            // A leftover role dies with the throwaway cluster.
        }
    }
    DbTarget target() const
    {
        // Same server and database as the test's own target; only the credentials differ.
        DbTarget t = db_.target();
        t.user = name_;
        t.password = password_;
        return t;
    }
    QString name() const { return name_; }
    QString password() const { return password_; }

private:
    // Held by reference and used in the destructor, so the TestDatabase must be declared before
    // this object.
    TestDatabase &db_;
    QString name_;
    QString password_;
};

} // namespace

TEST(FrontDeskConnection, OpensTheDatabaseOfTheSettings)
{
    TestDatabase db;
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets);
    ScriptedMessages messages;
    const ProgramConnections c = ConnectProgram(messages, secrets, db.directory());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_TRUE(c.settings);
    ASSERT_TRUE(c.server.session);
    // Written through the test's session and read through the program's: the count of 1 shows that
    // both are connected to the same database.
    db.session().exec("INSERT INTO czyglk (\"用户名\") VALUES ('seen')");
    EXPECT_EQ(c.server.session->scalar("SELECT COUNT(*) FROM czyglk").toInt(), 1);
}

// The desk goes by the identity kept beside its sj.mdb: the same after a
// restart, another in another working directory on the same host.
TEST(FrontDeskConnection, TheDeskGoesByTheIdentityKeptBesideItsSettings)
{
    TestDatabase db;
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets);
    // Each call is one run of the program: context and connections end with it, so only what lies
    // on disk in the directory can carry over to the next call.
    const auto startDesk = [&](const QString &directory) {
        ScriptedMessages messages;
        FrontDeskContext context;
        context.messages = &messages;
        FrontDeskConnections connections;
        ConnectFrontDeskContext(context, connections, secrets, directory);
        return context.workstation;
    };
    const QString desk = startDesk(db.directory());
    EXPECT_TRUE(QFile::exists(QDir(db.directory()).filePath(WorkstationIdentity::kFileName)));
    EXPECT_EQ(desk, WorkstationIdentity::Load(db.directory()));
    EXPECT_EQ(startDesk(db.directory()), desk);
    QTemporaryDir clone;
    // Only sj.mdb is copied, not the identity file, so the clone has to get an identity of its
    // own. With the embedded engine there is no hotel.db beside the copy either, so the identity
    // must be settled even when connecting fails.
    QFile::copy(QDir(db.directory()).filePath("sj.mdb"), QDir(clone.path()).filePath("sj.mdb"));
    const QString other = startDesk(clone.path());
    EXPECT_FALSE(other.isEmpty());
    EXPECT_NE(other, desk);
}

TEST(FrontDeskConnection, ADatabaseWithoutTheSuitesTablesIsAConnectionFailure)
{
    TestDatabase db;
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets);
    // The server stays reachable and the login valid; a single missing table must be enough to
    // refuse the session.
    db.session().exec("DROP TABLE czyglk");
    ScriptedMessages messages;
    const ProgramConnections c = ConnectProgram(messages, secrets, db.directory());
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
    // The name is misspelt on purpose. SQLite creates a missing file when it opens one by default,
    // so the test makes sure that no empty hotle.db appears.
    row.databaseName = QStringLiteral("hotle");
    row.loginUser = QStringLiteral("sa");
    LocalSettings::create(dir.filePath("sj.mdb"), row);
    ScriptedMessages messages;
    const ProgramConnections c = ConnectProgram(messages, SecretStore(dir.filePath("secrets.json")), dir.path());
    // The settings were read successfully, so they are returned even though the session is null.
    EXPECT_TRUE(c.settings);
    EXPECT_FALSE(c.server.session);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(kNotConnected + "\n")) << messages.shown.first().toStdString();
    EXPECT_TRUE(messages.shown.first().contains("hotle.db")) << messages.shown.first().toStdString();
    // The exact list rules out a secrets.json as well as a hotle.db.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"sj.mdb"});
}

TEST(FrontDeskConnection, AMissingSettingsFileIsAConnectionFailureThatCreatesNothing)
{
    QTemporaryDir dir;
    ScriptedMessages messages;
    const ProgramConnections c = ConnectProgram(messages, SecretStore(dir.filePath("secrets.json")), dir.path());
    EXPECT_FALSE(c.settings);
    EXPECT_FALSE(c.server.session);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().startsWith(kNotConnected + "\n")) << messages.shown.first().toStdString();
    EXPECT_TRUE(messages.shown.first().contains("sj.mdb")) << messages.shown.first().toStdString();
    // Not even an empty sj.mdb may be left behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(FrontDeskConnection, TablesInTheLoginsOwnSchemaAreFound)
{
    TestDatabase db;
    if (db.engine() != DbEngine::Postgres)
        GTEST_SKIP() << "schemas are PostgreSQL's";
    // Removes the suite's tables from the default schema, so the program can only succeed by
    // finding those in the login's schema.
    db.session().exec("DROP SCHEMA public CASCADE");
    OwnSchemaLogin login(db);
    {
        // Unqualified table names resolve to the schema named after the login, so the suite's
        // tables are created there. The block closes this session before the program connects.
        DbSession own(login.target());
        CreateServerSchema(own);
    }
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets, login.name(), login.password());

    ScriptedMessages messages;
    ProgramConnections c = ConnectProgram(messages, secrets, db.directory());
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_TRUE(c.server.session);
    c.server.session->exec("INSERT INTO czyglk (\"用户名\") VALUES ('own')");
    // The program inserted without naming a schema; reading the row back by its qualified name
    // shows where it went.
    EXPECT_EQ(db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1.czyglk").arg(login.name())).toInt(), 1);
    c.server.session.reset();
}

// The server was not there when the desk started (here: the embedded
// database the setup had not made yet). Once it is, the next login connects,
// without a restart.
TEST(FrontDeskConnection, ADeskStartedWithoutItsDatabaseConnectsAtTheNextLogin)
{
    QTemporaryDir dir;
    LocalSettingsRow row;
    row.serverName = kLocalServerName;
    row.databaseName = QStringLiteral("hotel");
    row.loginUser = QStringLiteral("sa");
    LocalSettings::create(dir.filePath("sj.mdb"), row);
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    StatusCaptions captions;
    FrontDeskContext context;
    context.clock = &clock;
    context.messages = &messages;
    context.captions = &captions;
    FrontDeskConnections connections;
    ConnectFrontDeskContext(context, connections, SecretStore(dir.filePath("secrets.json")), dir.path());
    EXPECT_EQ(messages.shown.size(), 1);
    // The main window is built while the context has no server session, so it has to cope without
    // one until a login succeeds.
    TForm1 main(context);
    TForm21 login(context, main, FrontDeskLogin());

    // An ASSERT inside a lambda leaves only the lambda, so the test goes on after a failure here.
    // The caller must clear the messages first, since exactly one is expected per attempt.
    const auto expectNotConnected = [&] {
        ASSERT_EQ(messages.shown.size(), 1) << messages.shown.join('|').toStdString();
        EXPECT_TRUE(messages.shown.first().startsWith(kNotConnected + "\n")) << messages.shown.first().toStdString();
        EXPECT_TRUE(messages.shown.first().contains("hotel.db")) << messages.shown.first().toStdString();
    };
    messages.shown.clear();
    EXPECT_FALSE(LogIn(login, main, "admin", "pw", LoginPath::Button));
    expectNotConnected();

    {
        // Plays the part of the setup program. createSqliteFile has to be set because the file
        // does not exist yet, and the block closes the session before the desk logs in again.
        DbTarget setup;
        setup.sqliteFile = dir.filePath("hotel.db");
        setup.createSqliteFile = true;
        DbSession session(setup);
        CreateServerSchema(session);
        AddOperator(session, "admin", "管理者", HashOperatorPassword("pw"), OperatorRoles::kSystemAdmin,
                    *OperatorRoles::DefaultFlags(OperatorRoles::kSystemAdmin));
    }
    messages.shown.clear();
    EXPECT_TRUE(LogIn(login, main, "admin", "pw", LoginPath::Button));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    ASSERT_TRUE(context.server);
    // Two attempts but one row: the first had no database to write to.
    EXPECT_EQ(context.server->scalar("SELECT COUNT(*) FROM dljl").toInt(), 1);
    EXPECT_TRUE(main.roomBoard());
}

namespace {

// A desk started on the test's database as the program starts one, with
// the computer clock given.
struct ClockedDesk {
    // The context holds pointers to this object's own members, so a ClockedDesk must stay where it
    // was built and not be copied or moved.
    ClockedDesk(const TestDatabase &db, const SecretStore &secrets, const QDateTime &computerClock)
        : clock(computerClock)
    {
        context.clock = &clock;
        context.messages = &messages;
        context.captions = &captions;
        ConnectFrontDeskContext(context, connections, secrets, db.directory());
        main = std::make_unique<TForm1>(context);
        main->ApplyOperatorRights(*OperatorRoles::DefaultFlags(OperatorRoles::kSystemAdmin));
        main->roomBoard()->reload();
    }
    // Opens the check-in and moves the first clean room of its list in.
    QString holdARoom()
    {
        // The list of top-level widgets covers the whole process, and both desks' check-ins are
        // open at once. Comparing with the list from before the trigger keeps the second desk from
        // picking up the first one's Form5.
        QList<QWidget *> before = QApplication::topLevelWidgets();
        main->command("actCheckIn")->trigger();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("Form5") && !before.contains(w))
                checkIn = static_cast<TForm5 *>(w);
        }
        if (!checkIn)
            return {};
        checkIn->moveIn();
        // An empty string means that no form opened or no room could be taken; otherwise the last
        // room in the work list is the one just moved in.
        return checkIn->workList().rooms().empty() ? QString() : checkIn->workList().rooms().back().room;
    }
    ~ClockedDesk()
    {
        // The answer is set before close(), so that a question asked on closing is answered yes.
        // checkIn is not reset if the form goes away earlier, so tests leave closing it to this
        // destructor.
        if (checkIn) {
            messages.answers = {MessageService::kYes};
            checkIn->close();
        }
    }

    FixedClock clock;
    ScriptedMessages messages;
    StatusCaptions captions;
    FrontDeskContext context;
    FrontDeskConnections connections;
    // Declared after the context and connections, so the window is destroyed before them.
    std::unique_ptr<TForm1> main;
    TForm5 *checkIn = nullptr;
};

} // namespace

// Two desks whose computers' clocks are an hour apart, each started as the
// program starts: the rooms each one's open check-in holds stay held
// through the other's refreshes and the renewals, since both write and
// judge leases by the server's clock.
TEST(FrontDeskConnection, DesksWhoseClocksDisagreeKeepEachOthersLiveHolds)
{
    TestDatabase db;
    SecretStore secrets(QDir(db.directory()).filePath("secrets.json"));
    pointSettingsAt(db, secrets);
    for (const char *room : {"101", "102"})
        AddRoom(db.session(), room, QStringLiteral("清洁"));
    const QDateTime computerClock(QDate(2026, 12, 17), QTime(9, 30, 0), Qt::UTC);
    ClockedDesk behind(db, secrets, computerClock);
    // One desk reads 09:30 and the other 10:30. Both start from the same directory and so load the
    // same identity, which is why this one's is replaced afterwards.
    ClockedDesk ahead(db, secrets, computerClock.addSecs(3600));
    // A second PC: its own identity on the same server.
    ahead.context.workstation = WorkstationIdentity::ForThisRun();
    ASSERT_NE(behind.context.workstation, ahead.context.workstation);

    const QString heldBehind = behind.holdARoom();
    ASSERT_FALSE(heldBehind.isEmpty()) << behind.messages.shown.join('|').toStdString();
    // Judged by the computers' own clocks, a lease written at 09:30 would already look an hour old
    // to this desk.
    ahead.main->roomBoard()->refreshRoomBoard();
    EXPECT_EQ(RoomStateOf(db.session(), heldBehind), QStringLiteral("开房中")) << "freed by the desk ahead";

    const QString heldAhead = ahead.holdARoom();
    ASSERT_FALSE(heldAhead.isEmpty()) << ahead.messages.shown.join('|').toStdString();
    // The first room is no longer clean, so the second desk must be given the other one.
    ASSERT_NE(heldAhead, heldBehind);
    for (ClockedDesk *desk : {&behind, &ahead}) {
        // Calls the timer's work directly instead of waiting five seconds. The refresh that
        // follows makes each desk judge the other's hold, this time also the slow desk that of the
        // fast one.
        desk->main->deskTimers()->fiveSecondTick();
        desk->main->roomBoard()->refreshRoomBoard();
    }
    EXPECT_EQ(RoomStateOf(db.session(), heldBehind), QStringLiteral("开房中"));
    EXPECT_EQ(RoomStateOf(db.session(), heldAhead), QStringLiteral("开房中"));
}
