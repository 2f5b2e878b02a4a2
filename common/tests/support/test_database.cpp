/*
 * Creates a throwaway database for a test and drives a second desk against it to test locking. The
 * constructor makes a SQLite file or a PostgreSQL database and builds the schema; the destructor
 * closes the main session and then drops the PostgreSQL database. The desk functions open each
 * further session inside the thread that uses it, as Qt ties a database connection to the thread
 * that created it. Exceptions are caught in that thread and handed back as text, since one that
 * escaped would end the whole test process.
 */
#include "common/tests/support/test_database.h"

#include "common/db/db_error.h"
#include "common/db/schema.h"

#include <QElapsedTimer>
#include <thread>
#include <QRandomGenerator>
#include <QUuid>

// Only the exact value "postgres" selects PostgreSQL; any other value, or none, means SQLite.
DbEngine TestDatabase::configuredEngine()
{
    return qEnvironmentVariable("HOTEL_TEST_DB") == QLatin1String("postgres") ? DbEngine::Postgres : DbEngine::Sqlite;
}

DbTarget PostgresAdminTarget()
{
    DbTarget t;
    t.engine = DbEngine::Postgres;
    t.host = qEnvironmentVariable("HOTEL_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    t.port = qEnvironmentVariableIntValue("HOTEL_TEST_PG_PORT");
    t.user = qEnvironmentVariable("HOTEL_TEST_PG_USER");
    t.password = qEnvironmentVariable("HOTEL_TEST_PG_PASSWORD");
    t.databaseName = QStringLiteral("postgres");
    // The port reads as 0 when the variable is unset or not a number.
    if (t.port == 0)
        throw DbError(QStringLiteral("HOTEL_TEST_DB=postgres needs HOTEL_TEST_PG_PORT (run scripts/test.sh)"));
    return t;
}

TestDatabase::TestDatabase()
{
    if (configuredEngine() == DbEngine::Sqlite) {
        target_.engine = DbEngine::Sqlite;
        target_.sqliteFile = dir_.filePath(QStringLiteral("hotel.db"));
        target_.createSqliteFile = true;
    } else {
        target_ = PostgresAdminTarget();
        // Lowercase letters, digits and underscores only, so the name works unquoted in SQL; its
        // 31 characters stay below PostgreSQL's limit of 63.
        pgName_ = QStringLiteral("hotel_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
        {
            DbSession admin(target_);
            // template0 allows UTF8 whatever encoding the cluster's default template has.
            // PostgreSQL refuses CREATE DATABASE inside a transaction.
            admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(pgName_));
        }
        target_.databaseName = pgName_;
    }
    session_ = std::make_unique<DbSession>(target_);
    CreateServerSchema(*session_);
}

TestDatabase::~TestDatabase()
{
    // Goes first, so this connection is closed before the drop and before the directory with the
    // SQLite file is removed. FORCE ends sessions that are still open.
    session_.reset();
    if (!pgName_.isEmpty()) {
        try {
            DbSession admin(PostgresAdminTarget());
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
        } catch (const DbError &) {
            // A leftover test database dies with the throwaway cluster.
        }
    }
}

std::unique_ptr<DbSession> TestDatabase::openSession() const
{
    return std::make_unique<DbSession>(target_);
}

bool TestDatabase::anotherSessionWaits(int ms)
{
    // `ms` has no effect here; the pause gives the other thread time to reach its lock.
    if (engine() == DbEngine::Sqlite) {
        QThread::msleep(300);
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // Inside a transaction the activity view is read once and kept;
        // drop it so each look sees the sessions as they are now.
        session().exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        // Counting only the current database keeps out tests running on the same cluster, as each
        // has a database of its own.
        if (session()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND wait_event_type = 'Lock'"))
                .toInt()
            > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

void TestDatabase::endOtherSessions()
{
    // The pid test spares the session that runs this query, which the test goes on using.
    if (engine() == DbEngine::Postgres)
        session().exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
}

bool FinishesOrIsStopped(QThread &thread, int ms, const std::function<void()> &stop)
{
    if (thread.wait(ms))
        return true;
    stop();
    // This wait has no limit, so `stop` must really make the thread end.
    thread.wait();
    return false;
}

OtherDeskRun RunOtherDeskWhileHeld(TestDatabase &db, std::unique_ptr<UnitOfWork> &held,
                                   const std::function<void(DbSession &)> &step,
                                   const std::function<void()> &beforeCommit)
{
    OtherDeskRun run;
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            auto session = db.openSession();
            step(*session);
        } catch (const std::exception &e) {
            run.error = e.what();
        }
    }));
    other->start();
    // Has to come before the commit, which releases the locks the other desk waits for.
    run.waited = db.anotherSessionWaits();
    if (beforeCommit)
        beforeCommit();
    held->commit();
    // The caller's pointer is null from here on.
    held.reset();
    run.finished = FinishesOrIsStopped(*other, 60000, [&] { db.endOtherSessions(); });
    return run;
}

// Each thread writes only its own slot, and the slots are read after both joins. The joins have no
// time limit, so the steps must end by themselves.
std::array<std::string, 2> RunTwoDesksAtOnce(TestDatabase &db, const std::function<void(int desk, DbSession &)> &steps)
{
    std::array<std::string, 2> failures;
    auto desk = [&](int n) {
        try {
            auto session = db.openSession();
            steps(n, *session);
        } catch (const std::exception &e) {
            failures[n] = e.what();
        }
    };
    std::thread a(desk, 0);
    std::thread b(desk, 1);
    a.join();
    b.join();
    return failures;
}

// The table must exist already, and its indexes and triggers are dropped with it.
void RecreateTable(DbSession &session, const TableDef &table)
{
    session.exec(QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(table.name)));
    session.exec(CreateTableSql(table, session));
}

TableDef WithoutDayKeys(const TableDef &table)
{
    TableDef older = table;
    // Asks the untouched `table`, not the copy whose columns are being erased.
    std::erase_if(older.columns, [&](const ColumnDef &c) { return table.isDayKey(c.name); });
    older.dayKeys.clear();
    return older;
}
