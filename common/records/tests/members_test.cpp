/*
 * Checks how a member is found by card number and how card types are listed, with rows written
 * straight through Table and then read by the functions under test. Each test builds its own
 * database.
 */
#include "common/records/members.h"

#include "common/db/table.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"

#include <gtest/gtest.h>

namespace {

// Writes the row without any check of its own, so empty and repeated card numbers get in as far as
// the table allows.
void addMember(DbSession &s, const QString &card, const QString &name, const QVariant &discount)
{
    Table t(s, "hyzl");
    t.open();
    t.append();
    t.set("会员卡号", card);
    t.set("姓名", name);
    t.set("折扣", discount);
    t.post();
}

} // namespace

TEST(Members, LookupByCardNumber)
{
    TestDatabase db;
    // A database from before card numbers were unique may hold one twice.
    TableDef older = RequireServerTable("hyzl");
    // Changes a local copy of the definition. Without recreating the table from it, the second
    // 1001 would break the unique rule.
    older.uniques.clear();
    RecreateTable(db.session(), older);
    addMember(db.session(), "1001", "张三", 90);
    addMember(db.session(), "1001", "李四", 80);
    // A member without a card number is present on purpose: the search for empty text must find
    // nobody although a row would match.
    addMember(db.session(), "", "无卡", 70);
    addMember(db.session(), "2002'--", "王五", 60);

    struct Case {
        const char *label;
        QString typed;
        QString found;   // empty: nobody
    };
    const Case cases[] = {
        {"repeated number takes the first added", "1001", "张三"},
        {"no such number fills nothing", "9999", ""},
        {"a prefix is not the number", "100", ""},
        {"blanks count", " 1001", ""},
        {"empty text finds nobody", "", ""},
        {"quotes are plain text", "2002'--", "王五"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<MemberRecord> m = FindMemberByCard(db.session(), c.typed);
        // An empty QString compares equal to "", so one comparison covers both a found name and
        // nobody.
        EXPECT_EQ(m ? m->name : QString(), c.found);
    }
    // Confirms that both 1001 rows were stored, so the first case really chose between two.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM \"hyzl\" WHERE \"会员卡号\" = '1001'").toInt(), 2);
}

TEST(Members, LookupReadsWhatCheckInTakes)
{
    TestDatabase db;
    const QDateTime issued = TextFormats::naiveDateTime(QDate(2026, 3, 9), QTime(14, 5, 6));
    Table t(db.session(), "hyzl");
    t.open();
    t.append();
    t.set("会员卡号", "A01");
    t.set("会员卡类型", "金卡");
    t.set("折扣", 85);
    t.set("姓名", "赵六");
    t.set("性别", "女");
    t.set("地址", "北京路1号");
    t.set("证件类型", "身份证");
    t.set("证件号码", "110101199001011234");
    t.set("办卡时间", issued);
    t.post();

    // Each column gets a different value, so two fields swapped in the record would show up.
    const std::optional<MemberRecord> m = FindMemberByCard(db.session(), "A01");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cardType, "金卡");
    EXPECT_EQ(m->discount, 85);
    EXPECT_EQ(m->sex, "女");
    EXPECT_EQ(m->address, "北京路1号");
    EXPECT_EQ(m->idType, "身份证");
    EXPECT_EQ(m->idNumber, "110101199001011234");
    EXPECT_EQ(m->issuedAt, issued);
}

TEST(Members, CardTypesInTableOrder)
{
    TestDatabase db;
    for (const char *type : {"银卡", "金卡", "银卡"}) {
        Table t(db.session(), "hyklx");
        t.open();
        t.append();
        t.set("类型", QString::fromUtf8(type));
        t.post();
    }
    // The repeated 银卡 stays and nothing is sorted: the list mirrors the rows in the order they
    // were added.
    EXPECT_EQ(MemberCardTypes(db.session()), QStringList({"银卡", "金卡", "银卡"}));
}
