/*
 * Runs the member-card functions against a test database: issuing cards, searching members, and
 * adding or deleting card types. The fixture lists two card types before each test, because
 * AddMember refuses a type that hyklx does not hold. A refusal comes back as an optional text,
 * where nullopt means the work was done, so the tests compare the message and often the rows left
 * in hyzl. Searches pass through cardsFound, which reduces the found rows to their card numbers in
 * result order.
 */
#include "admin/members/member_cards.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"

#include <gtest/gtest.h>

using namespace MemberMessages;

namespace {

// The seconds are not zero on purpose of the round trip: a stored time that lost its seconds or
// its time of day would no longer equal this value.
const QDateTime kIssued = TextFormats::naiveDateTime(QDate(2026, 3, 9), QTime(14, 5, 6));

// The defaults make a record that AddMember accepts, so a case names just the value it changes.
// The discount is not set here, because AddMember takes it as a separate Amount.
MemberRecord member(const QString &card, const QString &type = QStringLiteral("金卡"),
                    const QString &name = QStringLiteral("张三"))
{
    MemberRecord m;
    m.cardNumber = card;
    m.cardType = type;
    m.name = name;
    m.sex = QStringLiteral("男");
    m.idType = QStringLiteral("身份证");
    m.issuedAt = kIssued;
    return m;
}

// The parse result is dereferenced unchecked, so the text has to be a number that Amount::parse
// accepts; "-5" and "85.5" count as numbers here and are left for AddMember to refuse.
Amount percent(const char *text)
{
    return *Amount::parse(QString::fromLatin1(text));
}

int countMembers(DbSession &s)
{
    return s.scalar("SELECT COUNT(*) FROM hyzl").toInt();
}

// For searches that should be carried out: a refusal fails the test. The refusal text is streamed
// only when that expectation fails, which is when the optional holds a value.
QStringList cardsFound(DbSession &s, const MemberSearch &search)
{
    FoundMembers found = FindMembers(s, search);
    EXPECT_FALSE(found.refused) << found.refused->toStdString();
    QStringList cards;
    if (!found.rows)
        return cards;
    // The rows are taken in the order the search returns them, so the expected lists in the tests
    // check the order too. An empty result makes first() false and gives an empty list.
    for (bool more = found.rows->first(); more; more = found.rows->next())
        cards << found.rows->text("会员卡号");
    return cards;
}

// GoogleTest builds a new fixture for each test, so cards and types added by one test are not
// there in the next.
class MemberCardsTest : public ::testing::Test {
protected:
    MemberCardsTest()
    {
        // The types go in as 金卡 then 银卡, the order the type list is later expected in. EXPECT is
        // used because the ASSERT macros return from the function, which a constructor does not
        // allow.
        for (const char *type : {"金卡", "银卡"})
            EXPECT_EQ(AddCardType(s(), QString::fromUtf8(type)), std::nullopt);
    }
    DbSession &s() { return db.session(); }

    TestDatabase db;
};

} // namespace

TEST_F(MemberCardsTest, AddingChecksEachValueInTurn)
{
    // This row is what the two "card taken" cases below collide with.
    ASSERT_EQ(AddMember(s(), member("M0001"), percent("90")), std::nullopt);
    struct Case {
        const char *label;
        MemberRecord typed;
        Amount discount;
        QString refused;   // empty: added
    };
    // Several early cases are wrong in more than one value, which pins the order of the checks.
    // "no type" also has discount 0 and no name, yet expects kTypeEmpty; "discount 0" also has no
    // name, yet expects kDiscountNotPositive. M0002 stays free through all its refusals until
    // "discount 100" stores it, so the accepted cases after it need cards of their own.
    const Case cases[] = {
        {"nothing typed", member("", "", ""), percent("0"), kCardEmpty},
        {"card of blanks", member("   "), percent("90"), kCardEmpty},
        {"no type", member("M0002", "", ""), percent("0"), kTypeEmpty},
        {"discount 0", member("M0002", "金卡", ""), percent("0"), kDiscountNotPositive},
        {"negative discount", member("M0002"), percent("-5"), kDiscountNotPositive},
        {"discount 100.01", member("M0002"), percent("100.01"), "会员卡折扣必须在0到100之间!"},
        {"discount 500", member("M0002"), percent("500"), "会员卡折扣必须在0到100之间!"},
        {"a fraction of a percent", member("M0002"), percent("85.5"), kDiscountFraction},
        {"no name", member("M0002", "金卡", ""), percent("90"), kNameEmpty},
        {"name of a blank", member("M0002", "金卡", " "), percent("90"), kNameEmpty},
        {"type hyklx does not list", member("M0002", "钻石卡"), percent("90"), kTypeUnknown.arg("钻石卡")},
        {"card issued already", member("M0001", "银卡", "李四"), percent("80"), kCardTaken.arg("M0001")},
        {"the same card with blanks", member(" M0001 ", "银卡", "李四"), percent("80"), kCardTaken.arg("M0001")},
        {"discount 100", member("M0002"), percent("100"), ""},
        {"discount 1", member("M0003"), percent("1"), ""},
        {"quotes in the values", member("M'0004", "银卡", "O'Brien"), percent("95"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Counted anew for each case because accepted cases leave their rows behind: the table
        // holds 1 row at the start and 4 after the three accepted cases.
        const int before = countMembers(s());
        const std::optional<QString> refused = AddMember(s(), c.typed, c.discount);
        // An accepted member returns nullopt, which value_or turns into the empty string that
        // marks "added" in the table of cases.
        EXPECT_EQ(refused.value_or(QString()), c.refused);
        EXPECT_EQ(countMembers(s()), before + (c.refused.isEmpty() ? 1 : 0));
    }
}

TEST_F(MemberCardsTest, AnAddedMemberIsStoredAsCheckInReadsIt)
{
    // The blanks around card and name are expected to be gone once stored: the lookup below uses
    // "A01" and the name comes back as "赵六".
    MemberRecord typed = member(" A01 ", "银卡", " 赵六 ");
    typed.sex = "女";
    typed.phone = "13800000000";
    typed.address = "北京路1号";
    // Replaces the 身份证 that member() fills in, to show that an empty ID type stays empty and does
    // not turn into a default.
    typed.idType = "";
    typed.idNumber = "110101199001011234";
    typed.employer = "东方公司";
    typed.remark = "老客户";
    // "85.00" is a whole percentage in spite of its decimals, so it is accepted and read back as
    // 85, where "85.5" is refused.
    ASSERT_EQ(AddMember(s(), typed, percent("85.00")), std::nullopt);

    const std::optional<MemberRecord> m = FindMemberByCard(s(), "A01");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cardType, "银卡");
    EXPECT_EQ(m->discount, 85);
    EXPECT_EQ(m->name, "赵六");
    EXPECT_EQ(m->sex, "女");
    EXPECT_EQ(m->phone, "13800000000");
    EXPECT_EQ(m->address, "北京路1号");
    EXPECT_EQ(m->idType, "");
    EXPECT_EQ(m->idNumber, "110101199001011234");
    EXPECT_EQ(m->employer, "东方公司");
    EXPECT_EQ(m->remark, "老客户");
    EXPECT_EQ(m->issuedAt, kIssued);
    // Only the search marks of the record queries write it.
    EXPECT_TRUE(OneRowWhere(s(), "hyzl", "会员卡号", "A01").value("查询标志").isNull());
}

// Desk B has issued the card but not committed when desk A, whose check
// cannot see B's row yet, issues it too.
TEST_F(MemberCardsTest, TwoDesksIssuingOneCardAtOnceStoreItOnce)
{
    auto deskB = db.openSession();
    // Opened before B's insert, so that the row stays uncommitted while A runs its own check.
    auto work = std::make_unique<UnitOfWork>(*deskB);
    ASSERT_EQ(AddMember(*deskB, member("M0100", "金卡", "张三"), percent("90")), std::nullopt);

    std::optional<QString> refused;
    const OtherDeskRun deskA = RunOtherDeskWhileHeld(
        db, work, [&](DbSession &other) { refused = AddMember(other, member("M0100", "银卡", "李四"), percent("80")); });
    // Asserted first, since the refusal and the error say nothing about desk A if its call did not
    // finish. The empty error then shows that A's clash ended as the ordinary kCardTaken refusal
    // and not as a database error.
    ASSERT_TRUE(deskA.finished);
    EXPECT_EQ(deskA.error, "");
    EXPECT_EQ(refused, std::optional<QString>(kCardTaken.arg("M0100")));
    EXPECT_EQ(countMembers(s()), 1);
    // Both desks use the same card with different names, so the name tells whose row was kept: 张三
    // is desk B's.
    EXPECT_EQ(FindMemberByCard(s(), "M0100")->name, "张三");
}

// The first day counts from midnight, the last to its final second; the
// day after is out.
TEST_F(MemberCardsTest, TheIssueDateSearchTakesWholeDays)
{
    const QDate from(2026, 3, 5);
    const QDate to(2026, 3, 7);
    // The card numbers double as descriptions of the moment, so a failing list names the boundary
    // that went wrong.
    const struct {
        const char *card;
        QDateTime at;
    } issued[] = {
        {"last second before", TextFormats::naiveDateTime(from.addDays(-1), QTime(23, 59, 59))},
        {"midnight of the first day", TextFormats::naiveDateTime(from, QTime(0, 0, 0))},
        {"a second later", TextFormats::naiveDateTime(from, QTime(0, 0, 1))},
        {"last second of the last day", TextFormats::naiveDateTime(to, QTime(23, 59, 59))},
        {"midnight of the day after", TextFormats::naiveDateTime(to.addDays(1), QTime(0, 0, 0))},
    };
    for (const auto &i : issued) {
        MemberRecord m = member(QString::fromUtf8(i.card));
        m.issuedAt = i.at;
        ASSERT_EQ(AddMember(s(), m, percent("90")), std::nullopt) << i.card;
    }
    // Taken after the inserts and before the first search, to be compared with the whole table at
    // the end.
    const QStringList before = TableRowsAsText(s(), "hyzl");

    // With 5 to 7 March, 4 March 23:59:59 is out, 5 March 00:00:00 and 00:00:01 are in, 7 March
    // 23:59:59 is in and 8 March 00:00:00 is out.
    MemberSearch search{MemberSearchBy::IssueDate, {}, from, to};
    EXPECT_EQ(cardsFound(s(), search),
              QStringList({"midnight of the first day", "a second later", "last second of the last day"}));
    // The same day at both ends still means one whole day: the two cards of 5 March remain and the
    // one of 7 March drops out.
    search.to = from;
    EXPECT_EQ(cardsFound(s(), search), QStringList({"midnight of the first day", "a second later"}));
    // Now from is 7 March and to is 5 March. Such a range finds nobody, but it is not refused;
    // cardsFound would fail the test on a refusal.
    search.from = to;   // after the last day
    EXPECT_EQ(cardsFound(s(), search), QStringList());
    // A search writes nothing, so two desks searching at once keep their own lists.
    EXPECT_EQ(TableRowsAsText(s(), "hyzl"), before);
}

TEST_F(MemberCardsTest, TextSearchesMatchExactlyQuotesIncluded)
{
    // Has to come before M2 is added, because a member's type must already be listed.
    ASSERT_EQ(AddCardType(s(), "VIP'卡"), std::nullopt);
    ASSERT_EQ(AddMember(s(), member("M1", "金卡", "张三"), percent("90")), std::nullopt);
    ASSERT_EQ(AddMember(s(), member("M2", "VIP'卡", "O'Brien"), percent("90")), std::nullopt);
    ASSERT_EQ(AddMember(s(), member("M3'--", "银卡", "张三丰"), percent("90")), std::nullopt);
    ASSERT_EQ(AddMember(s(), member("M4", "金卡", "李\"四"), percent("90")), std::nullopt);

    struct Case {
        const char *label;
        MemberSearch search;
        QStringList cards;
    };
    // The values are compared as whole texts: "张三" must not find "张三丰", and "M" must not find
    // "M1". The value with OR in it would list everyone if it became part of the SQL text; as
    // plain data it matches no name.
    const Case cases[] = {
        {"everyone", {MemberSearchBy::All, {}, {}, {}}, {"M1", "M2", "M3'--", "M4"}},
        {"type", {MemberSearchBy::CardType, "金卡", {}, {}}, {"M1", "M4"}},
        {"type with a quote", {MemberSearchBy::CardType, "VIP'卡", {}, {}}, {"M2"}},
        {"name is not a prefix", {MemberSearchBy::Name, "张三", {}, {}}, {"M1"}},
        {"name with a quote", {MemberSearchBy::Name, "O'Brien", {}, {}}, {"M2"}},
        {"name with a double quote", {MemberSearchBy::Name, "李\"四", {}, {}}, {"M4"}},
        {"card with a quote", {MemberSearchBy::CardNumber, "M3'--", {}, {}}, {"M3'--"}},
        {"card typed with blanks", {MemberSearchBy::CardNumber, " M1 ", {}, {}}, {"M1"}},
        {"a quote that would end the value", {MemberSearchBy::Name, "x' OR '1'='1", {}, {}}, {}},
        {"no such card", {MemberSearchBy::CardNumber, "M", {}, {}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cardsFound(s(), c.search), c.cards);
    }
}

TEST_F(MemberCardsTest, ATextSearchWithoutItsValueSaysWhatIsMissing)
{
    const struct {
        MemberSearchBy by;
        QString message;
    } cases[] = {
        {MemberSearchBy::CardType, kSearchTypeEmpty},
        {MemberSearchBy::Name, kSearchNameEmpty},
        {MemberSearchBy::CardNumber, kSearchCardEmpty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A null string and one of blanks must be treated alike. The refused search also returns
        // no rows at all, which differs from an empty result.
        for (const QString &text : {QString(), QStringLiteral("  ")}) {
            const FoundMembers found = FindMembers(s(), {c.by, text, {}, {}});
            EXPECT_EQ(found.refused, std::optional<QString>(c.message));
            EXPECT_FALSE(found.rows);
        }
    }
}

TEST_F(MemberCardsTest, CardTypesAreAddedAndDeletedAndMembersKeepTheirs)
{
    EXPECT_EQ(AddCardType(s(), ""), std::optional<QString>(kCardTypeEmpty));
    EXPECT_EQ(AddCardType(s(), "   "), std::optional<QString>(kCardTypeEmpty));
    EXPECT_EQ(AddCardType(s(), " 钻石卡 "), std::nullopt);
    EXPECT_EQ(MemberCardTypes(s()), QStringList({"金卡", "银卡", "钻石卡"}));
    ASSERT_EQ(AddMember(s(), member("M1", "银卡"), percent("90")), std::nullopt);

    Table types = OpenCardTypes(s());
    // Puts the Table on the row of 银卡, so that id() gives the key DeleteCardType works by.
    ASSERT_TRUE(types.locate("类型", "银卡"));
    DeleteCardType(s(), types.id());
    DeleteCardType(s(), types.id());   // gone already: nothing happens
    EXPECT_EQ(MemberCardTypes(s()), QStringList({"金卡", "钻石卡"}));
    // The member keeps the type as it was when the card was issued, so removing the type from the
    // list leaves existing members unchanged.
    EXPECT_EQ(FindMemberByCard(s(), "M1")->cardType, "银卡");
    // A type no longer listed issues no more cards.
    EXPECT_EQ(AddMember(s(), member("M2", "银卡"), percent("90")), std::optional<QString>(kTypeUnknown.arg("银卡")));

    DeleteMember(s(), FindMemberByCard(s(), "M1")->id);
    EXPECT_EQ(countMembers(s()), 0);
}
