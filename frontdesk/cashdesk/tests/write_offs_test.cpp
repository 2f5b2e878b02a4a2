/*
 * Exercises the three write-offs of a settled bill, bad debt, on account and signed bill, against
 * a test database. A successful write-off changes the bill's row in ywdzk and, unless a signed
 * payment is kept out of the till, adds a posting to dqxjk, so the tests check both tables
 * together. They cover the sums, refusals, rollback after a failure, two desks working at once,
 * and the lists and date queries that select bills. Cases that change data usually start from a
 * fresh database with an opened till holding 1000, then add a bill and pass its row id on.
 */
#include "frontdesk/cashdesk/write_offs.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "frontdesk/cashdesk/tests/write_off_bill_state.h"
#include "frontdesk/corrections/settled_adjustments.h"
#include "frontdesk/corrections/tests/settled_business.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Outcome = WriteOffResult::Outcome;

// The text must be a valid amount, because the parsed result is dereferenced without a check.
// Amounts are given as text so that cents such as 100.07 never pass through a floating-point
// number.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

// The operator's name has nine characters on purpose: the bill is expected to keep the first
// eight, 王小明前台一号夜.
const CashStamp kFirst{"2026-3-5", "9:05:07", "王小明前台一号夜班"};
const CashStamp kSecond{"2026-3-9", "17:30:02", "赵六"};

// The defaults describe a cash bill with nothing owed or open, so a case names only the columns it
// depends on. The initializers must follow the order of the fields.
struct Bill {
    qint64 order = 0;
    QString payment = "现金";
    QString unit = QString();
    const char *due = "0";
    const char *paid = "0";
    const char *badDebt = "0";
    const char *onAccount = "0";
};

// Returns the row id, which is what the write-off functions take; the order number is a separate
// column that ends up in the ledger. The mark columns are not set here, and the tests read them
// back as "  ?" while a bill is open. The settlement day is fixed at 2026-3-1, which the date
// queries at the end depend on.
qint64 addBill(DbSession &s, const Bill &b)
{
    Table t(s, "ywdzk");
    t.openForAppend({"业务单编号"});
    t.append();
    t.set("业务单编号", b.order);
    t.set("客人姓名", QStringLiteral("张三"));
    t.set("付款方式", b.payment);
    t.set("签单单位", b.unit);
    t.set("应收金额", money(b.due));
    t.set("实收金额", money(b.paid));
    t.set("呆账金额", money(b.badDebt));
    t.set("挂账金额", money(b.onAccount));
    t.set("结算日期", QStringLiteral("2026-3-1"));
    t.post();
    return t.id();
}

// Lets one table of cases run all three kinds. The amount and the till flag reach only the signed
// bill; the other two kinds settle the whole open amount and ignore them.
WriteOffResult writeOff(DbSession &s, WriteOffKind kind, qint64 id, const QString &remark, const CashStamp &stamp,
                        const char *amount = "0", bool intoTill = true)
{
    switch (kind) {
    case WriteOffKind::BadDebt:
        return WriteOffBadDebt(s, id, remark, stamp);
    case WriteOffKind::OnAccount:
        return WriteOffOnAccount(s, id, remark, stamp);
    // Leaves the switch for the return below it, so the function has a result on each path while
    // the switch still names all three kinds.
    case WriteOffKind::SignedBill:
        break;
    }
    return WriteOffSignedBill(s, id, money(amount), remark, intoTill, stamp);
}

// Puts the bills and the ledger into one list, with a separator between the tables. Comparing two
// snapshots therefore shows a change in either table, including added rows.
QStringList snapshot(DbSession &s)
{
    return TableRowsAsText(s, "ywdzk") + QStringList{"--"} + TableRowsAsText(s, "dqxjk");
}

} // namespace

TEST(WriteOffs, BadDebtAndOnAccountSettleTheWholeAmount)
{
    struct Case {
        const char *label;
        WriteOffKind kind;
        Bill bill;
        const char *paidAfter;
        QString cashKind;
        const char *movement;
        const char *balance;
    };
    // Bad debt is money paid beyond the sum due, so it is taken off: 550 - 50 = 500, and the till
    // goes from 1000 to 950. On account is money still missing, so it is added: 420 + 80 = 500,
    // and the till rises to 1080. In the last case 0.03 + 100.07 must give exactly 100.1.
    const Case cases[] = {
        {"bad debt goes back out of the till", WriteOffKind::BadDebt, {.order = 20001, .due = "500", .paid = "550", .badDebt = "50"},
         "500", CashKind::kBadDebtWriteOff, "-50", "950"},
        {"on account comes into the till", WriteOffKind::OnAccount, {.order = 20002, .due = "500", .paid = "420", .onAccount = "80"},
         "500", CashKind::kOnAccountWriteOff, "80", "1080"},
        {"cents stay exact", WriteOffKind::OnAccount, {.order = 20003, .due = "100.1", .paid = "0.03", .onAccount = "100.07"},
         "100.1", CashKind::kOnAccountWriteOff, "100.07", "1100.07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        // A neighbour with both kinds of open amount, so an update that missed its row condition
        // would change it. It is added first, which makes it row 0 in the comparisons below.
        const qint64 other = addBill(s, {.order = 19999, .paid = "300", .badDebt = "10", .onAccount = "10"});
        const qint64 id = addBill(s, c.bill);
        const QStringList otherBefore = TableRowsAsText(s, "ywdzk").mid(0, 1);

        const WriteOffResult r = writeOff(s, c.kind, id, "客人已结清", kFirst);
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.message, "核销成功!");
        EXPECT_TRUE(r.markedDone);

        const BillState b = billState(s, id, c.kind);
        EXPECT_EQ(b.paid, money(c.paidAfter));
        // The done mark starts with a full-width space, while the open mark starts with two
        // ordinary ones. The comparison is exact, so neither may be retyped with the other kind of
        // blank.
        EXPECT_EQ(b.mark, "　√");
        EXPECT_EQ(b.date, "2026-3-5");
        EXPECT_EQ(b.time, "9:05:07");
        EXPECT_EQ(b.operatorName, "王小明前台一号夜");
        EXPECT_EQ(b.remark, "客人已结清");
        // The other kind's columns of the same bill are not touched.
        const WriteOffKind otherKind = c.kind == WriteOffKind::BadDebt ? WriteOffKind::OnAccount : WriteOffKind::BadDebt;
        EXPECT_EQ(billState(s, id, otherKind).mark, "  ?");
        EXPECT_EQ(billState(s, other, c.kind).paid, money("300"));
        EXPECT_EQ(TableRowsAsText(s, "ywdzk").mid(0, 1), otherBefore);

        const auto rows = TillPostingsAfterOpening(s);
        // The size is asserted before the row is read. One write-off makes one posting, and it
        // carries the bill's order number, not its row id.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].kind, c.cashKind);
        EXPECT_EQ(rows[0].movement, money(c.movement));
        EXPECT_EQ(rows[0].after, money(c.balance));
        EXPECT_EQ(rows[0].order, c.bill.order);
    }
}

// 1000 signed, paid 600 and then 400: open with 600 after the first
// payment, marked with the second payment's stamp and remark; each payment
// goes into the till only with an operator at the desk.
TEST(WriteOffs, SignedBillPaidTwiceIsMarkedByTheLastPayment)
{
    struct Case {
        const char *label;
        bool intoTill;
        std::vector<const char *> movements;
        const char *balance;
    };
    // With an operator the till goes 1000 + 600 + 400 = 2000. For the manager no posting is
    // expected, while the bill itself must change in the same way.
    const Case cases[] = {
        {"operator: both payments into the till", true, {"600", "400"}, "2000"},
        {"manager: the bill only", false, {}, "1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        const qint64 id = addBill(s, {.order = 30001, .payment = "签单", .unit = "远航公司", .due = "1000"});

        WriteOffResult r = WriteOffSignedBill(s, id, money("600"), "首付", c.intoTill, kFirst);
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.message, "签单核销成功!");
        EXPECT_FALSE(r.markedDone);
        BillState b = billState(s, id, WriteOffKind::SignedBill);
        EXPECT_EQ(b.paid, money("600"));
        EXPECT_EQ(b.mark, "  ?");
        // Joining the four columns checks in one go that a part payment leaves no stamp and no
        // remark, so 首付 is not kept on the bill.
        EXPECT_EQ(b.date + b.time + b.operatorName + b.remark, "");

        r = WriteOffSignedBill(s, id, money("400"), "尾款", c.intoTill, kSecond);
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_TRUE(r.markedDone);
        b = billState(s, id, WriteOffKind::SignedBill);
        // Payments add up, 600 + 400 = 1000, which reaches the sum due and sets the mark. The
        // date, time, operator and remark then come from this payment alone.
        EXPECT_EQ(b.paid, money("1000"));
        EXPECT_EQ(b.mark, "　√");
        EXPECT_EQ(b.date, "2026-3-9");
        EXPECT_EQ(b.time, "17:30:02");
        EXPECT_EQ(b.operatorName, "赵六");
        EXPECT_EQ(b.remark, "尾款");

        const auto rows = TillPostingsAfterOpening(s);
        ASSERT_EQ(rows.size(), c.movements.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, CashKind::kSignedWriteOff);
            EXPECT_EQ(rows[i].movement, money(c.movements[i]));
            EXPECT_EQ(rows[i].order, 30001);
        }
        // Without postings there is no balance to read, so the opening 1000 is used.
        const Amount balance = rows.empty() ? money("1000") : rows.back().after;
        EXPECT_EQ(balance, money(c.balance));
    }
}

// The amount is not checked against what is owed: 0 marks a bill already
// paid up, more than owed overpays it, up to the largest amount.
TEST(WriteOffs, SignedBillAmountIsNotCheckedAgainstTheOutstandingSum)
{
    struct Case {
        const char *label;
        const char *paid;
        const char *amount;
        const char *paidAfter;
        const char *mark;
    };
    // The mark depends on the new paid sum reaching the 1000 due: 0 + 999.99 stays open by one
    // cent, while 600 + 500 = 1100 is marked although it overpays. A zero payment changes no sum
    // but still runs this comparison, so it marks a bill with 1000 paid and leaves one with 999.99
    // open.
    const Case cases[] = {
        {"zero on a bill paid up", "1000", "0", "1000", "　√"},
        {"zero on a bill still owing", "999.99", "0", "999.99", "  ?"},
        {"one cent short", "0", "999.99", "999.99", "  ?"},
        {"more than owed", "600", "500", "1100", "　√"},
        {"the largest amount", "0", "99999999.99", "99999999.99", "　√"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        const qint64 id = addBill(s, {.order = 30002, .payment = "签单", .unit = "远航公司", .due = "1000", .paid = c.paid});
        const WriteOffResult r = WriteOffSignedBill(s, id, money(c.amount), "", true, kFirst);
        EXPECT_EQ(r.outcome, Outcome::Done);
        const BillState b = billState(s, id, WriteOffKind::SignedBill);
        EXPECT_EQ(b.paid, money(c.paidAfter));
        EXPECT_EQ(b.mark, c.mark);
        // The flag in the result must agree with the mark stored on the bill, as a caller may look
        // at either.
        EXPECT_EQ(r.markedDone, b.mark == "　√");
        const auto rows = TillPostingsAfterOpening(s);
        // A zero payment is posted too, as a ledger row with movement 0, so the number of postings
        // is one in all the cases.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].movement, money(c.amount));
    }
}

TEST(WriteOffs, RefusalsWriteNothing)
{
    struct Case {
        const char *label;
        WriteOffKind kind;
        const char *markColumn;
        const char *amount;
        Outcome outcome;
        QString message;
    };
    // A case with a mark column has that mark set beforehand and uses an acceptable amount, so
    // only the mark can refuse it. A null column leaves the bill open, so only the amount can:
    // -0.01 is one cent below the lowest accepted value, and 100000000 one cent above the highest.
    const Case cases[] = {
        {"bad debt already written off", WriteOffKind::BadDebt, "呆账核销", "0", Outcome::AlreadyWrittenOff,
         "该业务单的呆账已核销!"},
        {"on account already written off", WriteOffKind::OnAccount, "挂账核销", "0", Outcome::AlreadyWrittenOff,
         "该业务单的挂账已核销"},
        {"signed bill already written off", WriteOffKind::SignedBill, "签单核销", "100", Outcome::AlreadyWrittenOff,
         "该业务单的签单已核销"},
        // Written off by a zero payment on a paid-up bill, so only the sign refuses.
        {"negative signed payment", WriteOffKind::SignedBill, nullptr, "-0.01", Outcome::Refused,
         "核销金额不能为负数!"},
        {"signed payment beyond the largest amount", WriteOffKind::SignedBill, nullptr, "100000000", Outcome::Refused,
         "核销金额不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        // The bill has something to write off for each kind, 50 bad debt and 80 on account, so a
        // refusal cannot come from an amount of 0.
        const qint64 id = addBill(s, {.order = 40001, .payment = "签单", .unit = "远航公司", .due = "1000",
                                      .paid = "1000", .badDebt = "50", .onAccount = "80"});
        if (c.markColumn) {
            // The table holds just this one bill, so the first row is the right one without a
            // filter.
            Table t(s, "ywdzk");
            t.open();
            t.first();
            t.edit();
            t.set(c.markColumn, WriteOffMark::kDone);
            t.post();
        }
        // Taken after the mark is set; otherwise the test's own edit would show up as a
        // difference.
        const QStringList before = snapshot(s);
        const WriteOffResult r = writeOff(s, c.kind, id, "再次核销", kSecond, c.amount);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(snapshot(s), before);
    }
}

TEST(WriteOffs, UnknownBillThrowsAndWritesNothing)
{
    for (WriteOffKind kind : {WriteOffKind::BadDebt, WriteOffKind::OnAccount, WriteOffKind::SignedBill}) {
        SCOPED_TRACE(WriteOffKindName(kind).toStdString());
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        const qint64 id = addBill(s, {.order = 40002, .payment = "签单", .due = "10", .badDebt = "5", .onAccount = "5"});
        const QStringList before = snapshot(s);
        // With a single bill in the table, the next id belongs to no row. An unknown bill is
        // reported as a database error and not as a refusal, so callers have to be ready for both.
        // An empty text would mean that nothing was thrown.
        EXPECT_NE(DbErrorText([&] { writeOff(s, kind, id + 1, "", kFirst, "10"); }), "");
        EXPECT_EQ(snapshot(s), before);
    }
}

TEST(WriteOffs, FailureAtAnyStepLeavesBillAndLedgerAsBefore)
{
    struct Case {
        const char *label;
        WriteOffKind kind;
        const char *table;
        const char *event;
    };
    // Each kind fails once at the bill's update and once at the ledger's insert. Whichever of the
    // two is written first, one of the cases stops after it and so needs it rolled back.
    const Case cases[] = {
        {"bad debt: bill", WriteOffKind::BadDebt, "ywdzk", "UPDATE"},
        {"bad debt: ledger", WriteOffKind::BadDebt, "dqxjk", "INSERT"},
        {"on account: bill", WriteOffKind::OnAccount, "ywdzk", "UPDATE"},
        {"on account: ledger", WriteOffKind::OnAccount, "dqxjk", "INSERT"},
        {"signed bill: bill", WriteOffKind::SignedBill, "ywdzk", "UPDATE"},
        {"signed bill: ledger", WriteOffKind::SignedBill, "dqxjk", "INSERT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        // Each kind has something open here: 50 bad debt, 80 on account, and 500 - 420 = 80 on the
        // signed bill. Without that the write-off could be refused before it reached the failing
        // step.
        const qint64 id = addBill(s, {.order = 50001, .payment = "签单", .unit = "远航公司", .due = "500",
                                      .paid = "420", .badDebt = "50", .onAccount = "80"});
        // Has to follow the setup, so that the forced failure hits the write-off and not the rows
        // the test itself adds.
        FailEvery(db, c.table, c.event);
        const QStringList before = snapshot(s);
        EXPECT_NE(DbErrorText([&] { writeOff(s, c.kind, id, "", kFirst, "80"); }), "");
        EXPECT_EQ(snapshot(s), before);
    }
}

// Two desks write off the same bill at once: one settles it, the other is
// refused, and the till moves once.
TEST(WriteOffs, TwoDesksWritingOffOneBillSettleItOnce)
{
    struct Case {
        const char *label;
        WriteOffKind kind;
        const char *paidAfter;
        QString refusal;
    };
    // The expected sums show a single settlement: 500 - 50 = 450 and 500 + 80 = 580. Settling
    // twice would give 400 and 660. The signed bill is paid with 0, so there only the refusal and
    // the number of postings tell one payment from two.
    const Case cases[] = {
        {"bad debt", WriteOffKind::BadDebt, "450", "该业务单的呆账已核销!"},
        {"on account", WriteOffKind::OnAccount, "580", "该业务单的挂账已核销"},
        {"signed bill", WriteOffKind::SignedBill, "500", "该业务单的签单已核销"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        const qint64 id = addBill(s, {.order = 60001, .payment = "签单", .unit = "远航公司", .due = "500",
                                      .paid = "500", .badDebt = "50", .onAccount = "80"});
        // Each desk writes to its own element, so the two runs share no result. The array is read
        // only after both have ended.
        WriteOffResult results[2];
        const auto failure = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
            // The signed bill is paid up already, so any payment marks it.
            results[desk] = writeOff(session, c.kind, id, QString("desk %1").arg(desk), kFirst, "0");
        });
        // The slower desk must get an ordinary refusal. A lock or conflict error surfacing from
        // its session would fail here.
        ASSERT_EQ(failure[0], "");
        ASSERT_EQ(failure[1], "");
        int done = 0;
        for (const WriteOffResult &r : results) {
            if (r.outcome == Outcome::Done)
                ++done;
            else
                EXPECT_EQ(r.message, c.refusal);
        }
        EXPECT_EQ(done, 1);
        EXPECT_EQ(billState(s, id, c.kind).paid, money(c.paidAfter));
        EXPECT_EQ(TillPostingsAfterOpening(s).size(), 1u);
    }
}

// Desk A's adjustment of the settled room fee takes the open amount to 0
// and holds the bill while desk B writes it off: B, reading the bill under
// its lock, finds nothing to write off, marks nothing and posts nothing.
TEST(WriteOffs, AnAmountAnAdjustmentTookToZeroMeanwhileIsRefused)
{
    struct Case {
        const char *label;
        WriteOffKind kind;
        Bill bill;
        const char *adjustment;
        QString refusal;
    };
    // The adjustments cancel the open amounts: a fee raised by 50 uses up the 550 - 500 paid too
    // much, and one lowered by 80 removes the 500 - 420 still missing. The paid sum stays as it
    // was, which is checked at the end.
    const Case cases[] = {
        {"bad debt", WriteOffKind::BadDebt, {.order = 101, .due = "500", .paid = "550", .badDebt = "50"}, "50",
         "该业务单的呆账金额已为0,没有可核销的呆账!"},
        {"on account", WriteOffKind::OnAccount, {.order = 101, .due = "500", .paid = "420", .onAccount = "80"}, "-80",
         "该业务单的挂账金额已为0,没有可核销的挂账!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        OpenTill(s);
        // The room line and the bill share order number 101, which ties the adjusted charge to the
        // bill whose open amount it changes.
        const qint64 line = AddSettledRoomLine(s, c.bill.order);
        const qint64 id = addBill(s, c.bill);

        auto deskA = db.openSession();
        // Keeps desk A's changes in an open transaction after the adjustment returns, so the bill
        // stays locked. It is held by pointer because the helper below has to end it while desk B
        // is waiting; ending it here would let B run without meeting the lock.
        auto adjustment = std::make_unique<UnitOfWork>(*deskA);
        ASSERT_EQ(AdjustSettledCharge(*deskA, line, SettledCharge::RoomFee, money(c.adjustment), "客人投诉", kFirst)
                      .outcome,
                  AdjustmentResult::Outcome::Done);
        WriteOffResult result;
        const OtherDeskRun deskB = RunOtherDeskWhileHeld(
            db, adjustment, [&](DbSession &session) { result = writeOff(session, c.kind, id, "", kSecond); });
        // The result is filled in on desk B, so it means something only once B has finished. That
        // B waited proves that it met the lock and did not simply run after the adjustment.
        ASSERT_TRUE(deskB.finished);
        EXPECT_TRUE(deskB.waited);
        EXPECT_EQ(deskB.error, "");

        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(result.message, c.refusal);
        EXPECT_FALSE(result.markedDone);
        const BillState b = billState(s, id, c.kind);
        EXPECT_EQ(b.mark, "  ?");
        EXPECT_EQ(b.date + b.time + b.operatorName, "");
        EXPECT_EQ(b.paid, money(c.bill.paid));
        // The till stays untouched by both desks: the refused write-off posts nothing, and neither
        // does the adjustment.
        EXPECT_TRUE(TillPostingsAfterOpening(s).empty());
    }
}

TEST(WriteOffs, ListsTheBillsOfEachKind)
{
    TestDatabase db;
    DbSession &s = db.session();
    // Added out of order: the lists sort by 业务单编号.
    addBill(s, {.order = 7, .badDebt = "50"});
    // Has both kinds of amount open, so it belongs in the bad debt list and in the on account
    // list. Order 1, with neither, must appear in none.
    addBill(s, {.order = 3, .badDebt = "20", .onAccount = "30"});
    addBill(s, {.order = 5, .onAccount = "80"});
    addBill(s, {.order = 1});
    addBill(s, {.order = 9, .payment = "签单", .unit = "远航公司"});
    addBill(s, {.order = 8, .payment = "签单", .unit = "O'Neil & 子"});
    addBill(s, {.order = 2, .payment = "签单", .unit = "远航公司"});
    // Names a unit but was paid in cash. It must stay out of the signed bills, so the payment
    // method decides and not the unit.
    addBill(s, {.order = 4, .payment = "现金", .unit = "远航公司"});
    for (const auto &[order, column] : std::vector<std::pair<int, QString>>{{7, "呆账核销"}, {5, "挂账核销"}, {2, "签单核销"}}) {
        Table t(s, "ywdzk");
        // Narrows the table to one bill, so that moving to the first row picks the one to mark.
        t.setFilter(Filter::equals("业务单编号", order));
        t.open();
        t.first();
        t.edit();
        t.set(column, WriteOffMark::kDone);
        t.post();
    }

    struct Case {
        const char *label;
        BillFilter filter;
        QList<qint64> orders;
    };
    // An empty unit means no restriction by unit. The name O'Neil & 子 holds a quote that would end
    // a text literal early if it were pasted into the query as it stands.
    const Case cases[] = {
        {"all bad debts", {WriteOffKind::BadDebt, BillFilter::All, {}}, {3, 7}},
        {"open bad debts", {WriteOffKind::BadDebt, BillFilter::Open, {}}, {3}},
        {"bad debts written off", {WriteOffKind::BadDebt, BillFilter::Done, {}}, {7}},
        {"all on account", {WriteOffKind::OnAccount, BillFilter::All, {}}, {3, 5}},
        {"open on account", {WriteOffKind::OnAccount, BillFilter::Open, {}}, {3}},
        {"all signed bills", {WriteOffKind::SignedBill, BillFilter::All, {}}, {2, 8, 9}},
        {"one unit's signed bills", {WriteOffKind::SignedBill, BillFilter::All, "远航公司"}, {2, 9}},
        {"one unit's open signed bills", {WriteOffKind::SignedBill, BillFilter::Open, "远航公司"}, {9}},
        {"a unit with a quote", {WriteOffKind::SignedBill, BillFilter::All, "O'Neil & 子"}, {8}},
        {"signed bills written off", {WriteOffKind::SignedBill, BillFilter::Done, {}}, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Table t = ListWriteOffBills(s, c.filter);
        QList<qint64> orders;
        // Collected in the order the table delivers, so the comparison also checks the sorting:
        // the signed bills were added as 9, 8, 2 and must come back as 2, 8, 9.
        for (t.first(); !t.atEnd(); t.next())
            orders << t.integer("业务单编号");
        EXPECT_EQ(orders, c.orders);
    }
}

// The date queries mark only bills of the form's kind, by settlement or by
// write-off date.
TEST(WriteOffs, DateQueriesKeepToTheKind)
{
    TestDatabase db;
    DbSession &s = db.session();
    OpenTill(s);
    const qint64 a = addBill(s, {.order = 11, .due = "100", .paid = "150", .badDebt = "50"});
    addBill(s, {.order = 12, .due = "100", .paid = "20", .onAccount = "80"});
    addBill(s, {.order = 13, .due = "100", .paid = "100"});
    // Gives order 11 the write-off date 2026-3-5, four days after its settlement, so the two date
    // columns can be told apart. Order 12 is left open and has no write-off date at all.
    WriteOffBadDebt(s, a, "", kFirst);

    struct Case {
        const char *label;
        WriteOffKind kind;
        bool byWriteOffDate;
        QDate from, to;
        QList<qint64> orders;
    };
    // The flag chooses the date column. Order 11 is still found by its settlement day after being
    // written off, and the span ending on 4 March stops one day short of its write-off. Order 13
    // has no open amount of either kind and is never expected, though it was settled on the same
    // day.
    const Case cases[] = {
        {"bad debts by settlement", WriteOffKind::BadDebt, false, QDate(2026, 3, 1), QDate(2026, 3, 1), {11}},
        {"on account by settlement", WriteOffKind::OnAccount, false, QDate(2026, 3, 1), QDate(2026, 3, 1), {12}},
        {"bad debts by write-off date", WriteOffKind::BadDebt, true, QDate(2026, 3, 5), QDate(2026, 3, 5), {11}},
        {"before the write-off", WriteOffKind::BadDebt, true, QDate(2026, 3, 1), QDate(2026, 3, 4), {}},
        {"on account never written off", WriteOffKind::OnAccount, true, QDate(2026, 1, 1), QDate(2026, 12, 31), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        MarkedRows marked = MarkRowsInDateRange(s, WriteOffBillQuery(c.kind, c.byWriteOffDate), c.from, c.to);
        QList<qint64> orders;
        // Walks over the rows the query hands back, so a bill of another kind or day among them
        // would fail the comparison.
        for (marked.rows.first(); !marked.rows.atEnd(); marked.rows.next())
            orders << marked.rows.integer("业务单编号");
        EXPECT_EQ(orders, c.orders);
    }
}
