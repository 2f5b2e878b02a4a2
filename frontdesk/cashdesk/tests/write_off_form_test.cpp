/*
 * Drives the three write-off forms (bad debt, on account, signed bill) against seeded bills,
 * signing units and a till ledger. kBills holds bills of each kind, open and written off, and
 * kKinds says what each form should list from them. The tests open a form through the fixture, use
 * its radios, dates, selection and buttons, then read back the grid, the bill row and the ledger.
 * The expected lists and sums follow from kBills, so a change to one bill shifts the results of
 * several tests.
 */
#include "frontdesk/cashdesk/write_off_form.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/amount_box.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <array>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The clock stands still at this moment, which makes the 17th "today" for the date pickers.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(10, 30));

// Seed rows and expected values both take their dates from here, so the two always share one text
// format.
QString day(int dayOfMonth)
{
    return TextFormats::shortDate(QDate(2026, 12, dayOfMonth));
}

// Only for literals that are valid amounts: the parse result is dereferenced without a check.
Amount money(const char *text)
{
    return *Amount::parse(QString::fromUtf8(text));
}

// One bill to seed, with its amounts as text. For an open cash bill, the amount paid is the amount
// due plus the bad debt minus the sum on account: 500 + 50 = 550 for 10003, and 500 - 80 = 420 for
// 10002. A signed bill still owes due minus paid, so 10007 owes 300 - 100 = 200.
struct Bill {
    int order;
    const char *payment;
    const char *unit;
    const char *due;
    const char *paid;
    const char *badDebt;
    const char *onAccount;
    int settledOn;            // day of December
    const char *writtenOff;   // kind written off already ("呆账", …), or null
    int writtenOffOn;
};

// Added out of number order, so the lists show their sorting.
const Bill kBills[] = {
    {10003, "现金", "", "500", "550", "50", "0", 15, nullptr, 0},
    {10001, "现金", "", "300", "320", "20", "0", 14, "呆账", 16},
    {10002, "现金", "", "500", "420", "0", "80", 17, nullptr, 0},
    {10005, "现金", "", "200", "200", "0", "30", 16, "挂账", 17},
    {10004, "签单", "东方公司", "1000", "0", "0", "0", 16, nullptr, 0},
    {10006, "签单", "西山公司", "200", "200", "0", "0", 15, "签单", 17},
    {10007, "签单", "西山公司", "300", "100", "0", "0", 17, nullptr, 0},
    {10008, "现金", "", "100", "100", "0", "0", 17, nullptr, 0},
};

// Holds the seeding and the helpers that read results back. listed() shows what the form displays,
// while bill() and ledger() query the tables, so a test can tell what was stored from what is
// merely on screen.
class WriteOffFormTest : public ::testing::Test, public DeskFormContext {
protected:
    WriteOffFormTest()
    {
        // Clock and captions are set to the same moment: the pickers are compared with kNow, and a
        // written-off bill's date and time with the 17th and 10:30:00.
        clock.set(kNow);
        captions.setDate(day(17));
        captions.setTime(QStringLiteral("10:30:00"));
        captions.setOperatorCaption(QStringLiteral("李四"));
        // In table order: 西山 before 东方.
        AddRow(db.session(), QStringLiteral("qddw"),
               {{QStringLiteral("签单单位名称"), QStringLiteral("西山公司")}, {QStringLiteral("代码"), QStringLiteral("XS1")}});
        AddRow(db.session(), QStringLiteral("qddw"),
               {{QStringLiteral("签单单位名称"), QStringLiteral("东方公司")}, {QStringLiteral("代码"), QStringLiteral("DF2")}});
        // 10008 is a cash bill with no bad debt and nothing on account, so it must stay out of all
        // three lists.
        for (const Bill &b : kBills)
            addBill(b);
        // The till starts at 1000. The write-off test reads the last ledger row before its first
        // click, so the ledger must not be empty.
        PostCashEntry(db.session(), FrontDeskCashLedger(), CashKind::kCheckIn, money("1000"), 1,
                      {day(14), QStringLiteral("8:00:00"), QStringLiteral("李四")});
    }

    void addBill(const Bill &b)
    {
        RowValues values{{QStringLiteral("业务单编号"), b.order},
                         {QStringLiteral("客人姓名"), QStringLiteral("客人%1").arg(b.order)},
                         {QStringLiteral("地址"), QStringLiteral("北京")},
                         {QStringLiteral("付款方式"), QString::fromUtf8(b.payment)},
                         {QStringLiteral("签单单位"), QString::fromUtf8(b.unit)},
                         {QStringLiteral("应收金额"), QString::fromUtf8(b.due)},
                         {QStringLiteral("实收金额"), QString::fromUtf8(b.paid)},
                         {QStringLiteral("呆账金额"), QString::fromUtf8(b.badDebt)},
                         {QStringLiteral("挂账金额"), QString::fromUtf8(b.onAccount)},
                         {QStringLiteral("结算日期"), day(b.settledOn)},
                         {QStringLiteral("结算时间"), QStringLiteral("12:00:00")},
                         {QStringLiteral("结算操作员"), QStringLiteral("李四")}};
        // Bills not yet written off carry a single blank as their date, for all three kinds; a
        // search by write-off date must pass over them.
        for (const QString &k : {QStringLiteral("呆账"), QStringLiteral("挂账"), QStringLiteral("签单")})
            values.push_back({k + QStringLiteral("核销日期"), QStringLiteral(" ")});
        if (b.writtenOff) {
            const QString k = QString::fromUtf8(b.writtenOff);
            values.push_back({k + QStringLiteral("核销"), WriteOffMark::kDone});
            // The date column is now in the list twice, first blank and then dated. The date query
            // test finds 10001 on the 16th, so the later entry has to win.
            values.push_back({k + QStringLiteral("核销日期"), day(b.writtenOffOn)});
        }
        AddRow(db.session(), QStringLiteral("ywdzk"), values);
    }

    // Builds the form class that belongs to the kind and shows it, since showing is what fills the
    // list. A new kind needs a case here, or form is still null at show().
    std::unique_ptr<WriteOffForm> open(WriteOffKind kind)
    {
        std::unique_ptr<WriteOffForm> form;
        switch (kind) {
        case WriteOffKind::BadDebt: form = std::make_unique<TForm16>(db.session(), context); break;
        case WriteOffKind::OnAccount: form = std::make_unique<TForm17>(db.session(), context); break;
        case WriteOffKind::SignedBill: form = std::make_unique<TForm18>(db.session(), context); break;
        }
        form->show();
        return form;
    }

    // Takes the bill numbers from column 0, top to bottom, so comparing the result checks the
    // sorting as well as which bills are listed.
    static QList<int> listed(const WriteOffForm &form)
    {
        QList<int> numbers;
        for (int row = 0; row < form.rows()->rowCount(); ++row)
            numbers << form.rows()->index(row, 0).data().toInt();
        return numbers;
    }

    // A failed ASSERT returns only from this helper, not from the calling test, and works only
    // because the helper returns void.
    static void click(const WriteOffForm &form, const char *button)
    {
        auto *b = form.findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
    }

    static void select(WriteOffForm &form, int order)
    {
        // indexOf gives -1 for a bill that is not listed; the assertion then stops before a row is
        // selected.
        const int row = int(listed(form).indexOf(order));
        ASSERT_GE(row, 0) << order;
        form.grid()->selectRow(row);
    }

    struct BillRow {
        Amount paid;
        QString mark, date, time, operatorName, remark;
    };
    // k is the kind's name, used as the start of the column names: with 呆账 this reads 呆账核销, 呆账核销日期
    // and so on. One function thus serves the three kinds.
    BillRow bill(int order, const QString &k)
    {
        Table t(db.session(), QStringLiteral("ywdzk"));
        t.setFilter(Filter::equals(QStringLiteral("业务单编号"), order));
        t.open();
        // An ASSERT cannot stand in a function that returns a value, so a missing bill is reported
        // here and the function goes on.
        EXPECT_TRUE(t.first());
        return {t.amount(QStringLiteral("实收金额")), t.text(k + QStringLiteral("核销")),
                t.text(k + QStringLiteral("核销日期")), t.text(k + QStringLiteral("核销时间")),
                t.text(k + QStringLiteral("核销操作员")), t.text(k + QStringLiteral("核销备注"))};
    }

    struct LedgerRow {
        QString kind;
        Amount movement;
        Amount after;
        qint64 order;
    };
    std::vector<LedgerRow> ledger()
    {
        Table t(db.session(), QStringLiteral("dqxjk"));
        // Sorted by ID because callers take the last row as the newest entry, and its balance as
        // what the till holds now.
        t.setSort({{QStringLiteral("ID"), true}});
        t.open();
        std::vector<LedgerRow> rows;
        for (bool more = t.first(); more; more = t.next())
            rows.push_back({t.text(QStringLiteral("类别")), t.amount(QStringLiteral("收支现金数")),
                            t.amount(QStringLiteral("当前现金")), t.integer(QStringLiteral("业务单编号"))});
        return rows;
    }
};

// What one form must show. The lists follow from kBills: done holds the bills with a write-off of
// this kind, open the others, and together they make up all.
struct KindCase {
    const char *name;
    WriteOffKind kind;
    const char *objectName;
    const char *caption;
    const char *panel;
    std::array<const char *, 3> radios;
    const char *remarkLabel;
    QList<int> all, open, done;
};

// Trailing blanks in these texts count, because the comparisons are exact. The lists are in number
// order although kBills is not: 10003 is seeded before 10001 but is expected after it.
const KindCase kKinds[] = {
    {"bad debt", WriteOffKind::BadDebt, "Form16", "呆账查询核销", "呆账客户列表",
     {"显示所有呆账客户     ", "显示未核销呆账客户     ", "显示已核销呆账客户      "}, "呆账核销备注    ",
     {10001, 10003}, {10003}, {10001}},
    {"on account", WriteOffKind::OnAccount, "Form17", "挂账查询核销", "挂账客户列表",
     {"显示所有挂账客户   ", "显示未核销挂账客户   ", "显示已核销挂账客户   "}, "挂账核销备注    ",
     {10002, 10005}, {10002}, {10005}},
    {"signed bill", WriteOffKind::SignedBill, "Form18", "签单客户核销", "签单客户列表",
     {"显示所有签单客户", "显示未核销签单客户", "显示已核销签单客户"}, "签单核销备注    ",
     {10004, 10006, 10007}, {10004, 10007}, {10006}},
};

} // namespace

// Checks the captions and lists of each form. Radio 0 lists the kind's bills regardless of state,
// radio 1 the open ones and radio 2 those written off.
TEST_F(WriteOffFormTest, ShowListsTheKindSortedAndTheRadiosFilter)
{
    for (const KindCase &c : kKinds) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind);
        EXPECT_EQ(form->objectName(), QString::fromUtf8(c.objectName));
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->findChild<QGroupBox *>(QStringLiteral("ListPanel"))->title(), QString::fromUtf8(c.panel));
        bool labelled = false;
        for (const QLabel *label : form->findChildren<QLabel *>())
            labelled = labelled || label->text() == QString::fromUtf8(c.remarkLabel);
        EXPECT_TRUE(labelled) << c.remarkLabel;
        EXPECT_EQ(form->grid()->frozenColumns(), 5);
        // The bar joins a group heading to the column name under it; the print test expects the
        // two apart and no bar on paper.
        EXPECT_EQ(form->grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户资料|客人姓名"));

        EXPECT_EQ(listed(*form), c.all);
        EXPECT_TRUE(form->radio(0)->isChecked());
        const QList<int> *byRadio[] = {&c.all, &c.open, &c.done};
        // Radio 0 is checked when the form opens, so the loop starts with the other two and ends
        // on 0, which also tests the way back to the full list.
        for (int which : {1, 2, 0}) {
            SCOPED_TRACE(which);
            EXPECT_EQ(form->radio(which)->text(), QString::fromUtf8(c.radios[size_t(which)]));
            form->radio(which)->click();
            EXPECT_EQ(listed(*form), *byRadio[which]);
        }
    }
}

// Closes a form with changed fields, adds a bill and shows the same form again. Nothing typed may
// survive, and the new bill must be listed.
TEST_F(WriteOffFormTest, EachShowingResetsTheFieldsAndReadsTheBillsAgain)
{
    auto form = open(WriteOffKind::OnAccount);
    form->radio(2)->click();
    form->locateNumber()->setValue(10002);
    form->remarkEdit()->setText(QStringLiteral("旧备注"));
    form->fromPicker(1)->setDate(QDate(2026, 1, 1));
    form->close();
    addBill({10009, "现金", "", "100", "60", "0", "40", 17, nullptr, 0});

    form->show();
    EXPECT_TRUE(form->radio(0)->isChecked());
    EXPECT_EQ(form->locateNumber()->value(), 10000);
    EXPECT_TRUE(form->remarkEdit()->text().isEmpty());
    // Pair 0 belongs to the settlement date query and pair 1 to the write-off date query; both go
    // back to the clock's day.
    for (int q = 0; q < 2; ++q) {
        EXPECT_EQ(form->fromPicker(q)->date(), kNow.date());
        EXPECT_EQ(form->toPicker(q)->date(), kNow.date());
    }
    EXPECT_EQ(listed(*form), (QList<int>{10002, 10005, 10009})) << "a bill settled meanwhile";
    // The footer sums what is listed, exactly.
    EXPECT_EQ(form->grid()->columnSum(3), money("800"));
    // Over 10002, 10005 and 10009 the amounts due are 500 + 200 + 100 = 800, the amounts paid 420
    // + 200 + 60 = 680, and the sums on account 80 + 30 + 40 = 150.
    EXPECT_EQ(form->grid()->columnSum(4), money("680"));
    EXPECT_EQ(form->grid()->columnSum(8), money("150"));
}

// The unit list narrows the bills together with the radios, and accepts either a chosen unit or a
// typed unit code, which it replaces with the unit's name.
TEST_F(WriteOffFormTest, SignedBillUnitListFiltersAndTakesAUnitCode)
{
    auto form = open(WriteOffKind::SignedBill);
    QComboBox *units = form->unitList();
    QStringList items;
    for (int i = 0; i < units->count(); ++i)
        items << units->itemText(i);
    // The entry for every unit comes first, and the units follow in the order of their rows in
    // qddw, not sorted by name.
    EXPECT_EQ(items, (QStringList{QStringLiteral("显示所有签单单位"), QStringLiteral("西山公司"), QStringLiteral("东方公司")}));
    EXPECT_EQ(units->currentText(), QStringLiteral("显示所有签单单位"));
    // The first row is 10004, with 1000 due and nothing paid.
    EXPECT_EQ(AmountIn(form->amountBox()), money("1000")) << "the first open bill's outstanding amount";

    struct Case {
        const char *name;
        const char *typed;       // into the list's edit; null: choose the item
        const char *item;
        int radio;
        const char *shownText;
        QList<int> bills;
    };
    // The cases share one form, so their order matters. The last one types two characters, which
    // must not filter, and so expects the two open bills the case before it left listed.
    const Case cases[] = {
        {"a unit chosen", nullptr, "东方公司", 0, "东方公司", {10004}},
        {"its open bills", nullptr, "西山公司", 1, "西山公司", {10007}},
        {"a unit code typed", "XS1", nullptr, 0, "西山公司", {10006, 10007}},
        {"a code and the written-off bills", "DF2", nullptr, 2, "东方公司", {}},
        {"an unknown code stays as typed", "ZZZ", nullptr, 0, "ZZZ", {}},
        {"back to every unit", nullptr, "显示所有签单单位", 1, "显示所有签单单位", {10004, 10007}},
        {"two characters are no code: the list stays", "XS", nullptr, 1, "XS", {10004, 10007}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The radio changes while the previous unit is still in the box. The list is compared only
        // after the unit has changed as well, so both filters must hold together.
        form->radio(c.radio)->click();
        if (c.typed) {
            units->lineEdit()->clear();
            // The keys arrive one at a time, so the form sees X, XS and XS1 in turn and has a full
            // code only at the third.
            QTest::keyClicks(units->lineEdit(), QString::fromUtf8(c.typed));
        } else {
            const int index = units->findText(QString::fromUtf8(c.item));
            units->setCurrentIndex(index);
            // Qt emits activated only when a user picks an item, not on setCurrentIndex, so the
            // test sends the signal itself.
            emit units->activated(index);
        }
        EXPECT_EQ(units->currentText(), QString::fromUtf8(c.shownText));
        EXPECT_EQ(listed(*form), c.bills);
    }
}

// A number counts as found when it is among the rows now in the grid, and that bill is then listed
// alone. Otherwise a message appears and the form returns to radio 0 with the full list. So 10001
// is missed while the open bills are listed, but found under the same radio once a date query has
// brought it into the grid.
TEST_F(WriteOffFormTest, LocateListsTheBillAloneOrSaysItIsNotListed)
{
    struct Case {
        const char *name;
        WriteOffKind kind;
        int radio;
        int number;
        const char *message; // null: found
        QList<int> bills;
        int dateQuery = -1;  // run over the whole month before locating; -1: none
    };
    const Case cases[] = {
        {"bad debt found", WriteOffKind::BadDebt, 0, 10003, nullptr, {10003}},
        {"bad debt not among the open ones", WriteOffKind::BadDebt, 1, 10001, "在呆账客户中无此业务单号！", {10001, 10003}},
        {"on account found among the written off", WriteOffKind::OnAccount, 2, 10005, nullptr, {10005}},
        {"on account: a bill of another kind", WriteOffKind::OnAccount, 0, 10003, "在挂账客户中无此业务单号！", {10002, 10005}},
        {"signed bill found", WriteOffKind::SignedBill, 1, 10007, nullptr, {10007}},
        {"signed bill: the number at showing", WriteOffKind::SignedBill, 0, 10000, "在签单客户中无此业务单号！", {10004, 10006, 10007}},
        {"written-off bad debt listed by write-off date while the open ones are chosen", WriteOffKind::BadDebt, 1,
         10001, nullptr, {10001}, 1},
        {"written-off signed bill listed by write-off date while the open ones are chosen", WriteOffKind::SignedBill,
         1, 10006, nullptr, {10006}, 1},
        {"open bill listed by settlement date while the written-off ones are chosen", WriteOffKind::OnAccount, 2,
         10002, nullptr, {10002}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind);
        // Messages pile up across the cases, so the list is emptied before each one is judged.
        messages.shown.clear();
        form->radio(c.radio)->click();
        if (c.dateQuery >= 0) {
            form->fromPicker(c.dateQuery)->setDate(QDate(2026, 12, 1));
            form->toPicker(c.dateQuery)->setDate(QDate(2026, 12, 31));
            click(*form, c.dateQuery == 0 ? "QueryButton1" : "QueryButton2");
            // The case makes sense only if the date query really put the bill into the grid, so
            // this is settled before locating.
            ASSERT_TRUE(listed(*form).contains(c.number));
        }
        form->locateNumber()->setValue(c.number);
        click(*form, "LocateButton");
        EXPECT_EQ(listed(*form), c.bills);
        if (c.message) {
            EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
            // After a miss the grid holds the full list again, and the checked radio has to agree
            // with it.
            EXPECT_TRUE(form->radio(0)->isChecked());
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(' ').toStdString();
        }
    }
}

// Query 0 goes by settlement date and query 1 by write-off date. Both end days count, so 15 to 15
// finds 10003, settled on the 15th. A start after the end gives an empty list and no message.
TEST_F(WriteOffFormTest, DateQueriesBySettlementAndWriteOffDate)
{
    struct Case {
        const char *name;
        WriteOffKind kind;
        int query;
        int from, to;
        QList<int> bills;
    };
    const Case cases[] = {
        {"bad debts settled on the 15th", WriteOffKind::BadDebt, 0, 15, 15, {10003}},
        {"bad debts settled 14th to 17th", WriteOffKind::BadDebt, 0, 14, 17, {10001, 10003}},
        {"bad debts written off on the 16th", WriteOffKind::BadDebt, 1, 16, 16, {10001}},
        {"on account settled on the 17th: not the cash bill", WriteOffKind::OnAccount, 0, 17, 17, {10002}},
        {"on account written off on the 17th", WriteOffKind::OnAccount, 1, 10, 20, {10005}},
        {"signed bills settled 16th to 17th", WriteOffKind::SignedBill, 0, 16, 17, {10004, 10007}},
        {"signed bills written off: blank dates never", WriteOffKind::SignedBill, 1, 1, 31, {10006}},
        {"from after to", WriteOffKind::SignedBill, 0, 17, 16, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind);
        form->fromPicker(c.query)->setDate(QDate(2026, 12, c.from));
        form->toPicker(c.query)->setDate(QDate(2026, 12, c.to));
        click(*form, c.query == 0 ? "QueryButton1" : "QueryButton2");
        EXPECT_EQ(listed(*form), c.bills);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(' ').toStdString();
    }
}

// The cases share one database and run in order. The first instalment pays 600 of the 1000 due on
// 10004 and leaves it open; the last case pays the remaining 400 and settles it.
TEST_F(WriteOffFormTest, WriteOffThroughTheButtonEditsTheBillAndPostsToTheTill)
{
    struct Case {
        const char *name;
        WriteOffKind kind;
        int order;
        const char *amount;      // typed on the signed-bill form
        bool intoTill;
        const char *message;
        const char *paid;        // the bill's 实收金额 after
        QString mark;
        const char *ledgerKind;  // null: no ledger row
        const char *movement;
        bool staysOpen;
    };
    // The movement is signed as the till sees it. Paying out a bad debt takes 50 away and lowers
    // the bill from 550 to 500; collecting on account adds 80 and raises it from 420 to 500. Bill
    // 10007 goes from 100 to 300 with the 200 still owed.
    const Case cases[] = {
        {"bad debt paid out", WriteOffKind::BadDebt, 10003, nullptr, true, "核销成功!", "500", WriteOffMark::kDone,
         "呆账核销", "-50", true},
        {"on account collected", WriteOffKind::OnAccount, 10002, nullptr, true, "核销成功!", "500", WriteOffMark::kDone,
         "挂账核销", "80", true},
        {"signed bill paid in instalments: the first", WriteOffKind::SignedBill, 10004, "600", true, "签单核销成功!", "600",
         WriteOffMark::kOpen, "签单核销", "600", false},
        {"signed bill paid up", WriteOffKind::SignedBill, 10007, nullptr, true, "签单核销成功!", "300",
         WriteOffMark::kDone, "签单核销", "200", false},
        {"signed bill with the till setting off", WriteOffKind::SignedBill, 10004, "400", false, "签单核销成功!",
         "1000", WriteOffMark::kDone, nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With the setting off, the bill is still written off but no ledger row may appear.
        context.tillWriteOff = c.intoTill;
        auto form = open(c.kind);
        messages.shown.clear();
        const size_t ledgerBefore = ledger().size();
        const Amount balanceBefore = ledger().back().after;
        const QString k = WriteOffKindName(c.kind);

        // Without an amount in the case, the signed-bill form keeps the one offered on selection,
        // which is 300 - 100 = 200 for 10007.
        select(*form, c.order);
        if (c.amount)
            ShowAmount(form->amountBox(), money(c.amount));
        form->remarkEdit()->setText(QStringLiteral("备注%1").arg(c.order));
        click(*form, "WriteOffButton");

        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        const BillRow after = bill(c.order, k);
        EXPECT_EQ(after.paid, money(c.paid));
        EXPECT_EQ(after.mark, c.mark);
        // An instalment leaves the mark at kOpen; date, time, operator and remark are checked only
        // once a bill is fully written off.
        if (c.mark == WriteOffMark::kDone) {
            EXPECT_EQ(after.date, day(17));
            EXPECT_EQ(after.time, QStringLiteral("10:30:00"));
            EXPECT_EQ(after.operatorName, QStringLiteral("李四"));
            EXPECT_EQ(after.remark, QStringLiteral("备注%1").arg(c.order));
        }
        const std::vector<LedgerRow> rows = ledger();
        if (c.ledgerKind) {
            ASSERT_EQ(rows.size(), ledgerBefore + 1);
            EXPECT_EQ(rows.back().kind, QString::fromUtf8(c.ledgerKind));
            EXPECT_EQ(rows.back().movement, money(c.movement));
            // Worked out from the balance just before the click, so a case does not depend on what
            // the earlier ones posted.
            EXPECT_EQ(rows.back().after, balanceBefore + money(c.movement));
            EXPECT_EQ(rows.back().order, c.order);
        } else {
            EXPECT_EQ(rows.size(), ledgerBefore);
        }
        // The signed-bill form closes after a success, even for an instalment; the other two stay
        // open and list their bills again.
        EXPECT_EQ(form->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            // Relisted: the grid shows the new mark.
            const int row = int(listed(*form).indexOf(c.order));
            ASSERT_GE(row, 0);
            // Column 9 is the mark in the bad-debt and on-account grids, the only two that get
            // this far.
            EXPECT_EQ(form->rows()->index(row, 9).data().toString(), WriteOffMark::kDone);
        }
    }
}

// Selecting an open bill puts due minus paid into the amount box: 1000 - 0 for 10004, 300 - 100
// for 10007. A settled bill leaves the box alone, so 10006 still shows the 200 from the selection
// before it.
TEST_F(WriteOffFormTest, SelectingASignedBillOffersWhatIsStillOwed)
{
    auto form = open(WriteOffKind::SignedBill);
    struct Case {
        const char *name;
        int order;
        const char *amount;
    };
    const Case cases[] = {
        {"open, nothing paid", 10004, "1000"},
        {"open, partly paid", 10007, "200"},
        {"written off: the amount stays", 10006, "200"},
        {"back to the first", 10004, "1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(*form, c.order);
        EXPECT_EQ(AmountIn(form->amountBox()), money(c.amount));
    }
    // In the loop the 200 that was kept happens to equal the amount due on 10006. Five matches
    // none of its amounts, so here only keeping the typed value can pass.
    ShowAmount(form->amountBox(), money("5"));
    select(*form, 10006);
    EXPECT_EQ(AmountIn(form->amountBox()), money("5")) << "a settled bill keeps what was typed";
}

// Tries to write off bills already marked, and to write off with no bill listed at all. Each
// attempt must give exactly one message and leave the bill, the ledger and the open form as they
// were.
TEST_F(WriteOffFormTest, RefusalsAndFailuresChangeNothing)
{
    struct Case {
        const char *name;
        WriteOffKind kind;
        int radio;
        int order;             // 0: select nothing
        const char *amount;
        const char *message;
    };
    const Case cases[] = {
        {"bad debt already written off", WriteOffKind::BadDebt, 0, 10001, nullptr, "该业务单的呆账已核销!"},
        {"on account already written off", WriteOffKind::OnAccount, 0, 10005, nullptr, "该业务单的挂账已核销"},
        {"signed bill already written off", WriteOffKind::SignedBill, 0, 10006, "10", "该业务单的签单已核销"},
        {"an empty list", WriteOffKind::OnAccount, 2, 0, nullptr,
         "数据有错,核销失败,请检查所录入的数据是否有误并重新进行核销!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind);
        if (c.order)
            select(*form, c.order);
        else {
            // Nothing settled on the 1st: the list is empty.
            form->fromPicker(0)->setDate(QDate(2026, 12, 1));
            form->toPicker(0)->setDate(QDate(2026, 12, 1));
            click(*form, "QueryButton1");
            ASSERT_TRUE(listed(*form).isEmpty());
        }
        if (c.amount)
            ShowAmount(form->amountBox(), money(c.amount));
        // Emptied just before the click, so what is compared is the write-off's message alone.
        messages.shown.clear();
        const size_t ledgerBefore = ledger().size();
        // With no bill chosen there is nothing to read; the empty row only fills the variable and
        // is not compared.
        const BillRow before = c.order ? bill(c.order, WriteOffKindName(c.kind)) : BillRow{};
        click(*form, "WriteOffButton");
        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(ledger().size(), ledgerBefore);
        if (c.order) {
            const BillRow after = bill(c.order, WriteOffKindName(c.kind));
            EXPECT_EQ(after.paid, before.paid);
            EXPECT_EQ(after.date, before.date);
        }
        EXPECT_TRUE(form->isVisible()) << "the form stays open";
    }
}

// The server may have written the bill off when the connection went at its
// commit: the form goes on as after a write-off, so one more click cannot
// book the same amount again. The signed-bill form closes; the others list
// the bills as the server holds them.
TEST_F(WriteOffFormTest, AConnectionLostAtCommitGoesOnAsAfterAWriteOff)
{
    // Every write-off here posts to the till.
    if (!LoseConnectionAtCommit(db, QStringLiteral("dqxjk")))
        GTEST_SKIP() << "a server connection only";
    // The lost commit is tied to dqxjk, and with this setting off a write-off adds no row there.
    context.tillWriteOff = true;
    struct Case {
        const char *name;
        WriteOffKind kind;
        int order;
        const char *amount;          // typed on the signed-bill form
        std::optional<Bill> added;   // settled on another desk meanwhile; none: the form closes
    };
    const Case cases[] = {
        {"bad debt", WriteOffKind::BadDebt, 10003, nullptr,
         Bill{10009, "现金", "", "100", "130", "30", "0", 17, nullptr, 0}},
        {"on account", WriteOffKind::OnAccount, 10002, nullptr,
         Bill{10010, "现金", "", "100", "70", "0", "30", 17, nullptr, 0}},
        {"signed bill", WriteOffKind::SignedBill, 10004, "600", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind);
        select(*form, c.order);
        if (c.amount)
            ShowAmount(form->amountBox(), money(c.amount));
        // Added after the form listed its bills, so it can turn up in the grid only if the form
        // reads the table again after the click.
        if (c.added)
            addBill(*c.added);
        messages.shown.clear();
        const size_t ledgerBefore = ledger().size();
        const BillRow before = bill(c.order, WriteOffKindName(c.kind));
        click(*form, "WriteOffButton");
        EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
        EXPECT_EQ(ledger().size(), ledgerBefore) << "the server rolled it back";
        EXPECT_EQ(bill(c.order, WriteOffKindName(c.kind)).mark, before.mark);
        // Only the signed-bill case has no added bill, and that is the form that must close.
        EXPECT_EQ(form->isVisible(), c.added.has_value());
        if (c.added) {
            EXPECT_TRUE(listed(*form).contains(c.added->order));
        }
    }
}

// Prints each form's list and checks it twice: the texts as painted, and the PDF read back.
TEST_F(WriteOffFormTest, PreviewPrintShowsTheTitleHeaderAndSums)
{
    struct Case {
        const char *name;
        WriteOffKind kind;
        QStringList expected;
        QStringList sums;
    };
    // The sums cover the bills the form lists when opened. Bad debt has 300 + 500 = 800 due, 320 +
    // 550 = 870 paid and 20 + 50 = 70 bad debt; on account has 700, 620 and 80 + 30 = 110; the
    // signed bills have 1500 due and 300 paid.
    const Case cases[] = {
        {"bad debt", WriteOffKind::BadDebt,
         {"呆 账 核 销 情 况 表", "打印时间：  2026-12-17   10:30:00", "第 1 页      共 1 页", "客户资料", "客人姓名",
          "10001", "10003"},
         {"800", "870", "70"}},
        {"on account", WriteOffKind::OnAccount,
         {"挂 账 核 销 情 况 表", "挂账核销备注", "10002", "10005"}, {"700", "620", "110"}},
        {"signed bill", WriteOffKind::SignedBill,
         {"签 单 核 销 情 况 表", "签单单位", "东方公司", "10004", "10006", "10007"}, {"1500", "300"}},
    };
    const QString shots = qEnvironmentVariable("HOTEL_SCREENSHOT_DIR");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = open(c.kind);
        const Printed printed = printBoth(form->gridPrint());
        // One page is required, since the checks below look only at the first.
        ASSERT_EQ(printed.pdfPages, 1);
        const QStringList pdf = pdfPageTexts(printed.pdf);
        ASSERT_EQ(pdf.size(), 1);
        // Every text as painted; the PDF read back holds the title and sums too
        // (its fonts map a few characters such as 页 to look-alikes).
        for (const QString &e : c.expected) {
            SCOPED_TRACE(e.toStdString());
            EXPECT_TRUE(printed.pages.first().contains(e)) << printed.pages.first().toStdString();
        }
        // mid(0, 1) takes just the title. Title and sums must each match a whole line of the PDF
        // text, so 70 cannot pass by being part of 870.
        for (const QString &e : c.expected.mid(0, 1) + c.sums) {
            SCOPED_TRACE(e.toStdString());
            EXPECT_TRUE(pdf.first().split(QLatin1Char('\n')).contains(e)) << pdf.first().toStdString();
        }
        // A bar here would mean that a heading such as 客户资料|客人姓名 was printed as it stands instead
        // of on two levels.
        EXPECT_FALSE(pdf.first().contains(QLatin1Char('|')));
        EXPECT_FALSE(pdf.first().contains(QStringLiteral("&["))) << "macros expanded";
        if (!shots.isEmpty()) {
            form->resize(900, 560);
            // Events are processed first so the scroll bar has its range for the new size before
            // its maximum is read; the second pass lets the scrolled grid settle before the
            // picture is taken.
            QApplication::processEvents();
            form->grid()->horizontalScrollBar()->setValue(form->grid()->horizontalScrollBar()->maximum());
            QApplication::processEvents();
            form->grab().save(QDir(shots).filePath(form->objectName() + QStringLiteral(".png")));
        }
    }
}
