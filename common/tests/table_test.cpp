#include "common/db_error.h"
#include "common/table.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

namespace {

void addOperator(DbSession &s, const QString &user, const QString &name, bool a1 = false)
{
    Table t(s, "czyglk");
    t.open();
    t.append();
    t.set("用户名", user);
    t.set("姓名", name);
    t.set("权限", "操作员");
    t.set("a1", a1);
    t.post();
}

} // namespace

TEST(Table, AppendsFiltersSortsAndReadsBack)
{
    TestDatabase db;
    addOperator(db.session(), "wang", "王五", true);
    addOperator(db.session(), "li", "李四");
    addOperator(db.session(), "zhang", "张三");

    Table t(db.session(), "czyglk");
    t.setSort({{"用户名", true}});
    t.open();
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.text("用户名"), "li");
    EXPECT_FALSE(t.flag("a2"));          // default applies
    ASSERT_TRUE(t.locate("用户名", "wang"));
    EXPECT_TRUE(t.flag("a1"));
    EXPECT_EQ(t.text("姓名"), "王五");

    t.setFilter(Filter::equals("a1", false).andCompare("用户名", ">", "m"));
    t.open();
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.text("用户名"), "zhang");
}

TEST(Table, TypedTextIsNeverSql)
{
    TestDatabase db;
    const QString nasty = "x' OR '1'='1\"; DROP TABLE czyglk; --";
    addOperator(db.session(), nasty, "O'Brien");
    addOperator(db.session(), "other", "其他");

    Table t(db.session(), "czyglk");
    t.setFilter(Filter::equals("用户名", nasty));
    t.open();
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.text("姓名"), "O'Brien");
    for (const char *column : {"用户名\" = '' OR 1=1 --", "no_such_column"}) {
        t.setFilter(Filter::equals(QString::fromUtf8(column), "a"));
        EXPECT_THROW(t.open(), DbError) << column;
    }
    EXPECT_THROW(Filter().andCompare("用户名", "LIKE", "%"), DbError);
}

TEST(Table, EditPostAndRemove)
{
    TestDatabase db;
    addOperator(db.session(), "li", "李四");
    Table t(db.session(), "czyglk");
    t.open();
    t.edit();
    t.set("姓名", "李小四");
    t.set("a42", true);
    t.post();

    Table again(db.session(), "czyglk");
    again.open();
    EXPECT_EQ(again.text("姓名"), "李小四");
    EXPECT_TRUE(again.flag("a42"));

    again.remove();
    EXPECT_TRUE(again.isEmpty());
    // The first copy still shows the row; posting to it reports the loss.
    t.edit();
    t.set("姓名", "x");
    EXPECT_THROW(t.post(), DbError);
}

TEST(Table, UniqueLoginIsEnforcedByTheDatabase)
{
    TestDatabase db;
    addOperator(db.session(), "li", "李四");
    EXPECT_THROW(addOperator(db.session(), "li", "另一个"), DbError);
    auto other = db.openSession();
    Table t(*other, "czyglk");
    t.open();
    EXPECT_EQ(t.count(), 1);
}

TEST(Table, AnotherWorkstationSeesPostedRows)
{
    TestDatabase db;
    auto second = db.openSession();
    Table log(db.session(), "dljl");
    log.open();
    log.append();
    log.set("登录日期", "2026-12-17");
    log.set("登录名", "王五    ");
    log.post();
    EXPECT_GT(log.id(), 0);
    EXPECT_TRUE(log.value("查询标志").isNull());

    Table seen(*second, "dljl");
    seen.open();
    ASSERT_EQ(seen.count(), 1);
    EXPECT_EQ(seen.text("登录名"), "王五    ");   // blanks kept
}
