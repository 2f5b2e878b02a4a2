#pragma once

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "setup/database_setup.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What hotel-workdir was asked for:
//   hotel-workdir [--server HOST[:PORT] [--database NAME] [--user LOGIN]] DIRECTORY
struct WorkdirRequest {
    QString directory;
    std::optional<QString> server;     // 服务器名; absent: as the directory holds it, or "(local)"
    std::optional<QString> database;   // 数据库名
    std::optional<QString> user;       // 登录用户
};

// The request, or a DbError with the usage text for arguments it cannot take.
WorkdirRequest ParseWorkdirArguments(const QStringList &arguments);

// The names a new working directory gets where the request leaves them out.
inline const QString kDefaultDatabaseName = QStringLiteral("hotel");
inline const QString kDefaultLocalLogin = QStringLiteral("sa");
// Every PostgreSQL server starts with this role; a hotel names its own with --user.
inline const QString kDefaultServerLogin = QStringLiteral("postgres");

// Opens the PostgreSQL database of `target`; when it cannot, and the
// database is not there, creates it through the maintenance database
// "postgres" with the same login and opens it. Where that is not possible
// either, the first connection's DbError.
std::unique_ptr<DbSession> OpenOrCreatePostgresDatabase(const DbTarget &target);

// What preparing a server database found to report.
struct PreparedDatabase {
    bool initialised = false;                      // the administrator account was made
    std::vector<UniqueKeyHeldBack> heldBack;       // keys its rows do not allow yet
    int linkedStayLines = 0;                       // FillStayLinks
    std::vector<StayLeftOpen> staysLeftOpen;
};

// Makes a server database ready, on either engine: one that holds none of
// the suite's tables, or no operator account that could log in, is
// initialised with the administrator's initial password, asked of
// `adminPassword` only then; every database then gets what a newer
// version brings, the stay links only one answer fits, and a list of the
// stays left open. A database holding only another system's tables is
// refused untouched. Throws DbError.
PreparedDatabase PrepareServerDatabase(DbSession &session, const QString &databaseName,
                                       const std::function<QString()> &adminPassword);
