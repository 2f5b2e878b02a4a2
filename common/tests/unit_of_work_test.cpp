#include "common/db_error.h"
#include "common/table.h"
#include "common/tests/support/test_database.h"
#include "common/unit_of_work.h"

#include <gtest/gtest.h>

namespace {

void logLogin(DbSession &s, const QString &name)
{
    Table t(s, "dljl");
    t.open();
    t.append();
    t.set("登录名", name);
    t.post();
}

int countLogins(DbSession &s)
{
    return s.scalar("SELECT COUNT(*) FROM dljl").toInt();
}

} // namespace

TEST(UnitOfWork, CommitsOrLeavesNothing)
{
    TestDatabase db;
    {
        UnitOfWork work(db.session());
        logLogin(db.session(), "a");
        logLogin(db.session(), "b");
    }
    EXPECT_EQ(countLogins(db.session()), 0);

    {
        UnitOfWork work(db.session());
        logLogin(db.session(), "a");
        work.commit();
    }
    EXPECT_EQ(countLogins(db.session()), 1);
}

TEST(UnitOfWork, FailedStepRollsBackEarlierSteps)
{
    TestDatabase db;
    try {
        UnitOfWork work(db.session());
        logLogin(db.session(), "a");
        db.session().exec("INSERT INTO no_such_table VALUES (1)");
        work.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(countLogins(db.session()), 0);
    // The session is usable afterwards.
    logLogin(db.session(), "b");
    EXPECT_EQ(countLogins(db.session()), 1);
}

TEST(UnitOfWork, AbandonedInnerWorkStopsTheOuterCommit)
{
    TestDatabase db;
    UnitOfWork outer(db.session());
    logLogin(db.session(), "a");
    {
        UnitOfWork inner(db.session());
        logLogin(db.session(), "b");
    }
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_EQ(countLogins(db.session()), 0);
}

TEST(UnitOfWork, OtherSessionSeesOnlyCommittedRows)
{
    TestDatabase db;
    auto other = db.openSession();
    UnitOfWork work(db.session());
    logLogin(db.session(), "a");
    EXPECT_EQ(countLogins(*other), 0);
    work.commit();
    EXPECT_EQ(countLogins(*other), 1);
}
