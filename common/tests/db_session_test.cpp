#include "common/db_error.h"
#include "common/table.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "common/unit_of_work.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string kLost = "与服务器数据库的连接已断开";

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
        expectLost(DbErrorText([&] { work.commit(); }), db.target());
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
    } cases[] = {
        {"table append", [&] { AppendLoginRow(db.session(), nul); }},
        {"table filter",
         [&] {
             Table t(db.session(), "dljl");
             t.setFilter(Filter::equals("登录名", nul));
             t.open();
         }},
        {"hand-written statement", [&] { db.session().exec("INSERT INTO dljl (\"登录名\") VALUES (?)", {nul}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DbErrorText(c.step), "文本中含有空字符 (U+0000)，不能保存");
    }
    EXPECT_EQ(CountLoginRows(db.session()), 0);
    AppendLoginRow(db.session(), "王五");
    EXPECT_EQ(CountLoginRows(db.session()), 1);
}
