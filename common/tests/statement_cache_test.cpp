#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>

namespace {

const QString kNamesExcept = QStringLiteral("SELECT \"登录名\" FROM dljl WHERE \"登录名\" <> ? ORDER BY \"ID\"");

QStringList readAll(DbSession &session, QSqlQuery &query)
{
    QStringList names;
    while (session.next(query))
        names << query.value(0).toString();
    return names;
}

QStringList namesExcept(DbSession &session, const QString &name)
{
    QSqlQuery query = session.exec(kNamesExcept, {name});
    return readAll(session, query);
}

// The server's prepared statements of this session (PostgreSQL).
int preparedOnServer(DbSession &session)
{
    return session.scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt();
}

class StatementCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"a", "b", "c"})
            AppendLoginRow(db.session(), name);
    }
    TestDatabase db;
};

} // namespace

TEST_F(StatementCache, ARepeatedStatementIsPreparedOnce)
{
    QSqlQuery first = db.session().exec(kNamesExcept, {"a"});
    const QSqlResult *kept = first.result();
    EXPECT_EQ(readAll(db.session(), first), QStringList({"b", "c"}));
    QSqlQuery second = db.session().exec(kNamesExcept, {"b"});
    EXPECT_EQ(second.result(), kept);
    EXPECT_EQ(readAll(db.session(), second), QStringList({"a", "c"}));
    if (db.engine() == DbEngine::Postgres) {
        const int prepared = preparedOnServer(db.session());
        for (int i = 0; i < 5; ++i)
            namesExcept(db.session(), "c");
        EXPECT_EQ(preparedOnServer(db.session()), prepared);
    }
}

// The same text again while its first result is still being read: each
// result keeps its own rows.
TEST_F(StatementCache, ASecondUseWhileTheFirstResultIsOpenLeavesItAlone)
{
    if (db.engine() == DbEngine::Postgres)
        GTEST_SKIP() << "the driver reads rows one by one: any other statement ends an open result";
    QSqlQuery outer = db.session().exec(kNamesExcept, {"x"});
    QStringList seen;
    while (db.session().next(outer)) {
        seen << outer.value(0).toString();
        EXPECT_EQ(namesExcept(db.session(), seen.last()).size(), 2) << seen.last().toStdString();
    }
    EXPECT_EQ(seen, QStringList({"a", "b", "c"}));

    QSqlQuery one = db.session().exec(kNamesExcept, {"a"});
    QSqlQuery two = db.session().exec(kNamesExcept, {"c"});
    ASSERT_TRUE(db.session().next(one));
    ASSERT_TRUE(db.session().next(two));
    EXPECT_EQ(one.value(0).toString(), "b");
    EXPECT_EQ(two.value(0).toString(), "a");
    EXPECT_EQ(readAll(db.session(), one), QStringList({"c"}));
    EXPECT_EQ(readAll(db.session(), two), QStringList({"b"}));
}

// PostgreSQL refuses every statement of an aborted transaction; after the
// rollback the kept statement works again, and a write by it counts.
TEST_F(StatementCache, AStatementWorksAgainAfterAFailedTransaction)
{
    EXPECT_EQ(namesExcept(db.session(), "a"), QStringList({"b", "c"}));
    const QString rename = QStringLiteral("UPDATE dljl SET \"登录名\" = ? WHERE \"登录名\" = ?");
    {
        UnitOfWork work(db.session());
        db.session().exec(rename, {"d", "c"});
        EXPECT_NE(DbErrorText([&] { db.session().exec("INSERT INTO dljl (no_such_column) VALUES (?)", {1}); }), "");
        if (db.engine() == DbEngine::Postgres) {
            EXPECT_NE(DbErrorText([&] { namesExcept(db.session(), "a"); }), "");
        }
    }
    EXPECT_EQ(namesExcept(db.session(), "a"), QStringList({"b", "c"}));
    EXPECT_EQ(db.session().exec(rename, {"e", "c"}).numRowsAffected(), 1);
    EXPECT_EQ(namesExcept(db.session(), "a"), QStringList({"b", "e"}));
}

// A new server process knows none of the statements prepared before.
TEST_F(StatementCache, AStatementWorksAgainAfterTheConnectionIsRestored)
{
    if (db.engine() != DbEngine::Postgres)
        GTEST_SKIP() << "a server connection only";
    auto admin = db.openSession();
    EXPECT_EQ(namesExcept(db.session(), "a"), QStringList({"b", "c"}));
    const qint64 pid = db.session().scalar("SELECT pg_backend_pid()").toLongLong();
    ASSERT_TRUE(admin->scalar("SELECT pg_terminate_backend(?, 10000)", {pid}).toBool());

    // Some other statement meets the loss; the kept one runs next.
    EXPECT_NE(DbErrorText([&] { db.session().scalar("SELECT COUNT(*) FROM dljl WHERE \"ID\" > ?", {0}); }), "");
    EXPECT_EQ(namesExcept(db.session(), "a"), QStringList({"b", "c"}));
    EXPECT_EQ(namesExcept(db.session(), "b"), QStringList({"a", "c"}));
}

TEST_F(StatementCache, KeepsABoundedNumberOfStatements)
{
    for (int i = 0; i < DbSession::kStatementCacheSize + 20; ++i)
        db.session().scalar(QStringLiteral("SELECT COUNT(*) + %1 FROM dljl WHERE \"ID\" > ?").arg(i), {0});
    EXPECT_EQ(db.session().cachedStatements(), DbSession::kStatementCacheSize);
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) + 0 FROM dljl WHERE \"ID\" > ?", {0}).toInt(), 3);
}

// A posted row shows what the database stored, its generated ID and
// defaults included, also when the table reads only some columns.
TEST_F(StatementCache, APostedRowCarriesItsGeneratedIdAndDefaults)
{
    for (const bool someColumns : {false, true}) {
        SCOPED_TRACE(someColumns ? "some columns" : "every column");
        Table t(db.session(), "czyglk");
        if (someColumns)
            t.setColumns({"用户名", "a2"});
        t.open();
        t.append();
        t.set("用户名", someColumns ? "li" : "wang");
        t.set("权限", "操作员");
        t.post();
        EXPECT_EQ(t.id(), db.session().scalar("SELECT MAX(\"ID\") FROM czyglk").toLongLong());
        EXPECT_GT(t.id(), 0);
        EXPECT_FALSE(t.value("a2").isNull());   // the column's default
    }
}

TEST_F(StatementCache, AColumnListReadsOnlyItsColumnsAndNamesAMissingOne)
{
    Table t(db.session(), "dljl");
    EXPECT_EQ(DbErrorText([&] { t.setColumns({"登录名", "no_such_column"}); }), "表 dljl 没有列 no_such_column");

    t.setColumns({"登录名"});
    t.setSort({{"登录名", false}});
    t.open();
    ASSERT_EQ(t.count(), 3);
    const int name = t.field("登录名");
    QStringList names;
    for (t.first(); !t.atEnd(); t.next())
        names << t.value(name).toString();
    EXPECT_EQ(names, QStringList({"c", "b", "a"}));
    t.first();
    EXPECT_GT(t.id(), 0);   // ID always comes along

    EXPECT_EQ(DbErrorText([&] { t.value("登录日期"); }), "表 dljl 没有读取列 登录日期");
    EXPECT_EQ(DbErrorText([&] { t.value("no_such_column"); }), "表 dljl 没有列 no_such_column");
    // Edits check the whole row as read.
    EXPECT_EQ(DbErrorText([&] { t.edit(); }), "表 dljl 只读取了部分列，不能修改或删除记录");
    EXPECT_EQ(DbErrorText([&] { t.remove(); }), "表 dljl 只读取了部分列，不能修改或删除记录");

    t.setColumns({});
    t.open();
    t.edit();
    t.set("登录日期", "2026-1-1");
    EXPECT_EQ(DbErrorText([&] { t.post(); }), "");
    EXPECT_EQ(t.text("登录日期"), "2026-1-1");
}

// A caller that reads one row of a result and lets it go: the kept statement
// must not hold its insert open into the next statement, so the unit of work
// commits and another desk can write at once.
TEST_F(StatementCache, AResultLeftPartReadHoldsNothingOpen)
{
    const QString insert = QStringLiteral("INSERT INTO dljl (\"登录名\") VALUES (?) RETURNING \"ID\"");
    {
        UnitOfWork work(db.session());
        QSqlQuery query = db.session().exec(insert, {"d"});
        ASSERT_TRUE(db.session().next(query));
        // query goes out of scope unread to its end
    }
    // The unit of work above was abandoned: rolled back.
    EXPECT_EQ(CountLoginRows(db.session()), 3);
    {
        UnitOfWork work(db.session());
        {
            QSqlQuery query = db.session().exec(insert, {"e"});
            ASSERT_TRUE(db.session().next(query));
        }
        EXPECT_EQ(DbErrorText([&] { work.commit(); }), "");
    }
    {
        QSqlQuery query = db.session().exec(insert, {"f"});
        ASSERT_TRUE(db.session().next(query));
    }
    db.session().exec("SELECT 1");   // a statement without values in between
    auto other = db.openSession();
    EXPECT_EQ(DbErrorText([&] { AppendLoginRow(*other, "g"); }), "");
    EXPECT_EQ(CountLoginRows(*other), 6);
}
