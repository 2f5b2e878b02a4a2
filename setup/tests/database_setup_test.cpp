#include "common/db_error.h"
#include "common/operator_password.h"
#include "common/table.h"
#include "common/tests/support/test_database.h"
#include "setup/database_setup.h"

#include <gtest/gtest.h>

TEST(InitialiseServerDatabase, CreatesTheAdministratorOnce)
{
    TestDatabase db;
    EXPECT_THROW(InitialiseServerDatabase(db.session(), QString()), DbError);
    InitialiseServerDatabase(db.session(), "first");
    InitialiseServerDatabase(db.session(), "second");   // keeps the existing account

    Table operators(db.session(), "czyglk");
    operators.open();
    ASSERT_EQ(operators.count(), 1);
    EXPECT_EQ(operators.text("用户名"), "admin");
    EXPECT_EQ(operators.text("权限"), "系统管理员");
    EXPECT_TRUE(IsHashedPassword(operators.text("密码")));
    EXPECT_TRUE(VerifyOperatorPassword(operators.text("密码"), "first"));
    for (int i = 1; i <= 42; ++i)
        EXPECT_TRUE(operators.flag(QStringLiteral("a%1").arg(i))) << i;
}
