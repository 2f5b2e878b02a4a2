#pragma once

#include "common/db/db_session.h"
#include "common/tests/support/test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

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
