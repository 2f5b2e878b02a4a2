/*
 * Runs RecordQueryForm against a test database with a fixed clock and checks what the grid lists,
 * what is printed, which messages appear and which rows end up marked in 查询标志. A test writes its
 * rows, builds or adjusts a RecordQueryDescription, opens the form through the fixture and then
 * works its pickers and buttons as a user would. Database, recorded messages and clock are shared
 * by the fixture and the forms it opens. Rows have to be written before the show or query that is
 * expected to list them, because the grid holds what was last read, not a live view of the table.
 */
#include "common/ui/record_query_form.h"

#include "common/clock.h"
#include "common/db/unit_of_work.h"
#include "common/message_service.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/grid_print.h"
#include "common/ui/record_rows_model.h"

#include <QDateEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// The date part is "today" for the whole fixture: pickers reset to 2026-12-17 at show, so rows
// written with that date are the ones a query with untouched pickers lists.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(10, 30));

// The plain case: one date column, no kinds and no order number. Tests take a copy and change
// single fields, so a change here reaches nearly the whole fixture.
RecordQueryDescription loginLog()
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form36");
    d.caption = QStringLiteral("登录记录查询");
    d.table = QStringLiteral("dljl");
    d.dateColumn = QStringLiteral("登录日期");
    // names() reads column index 2, so the login name has to stay third, and the tests that read
    // index 0 expect the date first.
    d.columns = {QStringLiteral("登录日期"), QStringLiteral("登录时间"), QStringLiteral("登录名")};
    d.print = RecordQueryPrint(QStringLiteral("登录记录"));
    // Sorting by ID gives insertion order, which is why expected lists below follow the order of
    // the addLogin() calls and not the dates.
    d.sort = {{QStringLiteral("ID"), true}};
    return d;
}

// How a form offers the query by order number.
enum class OrderQueryKind { Choice, SecondButton };

// The top-up log, with a query by order number of the given kind; lists only
// 张's rows.
RecordQueryDescription topUps(OrderQueryKind kind)
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form30");
    d.table = QStringLiteral("xfjlk");
    d.dateColumn = QStringLiteral("续费日期");
    // guests() reads column index 1, so the guest's name has to stay second.
    d.columns = {QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("续费日期")};
    d.print = RecordQueryPrint(QStringLiteral("客人续费记录"));
    d.sort = {{QStringLiteral("ID"), true}};
    // Combined with whatever the user queries. addTopUp() writes 张 by default, so a row drops out
    // of the listings when a test passes another operator.
    d.extra = Filter::equals(QStringLiteral("操作员"), QStringLiteral("张"));
    if (kind == OrderQueryKind::Choice) {
        // The position in this list is the kind's index: the day range is kind 0 with radio button
        // KindRadio1, the order number is kind 1 with KindRadio2. The helpers and checks below
        // rely on this order.
        d.kinds = {RecordQueryKind::dayRange(QStringLiteral("按续费日期查询")),
                   RecordQueryKind::orderNumber(QStringLiteral("按业务单号查询"), QStringLiteral("请输入业务单编号："))};
        d.kindGroups = RecordQueryDescription::KindGroups::Inline;
    } else {
        // Without kinds there is nothing to choose: the number box gets a button of its own, and
        // chosenKind() stays -1.
        d.secondOrderButton = true;
        d.orderLabel = QStringLiteral("请输入业务单编号：");
    }
    return d;
}

// Pairs a variant with a text for SCOPED_TRACE, so a failure inside a loop over both variants
// tells which one was running.
struct NamedOrderQueryKind {
    const char *name;
    OrderQueryKind kind;
};
const NamedOrderQueryKind kOrderQueryKinds[] = {
    {"radio buttons", OrderQueryKind::Choice},
    {"second button", OrderQueryKind::SecondButton},
};

class RecordQueryFormTest : public ::testing::Test {
protected:
    // Takes the date and time as texts, so a test can store a blank, an unpadded day such as
    // 2026-12-9, or something that is no date at all. The values are set between append() and
    // post(), and the commit ends the unit of work before the form reads the table.
    void addLogin(const QString &date, const QString &name, const QString &time = QStringLiteral("8:00:00"))
    {
        UnitOfWork work(db.session());
        Table log(db.session(), QStringLiteral("dljl"));
        log.open();
        log.append();
        log.set(QStringLiteral("登录日期"), date);
        log.set(QStringLiteral("登录时间"), time);
        log.set(QStringLiteral("登录名"), name);
        log.post();
        work.commit();
    }

    // show() makes the first listing and sets the pickers, so rows meant for it must be written
    // before this call. The returned form is a local of the test body and is therefore destroyed
    // before the fixture members it was given.
    std::unique_ptr<RecordQueryForm> open(const RecordQueryDescription &description)
    {
        auto form = std::make_unique<RecordQueryForm>(db.session(), messages, clock, description);
        form->show();
        return form;
    }

    // The grid's column of login names, top to bottom.
    static QStringList names(const RecordQueryForm &form)
    {
        QStringList texts;
        const QAbstractItemModel *model = form.grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 2).data().toString();
        return texts;
    }

    // Leaves the choice of kind alone: on a form with radio buttons the click runs whichever kind
    // is chosen at that moment. The form must have a QueryButton, since the result of findChild()
    // is used directly.
    static void query(RecordQueryForm &form, const QDate &from, const QDate &to)
    {
        form.fromPicker()->setDate(from);
        form.toPicker()->setDate(to);
        form.findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
    }

    // Fills the columns that topUps() lists, filters and queries. The date is a text here too, so
    // a single space gives a row without a date.
    void addTopUp(int order, const QString &guest, const QString &date, const QString &operatorName = QStringLiteral("张"))
    {
        AddRow(db.session(), QStringLiteral("xfjlk"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("客人姓名"), guest},
                {QStringLiteral("续费日期"), date},
                {QStringLiteral("操作员"), operatorName}});
    }

    // The guests of the rows marked 1, by ID.
    QStringList markedGuests()
    {
        // Reads the marks from the table and not through the form, and without the operator
        // filter, so a mark put by mistake on another operator's row would show up in the result.
        Table log(db.session(), QStringLiteral("xfjlk"));
        log.setFilter(Filter::equals(QStringLiteral("查询标志"), 1));
        log.setSort({{QStringLiteral("ID"), true}});
        log.open();
        QStringList guests;
        for (bool more = log.first(); more; more = log.next())
            guests << log.value(QStringLiteral("客人姓名")).toString();
        return guests;
    }

    // Types `number` and queries by it the way the form offers.
    static void queryOrder(RecordQueryForm &form, int number)
    {
        form.findChild<QSpinBox *>(QStringLiteral("OrderNumberBox"))->setValue(number);
        // A form built without kinds has no KindRadio2, so a null result here means the variant
        // with the second button.
        if (auto *byOrder = form.findChild<QRadioButton *>(QStringLiteral("KindRadio2"))) {
            byOrder->click();
            form.findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
        } else {
            form.findChild<QPushButton *>(QStringLiteral("OrderQueryButton"))->click();
        }
    }

    // The date query, with the date kind chosen where the form has a choice.
    static void queryDays(RecordQueryForm &form, const QDate &from, const QDate &to)
    {
        // The kind has to be chosen before the click on the query button: after queryOrder() the
        // order number is still the chosen kind, and the button would run that query again.
        if (auto *byDate = form.findChild<QRadioButton *>(QStringLiteral("KindRadio1")))
            byDate->click();
        query(form, from, to);
    }

    // The grid's column of guests, top to bottom.
    static QStringList guests(const RecordQueryForm &form)
    {
        QStringList texts;
        for (int row = 0; row < form.rows()->rowCount(); ++row)
            texts << form.rows()->index(row, 1).data().toString();
        return texts;
    }

    TestDatabase db;
    // Collects the texts the form reports, so an empty `shown` at the end of a test also proves
    // that no query failed unnoticed.
    ScriptedMessages messages;
    FixedClock clock{kNow};
};

} // namespace

// The first listing has no date condition: the row with a blank date is listed beside the dated
// one, and no message complains about it.
TEST_F(RecordQueryFormTest, ShowListsEveryRowAndSetsThePickersToToday)
{
    addLogin(QStringLiteral("2026-12-16"), QStringLiteral("甲"));
    addLogin(QStringLiteral(" "), QStringLiteral("乙"));
    RecordQueryDescription stockIn = loginLog();
    // Moves the from picker alone: today is 2026-12-17, so from becomes 12-16 while to stays at
    // 12-17.
    stockIn.fromDaysBeforeToday = 1;
    auto form = open(stockIn);

    EXPECT_EQ(form->windowTitle(), QStringLiteral("登录记录查询"));
    EXPECT_EQ(names(*form), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(form->fromPicker()->date(), QDate(2026, 12, 16));
    EXPECT_EQ(form->toPicker()->date(), QDate(2026, 12, 17));
    EXPECT_EQ(form->grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("登录日期"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// Runs several ranges on one form, so every case also checks that the previous result is replaced,
// in the grid as well as in the print.
TEST_F(RecordQueryFormTest, QueryListsThePickedDaysAndPrintsOnlyThem)
{
    addLogin(QStringLiteral("2026-12-15"), QStringLiteral("前天"));
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("今天"));
    addLogin(QStringLiteral(" "), QStringLiteral("无日期"));
    addLogin(QStringLiteral("2026-12-9"), QStringLiteral("九日"));
    auto form = open(loginLog());

    struct Case {
        const char *name;
        QDate from, to;
        QStringList listed;
    };
    // Both end days count, so 12-9 to 12-15 lists the rows dated on exactly those days. The
    // unpadded 2026-12-9 must be read as a date: compared as text it would sort after 2026-12-15
    // and drop out. 前天 comes first because it was inserted first. A range that runs backwards
    // lists nothing and is no error.
    const Case cases[] = {
        {"pickers left at today", kNow.date(), kNow.date(), {QStringLiteral("今天")}},
        {"both end days", QDate(2026, 12, 9), QDate(2026, 12, 15), {QStringLiteral("前天"), QStringLiteral("九日")}},
        {"from after to", QDate(2026, 12, 17), QDate(2026, 12, 9), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        query(*form, c.from, c.to);
        EXPECT_EQ(names(*form), c.listed);
        // The pages are joined so that a text is found whichever page it is on. The printed count
        // has to agree with the query, for example 共有 2 条记录 for the case of both end days.
        const QString printed = printBoth(form->gridPrint()).pages.join(QString());
        EXPECT_TRUE(printed.contains(QStringLiteral("共有 %1 条记录").arg(c.listed.size()))) << printed.toStdString();
        // Checked in both directions: a name is printed exactly when its row is listed, so rows of
        // an earlier case cannot linger in the print.
        for (const QString &name : {QStringLiteral("前天"), QStringLiteral("今天"), QStringLiteral("九日")})
            EXPECT_EQ(printed.contains(name), c.listed.contains(name)) << name.toStdString();
    }
    // The blank date was left out of the queries without a message, in contrast to the unreadable
    // text in the next test.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// A text that is no date cannot be placed inside or outside the range, so its row is left out and
// reported. The message gives the ID, which is 2 for the second row inserted, and the name of the
// date column.
TEST_F(RecordQueryFormTest, UnreadableDatesAreNamedNotHidden)
{
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("今天"));
    addLogin(QStringLiteral("明天吧"), QStringLiteral("乱写"));
    auto form = open(loginLog());
    query(*form, kNow.date(), kNow.date());

    EXPECT_EQ(names(*form), QStringList{QStringLiteral("今天")});
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("以下记录的登录日期不是有效日期，未列入查询结果（记录号：2）")});
}

// The condition in `extra` has to be added to three different listings: the one at show, the query
// by days and a filter passed to listWhere(). Two of the three rows belong to 甲, hence 2 at show
// and 1 after the query for the 17th.
TEST_F(RecordQueryFormTest, ExtraConditionHoldsOnShowOnQueryAndOnAFilteredList)
{
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("甲"));
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("乙"));
    addLogin(QStringLiteral("2026-12-1"), QStringLiteral("甲"));
    RecordQueryDescription onlyJia = loginLog();
    onlyJia.extra = Filter::equals(QStringLiteral("登录名"), QStringLiteral("甲"));
    auto form = open(onlyJia);
    EXPECT_EQ(names(*form).size(), 2);

    query(*form, kNow.date(), kNow.date());
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("甲")});

    // A second query kind lists without marks; the form's rows still hold.
    form->listWhere(Filter::equals(QStringLiteral("登录日期"), QStringLiteral("2026-12-1")));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("甲")});
    // The name alone would be the same as after the query above; the date in column 0 shows that
    // the other 甲 row is now the one listed.
    EXPECT_EQ(form->grid()->model()->index(0, 0).data().toString(), QStringLiteral("2026-12-1"));
}

TEST_F(RecordQueryFormTest, EachShowListsRowsWrittenSinceAndClosingLetsThemGo)
{
    auto form = open(loginLog());
    EXPECT_TRUE(names(*form).isEmpty());
    form->close();
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("后来的"));
    // The row is already committed, yet a closed form holds no rows; it is read at the next show.
    EXPECT_EQ(form->grid()->model()->rowCount(), 0);

    // Changed while the form is closed, so that the reset at show has something to undo.
    form->fromPicker()->setDate(QDate(2020, 1, 1));
    form->show();
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("后来的")});
    EXPECT_EQ(form->fromPicker()->date(), kNow.date()) << "pickers reset at every show";
    // The first row is selected after a show without any click.
    EXPECT_TRUE(form->grid()->selectionModel()->isRowSelected(0, {}));
}

// The seconds are offsets from midnight of the picked days, and both bounds count. With 1 and
// 86400, the range 12-16 to 12-17 runs from 12-16 0:00:01 to 12-18 0:00:00. The first row is one
// second too early, the last one second too late, and the two between are listed.
TEST_F(RecordQueryFormTest, DateTimeColumnIsComparedAsAPointInTime)
{
    const QDate from(2026, 12, 16);
    const QDate to(2026, 12, 17);
    struct Row {
        const char *card;
        QDateTime at;
    };
    const Row rows[] = {
        {"midnight starting from", TextFormats::naiveDateTime(from, QTime(0, 0, 0))},
        {"second after", TextFormats::naiveDateTime(from, QTime(0, 0, 1))},
        {"midnight ending to", TextFormats::naiveDateTime(to.addDays(1), QTime(0, 0, 0))},
        {"second later", TextFormats::naiveDateTime(to.addDays(1), QTime(0, 0, 1))},
    };
    {
        UnitOfWork work(db.session());
        Table members(db.session(), QStringLiteral("hyzl"));
        members.open();
        for (const Row &r : rows) {
            members.append();
            members.set(QStringLiteral("会员卡号"), QString::fromUtf8(r.card));
            members.set(QStringLiteral("姓名"), QStringLiteral("会员"));
            members.set(QStringLiteral("办卡时间"), r.at);
            members.post();
        }
        work.commit();
    }
    RecordQueryDescription cards;
    cards.table = QStringLiteral("hyzl");
    cards.dateColumn = QStringLiteral("办卡时间");
    cards.columns = {QStringLiteral("会员卡号"), QStringLiteral("办卡时间")};
    cards.sort = {{QStringLiteral("ID"), true}};
    cards.dateTimeColumn = true;
    cards.fromSeconds = 1;
    cards.toSeconds = 86400;
    auto form = open(cards);
    query(*form, from, to);

    // Read here directly, because this grid has the card number in column 0 and the fixture's
    // helpers read other columns.
    QStringList listed;
    for (int row = 0; row < form->rows()->rowCount(); ++row)
        listed << form->rows()->index(row, 0).data().toString();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("second after"), QStringLiteral("midnight ending to")}));
    // A point in time is shown as text with the hour unpadded: 0:00:01.
    EXPECT_EQ(form->rows()->index(0, 1).data().toString(), QStringLiteral("2026-12-16 0:00:01"));
}

// The missing column is used as the date column but is not among the listed columns. Show and
// query together may produce exactly one message.
TEST_F(RecordQueryFormTest, AFailedQueryIsShownAndTheFormStays)
{
    RecordQueryDescription broken = loginLog();
    broken.dateColumn = QStringLiteral("没有这一列");
    auto form = open(broken);
    query(*form, kNow.date(), kNow.date());
    // Has to be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("没有这一列"))) << messages.shown[0].toStdString();
    EXPECT_TRUE(form->isVisible());
}

// Minimising and restoring is not a new show: had the form reset itself as it does after close(),
// the picker would be back at the 17th and both rows would be listed.
TEST_F(RecordQueryFormTest, RestoringAMinimisedFormKeepsItsQuery)
{
    addLogin(QStringLiteral("2026-12-1"), QStringLiteral("月初"));
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("今天"));
    auto form = open(loginLog());
    query(*form, QDate(2026, 12, 1), QDate(2026, 12, 1));
    form->showMinimized();
    form->showNormal();
    EXPECT_EQ(form->fromPicker()->date(), QDate(2026, 12, 1));
    EXPECT_EQ(names(*form), QStringList{QStringLiteral("月初")});
}

// With a time column, the two texts are put together into one point in time. The range runs from
// 12-16 0:00:01 to 12-17 23:59:59, both included, so 零点 is one second too early and 次日零点 one
// second too late. A time compared apart from its day would get the rows between the end days
// wrong.
TEST_F(RecordQueryFormTest, DayAndTimeTextsAreComparedAsAPointInTime)
{
    addLogin(QStringLiteral("2026-12-16"), QStringLiteral("零点"), QStringLiteral("0:00:00"));
    addLogin(QStringLiteral("2026-12-16"), QStringLiteral("一秒"), QStringLiteral("0:00:01"));
    addLogin(QStringLiteral("2026-12-17"), QStringLiteral("最后一秒"), QStringLiteral("23:59:59"));
    addLogin(QStringLiteral("2026-12-18"), QStringLiteral("次日零点"), QStringLiteral("0:00:00"));
    RecordQueryDescription stays = loginLog();
    stays.timeColumn = QStringLiteral("登录时间");
    stays.fromSeconds = 1;
    stays.toSeconds = 86399;
    auto form = open(stays);
    query(*form, QDate(2026, 12, 16), QDate(2026, 12, 17));
    EXPECT_EQ(names(*form), (QStringList{QStringLiteral("一秒"), QStringLiteral("最后一秒")}));
}

// Shows that the two queries are independent: the date query rewrites the marks, the query by
// number reads the order's rows without looking at marks or dates.
TEST_F(RecordQueryFormTest, QueryByOrderNumberListsThatOrderWhateverItsMarksAndMarksNothing)
{
    addTopUp(10001, QStringLiteral("月初"), QStringLiteral("2026-12-1"));
    addTopUp(10001, QStringLiteral("今天"), QStringLiteral("2026-12-17"));
    addTopUp(10002, QStringLiteral("别单"), QStringLiteral("2026-12-17"));
    addTopUp(10001, QStringLiteral("别人记的"), QStringLiteral("2026-12-1"), QStringLiteral("李"));
    addTopUp(10001, QStringLiteral("无日期"), QStringLiteral(" "));

    // Both variants run on the same rows. The first one leaves 月初 marked, so the second starts
    // with marks in place that its own date query has to replace.
    for (const NamedOrderQueryKind &k : kOrderQueryKinds) {
        SCOPED_TRACE(k.name);
        auto form = open(topUps(k.kind));

        queryDays(*form, kNow.date(), kNow.date());
        ASSERT_EQ(guests(*form), (QStringList{QStringLiteral("今天"), QStringLiteral("别单")}));
        const QStringList marked = markedGuests();
        // The date query marks exactly what it lists. This state is the reference for the queries
        // by number that follow.
        ASSERT_EQ(marked, guests(*form));

        struct Case {
            const char *name;
            int number;
            QStringList listed;
        };
        // For 10001 the row written by 李 is left out by the description's `extra`, while 无日期 is
        // listed, since a date plays no part here. An unknown number gives an empty list and no
        // message.
        const Case cases[] = {
            {"marked and unmarked rows of the order, not another's rows",
             10001, {QStringLiteral("月初"), QStringLiteral("今天"), QStringLiteral("无日期")}},
            {"order with only marked rows", 10002, {QStringLiteral("别单")}},
            {"unknown number", 99999, {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            queryOrder(*form, c.number);
            EXPECT_EQ(guests(*form), c.listed);
            EXPECT_EQ(markedGuests(), marked) << "a query by number writes no mark";
        }

        // The date query still works beside it.
        queryDays(*form, QDate(2026, 12, 1), QDate(2026, 12, 1));
        EXPECT_EQ(guests(*form), QStringList{QStringLiteral("月初")});
        // The marks have moved: 今天 and 别单 lost theirs, and 李's row of the same day, 2026-12-1, got
        // none because `extra` also limits what is marked.
        EXPECT_EQ(markedGuests(), QStringList{QStringLiteral("月初")});
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    }
}

// The box starts at 20000 although no such order exists; it is a starting value, not a lookup.
TEST_F(RecordQueryFormTest, EachShowChoosesTheDateKindAndTheFirstOrderNumber)
{
    addTopUp(10000, QStringLiteral("首单"), QStringLiteral("2026-12-1"));
    addTopUp(10001, QStringLiteral("今天"), QStringLiteral("2026-12-17"));
    for (const NamedOrderQueryKind &k : kOrderQueryKinds) {
        SCOPED_TRACE(k.name);
        RecordQueryDescription d = topUps(k.kind);
        d.firstOrderNumber = 20000;
        // A kind made by orderNumber() carries its own starting value, so for the radio buttons it
        // is set there as well.
        if (k.kind == OrderQueryKind::Choice)
            d.kinds[1].number->first = 20000;
        auto form = open(d);
        ASSERT_NE(form->orderNumberBox(), nullptr);
        EXPECT_EQ(form->orderNumberBox()->value(), 20000);
        EXPECT_EQ(form->orderNumberBox()->objectName(), QStringLiteral("OrderNumberBox"));

        // Leaves 10001 in the box and, with radio buttons, the order number chosen, so the next
        // show has both to reset.
        queryOrder(*form, 10001);
        form->close();
        form->show();
        EXPECT_EQ(form->orderNumberBox()->value(), 20000);
        if (k.kind == OrderQueryKind::Choice) {
            // The date kind is index 0. Its radio button and the index are checked together
            // because the query button goes by the chosen kind.
            EXPECT_EQ(form->chosenKind(), 0);
            EXPECT_TRUE(form->kind(0).radio->isChecked());
            EXPECT_FALSE(form->kind(1).radio->isChecked());
            // With radio buttons the one query button serves both kinds, so there is no second
            // one.
            EXPECT_EQ(form->orderQueryButton(), nullptr);
        } else {
            EXPECT_EQ(form->chosenKind(), -1);
            ASSERT_NE(form->orderQueryButton(), nullptr);
            EXPECT_EQ(form->orderQueryButton()->text(), QStringLiteral("   查  询"));
        }
        // So the query button runs the date query again.
        query(*form, kNow.date(), kNow.date());
        EXPECT_EQ(guests(*form), QStringList{QStringLiteral("今天")});
    }
}

// The accessors return null or -1 when the description asks for no order query, and callers can
// test for that.
TEST_F(RecordQueryFormTest, AFormWithoutAnOrderQueryHasNoOrderControls)
{
    auto form = open(loginLog());
    EXPECT_EQ(form->orderNumberBox(), nullptr);
    EXPECT_EQ(form->chosenKind(), -1);
    EXPECT_EQ(form->orderQueryButton(), nullptr);
    // Searched by type without a name, so a number box left on the form under another object name
    // would be found too.
    EXPECT_EQ(form->findChild<QSpinBox *>(), nullptr);
}
