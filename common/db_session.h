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
    QString host;             // Postgres
    int port = 5432;
    QString databaseName;
    QString user;
    QString password;
};

// One open connection to a server database. Every statement goes through
// exec() with bound values; the session also tracks the unit of work.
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

    // Used by UnitOfWork only.
    int transactionDepth() const { return depth_; }
    void beginOuter();
    void commitOuter();
    void rollbackOuter();
    void enterNested() { ++depth_; }
    void leaveNested() { --depth_; }
    void markFailed() { failed_ = true; }
    bool failed() const { return failed_; }

private:
    QString connectionName_;
    DbEngine engine_;
    int depth_ = 0;
    bool failed_ = false;
};
