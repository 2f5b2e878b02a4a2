#pragma once

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/tests/support/test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

// Makes every `event` (INSERT, UPDATE, DELETE) on `table` fail, the way a
// lost connection or a constraint would in the middle of an operation; with
// `when` (a condition on NEW or OLD), only the rows it holds for, so a
// failure can come after earlier rows were written. Once per database: the
// trigger has a fixed name.
inline void FailEvery(TestDatabase &db, const QString &table, const QString &event, const QString &when = {})
{
    const QString condition = when.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(when);
    if (db.engine() == DbEngine::Sqlite) {
        db.session().exec(QStringLiteral("CREATE TRIGGER forced_failure BEFORE %1 ON %2 FOR EACH ROW %3"
                                         "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                              .arg(event, table, condition));
        return;
    }
    db.session().exec(QStringLiteral("CREATE FUNCTION forced_failure() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$ BEGIN RAISE EXCEPTION 'forced failure'; END $$"));
    db.session().exec(QStringLiteral("CREATE TRIGGER forced_failure BEFORE %1 ON %2 FOR EACH ROW %3"
                                     "EXECUTE FUNCTION forced_failure()")
                          .arg(event, table, condition));
}

// Makes the server end the connection of whichever session commits a
// change to `table`, at its COMMIT (a deferred trigger), the way a dropped
// network leaves the desk not knowing whether the commit was saved. The
// server rolls it back. PostgreSQL only: false on SQLite, which has no
// connection to lose. Once per database: the trigger has a fixed name.
inline bool LoseConnectionAtCommit(TestDatabase &db, const QString &table)
{
    if (db.engine() != DbEngine::Postgres)
        return false;
    db.session().exec(QStringLiteral("CREATE FUNCTION lost_at_commit() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$"));
    db.session().exec(QStringLiteral("CREATE CONSTRAINT TRIGGER lost_at_commit AFTER INSERT OR UPDATE OR DELETE ON %1 "
                                     "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION lost_at_commit()")
                          .arg(table));
    return true;
}

// What a form showed after LoseConnectionAtCommit: only that the outcome
// is unknown, never its failure text that invites doing it again.
inline ::testing::AssertionResult ShowsOnlyTheOutcomeUnknown(const QStringList &shown)
{
    if (shown.size() == 1 && shown.front().startsWith(CommitOutcomeUnknown::kMessage))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown: " << shown.join(QLatin1Char('|')).toStdString();
}

// Makes every read of `table` fail, the way a lost connection would in the
// middle of an operation: the table is renamed out of the way. (A dropped
// column would not do: SQLite reads an unknown quoted name as a text.)
inline void FailReadsOf(TestDatabase &db, const QString &table)
{
    db.session().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_unreadable").arg(table));
}

// Every value of every row of `table` in ID order, as text, so a test can
// say "nothing changed".
inline QStringList TableRowsAsText(DbSession &session, const QString &table)
{
    QSqlQuery query = session.exec(QStringLiteral("SELECT * FROM %1 ORDER BY \"ID\"").arg(table));
    QStringList rows;
    while (session.next(query)) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}
