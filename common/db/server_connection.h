#pragma once

#include "common/db/db_session.h"
#include "common/db/local_settings.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SecretStore;

// The server name that means "the embedded database on this computer".
inline const QString kLocalServerName = QStringLiteral("(local)");

// The connection string of the settings row, built exactly; kept for display
// and checks, never logged (it carries the password).
QString BuildConnectionString(const LocalSettingsRow &row, const QString &password);

// Where the settings row points: "(local)" is an existing SQLite file named
// after the database in `directory` (only the setup tool creates it), any
// other server name a PostgreSQL host[:port]. Throws DbError for a database
// name that is not a plain file name.
DbTarget ConnectionTarget(const LocalSettingsRow &row, const QString &password,
                          const QString &directory = QStringLiteral("."));

struct ServerConnection {
    QString connectionString;
    std::unique_ptr<DbSession> session;
};

// The tables the session's statements find by bare name.
QStringList ReachableTables(DbSession &session);

// The suite's tables that `present` lacks; all of them when it holds none.
QStringList MissingServerTables(const QStringList &present);

// Whether the database holds tables but none of the suite's: another
// system's, which no setup step may replace or add to unasked.
bool HoldsForeignTables(DbSession &session);

// A DbError naming every table of the schema the database lacks, so a wrong
// database ends as a connection failure, not at the first query.
void RequireServerTables(DbSession &session, const QString &databaseName);

// Where the password of a settings row's login is kept, and what the
// secret store holds there.
struct StoredServerPassword {
    QString file;                    // the secret store's file
    QString key;                     // SecretStore::serverPasswordKey of the row
    std::optional<QString> value;

    // "the password was taken from key K of file F", for messages: the
    // server cannot always tell a wrong password from other failures.
    QString source() const;
};
StoredServerPassword LookUpServerPassword(const SecretStore &secrets, const LocalSettingsRow &row);

// Opens `target` through `open` (a plain DbSession when empty). For a
// PostgreSQL server, a password the store does not hold, or a failed
// connection, is a DbError naming the store's file and the key, so the
// person knows what to mend.
std::unique_ptr<DbSession> OpenServerSession(
    const DbTarget &target, const StoredServerPassword &password,
    const std::function<std::unique_ptr<DbSession>(const DbTarget &)> &open = {});

// Reads the settings row, takes the password from the secret store, builds
// the connection string and connects to a database that holds the suite's
// tables. Throws DbError.
ServerConnection OpenServerConnection(const LocalSettings &settings, const SecretStore &secrets,
                                      const QString &directory = QStringLiteral("."));
