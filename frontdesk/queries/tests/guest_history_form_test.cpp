/*
 * Drives the guest history form through its widgets and checks what it shows against what it
 * stores. Guests go into lskr and stays into rzjl before the form is opened. Input then arrives as
 * key presses, mouse clicks and button clicks, and results are read back from the two row models,
 * the marking boxes, the recorded messages and lskr itself. Tests with a table of cases run them
 * all on one open form, so a case starts from the state the one before it left.
 */
#include "frontdesk/queries/guest_history_form.h"

#include "common/tests/support/table_rows.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/queries/guest_history.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// kId names a column that lskr and rzjl share. kName fits lskr only: rzjl keeps the name under
// 客人姓名, which addStay spells out.
const QString kName = QStringLiteral("姓名");
const QString kId = QStringLiteral("证件号码");

// DeskFormContext supplies the session, the context and the recorded messages. The form is not a
// member: a test holds it as a local, so it is destroyed before the session it was built on.
class GuestHistoryFormTest : public ::testing::Test, public DeskFormContext {
protected:
    void addGuest(const QString &name, const QString &id, const QString &category, const QString &habit)
    {
        AddRow(db.session(), QStringLiteral("lskr"),
               {{kName, name}, {kId, id}, {QStringLiteral("类别"), category}, {QStringLiteral("习惯"), habit}});
    }
    // The room number is just the order number as text, since no test here reads the room. Nothing
    // ties the stay to a guest in lskr, so a test can add stays of people who were never filed.
    void addStay(const QString &name, const QString &id, int order)
    {
        AddRow(db.session(), QStringLiteral("rzjl"),
               {{QStringLiteral("客人姓名"), name}, {kId, id}, {QStringLiteral("业务单编号"), order},
                {QStringLiteral("所开房间号"), QString::number(order)}});
    }

    // Tests add their rows before calling this, because their first expectations are about what
    // the form lists once shown.
    std::unique_ptr<TForm67> open()
    {
        auto form = std::make_unique<TForm67>(db.session(), context);
        form->show();
        return form;
    }

    // Finds the button by object name, not caption, so the blanks inside captions do not matter
    // here. The name must exist on the form, as the result is used directly.
    static void press(TForm67 &form, const char *button)
    {
        form.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    }

    // What the marking boxes show, and the orders of the stays below.
    static std::string boxes(const TForm67 &form)
    {
        // Column 0 of the stays list is the order number. Empty parts keep their slashes: no habit
        // gives "普通//10002", and a guest without stays gives "普通/无烟/".
        QStringList orders;
        for (int row = 0; row < form.detailRows()->rowCount(); ++row)
            orders << form.detailRows()->index(row, 0).data().toString();
        return (form.categoryBox()->currentText() + QLatin1Char('/') + form.habitEdit()->text() + QLatin1Char('/')
                + orders.join(QLatin1Char(' ')))
            .toStdString();
    }

    // Each guest's stored marks, in table order.
    std::string storedMarks()
    {
        // Reads lskr through a table of its own, so the result is what was stored and not what the
        // form holds.
        Table guests(db.session(), QStringLiteral("lskr"));
        // Sorting by ID ties each position in the string to the order of adding. An unmarked guest
        // appears as a lone ":", as the second one does in "尊贵:靠窗 : 普通:无烟".
        guests.setSort({{QStringLiteral("ID"), true}});
        guests.open();
        QStringList marks;
        for (bool more = guests.first(); more; more = guests.next())
            marks << guests.value(QStringLiteral("类别")).toString() + QLatin1Char(':')
                      + guests.value(QStringLiteral("习惯")).toString();
        return marks.join(QLatin1Char(' ')).toStdString();
    }
};

} // namespace

// The boxes follow the current row by keys and by mouse, so "确  定" marks
// the guest the person sees and no other.
TEST_F(GuestHistoryFormTest, MarksFollowTheCurrentGuest)
{
    addGuest(QStringLiteral("张三"), QStringLiteral("110"), QStringLiteral("尊贵"), QStringLiteral("靠窗"));
    // Both marks are empty, so a box that reads 普通 for this guest can be told from a stored 普通.
    addGuest(QStringLiteral("李四"), QStringLiteral("220"), QString(), QString());
    addGuest(QStringLiteral("王五"), QStringLiteral("330"), QStringLiteral("普通"), QStringLiteral("无烟"));
    addStay(QStringLiteral("张三"), QStringLiteral("110"), 10001);
    addStay(QStringLiteral("李四"), QStringLiteral("220"), 10002);
    addStay(QStringLiteral("张三"), QStringLiteral("999"), 10003);   // another ID: not this guest's
    auto form = open();
    QTableView *grid = form->grid();

    // The steps are one script and cannot be reordered: the marks stored by one step are expected
    // by those after it.
    const struct {
        const char *name;
        std::function<void()> act;
        std::string boxes;
        std::string stored;
    } steps[] = {
        {"on show: the first guest's marks", [] {}, "尊贵/靠窗/10001", "尊贵:靠窗 : 普通:无烟"},
        {"mark the first guest 黑名单",
         [&] {
             // Fills in the boxes first and then presses the button. Only the first pair of the
             // stored string may change, from 尊贵:靠窗 to 黑名单:欠费.
             form->categoryBox()->setCurrentText(QStringLiteral("黑名单"));
             form->habitEdit()->setText(QStringLiteral("欠费"));
             press(*form, "MarkButton");
         },
         "黑名单/欠费/10001", "黑名单:欠费 : 普通:无烟"},
        {"down by keyboard: an unmarked guest reads 普通", [&] { QTest::keyClick(grid, Qt::Key_Down); },
         "普通//10002", "黑名单:欠费 : 普通:无烟"},
        {"mark the second guest",
         [&] {
             // The habit is left alone, so "尊贵:" must be stored with nothing after the colon. A
             // habit left over from the first guest would show up as 尊贵:欠费.
             form->categoryBox()->setCurrentText(QStringLiteral("尊贵"));
             press(*form, "MarkButton");
         },
         "尊贵//10002", "黑名单:欠费 尊贵: 普通:无烟"},
        {"down again", [&] { QTest::keyClick(grid, Qt::Key_Down); }, "普通/无烟/", "黑名单:欠费 尊贵: 普通:无烟"},
        {"a click on the first row", [&] {
             // visualRect answers in viewport coordinates, so the click goes to the viewport and
             // not to the grid.
             const QRect cell = grid->visualRect(form->rows()->index(0, 1));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
         },
         "黑名单/欠费/10001", "黑名单:欠费 尊贵: 普通:无烟"},
        {"reopened: the first guest keeps 黑名单", [&] {
             // The same form object is shown again, and the boxes must still agree with the first
             // guest's stored marks.
             form->close();
             form->show();
         },
         "黑名单/欠费/10001", "黑名单:欠费 尊贵: 普通:无烟"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Both sides are checked after every step, so a step that only moves the current row also
        // proves that moving writes nothing.
        EXPECT_EQ(boxes(*form), step.boxes);
        EXPECT_EQ(storedMarks(), step.stored);
    }
    // Two steps press MarkButton. Moving, clicking and reopening must add no further confirmation.
    EXPECT_EQ(messages.shown.count(GuestHistoryMessages::kMarked), 2);
}

TEST_F(GuestHistoryFormTest, SearchByExactName)
{
    // The two guests named O'Brien stand either side of OBrien in the table, so a right answer
    // skips the middle row: 110 and 330, without 220.
    addGuest(QStringLiteral("O'Brien"), QStringLiteral("110"), QStringLiteral("尊贵"), QString());
    addGuest(QStringLiteral("OBrien"), QStringLiteral("220"), QString(), QString());
    addGuest(QStringLiteral("O'Brien"), QStringLiteral("330"), QStringLiteral("黑名单"), QString());
    addStay(QStringLiteral("只住过"), QStringLiteral("440"), 10004);
    auto form = open();
    const struct {
        const char *name;
        QString typed;
        std::string ids;
        QStringList shown;
    } cases[] = {
        {"a name with a quote: both guests of it", QStringLiteral("O'Brien"), "110 330", {}},
        {"only in the stays: not found, every guest listed", QStringLiteral("只住过"), "110 220 330",
         {GuestHistoryMessages::kNoSuchGuest}},
        {"the start of a name: not found", QStringLiteral("O'"), "110 220 330", {GuestHistoryMessages::kNoSuchGuest}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up over the life of the form, so they are cleared for each case to be
        // compared with its own list only.
        messages.shown.clear();
        form->nameEdit()->setText(c.typed);
        press(*form, "QueryButton");
        QStringList ids;
        // Column 1 is the ID number, which tells the two guests named O'Brien apart where the name
        // could not.
        for (int row = 0; row < form->rows()->rowCount(); ++row)
            ids << form->rows()->index(row, 1).data().toString();
        EXPECT_EQ(ids.join(QLatin1Char(' ')).toStdString(), c.ids);
        EXPECT_EQ(messages.shown, c.shown);
    }
    // After the search the marks are the found guest's, and a mark stays on the filtered list.
    form->nameEdit()->setText(QStringLiteral("O'Brien"));
    // The last case left all three guests listed, so the search is run again. Row 0 is now 110 and
    // row 1 is 330, and the Down key moves to 330.
    press(*form, "QueryButton");
    QTest::keyClick(form->grid(), Qt::Key_Down);
    EXPECT_EQ(form->categoryBox()->currentText(), QStringLiteral("黑名单"));
    form->habitEdit()->setText(QStringLiteral("安静"));
    press(*form, "MarkButton");
    // Marking must neither drop the filter, which would give 3 rows, nor send the current row back
    // to the first guest.
    EXPECT_EQ(form->rows()->rowCount(), 2);
    EXPECT_EQ(form->grid()->currentIndex().row(), 1);
    // Looked up by ID number, because the name would match two guests.
    EXPECT_EQ(OneRowWhere(db.session(), QStringLiteral("lskr"), kId, QStringLiteral("330"))
                  .value(QStringLiteral("习惯")).toString(),
              QStringLiteral("安静"));
}

// The stays below are those of the current guest's name and ID number both.
TEST_F(GuestHistoryFormTest, StaysBelowMatchNameAndIdNumber)
{
    addGuest(QStringLiteral("张三"), QStringLiteral("110101199001010011"), QString(), QString());
    addGuest(QStringLiteral("张三"), QStringLiteral("220202198502020022"), QString(), QString());
    addGuest(QStringLiteral("O'Neil \"小李\""), QStringLiteral("G1234567"), QString(), QString());
    addGuest(QStringLiteral("张三丰"), QStringLiteral("330303197003030033"), QString(), QString());
    addStay(QStringLiteral("张三"), QStringLiteral("110101199001010011"), 30001);
    addStay(QStringLiteral("张三"), QStringLiteral("220202198502020022"), 30002);
    addStay(QStringLiteral("张三"), QStringLiteral("110101199001010011"), 30003);
    addStay(QStringLiteral("O'Neil \"小李\""), QStringLiteral("G1234567"), 30004);
    // A stay of someone who is not in lskr. It must not turn up under any of the four guests.
    addStay(QStringLiteral("王五"), QStringLiteral("440404196004040044"), 30005);
    addStay(QStringLiteral("李四"), QStringLiteral("110101199001010011"), 30006);   // same ID number, other name
    auto form = open();
    // Row numbers follow the order of adding. Matching by name alone would put 30002 under row 0,
    // and matching by ID number alone would put 30006 there.
    const struct {
        const char *name;
        int row;
        std::string stays;
    } cases[] = {
        {"first of two namesakes, in table order", 0, "30001 30003"},
        {"second of two namesakes", 1, "30002"},
        {"name with quotes", 2, "30004"},
        {"filed guest who never stayed", 3, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->grid()->selectRow(c.row);
        QStringList orders;
        for (int row = 0; row < form->detailRows()->rowCount(); ++row)
            orders << form->detailRows()->index(row, 0).data().toString();
        EXPECT_EQ(orders.join(QLatin1Char(' ')).toStdString(), c.stays);
        // Column 2 of a stay is the guest's name, compared with column 0 of the guest's row. For
        // the guest who never stayed this loop has no rows, and the empty order list above is the
        // whole check.
        for (int row = 0; row < form->detailRows()->rowCount(); ++row)
            EXPECT_EQ(form->detailRows()->index(row, 2).data().toString(),
                      form->rows()->index(c.row, 0).data().toString());
    }
}

// The form's captions: the panel over the search, marks and guests; no print button.
TEST_F(GuestHistoryFormTest, CaptionsAndPanel)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("历史客人资料"));
    auto *panel = form->findChild<QGroupBox *>(QStringLiteral("UpperPanel"));
    // Stops the test here if the panel is missing, since the lines below use the pointer.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->title(), QStringLiteral("         历史入住客人资料    "));
    EXPECT_TRUE(panel->isAncestorOf(form->grid()));
    EXPECT_TRUE(panel->isAncestorOf(form->nameEdit()));
    EXPECT_FALSE(panel->isAncestorOf(form->detailGrid()));
    QStringList buttons;
    // findChildren searches the whole widget tree, so an extra button anywhere on the form would
    // lengthen this list and fail the comparison.
    for (QPushButton *b : form->findChildren<QPushButton *>())
        buttons << b->text();
    // Sorting makes the order of creation irrelevant. A blank sorts before Chinese characters, so
    // the caption with three leading blanks comes before the one with two.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("   查  询"), QStringLiteral("  返回主界面"),
                                    QStringLiteral("确  定")}));
}

// With no guest listed, "确  定" writes nothing and says nothing.
TEST_F(GuestHistoryFormTest, MarkWithoutAGuestDoesNothing)
{
    // No guest was added, so the list is empty and there is no current row to mark.
    auto form = open();
    form->categoryBox()->setCurrentText(QStringLiteral("黑名单"));
    press(*form, "MarkButton");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();
    EXPECT_EQ(form->rows()->rowCount(), 0);
}
