/*
 * Runs ChangeWriteOff against a test database and checks what it leaves in the bill table, the
 * till ledger and the adjustment log. A Scene describes one bill and the write-offs applied to it;
 * setUp turns that into rows and hands back the bill's ID, which the tests then pass to
 * ChangeWriteOff. The tests cover the full undo, refusals, forced database errors, an unknown ID
 * and two desks at once. Cases get a database of their own, so counts and snapshots hold only that
 * case's rows.
 */
#include "frontdesk/corrections/write_off_changes.h"

#include "common/db/table.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "frontdesk/cashdesk/tests/write_off_bill_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Outcome = WriteOffChangeResult::Outcome;

// The parsed value is dereferenced unchecked, so the text must be a literal that parses as an
// amount.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

// The write-off and the change carry different stamps, so a date or time found in a row tells
// which of the two wrote it.
const CashStamp kWriteOff{"2026-3-5", "9:05:07", "赵六"};
// The operator name has nine characters on purpose: the log is expected to hold only the first
// eight, 王小明前台一号夜.
const CashStamp kChange{"2026-3-9", "17:30:02", "王小明前台一号夜班"};

// At check-out: 500 owed; a bad debt of 50 was kept back (paid 550), 80
// left on account (paid 420), or the whole bill signed (paid 0).
qint64 addBill(DbSession &s, qint64 order, const QString &payment, const char *paid, const char *badDebt,
               const char *onAccount)
{
    Table t(s, "ywdzk");
    t.openForAppend({"业务单编号"});
    t.append();
    t.set("业务单编号", order);
    t.set("客人姓名", QStringLiteral("张三"));
    t.set("付款方式", payment);
    // The amount due is the same for each scene, and the expected results build on it: 500 + 50 =
    // 550 for the bad debt, 500 - 80 = 420 for the account.
    t.set("应收金额", money("500"));
    t.set("实收金额", money(paid));
    t.set("呆账金额", money(badDebt));
    t.set("挂账金额", money(onAccount));
    t.set("结算日期", QStringLiteral("2026-3-1"));
    t.post();
    // The row ID identifies the bill to the write-off operations; the order number passed in is
    // what the log and ledger rows refer to.
    return t.id();
}

// Flattens the three tables a change writes to into one list, so a single comparison shows that
// nothing moved. The "--" entries keep the tables apart, so a row cannot pass for one of the
// neighbouring table.
QStringList snapshot(DbSession &s)
{
    return TableRowsAsText(s, "ywdzk") + QStringList{"--"} + TableRowsAsText(s, "dqxjk") + QStringList{"--"}
           + TableRowsAsText(s, "sjtzjl");
}

// A bill of each kind written off by the write-off operations themselves,
// with the till at 1000 before.
struct Scene {
    const char *label;
    WriteOffKind kind;
    // The three amounts are those at check-out, before writeOff runs; setUp hands them to addBill
    // unchanged.
    const char *paid;
    const char *badDebt;
    const char *onAccount;
    // Write-offs of the bill, in order; a signed payment is {amount, into till}.
    std::function<void(DbSession &, qint64)> writeOff;
};

// The till is opened before the write-offs run, because they post to its ledger. The payment
// method follows from the kind: 签单 for a signed bill, 现金 for the other two.
qint64 setUp(DbSession &s, const Scene &scene, qint64 order)
{
    OpenTill(s);
    const QString payment = scene.kind == WriteOffKind::SignedBill ? "签单" : "现金";
    const qint64 id = addBill(s, order, payment, scene.paid, scene.badDebt, scene.onAccount);
    scene.writeOff(s, id);
    return id;
}

const Scene kBadDebt{"bad debt", WriteOffKind::BadDebt, "550", "50", "0",
                     [](DbSession &s, qint64 id) { WriteOffBadDebt(s, id, "退还客人", kWriteOff); }};
const Scene kOnAccount{"on account", WriteOffKind::OnAccount, "420", "0", "80",
                       [](DbSession &s, qint64 id) { WriteOffOnAccount(s, id, "客人补交", kWriteOff); }};
// Two payments make the undo add up ledger rows: 300 + 200 must come back as a single movement of
// -500.
const Scene kSignedInTwoPayments{"signed, two payments into the till", WriteOffKind::SignedBill, "0", "0", "0",
                                 [](DbSession &s, qint64 id) {
                                     WriteOffSignedBill(s, id, money("300"), "首付", true, kWriteOff);
                                     WriteOffSignedBill(s, id, money("200"), "尾款", true, kWriteOff);
                                 }};

} // namespace

// The bill goes back to its check-out state; the till gives back what the
// write-off moved, only with the box checked.
TEST(WriteOffChanges, EachKindReturnsTheBillAndTheTill)
{
    // A manager's payment never reached the till; a payment taken back by
    // an earlier change and paid again counts once.
    const Scene signedByManager{"signed, paid at the manager's desk", WriteOffKind::SignedBill, "0", "0", "0",
                                [](DbSession &s, qint64 id) {
                                    // The false keeps this payment out of the till, so the change
                                    // is expected to post no ledger row even with the box checked.
                                    WriteOffSignedBill(s, id, money("500"), "经理收款", false, kWriteOff);
                                }};
    const Scene signedPaidAgain{"signed, changed once and paid again", WriteOffKind::SignedBill, "0", "0", "0",
                                [](DbSession &s, qint64 id) {
                                    WriteOffSignedBill(s, id, money("500"), "首次", true, kWriteOff);
                                    // This earlier change takes the first 500 out of the till
                                    // again, so the ledger sums to 500 - 500 + 500 = 500 and the
                                    // tested change must move -500, not -1000.
                                    ChangeWriteOff(s, WriteOffKind::SignedBill, id, "单位退回", true, kWriteOff);
                                    WriteOffSignedBill(s, id, money("500"), "再次", true, kWriteOff);
                                }};
    struct Case {
        const Scene &scene;
        bool syncCash;
        const char *paidAfter;
        const char *logged;     // 调整金额
        const char *movement;   // nullptr: no ledger row
        QString message;
    };
    const Case cases[] = {
        {kBadDebt, true, "550", "50", "50", "呆账核销已成功变更 "},
        {kBadDebt, false, "550", "50", nullptr, "呆账核销已成功变更 "},
        {kOnAccount, true, "420", "80", "-80", "挂账核销已成功变更 "},
        {kOnAccount, false, "420", "80", nullptr, "挂账核销已成功变更 "},
        {kSignedInTwoPayments, true, "0", "500", "-500", "签单核销已成功变更 "},
        {kSignedInTwoPayments, false, "0", "500", nullptr, "签单核销已成功变更 "},
        {signedByManager, true, "0", "500", nullptr, "签单核销已成功变更 "},
        {signedPaidAgain, true, "0", "500", "-500", "签单核销已成功变更 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scene.label) + (c.syncCash ? ", box checked" : ", box cleared"));
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 id = setUp(s, c.scene, 70001);
        const BillState written = billState(s, id, c.scene.kind);
        // If the write-off itself had not taken, the change would be refused and the later checks
        // would mislead, so the case stops here.
        ASSERT_EQ(written.mark, "　√");
        // Read after the write-offs, so the one extra row looked for below can only come from the
        // change.
        const auto ledgerBefore = TillPostings(s);

        const WriteOffChangeResult r = ChangeWriteOff(s, c.scene.kind, id, "核销有误", c.syncCash, kChange);
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.message, c.message);

        const BillState b = billState(s, id, c.scene.kind);
        EXPECT_EQ(b.paid, money(c.paidAfter));
        // The reopened mark and the blanks are spelled out instead of taken from WriteOffMark, so
        // a changed constant shows up here. The cleared fields hold one space, not an empty
        // string.
        EXPECT_EQ(b.mark, "  ?");
        EXPECT_EQ(b.date, " ");
        EXPECT_EQ(b.time, " ");
        EXPECT_EQ(b.operatorName, " ");
        // The remark of the write-off outlives the change; only its date, time and operator are
        // blanked.
        EXPECT_EQ(b.remark, written.remark);

        const QString item = WriteOffKindName(c.scene.kind) + "变更";
        Table log(s, "sjtzjl");
        // The bill that was changed once before already has a log row with the reason 单位退回;
        // filtering by this reason picks out the row under test.
        log.setFilter(Filter::equals("调整备注", "核销有误"));
        log.open();
        ASSERT_EQ(log.count(), 1);
        log.first();
        EXPECT_EQ(log.integer("业务单编号"), 70001);
        EXPECT_EQ(log.text("房间号"), " ");
        EXPECT_EQ(log.text("调整项目"), item);
        EXPECT_EQ(log.amount("调整金额"), money(c.logged));
        EXPECT_EQ(log.text("调整日期"), "2026-3-9");
        EXPECT_EQ(log.text("调整时间"), "17:30:02");
        EXPECT_EQ(log.text("操作员"), "王小明前台一号夜");

        const auto rows = TillPostings(s);
        // One more row when cash moves, none when the box is cleared or the till never received
        // the payment.
        ASSERT_EQ(rows.size(), ledgerBefore.size() + (c.movement ? 1 : 0));
        if (c.movement) {
            EXPECT_EQ(rows.back().kind, item);
            EXPECT_EQ(rows.back().movement, money(c.movement));
            // The ledger keeps a running balance, so the new row must continue from the last one
            // written by the write-offs.
            EXPECT_EQ(rows.back().after, ledgerBefore.back().after + money(c.movement));
            EXPECT_EQ(rows.back().order, 70001);
        }
    }
}

TEST(WriteOffChanges, RefusalsWriteNothing)
{
    struct Case {
        const char *label;
        const Scene &scene;
        // May differ from the scene's kind: one case asks for the on-account change of a bill on
        // which only the bad debt was written off.
        WriteOffKind changed;
        bool changeFirst;   // changed once already
        const char *reason;
        Outcome outcome;
        QString message;
    };
    const Case cases[] = {
        {"second change of a bad debt", kBadDebt, WriteOffKind::BadDebt, true, "再改", Outcome::NotWrittenOff,
         "该业务单的呆账未核销或已变更,请重新选择!"},
        {"second change of a signed bill", kSignedInTwoPayments, WriteOffKind::SignedBill, true, "再改",
         Outcome::NotWrittenOff, "该业务单的签单未核销或已变更,请重新选择!"},
        {"another kind never written off", kBadDebt, WriteOffKind::OnAccount, false, "再改", Outcome::NotWrittenOff,
         "该业务单的挂账未核销或已变更,请重新选择!"},
        {"empty reason", kOnAccount, WriteOffKind::OnAccount, false, "", Outcome::ReasonMissing,
         "因数据调整属于非正常营业的数据改动,所以请在调整备注里做出祥细说明以备查询!"},
        {"blank reason", kOnAccount, WriteOffKind::OnAccount, false, "  ", Outcome::ReasonMissing,
         "因数据调整属于非正常营业的数据改动,所以请在调整备注里做出祥细说明以备查询!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 id = setUp(s, c.scene, 70002);
        if (c.changeFirst) {
            // Without a completed first change the call below would not be a second one, so a
            // failure here ends the test.
            ASSERT_EQ(ChangeWriteOff(s, c.changed, id, "第一次", true, kChange).outcome, Outcome::Done);
        }
        // Taken after the optional first change, so the comparison covers the refused call alone.
        const QStringList before = snapshot(s);
        const WriteOffChangeResult r = ChangeWriteOff(s, c.changed, id, c.reason, true, kChange);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(snapshot(s), before);
    }
}

TEST(WriteOffChanges, FailureAtAnyStepLeavesEveryTableAsBefore)
{
    struct Case {
        const char *label;
        const Scene &scene;
        const char *table;
        const char *event;
    };
    // A change writes the log, then the bill, then the ledger. Failing the ledger insert therefore
    // shows that the two earlier writes are rolled back as well.
    const Case cases[] = {
        {"bad debt: log", kBadDebt, "sjtzjl", "INSERT"},
        {"bad debt: bill", kBadDebt, "ywdzk", "UPDATE"},
        {"bad debt: ledger", kBadDebt, "dqxjk", "INSERT"},
        {"on account: ledger", kOnAccount, "dqxjk", "INSERT"},
        {"signed: bill", kSignedInTwoPayments, "ywdzk", "UPDATE"},
        {"signed: ledger", kSignedInTwoPayments, "dqxjk", "INSERT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 id = setUp(s, c.scene, 70003);
        // Installed only after setUp, since the scene's own write-offs update the bill and insert
        // ledger rows and would fail too.
        FailEvery(db, c.table, c.event);
        const QStringList before = snapshot(s);
        // The box is checked in each case, otherwise the ledger insert would not be reached. A
        // non-empty text means the database error came through to the caller.
        EXPECT_NE(DbErrorText([&] { ChangeWriteOff(s, c.scene.kind, id, "核销有误", true, kChange); }), "");
        EXPECT_EQ(snapshot(s), before);
    }
}

TEST(WriteOffChanges, UnknownBillThrowsAndWritesNothing)
{
    TestDatabase db;
    DbSession &s = db.session();
    const qint64 id = setUp(s, kBadDebt, 70004);
    const QStringList before = snapshot(s);
    // The database holds a single bill, so id + 1 belongs to none. A missing bill is an error
    // thrown, not an Outcome returned.
    EXPECT_NE(DbErrorText([&] { ChangeWriteOff(s, WriteOffKind::BadDebt, id + 1, "核销有误", true, kChange); }), "");
    EXPECT_EQ(snapshot(s), before);
}

// Two desks change one write-off at once: one reopens the bill, the other
// is refused, and the till moves once.
TEST(WriteOffChanges, TwoDesksChangingOneWriteOffMoveTheTillOnce)
{
    for (const Scene *scene : {&kBadDebt, &kOnAccount, &kSignedInTwoPayments}) {
        SCOPED_TRACE(scene->label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 id = setUp(s, *scene, 70005);
        const size_t rowsBefore = TillPostings(s).size();
        // One slot per desk, so the two sessions do not write to the same result.
        WriteOffChangeResult results[2];
        const auto failure = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
            results[desk] = ChangeWriteOff(session, scene->kind, id, QString("desk %1").arg(desk), true, kChange);
        });
        // The losing desk must get an ordinary refusal; a database error, such as a deadlock,
        // would fail the test here.
        ASSERT_EQ(failure[0], "");
        ASSERT_EQ(failure[1], "");
        int done = 0;
        for (const WriteOffChangeResult &r : results)
            done += r.outcome == Outcome::Done ? 1 : 0;
        // Either desk may win, so the successes are counted instead of expecting a particular one.
        EXPECT_EQ(done, 1);
        EXPECT_EQ(TillPostings(s).size(), rowsBefore + 1);
        Table log(s, "sjtzjl");
        log.open();
        // The two desks give different reasons, so the log is counted without a filter to catch a
        // row from either.
        EXPECT_EQ(log.count(), 1);
    }
}
