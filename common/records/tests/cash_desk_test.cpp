/*
 * Exercises the cash balance, shift handover and hand-in to a manager against a test database,
 * checking both the returned result and the rows left in the tables. A typical test seeds
 * operators and an opening posting, reads the balance as the form would show it, calls the
 * operation, then reads the ledger dqxjk and the log tables jjb or jkjl back. GoogleTest builds a
 * new fixture, and so a new database, for each test, but the cases looped over inside one test
 * share it. Loops therefore either empty the tables per case or rely on refusals leaving them
 * unchanged.
 */
#include "common/records/cash_desk.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/security/operator_password.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

namespace {

// The caption is longer than the eight characters a row keeps.
const CashStamp kStamp{QStringLiteral("2026-12-17"), QStringLiteral("9:30:00"),
                       QStringLiteral("王小二今天在总台当班    ")};
// The first eight characters of the caption in kStamp; the trailing blanks and 当班 fall off.
// Handover and hand-in are both expected to write this cut form to the ledger and to their own
// log.
const QString kStampedOperator = QStringLiteral("王小二今天在总台");

// One row of dqxjk read back. For a consistent row, before plus movement gives after, for example
// 1500 and -1000 give 500; money leaving the till has a negative movement.
struct LedgerRow {
    QString kind;
    Amount before;
    Amount movement;
    Amount after;
    QString operatorStamp;
};

// Holds the database and the shortcuts the tests share. The helpers work through the database's
// main session, except post, which takes the session so that a test can play a second desk.
class CashDeskTest : public ::testing::Test {
protected:
    // storedPassword goes into the row exactly as given, so the caller decides between a hash and
    // clear text. grantedFlag counts from 1; 0 leaves the flag columns out of the row altogether.
    void addOperator(const QString &user, const QString &name, const QString &storedPassword, const QString &role,
                     int grantedFlag = 0)
    {
        RowValues row{{QStringLiteral("用户名"), user},
                      {QStringLiteral("姓名"), name},
                      {QStringLiteral("密码"), storedPassword},
                      {QStringLiteral("权限"), role}};
        // Skipping the column for 0 matters because FlagColumn is asked for a numbered right, and
        // 0 here means that no right is granted.
        if (grantedFlag > 0)
            row.push_back({OperatorRoles::FlagColumn(grantedFlag), true});
        AddRow(db.session(), QStringLiteral("czyglk"), row);
    }
    // Covers the roles the rules tell apart: boss, root and old may receive a hand-in, op and
    // waiter may not. boss holds right 7 and op right 3, so a handover test can see whose rights
    // came back.
    void addStaff()
    {
        addOperator("boss", "李经理", HashOperatorPassword("boss-pw"), OperatorRoles::kManager, 7);
        addOperator("root", "赵系统", HashOperatorPassword("root-pw"), OperatorRoles::kSystemAdmin);
        addOperator("op", "钱操作", HashOperatorPassword("op-pw"), OperatorRoles::kOperator, 3);
        addOperator("waiter", "孙服务", HashOperatorPassword("waiter-pw"), OperatorRoles::kWaiter);
        // Stored before hashing came in: still matches, hashed once used.
        addOperator("old", "周老账", "old-pw", OperatorRoles::kManager);
    }
    // Gives the ledger an opening amount under the kind for check-ins. A negative amount lowers
    // the balance, as the first test uses.
    void post(DbSession &session, Amount amount)
    {
        PostCashEntry(session, FrontDeskCashLedger(), CashKind::kCheckIn, amount, std::nullopt, kStamp);
    }
    // Sorted by ID, so that back() is the row posted last; the tests depend on that to look at the
    // row an operation has just added.
    std::vector<LedgerRow> ledgerRows()
    {
        Table t(db.session(), QStringLiteral("dqxjk"));
        t.setSort({{QStringLiteral("ID"), true}});
        t.open();
        std::vector<LedgerRow> rows;
        for (t.first(); !t.atEnd(); t.next())
            rows.push_back({t.text("类别"), t.amount("原现金数"), t.amount("收支现金数"), t.amount("当前现金"),
                            t.text("操作员")});
        return rows;
    }
    // A text picture of the four tables an operation could touch, the operators included, because
    // a matching password may be rehashed. Each table's name comes before its rows, so equal lists
    // mean the same rows in the same tables. Take one picture before the call and one after, and
    // compare.
    QStringList everyTable()
    {
        QStringList all;
        for (const char *table : {"jjb", "jkjl", "dqxjk", "czyglk"})
            all << QString::fromLatin1(table) << TableRowsAsText(db.session(), QString::fromLatin1(table));
        return all;
    }
    // Reads the column as it is stored, so a test can tell clear text from a hash. The user must
    // exist, since no check is made for an empty result.
    QString storedPassword(const QString &user)
    {
        Table t(db.session(), QStringLiteral("czyglk"));
        t.setFilter(Filter::equals(QStringLiteral("用户名"), user));
        t.open();
        return t.text(QStringLiteral("密码"));
    }
    // shown is the balance the form displayed earlier, not one read here. Passing an outdated
    // figure is how a test brings about BalanceChanged.
    HandoverResult handOver(const QString &user, const QString &password, Amount shown)
    {
        return HandOverShift(db.session(), FrontDeskCashLedger(), QStringLiteral("jjb"), user, password, shown,
                             QStringLiteral("正常!"), kStamp);
    }
    // amount is the positive sum handed in; the ledger is expected to hold it with the sign turned
    // round.
    HandInResult handIn(const QString &user, const QString &password, Amount amount)
    {
        return HandInPayment(db.session(), FrontDeskCashLedger(), QStringLiteral("jkjl"), user, password, amount,
                             QStringLiteral("月中缴款"), kStamp);
    }

    TestDatabase db;
};

// For whole amounts. Sums with cents go through Amount::parse on text, so that no binary
// floating-point value comes into the expected figures.
Amount yuan(int whole)
{
    return Amount::fromInt(whole);
}

} // namespace

TEST_F(CashDeskTest, BalanceIsTheLastRowsAndZeroOnAnEmptyLedger)
{
    // With no row to read, the balance must be zero and not an error: a new desk starts this way.
    EXPECT_EQ(CashBalance(db.session(), FrontDeskCashLedger()), Amount());
    post(db.session(), yuan(1500));
    // 1500 and then -20.5 leave 1479.5, the running total of the last row. Reading the first row
    // would give 1500, and the last movement -20.5.
    post(db.session(), Amount::parse("-20.5").value());
    EXPECT_EQ(CashBalance(db.session(), FrontDeskCashLedger()), Amount::parse("1479.5").value());
}

TEST_F(CashDeskTest, RefusedHandoverWritesNothing)
{
    addStaff();
    post(db.session(), yuan(1500));
    // meanwhile is an empty function for cases without a second desk; calling an empty
    // std::function throws, so the loop tests it first.
    struct Case {
        const char *label;
        QString user;
        QString password;
        std::function<void()> meanwhile;   // another desk, between show and take-over
        HandoverResult::Outcome outcome;
        QString message;
    };
    // The password cases differ from a good login by one thing: another user's password, other
    // letter case in the user name, or one trailing blank. The blank shows that clear passwords
    // are compared untrimmed. The 1700 in the last case is the opening 1500 plus 200 from the
    // other desk, which holds because that posting runs once.
    const std::vector<Case> cases{
        {"unknown user", "nobody", "x", {}, HandoverResult::Outcome::NoSuchUser, CashDeskMessage::kNoSuchUser},
        {"wrong password", "op", "boss-pw", {}, HandoverResult::Outcome::WrongPassword,
         CashDeskMessage::kWrongPassword},
        {"user names match exactly", "OP", "op-pw", {}, HandoverResult::Outcome::NoSuchUser,
         CashDeskMessage::kNoSuchUser},
        {"clear password mistyped", "old", "old-pw ", {}, HandoverResult::Outcome::WrongPassword,
         CashDeskMessage::kWrongPassword},
        {"posting from another desk", "op", "op-pw",
         [&] {
             // A session of its own makes the posting come from outside the one that hands over.
             // It ends with the lambda, before the handover starts.
             auto other = db.openSession();
             post(*other, yuan(200));
         },
         HandoverResult::Outcome::BalanceChanged, CashDeskMessage::kBalanceChanged + "1700"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Must be read before meanwhile runs. Read afterwards, it would already hold the 200 and
        // the handover would go through.
        const Amount shown = CashBalance(db.session(), FrontDeskCashLedger());
        if (c.meanwhile)
            c.meanwhile();
        // Taken after the other desk's posting, so that this legitimate new row does not count as
        // something the refused handover wrote.
        const QStringList before = everyTable();
        const HandoverResult result = handOver(c.user, c.password, shown);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(everyTable(), before);
        // The new balance comes back as a value as well as inside the message, so the form can
        // show 1700 without reading the ledger again.
        if (c.outcome == HandoverResult::Outcome::BalanceChanged) {
            EXPECT_EQ(result.balance, yuan(1700));
        }
    }
}

TEST_F(CashDeskTest, HandoverRecordsTheRowAndAZeroMovement)
{
    addStaff();
    struct Case {
        const char *label;
        Amount posted;   // before the form shows (nothing: an empty ledger)
        QString user;
        QString password;
        QString name;
        QString role;
        int flag;        // one of the incoming operator's rights
    };
    // The three cases cover an incoming operator without manager's role, a ledger without any row,
    // and an amount with cents that must come through unrounded.
    const std::vector<Case> cases{
        {"to an operator", yuan(1500), "op", "op-pw", "钱操作", OperatorRoles::kOperator, 3},
        {"empty ledger", Amount(), "boss", "boss-pw", "李经理", OperatorRoles::kManager, 7},
        {"cents handed over", Amount::parse("88.25").value(), "boss", "boss-pw", "李经理", OperatorRoles::kManager, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one database. Without emptying both tables, the previous case's balance
        // would carry over and log.count() would no longer be 1.
        db.session().exec("DELETE FROM \"dqxjk\"");
        db.session().exec("DELETE FROM \"jjb\"");
        // A zero posting would still add a row, and the case named for an empty ledger would not
        // test one.
        if (c.posted != Amount())
            post(db.session(), c.posted);
        const Amount shown = CashBalance(db.session(), FrontDeskCashLedger());
        // 0 for the empty ledger and 1 otherwise. The handover must add exactly one row in both
        // situations, so the count afterwards is 1 or 2.
        const std::size_t rowsBefore = ledgerRows().size();

        const HandoverResult result = handOver(c.user, c.password, shown);
        ASSERT_EQ(result.outcome, HandoverResult::Outcome::Done) << result.message.toStdString();
        EXPECT_EQ(result.message, CashDeskMessage::kHandedOver + c.name);
        EXPECT_EQ(result.balance, c.posted);
        EXPECT_EQ(result.incoming.userName, c.user);
        EXPECT_EQ(result.incoming.name, c.name);
        EXPECT_EQ(result.incoming.role, c.role);
        // Rights are numbered from 1 but the array from 0: right 3 sits at index 2. Together with
        // the count below, this shows that the granted right is set and no other one is.
        EXPECT_TRUE(result.incoming.flags[c.flag - 1]);
        EXPECT_EQ(std::count(result.incoming.flags.begin(), result.incoming.flags.end(), true), 1);

        Table log(db.session(), QStringLiteral("jjb"));
        log.open();
        ASSERT_EQ(log.count(), 1);
        EXPECT_EQ(log.text("交接班日期"), kStamp.date);
        EXPECT_EQ(log.text("交接班时间"), kStamp.time);
        // The outgoing operator comes from the stamp's caption and is cut to eight characters,
        // while the incoming one is the name from the operator's own row.
        EXPECT_EQ(log.text("交班人员"), kStampedOperator);
        EXPECT_EQ(log.text("接班人员"), c.name);
        // The amount due and the amount paid over are the same figure, because a handover goes
        // through only for the balance that was shown.
        EXPECT_EQ(log.amount("应交现金数"), c.posted);
        EXPECT_EQ(log.amount("实交现金数"), c.posted);
        EXPECT_EQ(log.text("交接班备注"), "正常!");
        // The card count has to stay null rather than 0, so a reader can tell that no figure was
        // recorded.
        EXPECT_TRUE(log.value("应交卡数").isNull());

        const std::vector<LedgerRow> rows = ledgerRows();
        ASSERT_EQ(rows.size(), rowsBefore + 1);
        const LedgerRow &handover = rows.back();
        EXPECT_EQ(handover.kind, CashKind::kHandover);
        EXPECT_EQ(handover.before, c.posted);
        // A handover moves no money: the row marks the change of shift with before and after
        // equal, so the balance read from the last row stays right.
        EXPECT_EQ(handover.movement, Amount());
        EXPECT_EQ(handover.after, c.posted);
        EXPECT_EQ(handover.operatorStamp, kStampedOperator);
    }
}

TEST_F(CashDeskTest, PostingAfterARefusedHandoverStaysInTheBalance)
{
    addStaff();
    post(db.session(), yuan(1500));
    const Amount shown = CashBalance(db.session(), FrontDeskCashLedger());
    // The temporary session lives until the end of this statement, so the other desk has finished
    // and closed before the handover is tried.
    post(*db.openSession(), yuan(200));

    const HandoverResult refused = handOver("op", "op-pw", shown);
    ASSERT_EQ(refused.outcome, HandoverResult::Outcome::BalanceChanged);
    // Taking over the figure the form now shows hands the posting over too.
    const HandoverResult done = handOver("op", "op-pw", refused.balance);
    ASSERT_EQ(done.outcome, HandoverResult::Outcome::Done);
    // The zero movement carries 1500 + 200 on. Had the handover written the outdated 1500 as its
    // balance, the other desk's 200 would have vanished from the till.
    EXPECT_EQ(ledgerRows().back().after, yuan(1700));
    EXPECT_EQ(CashBalance(db.session(), FrontDeskCashLedger()), yuan(1700));
}

TEST_F(CashDeskTest, HandInTakesTheAmountOutOfTheTill)
{
    addStaff();
    struct Case {
        const char *label;
        QString receiver;
        QString password;
        QString receiverName;
    };
    // Both roles that may receive money appear, and a manager whose password is still clear text,
    // to show that the stored form makes no difference to the result.
    const std::vector<Case> cases{
        {"to a manager", "boss", "boss-pw", "李经理"},
        {"to a system administrator", "root", "root-pw", "赵系统"},
        {"to a manager with a clear password", "old", "old-pw", "周老账"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        db.session().exec("DELETE FROM \"dqxjk\"");
        db.session().exec("DELETE FROM \"jkjl\"");
        post(db.session(), yuan(1500));

        const HandInResult result = handIn(c.receiver, c.password, yuan(1000));
        ASSERT_EQ(result.outcome, HandInResult::Outcome::Done) << result.message.toStdString();
        // The message ends in the balance left, 1500 - 1000 = 500, not in the amount handed in.
        EXPECT_EQ(result.message, CashDeskMessage::kHandedIn + "500");
        EXPECT_EQ(result.balance, yuan(500));

        const LedgerRow row = ledgerRows().back();
        EXPECT_EQ(row.kind, CashKind::kHandIn);
        EXPECT_EQ(row.before, yuan(1500));
        // The ledger records the hand-in as -1000, whereas the log row in jkjl keeps the positive
        // 1000. Code that sums either table has to know which sign it holds.
        EXPECT_EQ(row.movement, yuan(-1000));
        EXPECT_EQ(row.after, yuan(500));
        EXPECT_EQ(row.operatorStamp, kStampedOperator);

        Table log(db.session(), QStringLiteral("jkjl"));
        log.open();
        ASSERT_EQ(log.count(), 1);
        EXPECT_EQ(log.text("缴款日期"), kStamp.date);
        EXPECT_EQ(log.text("缴款时间"), kStamp.time);
        EXPECT_EQ(log.text("交款人员"), kStampedOperator);
        EXPECT_EQ(log.text("收款人员"), c.receiverName);
        EXPECT_EQ(log.amount("缴款金额"), yuan(1000));
        EXPECT_EQ(log.text("备注"), "月中缴款");
        // As at login: a password that matched is kept hashed from now on.
        EXPECT_TRUE(IsHashedPassword(storedPassword(c.receiver)));
        // Checks that the new hash belongs to the same password; being in hashed form alone would
        // not prove that the receiver can still log in.
        EXPECT_TRUE(VerifyOperatorPassword(storedPassword(c.receiver), c.password));
    }
}

TEST_F(CashDeskTest, HandInKeepsCentsAndMayLeaveTheTillNegative)
{
    addStaff();
    post(db.session(), yuan(100));
    // 100 - 150.75 = -50.75. The balance sets no upper limit on a hand-in, so a till may go below
    // zero, and the message and the ledger both show the minus sign.
    const HandInResult result = handIn("boss", "boss-pw", Amount::parse("150.75").value());
    ASSERT_EQ(result.outcome, HandInResult::Outcome::Done);
    EXPECT_EQ(result.message, CashDeskMessage::kHandedIn + "-50.75");
    EXPECT_EQ(ledgerRows().back().after, Amount::parse("-50.75").value());
}

TEST_F(CashDeskTest, RefusedHandInWritesNothing)
{
    addStaff();
    post(db.session(), yuan(1500));
    struct Case {
        const char *label;
        QString receiver;
        QString password;
        Amount amount;
        HandInResult::Outcome outcome;
        QString message;
    };
    // The last three cases combine a bad receiver with a bad amount, which fixes the order of the
    // checks: whichever receiver check fails is reported before the amount is judged. Changing
    // that order changes the message the operator sees.
    const std::vector<Case> cases{
        {"receiver is an operator", "op", "op-pw", yuan(100), HandInResult::Outcome::NotManager,
         CashDeskMessage::kReceiverNotManager},
        {"receiver is a waiter", "waiter", "waiter-pw", yuan(100), HandInResult::Outcome::NotManager,
         CashDeskMessage::kReceiverNotManager},
        {"zero", "boss", "boss-pw", Amount(), HandInResult::Outcome::BadAmount, CashDeskMessage::kBadAmount},
        {"minus five", "boss", "boss-pw", yuan(-5), HandInResult::Outcome::BadAmount, CashDeskMessage::kBadAmount},
        {"unknown user", "nobody", "boss-pw", yuan(100), HandInResult::Outcome::NoSuchUser,
         CashDeskMessage::kNoSuchUser},
        {"wrong password", "boss", "op-pw", yuan(100), HandInResult::Outcome::WrongPassword,
         CashDeskMessage::kWrongPassword},
        {"empty password", "boss", "", yuan(100), HandInResult::Outcome::WrongPassword,
         CashDeskMessage::kWrongPassword},
        // The receiver comes first, whatever the amount.
        {"unknown user, amount 0", "nobody", "boss-pw", Amount(), HandInResult::Outcome::NoSuchUser,
         CashDeskMessage::kNoSuchUser},
        {"wrong password, amount 0", "boss", "op-pw", Amount(), HandInResult::Outcome::WrongPassword,
         CashDeskMessage::kWrongPassword},
        {"an operator, amount -5", "op", "op-pw", yuan(-5), HandInResult::Outcome::NotManager,
         CashDeskMessage::kReceiverNotManager},
    };
    // One picture serves all cases, since none of them may change anything. A row written by one
    // case would make the later cases fail too.
    const QStringList before = everyTable();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const HandInResult result = handIn(c.receiver, c.password, c.amount);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(everyTable(), before);
    }
}

// The amount typed: above 0 and within the largest amount.
TEST_F(CashDeskTest, HandInAmountWithinItsBounds)
{
    addStaff();
    struct Case {
        const char *label;
        const char *amount;
        const char *refusal;   // nullptr: handed in
    };
    // The refusals are spelled out here instead of taken from a shared constant, which also pins
    // their wording. 100000000 is 99999999.99 + 0.01, the smallest amount above the limit, so the
    // pair tests both sides of it.
    const std::vector<Case> cases{
        {"-1", "-1", "缴款金额必须大于0!"},
        {"0", "0", "缴款金额必须大于0!"},
        {"the largest amount", "99999999.99", nullptr},
        {"one fen beyond", "100000000", "缴款金额不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        db.session().exec("DELETE FROM \"dqxjk\"");
        db.session().exec("DELETE FROM \"jkjl\"");
        post(db.session(), yuan(1500));
        // Taken anew for each case, because the tables have just been emptied and given a new
        // opening posting.
        const QStringList before = everyTable();
        const Amount amount = Amount::parse(QString::fromUtf8(c.amount)).value();
        const HandInResult result = handIn("boss", "boss-pw", amount);
        if (c.refusal) {
            EXPECT_EQ(result.outcome, HandInResult::Outcome::BadAmount);
            EXPECT_EQ(result.message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(everyTable(), before);
        } else {
            EXPECT_EQ(result.outcome, HandInResult::Outcome::Done) << result.message.toStdString();
            // For the largest amount this is 1500 - 99999999.99 = -99998499.99: the limit applies
            // to the amount typed, not to the balance that results.
            EXPECT_EQ(ledgerRows().back().after, yuan(1500) - amount);
        }
    }
}

TEST_F(CashDeskTest, RefusedReceiverKeepsAClearPassword)
{
    // A refusal writes nothing, not even the password's hash.
    addOperator("oldop", "吴旧员", "oldop-pw", OperatorRoles::kOperator);
    post(db.session(), yuan(1500));
    // The password itself matches, so the role is what refuses the receiver. Rehashing as soon as
    // the password matched would change the row despite the refusal, which the next check would
    // catch.
    EXPECT_EQ(handIn("oldop", "oldop-pw", yuan(100)).outcome, HandInResult::Outcome::NotManager);
    EXPECT_EQ(storedPassword("oldop"), "oldop-pw");
}

TEST_F(CashDeskTest, FailedLedgerPostingLeavesEveryTableAsBefore)
{
    addStaff();
    post(db.session(), yuan(1500));
    // Set after the opening posting, which is itself an INSERT into dqxjk and would otherwise
    // fail.
    FailEvery(db, QStringLiteral("dqxjk"), QStringLiteral("INSERT"));
    const QStringList before = everyTable();
    struct Case {
        const char *label;
        std::function<void()> step;
    };
    // Both steps use old, whose clear password a successful call replaces with a hash. The failure
    // must therefore leave the operator row as it was, along with the log and the ledger.
    const std::vector<Case> cases{
        {"handover", [&] { handOver("old", "old-pw", yuan(1500)); }},
        {"hand-in", [&] { handIn("old", "old-pw", yuan(1000)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The database error has to reach the caller as an exception and is not turned into a
        // refusal; the unchanged tables then show that nothing was kept halfway.
        EXPECT_THROW(c.step(), DbError);
        EXPECT_EQ(everyTable(), before);
        EXPECT_EQ(storedPassword("old"), "old-pw");
    }
}

TEST_F(CashDeskTest, RefusalsDoNotWaitForAnotherDesksPosting)
{
    addStaff();
    post(db.session(), yuan(1500));
    // Another desk is in the middle of a posting: it holds the ledger, and
    // on SQLite the database's write lock.
    auto other = db.openSession();
    // Stays open until the test ends, so every case below runs while the other desk holds its
    // lock. It is declared after its session and is therefore destroyed before it.
    UnitOfWork otherWork(*other);
    LockOrder(*other).cashLedger(QStringLiteral("dqxjk"));
    struct Case {
        const char *label;
        std::function<QString()> step;
        QString message;
    };
    // These refusals depend on the operator's row alone, so they must be decided before the ledger
    // is locked. Taking the lock first would make a mistyped password wait for the other desk.
    const std::vector<Case> cases{
        {"handover, unknown user", [&] { return handOver("nobody", "x", yuan(1500)).message; },
         CashDeskMessage::kNoSuchUser},
        {"handover, wrong password", [&] { return handOver("op", "boss-pw", yuan(1500)).message; },
         CashDeskMessage::kWrongPassword},
        {"hand-in, wrong password", [&] { return handIn("boss", "op-pw", yuan(100)).message; },
         CashDeskMessage::kWrongPassword},
        {"hand-in, receiver not a manager", [&] { return handIn("op", "op-pw", yuan(100)).message; },
         CashDeskMessage::kReceiverNotManager},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QString message;
        // The assignment sits inside the macro so that the text survives for the next check, and a
        // lock error is reported under this case's label instead of ending the loop.
        EXPECT_NO_THROW(message = c.step());
        EXPECT_EQ(message, c.message);
    }
}
