#include "common/db_error.h"
#include "common/schema.h"
#include "common/table.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

TEST(Schema, EveryTableHasAnIdKey)
{
    for (const TableDef &t : ServerTables()) {
        const ColumnDef *id = t.column("ID");
        ASSERT_NE(id, nullptr) << t.name.toStdString();
        EXPECT_EQ(id->type, ColumnType::Key) << t.name.toStdString();
    }
}

TEST(Schema, NewDatabaseHoldsItsInitialRowsOnce)
{
    TestDatabase db;
    CreateServerSchema(db.session());   // a second run adds nothing

    Table params(db.session(), "ywdbh");
    params.open();
    ASSERT_EQ(params.count(), 1);
    EXPECT_EQ(params.integer("业务单编号"), 10000);
    EXPECT_EQ(params.text("跳单"), "是");
    EXPECT_EQ(params.amount("计费天数"), *Amount::parse("0.5"));
    EXPECT_EQ(params.integer("时间三"), 18);

    Table counts(db.session(), "kfztktj");
    counts.setSort({{"序号", true}});
    counts.open();
    ASSERT_EQ(counts.count(), 4);
    EXPECT_EQ(counts.text("客房状态"), "清扫中");
    counts.last();
    EXPECT_EQ(counts.integer("序号"), 4);
    EXPECT_EQ(counts.text("客房状态"), "有客");
}

TEST(Schema, HandWrittenNamesAreCheckedAgainstTheSchema)
{
    EXPECT_EQ(SqlTable("kfztk"), "\"kfztk\"");
    EXPECT_EQ(SqlColumn("kfztk", "客房状态"), "\"客房状态\"");
    EXPECT_THROW(SqlTable("kfztk; DROP TABLE czyglk"), DbError);
    EXPECT_THROW(SqlColumn("kfztk", "客房状太"), DbError);
}
