/*
 * Runs a WriteOffChangePage on a seeded desk and checks how it undoes the write-offs of signed
 * bills, bad debts and amounts on account. Each test builds a Desk, which adds the bills, writes
 * some of them off through the real operations and then opens the page. The usual path is a radio
 * button that lists one kind, a located bill, a typed reason and the change button. Results are
 * read from the list, the messages, the bill's mark, the sjtzjl log and the till, and some tests
 * write through a second session to make the page's list stale.
 */
#include "frontdesk/corrections/write_off_change_page.h"

#include "common/db/table.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/cash_postings.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/cashdesk/tests/write_off_bill_state.h"
#include "frontdesk/corrections/settled_adjustments.h"
#include "frontdesk/corrections/write_off_changes.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const WriteOffKind kAllKinds[] = {WriteOffKind::SignedBill, WriteOffKind::BadDebt, WriteOffKind::OnAccount};
// Indexed with int(kind), so the entries must follow the enumerators' values, whereas the order of
// kAllKinds is free. Each prefix begins the object names of its kind's buttons, as in
// OnAccountLocateButton.
const char *const kPrefix[] = {"BadDebt", "OnAccount", "SignedBill"};   // by WriteOffKind

// Dereferences the parsed amount without a test, so the text must be a valid amount.
Amount money(const char *text)
{
    return *Amount::parse(QString::fromUtf8(text));
}

const CashStamp kWriteOffStamp{QStringLiteral("2026-12-16"), QStringLiteral("15:00:00"), QStringLiteral("李四")};

// The kind follows from the fields: payment 签单 makes a signed bill, otherwise a non-zero badDebt
// makes a bad debt, and what remains is written off as on account. For cash bills, paid less
// badDebt plus onAccount gives the 500 owed, as in 550 - 50 and 420 + 80. Bill 10008 is of no
// kind, so its writtenOff must stay false.
struct Bill {
    int order;
    const char *payment;
    const char *paid;
    const char *badDebt;
    const char *onAccount;
    bool writtenOff;   // by the write-off operation of its kind
};

// Added out of number order; every bill owes 500. Bills of each kind both
// written off and still open, so the lists show what they leave out.
const Bill kBills[] = {
    {10025, "签单", "0", "0", "0", true},
    {10011, "现金", "550", "50", "0", true},
    {10005, "签单", "0", "0", "0", true},
    {10002, "现金", "520", "20", "0", false},
    {10003, "现金", "420", "0", "80", true},
    {10015, "签单", "0", "0", "0", true},
    {10001, "现金", "530", "30", "0", true},
    {10004, "现金", "470", "0", "30", false},
    {10006, "签单", "0", "0", "0", false},
    {10013, "现金", "400", "0", "100", true},
    {10008, "现金", "500", "0", "0", false},
};

// A desk with the bills above, their write-offs made by the write-off
// operations (signed payments into the till), and the page shown.
struct Desk : DeskFormContext {
    Desk()
    {
        // The till has to be open before the loop, because the signed write-offs put their 500
        // into it.
        OpenTill(db.session());
        for (const Bill &b : kBills) {
            const bool signedBill = QString::fromUtf8(b.payment) == QStringLiteral("签单");
            AddRow(db.session(), QStringLiteral("ywdzk"),
                   {{QStringLiteral("业务单编号"), b.order},
                    {QStringLiteral("客人姓名"), QStringLiteral("客人%1").arg(b.order)},
                    {QStringLiteral("付款方式"), QString::fromUtf8(b.payment)},
                    {QStringLiteral("签单单位"), signedBill ? QStringLiteral("西山公司") : QString()},
                    {QStringLiteral("应收金额"), QStringLiteral("500")},
                    {QStringLiteral("实收金额"), QString::fromUtf8(b.paid)},
                    {QStringLiteral("呆账金额"), QString::fromUtf8(b.badDebt)},
                    {QStringLiteral("挂账金额"), QString::fromUtf8(b.onAccount)},
                    {QStringLiteral("结算日期"), QStringLiteral("2026-12-15")},
                    {QStringLiteral("结算时间"), QStringLiteral("12:00:00")},
                    {QStringLiteral("结算操作员"), QStringLiteral("李四")}});
            if (!b.writtenOff)
                continue;
            // The operations take the row's ID, so the bill is added first and then read back by
            // its number.
            const qint64 id = billId(b.order);
            if (signedBill)
                WriteOffSignedBill(db.session(), id, money("500"), QStringLiteral("单位付清"), true, kWriteOffStamp);
            else if (QString::fromUtf8(b.badDebt) != QStringLiteral("0"))
                WriteOffBadDebt(db.session(), id, QStringLiteral("退还客人"), kWriteOffStamp);
            else
                WriteOffOnAccount(db.session(), id, QStringLiteral("客人补交"), kWriteOffStamp);
        }
        // Created after the loop, so the first listing already finds the write-offs in place.
        page = std::make_unique<WriteOffChangePage>(db.session(), context);
        page->reset();
    }

    // Relies on each order number occurring once in ywdzk.
    qint64 billId(int order)
    {
        return OneRowWhere(db.session(), QStringLiteral("ywdzk"), QStringLiteral("业务单编号"), order).id();
    }

    // Read from the database and not from the page, so a stale list cannot hide a wrong mark.
    QString mark(int order, WriteOffKind kind) { return billState(db.session(), billId(order), kind).mark; }

    // Keeps the order of the model's rows, so comparing the result checks the sorting too.
    QList<int> listed() const
    {
        QList<int> numbers;
        for (int row = 0; row < page->rows()->rowCount(); ++row)
            numbers << page->rows()->index(row, 0).data().toInt();
        return numbers;
    }

    // The 业务单编号 of the selected bill; 0 when none is.
    int selectedOrder() const
    {
        // This is the grid's selection, which can differ from the current row that a change acts
        // on. Several selected rows give 0 as well.
        const QModelIndexList rows = page->grid()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data().toInt() : 0;
    }

    // Gives null when no button has the composed name, and callers click the result directly, so
    // which must be the exact rest of the name.
    QPushButton *button(WriteOffKind kind, const char *which) const
    {
        return page->findChild<QPushButton *>(QString::fromLatin1(kPrefix[int(kind)]) + QString::fromLatin1(which));
    }

    QStringList written()
    {
        // Bills, till and adjustment log in one list; equal lists before and after a click mean
        // that it wrote to none of them.
        return TableRowsAsText(db.session(), QStringLiteral("ywdzk")) + QStringList{QStringLiteral("--")}
               + TableRowsAsText(db.session(), QStringLiteral("dqxjk")) + QStringList{QStringLiteral("--")}
               + TableRowsAsText(db.session(), QStringLiteral("sjtzjl"));
    }

    // A member of the derived struct, so it is destroyed before the base with the database and
    // context the page was given.
    std::unique_ptr<WriteOffChangePage> page;
};

struct KindCase {
    const char *name;
    WriteOffKind kind;
    const char *radio;
    const char *group;
    const char *notFound;
    const char *changed;
    const char *logItem;
    QList<int> done;   // written off, in list order
    int openBill;      // of the kind, not written off: locate finds none
    // 10015 stands in the middle of its list, 10011 at the end and 10003 at the start, so leaving
    // the list is tried at each place.
    int change;        // the bill changed
};

const KindCase kKinds[] = {
    {"signed bill", WriteOffKind::SignedBill, "显示所有已核销签单记录    ", "已核销签单变更",
     "在已核销签单记录中无此业务单号！", "签单核销已成功变更 ", "签单变更", {10005, 10015, 10025}, 10006, 10015},
    {"bad debt", WriteOffKind::BadDebt, "显示所有已核销呆账记录    ", "已核销呆账变更",
     "在已核销呆账记录中无此业务单号！", "呆账核销已成功变更 ", "呆账变更", {10001, 10011}, 10002, 10011},
    {"on account", WriteOffKind::OnAccount, "显示所有已核销挂账记录    ", "已核销挂账变更",
     "在已核销挂账记录中无此业务单号！", "挂账核销已成功变更 ", "挂账变更", {10003, 10013}, 10004, 10003},
};

} // namespace

// Each kind's radio button lists its written-off bills and opens only its
// group; " 定 位 " finds what is listed; "  变    更 " undoes the selected
// bill's write-off, moving the till only with the box checked.
TEST(WriteOffChangePage, EachKindListsLocatesAndChanges)
{
    for (const KindCase &k : kKinds) {
        for (const bool syncCash : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (syncCash ? ", till adjusted" : ", till left alone"));
            // Each of the six runs needs its own desk, because a change takes a bill out of the
            // list that the next run expects in full.
            Desk desk;
            WriteOffChangePage &page = *desk.page;
            EXPECT_EQ(page.radio(k.kind)->text(), QString::fromUtf8(k.radio));
            EXPECT_EQ(page.group(k.kind)->title(), QString::fromUtf8(k.group));

            QTest::mouseClick(page.radio(k.kind), Qt::LeftButton);
            ASSERT_EQ(page.chosenKind(), k.kind);
            EXPECT_EQ(desk.listed(), k.done);
            for (WriteOffKind other : kAllKinds)
                EXPECT_EQ(page.group(other)->isEnabled(), other == k.kind) << kPrefix[int(other)];

            // A bill of the kind that is still open is not listed.
            page.locateNumber(k.kind)->setValue(k.openBill);
            desk.button(k.kind, "LocateButton")->click();
            EXPECT_EQ(desk.messages.shown, QStringList{QString::fromUtf8(k.notFound)});
            // A number that is not found leaves the choice where the radio button put it, on the
            // first bill listed.
            EXPECT_EQ(desk.selectedOrder(), k.done.first());

            desk.messages.shown.clear();
            page.locateNumber(k.kind)->setValue(k.change);
            desk.button(k.kind, "LocateButton")->click();
            EXPECT_TRUE(desk.messages.shown.isEmpty());
            ASSERT_EQ(desk.selectedOrder(), k.change);

            page.syncCashBox(k.kind)->setChecked(syncCash);
            page.reasonEdit()->setText(QStringLiteral("客户对账有误"));
            // The till is not empty here, as the signed payments of Desk are in it, so the effect
            // of the change is measured against this count.
            const int ledgerRows = int(TableRowsAsText(desk.db.session(), QStringLiteral("dqxjk")).size());
            desk.button(k.kind, "ChangeButton")->click();

            EXPECT_EQ(desk.messages.shown, QStringList{QString::fromUtf8(k.changed)});
            EXPECT_EQ(desk.mark(k.change, k.kind), QStringLiteral("  ?"));
            QList<int> left = k.done;
            left.removeOne(k.change);
            EXPECT_EQ(desk.listed(), left);
            // Nothing stays chosen: a second click changes no other bill.
            EXPECT_EQ(desk.selectedOrder(), 0);
            EXPECT_EQ(page.selectedBill(), 0);

            Table log(desk.db.session(), QStringLiteral("sjtzjl"));
            log.open();
            // A count of one also means that the write-offs made by Desk leave nothing in sjtzjl.
            ASSERT_EQ(log.count(), 1);
            log.first();
            EXPECT_EQ(log.integer(QStringLiteral("业务单编号")), k.change);
            EXPECT_EQ(log.text(QStringLiteral("调整项目")), QString::fromUtf8(k.logItem));
            EXPECT_EQ(log.text(QStringLiteral("调整备注")), QStringLiteral("客户对账有误"));

            const std::vector<TillPosting> ledger = TillPostings(desk.db.session());
            // An ASSERT, so that back() is not called on an empty ledger. With the box checked
            // exactly one posting is added, and it must be the last.
            ASSERT_EQ(int(ledger.size()), ledgerRows + (syncCash ? 1 : 0));
            if (syncCash) {
                EXPECT_EQ(ledger.back().kind, QString::fromUtf8(k.logItem));
                EXPECT_EQ(ledger.back().order, k.change);
            }

            desk.messages.shown.clear();
            const QStringList before = desk.written();
            desk.button(k.kind, "ChangeButton")->click();
            EXPECT_EQ(desk.messages.shown, QStringList{AdjustmentMessage::kFailed});
            EXPECT_EQ(desk.written(), before);
        }
    }
}

TEST(WriteOffChangePage, MissingReasonWritesNothing)
{
    Desk desk;
    WriteOffChangePage &page = *desk.page;
    // Choosing the kind also chooses its first bill, so the reason is the only thing lacking when
    // the button is clicked.
    page.radio(WriteOffKind::BadDebt)->click();
    const QStringList before = desk.written();
    // A reason made of blanks counts as none.
    for (const char *reason : {"", "    "}) {
        SCOPED_TRACE(std::string("reason \"") + reason + "\"");
        desk.messages.shown.clear();
        page.reasonEdit()->setText(QString::fromUtf8(reason));
        desk.button(WriteOffKind::BadDebt, "ChangeButton")->click();
        EXPECT_EQ(desk.messages.shown, QStringList{AdjustmentMessage::kReasonMissing});
        EXPECT_EQ(desk.written(), before);
        EXPECT_EQ(desk.listed(), (QList<int>{10001, 10011}));
    }
}

// A failed write shows the page's failure message and leaves every table
// as it was; a bill another desk changed meanwhile is refused and drops
// out of the list.
TEST(WriteOffChangePage, FailedOrStaleChangeLeavesTheTables)
{
    Desk desk;
    WriteOffChangePage &page = *desk.page;
    page.radio(WriteOffKind::OnAccount)->click();
    page.reasonEdit()->setText(QStringLiteral("重复核销"));

    std::unique_ptr<DbSession> otherDesk = desk.db.openSession();
    // Written through a second session while the page still lists 10003, so its choice is out of
    // date when the button is clicked.
    ChangeWriteOff(*otherDesk, WriteOffKind::OnAccount, desk.billId(10003), QStringLiteral("另一台变更"), true,
                   kWriteOffStamp);
    // Taken after the other desk's change, so a difference could only come from the page's own
    // click.
    QStringList before = desk.written();
    ASSERT_EQ(desk.selectedOrder(), 10003);
    desk.button(WriteOffKind::OnAccount, "ChangeButton")->click();
    EXPECT_EQ(desk.messages.shown, QStringList{QStringLiteral("该业务单的挂账未核销或已变更,请重新选择!")});
    EXPECT_EQ(desk.written(), before);
    EXPECT_EQ(desk.listed(), QList<int>{10013});
    // The refused bill is gone from the list; no other takes its place.
    EXPECT_EQ(desk.selectedOrder(), 0);

    desk.messages.shown.clear();
    page.locateNumber(WriteOffKind::OnAccount)->setValue(10013);
    desk.button(WriteOffKind::OnAccount, "LocateButton")->click();
    ASSERT_EQ(desk.selectedOrder(), 10013);
    // Set up only now, because the other desk's change had to update ywdzk too.
    FailEvery(desk.db, QStringLiteral("ywdzk"), QStringLiteral("UPDATE"));
    before = desk.written();
    desk.button(WriteOffKind::OnAccount, "ChangeButton")->click();
    EXPECT_EQ(desk.messages.shown,
              QStringList{QStringLiteral("数据有错,调整失败,请检查所进行的操作是否有误并重新选择数据调整!")});
    EXPECT_EQ(desk.written(), before);
    // The mark is still that of a finished write-off, so the bill can be changed later.
    EXPECT_EQ(desk.mark(10013, WriteOffKind::OnAccount), WriteOffMark::kDone);
}

// The server may have saved the change when the connection went at its
// commit: as after one, the bills are listed as the server holds them and
// nothing stays chosen, so one more click cannot change a bill again.
TEST(WriteOffChangePage, AConnectionLostAtCommitListsTheBillsAsStoredWithNoneChosen)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.name);
        Desk desk;
        WriteOffChangePage &page = *desk.page;
        page.radio(k.kind)->click();
        page.locateNumber(k.kind)->setValue(k.change);
        desk.button(k.kind, "LocateButton")->click();
        ASSERT_EQ(desk.selectedOrder(), k.change);
        page.reasonEdit()->setText(QStringLiteral("客户对账有误"));
        // Another desk changes another bill of the kind, after the list was read.
        const int other = k.done.first() == k.change ? k.done.last() : k.done.first();
        // The session is a temporary that lives to the end of this statement, so the other desk is
        // done before the loss is set up below, which its commit must not meet.
        ChangeWriteOff(*desk.db.openSession(), k.kind, desk.billId(other), QStringLiteral("另一台变更"), false,
                       kWriteOffStamp);
        if (!LoseConnectionAtCommit(desk.db, QStringLiteral("ywdzk")))
            GTEST_SKIP() << "a server connection only";
        const QStringList before = desk.written();
        desk.messages.shown.clear();
        desk.button(k.kind, "ChangeButton")->click();
        EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(desk.messages.shown));
        EXPECT_EQ(desk.written(), before) << "the server rolled it back";
        // The bill under change stays listed because its change was rolled back, and the absence
        // of the other one proves that the list was read again. For signed bills 10015 and 10025
        // remain.
        QList<int> left = k.done;
        left.removeOne(other);
        EXPECT_EQ(desk.listed(), left);
        EXPECT_EQ(desk.selectedOrder(), 0);
        EXPECT_EQ(page.selectedBill(), 0);
    }
}

// Showing the form again forgets the chosen kind and what was typed, and
// lists every bill.
TEST(WriteOffChangePage, ResetListsEveryBillWithNoKindChosen)
{
    Desk desk;
    WriteOffChangePage &page = *desk.page;
    const QStringList columns{
        "业务单编号", "客人姓名", "付款方式", "结算日期", "结算时间", "应收金额", "实收金额",
        "签单核销", "签单单位", "呆账金额", "呆账核销", "挂账金额", "挂账核销", "结算操作员",
        "签单核销日期", "签单核销时间", "签单核销操作员", "呆账核销日期", "呆账核销时间", "呆账核销操作员",
        "挂账核销日期", "挂账核销时间", "挂账核销操作员", "签单核销备注", "呆账核销备注", "挂账核销备注"};
    QStringList titles;
    for (int c = 0; c < page.rows()->columnCount(); ++c)
        titles << page.rows()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, columns);

    // Moves the inputs off their starting values, so that reset has something to put back: 10025
    // against 10000, and a cleared box against a checked one.
    page.radio(WriteOffKind::SignedBill)->click();
    page.locateNumber(WriteOffKind::SignedBill)->setValue(10025);
    page.syncCashBox(WriteOffKind::SignedBill)->setChecked(false);
    page.reasonEdit()->setText(QStringLiteral("上次的备注"));

    page.reset();
    EXPECT_FALSE(page.chosenKind().has_value());
    // Qt keeps one button of an exclusive group checked, so a state with none checked is something
    // the page has to bring about itself. The click at the end of the test shows that the buttons
    // still work afterwards.
    for (WriteOffKind k : kAllKinds) {
        SCOPED_TRACE(kPrefix[int(k)]);
        EXPECT_FALSE(page.radio(k)->isChecked());
        EXPECT_FALSE(page.group(k)->isEnabled());
        EXPECT_EQ(page.locateNumber(k)->value(), 10000);
        EXPECT_TRUE(page.syncCashBox(k)->isChecked());
        EXPECT_EQ(page.syncCashBox(k)->text(), QStringLiteral("变更时同步调整总台现金    "));
    }
    EXPECT_TRUE(page.reasonEdit()->text().isEmpty());
    // All eleven bills, the open ones and 10008 included, although the list showed only signed
    // bills before the reset.
    EXPECT_EQ(desk.listed(), (QList<int>{10001, 10002, 10003, 10004, 10005, 10006, 10008, 10011, 10013, 10015, 10025}));
    EXPECT_EQ(desk.selectedOrder(), 10001);
    EXPECT_TRUE(page.grid()->selectionBehavior() == QAbstractItemView::SelectRows);

    // A radio button chosen after the reset still lists its kind.
    page.radio(WriteOffKind::BadDebt)->click();
    EXPECT_EQ(desk.listed(), (QList<int>{10001, 10011}));
    EXPECT_TRUE(desk.messages.shown.isEmpty()) << desk.messages.shown.join('\n').toStdString();
}

// The bill changed is the current row's, the one the person last moved to,
// even when the selection shows another.
TEST(WriteOffChangePage, ChangeActsOnTheCurrentRow)
{
    Desk desk;
    WriteOffChangePage &page = *desk.page;
    page.radio(WriteOffKind::SignedBill)->click();
    ASSERT_EQ(desk.listed(), (QList<int>{10005, 10015, 10025}));
    QItemSelectionModel *selection = page.grid()->selectionModel();
    // select does not move the current index, and NoUpdate keeps setCurrentIndex from touching the
    // selection. That leaves 10025 selected and 10005 current.
    selection->select(page.rows()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(page.rows()->index(0, 0), QItemSelectionModel::NoUpdate);
    page.reasonEdit()->setText(QStringLiteral("客户对账有误"));
    desk.button(WriteOffKind::SignedBill, "ChangeButton")->click();
    EXPECT_EQ(desk.messages.shown, QStringList{QStringLiteral("签单核销已成功变更 ")});
    EXPECT_EQ(desk.mark(10005, WriteOffKind::SignedBill), QStringLiteral("  ?"));
    EXPECT_EQ(desk.mark(10025, WriteOffKind::SignedBill), WriteOffMark::kDone);
}

// Coming back to the page lists again with the chosen bill kept by its ID
// (none when it has left the list) and what was typed left alone.
TEST(WriteOffChangePage, RefreshKeepsTheChosenBillAndTheTypedValues)
{
    struct Case {
        const char *name;
        bool changeChosen;   // the chosen bill changed on another desk
        QList<int> listed;
        int selected;
    };
    // 10002 is written off elsewhere in both cases and so joins both lists. In the first it pushes
    // 10011 from row 1 to row 2, where a choice kept by position would miss it.
    const Case cases[] = {
        {"another bill written off before it", false, {10001, 10002, 10011}, 10011},
        {"the chosen bill changed elsewhere", true, {10001, 10002}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        WriteOffChangePage &page = *desk.page;
        page.radio(WriteOffKind::BadDebt)->click();
        page.locateNumber(WriteOffKind::BadDebt)->setValue(10011);
        desk.button(WriteOffKind::BadDebt, "LocateButton")->click();
        ASSERT_EQ(desk.selectedOrder(), 10011);
        // Typed after the locate and not searched for, so 12345 is merely an input that the
        // refresh must leave alone, like the cleared box and the reason.
        page.locateNumber(WriteOffKind::BadDebt)->setValue(12345);
        page.syncCashBox(WriteOffKind::BadDebt)->setChecked(false);
        page.reasonEdit()->setText(QStringLiteral("尚未写完的备注"));

        std::unique_ptr<DbSession> otherDesk = desk.db.openSession();
        WriteOffBadDebt(*otherDesk, desk.billId(10002), QStringLiteral("退还客人"), kWriteOffStamp);
        if (c.changeChosen)
            ChangeWriteOff(*otherDesk, WriteOffKind::BadDebt, desk.billId(10011), QStringLiteral("另一台变更"), true,
                           kWriteOffStamp);
        page.refresh();

        EXPECT_EQ(desk.listed(), c.listed);
        EXPECT_EQ(desk.selectedOrder(), c.selected);
        EXPECT_EQ(page.chosenKind(), WriteOffKind::BadDebt);
        EXPECT_EQ(page.locateNumber(WriteOffKind::BadDebt)->value(), 12345);
        EXPECT_FALSE(page.syncCashBox(WriteOffKind::BadDebt)->isChecked());
        EXPECT_EQ(page.reasonEdit()->text(), QStringLiteral("尚未写完的备注"));
        EXPECT_TRUE(desk.messages.shown.isEmpty()) << desk.messages.shown.join('\n').toStdString();
    }
}
