/*
 * Checks the richer layouts of RecordQueryForm: several query kinds chosen by radio button, a
 * detail grid that follows the selected row, and locating an order by number. Descriptions are
 * built by checkOuts() and orders() or inside a test, and the fixture opens them on a test
 * database with a fixed clock. Results are compared as short texts of room markers, once from the
 * grid and once from the rows marked in the table, which shows that the day kinds write marks and
 * the others leave them. Several tests run their cases in sequence on one form, so the order of
 * the steps matters.
 */
#include "common/ui/record_query_form.h"

#include "common/clock.h"
#include "common/db/unit_of_work.h"
#include "common/message_service.h"
#include "common/records/signing_units.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/grid_print.h"
#include "common/ui/record_rows_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Its date, 2026-12-17, is what the date pickers are reset to at show; the dates of the test lines
// are chosen around it.
const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(10, 30));
const QString kOrder = QStringLiteral("业务单编号");
const QString kRoom = QStringLiteral("房间号");   // each row's marker in these tests
// Serves as the placeholder of the unit box: it is displayed while nothing is picked and is not an
// entry of the list.
const QString kUnitList = QStringLiteral("签单单位列表");

// The unit list's names, read anew at every show.
QStringList unitNames(DbSession &session)
{
    QStringList names;
    for (const SigningUnit &unit : SigningUnitsInTableOrder(session))
        names << unit.name;
    return names;
}

// Settled room lines queried by kind: every kind the shell offers.
RecordQueryDescription checkOuts(RecordQueryDescription::KindGroups groups)
{
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form23");
    d.caption = QStringLiteral("退房记录查询");
    d.table = QStringLiteral("tfzk");
    d.dateColumn = QStringLiteral("退房日期");
    d.timeColumn = QStringLiteral("退房时间");
    d.timePickers = true;
    // Offsets from midnight that the time pickers take over at show: 1 becomes 0:00:01 and 86399
    // becomes 23:59:59.
    d.fromSeconds = 1;
    d.toSeconds = 86399;
    d.columns = {kOrder, kRoom, QStringLiteral("客人姓名"), QStringLiteral("签单单位"), QStringLiteral("退房日期"),
                 QStringLiteral("退房时间"), QStringLiteral("房费")};
    // Lines of one order share the number, so ID as the second key fixes their order.
    d.sort = {{kOrder, true}, {QStringLiteral("ID"), true}};
    d.print = RecordQueryPrint(QStringLiteral("退房记录查询"));
    d.kindGroups = groups;
    // The function itself is handed over, not its result, so units added or removed after the
    // description was built are still picked up.
    RecordQueryKind::Pick unit{QStringLiteral("签单单位"), QStringLiteral("请选择签单单位:"), unitNames, kUnitList};
    // The order here has to match the enum Kind below, whose values are used as indexes into this
    // list.
    d.kinds = {RecordQueryKind::all(QStringLiteral("显示所有退房记录")),
               RecordQueryKind::dayRange(QStringLiteral("按退房日期查询"), {}, QStringLiteral("的所有客人退房记录")),
               RecordQueryKind::exactText(QStringLiteral("按退房客人姓名查询"), QStringLiteral("客人姓名"),
                                          QStringLiteral("请输入退房客人姓名:")),
               RecordQueryKind::orderNumber(QStringLiteral("按业务单号查询"), QStringLiteral("请输入业务单编号:"), 30000),
               RecordQueryKind::pickList(QStringLiteral("按签单单位查询"), unit)};
    return d;
}

// Indexes into the kinds of checkOuts(). Unscoped, so that the values convert to int for kind()
// and the tests can loop from kDays to kUnit; a new kind must be added here and in checkOuts() at
// the same place.
enum Kind { kAll, kDays, kName, kNumber, kUnit };

class RecordQueryKindsTest : public ::testing::Test {
protected:
    // One settled room line. Day and time are texts, so a single space can stand for a missing
    // date. Members with a default come last, so a test can leave out the unit (empty) and the
    // charge (100).
    struct Line {
        int order;
        QString room;
        QString guest;
        QString day;
        QString time;
        QString unit{};
        QString charge = QStringLiteral("100");
    };

    // The payment is derived from the unit: a line with a unit is written as 签单, one without as
    // 现金. The test of the combined kind depends on this for its fixed condition.
    void addLines(const std::vector<Line> &lines)
    {
        for (const Line &l : lines)
            AddRow(db.session(), QStringLiteral("tfzk"),
                   {{kOrder, l.order},
                    {kRoom, l.room},
                    {QStringLiteral("客人姓名"), l.guest},
                    {QStringLiteral("退房日期"), l.day},
                    {QStringLiteral("退房时间"), l.time},
                    {QStringLiteral("签单单位"), l.unit},
                    {QStringLiteral("付款方式"), l.unit.isEmpty() ? QStringLiteral("现金") : QStringLiteral("签单")},
                    {QStringLiteral("房费"), l.charge}});
    }

    // Writes one row per name in the given order, which is the table order the unit box is
    // expected to follow.
    void addUnits(const QStringList &names)
    {
        for (const QString &name : names)
            AddRow(db.session(), QStringLiteral("qddw"), {{QStringLiteral("签单单位名称"), name}});
    }

    // The unit must exist: remove() acts on the current row, so first() has to find one. If it
    // does not, the ASSERT leaves this helper before the commit, but the calling test goes on.
    void removeUnit(const QString &name)
    {
        UnitOfWork work(db.session());
        Table units(db.session(), QStringLiteral("qddw"));
        units.setFilter(Filter::equals(QStringLiteral("签单单位名称"), name));
        units.open();
        ASSERT_TRUE(units.first());
        units.remove();
        work.commit();
    }

    // show() does the first listing, fills the unit box and resets the controls, so lines and
    // units have to be written before the call.
    std::unique_ptr<RecordQueryForm> open(const RecordQueryDescription &description)
    {
        auto form = std::make_unique<RecordQueryForm>(db.session(), messages, clock, description);
        form->show();
        return form;
    }

    // The marker column of a grid, top to bottom, as one text.
    static std::string listed(const RecordRowsModel *rows, const QString &column = kRoom)
    {
        QStringList texts;
        // Looked up by name, so a description may place the column anywhere, but it has to be
        // among the listed columns.
        const int c = int(rows->columns().indexOf(column));
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, c).data().toString();
        // Joined with single spaces, so three rooms read as "A B C" and an empty grid as an empty
        // text.
        return texts.join(QLatin1Char(' ')).toStdString();
    }

    // The rooms of the lines marked 1.
    std::string marked()
    {
        // Read from the table in ID order, whereas listed() follows the sorting of the form. The
        // two texts can be compared because the tests that do so insert their lines in ascending
        // order number.
        Table table(db.session(), QStringLiteral("tfzk"));
        table.setFilter(Filter::equals(QStringLiteral("查询标志"), 1));
        table.setSort({{QStringLiteral("ID"), true}});
        table.open();
        QStringList rooms;
        for (bool more = table.first(); more; more = table.next())
            rooms << table.value(kRoom).toString();
        return rooms.join(QLatin1Char(' ')).toStdString();
    }

    // A missing button is reported by name instead of being dereferenced. The ASSERT ends this
    // helper, not the test that called it.
    static void click(RecordQueryForm &form, const char *button)
    {
        QPushButton *b = form.findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    // The forms get these three by way of open() and are locals of the tests, so they are
    // destroyed first.
    TestDatabase db;
    ScriptedMessages messages;
    FixedClock clock{kNow};
};

} // namespace

// Each kind's query, chosen by its radio button; only the day kind marks.
TEST_F(RecordQueryKindsTest, EachKindListsItsRows)
{
    addUnits({QStringLiteral("甲公司"), QStringLiteral("乙公司")});
    // The rooms sit on the edges of the conditions: A is one second before the default start time
    // of the 16th, B exactly on it, C on the last second of the 17th and E at the following
    // midnight. D has no date at all, and E has a name that differs from D's by the quote and a
    // unit that is not in the unit list.
    addLines({
        {10001, QStringLiteral("A"), QStringLiteral("零点"), QStringLiteral("2026-12-16"), QStringLiteral("0:00:00"),
         QStringLiteral("甲公司")},
        {10002, QStringLiteral("B"), QStringLiteral("一秒"), QStringLiteral("2026-12-16"), QStringLiteral("0:00:01")},
        {10002, QStringLiteral("C"), QStringLiteral("O'Brien"), QStringLiteral("2026-12-17"), QStringLiteral("23:59:59"),
         QStringLiteral("乙公司")},
        {10003, QStringLiteral("D"), QStringLiteral("O'Brien"), QStringLiteral(" "), QStringLiteral(" ")},
        {10004, QStringLiteral("E"), QStringLiteral("OBrien"), QStringLiteral("2026-12-18"), QStringLiteral("0:00:00"),
         QStringLiteral("丙公司")},
    });
    auto form = open(checkOuts(RecordQueryDescription::KindGroups::ShownWhileChosen));
    // The first kind shows all lines, so even D without a date is listed.
    EXPECT_EQ(listed(form->rows()), "A B C D E") << "on show";

    using Set = std::function<void(RecordQueryForm &)>;
    // Builds the step that fills in the day kind. A default QTime is invalid, so without a third
    // argument the time picker keeps what show gave it; QTime(0, 0) is valid and really sets
    // midnight.
    const auto days = [](QDate from, QDate to, QTime fromTime = {}) {
        return Set([=](RecordQueryForm &f) {
            f.fromPicker()->setDate(from);
            f.toPicker()->setDate(to);
            if (fromTime.isValid())
                f.fromTimePicker()->setTime(fromTime);
        });
    };
    const QDate dec16(2026, 12, 16), dec17(2026, 12, 17);
    struct Case {
        const char *name;
        Kind kind;
        Set set;
        std::string listed;
        bool marks;   // the day kind writes the marks; the others leave them
    };
    // The first two cases differ by one second in the start time: 0:00:01 leaves A out, 0:00:00
    // takes it in. E at 0:00:00 on the 18th lies outside both. The name is matched as a whole and
    // its quote is plain data, so OBrien is not found. B and D have no unit, which is why the case
    // of the untouched unit box must give an empty list and not those two.
    const Case cases[] = {
        {"days at the default times: 0:00:00 out, 0:00:01 and 23:59:59 in", kDays, days(dec16, dec17), "B C", true},
        {"days from 0:00:00", kDays, days(dec16, dec17, QTime(0, 0)), "A B C", true},
        {"days from after to", kDays, days(dec17, dec16), "", true},
        {"name with a quote, exactly", kName, [](RecordQueryForm &f) { f.kind(kName).text->setText(QStringLiteral("O'Brien")); },
         "C D", false},
        {"order number", kNumber, [](RecordQueryForm &f) { f.kind(kNumber).number->setValue(10002); }, "B C", false},
        {"unknown order number", kNumber, [](RecordQueryForm &f) { f.kind(kNumber).number->setValue(99999); }, "", false},
        {"picked unit", kUnit, [](RecordQueryForm &f) { f.kind(kUnit).pick->setCurrentText(QStringLiteral("乙公司")); },
         "C", false},
        // The reset text is not a unit: nothing, not the lines without a unit.
        {"unit list left at its reset text", kUnit, [](RecordQueryForm &) {}, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh show per case resets the controls, so the midnight set in the second case or the
        // number 10002 does not carry over into later ones.
        form->close();
        form->show();
        // A day query first, so a kind that should not mark can be seen leaving the marks.
        form->kind(kDays).radio->click();
        days(dec17, dec17)(*form);
        click(*form, "QueryButton");
        // C is the one line dated the 17th. This is the known state that a kind without marks has
        // to leave as it is.
        ASSERT_EQ(marked(), "C");

        form->kind(c.kind).radio->click();
        c.set(*form);
        click(*form, "QueryButton");
        EXPECT_EQ(listed(form->rows()), c.listed);
        // The day cases replace the mark on C with their own result, down to no marks at all for
        // the range that runs backwards; after the others C is still the marked line.
        EXPECT_EQ(marked(), c.marks ? c.listed : "C");
    }

    // Choosing show-all lists every row at once; its query button changes nothing.
    form->kind(kAll).radio->click();
    EXPECT_EQ(listed(form->rows()), "A B C D E");
    // Written while the list is on display: if the button read the table again, F would appear in
    // the next check.
    addLines({{10009, QStringLiteral("F"), QStringLiteral("后来"), QStringLiteral("2026-12-17"), QStringLiteral("9:00:00")}});
    click(*form, "QueryButton");
    EXPECT_EQ(listed(form->rows()), "A B C D E");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
}

// Every show chooses the first kind, shows its group only (or enables it
// only) and resets each kind's controls.
TEST_F(RecordQueryKindsTest, EachShowResetsTheKinds)
{
    using Groups = RecordQueryDescription::KindGroups;
    // The two ways of presenting the groups share all checks but the expected visibility texts,
    // and both passes work on the same database.
    const struct {
        const char *name;
        Groups groups;
    } modes[] = {{"shown while chosen", Groups::ShownWhileChosen}, {"enabled while chosen", Groups::EnabledWhileChosen}};
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.name);
        // Clears the units the first pass left behind: it removed 旧单位 and added 新单位, so these
        // three remain. On the first pass the table has none of them, and removeUnit() would fail.
        for (const QString &unit : {QStringLiteral("乙公司"), QStringLiteral("甲公司"), QStringLiteral("新单位")})
            if (mode.groups != Groups::ShownWhileChosen)
                removeUnit(unit);
        addUnits({QStringLiteral("乙公司"), QStringLiteral("甲公司"), QStringLiteral("旧单位")});
        auto form = open(checkOuts(mode.groups));
        // Gives one letter for each kind from days to unit: '-' hidden, 'U' usable, 'D' disabled.
        // Show-all has no group and adds no letter, so the second letter belongs to the name kind:
        // "-U--" means its group alone is shown, "DUDD" that it alone is enabled.
        const auto groupsInView = [&] {
            std::string s;
            for (int k = kAll; k <= kUnit; ++k) {
                QGroupBox *group = form->kind(k).group;
                if (k == kAll) {
                    EXPECT_EQ(group, nullptr) << "show-all has no group";
                    continue;
                }
                s += group->isHidden() ? '-' : group->isEnabled() ? 'U' : 'D';
            }
            return s;
        };
        // After a show the chosen kind is show-all, which has no group, so none of the four is
        // offered.
        const std::string firstChosen = mode.groups == Groups::ShownWhileChosen ? "----" : "DDDD";
        EXPECT_EQ(groupsInView(), firstChosen);
        form->kind(kUnit).radio->click();
        EXPECT_EQ(groupsInView(), mode.groups == Groups::ShownWhileChosen ? "---U" : "DDDU");
        form->kind(kName).radio->click();
        EXPECT_EQ(groupsInView(), mode.groups == Groups::ShownWhileChosen ? "-U--" : "DUDD");
        EXPECT_EQ(form->kind(kDays).group->title(), QStringLiteral("查询条件"));

        // Change everything, then show again.
        form->kind(kName).text->setText(QStringLiteral("某人"));
        // The new values all differ from what a show sets, otherwise a missing reset would go
        // unnoticed.
        form->kind(kNumber).number->setValue(1);
        form->fromTimePicker()->setTime(QTime(5, 0));
        form->toTimePicker()->setTime(QTime(6, 0));
        form->fromPicker()->setDate(QDate(2020, 1, 1));
        form->kind(kUnit).pick->setCurrentText(QStringLiteral("甲公司"));
        form->close();
        // The unit table changes while the form is closed, so the new list can come only from a
        // fresh read at show. 乙公司 before 甲公司 is the order of insertion.
        removeUnit(QStringLiteral("旧单位"));
        addUnits({QStringLiteral("新单位")});
        form->show();

        // The name kind was chosen last, so this proves that the choice goes back to the first
        // kind.
        EXPECT_EQ(form->chosenKind(), kAll);
        EXPECT_TRUE(form->kind(kAll).radio->isChecked());
        EXPECT_EQ(groupsInView(), firstChosen);
        EXPECT_EQ(form->kind(kName).text->text(), QString());
        EXPECT_EQ(form->kind(kNumber).number->value(), 30000);
        EXPECT_EQ(form->fromTimePicker()->time(), QTime(0, 0, 1));
        EXPECT_EQ(form->toTimePicker()->time(), QTime(23, 59, 59));
        EXPECT_EQ(form->fromPicker()->date(), kNow.date());
        QComboBox *units = form->kind(kUnit).pick;
        QStringList offered;
        for (int i = 0; i < units->count(); ++i)
            offered << units->itemText(i);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("乙公司"), QStringLiteral("甲公司"), QStringLiteral("新单位")}))
            << "refilled in table order";
        // No entry is picked. The box displays its placeholder, which is why the offered entries
        // above are three units and nothing else.
        EXPECT_EQ(units->currentIndex(), -1);
        EXPECT_EQ(units->placeholderText(), kUnitList);
    }
}

// A kind that combines a list whose first entry means any value, a day
// range and a fixed condition, beside an order number starting at 30000.
// Before the first show only the first kind's group counts for the size,
// and Return in a name runs the query as the button does.
TEST_F(RecordQueryKindsTest, FirstSizeAndReturnInAName)
{
    addLines({{30001, "101", "张三", "2026-12-17", "10:00:00"}, {30002, "102", "李四", "2026-12-17", "11:00:00"}});
    // Built but not shown, so the hidden groups checked here are the work of the constructor and
    // not of the reset at show.
    RecordQueryForm unshown(db.session(), messages, clock, checkOuts(RecordQueryDescription::KindGroups::ShownWhileChosen));
    for (int k = kDays; k <= kUnit; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(unshown.kind(k).group->isHidden());
    }

    auto form = open(checkOuts(RecordQueryDescription::KindGroups::ShownWhileChosen));
    form->kind(kName).radio->click();
    form->kind(kName).text->setText(QStringLiteral("李四"));
    // The key goes to the text box and no button is clicked. Both rooms were listed at show, so
    // "102" alone proves that Return ran the query.
    QTest::keyClick(form->kind(kName).text, Qt::Key_Return);
    EXPECT_EQ(listed(form->rows()), "102");
}

TEST_F(RecordQueryKindsTest, CombinedKindMarksWithAllItsConditions)
{
    addUnits({QStringLiteral("甲公司"), QStringLiteral("乙公司")});
    // Each condition has a line that it alone keeps out: C is of today but paid in cash, because
    // it has no unit; D is a signed bill of 甲公司 but of the day before; B fails when 甲公司 is picked.
    addLines({
        {10001, QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("2026-12-17"), QStringLiteral("9:00:00"),
         QStringLiteral("甲公司")},
        {10002, QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("2026-12-17"), QStringLiteral("9:00:00"),
         QStringLiteral("乙公司")},
        {10003, QStringLiteral("C"), QStringLiteral("现金"), QStringLiteral("2026-12-17"), QStringLiteral("9:00:00")},
        {10004, QStringLiteral("D"), QStringLiteral("昨天"), QStringLiteral("2026-12-16"), QStringLiteral("9:00:00"),
         QStringLiteral("甲公司")},
    });
    RecordQueryDescription d;
    d.table = QStringLiteral("tfzk");
    // There is no time column here, so whole days are compared and the 9:00:00 of the lines plays
    // no part.
    d.dateColumn = QStringLiteral("退房日期");
    d.columns = {kOrder, kRoom};
    d.sort = {{kOrder, true}};
    d.kindGroups = RecordQueryDescription::KindGroups::EnabledWhileChosen;
    RecordQueryKind combined;
    combined.caption = QStringLiteral("综合查询");
    combined.groupTitle = QStringLiteral("请输入查询单位及退房时间");
    // The final true makes 所有单位 a real first entry that stands for any unit and is picked at show.
    // In checkOuts() the corresponding text is a placeholder, and leaving it there finds nothing.
    combined.pick = RecordQueryKind::Pick{QStringLiteral("签单单位"), QStringLiteral("单位："), unitNames,
                                          QStringLiteral("所有单位"), true};
    combined.days = RecordQueryKind::Days{};
    // A disabled box that tells the user which payment is meant. The condition itself is given in
    // `also`, so the two have to be changed together.
    combined.shown = RecordQueryKind::Shown{QStringLiteral("付款方式："), {QStringLiteral("现金"), QStringLiteral("签单")},
                                            QStringLiteral("签单")};
    combined.also = Filter::equals(QStringLiteral("付款方式"), QStringLiteral("签单"));
    // The combined kind is index 1 and the order number index 2 here. The enum Kind describes
    // checkOuts() and does not fit, hence the plain numbers in this test.
    d.kinds = {RecordQueryKind::all(QStringLiteral("显示所有记录")), combined,
               RecordQueryKind::orderNumber(QStringLiteral("按业务单编号查询"), {}, 30000)};
    d.kinds[2].groupTitle = QStringLiteral("请输入业务单编号");
    auto form = open(d);

    EXPECT_EQ(form->kind(2).number->value(), 30000);
    EXPECT_EQ(form->kind(1).pick->currentText(), QStringLiteral("所有单位"));
    EXPECT_EQ(form->kind(1).shown->currentText(), QStringLiteral("签单"));
    EXPECT_FALSE(form->kind(1).shown->isEnabled());

    struct Case {
        const char *name;
        QString unit;
        QDate from;
        std::string listed;
    };
    // Only the from date varies; to stays at today from the show. Moving from back to the 16th
    // brings in D beside A, while C stays out in all three cases because of its payment.
    const Case cases[] = {
        {"any unit today, signed bills only", QStringLiteral("所有单位"), kNow.date(), "A B"},
        {"one unit", QStringLiteral("甲公司"), kNow.date(), "A"},
        {"one unit over two days", QStringLiteral("甲公司"), QDate(2026, 12, 16), "A D"},
    };
    // Chosen once for all cases. The form is not shown again between them, so every case sets both
    // the unit and the from date.
    form->kind(1).radio->click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->kind(1).pick->setCurrentText(c.unit);
        form->fromPicker()->setDate(c.from);
        click(*form, "QueryButton");
        EXPECT_EQ(listed(form->rows()), c.listed);
        // The marks follow the full set of conditions: C must not be marked although its date
        // fits, and B has to lose its mark when the second case narrows the result from "A B" to
        // "A".
        EXPECT_EQ(marked(), c.listed);
    }
}

namespace {

// Settled orders above, their room lines below, located by number; the
// print is the lower grid's, landscape, with page totals.
RecordQueryDescription orders()
{
    // Has neither a date column nor kinds, so the form has no pickers and no query button; finding
    // an order is left to the selection and the locate box.
    RecordQueryDescription d;
    d.objectName = QStringLiteral("Form24");
    d.caption = QStringLiteral("业务单查询");
    d.table = QStringLiteral("ywdzk");
    d.columns = {kOrder, QStringLiteral("客人姓名")};
    d.sort = {{kOrder, true}};
    // A key pair names the column of the upper row first and that of the lower table second. Here
    // both are the order number, and the lines below are sorted by ID.
    d.detail = RecordQueryDetail{QStringLiteral("tfzk"), {kOrder, kRoom, QStringLiteral("房费")}, {{kOrder, kOrder}},
                                 {{QStringLiteral("ID"), true}}};
    // Gives the column to search, the label, the starting number 10000 and the message for a
    // number that is not listed.
    d.locate = RecordQueryDescription::Locate{kOrder, QStringLiteral("请输入业务单编号:"), 10000,
                                              QStringLiteral("在数据库中无此业务单编号,请检查输入是否有误.")};
    // Switches the print from the upper to the lower grid, so the summed column has to be one of
    // the detail's columns.
    d.printDetail = true;
    d.printSums = {QStringLiteral("房费")};
    d.print = RecordQueryPrint(QStringLiteral("业务单查询"));
    d.print.landscape = true;
    d.print.pageTotals = true;
    d.print.companyCaption = QStringLiteral("业务单消费查询");
    return d;
}

} // namespace

TEST_F(RecordQueryKindsTest, DetailFollowsTheSelectionAndLocateFindsAnOrder)
{
    // Inserted out of order, so the ascending list checked below must come from the sorting.
    // Afterwards row 0 is 10001, row 1 is 10002 and row 2 is 10003.
    for (const int number : {10003, 10001, 10002})
        AddRow(db.session(), QStringLiteral("ywdzk"),
               {{kOrder, number}, {QStringLiteral("客人姓名"), QStringLiteral("客%1").arg(number)}});
    // The two lines of 10001 are not next to each other, so they have to be gathered by key. Their
    // charges give 100.5 + 20 = 120.5, the total looked for in the print.
    addLines({
        {10001, QStringLiteral("101"), {}, QStringLiteral("2026-12-17"), {}, {}, QStringLiteral("100.5")},
        {10002, QStringLiteral("201"), {}, QStringLiteral("2026-12-17"), {}, {}, QStringLiteral("80")},
        {10001, QStringLiteral("102"), {}, QStringLiteral("2026-12-17"), {}, {}, QStringLiteral("20")},
        {10003, QStringLiteral("301"), {}, QStringLiteral("2026-12-17"), {}, {}, QStringLiteral("60")},
    });
    auto form = open(orders());
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("QueryButton")), nullptr);
    EXPECT_EQ(form->fromPicker(), nullptr);
    EXPECT_EQ(listed(form->rows(), kOrder), "10001 10002 10003");
    // A starting value only: there is no order 10000, and the selection is on 10001 all the same.
    EXPECT_EQ(form->locateBox()->value(), 10000);
    EXPECT_EQ(form->locateButton()->text(), QStringLiteral("  定  位"));

    const auto selected = [&] { return form->grid()->currentIndex().row(); };
    struct Case {
        const char *name;
        std::function<void()> act;
        int row;
        std::string lines;
        QStringList shown;
    };
    // The cases build on one another and must run in this order: the number typed in the third is
    // what the button locates in the fourth, and the failed search has to keep the row found
    // there. The last one returns to 10001, whose lines are then printed.
    const Case cases[] = {
        {"first order on show", [] {}, 0, "101 102", {}},
        {"moved by keys", [&] { form->grid()->setCurrentIndex(form->rows()->index(1, 0)); }, 1, "201", {}},
        {"a typed number alone moves nothing", [&] { form->locateBox()->setValue(10003); }, 1, "201", {}},
        {"located", [&] { form->locateButton()->click(); }, 2, "301", {}},
        {"not listed: the message, selection kept",
         [&] {
             form->locateBox()->setValue(99999);
             form->locateButton()->click();
         },
         2, "301", {QStringLiteral("在数据库中无此业务单编号,请检查输入是否有误.")}},
        {"located back to the first", [&] {
             form->locateBox()->setValue(10001);
             form->locateButton()->click();
         },
         0, "101 102", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each step, so a message counts for the case that caused it.
        messages.shown.clear();
        c.act();
        EXPECT_EQ(selected(), c.row);
        EXPECT_EQ(listed(form->detailRows()), c.lines);
        EXPECT_EQ(messages.shown, c.shown);
    }

    // The lower grid is printed: that order's lines only, landscape, with
    // its page total and grand total read back from the PDF.
    QString box;
    const Printed printed = printBoth(form->gridPrint(), &box);
    const QStringList size = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(size.size(), 4) << box.toStdString();
    // The third and fourth numbers of the page box are taken as width and height, so landscape
    // means the third is larger.
    EXPECT_GT(size[2].toDouble(), size[3].toDouble()) << "landscape: " << box.toStdString();
    const QString pdf = pdfPageTexts(printed.pdf).join(QLatin1Char('\n'));
    // Expects the print caption, both kinds of total and the sum 120.5 for the selected order
    // 10001 with its two lines. Room 201 belongs to 10002 and must be absent.
    for (const QString &expected : {QStringLiteral("业务单消费查询"), QStringLiteral("小计"), QStringLiteral("合计"),
                                    QStringLiteral("120.5"), QStringLiteral("共有 2 条记录"), QStringLiteral("102")})
        EXPECT_TRUE(pdf.contains(expected)) << expected.toStdString() << "\n" << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("201"))) << pdf.toStdString();
}

// Keys of other names below, more than one of them: each guest of one name
// sees only the lines of their own ID number; no row above, none below.
TEST_F(RecordQueryKindsTest, DetailMatchesEveryKeyPair)
{
    // The same text serves as the order number and as the ID number of the guest, so the lines
    // below can be tied to a guest through their order number. The shared name contains a quote,
    // which has to survive as a key value.
    for (const QString &id : {QStringLiteral("110"), QStringLiteral("220")})
        AddRow(db.session(), QStringLiteral("ywdzk"),
               {{kOrder, id.toInt()}, {QStringLiteral("客人姓名"), QStringLiteral("O'Brien")},
                {QStringLiteral("证件号码"), id}});
    // By name alone the first guest would get R1 and R2, by number alone R1 and R3; only both keys
    // together leave R1.
    addLines({
        {110, QStringLiteral("R1"), QStringLiteral("O'Brien"), QStringLiteral(" "), {}},
        {220, QStringLiteral("R2"), QStringLiteral("O'Brien"), QStringLiteral(" "), {}},
        {110, QStringLiteral("R3"), QStringLiteral("别人"), QStringLiteral(" "), {}},
    });
    RecordQueryDescription d;
    d.table = QStringLiteral("ywdzk");
    d.columns = {QStringLiteral("客人姓名"), QStringLiteral("证件号码")};
    d.sort = {{kOrder, true}};
    // The lines' order number stands for an ID number here.
    d.detail = RecordQueryDetail{QStringLiteral("tfzk"), {kRoom},
                                 {{QStringLiteral("客人姓名"), QStringLiteral("客人姓名")},
                                  {QStringLiteral("证件号码"), kOrder}}};
    auto form = open(d);
    EXPECT_EQ(listed(form->detailRows()), "R1");
    form->grid()->selectRow(1);
    EXPECT_EQ(listed(form->detailRows()), "R2");
    // With no row left above, the lower grid has to be emptied and must not keep R2 from the
    // previous selection.
    form->listWhere(Filter::equals(QStringLiteral("客人姓名"), QStringLiteral("没有的人")));
    EXPECT_EQ(listed(form->detailRows()), "");
}
