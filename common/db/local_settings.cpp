/*
 * Keeps the workstation's settings in a one-table SQLite file. The constructor opens an existing
 * file and checks its columns; reads and writes then fetch that connection by its stored name, and
 * the destructor closes and unregisters it. create() needs no instance and works over a
 * short-lived connection of its own. Statements go through run(), which turns a failed prepare or
 * execution into a DbError. Reads and updates both pick the row with the lowest rowid, so further
 * rows would be ignored.
 */
#include "common/db/local_settings.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/security/owner_only_file.h"
#include "common/text/text_formats.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString nextName()
{
    // Qt registers connections by name, and adding one under a name in use replaces it, so each
    // caller draws a fresh number: sj-0, then sj-1. The counter is atomic so that two threads
    // cannot draw the same one.
    static QAtomicInt counter;
    return QStringLiteral("sj-%1").arg(counter.fetchAndAddRelaxed(1));
}

QSqlQuery run(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    // Checked before prepare, so a refused value leaves the database untouched.
    RefuseNulCharacters(values);
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw DbError(QStringLiteral("本地设置: %1").arg(query.lastError().text()));
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw DbError(QStringLiteral("本地设置: %1").arg(query.lastError().text()));
    // The query has run but stands before its first row; a reader must call next() first.
    return query;
}

const char *kCreate =
    "CREATE TABLE dbsetup ("
    " \"服务器名\" TEXT, \"数据库名\" TEXT, \"登录用户\" TEXT, \"数据库密码\" TEXT, \"密码\" TEXT,"
    " \"系统时间\" TEXT, \"是否有刷卡机\" INTEGER NOT NULL DEFAULT 0,"
    " \"是否调用计费系统\" INTEGER NOT NULL DEFAULT 0, \"计费系统路径\" TEXT)";

// Must name the same columns as kCreate. The INSERT, the SELECT and the full UPDATE below also use
// this order, so a new column has to be added in all of them.
const QStringList kColumns = {
    QStringLiteral("服务器名"), QStringLiteral("数据库名"), QStringLiteral("登录用户"),
    QStringLiteral("数据库密码"), QStringLiteral("密码"), QStringLiteral("系统时间"),
    QStringLiteral("是否有刷卡机"), QStringLiteral("是否调用计费系统"), QStringLiteral("计费系统路径"),
};

// SQLite reads a double-quoted name it does not know as a text literal, so a
// missing column would read as its own name instead of failing.
void requireColumns(QSqlDatabase db, const QString &path)
{
    QSqlQuery info = run(db, QStringLiteral("PRAGMA table_info(dbsetup)"));
    QStringList present;
    while (info.next())
        present << info.value(1).toString();
    if (present.isEmpty())
        throw DbError(QStringLiteral("本地设置文件 %1 中没有表 dbsetup").arg(path));
    QStringList missing;
    for (const QString &column : kColumns) {
        if (!present.contains(column))
            missing << column;
    }
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("本地设置文件 %1 的表 dbsetup 缺少列 %2").arg(path, missing.join(QStringLiteral(", "))));
}

QVariantList rowValues(const LocalSettingsRow &row)
{
    // The order is that of the "?" marks in create() and write(). An invalid time is bound as a
    // null variant and so stored as NULL.
    return {row.serverName, row.databaseName, row.loginUser, row.databasePassword, row.setupPassword,
            row.systemTime.isValid() ? QVariant(TextFormats::storedDateTime(row.systemTime)) : QVariant(),
            row.hasCardWriter, row.usesPhoneBilling, row.phoneBillingPath};
}

} // namespace

LocalSettings::LocalSettings(const QString &path) : connectionName_(nextName())
{
    // SQLite would otherwise create an empty database at a path that does not exist.
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("找不到本地设置文件 %1").arg(path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path);
    // Another program may hold the file's lock; a statement waits up to 5000 ms for it before it
    // fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        // The text is copied out first, because the handle is reset next. removeDatabase() wants
        // no live handle to the connection, here and in the other places that call it.
        const QString message = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DbError(QStringLiteral("无法打开本地设置 %1: %2").arg(path, message));
    }
    // The destructor does not run for a constructor that throws, so the connection has to be
    // unregistered here.
    try {
        requireColumns(db, path);
    } catch (const DbError &) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw;
    }
}

LocalSettings::~LocalSettings()
{
    {
        // The false argument keeps Qt from reopening a closed connection just to fetch its handle.
        // The inner block ends the handle's life before removeDatabase().
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

void LocalSettings::create(const QString &path, const LocalSettingsRow &row)
{
    // Owner only: it names the server and holds the setup tool's password hash.
    if (!CreateOwnerOnlyFile(path))
        throw DbError(QStringLiteral("本地设置文件已存在: %1").arg(path));
    const QString name = nextName();
    try {
        // Declared inside the try block so that the handle is gone before removeDatabase() runs,
        // on success as well as on failure.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw DbError(QStringLiteral("无法创建本地设置 %1").arg(path));
        run(db, QString::fromUtf8(kCreate));
        run(db,
            QStringLiteral("INSERT INTO dbsetup (\"服务器名\", \"数据库名\", \"登录用户\", \"数据库密码\", \"密码\","
                           " \"系统时间\", \"是否有刷卡机\", \"是否调用计费系统\", \"计费系统路径\")"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            rowValues(row));
        db.close();
    } catch (const DbError &) {
        // A half-made file would be taken for a prepared workstation.
        QSqlDatabase::removeDatabase(name);
        // Comes after the connection is removed, since Windows does not delete a file that is
        // still open.
        QFile::remove(path);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

LocalSettingsRow LocalSettings::read() const
{
    QSqlQuery q = run(QSqlDatabase::database(connectionName_, false),
                      QStringLiteral("SELECT \"服务器名\", \"数据库名\", \"登录用户\", \"数据库密码\", \"密码\","
                                     " \"系统时间\", \"是否有刷卡机\", \"是否调用计费系统\", \"计费系统路径\""
                                     " FROM dbsetup ORDER BY rowid LIMIT 1"));
    if (!q.next())
        throw DbError(QStringLiteral("本地设置表 dbsetup 没有记录"));
    LocalSettingsRow row;
    // The indexes follow the SELECT list above. A NULL column reads as an empty string, or as 0
    // for the two flags.
    row.serverName = q.value(0).toString();
    row.databaseName = q.value(1).toString();
    row.loginUser = q.value(2).toString();
    row.databasePassword = q.value(3).toString();
    row.setupPassword = q.value(4).toString();
    row.systemTime = TextFormats::parseStoredDateTime(q.value(5).toString());
    row.hasCardWriter = q.value(6).toInt();
    row.usesPhoneBilling = q.value(7).toInt();
    row.phoneBillingPath = q.value(8).toString();
    return row;
}

void LocalSettings::write(const LocalSettingsRow &row)
{
    QVariantList values = rowValues(row);
    // Overwrites all nine columns, the clock value included, so a row read earlier puts its old
    // values back. On an empty table min(rowid) is NULL, nothing matches, and the update succeeds
    // without changing anything; the same holds for the narrower updates below.
    run(QSqlDatabase::database(connectionName_, false),
        QStringLiteral("UPDATE dbsetup SET \"服务器名\" = ?, \"数据库名\" = ?, \"登录用户\" = ?, \"数据库密码\" = ?,"
                       " \"密码\" = ?, \"系统时间\" = ?, \"是否有刷卡机\" = ?, \"是否调用计费系统\" = ?,"
                       " \"计费系统路径\" = ? WHERE rowid = (SELECT min(rowid) FROM dbsetup)"),
        values);
}

void LocalSettings::writeConnection(const QString &serverName, const QString &loginUser)
{
    // The database name is left as it is; only the server, the login and the emptied password
    // change.
    run(QSqlDatabase::database(connectionName_, false),
        QStringLiteral("UPDATE dbsetup SET \"服务器名\" = ?, \"登录用户\" = ?, \"数据库密码\" = ''"
                       " WHERE rowid = (SELECT min(rowid) FROM dbsetup)"),
        {serverName, loginUser});
}

void LocalSettings::writeSetupPassword(const QString &stored)
{
    run(QSqlDatabase::database(connectionName_, false),
        QStringLiteral("UPDATE dbsetup SET \"密码\" = ? WHERE rowid = (SELECT min(rowid) FROM dbsetup)"), {stored});
}

void LocalSettings::writeSystemTime(const QDateTime &time)
{
    // Expects a valid time: only rowValues() maps an invalid one to NULL.
    run(QSqlDatabase::database(connectionName_, false),
        QStringLiteral("UPDATE dbsetup SET \"系统时间\" = ? WHERE rowid = (SELECT min(rowid) FROM dbsetup)"),
        {TextFormats::storedDateTime(time)});
}
