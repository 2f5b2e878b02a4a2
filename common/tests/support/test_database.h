#pragma once

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"

#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <functional>
#include <memory>
#include <string>

// A fresh server database with every table, on the engine that
// HOTEL_TEST_DB names ("sqlite", the default, or "postgres" with the
// HOTEL_TEST_PG_* variables of the test script). Dropped at the end.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    DbSession &session() { return *session_; }
    // Another workstation's connection to the same database.
    std::unique_ptr<DbSession> openSession() const;
    const DbTarget &target() const { return target_; }
    DbEngine engine() const { return target_.engine; }
    // Working directory of the test (sj.mdb and the like go here).
    QString directory() const { return dir_.path(); }

    static DbEngine configuredEngine();

    // For tests that race two workstations. Whether some other session
    // waits for a lock within `ms` (PostgreSQL); SQLite cannot show it, so
    // there it is true after a short pause.
    bool anotherSessionWaits(int ms = 20000);
    // Ends every other session of the database (PostgreSQL), so a thread
    // stuck in a lock wait fails and ends; SQLite's waits end on their own.
    void endOtherSessions();

private:
    QTemporaryDir dir_;
    DbTarget target_;
    QString pgName_;
    std::unique_ptr<DbSession> session_;
};

// Waits for a racing thread; if it hangs, runs `stop` (a flag, or
// endOtherSessions) and waits again, so the thread never outlives its test.
// False when it had to be stopped.
bool FinishesOrIsStopped(QThread &thread, int ms, const std::function<void()> &stop);

// Another desk's step, run on a session and thread of its own while this
// desk's open unit of work `held` keeps its locks: once the other desk
// waits (or a short pause on SQLite), `beforeCommit` runs the rest of this
// desk's transaction, then `held` commits and the other desk finishes.
struct OtherDeskRun {
    bool waited = false;     // the other desk was seen waiting for the locks
    bool finished = false;   // it ended on its own, not stopped
    std::string error;       // what its step threw, empty when it succeeded
};
OtherDeskRun RunOtherDeskWhileHeld(TestDatabase &db, std::unique_ptr<UnitOfWork> &held,
                                   const std::function<void(DbSession &)> &step,
                                   const std::function<void()> &beforeCommit = {});

// Two desks at once, each on a session and thread of its own; returns what
// each one's steps threw, empty where they succeeded.
std::array<std::string, 2> RunTwoDesksAtOnce(TestDatabase &db, const std::function<void(int desk, DbSession &)> &steps);

// Drops a table and creates it from `table` (an older definition, say);
// its rows are lost.
void RecreateTable(DbSession &session, const TableDef &table);
// The table as defined before it kept day keys beside its date texts.
TableDef WithoutDayKeys(const TableDef &table);

// Postgres admin target of the test cluster (database "postgres").
DbTarget PostgresAdminTarget();
