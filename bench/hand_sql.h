/*
 * Times a step and runs prepared statements straight on a QSqlQuery. Prepared prepares in its
 * constructor, run() binds by position and executes, and a failure in either throws DbError
 * through failed(), so callers need not test for errors.
 */
#pragma once

// The hand-written side of the benchmarks: plain Qt SQL, timed beside our
// operations.

#include "common/db/db_error.h"
#include "common/db/schema.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <functional>

inline double msOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    // Dividing nanoseconds keeps the fraction: 1,500,000 ns is 1.5 ms.
    return timer.nsecsElapsed() / 1e6;
}

[[noreturn]] inline void failed(const QSqlQuery &q, const QString &sql)
{
    throw DbError(QStringLiteral("hand-written: %1: %2").arg(sql, q.lastError().text()));
}

// A statement prepared once on the session's connection.
class Prepared {
public:
    Prepared(QSqlDatabase db, const QString &sql) : query_(db), sql_(sql)
    {
        // Qt wants this set before prepare(); the rows can then be read only once, front to back.
        query_.setForwardOnly(true);
        if (!query_.prepare(sql))
            failed(query_, sql);
    }
    // Hands out the member query itself, so the next run() ends any result still being read.
    QSqlQuery &run(const QVariantList &values = {})
    {
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values[i]);
        if (!query_.exec())
            failed(query_, sql_);
        return query_;
    }

private:
    QSqlQuery query_;
    QString sql_;
};

inline QString col(const QString &table, const QString &column) { return SqlColumn(table, column); }

inline QString columns(const QString &table, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << col(table, n);
    return out.join(QStringLiteral(", "));
}
