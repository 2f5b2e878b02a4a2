/*
 * Checks the reprint functions beneath the window, with a test database for the stored rows and a
 * Desk for the person. Preparing an order reads its rows and ends as Ready, NotFound or Refused.
 * Only a ready one goes on to the question, then, for a signed bill, to the request to load the
 * sheets, then to the print and last to the row in bdyjlk. Desk supplies the callbacks for these
 * steps and lists them as they are called, so a test can compare the sequence with what was
 * logged.
 */
#include "frontdesk/queries/reprints.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

namespace {

// The operator differs from 退房员 and 开房员 in the stored rows, so a log row shows whose name was
// taken.
const CashStamp kStamp{QStringLiteral("2026-12-17"), QStringLiteral("9:30:00"), QStringLiteral("补打操作员甲乙丙丁")};

// Settled bills and check-in records as check-out and check-in store them.
class Reprints : public ::testing::Test {
protected:
    DbSession &s() { return db.session(); }

    // Lines placed 1, 2, … unless `places` says otherwise; each line its
    // own guest name, so the first by place can be told.
    void addBill(qint64 order, const QString &payment, int lines, const RowValues &more = {},
                 const std::vector<QVariant> &places = {})
    {
        // The first line is 客人1 in room 801, the second 客人2 in 802. With `lines` at 0 only the
        // ywdzk row is written. `places`, when given, needs an entry for each line, since at()
        // throws past its end.
        for (int i = 0; i < lines; ++i)
            AddRow(s(), "tfzk", {{"业务单编号", order}, {"客人姓名", QStringLiteral("客人%1").arg(i + 1)},
                                 {"付款方式", payment}, {"房间号", QString::number(800 + i + 1)}, {"开房价", "180"},
                                 {"计费方式", "天"}, {"在住时间", "1"}, {"房费", "180"}, {"应收款", "180"},
                                 {"打印位置", places.empty() ? QVariant(i + 1) : places.at(size_t(i))}});
        RowValues bill = {{"业务单编号", order}, {"付款方式", payment}, {"结算日期", "2026-12-16"},
                          {"结算时间", "11:00:00"}, {"结算操作员", "退房员"}, {"应收金额", 180 * lines},
                          {"合计预收款", 200 * lines}};
        // `more` may name a column that is already in the list, as the tests with an empty 合计预收款
        // do. Those tests count on the value given here taking effect over the usual one.
        bill.insert(bill.end(), more.begin(), more.end());
        AddRow(s(), "ywdzk", bill);
    }

    // The rooms of an order are numbered from 901 and share one guest, so the name in the question
    // does not depend on which row is read first.
    void addRecords(qint64 order, const QString &payment, int rooms, const QString &guest = QStringLiteral("李雷"))
    {
        for (int i = 0; i < rooms; ++i)
            AddRow(s(), "rzjl", {{"业务单编号", order}, {"客人姓名", guest}, {"付款方式", payment},
                                 {"预收款", "500"}, {"开房操作员", "开房员"}, {"开房日期", "2026-12-15"},
                                 {"开房时间", "14:00:00"}, {"所开房间号", QString::number(900 + i + 1)},
                                 {"房间类型", "标准间"}, {"开房价", "180"}, {"计费方式", "天"}, {"打印位置", i + 1}});
    }

    int logRows() { return s().scalar("SELECT COUNT(*) FROM bdyjlk").toInt(); }

    TestDatabase db;
};

// Records what the form would have done.
struct Desk {
    bool answer = true;
    bool printWorks = true;
    QStringList events;   // "ask:…", "tell:…", "print:N pages"
    // The callbacks hold a pointer to this Desk, so it must outlive them. The last step, the
    // stamp, is left empty; log rows are then expected to carry the stamp passed in the call.
    ReprintSteps steps()
    {
        return {[this](const QString &q) {
                    events << "ask:" + q;
                    return answer;
                },
                [this](const QString &m) { events << "tell:" + m; },
                [this](const TemplatePrint &pages, qint64 order) {
                    // Recorded whatever printWorks says, so a failed print still appears as an
                    // attempt.
                    events << QStringLiteral("print:%1 pages of %2").arg(pages.size()).arg(order);
                    return printWorks;
                },
                {}};
    }
};

} // namespace

TEST_F(Reprints, FindingTheOrderBeforeTheQuestion)
{
    addBill(30001, "现金", 3, {}, {3, 1, 2});   // 客人2 holds place 1
    addBill(30002, "现金", 0);                   // a bill row without room lines
    addBill(30003, "现金", 8);
    addBill(30004, "转账", 3);
    addBill(30005, "信用卡", 3, {}, {2, QVariant(), 1});   // 客人2 has no place: printed first
    addBill(30006, "现金", 1, {{"合计预收款", QVariant()}});
    // The signed bill prints no prepayment, so it needs none stored.
    addBill(30007, "签单", 1, {{"合计预收款", QVariant()}});
    // A sheet takes its guest from rzjl: order 30001 belongs to 韩梅梅 there and to 客人2 on the bill,
    // so the question shows which table was read.
    addRecords(30001, "现金", 2, "韩梅梅");
    addRecords(30003, "签单", 8);
    addRecords(30004, "转账", 1);
    using Outcome = PreparedReprint::Outcome;
    const struct {
        const char *name;
        ReprintDocument document;
        qint64 order;
        Outcome outcome;
        // Null and empty are different here. An empty text in a Ready row demands that there is no
        // message, while QString() turns the exact comparison off and has the words of `mentions`
        // looked up instead.
        QString message;   // null: a text naming `mentions`
        QString question;
        size_t pages = 1;   // when Ready
        QStringList mentions = {};
    } cases[] = {
        {"bill", ReprintDocument::Bill, 30001, Outcome::Ready, "",
         "是否确定补打印客人结账单?    业务单编号: 30001  客人姓名: 客人2"},
        {"bill with a line without a place", ReprintDocument::Bill, 30005, Outcome::Ready, "",
         "是否确定补打印客人结账单?    业务单编号: 30005  客人姓名: 客人2"},
        {"signed bill without a stored prepayment", ReprintDocument::Bill, 30007, Outcome::Ready, "",
         "是否确定补打印客人结账单?    业务单编号: 30007  客人姓名: 客人1", 3},
        {"bill without a stored prepayment", ReprintDocument::Bill, 30006, Outcome::Refused, QString(), "", 0,
         {"30006", "合计预收款"}},
        {"bill of another payment way", ReprintDocument::Bill, 30004, Outcome::Refused, QString(), "", 0,
         {"30004", "转账", "结账单"}},
        {"sheet of another payment way", ReprintDocument::CheckInSheet, 30004, Outcome::Refused, QString(), "", 0,
         {"30004", "转账", "入住单"}},
        {"bill not settled", ReprintDocument::Bill, 30009, Outcome::NotFound, ReprintMessage::kBillNotFound, ""},
        {"bill without room lines", ReprintDocument::Bill, 30002, Outcome::Refused, QString(), "", 0, {"30002"}},
        {"bill of eight rooms", ReprintDocument::Bill, 30003, Outcome::Refused, QString(), "", 0, {"30003"}},
        {"sheet", ReprintDocument::CheckInSheet, 30001, Outcome::Ready, "",
         "是否确定补打印客人入住单?    业务单编号: 30001  客人姓名: 韩梅梅"},
        {"sheet without records", ReprintDocument::CheckInSheet, 30002, Outcome::NotFound,
         ReprintMessage::kSheetNotFound, ""},
        {"sheet of eight rooms", ReprintDocument::CheckInSheet, 30003, Outcome::Refused, QString(), "", 0, {"30003"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PreparedReprint r = c.document == ReprintDocument::Bill ? PrepareBillReprint(s(), c.order, kStamp)
                                                                      : PrepareCheckInSheetReprint(s(), c.order, kStamp);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.message.isNull()) {
            for (const QString &mention : c.mentions)
                EXPECT_TRUE(r.message.contains(mention)) << qPrintable(r.message) << " names " << qPrintable(mention);
        } else {
            EXPECT_EQ(r.message, c.message);
        }
        if (c.outcome == Outcome::Ready) {
            EXPECT_EQ(ReprintQuestion(r), c.question);
            EXPECT_EQ(r.pages.size(), c.pages);
        } else {
            // An unknown or refused order must come back without pages, so that a caller has
            // nothing to print by mistake.
            EXPECT_TRUE(r.pages.empty());
        }
    }
    // Preparing only reads: even the ready orders leave no row in the log.
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Reprints, AskPrintThenLog)
{
    addBill(30001, "现金", 2);
    addBill(30002, "签单", 1, {{"实收金额", "0"}});
    addRecords(30001, "信用卡", 1);
    addRecords(30002, "签单", 1);
    const QString loadSheets = "tell:" + ReprintMessage::kLoadSignedSheets + "30002";
    using Outcome = ReprintResult::Outcome;
    const struct {
        const char *name;
        ReprintDocument document;
        qint64 order;
        bool answer;
        QStringList after;   // what follows the question
        Outcome outcome;
        int logged;
    } cases[] = {
        {"cash bill", ReprintDocument::Bill, 30001, true, {"print:1 pages of 30001"}, Outcome::Logged, 1},
        {"signed bill: the sheets first", ReprintDocument::Bill, 30002, true,
         {loadSheets, "print:3 pages of 30002"}, Outcome::Logged, 1},
        {"bill, answered No", ReprintDocument::Bill, 30001, false, {}, Outcome::Declined, 0},
        {"credit card sheet", ReprintDocument::CheckInSheet, 30001, true, {"print:1 pages of 30001"},
         Outcome::Logged, 1},
        // The check-in copies are new sheets: nothing to load.
        {"signed sheet", ReprintDocument::CheckInSheet, 30002, true, {"print:3 pages of 30002"}, Outcome::Logged, 1},
        {"sheet, answered No", ReprintDocument::CheckInSheet, 30002, false, {}, Outcome::Declined, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied so that each pass counts its own row, 1 or 0.
        s().exec("DELETE FROM bdyjlk");
        Desk desk;
        desk.answer = c.answer;
        const ReprintResult r = c.document == ReprintDocument::Bill
            ? ReprintBill(s(), c.order, "客人需要补打印", kStamp, desk.steps())
            : ReprintCheckInSheet(s(), c.order, "客人需要补打印", kStamp, desk.steps());
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, QString());
        // front() below needs at least one event, so an empty list ends the test here.
        ASSERT_FALSE(desk.events.isEmpty());
        EXPECT_TRUE(desk.events.front().startsWith("ask:")) << qPrintable(desk.events.front());
        // Comparing the whole rest also catches an extra step or a wrong order. After a No the
        // rest is empty: neither the notice about the sheets nor the print may follow.
        EXPECT_EQ(desk.events.mid(1), c.after);
        EXPECT_EQ(logRows(), c.logged);
    }
}

TEST_F(Reprints, NotFoundAndRefusedAskNothing)
{
    addBill(30002, "现金", 0);
    addBill(30003, "转账", 1);
    addBill(30004, "支票", 1, {{"合计预收款", QVariant()}});
    addRecords(30003, "转账", 1);
    const struct {
        const char *name;
        ReprintDocument document;
        qint64 order;
        ReprintResult::Outcome outcome;
    } cases[] = {
        {"bill not settled", ReprintDocument::Bill, 30009, ReprintResult::Outcome::NotFound},
        {"bill without room lines", ReprintDocument::Bill, 30002, ReprintResult::Outcome::Refused},
        {"bill of another payment way", ReprintDocument::Bill, 30003, ReprintResult::Outcome::Refused},
        {"bill without a stored prepayment", ReprintDocument::Bill, 30004, ReprintResult::Outcome::Refused},
        {"no check-in records", ReprintDocument::CheckInSheet, 30009, ReprintResult::Outcome::NotFound},
        {"sheet of another payment way", ReprintDocument::CheckInSheet, 30003, ReprintResult::Outcome::Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        const ReprintResult r = c.document == ReprintDocument::Bill
            ? ReprintBill(s(), c.order, "x", kStamp, desk.steps())
            : ReprintCheckInSheet(s(), c.order, "x", kStamp, desk.steps());
        EXPECT_EQ(r.outcome, c.outcome);
        // The reason comes back in `message` and is not sent through the tell step, as the empty
        // event list shows; presenting it is left to the caller.
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_TRUE(desk.events.isEmpty()) << qPrintable(desk.events.join('|'));
    }
    EXPECT_EQ(logRows(), 0);
}

// The bill is found, then reading its room lines fails: that is a failure
// the form shows as one, not the order refused with the driver's text.
TEST_F(Reprints, AFailedReadIsNotARefusal)
{
    addBill(30001, "现金", 2);
    // Reads of tfzk fail from here on, while the ywdzk row can still be found, so the error arises
    // midway through preparing.
    FailReadsOf(db, "tfzk");
    EXPECT_THROW(PrepareBillReprint(s(), 30001, kStamp), DbError);
    Desk desk;
    // The error has to pass through ReprintBill as well, before the question, and not be turned
    // into an outcome.
    EXPECT_THROW(ReprintBill(s(), 30001, "x", kStamp, desk.steps()), DbError);
    EXPECT_TRUE(desk.events.isEmpty()) << qPrintable(desk.events.join('|'));
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Reprints, LogRowsOnePerReprint)
{
    addBill(30001, "现金", 1);
    addRecords(30001, "现金", 1);
    Desk desk;
    EXPECT_EQ(ReprintBill(s(), 30001, "客人需要补打印", kStamp, desk.steps()).outcome, ReprintResult::Outcome::Logged);
    // The same order with the same stamp again: it gets a row of its own, and the blanks in the
    // reason are kept.
    EXPECT_EQ(ReprintBill(s(), 30001, " 客人 说丢了 ", kStamp, desk.steps()).outcome, ReprintResult::Outcome::Logged);
    EXPECT_EQ(ReprintCheckInSheet(s(), 30001, "客人遗失补打印", kStamp, desk.steps()).outcome,
              ReprintResult::Outcome::Logged);
    const QStringList expected = {
        "2026-12-17|9:30:00|结账单|补打操作员甲乙丙|30001|客人需要补打印|NULL",
        "2026-12-17|9:30:00|结账单|补打操作员甲乙丙|30001| 客人 说丢了 |NULL",
        "2026-12-17|9:30:00|入住单|补打操作员甲乙丙|30001|客人遗失补打印|NULL",
    };
    QStringList rows;
    for (const QString &row : TableRowsAsText(s(), "bdyjlk"))
        rows << row.section('|', 1);   // without the ID
    EXPECT_EQ(rows, expected);
}

// The log row carries the captions when it is written, not those of the
// click: the person may wait at the question past a minute or midnight.
TEST_F(Reprints, TheLogIsStampedAfterTheQuestion)
{
    addBill(30001, "现金", 1);
    addRecords(30001, "现金", 1);
    const CashStamp later{QStringLiteral("2026-12-18"), QStringLiteral("0:00:05"), kStamp.operatorCaption};
    for (ReprintDocument document : {ReprintDocument::Bill, ReprintDocument::CheckInSheet}) {
        SCOPED_TRACE(qPrintable(ReprintKindName(document)));
        s().exec("DELETE FROM bdyjlk");
        // Stands for the captions on screen. Both lambdas refer to this variable, so the change
        // made while the question is open is what the stamp step returns afterwards.
        CashStamp shown = kStamp;
        Desk desk;
        ReprintSteps steps = desk.steps();
        steps.confirm = [&](const QString &) {
            shown = later;
            return true;
        };
        // Reads the captions when it is called, not when it is set up. kStamp is still passed
        // below as the stamp of the click, and the log must not use its time.
        steps.stamp = [&] { return shown; };
        const ReprintResult r = document == ReprintDocument::Bill
            ? ReprintBill(s(), 30001, "x", kStamp, steps)
            : ReprintCheckInSheet(s(), 30001, "x", kStamp, steps);
        EXPECT_EQ(r.outcome, ReprintResult::Outcome::Logged);
        const QStringList rows = TableRowsAsText(s(), "bdyjlk");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().section('|', 1, 2), "2026-12-18|0:00:05");   // after the ID
    }
}

TEST_F(Reprints, PrintedButNotLoggedIsReportedAndAFailedPrintIsNotLogged)
{
    addBill(30001, "现金", 1);
    // A print that reports failure ends the reprint as PrintFailed, before a log row is written.
    Desk broken;
    broken.printWorks = false;
    const ReprintResult failedPrint = ReprintBill(s(), 30001, "x", kStamp, broken.steps());
    EXPECT_EQ(failedPrint.outcome, ReprintResult::Outcome::PrintFailed);
    EXPECT_EQ(logRows(), 0);

    // From here the insert fails while the print works. The log stays empty, yet the last event is
    // the print: it was done first and cannot be taken back, so the outcome is LogFailed with a
    // message of its own.
    FailEvery(db, "bdyjlk", "INSERT");
    Desk desk;
    const ReprintResult r = ReprintBill(s(), 30001, "x", kStamp, desk.steps());
    EXPECT_EQ(r.outcome, ReprintResult::Outcome::LogFailed);
    EXPECT_EQ(r.message, ReprintMessage::kLogFailed);
    EXPECT_EQ(desk.events.last(), "print:1 pages of 30001");
    EXPECT_EQ(logRows(), 0);
    // The session is still usable for the next reprint.
    s().exec("DROP TRIGGER forced_failure" + QString(db.engine() == DbEngine::Sqlite ? "" : " ON bdyjlk"));
    // Same session, same order, and the trigger is gone: this succeeds only if the failed insert
    // left no broken transaction behind.
    EXPECT_EQ(ReprintBill(s(), 30001, "x", kStamp, desk.steps()).outcome, ReprintResult::Outcome::Logged);
    EXPECT_EQ(logRows(), 1);
}
