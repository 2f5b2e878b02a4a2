#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "common/db/unit_of_work.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>

namespace {

const std::string kLost = "与服务器数据库的连接已断开";
const std::string kStepFailed = "事务中的一步未完成，已全部撤销";

// Ends the session's server process, as a server restart or a dropped
// network does; waits until it is gone.
void endBackend(DbSession &victim, DbSession &admin)
{
    const qint64 pid = victim.scalar("SELECT pg_backend_pid()").toLongLong();
    ASSERT_TRUE(admin.scalar("SELECT pg_terminate_backend(?, 10000)", {pid}).toBool());
}

void expectLost(const std::string &text, const DbTarget &target)
{
    EXPECT_EQ(text.rfind(kLost, 0), 0u) << text;
    EXPECT_NE(text.find("57P01"), std::string::npos) << "no driver reason: " << text;
    EXPECT_EQ(text.find(target.password.toStdString()), std::string::npos) << text;
}

} // namespace

TEST(DbSession, LostConnectionFailsOneStepThenReopens)
{
    TestDatabase db;
    if (db.engine() != DbEngine::Postgres)
        GTEST_SKIP() << "a server connection only";
    auto admin = db.openSession();

    endBackend(db.session(), *admin);
    expectLost(DbErrorText([&] { CountLoginRows(db.session()); }), db.target());

    AppendLoginRow(db.session(), "after");
    EXPECT_EQ(CountLoginRows(db.session()), 1);
}

TEST(DbSession, LostConnectionInsideAUnitOfWorkLeavesNothing)
{
    TestDatabase db;
    if (db.engine() != DbEngine::Postgres)
        GTEST_SKIP() << "a server connection only";
    auto admin = db.openSession();

    {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        endBackend(db.session(), *admin);
        expectLost(DbErrorText([&] { AppendLoginRow(db.session(), "b"); }), db.target());
        // Never a fresh connection half-way: later steps and the commit fail.
        expectLost(DbErrorText([&] { AppendLoginRow(db.session(), "c"); }), db.target());
        EXPECT_EQ(DbErrorText([&] { work.commit(); }), kStepFailed);
    }
    EXPECT_EQ(CountLoginRows(*admin), 0);

    {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "d");
        work.commit();
    }
    EXPECT_EQ(CountLoginRows(*admin), 1);
}

TEST(DbSession, TextWithANulCharacterIsRefusedBeforeAnythingIsWritten)
{
    TestDatabase db;
    const QString nul = QStringLiteral("王") + QChar(0) + QStringLiteral("五");
    const struct {
        const char *name;
        std::function<void()> step;
        QString refusal;   // the table layer names the field it knows
    } cases[] = {
        {"table append", [&] { AppendLoginRow(db.session(), nul); }, "“登录名”中含有空字符 (U+0000)，不能保存"},
        {"table filter",
         [&] {
             Table t(db.session(), "dljl");
             t.setFilter(Filter::equals("登录名", nul));
             t.open();
         },
         "“登录名”中含有空字符 (U+0000)，不能保存"},
        {"table filter by a list",
         [&] {
             Table t(db.session(), "dljl");
             t.setFilter(Filter().andIn("登录名", {"甲", nul}));
             t.open();
         },
         "“登录名”中含有空字符 (U+0000)，不能保存"},
        {"hand-written statement", [&] { db.session().exec("INSERT INTO dljl (\"登录名\") VALUES (?)", {nul}); },
         "文本中含有空字符 (U+0000)，不能保存"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.step();
            ADD_FAILURE() << "not refused";
        } catch (const TextRefused &e) {
            EXPECT_EQ(e.text(), c.refusal);
            // Shown as it is, where a form would show its step's failure.
            EXPECT_EQ(FailureMessage(e, "数据有错"), c.refusal);
        }
    }
    EXPECT_EQ(CountLoginRows(db.session()), 0);
    AppendLoginRow(db.session(), "王五");
    EXPECT_EQ(CountLoginRows(db.session()), 1);
    // Any other failure is the step's own message.
    EXPECT_EQ(FailureMessage(DbError("SQL 执行失败"), "数据有错"), "数据有错");
}

TEST(DbSession, AnErrorTextHoldingANulReadsWhole)
{
    // what() is a C string: the NUL is shown, not an end of the text.
    const DbError error(QStringLiteral("“A") + QChar(0) + QStringLiteral("B”"));
    EXPECT_EQ(error.text(), QStringLiteral("“A␀B”"));
    EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("“A␀B”"));
}

TEST(DbSession, ConnectionLostAtCommitLeavesTheOutcomeOpen)
{
    TestDatabase db;
    if (db.engine() != DbEngine::Postgres)
        GTEST_SKIP() << "a server connection only";
    auto admin = db.openSession();

    std::string text;
    try {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        endBackend(db.session(), *admin);
        work.commit();
    } catch (const CommitOutcomeUnknown &unknown) {
        // Its own kind: a caller that reports failures lets it pass.
        text = unknown.what();
    }
    // Not "please retry": the server may have saved it before the loss.
    EXPECT_EQ(text.rfind("与服务器数据库的连接在提交时断开，无法确定本次操作是否已保存，请刷新核对后再操作。原因: ", 0), 0u)
        << text;
    EXPECT_NE(text.find("57P01"), std::string::npos) << text;

    AppendLoginRow(db.session(), "after");
    EXPECT_EQ(CountLoginRows(db.session()), 1);
}

// A caller may catch a failed step; the unit of work still cannot commit
// what came before it.
TEST(DbSession, AFailedStepInsideAUnitOfWorkStopsItsCommit)
{
    TestDatabase db;
    {
        UnitOfWork work(db.session());
        AppendLoginRow(db.session(), "a");
        EXPECT_NE(DbErrorText([&] { db.session().exec("INSERT INTO dljl (no_such_column) VALUES (1)"); }), "");
        EXPECT_EQ(DbErrorText([&] { work.commit(); }), kStepFailed);
    }
    EXPECT_EQ(CountLoginRows(db.session()), 0);

    UnitOfWork work(db.session());
    AppendLoginRow(db.session(), "b");
    work.commit();
    EXPECT_EQ(CountLoginRows(db.session()), 1);
}

// Rows come one at a time; the third fails (abs of the smallest 64-bit
// integer, an error on both engines).
TEST(DbSession, AnErrorPartWayThroughAResultIsAnError)
{
    TestDatabase db;
    QSqlQuery query = db.session().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
        "SELECT abs(-9223372036854775805 - i) FROM n");
    int rows = 0;
    const std::string text = DbErrorText([&] {
        while (db.session().next(query))
            ++rows;
    });
    EXPECT_EQ(text.rfind("SQL 读取结果失败: ", 0), 0u) << text << " after " << rows << " rows";
    EXPECT_LT(rows, 3);
}
