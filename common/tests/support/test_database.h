#pragma once

#include "common/db_session.h"
#include "common/schema.h"

#include <QTemporaryDir>
#include <memory>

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

private:
    QTemporaryDir dir_;
    DbTarget target_;
    QString pgName_;
    std::unique_ptr<DbSession> session_;
};

// Drops a table and creates it from `table` (an older definition, say);
// its rows are lost.
void RecreateTable(DbSession &session, const TableDef &table);

// Postgres admin target of the test cluster (database "postgres").
DbTarget PostgresAdminTarget();
