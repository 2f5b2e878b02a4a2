/*
 * Drives the basic data form through its real controls against a test database and checks both the
 * screen and the stored row. Most tests open the form, change a control, press the save or close
 * button by its object name, and compare LoadBasicData or the text of the ywdbh table with what is
 * expected. Messages are collected in messages.shown rather than read from a window, so loops over
 * several cases empty that list between rounds.
 */
#include "frontdesk/settings/basic_data_form.h"

#include "common/db/counters.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/settings/basic_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kSaved = QStringLiteral("基础运行数据修改成功!");

class BasicDataFormTest : public ::testing::Test, public DeskFormContext {
protected:
    // Showing the form is what loads the stored values, so tests that need them start here; the
    // test of the starting values builds the form without showing it.
    std::unique_ptr<TForm53> open()
    {
        auto form = std::make_unique<TForm53>(db.session(), context);
        form->show();
        return form;
    }

    // findChild gives null for an unknown name and the callers use the result directly, so a
    // renamed button crashes the test rather than failing an expectation.
    static QPushButton *button(const TForm53 &form, const char *name)
    {
        return form.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Reads the database anew at each call, so it reflects what was written and not what the form
    // holds.
    BasicData stored() { return LoadBasicData(db.session()); }

    // The whole table as text, so a change in any column shows up in a comparison.
    QStringList ywdbh() { return TableRowsAsText(db.session(), QStringLiteral("ywdbh")); }
};

Amount number(const char *text)
{
    // The parse result is used unchecked, so pass only literals that are valid amounts.
    return *Amount::parse(QString::fromUtf8(text));
}

} // namespace

TEST_F(BasicDataFormTest, ControlsBeforeTheRowIsLoaded)
{
    // The form is not shown here, so these are the values set by its constructor, not those of the
    // database.
    TForm53 form(db.session(), context);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("基础数据设置"));
    struct ListCase {
        const char *label;
        QComboBox *list;
        const char *shown;
        bool editable;
        int choices;
        const char *first;
        const char *last;
    };
    // Hours run from 1 to 24 in 24 entries, fractions from 0.1 to 1.0 in 10. Only the rounding,
    // minimum and maximum hours accept typed values.
    const ListCase lists[] = {
        {"时间一", form.earlyHourList(), "6", false, 24, "1", "24"},
        {"时间二", form.noonHourList(), "12", false, 24, "1", "24"},
        {"时间三", form.lateHourList(), "18", false, 24, "1", "24"},
        {"时间三 in rule 3", form.lateHourMirror(), "18", false, 24, "1", "24"},
        {"计费天数", form.dayFractionList(), "0.5", false, 10, "0.1", "1.0"},
        {"取舍时数", form.roundingHoursList(), "0.5", true, 10, "0.1", "1.0"},
        {"最低时数", form.minimumHoursList(), "3", true, 24, "1", "24"},
        {"最高时数", form.maximumHoursList(), "3", true, 24, "1", "24"},
    };
    for (const ListCase &c : lists) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.list->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(c.list->isEditable(), c.editable);
        // This one is an ASSERT because the last entry is looked up below by the expected count,
        // which means nothing if the count is wrong.
        ASSERT_EQ(c.list->count(), c.choices);
        EXPECT_EQ(c.list->itemText(0), QString::fromUtf8(c.first));
        EXPECT_EQ(c.list->itemText(c.choices - 1), QString::fromUtf8(c.last));
    }
    struct SpinCase {
        const char *label;
        QSpinBox *edit;
        int shown;
    };
    const SpinCase spins[] = {{"钟点最低房费", form.hourlyMinimumEdit(), 1},
                              {"默认押金", form.depositEdit(), 100},
                              {"业务单编号", form.orderNumberEdit(), 10000}};
    for (const SpinCase &c : spins) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.edit->value(), c.shown);
        EXPECT_EQ(c.edit->singleStep(), 10);
    }
    EXPECT_TRUE(form.skipNumbersBox()->isChecked());
    EXPECT_EQ(form.skipNumbersBox()->text(), QStringLiteral("实行跳单业务单号  "));
    EXPECT_EQ(form.auditTimeEdit()->displayFormat(), QStringLiteral("H:mm:ss"));
    for (int rule = 1; rule <= 3; ++rule)
        EXPECT_TRUE(form.ruleBox(rule)->isChecked()) << rule;
    EXPECT_EQ(button(form, "SaveButton")->text(), QStringLiteral("  确定修改   &Y"));
    EXPECT_EQ(button(form, "CloseButton")->text(), QStringLiteral("  返回主界面"));

    QStringList panels;
    for (const QGroupBox *box : form.findChildren<QGroupBox *>())
        panels << box->title();
    // Both lists are sorted so that the order in which the panels were created does not matter.
    panels.sort();
    QStringList expectedPanels{"房费计费规则", "钟点房计时规则", "默认押金", "业务单号", "自动审核时间"};
    expectedPanels.sort();
    EXPECT_EQ(panels, expectedPanels);
    // Trailing blanks belong to the captions.
    QStringList labels;
    for (const QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    // Only these captions are required; other labels on the form do not fail the test.
    for (const char *text : {"小时为取舍界限。         ", "小时，按天结算。         ", "元。         ",
                             "每天自动审核时间：           ", "点之间退房加收",
                             "统里执行审核功能，审核该天的营业数据。                       "})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
}

TEST_F(BasicDataFormTest, RuleBoxesCannotBeCleared)
{
    auto form = open();
    for (int rule = 1; rule <= 3; ++rule) {
        SCOPED_TRACE(rule);
        QCheckBox *box = form->ruleBox(rule);
        // A click and a call from code are separate ways to clear the box, and the rule has to
        // hold for both.
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        EXPECT_TRUE(box->isChecked());
    }
}

TEST_F(BasicDataFormTest, TheTwoLateHourListsMirror)
{
    struct Case {
        const char *label;
        bool inRule3;
        const char *chosen;
    };
    // The cases run in turn on one open form and switch sides, so each list is tried as the source
    // and as the follower.
    const Case cases[] = {{"rule 3 changed", true, "20"}, {"rule 2 changed", false, "7"}, {"back to rule 3", true, "24"}};
    auto form = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QComboBox *changed = c.inRule3 ? form->lateHourMirror() : form->lateHourList();
        QComboBox *other = c.inRule3 ? form->lateHourList() : form->lateHourMirror();
        changed->setCurrentIndex(changed->findText(QString::fromUtf8(c.chosen)));
        EXPECT_EQ(other->currentText(), QString::fromUtf8(c.chosen));
    }
    // Rule 3 set to 20: the saved 时间三 is 20.
    form->lateHourMirror()->setCurrentIndex(form->lateHourMirror()->findText("20"));
    // The last case left both lists at 24, so choosing 20 in the rule 3 list is a real change that
    // must reach the saved value through the mirror.
    button(*form, "SaveButton")->click();
    EXPECT_EQ(stored().lateHour, 20);
}

// Each control, changed alone, is saved into its column, and the next showing
// shows it again.
TEST_F(BasicDataFormTest, EachControlIsSavedAndShownAgain)
{
    // For each control, edit works the form, expected makes the same change to a record, and
    // shownAgain checks the control after the form is shown a second time.
    struct Case {
        const char *label;
        std::function<void(TForm53 &)> edit;
        std::function<void(BasicData &)> expected;
        std::function<bool(TForm53 &)> shownAgain;
    };
    // findText gives -1 for a text that is not listed, which would empty the selection, so use
    // entries that exist.
    const auto pick = [](QComboBox *list, const char *text) { list->setCurrentIndex(list->findText(QString::fromUtf8(text))); };
    // Works only on the editable lists, as setEditText has no effect on the others.
    const auto type = [](QComboBox *list, const char *text) { list->setEditText(QString::fromUtf8(text)); };
    // The whole day case picks 1.0 but expects the amount 1, so the form has to turn the stored
    // number back into the listed text. 0.25 and 2.5 are not among the listed choices and can only
    // be typed.
    const Case cases[] = {
        {"时间一", [&](TForm53 &f) { pick(f.earlyHourList(), "1"); }, [](BasicData &d) { d.earlyHour = 1; },
         [](TForm53 &f) { return f.earlyHourList()->currentText() == "1"; }},
        {"时间二", [&](TForm53 &f) { pick(f.noonHourList(), "24"); }, [](BasicData &d) { d.noonHour = 24; },
         [](TForm53 &f) { return f.noonHourList()->currentText() == "24"; }},
        {"计费天数 a whole day", [&](TForm53 &f) { pick(f.dayFractionList(), "1.0"); },
         [](BasicData &d) { d.dayFraction = number("1"); }, [](TForm53 &f) { return f.dayFractionList()->currentText() == "1.0"; }},
        {"取舍时数 typed", [&](TForm53 &f) { type(f.roundingHoursList(), "0.25"); },
         [](BasicData &d) { d.roundingHours = number("0.25"); },
         [](TForm53 &f) { return f.roundingHoursList()->currentText() == "0.25"; }},
        {"最低时数 typed", [&](TForm53 &f) { type(f.minimumHoursList(), "2.5"); },
         [](BasicData &d) { d.minimumHours = number("2.5"); },
         [](TForm53 &f) { return f.minimumHoursList()->currentText() == "2.5"; }},
        {"最高时数", [&](TForm53 &f) { pick(f.maximumHoursList(), "24"); }, [](BasicData &d) { d.maximumHours = number("24"); },
         [](TForm53 &f) { return f.maximumHoursList()->currentText() == "24"; }},
        {"钟点最低房费", [](TForm53 &f) { f.hourlyMinimumEdit()->setValue(30); }, [](BasicData &d) { d.hourlyMinimumCharge = 30; },
         [](TForm53 &f) { return f.hourlyMinimumEdit()->value() == 30; }},
        {"默认押金", [](TForm53 &f) { f.depositEdit()->setValue(500); }, [](BasicData &d) { d.defaultDeposit = 500; },
         [](TForm53 &f) { return f.depositEdit()->value() == 500; }},
        {"业务单编号", [](TForm53 &f) { f.orderNumberEdit()->setValue(30000); }, [](BasicData &d) { d.orderNumber = 30000; },
         [](TForm53 &f) { return f.orderNumberEdit()->value() == 30000; }},
        {"跳单", [](TForm53 &f) { f.skipNumbersBox()->setChecked(false); }, [](BasicData &d) { d.skipsNumbers = false; },
         [](TForm53 &f) { return !f.skipNumbersBox()->isChecked(); }},
        {"自动审核时间", [](TForm53 &f) { f.auditTimeEdit()->setTime(QTime(23, 30, 0)); },
         [](BasicData &d) { d.auditTime = QTime(23, 30, 0); },
         [](TForm53 &f) { return f.auditTimeEdit()->text() == "23:30:00"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The database is not reset between cases, so the expectation starts from what is stored
        // now, including the changes of earlier cases.
        BasicData expected = stored();
        c.expected(expected);
        auto form = open();
        c.edit(*form);
        button(*form, "SaveButton")->click();
        EXPECT_EQ(messages.shown, QStringList{kSaved});
        EXPECT_FALSE(form->isVisible());
        // Comparing the whole record also catches a control that writes into another one's column.
        EXPECT_EQ(stored(), expected);
        // The same form object is shown again, so its controls must be filled by the reload on
        // showing.
        form->show();
        EXPECT_TRUE(c.shownAgain(*form));
        messages.shown.clear();
    }
}

TEST_F(BasicDataFormTest, TheAuditTimeIsTypedInTheLongTimeFormat)
{
    auto form = open();
    QTimeEdit *edit = form->auditTimeEdit();
    edit->setFocus();
    // Home puts the cursor at the hour, where the typing below has to begin.
    QTest::keyClick(edit, Qt::Key_Home);
    // Letters are not taken: the edit always holds a time it can read.
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->text(), "3:00:00");
    QTest::keyClicks(edit, "23:30:00");
    EXPECT_EQ(edit->time(), QTime(23, 30, 0));
    button(*form, "SaveButton")->click();
    // Read from the table directly, because LoadBasicData returns a QTime and would hide the
    // format in which the text is stored.
    Table row(db.session(), "ywdbh");
    row.open();
    ASSERT_TRUE(row.first());
    EXPECT_EQ(row.text("自动审核时间"), "23:30:00");
}

TEST_F(BasicDataFormTest, RefusalsKeepTheFormOpenAndWriteNothing)
{
    struct Case {
        const char *label;
        std::function<void(TForm53 &)> edit;
        const char *message;
    };
    // Each value lies just outside a rule: 三 is no number, 10003 is below the 10004 added below,
    // -3 is under 1 and 1.5 is over 1.
    const Case cases[] = {
        {"a typed hour that is no number", [](TForm53 &f) { f.minimumHoursList()->setEditText("三"); }, "“三”不是有效的数值!"},
        {"an order number below one in use", [](TForm53 &f) { f.orderNumberEdit()->setValue(10003); },
         "业务单号不能小于数据库中已有的业务单号!"},
        {"a minimum of -3 hours", [](TForm53 &f) { f.minimumHoursList()->setEditText("-3"); },
         "最低计时必须在1到24之间!"},
        {"a rounding of 1.5 hours", [](TForm53 &f) { f.roundingHoursList()->setEditText("1.5"); },
         "取舍界限必须在0.1到1之间!"},
    };
    // An order numbered 10004 must exist before the forms open, or 10003 would have nothing to
    // collide with.
    AddRow(db.session(), "rzjl", {{"业务单编号", 10004}, {"所开房间号", "101"}});
    const QStringList before = ywdbh();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto form = open();
        // A valid change goes along with every bad one. If the save wrote some columns before
        // refusing, the deposit of 800 would show up in the table comparison.
        form->depositEdit()->setValue(800);
        c.edit(*form);
        button(*form, "SaveButton")->click();
        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ywdbh(), before);
        messages.shown.clear();
    }
}

TEST_F(BasicDataFormTest, AnUnchangedSaveKeepsACheckInsNumber)
{
    auto form = open();
    ASSERT_EQ(form->orderNumberEdit()->value(), 10000);
    // A second session stands in for another desk that takes a number while this form is open.
    auto otherDesk = db.openSession();
    Counters::Draw(*otherDesk, "ywdbh", "业务单编号");
    button(*form, "SaveButton")->click();
    EXPECT_EQ(messages.shown, QStringList{kSaved});
    // The form still shows 10000, while the draw has moved the stored number to 10001. Writing the
    // untouched field back would hand out the same number twice.
    EXPECT_EQ(stored().orderNumber, 10001);
}

TEST_F(BasicDataFormTest, EveryShowingReloadsAndReturnSavesNothing)
{
    auto form = open();
    form->depositEdit()->setValue(700);
    // Taken after the deposit is edited but before closing, so the comparison proves that the 700
    // on screen was not written.
    const QStringList before = ywdbh();
    button(*form, "CloseButton")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ywdbh(), before);

    BasicData changed = stored();
    changed.lateHour = 21;
    changed.defaultDeposit = 300;
    changed.orderNumber = 10050;
    ASSERT_TRUE(SaveBasicData(db.session(), changed, 10000).saved);
    // The row was changed behind the closed form, so the values below can come only from a fresh
    // read. They also replace the abandoned 700, and both late hour lists have to follow.
    form->show();
    EXPECT_EQ(form->lateHourList()->currentText(), "21");
    EXPECT_EQ(form->lateHourMirror()->currentText(), "21");
    EXPECT_EQ(form->depositEdit()->value(), 300);
    EXPECT_EQ(form->orderNumberEdit()->value(), 10050);
    EXPECT_TRUE(messages.shown.isEmpty());
}
