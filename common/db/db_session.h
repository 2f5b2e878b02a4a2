#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

enum class DbEngine { Sqlite, Postgres };

// Where a server database lives; built from the local settings row.
struct DbTarget {
    DbEngine engine = DbEngine::Sqlite;
    QString sqliteFile;       // Sqlite: file path
    bool createSqliteFile = false;   // Sqlite: setup only; others open an existing file
    QString host;             // Postgres
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;
};

// Every value bound to a statement passes here: text holding U+0000 is a
// DbError, the same on both engines and in the local settings file.
void RefuseNulCharacters(const QVariantList &values);

// One open connection to a server database. Every statement goes through
// exec() with bound values; the session also tracks the unit of work.
// A lost connection fails the statement (and so its unit of work); the next
// statement outside a unit of work opens it again.
class DbSession {
public:
    explicit DbSession(const DbTarget &target);
    ~DbSession();
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    DbEngine engine() const { return engine_; }
    QSqlDatabase database() const;

    // Runs one statement with positional "?" values. Throws DbError.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // Convenience: first column of the first row, or a null variant.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Moves to the next row of a result of exec(): false at its end. PostgreSQL
    // sends the rows one by one, so an error part-way (a lost connection, say)
    // throws DbError like a failed statement: a partial result is never taken
    // for the whole.
    bool next(QSqlQuery &query);

    // Used by UnitOfWork only.
    int transactionDepth() const { return depth_; }
    void beginOuter();
    void commitOuter();
    void rollbackOuter();
    void enterNested() { ++depth_; }
    void leaveNested() { --depth_; }
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

    // How far the current transaction has come in the lock order. Kept here,
    // not in each LockOrder, so an operation called inside another goes on
    // from its caller's locks; cleared when an outer transaction begins.
    struct LockProgress {
        int step = 0;
        QString lastTable;
    };
    LockProgress &lockProgress() { return lockProgress_; }

private:
    void configure();
    // A connection lost outside a unit of work is opened again here.
    void ensureOpen();
    [[noreturn]] void fail(const QSqlQuery &query, const QString &step, const QString &sql);
    QString lostMessage() const;

    QString connectionName_;
    DbEngine engine_;
    int depth_ = 0;
    bool failed_ = false;
    LockProgress lockProgress_;
    QString lostReason_;
};
