/*
 * Finds the region name for a six-character code in a SQLite file, over a connection that each
 * object opens under its own name. The constructor stops at the first step that fails and leaves
 * the reason in error_; only a successful probe sets available_, and without it each lookup
 * returns nothing.
 */
#include "frontdesk/stay/region_lookup.h"

#include "frontdesk/stay/stay_values.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Qt registers connections by name for the whole process, and adding a name twice replaces the
// first connection.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("region-lookup-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

RegionLookup::RegionLookup(const QString &file)
    : connectionName_(nextConnectionName())
{
    // SQLite would create a missing file, even read-only; say so instead.
    if (!QFileInfo::exists(file)) {
        error_ = QStringLiteral("找不到身份证地区文件 %1").arg(file);
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        error_ = QStringLiteral("无法打开身份证地区文件 %1: %2").arg(file, db.lastError().text());
        return;
    }
    // SQLite may open a file that is no database without complaint; the first query shows it.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT \"BM\", \"DQ\" FROM \"sfz\" LIMIT 1"))) {
        error_ = QStringLiteral("身份证地区文件 %1 没有 sfz 表: %2").arg(file, probe.lastError().text());
        return;
    }
    available_ = true;
}

RegionLookup::~RegionLookup()
{
    {
        // The inner block ends this handle's life before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::removeDatabase(connectionName_);
}

std::optional<QString> RegionLookup::regionFor(const QString &idType, const QString &typedNumber) const
{
    if (!available_ || idType != StayValue::kResidentId || typedNumber.size() != 6)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.prepare(QStringLiteral("SELECT \"DQ\" FROM \"sfz\" WHERE \"BM\" = ?"));
    query.addBindValue(typedNumber);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}
