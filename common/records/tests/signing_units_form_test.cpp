/*
 * Drives the signing-unit form through its widgets on a test database and checks messages, grid
 * and stored rows together. The fixture builds the form on its own database session and a scripted
 * message service, then finds the edits, spin box and grid by object name. Tests type, click and
 * read back, using FindSigningUnitByName where the grid alone would not prove what was stored. The
 * message lists belong to the fixture, so a test that clicks repeatedly clears them between steps.
 */
#include "common/ui/signing_units_form.h"

#include "common/message_service.h"
#include "common/records/signing_units.h"
#include "common/tests/support/test_database.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class SigningUnitsFormTest : public ::testing::Test {
protected:
    SigningUnitsFormTest() : form(db.session(), messages)
    {
        // findChild matches both the type and the object name given in the form, so a renamed
        // widget still compiles but yields a null pointer here.
        name = form.findChild<QLineEdit *>("NameEdit");
        code = form.findChild<QLineEdit *>("CodeEdit");
        rate = form.findChild<QSpinBox *>("RateSpin");
        grid = form.findChild<QTableWidget *>("DBGrid1");
        form.show();
    }

    // Replaces both texts and leaves the rate box alone, so a test sees whatever rate the form
    // itself left there.
    void type(const QString &n, const QString &c)
    {
        name->setText(n);
        code->setText(c);
    }
    // click() runs the connected slots before it returns, so results can be checked on the next
    // line.
    void click(const char *button) { form.findChild<QPushButton *>(button)->click(); }

    // Reads from the top row down, so comparing the list checks row count and order as well as
    // texts. Column 0 holds names, 1 codes and 2 rates.
    QStringList gridColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->item(row, column)->text();
        return texts;
    }

    // The order of these members matters: form is built from the session and messages, so both
    // must be constructed before it and outlive it.
    TestDatabase db;
    ScriptedMessages messages;
    TForm11 form;
    // These four point to children of form, which owns them.
    QLineEdit *name;
    QLineEdit *code;
    QSpinBox *rate;
    QTableWidget *grid;
};

} // namespace

TEST_F(SigningUnitsFormTest, RefusedAddShowsItsMessageAndKeepsWhatWasTyped)
{
    // Gives the "same name" case a unit to collide with.
    type("东方公司", "001");
    click("AddButton");
    ASSERT_TRUE(messages.shown.isEmpty());

    struct Case {
        const char *label;
        QString name;
        QString code;
        QString message;
    };
    // The wording is spelt out instead of taken from SigningUnitMessages, so a changed text fails
    // here.
    const Case cases[] = {
        {"empty name", "", "002", "签单单位名称不能为空！"},
        {"same name, other code", "东方公司", "002",
         "数据库中已有相同的签单单位名称，请修改签单单位名称后重新添加。"},
        {"empty code", "南方公司", "", "请输入代码！"},
    };
    // All cases share one form and one table, so the single grid row expected at the end also
    // shows that no earlier case stored anything.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        messages.shown.clear();
        type(c.name, c.code);
        click("AddButton");
        EXPECT_EQ(messages.shown, QStringList({c.message}));
        EXPECT_EQ(name->text(), c.name);
        EXPECT_EQ(code->text(), c.code);
        EXPECT_EQ(gridColumn(0), QStringList({"东方公司"}));
    }
}

TEST_F(SigningUnitsFormTest, AddClearsNameAndCodeAndListsByCode)
{
    EXPECT_EQ(rate->value(), 100);
    type("乙公司", "002");
    click("AddButton");   // spin box untouched
    // Entered second but with the lower code, so row 0 tells sorting by code from order of entry.
    type("甲公司", "001");
    rate->setValue(85);
    click("AddButton");

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(rate->value(), 85);   // kept for the next unit
    EXPECT_EQ(gridColumn(0), QStringList({"甲公司", "乙公司"}));
    EXPECT_EQ(gridColumn(2), QStringList({"85", "100"}));
    EXPECT_EQ(grid->currentRow(), 0);   // the unit just added
    EXPECT_EQ(FindSigningUnitByName(db.session(), "乙公司")->discountRate, 100);
}

// The box offers the rates the unit may have and no others.
TEST_F(SigningUnitsFormTest, RateBoxHoldsZeroTo999)
{
    // The spin box pulls values to its nearest limit: -1 becomes 0 and 1000 becomes 999.
    rate->setValue(-1);
    EXPECT_EQ(rate->value(), 0);
    rate->setValue(1000);
    EXPECT_EQ(rate->value(), 999);
    type("甲公司", "001");
    click("AddButton");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(FindSigningUnitByName(db.session(), "甲公司")->discountRate, 999);
}

TEST_F(SigningUnitsFormTest, DeleteRemovesTheCurrentRowAtOnce)
{
    const std::pair<QString, QString> units[] = {{"甲", "001"}, {"乙", "002"}, {"丙", "003"}};
    for (const auto &[n, c] : units) {
        type(n, c);
        click("AddButton");
    }
    grid->setCurrentCell(1, 0);
    click("DeleteButton");

    // No question is asked before the unit goes.
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(gridColumn(0), QStringList({"甲", "丙"}));
    // 丙 has moved up into row 1, so the selection keeps its place in the list.
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_FALSE(FindSigningUnitByName(db.session(), "乙"));
}

TEST_F(SigningUnitsFormTest, ARefusedDeleteSaysWhyAndKeepsTheUnit)
{
    // Typed with blanks: stored and listed without them, and current.
    type(" 甲 ", "001 ");
    click("AddButton");
    type("乙", "002");
    click("AddButton");
    ASSERT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(gridColumn(0), QStringList({"甲", "乙"}));
    EXPECT_EQ(gridColumn(1), QStringList({"001", "002"}));
    // The order names the unit without blanks, so the refusal below also depends on the trimmed
    // name having been stored.
    db.session().exec("INSERT INTO \"zzkrk\" (\"业务单编号\", \"客人姓名\", \"付款方式\", \"签单单位\") "
                      "VALUES (10031, '张三', '签单', '甲')");
    grid->setCurrentCell(0, 0);
    click("DeleteButton");

    EXPECT_EQ(messages.shown, QStringList({SigningUnitMessages::kInHouse.arg(10031)}));
    EXPECT_EQ(gridColumn(0), QStringList({"甲", "乙"}));
    EXPECT_TRUE(FindSigningUnitByName(db.session(), "甲"));
}

TEST_F(SigningUnitsFormTest, ShowingAgainStartsFromEmptyFieldsAndTheStoredList)
{
    type("甲", "001");
    rate->setValue(70);
    click("AddButton");
    // Added behind the form's back, so the grid can learn of it only by reading the table again.
    // Code 000 puts it above 001.
    ASSERT_EQ(AddSigningUnit(db.session(), {0, "乙", "000", 90}), std::nullopt);   // another desk
    type("半填", "9");
    click("CloseButton");
    EXPECT_FALSE(form.isVisible());

    form.show();
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(rate->value(), 100);
    EXPECT_EQ(gridColumn(0), QStringList({"乙", "甲"}));
}

// Counterpart of the test above: coming back from minimised must not run the reset that follows a
// close and a new show().
TEST_F(SigningUnitsFormTest, RestoringAMinimisedFormKeepsWhatWasTyped)
{
    type("东方公司", "001");
    form.showMinimized();
    form.showNormal();
    EXPECT_EQ(name->text(), QStringLiteral("东方公司"));
    EXPECT_EQ(code->text(), QStringLiteral("001"));
}
