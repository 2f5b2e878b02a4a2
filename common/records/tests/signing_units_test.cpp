/*
 * Checks adding, finding, listing and deleting signing units in table qddw, without the form.
 * Adding and deleting answer with an optional text: nullopt when there is nothing to refuse,
 * otherwise the message for the user. The tests compare that whole optional and then read the
 * table back, since a refusal must also leave the rows as they were. Two tests go below the name
 * check, one by writing a row directly and one with two sessions at once, to show that one name is
 * stored once even then.
 */
#include "common/records/signing_units.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/text/tick_mark.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Counts by plain SQL, so the result does not rest on ListSigningUnits, which is itself under
// test.
qint64 countUnits(DbSession &s)
{
    return s.scalar("SELECT COUNT(*) FROM \"qddw\"").toLongLong();
}

// A failed ASSERT leaves only this helper, not the calling test, and is allowed only because the
// helper returns void. The leading 0 fills the id; tests that need the real id read it back by
// name.
void add(DbSession &s, const QString &name, const QString &code, int rate = 100)
{
    ASSERT_EQ(AddSigningUnit(s, {0, name, code, rate}), std::nullopt) << name.toStdString();
}

// Keeps the order of the units, so comparisons check sorting too.
QStringList namesOf(const std::vector<SigningUnit> &units)
{
    QStringList names;
    for (const SigningUnit &u : units)
        names << u.name;
    return names;
}

} // namespace

TEST(SigningUnits, RefusedInputChangesNothing)
{
    struct Case {
        const char *label;
        QString name;
        QString code;
        QString message;
    };
    // The cases also fix the order of the checks: a taken name with an empty code reports the
    // name. Blanks are stripped before comparing, and the one after 东方公司 is full-width, so
    // stripping ASCII spaces alone would not do. The too-long texts are one character over the
    // limit; the limit itself is accepted in LongestTextsAndQuotesAreStoredAsTyped.
    const Case cases[] = {
        {"empty name", "", "001", SigningUnitMessages::kNameEmpty},
        {"name of blanks", "   ", "001", SigningUnitMessages::kNameEmpty},
        {"name taken, other code", "东方公司", "999", SigningUnitMessages::kNameTaken},
        {"name taken, blanks around", " 东方公司　", "999", SigningUnitMessages::kNameTaken},
        {"name taken before empty code", "东方公司", "", SigningUnitMessages::kNameTaken},
        {"empty code", "南方公司", "", SigningUnitMessages::kCodeEmpty},
        {"code of blanks", "南方公司", "  ", SigningUnitMessages::kCodeEmpty},
        {"name too long", QString(kMaxSigningUnitName + 1, QChar(u'名')), "001", SigningUnitMessages::kNameTooLong},
        {"code too long", "南方公司", QString(kMaxSigningUnitCode + 1, QLatin1Char('1')), SigningUnitMessages::kCodeTooLong},
    };
    TestDatabase db;
    add(db.session(), "东方公司", "001", 90);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Rate 80 differs from the stored 90, so overwriting the existing unit would be noticed as
        // well as adding a second.
        EXPECT_EQ(AddSigningUnit(db.session(), {0, c.name, c.code, 80}), std::optional<QString>(c.message));
        const std::vector<SigningUnit> units = ListSigningUnits(db.session());
        // Must be an ASSERT, because units[0] is read next.
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].name, "东方公司");
        EXPECT_EQ(units[0].code, "001");
        EXPECT_EQ(units[0].discountRate, 90);
    }
}

// Check-in refuses the room at a negative rate and its rate box stops at
// 999, so a unit's rate outside 0 to 999 is refused when it is added.
TEST(SigningUnits, DiscountRateFromZeroTo999)
{
    struct Case {
        const char *label;
        int rate;
        bool added;
    };
    // Takes both limits and their neighbours: 0 and kMaxDiscountRate are stored, -1 and
    // kMaxDiscountRate + 1 are refused.
    const Case cases[] = {
        {"-1", -1, false},
        {"0: the unit's guests stay free", 0, true},
        {"the largest rate", kMaxDiscountRate, true},
        {"one beyond", kMaxDiscountRate + 1, false},
        {"the smallest whole number", std::numeric_limits<int>::min(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new database for each case, or the second accepted rate would be refused because the
        // name is taken.
        TestDatabase db;
        const std::optional<QString> refused = AddSigningUnit(db.session(), {0, "东方公司", "001", c.rate});
        if (c.added) {
            EXPECT_EQ(refused, std::nullopt);
            EXPECT_EQ(FindSigningUnitByName(db.session(), "东方公司")->discountRate, c.rate);
        } else {
            EXPECT_EQ(refused, std::optional<QString>("折扣率必须在0到999之间!"));
            EXPECT_EQ(countUnits(db.session()), 0);
        }
    }
}

TEST(SigningUnits, LongestTextsAndQuotesAreStoredAsTyped)
{
    TestDatabase db;
    // Contains both kinds of quote and a whole statement, so it comes back unchanged only if the
    // text is treated as data and never as part of the SQL.
    const QString sqlLike = "O'Brien\"; DROP TABLE qddw; --";
    // Uses a character that takes several bytes in UTF-8, so the limit has to count characters,
    // not bytes.
    const QString longest(kMaxSigningUnitName, QChar(u'名'));
    add(db.session(), sqlLike, "' OR 1=1", 85);
    add(db.session(), longest, QString(kMaxSigningUnitCode, QLatin1Char('9')));

    const std::optional<SigningUnit> found = FindSigningUnitByName(db.session(), sqlLike);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, "' OR 1=1");
    EXPECT_EQ(found->discountRate, 85);
    EXPECT_TRUE(FindSigningUnitByName(db.session(), longest));
    EXPECT_EQ(countUnits(db.session()), 2);
}

TEST(SigningUnits, DatabaseRefusesASecondRowOfOneName)
{
    // A workstation that passed the name check just before another added
    // the name must not store it twice.
    TestDatabase db;
    add(db.session(), "东方公司", "001");
    // Writes through Table and so skips the name check in AddSigningUnit; the refusal has to come
    // from the database.
    const std::string error = DbErrorText([&] {
        Table t(db.session(), "qddw");
        t.open();
        t.append();
        t.set("签单单位名称", "东方公司");
        // A different code, so only the name can clash.
        t.set("代码", "002");
        t.post();
    });
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(countUnits(db.session()), 1);
}

// Desk B has added the name but not committed when desk A, whose name check
// cannot see B's row yet, adds it too.
TEST(SigningUnits, TwoDesksAddingOneNameAtOnceStoreItOnce)
{
    TestDatabase db;
    auto deskB = db.openSession();
    // Holds desk B's transaction open, so its row stays uncommitted while desk A tries to add the
    // same name.
    auto work = std::make_unique<UnitOfWork>(*deskB);
    ASSERT_EQ(AddSigningUnit(*deskB, {0, "东方公司", "001", 90}), std::nullopt);

    std::optional<QString> refused;
    const OtherDeskRun deskA =
        RunOtherDeskWhileHeld(db, work, [&](DbSession &s) { refused = AddSigningUnit(s, {0, "东方公司", "002", 80}); });
    ASSERT_TRUE(deskA.finished);
    // Shows that A really ran into B's pending row; had it not waited, the two adds would merely
    // have followed one another.
    EXPECT_TRUE(deskA.waited);
    // The clash must reach desk A as the ordinary "name taken" refusal, not as a database error.
    EXPECT_EQ(deskA.error, "");
    EXPECT_EQ(refused, std::optional<QString>(SigningUnitMessages::kNameTaken));
    const std::vector<SigningUnit> units = ListSigningUnits(db.session());
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].code, "001");
}

TEST(SigningUnits, ListsByCodeAndFindsTheFirstUnitOfACode)
{
    TestDatabase db;
    add(db.session(), "丙", "003");
    add(db.session(), "甲", "001", 80);
    add(db.session(), "乙", "001", 70);   // codes may repeat
    add(db.session(), "丁", "002");

    // Codes sort as 001, 001, 002, 003, and the two units sharing 001 stay in the order they were
    // added: 甲, then 乙. Table order below is simply the order of the add calls.
    EXPECT_EQ(namesOf(ListSigningUnits(db.session())), QStringList({"甲", "乙", "丁", "丙"}));
    EXPECT_EQ(namesOf(SigningUnitsInTableOrder(db.session())), QStringList({"丙", "甲", "乙", "丁"}));

    // Both 甲 and 乙 have code 001; the earlier one is found, with its rate of 80 and not 70.
    const std::optional<SigningUnit> byCode = FindSigningUnitByCode(db.session(), "001");
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->name, "甲");
    EXPECT_EQ(byCode->discountRate, 80);
    // Lookups match the exact text: 01 is not 001, and a trailing blank is not stripped as it is
    // when adding.
    EXPECT_FALSE(FindSigningUnitByCode(db.session(), "01"));
    EXPECT_FALSE(FindSigningUnitByName(db.session(), "甲 "));
}

TEST(SigningUnits, NameAndCodeAreStoredWithoutTheBlanksTypedAround)
{
    TestDatabase db;
    add(db.session(), "  东方公司 ", " 001　", 90);
    const std::vector<SigningUnit> units = ListSigningUnits(db.session());
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].name, "东方公司");
    // Three bytes again, so check-in finds the unit by its code.
    EXPECT_EQ(units[0].code, "001");
    EXPECT_TRUE(FindSigningUnitByCode(db.session(), "001"));
}

TEST(SigningUnits, DeleteRemovesOnlyThatUnit)
{
    TestDatabase db;
    add(db.session(), "甲", "001");
    add(db.session(), "乙", "002");
    // Read before the delete, since afterwards the name no longer leads to the id.
    const qint64 id = FindSigningUnitByName(db.session(), "甲")->id;

    EXPECT_EQ(DeleteSigningUnit(db.session(), id), std::nullopt);
    EXPECT_EQ(namesOf(ListSigningUnits(db.session())), QStringList({"乙"}));
    // An id that is already gone counts as deleted, so the slower desk sees no message and 乙
    // stays.
    EXPECT_EQ(DeleteSigningUnit(db.session(), id), std::nullopt);   // another desk deleted it first
    EXPECT_EQ(countUnits(db.session()), 1);
    // The name is free again.
    add(db.session(), "甲", "001");
}

// The write-off lists a unit's bills by its name, so a unit that stays or
// open signed bills still name cannot go.
TEST(SigningUnits, DeleteIsRefusedWhileStaysOrOpenSignedBillsNameTheUnit)
{
    struct Case {
        const char *label;
        QString sql;   // what names the unit 甲
        std::optional<QString> refusal;
    };
    // The order and bill templates leave the payment method open, because for bills it decides the
    // outcome; a stay is always signed here.
    const QString order = "INSERT INTO \"zzkrk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"签单单位\") "
                          "VALUES (%1, '张三', '%2', '%3')";
    const QString stay = "INSERT INTO \"krrzk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"签单单位\", \"所开房间号\") "
                         "VALUES (%1, '张三', '签单', '%2', '      101')";
    const QString bill = "INSERT INTO \"ywdzk\" (\"业务单编号\", \"付款方式\", \"签单单位\", \"应收金额\", \"签单核销\") "
                         "VALUES (%1, '%2', '%3', 300, '%4')";
    // The first arg() fills %1 with the number, the next fills the remaining places. The first
    // four cases refuse and name the order or bill that blocks. A bill blocks only if it is
    // signed, names 甲 and lacks the tick; each bill among the last four breaks one of these
    // conditions. For the bill without a mark, 'x' is replaced together with its quotes, giving a
    // real NULL and not the text "NULL".
    const Case cases[] = {
        {"an in-house order", order.arg(10023).arg("签单", "甲"), SigningUnitMessages::kInHouse.arg(10023)},
        {"a room stay of an order", stay.arg(10024).arg("甲"), SigningUnitMessages::kInHouse.arg(10024)},
        {"a signed bill not written off", bill.arg(10021).arg("签单", "甲", "  ?"), SigningUnitMessages::kUnpaidBills.arg(10021)},
        {"a signed bill without a mark", bill.arg(10022).arg("签单", "甲", "x").replace("'x'", "NULL"),
         SigningUnitMessages::kUnpaidBills.arg(10022)},
        {"a signed bill written off", bill.arg(10021).arg("签单", "甲", kTickMark), std::nullopt},
        {"an open bill of another unit", bill.arg(10021).arg("签单", "乙", "  ?"), std::nullopt},
        {"a cash bill", bill.arg(10021).arg("现金", "甲", "  ?"), std::nullopt},
        {"a stay of another unit", order.arg(10023).arg("签单", "乙"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        add(db.session(), "甲", "001");
        add(db.session(), "乙", "002");
        db.session().exec(c.sql);
        const qint64 id = FindSigningUnitByName(db.session(), "甲")->id;
        EXPECT_EQ(DeleteSigningUnit(db.session(), id), c.refusal);
        // Checks both outcomes: a refusal keeps both units, while a delete removes 甲 and never 乙.
        EXPECT_EQ(namesOf(ListSigningUnits(db.session())),
                  c.refusal ? QStringList({"甲", "乙"}) : QStringList({"乙"}));
    }
}
