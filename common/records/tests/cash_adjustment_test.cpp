/*
 * Tests AdjustCash on the front desk's log table sjtzjl and ledger dqxjk. Each case gets its own
 * TestDatabase and a till opened by openTill. Successful adjustments are checked through the
 * result, and in the first test through the rows written as well; refusals and failures are
 * checked by comparing snapshots of both tables taken before and after the call.
 */
#include "common/records/cash_adjustment.h"

#include "common/db/table.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so the texts passed in must be valid amounts.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

// Differs from kStamp in date, time and operator, so a log row stamped with the wrong one would be
// noticed.
const CashStamp kOpening{"2026-3-1", "8:00:00", "李四"};
// The operator has nine characters, one more than the log keeps, so the stored text must end at 夜.
const CashStamp kStamp{"2026-3-5", "9:05:07", "王小明前台一号夜班"};

// Posts the opening cash as a check-in under order 1, which keeps it distinct from the
// adjustment's order 0.
void openTill(DbSession &s, const char *amount)
{
    PostCashEntry(s, FrontDeskCashLedger(), CashKind::kCheckIn, money(amount), 1, kOpening);
}

// The "--" entry marks where the log ends and the ledger begins, so a row cannot pass from one to
// the other unnoticed.
QStringList snapshot(DbSession &s)
{
    return TableRowsAsText(s, "sjtzjl") + QStringList{"--"} + TableRowsAsText(s, "dqxjk");
}

} // namespace

TEST(CashAdjustment, LevelsTheTillWithALogRow)
{
    struct Case {
        const char *label;
        const char *opening;
        const char *amount;
        const char *balance;
    };
    // The balance is opening plus amount: 1000 - 30 = 970, and 10 - 30 = -20, since the till is
    // not stopped at zero.
    const Case cases[] = {
        {"lowered by 30", "1000", "-30", "970"},
        {"raised on a till that starts with cash", "0", "2500", "2500"},
        {"below zero is allowed", "10", "-30", "-20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        openTill(s, c.opening);

        const CashAdjustmentResult r =
            AdjustCash(s, FrontDeskCashLedger(), "sjtzjl", money(c.amount), "盘点长短款", kStamp);
        EXPECT_EQ(r.outcome, CashAdjustmentResult::Outcome::Done);
        EXPECT_EQ(r.message, "前台现金量已成功调整！");
        EXPECT_EQ(r.balance, money(c.balance));

        Table log(s, "sjtzjl");
        log.open();
        // Asserted, not just expected, because the checks below need a row to read. The count is 1
        // because the database is new for each case.
        ASSERT_EQ(log.count(), 1);
        log.first();
        EXPECT_EQ(log.integer("业务单编号"), 0);
        EXPECT_EQ(log.text("房间号"), " ");
        EXPECT_EQ(log.text("调整项目"), "现金调整");
        EXPECT_EQ(log.amount("调整金额"), money(c.amount));
        EXPECT_EQ(log.text("调整日期"), "2026-3-5");
        EXPECT_EQ(log.text("调整时间"), "9:05:07");
        EXPECT_EQ(log.text("操作员"), "王小明前台一号夜");
        EXPECT_EQ(log.text("调整备注"), "盘点长短款");

        const std::optional<CashLedgerRow> last = LastCashRow(s, FrontDeskCashLedger());
        ASSERT_TRUE(last);
        EXPECT_EQ(last->kind, "现金调整");
        EXPECT_EQ(last->movement, money(c.amount));
        EXPECT_EQ(last->balance, money(c.balance));
        // The order number is read from the table itself, using the ID of the ledger row just
        // checked.
        Table ledger(s, "dqxjk");
        ledger.setFilter(Filter::equals("ID", last->id));
        ledger.open();
        ledger.first();
        EXPECT_EQ(ledger.integer("业务单编号"), 0);
    }
}

TEST(CashAdjustment, MissingReasonOrFailureWritesNothing)
{
    struct Case {
        const char *label;
        const char *reason;
        const char *failTable;   // nullptr: no forced failure
        const char *failEvent;
    };
    // The last two cases break each write in turn. When dqxjk fails, the log row has already been
    // inserted, so that case proves the rollback.
    const Case cases[] = {
        {"empty reason", "", nullptr, nullptr},
        {"blanks only", "   ", nullptr, nullptr},
        {"log row fails", "盘点", "sjtzjl", "INSERT"},
        {"ledger row fails", "盘点", "dqxjk", "INSERT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        openTill(s, "1000");
        // Installed after openTill, whose own insert into dqxjk would otherwise fail.
        if (c.failTable)
            FailEvery(db, c.failTable, c.failEvent);
        const QStringList before = snapshot(s);
        CashAdjustmentResult r;
        // When the call throws, r keeps its default outcome, Done, so the outcome is examined only
        // in the branch without a forced failure.
        const std::string error =
            DbErrorText([&] { r = AdjustCash(s, FrontDeskCashLedger(), "sjtzjl", money("-30"), c.reason, kStamp); });
        if (c.failTable) {
            EXPECT_NE(error, "");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(r.outcome, CashAdjustmentResult::Outcome::ReasonMissing);
            EXPECT_EQ(r.message, "因数据调整属于非正常营业的数据改动,所以请在调整备注里做出祥细说明以备查询!");
        }
        EXPECT_EQ(snapshot(s), before);
    }
}

// The amount typed, checked by the operation: either sign within the
// largest amount; 0 levels by nothing. A refusal writes nothing.
TEST(CashAdjustment, TypedAmountWithinTheBound)
{
    struct Case {
        const char *label;
        const char *amount;
        const char *refusal;   // nullptr: adjusted
    };
    // The bound applies to the typed amount, not to the resulting balance: 99999999.99 is accepted
    // although the till, opened with 1000, then holds 100000999.99.
    const Case cases[] = {
        {"-1 lowers", "-1", nullptr},
        {"0", "0", nullptr},
        {"the largest amount", "99999999.99", nullptr},
        {"one fen beyond", "100000000", "现金调整金额不能大于99999999.99!"},
        {"the largest lowering", "-99999999.99", nullptr},
        {"one fen beyond lowering", "-100000000", "现金调整金额不能小于-99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        openTill(s, "1000");
        const QStringList before = snapshot(s);
        const CashAdjustmentResult r =
            AdjustCash(s, FrontDeskCashLedger(), "sjtzjl", money(c.amount), "盘点长短款", kStamp);
        if (c.refusal) {
            EXPECT_EQ(r.outcome, CashAdjustmentResult::Outcome::Refused);
            EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(snapshot(s), before);
        } else {
            EXPECT_EQ(r.outcome, CashAdjustmentResult::Outcome::Done);
            EXPECT_EQ(r.balance, money("1000") + money(c.amount));
        }
    }
}
