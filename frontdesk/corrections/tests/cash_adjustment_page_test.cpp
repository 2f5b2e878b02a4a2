/*
 * Drives the front desk's cash adjustment form as a user would, by filling in the amount and
 * reason and clicking the button, then checks the message, the balance on the form and the
 * database rows. A successful adjustment writes to two tables, the cash ledger dqxjk and the log
 * sjtzjl, while a refused or failed one must leave both untouched. The other tests cover reset, a
 * connection lost at commit and the refresh timer, with a second database session acting as
 * another desk. Expected balances are the sum of the postings made so far.
 */
#include "frontdesk/corrections/cash_adjustment_page.h"

#include "common/db/table.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "frontdesk/corrections/settled_adjustments.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The text must be a valid amount, because the parse result is dereferenced unchecked.
Amount money(const char *text)
{
    return *Amount::parse(QString::fromUtf8(text));
}

// One day before the 2026-12-17 that the log is expected to carry for the page's own adjustments.
const CashStamp kEarlier{QStringLiteral("2026-12-16"), QStringLiteral("8:00:00"), QStringLiteral("李四")};

class CashAdjustmentPageTest : public ::testing::Test, public DeskFormContext {
protected:
    // The base class is built before this member and destroyed after it, so the session and
    // context outlive the page that uses them.
    CashAdjustmentPage page{db.session(), context};

    void post(DbSession &session, const char *amount)
    {
        PostCashEntry(session, FrontDeskCashLedger(), CashKind::kCheckIn, money(amount), 1, kEarlier);
    }

    // The "--" between the two tables marks where the ledger ends, so a row missing from one
    // cannot be hidden by a row added to the other.
    QStringList written()
    {
        return TableRowsAsText(db.session(), QStringLiteral("dqxjk")) + QStringList{QStringLiteral("--")}
               + TableRowsAsText(db.session(), QStringLiteral("sjtzjl"));
    }

    void clickAdjust()
    {
        auto *button = page.findChild<QPushButton *>(QStringLiteral("AdjustButton"));
        // A failed ASSERT leaves this helper and not the calling test; here it keeps the null
        // button from being used below.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("  调   整   "));
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

// The amount typed reaches the log and the till, and the balance shown
// follows at once.
TEST_F(CashAdjustmentPageTest, AdjustingPostsTheLogAndTheLedgerAndShowsTheBalance)
{
    struct Case {
        const char *name;
        const char *opening;   // nullptr: an empty ledger
        int amount;
        const char *balance;
    };
    const Case cases[] = {
        {"lowered by 30", "1000", -30, "970"},
        {"raised on a till with cents", "100.5", 45, "145.5"},
        {"the first posting of an empty ledger", nullptr, 25, "25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one page, so both tables are emptied to give the case
        // its own opening balance and a log that must end with exactly one row.
        db.session().exec(QStringLiteral("DELETE FROM dqxjk"));
        db.session().exec(QStringLiteral("DELETE FROM sjtzjl"));
        messages.shown.clear();
        if (c.opening)
            post(db.session(), c.opening);
        // The opening was posted behind the page's back, so the page has to read the till again
        // before its label can be checked.
        page.reset();
        EXPECT_EQ(page.balanceLabel()->text(), c.opening ? QString::fromUtf8(c.opening) : QStringLiteral("0"));

        page.amountBox()->setValue(c.amount);
        page.reasonEdit()->setText(QStringLiteral("开业时前台备用金"));
        clickAdjust();

        EXPECT_EQ(messages.shown, QStringList{QStringLiteral("前台现金量已成功调整！")});
        EXPECT_EQ(page.balanceLabel()->text(), QString::fromUtf8(c.balance));
        // A second click must not post the same money again; the reason stays.
        EXPECT_EQ(page.amountBox()->value(), 0);
        EXPECT_EQ(page.reasonEdit()->text(), QStringLiteral("开业时前台备用金"));
        // The adjustment is the newest posting, so it is last whether or not an opening row
        // precedes it. For the first case the rows are 1000 and then -30, with 970 after it.
        const std::vector<TillPosting> rows = TillPostings(db.session());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().kind, QStringLiteral("现金调整"));
        EXPECT_EQ(rows.back().movement, Amount::fromInt(c.amount));
        EXPECT_EQ(rows.back().after, money(c.balance));
        EXPECT_EQ(rows.back().order, 0);

        Table log(db.session(), QStringLiteral("sjtzjl"));
        log.open();
        ASSERT_EQ(log.count(), 1);
        log.first();
        EXPECT_EQ(log.integer(QStringLiteral("业务单编号")), 0);
        EXPECT_EQ(log.text(QStringLiteral("调整项目")), QStringLiteral("现金调整"));
        EXPECT_EQ(log.amount(QStringLiteral("调整金额")), Amount::fromInt(c.amount));
        EXPECT_EQ(log.text(QStringLiteral("调整备注")), QStringLiteral("开业时前台备用金"));
        EXPECT_EQ(log.text(QStringLiteral("调整日期")), QStringLiteral("2026-12-17"));
        EXPECT_EQ(log.text(QStringLiteral("操作员")), QStringLiteral("前台操作员甲乙丙"));
    }
}

// A refusal or a failed write leaves the log and the till as they were and
// the balance shown as it was.
TEST_F(CashAdjustmentPageTest, RefusedOrFailedAdjustmentWritesNothing)
{
    post(db.session(), "1000");
    struct Case {
        const char *name;
        const char *reason;
        bool failInsert;
        QString message;
        int amount = -30;
    };
    const Case cases[] = {
        {"no reason", "", false, AdjustmentMessage::kReasonMissing},
        {"a reason of blanks", "   ", false, AdjustmentMessage::kReasonMissing},
        // The box takes more than an amount may be.
        {"beyond the largest amount", "盘点差额", false, QStringLiteral("现金调整金额不能大于99999999.99!"),
         100000000},
        {"the ledger refuses the row", "盘点差额", true,
         QStringLiteral("数据有错,调整失败,请检查所进行的操作是否有误并重新选择数据调整!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The forced failure is not lifted again, so the case that uses it has to stay last in the
        // table. The opening 1000 was posted before the loop for the same reason.
        if (c.failInsert)
            FailEvery(db, QStringLiteral("dqxjk"), QStringLiteral("INSERT"));
        messages.shown.clear();
        page.reset();
        const QStringList before = written();
        page.amountBox()->setValue(c.amount);
        page.reasonEdit()->setText(QString::fromUtf8(c.reason));
        clickAdjust();
        // Comparing the whole list also proves that a single message was shown.
        EXPECT_EQ(messages.shown, QStringList{c.message});
        EXPECT_EQ(written(), before);
        EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1000"));
        // A refusal keeps the typed amount so it can be corrected, unlike a success, which sets
        // the box back to 0.
        EXPECT_EQ(page.amountBox()->value(), c.amount);
    }
}

// The server may have saved the adjustment when the connection went at its
// commit: as after one, the amount is cleared, so one more click cannot
// post it again, and the till shows what the server holds.
TEST_F(CashAdjustmentPageTest, AConnectionLostAtCommitClearsTheAmountAndReadsTheTill)
{
    if (!LoseConnectionAtCommit(db, QStringLiteral("sjtzjl")))
        GTEST_SKIP() << "a server connection only";
    post(db.session(), "1000");
    page.reset();
    // The page still shows 1000 at this point. Ending at 1200 therefore proves a fresh read of the
    // ledger: a balance worked out on the form would be 970, and one left alone would be 1000.
    post(*db.openSession(), "200");   // another desk, after the page read the till
    page.amountBox()->setValue(-30);
    page.reasonEdit()->setText(QStringLiteral("盘点差额"));
    clickAdjust();
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_EQ(page.amountBox()->value(), 0);
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1200")) << "the server rolled it back";
}

TEST_F(CashAdjustmentPageTest, ResetClearsTheAmountAndReasonAndReadsTheBalance)
{
    post(db.session(), "1000");
    page.amountBox()->setValue(-30);
    page.reasonEdit()->setText(QStringLiteral("上次的备注"));
    page.reset();
    EXPECT_EQ(page.amountBox()->value(), 0);
    EXPECT_TRUE(page.reasonEdit()->text().isEmpty());
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1000"));
    // The box has to accept negative values, since money is taken out of the till by typing a
    // minus amount.
    EXPECT_LT(page.amountBox()->minimum(), 0);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// Another desk's postings show up while the form is shown, and no longer
// once it is hidden.
TEST_F(CashAdjustmentPageTest, TimerFollowsOtherDesksPostingsWhileRefreshing)
{
    post(db.session(), "1000");
    page.reset();
    std::unique_ptr<DbSession> otherDesk = db.openSession();

    post(*otherDesk, "200");
    page.setRefreshing(true);
    EXPECT_TRUE(page.isRefreshing());
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1200")) << "read when switched on";

    post(*otherDesk, "-50");
    // qWait runs the event loop, which the timer needs in order to fire. The extra 200 ms leave
    // room for the read after the interval has passed.
    QTest::qWait(CashAdjustmentPage::kRefreshMs + 200);
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1150"));

    page.setRefreshing(false);
    EXPECT_FALSE(page.isRefreshing());
    post(*otherDesk, "30");
    QTest::qWait(CashAdjustmentPage::kRefreshMs + 200);
    // The ledger now stands at 1180, so a label still at 1150 shows that the timer has stopped
    // reading.
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1150"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A timer that cannot read keeps the last balance and shows nothing, then
// catches up once the ledger can be read again.
TEST_F(CashAdjustmentPageTest, FailedTimerReadsStayQuiet)
{
    post(db.session(), "1000");
    page.setRefreshing(true);
    // Renaming the ledger table makes the page's reads fail while its rows are kept for later.
    db.session().exec(QStringLiteral("ALTER TABLE dqxjk RENAME TO dqxjk_away"));
    // Waits past two intervals, so that a second failed read is covered as well as the first.
    QTest::qWait(2 * CashAdjustmentPage::kRefreshMs + 200);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1000"));

    db.session().exec(QStringLiteral("ALTER TABLE dqxjk_away RENAME TO dqxjk"));
    post(db.session(), "5");
    // Refreshing was not switched on again, so reaching 1005 shows that the failed reads did not
    // stop the timer.
    QTest::qWait(CashAdjustmentPage::kRefreshMs + 200);
    EXPECT_EQ(page.balanceLabel()->text(), QStringLiteral("1005"));
    page.setRefreshing(false);
}

} // namespace
