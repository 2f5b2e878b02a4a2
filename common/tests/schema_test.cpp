#include "common/db/db_error.h"
#include "common/db/schema.h"
#include "common/db/table.h"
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

// A table of an older database that lacks the definition's NOT NULL and holds
// a column the definition does not know. SQLite rebuilds the table to add the
// constraint, which would lose that column and its values.
TEST(Schema, RequiredColumnsNeverLoseAColumnTheDefinitionDoesNotKnow)
{
    TestDatabase db;
    TableDef older = RequireServerTable("dqxjk");
    for (ColumnDef &c : older.columns) {
        if (c.type == ColumnType::Decimal)
            c.notNull = false;
    }
    older.columns.push_back({"经手人", ColumnType::Text, false, {}});
    RecreateTable(db.session(), older);
    db.session().exec("INSERT INTO dqxjk (\"类别\", \"原现金数\", \"收支现金数\", \"当前现金\", \"经手人\") "
                      "VALUES ('入住收款', 0, 100, 100, '张三')");

    if (db.engine() == DbEngine::Sqlite) {
        try {
            ApplyRequiredColumns(db.session(), "dqxjk");
            ADD_FAILURE() << "rebuilt the table without its own column";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains("dqxjk")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("经手人")) << e.text().toStdString();
        }
    } else {
        // PostgreSQL adds the constraint in place.
        ApplyRequiredColumns(db.session(), "dqxjk");
    }
    EXPECT_EQ(db.session().scalar("SELECT \"经手人\" FROM dqxjk").toString(), "张三");
}

// A database made by an earlier version, before a column existed, gets it
// with its default, also on the rows it already holds.
TEST(Schema, AnOlderTableGetsTheColumnsAddedSince)
{
    TestDatabase db;
    DbSession &s = db.session();
    s.exec("INSERT INTO kfztk (\"客房号\", \"客房状态\") VALUES ('  101', '清洁')");
    s.exec("ALTER TABLE kfztk DROP COLUMN \"长途开通\"");
    s.exec("ALTER TABLE kfztk DROP COLUMN \"刷卡参数\"");
    s.exec("ALTER TABLE kfztk DROP COLUMN \"开房占用期限\"");

    CreateServerSchema(s);
    CreateServerSchema(s);   // nothing left to add

    Table rooms(s, "kfztk");
    rooms.open();
    ASSERT_EQ(rooms.count(), 1);
    EXPECT_EQ(rooms.text("长途开通"), QStringLiteral("否"));
    EXPECT_TRUE(rooms.value("刷卡参数").isNull());
    EXPECT_TRUE(rooms.value("开房占用期限").isNull());
}

// A database made when a unique key had fewer columns gets the wider key: rows
// the old key refused go in, rows the new key refuses stay out, and the rows
// already there are kept.
TEST(Schema, AnOlderTableGetsTheUniqueKeysChangedSince)
{
    TestDatabase db;
    DbSession &s = db.session();
    TableDef older = RequireServerTable("rzjl");
    older.uniques = {{"业务单编号", "所开房间号", "开房日期", "开房时间"}};
    RecreateTable(s, older);
    const QString insert = "INSERT INTO rzjl (\"业务单编号\", \"所开房间号\", \"开房日期\", \"开房时间\", \"退房时间\") "
                           "VALUES (10001, '105', '2026-3-5', '9:05:07', ?)";
    const QVariant settled =
        SqlValue::toDatabase(ColumnType::DateTime, QDateTime(QDate(2026, 3, 6), QTime(8, 0)), db.engine());
    s.exec(insert, {settled});

    CreateServerSchema(s);
    CreateServerSchema(s);   // nothing left to change

    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM rzjl").toInt(), 1);
    const QVariant open =
        SqlValue::toDatabase(ColumnType::DateTime, QDateTime(QDate(2049, 12, 31), QTime(23, 59, 59)), db.engine());
    EXPECT_NO_THROW(s.exec(insert, {open}));
    EXPECT_THROW(s.exec(insert, {open}), DbError);
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM rzjl").toInt(), 2);
}

// A database made before card numbers were unique, holding one twice: the
// upgrade keeps every row and names the number; once a person has mended the
// rows, the next run adds the key.
TEST(Schema, AUniqueKeyTheStoredRowsBreakWaitsUntilTheyAreMended)
{
    TestDatabase db;
    DbSession &s = db.session();
    TableDef older = RequireServerTable("hyzl");
    older.uniques.clear();
    RecreateTable(s, older);
    const QString insert = "INSERT INTO hyzl (\"会员卡号\", \"姓名\") VALUES (?, ?)";
    for (const auto &[card, name] : std::vector<std::pair<QVariant, QString>>{
             {"M1", "张三"}, {"M1", "李四"}, {"M2", "王五"}, {QVariant(), "无卡甲"}, {QVariant(), "无卡乙"}})
        s.exec(insert, {card, name});

    const std::vector<UniqueKeyHeldBack> held = CreateServerSchema(s);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].table, "hyzl");
    EXPECT_EQ(held[0].columns, QStringList{"会员卡号"});
    EXPECT_EQ(held[0].repeated, QStringList{"M1"});   // cards left empty do not clash
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM hyzl").toInt(), 5);
    EXPECT_EQ(CreateServerSchema(s).size(), 1u);   // still waiting, still nothing changed
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM hyzl").toInt(), 5);

    s.exec("DELETE FROM hyzl WHERE \"姓名\" = '李四'");
    EXPECT_TRUE(CreateServerSchema(s).empty());
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM hyzl").toInt(), 4);
    EXPECT_THROW(s.exec(insert, {"M2", "赵六"}), DbError);
    EXPECT_NO_THROW(s.exec(insert, {QVariant(), "无卡丙"}));
}
