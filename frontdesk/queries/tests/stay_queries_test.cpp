/*
 * Checks the stay, check-out and order queries, from the columns they describe to the PDF they
 * print. One test reads the descriptions alone; the others let open() build the form for an action
 * into the fixture's form member, then work its widgets and compare grid columns flattened by
 * column(). The stay and check-out forms share one table of cases, with KindForm holding what
 * differs between them. The caption members must be set before such a case runs, because its steps
 * look up their kind by caption only at that moment.
 */
#include "frontdesk/queries/stay_queries.h"

#include "common/db/schema.h"
#include "common/message_service.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/grid_print.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

const QString kOrder = QStringLiteral("业务单编号");
const QString kGuest = QStringLiteral("客人姓名");
const QString kNotFound = QStringLiteral("在数据库中无此业务单编号,请检查输入是否有误.");

// A missing query fails its test instead of crashing the run.
const MenuQuery &stayQuery(const QString &action)
{
    // The reference return leaves no null to hand back, so a missing action throws, and GoogleTest
    // records the exception as a failure of the running test.
    const MenuQuery *query = FindMenuQuery(FrontDeskStayQueries(), action);
    if (!query)
        throw std::runtime_error("no stay query for " + action.toStdString());
    return *query;
}

// Where the two kind forms differ, as these tests see them.
struct KindForm {
    const char *action;
    QString room;         // the column naming each row
    QString dayColumn;
    QString timeColumn;
    const char *days;     // the kind captions
    const char *name;
    const char *number;
    const char *unit;     // nullptr: no unit kind
};

// Captions must equal the radio button texts, as kind() compares them whole. The null unit makes
// the case loop skip the unit cases for this form.
const KindForm kStays{"actStayQuery", QStringLiteral("所开房间号"), QStringLiteral("开房日期"),
                      QStringLiteral("开房时间"), "按入住日期查询", "按入住客人姓名查询", "按入住业务单号查询", nullptr};
const KindForm kCheckOuts{"actCheckOutQuery", QStringLiteral("房间号"), QStringLiteral("退房日期"),
                          QStringLiteral("退房时间"), "按退房日期查询", "按退房客人姓名查询", "按业务单号查询",
                          "按签单单位查询"};

class StayQueriesTest : public ::testing::Test, public DeskFormContext {
protected:
    void open(const char *action)
    {
        // The new form is built before reset() destroys the previous one, so a test can call
        // open() once per action.
        form.reset(NewMenuQueryForm(stayQuery(QString::fromLatin1(action)), db.session(), context));
        form->show();
    }

    void addUnits(const QStringList &names)
    {
        for (const QString &name : names)
            AddRow(db.session(), QStringLiteral("qddw"), {{QStringLiteral("签单单位名称"), name}});
    }

    // The kind whose radio button reads `caption`; -1 for none.
    int kind(const char *caption) const
    {
        for (int i = 0; i < int(form->description().kinds.size()); ++i)
            if (form->kind(i).radio->text() == QString::fromUtf8(caption))
                return i;
        // The ASSERT macros need a void function, so the failure is recorded here and the method
        // goes on to its return.
        ADD_FAILURE() << "no kind " << caption;
        return -1;
    }

    void click(const char *button) const
    {
        QPushButton *b = form->findChild<QPushButton *>(QString::fromLatin1(button));
        // A failed ASSERT leaves only click(), not the test that called it; the failure still
        // counts.
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    static std::string column(const RecordRowsModel *rows, const QString &name)
    {
        QStringList texts;
        const int c = int(rows->columns().indexOf(name));
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, c).data().toString();
        return texts.join(QLatin1Char(' ')).toStdString();
    }

    // As a member of the derived class it is destroyed before the DeskFormContext base, whose
    // session and context the form was given.
    std::unique_ptr<RecordQueryForm> form;
    // The captions of the form's name, number and unit kinds.
    const char *nameKind = nullptr;
    const char *numberKind = nullptr;
    const char *unitKind = nullptr;
};

} // namespace

// Each query has its own action (the menu test sees each has an entry), and
// every column it shows is one its table has.
TEST(StayQueries, EachQueryHasItsMenuActionAndRealColumns)
{
    // Holds the actions seen so far, so a repeated one fails below, and the final size counts
    // distinct actions rather than entries.
    QSet<QString> actions;
    for (const MenuQuery &query : FrontDeskStayQueries()) {
        const RecordQueryDescription &d = query.description;
        SCOPED_TRACE(query.action.toStdString());
        EXPECT_FALSE(actions.contains(query.action));
        actions.insert(query.action);
        // Shared by the main table and the optional detail table, so the columns of both are
        // looked up in the table definition.
        const auto check = [](const QString &table, const QStringList &columns) {
            const TableDef &def = RequireServerTable(table);
            for (const QString &c : columns)
                EXPECT_NE(def.column(c), nullptr) << table.toStdString() << "." << c.toStdString();
        };
        check(d.table, d.columns);
        if (d.detail)
            check(d.detail->table, d.detail->columns);
    }
    EXPECT_EQ(actions.size(), 3);
    EXPECT_EQ(FindMenuQuery(FrontDeskStayQueries(), QStringLiteral("actCheckIn")), nullptr);
}

// The stay query stands on one tab of its own title; the others have none.
TEST_F(StayQueriesTest, OnlyTheStayQueryStandsOnATab)
{
    const struct {
        const char *action;
        QStringList tabs;
    } cases[] = {
        {"actStayQuery", {QStringLiteral("历史入住记录查询")}},
        {"actCheckOutQuery", {}},
        {"actOrderQuery", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        open(c.action);
        QStringList tabs;
        auto *control = form->findChild<QTabWidget *>();
        // A form without tabs gives a null control; the loop then never runs and the list stays
        // empty, as two of the three cases expect.
        for (int i = 0; control && i < control->count(); ++i)
            tabs << control->tabText(i);
        EXPECT_EQ(tabs, c.tabs);
        if (control) {
            // The whole form is on the page: the grid and the query button.
            EXPECT_TRUE(control->widget(0)->isAncestorOf(form->grid()));
            EXPECT_TRUE(control->widget(0)->isAncestorOf(form->findChild<QPushButton *>(QStringLiteral("QueryButton"))));
            // isVisible() also requires the parents to be visible, so this holds only while the
            // form is shown and its page is the current one.
            EXPECT_TRUE(form->grid()->isVisible());
        }
    }
}

// Every kind of both forms: the date-time bounds from 0:00:01 to 23:59:59,
// an exact name holding a quote, an order number, a signing unit, show all.
TEST_F(StayQueriesTest, EachKindListsItsRows)
{
    addUnits({QStringLiteral("甲公司"), QStringLiteral("乙公司")});
    const QDate dec16(2026, 12, 16), dec17(2026, 12, 17);
    using Set = std::function<void()>;
    // Returns a step to run later, since no form exists while the cases are built. An omitted time
    // is an invalid QTime and leaves the picker as shown; QTime(0, 0) is valid, so midnight can be
    // asked for.
    const auto days = [this](QDate from, QDate to, QTime fromTime = {}, QTime toTime = {}) {
        return Set([=, this] {
            form->fromPicker()->setDate(from);
            form->toPicker()->setDate(to);
            if (fromTime.isValid())
                form->fromTimePicker()->setTime(fromTime);
            if (toTime.isValid())
                form->toTimePicker()->setTime(toTime);
        });
    };
    const auto name = [this](const char *text) {
        return Set([=, this] { form->kind(kind(nameKind)).text->setText(QString::fromUtf8(text)); });
    };
    // Null leaves the list untouched, which tests a query made without picking a unit.
    const auto unit = [this](const char *text) {
        return Set([=, this] {
            if (text)
                form->kind(kind(unitKind)).pick->setCurrentText(QString::fromUtf8(text));
        });
    };
    // The values index the captions array in the loop below, so both must keep the same order.
    enum Which { kDays, kName, kNumber, kUnit };
    struct Case {
        const char *name;
        Which which;
        Set set;
        std::string listed;
    };
    // At the shown times, 16 to 17 runs from 0:00:01 to 23:59:59: A is a second too early, E a
    // second too late, and B and C lie on the bounds. Starting at 0:00:00 lets A in; ending at
    // 23:59:58 drops C. The three name spellings tell an exact match from one that drops or
    // doubles the quote. D has no day, so no day case lists it.
    const Case cases[] = {
        {"days at the shown times: 0:00:00 out, 0:00:01 and 23:59:59 in", kDays, days(dec16, dec17), "B C"},
        {"days from 0:00:00", kDays, days(dec16, dec17, QTime(0, 0)), "A B C"},
        {"days up to 23:59:58", kDays, days(dec16, dec17, {}, QTime(23, 59, 58)), "B"},
        {"the day after alone, from 0:00:00", kDays, days(dec17.addDays(1), dec17.addDays(1), QTime(0, 0)), "E"},
        {"name with a quote, exactly", kName, name("O'Brien"), "C D"},
        {"name without the quote", kName, name("OBrien"), "E"},
        {"name nobody has", kName, name("O''Brien"), ""},
        {"order number", kNumber, [this] { form->kind(kind(numberKind)).number->setValue(10002); },
         "B C"},
        {"picked unit", kUnit, unit("乙公司"), "C"},
        {"unit list left at its reset text", kUnit, unit(nullptr), ""},
    };

    for (const KindForm *f : {&kStays, &kCheckOuts}) {
        SCOPED_TRACE(f->action);
        const QString table = stayQuery(QString::fromLatin1(f->action)).description.table;
        // E is stored second but has the highest number, so a list in storage order would read "A
        // E B C D". Order 10002 has two rooms, hence "B C" for one number.
        const struct {
            int order;
            const char *room;
            const char *guest;
            const char *day;
            const char *time;
            const char *unit;
        } rows[] = {
            {10001, "A", "零点", "2026-12-16", "0:00:00", "甲公司"},
            {10004, "E", "OBrien", "2026-12-18", "0:00:00", "丙公司"},
            {10002, "B", "一秒", "2026-12-16", "0:00:01", ""},
            {10002, "C", "O'Brien", "2026-12-17", "23:59:59", "乙公司"},
            {10003, "D", "O'Brien", " ", " ", ""},
        };
        for (const auto &r : rows)
            AddRow(db.session(), table,
                   {{kOrder, r.order}, {f->room, QString::fromUtf8(r.room)}, {kGuest, QString::fromUtf8(r.guest)},
                    {f->dayColumn, QString::fromUtf8(r.day)}, {f->timeColumn, QString::fromUtf8(r.time)},
                    {QStringLiteral("签单单位"), QString::fromUtf8(r.unit)}});
        // The steps captured the fixture, not the captions, so setting these here makes the same
        // cases work on either form.
        nameKind = f->name;
        numberKind = f->number;
        unitKind = f->unit;
        open(f->action);
        EXPECT_EQ(column(form->rows(), f->room), "A B C D E") << "on show, by order number";
        EXPECT_EQ(form->chosenKind(), 0);
        EXPECT_EQ(form->fromTimePicker()->time(), QTime(0, 0, 1));
        EXPECT_EQ(form->toTimePicker()->time(), QTime(23, 59, 59));
        EXPECT_EQ(form->kind(kind(f->number)).number->value(), 10000);

        const char *captions[] = {f->days, f->name, f->number, f->unit};
        for (const Case &c : cases) {
            // Only the stay form has a null caption, for its unit kind, so it skips the last two
            // cases.
            if (!captions[c.which])
                continue;
            SCOPED_TRACE(c.name);
            // Reopening brings back the opening values, and the cases depend on it: a from time
            // left at 0:00:00 would add A to the 23:59:58 case, and 乙公司 left picked would list C
            // where nothing is expected.
            form->close();
            form->show();
            form->kind(kind(captions[c.which])).radio->click();
            c.set();
            click("QueryButton");
            EXPECT_EQ(column(form->rows(), f->room), c.listed);
        }

        // Show all lists every row again at once; its query button then changes nothing.
        form->kind(0).radio->click();
        EXPECT_EQ(column(form->rows(), f->room), "A B C D E");
        // 10000 is below the other stored numbers, so a fresh read would put F first.
        AddRow(db.session(), table, {{kOrder, 10000}, {f->room, QStringLiteral("F")}});
        click("QueryButton");
        EXPECT_EQ(column(form->rows(), f->room), "A B C D E");
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
        form->close();
    }
}

// Settled orders above in number order, the selected one's room lines
// below; a typed number moves nothing until "  定  位".
TEST_F(StayQueriesTest, OrderQueryLocatesAnOrderAndShowsItsLines)
{
    // Stored out of number order, so the sorted list expected below cannot come from storage
    // order.
    for (const int number : {10003, 10001, 10002})
        AddRow(db.session(), QStringLiteral("ywdzk"),
               {{kOrder, number}, {kGuest, QStringLiteral("客%1").arg(number)}});
    const struct {
        int order;
        const char *room;
        const char *charge;
    } lines[] = {{10001, "101", "100.5"}, {10002, "201", "80"}, {10001, "102", "20"}, {10003, "301", "60"}};
    for (const auto &l : lines)
        AddRow(db.session(), QStringLiteral("tfzk"),
               {{kOrder, l.order}, {QStringLiteral("房间号"), QString::fromUtf8(l.room)},
                {QStringLiteral("房费"), QString::fromUtf8(l.charge)},
                {QStringLiteral("应收款"), QString::fromUtf8(l.charge)}});
    open("actOrderQuery");
    EXPECT_EQ(column(form->rows(), kOrder), "10001 10002 10003");
    EXPECT_EQ(form->locateBox()->value(), 10000);

    const auto selected = [&] { return form->grid()->currentIndex().row(); };
    // Builds a step for the case table; number is copied into it because the step runs after this
    // call has ended.
    const auto locate = [&](int number) {
        return [=, this] {
            form->locateBox()->setValue(number);
            form->locateButton()->click();
        };
    };
    struct Case {
        const char *name;
        std::function<void()> act;
        int row;
        std::string lines;
        QStringList shown;
    };
    const Case cases[] = {
        {"first order on show", [] {}, 0, "101 102", {}},
        {"a typed number alone moves nothing", [&] { form->locateBox()->setValue(10003); }, 0, "101 102", {}},
        {"located", [&] { form->locateButton()->click(); }, 2, "301", {}},
        {"not listed: the message, selection kept", locate(99999), 2, "301", {kNotFound}},
        {"moved by keys", [&] { form->grid()->setCurrentIndex(form->rows()->index(1, 0)); }, 1, "201", {}},
        {"located back to the first", locate(10001), 0, "101 102", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case is compared with its own messages; the one for 99999 would
        // otherwise still be there in the two cases after it.
        messages.shown.clear();
        c.act();
        EXPECT_EQ(selected(), c.row);
        EXPECT_EQ(column(form->detailRows(), QStringLiteral("房间号")), c.lines);
        EXPECT_EQ(messages.shown, c.shown);
    }
}

// Each print read back from the PDF: landscape, its title and company
// caption, and the rows the grid shows at that moment (for the order
// query, the lower grid of the selected order only, with its total).
TEST_F(StayQueriesTest, PrintsReadBackFromPdf)
{
    for (const int number : {10001, 10002})
        AddRow(db.session(), QStringLiteral("ywdzk"), {{kOrder, number}});
    const struct {
        int order;
        const char *room;
        const char *charge;
    } lines[] = {{10001, "101", "100.5"}, {10002, "201", "80"}, {10001, "102", "20"}};
    // Each line goes into two tables: tfzk feeds the check-out query and the order query's lower
    // grid, rzjl the stay query.
    for (const auto &l : lines) {
        AddRow(db.session(), QStringLiteral("tfzk"),
               {{kOrder, l.order}, {QStringLiteral("房间号"), QString::fromUtf8(l.room)},
                {QStringLiteral("房费"), QString::fromUtf8(l.charge)}, {QStringLiteral("退房日期"), QStringLiteral("2026-12-17")},
                {QStringLiteral("退房时间"), QStringLiteral("9:00:00")}});
        AddRow(db.session(), QStringLiteral("rzjl"),
               {{kOrder, l.order}, {QStringLiteral("所开房间号"), QString::fromUtf8(l.room)}});
    }

    struct Case {
        const char *name;
        const char *action;
        std::function<void()> act;
        QStringList texts;
        QStringList absent;
    };
    // Order 10001 has the charges 100.5 and 20, so two records total 120.5. Absent texts are
    // searched as substrings of the whole output, which works because 101, 102 and 201 do not
    // occur inside 10001, 10002 or the stored date and time.
    const Case cases[] = {
        {"stay query, every row", "actStayQuery", [] {},
         {QStringLiteral("入住记录查询"), QStringLiteral("历史客人入住记录列表"), QStringLiteral("业务单消费查询"),
          QStringLiteral("共有 3 条记录")},
         {QStringLiteral("合计")}},
        {"check-out query, one order", "actCheckOutQuery",
         [&] {
             // Kind 3 is this form's order number kind.
             form->kind(3).radio->click();
             form->kind(3).number->setValue(10001);
             form->findChild<QPushButton *>(QStringLiteral("QueryButton"))->click();
         },
         {QStringLiteral("退房记录查询"), QStringLiteral("退房记录列表"), QStringLiteral("业务单消费查询"),
          QStringLiteral("共有 2 条记录"), QStringLiteral("合计"), QStringLiteral("120.5")},
         {QStringLiteral("201")}},
        {"order query, the lines of the selected order", "actOrderQuery",
         [&] {
             form->locateBox()->setValue(10002);
             form->locateButton()->click();
         },
         {QStringLiteral("业务单查询"), QStringLiteral("业务单消费查询"), QStringLiteral("共有 1 条记录"),
          QStringLiteral("小计"), QStringLiteral("201")},
         {QStringLiteral("101"), QStringLiteral("102")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.action);
        c.act();
        QString box;
        const Printed printed = printBoth(form->gridPrint(), &box);
        const QStringList size = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(size.size(), 4) << box.toStdString();
        // The box gives two corners, so with the first at 0 0 the last two numbers are width and
        // height: 842 by 595 is landscape, 595 by 842 is not.
        EXPECT_GT(size[2].toDouble(), size[3].toDouble()) << "landscape: " << box.toStdString();
        // Joining the pages lets a text count on whichever page it is printed.
        const QString pdf = pdfPageTexts(printed.pdf).join(QLatin1Char('\n'));
        for (const QString &text : c.texts)
            EXPECT_TRUE(pdf.contains(text)) << text.toStdString() << "\n" << pdf.toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(pdf.contains(text)) << text.toStdString() << "\n" << pdf.toStdString();
        form->close();
    }
}
