/*
 * Checks how one settings row and a password become a connection string and a connection target.
 * The server name picks the engine: "(local)" gives a SQLite file in the given directory, the
 * other names tested give a PostgreSQL host and port. The tests look only at the returned values,
 * or expect a DbError for names that must be refused.
 */
#include "common/db/db_error.h"
#include "common/db/server_connection.h"

#include <gtest/gtest.h>

namespace {

LocalSettingsRow row(const QString &server, const QString &database, const QString &user)
{
    LocalSettingsRow r;
    r.serverName = server;
    r.databaseName = database;
    r.loginUser = user;
    return r;
}

} // namespace

TEST(ConnectionString, IsBuiltInOrder)
{
    EXPECT_EQ(BuildConnectionString(row("db1", "hotel", "sa"), "pw"),
              "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=hotel;"
              "Data Source=db1;Workstation ID=db1;Use Procedure for Prepare=1;Packet Size=4096;");
}

TEST(ConnectionString, LocalServerNameGoesToSourceAndWorkstation)
{
    const QString s = BuildConnectionString(row("(local)", "hotel", "sa"), "pw");
    EXPECT_TRUE(s.contains(";Data Source=(local);Workstation ID=(local);"));
}

TEST(ConnectionString, EmptyPasswordKeepsItsKey)
{
    EXPECT_TRUE(BuildConnectionString(row("x", "y", "z"), QString()).startsWith("Provider=SQLOLEDB.1;Password=;Persist"));
}

TEST(ConnectionTarget, LocalIsTheEmbeddedFile)
{
    const DbTarget t = ConnectionTarget(row("(local)", "酒店", "sa"), "pw", "/tmp/w");
    EXPECT_EQ(t.engine, DbEngine::Sqlite);
    EXPECT_EQ(t.sqliteFile, "/tmp/w/酒店.db");
}

TEST(ConnectionTarget, OtherNamesArePostgresHosts)
{
    struct Case { const char *server; const char *host; int port; };
    // Without a port, 5432 is used. Brackets part an IPv6 address from its port: "[::1]:5433"
    // gives ::1 and 5433, while a bare "::1" is all host, so its last colon must not start a port.
    for (const Case c : {Case{"db.hotel.lan", "db.hotel.lan", 5432}, Case{"10.0.0.5:6543", "10.0.0.5", 6543},
                         Case{"[::1]:5433", "::1", 5433}, Case{"::1", "::1", 5432}}) {
        const DbTarget t = ConnectionTarget(row(c.server, "hotel", "sa"), "pw");
        EXPECT_EQ(t.engine, DbEngine::Postgres) << c.server;
        EXPECT_EQ(t.host, QString::fromUtf8(c.host)) << c.server;
        EXPECT_EQ(t.port, c.port) << c.server;
        EXPECT_EQ(t.databaseName, "hotel");
        EXPECT_EQ(t.user, "sa");
        EXPECT_EQ(t.password, "pw");
    }
}

TEST(ConnectionTarget, DatabaseNameCannotLeaveTheDirectory)
{
    // The name becomes a file name, so separators of either kind, a leading dot and an empty name
    // are refused.
    for (const char *name : {"../other", "/etc/passwd", "a/b", "", ".hidden", "a\\b"})
        EXPECT_THROW(ConnectionTarget(row("(local)", QString::fromUtf8(name), "sa"), ""), DbError) << name;
    // 70000 is above 65535, the highest TCP port.
    EXPECT_THROW(ConnectionTarget(row("host:70000", "hotel", "sa"), ""), DbError);
}
