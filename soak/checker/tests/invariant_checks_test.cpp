/*
 * Tests the invariant checks from both sides: books written by the front desk operations must give
 * no violation, and books damaged by one SQL statement must give violations of the expected rule
 * that name the damaged row. The fixture writes the books of WriteCleanBooks for each test, and
 * the damage is done inside a transaction that is rolled back, so cases do not add up. Further
 * tests cover duplicate rows that unique keys would refuse, a database with no business in it, a
 * second session writing during the checks, and bills whose write-off was changed.
 */
#include "soak/checker/invariant_checks.h"

#include "common/db/unit_of_work.h"
#include "common/money/cash_ledger.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/corrections/write_off_changes.h"
#include "common/tests/support/test_database.h"
#include "soak/checker/tests/clean_books.h"

#include <set>
#include <gtest/gtest.h>

namespace {

// Joins the violations into one text, a line for each. No violations give an empty string, so
// comparing with "" both tests for none and prints the whole list when there are some.
std::string lines(const Violations &violations)
{
    std::string out;
    for (const Violation &v : violations)
        out += (v.invariant + QStringLiteral(": ") + v.text).toStdString() + "\n";
    return out;
}

// gtest builds a new fixture for each test, so what one test commits is not seen through another's
// database object.
class InvariantChecks : public ::testing::Test {
protected:
    void SetUp() override { books = WriteCleanBooks(db.session()); }

    // {A} the order in house, {B} the billed one, {R} the reservation,
    // {L} the first till row, {W} and {C} the room and desk goods.
    QString filled(QString text) const
    {
        // Works on its own copy of the text. The numbers put in contain no braces, so one
        // replacement cannot create another placeholder, and a text without placeholders comes
        // back as it was.
        return text.replace(QStringLiteral("{A}"), QString::number(books.stayingOrder))
            .replace(QStringLiteral("{B}"), QString::number(books.billedOrder))
            .replace(QStringLiteral("{R}"), QString::number(books.reservation))
            .replace(QStringLiteral("{L}"), QString::number(books.firstPosting))
            .replace(QStringLiteral("{W}"), QString::number(books.roomGoods))
            .replace(QStringLiteral("{C}"), QString::number(books.deskGoods));
    }

    TestDatabase db;
    CleanBooks books;
};

// An empty database passes the checks as well, as a later test shows. The two assertions make sure
// that there are orders to check, so that a pass means something.
TEST_F(InvariantChecks, TheBooksTheOperationsWritePassEveryCheck)
{
    ASSERT_NE(books.stayingOrder, 0);
    ASSERT_NE(books.billedOrder, 0);
    EXPECT_EQ(lines(CheckAllInvariants(db.session())), "");
}

// Adds room changes, write-offs, corrections and a handover, which reach parts of the checks that
// the plain day does not, such as signed bills and bills closed off cash.
TEST_F(InvariantChecks, EveryKindOfBusinessKeepsTheBooks)
{
    WriteMoreBusiness(db.session(), books);
    EXPECT_EQ(lines(CheckAllInvariants(db.session())), "");
}

// A database from before a key was kept unique keeps its rows (the key is
// held back until a person mends them).
struct OlderDatabaseCase {
    const char *name;
    QString table;       // recreated without its unique keys
    QString statement;   // copies the row of room 102's stay
    QString invariant;
    QString row;
};

// Uses its own databases and not the fixture, because the table has to lose its unique keys before
// the books are written.
TEST(InvariantChecksOfAnOlderDatabase, ARowGivenTwiceIsReported)
{
    // Both statements copy only the columns that identify the stay, with the prepayment added for
    // krrzk. In rzjl the copy therefore has no 退房时间 and counts as a second open row.
    const std::vector<OlderDatabaseCase> cases = {
        {"a room with two in-house rows", QStringLiteral("krrzk"),
         QStringLiteral("INSERT INTO \"krrzk\" (\"业务单编号\", \"所开房间号\", \"开房日期\", \"开房时间\", \"预收款\") "
                        "SELECT \"业务单编号\", \"所开房间号\", \"开房日期\", \"开房时间\", \"预收款\" "
                        "FROM \"krrzk\" WHERE \"所开房间号\" = '102'"),
         Invariant::kRoomOccupancy, QStringLiteral(": room 102 is 有客 with 2 in-house rows (krrzk IDs ")},
        {"a stay in house with two open history rows", QStringLiteral("rzjl"),
         QStringLiteral("INSERT INTO \"rzjl\" (\"业务单编号\", \"所开房间号\", \"开房日期\", \"开房时间\") "
                        "SELECT \"业务单编号\", \"所开房间号\", \"开房日期\", \"开房时间\" "
                        "FROM \"rzjl\" WHERE \"所开房间号\" = '102'"),
         Invariant::kStayHistory, QStringLiteral(", room 102, start 2026-3-5 14:00:00): 2 open history rows of one stay")},
    };
    for (const OlderDatabaseCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        // Takes the real table definition and drops only the unique keys, so the rest of the table
        // stays as the server has it.
        TableDef older = RequireServerTable(c.table);
        older.uniques.clear();
        // Recreated while it holds no books yet. WriteCleanBooks then fills the looser table, and
        // the copying statement is not refused as a duplicate.
        RecreateTable(db.session(), older);
        WriteCleanBooks(db.session());
        db.session().exec(c.statement);
        const Violations found = CheckAllInvariants(db.session());
        // Exactly one violation: the extra row must not set off the other checks as well. Being
        // fatal, this also guards the reads of found[0] below.
        ASSERT_EQ(found.size(), 1u) << lines(found);
        EXPECT_EQ(found[0].invariant, c.invariant);
        EXPECT_TRUE(found[0].text.contains(c.row)) << found[0].text.toStdString();
    }
}

// With no orders, till rows or goods, sums and highest IDs have nothing to work on, and no check
// may take that for a broken rule.
TEST(InvariantChecksOfAnEmptyDatabase, PassEveryCheck)
{
    TestDatabase db;
    EXPECT_EQ(lines(CheckAllInvariants(db.session())), "");
}

// The name serves as the trace label when a case fails. The ABrokenRule test passes statement and
// row through filled(), while the write-off test puts the IDs in itself.
struct BrokenCase {
    const char *name;
    QString statement;   // one statement that breaks one rule
    QString invariant;   // the rule every violation names
    QString row;         // a violation names this row
};

// Each statement is shaped to break one rule and leave the others whole. The inserted check-out
// posting, for example, takes the last balance as both old and new cash with a movement of 0, so
// the ledger still adds up and only the missing bill is reported. The inserted handover does the
// same but adds 10 to the new balance, so there it is the ledger that fails.
TEST_F(InvariantChecks, ABrokenRuleIsReportedWithItsRow)
{
    // The figures in the texts follow from WriteCleanBooks. Room goods: 50 - 2 - 2 = 46, and the
    // statement makes it 45. Desk goods: the stock stays at 20 - 3 = 17 while the sale goes from 3
    // to 4, so the check expects 16. Settled goods: two at 5 make 10 on room 101's line, while
    // spxfzk is raised to 11.
    const std::vector<BrokenCase> cases = {
        {"a till balance that does not follow",
         R"(UPDATE "dqxjk" SET "当前现金" = "当前现金" + 1 WHERE "ID" = {L})", Invariant::kLedgerBalance,
         "dqxjk ID {L} (入住收款): 当前现金"},
        {"a reservation number given twice",
         R"(INSERT INTO "ydk" ("预订单号", "预订人姓名") VALUES ({R}, '孙七'))", Invariant::kUniqueNumbers,
         "ydk: 预订单号 {R} is held by 2 rows"},
        {"an order counter behind the last order", R"(UPDATE "ywdbh" SET "业务单编号" = "业务单编号" - 1)",
         Invariant::kCounters, "behind 1 row(s) of ywdzk, the highest ID 1 holding {B}"},
        {"a reservation counter behind the last reservation", R"(UPDATE "ywdbh" SET "预订单号" = 0)",
         Invariant::kCounters, "stands at 0, behind 1 row(s) of ydk, the highest ID 1 holding {R}"},
        {"an in-house room shown clean", R"(UPDATE "kfztk" SET "客房状态" = '清洁' WHERE "客房号" = '102')",
         Invariant::kRoomOccupancy, "(业务单编号 {A}) is in room 102"},
        {"an occupied room with nobody in it", R"(UPDATE "kfztk" SET "客房状态" = '有客' WHERE "客房号" = '103')",
         Invariant::kRoomOccupancy, "room 103 is 有客 with no in-house row"},
        {"an in-house stay whose history row was closed",
         R"(UPDATE "rzjl" SET "退房时间" = '2026-03-07 10:00:00' WHERE "所开房间号" = '102')",
         Invariant::kStayHistory, "(业务单编号 {A}, room 102, start 2026-3-5 14:00:00) has no open history row"},
        {"a history row left open for a stay not in house",
         R"(INSERT INTO "rzjl" ("业务单编号", "所开房间号", "开房日期", "开房时间") VALUES ({B}, '101', '2026-3-6', '9:00:00'))",
         Invariant::kStayHistory, "(业务单编号 {B}, room 101, start 2026-3-6 9:00:00) is open"},
        {"in-house rooms without their order", R"(DELETE FROM "zzkrk" WHERE "业务单编号" = {A})",
         Invariant::kWholeStay, "(业务单编号 {A}, room 102) has no in-house order row"},
        {"a goods line of no stay in house", R"(UPDATE "splsk" SET "开房时间" = '9:00:00')", Invariant::kWholeStay,
         "(业务单编号 {A}, room 102, start 2026-3-5 9:00:00) belongs to no stay"},
        {"settled rooms without their bill", R"(DELETE FROM "ywdzk" WHERE "业务单编号" = {B})",
         Invariant::kSettledOrder, "(业务单编号 {B}, room 103, start 2026-3-5 15:00:00): its order is neither"},
        {"a settled line without its closed history row",
         R"(UPDATE "tfzk" SET "开房时间" = '16:00:00' WHERE "业务单编号" = {B})", Invariant::kSettledOrder,
         "(业务单编号 {B}, room 103, start 2026-3-5 16:00:00) has no closed history row"},
        {"a check-out posting of an order without its bill",
         R"(INSERT INTO "dqxjk" ("类别", "业务单编号", "原现金数", "收支现金数", "当前现金") SELECT '退房补款', {A}, "当前现金", 0, "当前现金" FROM "dqxjk" WHERE "ID" = (SELECT MAX("ID") FROM "dqxjk"))",
         Invariant::kSettledOrder, "(退房补款) settles 业务单编号 {A}, which has no bill"},
        {"a check-out posting on a signed bill",
         R"(UPDATE "ywdzk" SET "付款方式" = '签单' WHERE "业务单编号" = {B})", Invariant::kSettledOrder,
         "settles 业务单编号 {B} in cash, but its bill (ywdzk ID 1) is signed"},
        {"a handover that changed the till",
         R"(INSERT INTO "dqxjk" ("类别", "原现金数", "收支现金数", "当前现金") SELECT '交班交款', "当前现金", 0, "当前现金" + 10 FROM "dqxjk" WHERE "ID" = (SELECT MAX("ID") FROM "dqxjk"))",
         Invariant::kLedgerBalance, "(交班交款): 当前现金"},
        {"a bill paid more than the till took", R"(UPDATE "ywdzk" SET "实收金额" = "实收金额" + 10 WHERE "业务单编号" = {B})",
         Invariant::kTillCash, "(业务单编号 {B}): 实收金额"},
        {"an order's settled room that vanished", R"(DELETE FROM "tfzk" WHERE "业务单编号" = {A})",
         Invariant::kTillCash, "(业务单编号 {A}): 预收款"},
        {"room goods stock that lost one", R"(UPDATE "kfspk" SET "数量" = "数量" - 1)", Invariant::kGoodsStock,
         "kfspk ID {W} (矿泉水, 客房部): 数量 45"},
        {"a desk sale that took no stock", R"(UPDATE "qtxsk" SET "数量" = "数量" + 1)", Invariant::kGoodsStock,
         "qtspk ID {C} (可乐): 数量 17, but stock-ins 20 - sold 4 = 16"},
        {"a room charge raised on the line alone", R"(UPDATE "tfzk" SET "房费" = "房费" + 10 WHERE "业务单编号" = {B})",
         Invariant::kSettledAmounts, "(业务单编号 {B}, room 103): 应收款"},
        {"a bill whose amount due left its lines",
         R"(UPDATE "ywdzk" SET "应收金额" = "应收金额" + 10 WHERE "业务单编号" = {B})", Invariant::kSettledAmounts,
         "(业务单编号 {B}): 应收金额"},
        {"settled goods whose amount left their line", R"(UPDATE "spxfzk" SET "消费金额" = "消费金额" + 1)",
         Invariant::kSettledAmounts, "房间消费商品价 10, but the goods billed on it (spxfzk) add up to 11"},
        {"room revenue booked before the stay",
         R"(UPDATE "ywk" SET "审核日期" = '2026-3-1' WHERE "房间号" = '102')", Invariant::kAuditRevenue,
         "on 2026-3-1 for 业务单编号 {A}, room 102, start 2026-3-5 14:00:00, which was not in the house"},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the clean books: the transaction rolls back.
        UnitOfWork work(db.session());
        // The checks run on the same session, so they see this change although it is never
        // committed.
        db.session().exec(filled(c.statement));
        const Violations found = CheckAllInvariants(db.session());
        // Ends the whole test, not just this case; the expectations further down let the remaining
        // cases run.
        ASSERT_FALSE(found.empty());
        // One statement may yield several violations, so their number is left open. Their rules
        // are gathered in a set that must hold the expected rule and nothing else, while it is
        // enough that one of them names the row.
        std::set<std::string> invariants;
        bool named = false;
        for (const Violation &v : found) {
            invariants.insert(v.invariant.toStdString());
            named = named || v.text.contains(filled(c.row));
        }
        EXPECT_EQ(invariants, std::set<std::string>{c.invariant.toStdString()}) << lines(found);
        EXPECT_TRUE(named) << "expected a line naming: " << filled(c.row).toStdString() << "\n" << lines(found);
    }
    // Shows that the rollbacks left nothing behind; otherwise a case could have passed on the
    // damage of an earlier one.
    EXPECT_EQ(lines(CheckAllInvariants(db.session())), "");
}

// Another desk commits between two checks: the later check still reads the
// books as the first one did, and the desk is not held up.
TEST_F(InvariantChecks, AllChecksReadOneMomentWhileAnotherDeskWrites)
{
    // A session of its own, so its update commits apart from the session that runs the checks.
    const auto desk = db.openSession();
    // The same check is run before and after the other desk's write. The second run would report
    // room 102 if it read the new state.
    const InvariantCheck occupancy{Invariant::kRoomOccupancy, CheckRoomOccupancy};
    const InvariantCheck anotherDesk{QStringLiteral("another desk"), [&](DbSession &) {
                                         desk->exec(QStringLiteral("UPDATE \"kfztk\" SET \"客房状态\" = '清洁' "
                                                                   "WHERE \"客房号\" = '102'"));
                                         // Reports nothing itself, so whatever the list holds
                                         // comes from the occupancy checks.
                                         return Violations{};
                                     }};
    EXPECT_EQ(lines(CheckAllInvariants(db.session(), {occupancy, anotherDesk, occupancy})), "");
    // The desk's change did land: read afresh, it breaks the rule.
    const Violations after = CheckAllInvariants(db.session(), {occupancy});
    ASSERT_EQ(after.size(), 1u) << lines(after);
    EXPECT_TRUE(after[0].text.contains(QStringLiteral("is in room 102"))) << lines(after);
}

// A bad debt written off, then changed with the till left alone; an
// on-account write-off changed with the till moved back.
TEST_F(InvariantChecks, BillsWithAChangedWriteOffKeepTheirTillCheck)
{
    // The on-account bill was already written off in WriteMoreBusiness and can be changed at once.
    // The bad debt was only closed there, so it is written off here first.
    const MoreBooks more = WriteMoreBusiness(db.session(), books);
    const CashStamp stamp{QStringLiteral("2026-3-7"), QStringLiteral("9:00:00"), QStringLiteral("前台")};
    const qint64 badDebt = more.badDebtBill;
    const qint64 onAccount = more.onAccountBill;
    ASSERT_EQ(WriteOffBadDebt(db.session(), badDebt, {}, stamp).outcome, WriteOffResult::Outcome::Done);
    ASSERT_EQ(ChangeWriteOff(db.session(), WriteOffKind::BadDebt, badDebt, QStringLiteral("误核销"), false, stamp).outcome,
              WriteOffChangeResult::Outcome::Done);
    ASSERT_EQ(ChangeWriteOff(db.session(), WriteOffKind::OnAccount, onAccount, QStringLiteral("误核销"), true, stamp).outcome,
              WriteOffChangeResult::Outcome::Done);
    // Fatal, because the cases below expect exactly one violation and a fault already in the books
    // would be counted with it.
    ASSERT_EQ(lines(CheckAllInvariants(db.session())), "");

    // The IDs are put in directly, as filled() knows only the numbers of CleanBooks. The " ("
    // after the ID keeps ID 1 from matching a text about ID 12. The last two statements select by
    // kind alone, which is enough because the setup made one change of each kind.
    const std::vector<BrokenCase> cases = {
        {"a changed bill paid more than the till took",
         QStringLiteral(R"(UPDATE "ywdzk" SET "实收金额" = "实收金额" + 10 WHERE "ID" = %1)").arg(badDebt),
         Invariant::kTillCash, QStringLiteral("ywdzk ID %1 (").arg(badDebt)},
        {"a change logged at more than it moved",
         R"(UPDATE "sjtzjl" SET "调整金额" = "调整金额" + 10 WHERE "调整项目" = '呆账变更')", Invariant::kTillCash,
         QStringLiteral("ywdzk ID %1 (").arg(badDebt)},
        {"a change's till posting booked as a payment",
         R"(UPDATE "dqxjk" SET "类别" = '挂账核销' WHERE "类别" = '挂账变更')", Invariant::kTillCash,
         QStringLiteral("ywdzk ID %1 (").arg(onAccount)},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        UnitOfWork work(db.session());
        db.session().exec(c.statement);
        const Violations found = CheckAllInvariants(db.session());
        // Stricter than the other broken cases: one damaged bill must give one violation, not one
        // for each row that took part in it.
        ASSERT_EQ(found.size(), 1u) << lines(found);
        EXPECT_EQ(found[0].invariant, c.invariant);
        EXPECT_TRUE(found[0].text.contains(c.row)) << lines(found);
        // The text must also count the logged changes, which shows that the check took sjtzjl into
        // account for this bill.
        EXPECT_TRUE(found[0].text.contains(QStringLiteral("write-off change(s) (sjtzjl)"))) << lines(found);
    }
}

} // namespace
