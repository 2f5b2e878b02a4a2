#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QHash>

#include <memory>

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
// Statements with values are prepared once per text and kept (the server
// would otherwise prepare and drop each one). A result left half-read when
// the next statement runs is not reused: its reader may still hold it. So
// read results to their end (or use scalar()) where a statement repeats.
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
    // sends the rows one by one, so an error midway (a lost connection, say)
    // throws DbError like a failed statement: a partial result is never taken
    // for the whole.
    bool next(QSqlQuery &query);

    // Prepared statements kept at most; the least recently used goes first.
    static constexpr int kStatementCacheSize = 256;
    int cachedStatements() const { return int(statements_.size()); }

    // How long a statement waits for another workstation's lock before it
    // fails (SQLite: the write lock; PostgreSQL: any lock, which otherwise
    // waits without end). Kept when the connection is opened again.
    static constexpr int kDefaultLockWaitMs = 10000;
    void setLockWait(int ms);

    // Used by UnitOfWork only.
    int transactionDepth() const { return depth_; }
    void beginOuter(bool readOnlySnapshot = false);
    void commitOuter();
    void rollbackOuter();
    void enterNested() { ++depth_; }
    void leaveNested() { --depth_; }
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }
    bool readOnly() const { return readOnly_; }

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
    void applyLockWait();
    // SQLite: BEGIN IMMEDIATE, waiting for the write lock in short steps.
    void beginImmediate();
    // A connection lost outside a unit of work is opened again here.
    void ensureOpen();
    [[noreturn]] void fail(const QSqlQuery &query, const QString &step, const QString &sql);
    QString lostMessage() const;
    QSqlQuery newQuery() const;
    // Shares the kept statement for sql into query, if there is one; drops
    // the one the statement before left half-read.
    void releasePartRead();
    bool takeCached(const QString &sql, QSqlQuery &query);
    void keep(const QString &sql, const QSqlQuery &query);
    void forgetStatements();

    struct CachedStatement {
        QSqlQuery query;
        quint64 lastUse = 0;
    };

    QString connectionName_;
    DbEngine engine_;
    int depth_ = 0;
    bool failed_ = false;
    bool readOnly_ = false;
    int lockWaitMs_ = kDefaultLockWaitMs;
    bool lockWaitSet_ = false;
    LockProgress lockProgress_;
    QString lostReason_;
    QHash<QString, std::shared_ptr<CachedStatement>> statements_;
    quint64 useCounter_ = 0;
    QString lastKept_;   // handed out by the last exec()
};
