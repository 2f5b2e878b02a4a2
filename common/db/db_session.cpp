#include "common/db/db_session.h"

#include "common/db/db_error.h"
#include "common/security/owner_only_file.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("hotel-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describe(const QSqlError &error)
{
    const QString text = error.text().simplified();
    return text.isEmpty() ? QStringLiteral("数据库驱动没有给出原因") : text;
}

const QString kCommit = QStringLiteral("COMMIT");

// SQLSTATEs of a connection the server ended or lost (class 08: connection
// exception; 57P01..03: shut down, crashed, starting up).
bool isConnectionLoss(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03");
}

// SQLITE_BUSY, also in its extended forms: another connection holds the lock.
bool isSqliteBusy(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == 5;
}

// The pause before the next try for a lock: short at first, never long, and
// uneven, so waiting desks do not all wake at the same moment.
unsigned long lockPauseMicroseconds(int attempt)
{
    const unsigned long step = std::min(1000UL, 50UL << std::min(attempt, 5));
    return step / 2 + QRandomGenerator::global()->bounded(quint32(step));
}

// SQLite runs a statement with RETURNING through a temporary table whose page
// cache (about 90 KB) is allocated and freed each time. Freed at the top of
// the heap, glibc hands it back to the kernel and asks for it again on the
// next statement: two system calls and fresh zeroed pages for every insert
// that returns its row. A megabyte kept at the top ends that.
void keepHeapTopForSqlite()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TOP_PAD, 1024 * 1024); });
#endif
}

// Empty (a database without tables yet) or starting with SQLite's header.
bool looksLikeSqlite(const QString &path)
{
    static const QByteArray header("SQLite format 3", 16);   // with its zero byte
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;   // the open reports why
    const QByteArray start = file.read(header.size());
    return start.isEmpty() || start == header;
}

bool isSchemaChange(const QString &sql)
{
    const QString start = sql.trimmed().section(QLatin1Char(' '), 0, 0);
    return start.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0
        || start.compare(QLatin1String("ALTER"), Qt::CaseInsensitive) == 0
        || start.compare(QLatin1String("DROP"), Qt::CaseInsensitive) == 0;
}

// Rows of it are left that its reader may still want.
bool partRead(const QSqlQuery &query)
{
    return query.isActive() && query.isSelect() && query.at() != QSql::AfterLastRow;
}

} // namespace

void RefuseNulCharacters(const QVariantList &values)
{
    // PostgreSQL cannot take it and SQLite would store it: refused alike.
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
            throw TextRefused(QStringLiteral("文本中含有空字符 (U+0000)，不能保存"));
    }
}

DbSession::DbSession(const DbTarget &target)
    : connectionName_(nextConnectionName()), engine_(target.engine)
{
    QSqlDatabase db;
    if (engine_ == DbEngine::Sqlite) {
        if (target.createSqliteFile) {
            // It holds the password hashes: owner only, and SQLite gives its
            // -wal and -shm files the permissions of the database file.
            CreateOwnerOnlyFile(target.sqliteFile);
        } else if (!QFileInfo::exists(target.sqliteFile)) {
            throw DbError(QStringLiteral("无法连接数据库: 找不到数据库文件 %1").arg(target.sqliteFile));
        } else if (!looksLikeSqlite(target.sqliteFile)) {
            throw DbError(QStringLiteral("无法连接数据库: %1 不是数据库文件").arg(target.sqliteFile));
        }
        keepHeapTopForSqlite();
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        // mode=rw: a file that vanished since the check is an error, never a
        // new empty database.
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(target.sqliteFile).absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_URI"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(target.databaseName);
        db.setUserName(target.user);
        db.setPassword(target.password);
        // On a dropped network: keepalives end an idle connection in about a
        // minute and a half, tcp_user_timeout a statement sent into it (the
        // keepalives wait while sent data is unacknowledged).
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives_idle=60;keepalives_interval=10;"
                                            "keepalives_count=3;tcp_user_timeout=90000"));
    }
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const QString message = describe(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DbError(QStringLiteral("无法连接数据库: %1").arg(message));
    }
    try {
        // WAL is kept in the file: set once by its creator, so opening some
        // other program's file changes nothing in it.
        if (engine_ == DbEngine::Sqlite && target.createSqliteFile)
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        configure();
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw;
    }
}

void DbSession::configure()
{
    if (engine_ == DbEngine::Sqlite)
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    else
        exec(QStringLiteral("SET client_min_messages TO warning"));
    applyLockWait();
}

void DbSession::setLockWait(int ms)
{
    lockWaitMs_ = std::max(0, ms);
    lockWaitSet_ = true;
    applyLockWait();
}

void DbSession::applyLockWait()
{
    if (engine_ == DbEngine::Sqlite)
        exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(lockWaitMs_));
    else if (lockWaitSet_)
        exec(QStringLiteral("SET lock_timeout = %1").arg(lockWaitMs_));
}

DbSession::~DbSession()
{
    forgetStatements();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase DbSession::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

QSqlQuery DbSession::newQuery() const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

QSqlQuery DbSession::exec(const QString &sql, const QVariantList &values)
{
    RefuseNulCharacters(values);
    ensureOpen();
    releasePartRead();
    // Statements without values run directly: PostgreSQL cannot prepare
    // utility statements (BEGIN, SET, CREATE ...).
    if (values.isEmpty()) {
        if (isSchemaChange(sql))
            forgetStatements();   // a kept plan may no longer fit the table
        QSqlQuery query = newQuery();
        if (!query.exec(sql))
            fail(query, QStringLiteral("SQL 执行失败"), sql);
        return query;
    }
    QSqlQuery query;
    const bool reused = takeCached(sql, query);
    if (!reused) {
        query = newQuery();
        if (!query.prepare(sql))
            fail(query, QStringLiteral("SQL 准备失败"), sql);
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec()) {
        statements_.remove(sql);   // prepared again next time, whatever broke
        fail(query, QStringLiteral("SQL 执行失败"), sql);
    }
    if (!reused)
        keep(sql, query);
    lastKept_ = sql;
    return query;   // shares its result with the kept one
}

void DbSession::releasePartRead()
{
    // The statement before may still be read by its caller (a loop that
    // runs statements for each row): not reused, so never run over. Let go
    // of it, too, so a result nobody reads any more holds no SQLite read or
    // write open past this statement (a COMMIT would fail on it).
    if (lastKept_.isEmpty())
        return;
    auto last = statements_.find(lastKept_);
    if (last != statements_.end() && partRead((*last)->query))
        statements_.erase(last);
    lastKept_.clear();
}

bool DbSession::takeCached(const QString &sql, QSqlQuery &query)
{
    auto found = statements_.find(sql);
    if (found == statements_.end())
        return false;
    (*found)->lastUse = ++useCounter_;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    query = (*found)->query;
    QT_WARNING_POP
    return true;
}

void DbSession::keep(const QString &sql, const QSqlQuery &query)
{
    if (statements_.size() >= kStatementCacheSize) {
        auto oldest = statements_.begin();
        for (auto it = statements_.begin(); it != statements_.end(); ++it) {
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        }
        statements_.erase(oldest);
    }
    auto kept = std::make_shared<CachedStatement>();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    kept->query = query;
    QT_WARNING_POP
    kept->lastUse = ++useCounter_;
    statements_.insert(sql, kept);
}

void DbSession::forgetStatements()
{
    statements_.clear();
    lastKept_.clear();
}

void DbSession::fail(const QSqlQuery &query, const QString &step, const QString &sql)
{
    // A caller that catches the error must not commit the rest: PostgreSQL
    // would roll back in silence and SQLite would keep the other steps.
    if (depth_ > 0)
        failed_ = true;
    const QSqlError error = query.lastError();
    QSqlDatabase db = database();
    // Qt closes a PostgreSQL connection it finds broken; close it as well
    // when only the server's code tells, so the next statement reopens it.
    if (!db.isOpen() || (engine_ == DbEngine::Postgres && isConnectionLoss(error))) {
        lostReason_ = describe(error);
        forgetStatements();
        db.close();
        // The server may have committed before the connection went: a retry
        // could save the operation twice.
        if (sql == kCommit)
            throw CommitOutcomeUnknown(lostReason_);
        throw DbError(lostMessage());
    }
    throw DbError(QStringLiteral("%1: %2 [%3]").arg(step, describe(error), sql));
}

QString DbSession::lostMessage() const
{
    return QStringLiteral("与服务器数据库的连接已断开，本次操作未完成，请重试。原因: %1").arg(lostReason_);
}

void DbSession::ensureOpen()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        return;
    // The transaction died with the connection; reopening here would let the
    // rest of the unit of work commit on its own.
    if (depth_ > 0)
        throw DbError(lostMessage());
    // A new server process knows none of the statements prepared before.
    forgetStatements();
    if (!db.open())
        throw DbError(QStringLiteral("无法连接数据库: %1").arg(describe(db.lastError())));
    configure();
}

QVariant DbSession::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (!next(query))
        return {};
    const QVariant value = query.value(0);
    // Done with the result: the statement can be reused, and SQLite ends its
    // read at once.
    query.finish();
    return value;
}

bool DbSession::next(QSqlQuery &query)
{
    if (query.next())
        return true;
    if (query.lastError().type() != QSqlError::NoError)
        fail(query, QStringLiteral("SQL 读取结果失败"), query.lastQuery());
    return false;
}

void DbSession::beginOuter(bool readOnlySnapshot)
{
    // A reader takes no lock: in WAL its first read fixes what it sees to
    // its end. A writer on SQLite takes the write lock at once.
    if (readOnlySnapshot)
        exec(engine_ == DbEngine::Sqlite ? QStringLiteral("BEGIN DEFERRED")
                                         : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    else if (engine_ == DbEngine::Sqlite)
        beginImmediate();
    else
        exec(QStringLiteral("BEGIN"));
    depth_ = 1;
    failed_ = false;
    readOnly_ = readOnlySnapshot;
    lockProgress_ = {};
}

void DbSession::beginImmediate()
{
    // The write lock is taken at once, so a read-then-write step cannot fail
    // half-way when another workstation wrote in between. SQLite's own wait
    // sleeps longer and longer, up to 100 ms a time, while the lock may long
    // be free again: with several desks posting, the lock sat idle most of
    // the time. So the wait is done here, trying again after a short pause.
    static const QString begin = QStringLiteral("BEGIN IMMEDIATE");
    exec(QStringLiteral("PRAGMA busy_timeout=0"));
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        ensureOpen();
        releasePartRead();
        QSqlQuery query = newQuery();
        if (query.exec(begin))
            break;
        if (!isSqliteBusy(query.lastError()) || waited.elapsed() >= lockWaitMs_) {
            applyLockWait();
            fail(query, QStringLiteral("SQL 执行失败"), begin);
        }
        QThread::usleep(lockPauseMicroseconds(attempt));
    }
    applyLockWait();
}

void DbSession::commitOuter()
{
    exec(kCommit);
    depth_ = 0;
}

void DbSession::rollbackOuter()
{
    depth_ = 0;
    failed_ = false;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;   // a lost connection took the transaction with it
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
}
