/*
 * Operates the room form and the room type form as a user would and compares the messages, the
 * focus, the fields and the grid with what is expected. Room types are stored first, because the
 * forms take their lists and default prices from the database. Rooms written directly to the
 * database reach an open form by closing and showing it again. Messages are collected by
 * ScriptedMessages, which is cleared before each save whose message is checked.
 */
#include "frontdesk/settings/room_settings_form.h"
#include "frontdesk/settings/room_type_form.h"

#include "common/message_service.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/tests/board_rooms.h"
#include "frontdesk/settings/room_settings.h"
#include "frontdesk/settings/tests/room_values.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace RoomSettingsMessages;

namespace {

// Sets up two room types, then the form, then the pointers to its fields. The checks in the
// constructor are EXPECT, since gtest's fatal assertions cannot be used there.
class RoomSettingsFormTest : public ::testing::Test {
protected:
    RoomSettingsFormTest()
    {
        EXPECT_FALSE(SaveRoomType(db.session(), {0, "标准间", yuan("168"), yuan("30")}).refused);
        EXPECT_FALSE(SaveRoomType(db.session(), {0, "豪华套房", yuan("388.5"), yuan("60")}).refused);
        form = std::make_unique<RoomSettingsForm>(db.session(), messages);
        number = child<QLineEdit>("RoomNumberEdit");
        type = child<QComboBox>("RoomTypeBox");
        day = child<QDoubleSpinBox>("DayPriceBox");
        hour = child<QDoubleSpinBox>("HourPriceBox");
        state = child<QComboBox>("RoomStateBox");
        code = child<QLineEdit>("RoomCodeEdit");
        grid = child<QTableView>("DBGrid1");
        form->show();
        form->activateWindow();
        // Activation is asynchronous, so the fixture waits for it before a test starts moving the
        // focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Finds a widget by its object name, the names thus being part of what these tests rely on. A
    // failed lookup prints the name.
    template <typename W>
    W *child(const char *name)
    {
        W *w = form->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Calls click() on the button without a mouse event, so the button does not take the focus by
    // itself and the focus found afterwards is the form's doing.
    void click(const char *button) { child<QPushButton>(button)->click(); }
    QString focused() const { return form->focusWidget() ? form->focusWidget()->objectName() : QString(); }
    // Gives one column as displayed, top to bottom, so an exact comparison also checks the number
    // and order of the rows.
    QStringList gridColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    // The database and the messages come before the form, which is built on them and must be
    // destroyed first.
    TestDatabase db;
    ScriptedMessages messages;
    std::unique_ptr<RoomSettingsForm> form;
    // The pointers from here on belong to the form and are valid only as long as it lives.
    QLineEdit *number;
    QComboBox *type;
    QDoubleSpinBox *day;
    QDoubleSpinBox *hour;
    QComboBox *state;
    QLineEdit *code;
    QTableView *grid;
};

} // namespace

TEST_F(RoomSettingsFormTest, RefusedSaveShowsItsMessageFocusesItsFieldAndPadsTheNumber)
{
    struct Case {
        const char *label;
        QString number;
        double day;
        double hour;
        QString code;
        bool noType;
        QString message;
        const char *focus;
        QString shown;   // the number field afterwards
    };
    // The number is padded even when the save is refused for another field, so 8 comes back with
    // eight blanks in front. Only the number that is too long, and the empty one, stay as typed.
    const Case cases[] = {
        {"eleven bytes", "12345678901", 0, 0, "A1", false, kNumberTooLong, "RoomNumberEdit", "12345678901"},
        {"negative day price", "8", -1, 0, "A1", false, kDayPriceNegative, "DayPriceBox", blanks(8) + "8"},
        {"negative hourly price", "8", 0, -0.5, "A1", false, kHourPriceNegative, "HourPriceBox", blanks(8) + "8"},
        {"code of six bytes", "101", 0, 0, "12号楼", false, kCodeTooLong, "RoomCodeEdit", blanks(6) + "101"},
        {"empty number", "", 0, 0, "A1", false, kNumberEmpty, "RoomNumberEdit", ""},
        {"no type", "101", 0, 0, "A1", true, kNoType, "RoomTypeBox", blanks(6) + "101"},
        {"empty code", "101", 0, 0, "", false, kCodeEmpty, "RoomCodeEdit", blanks(6) + "101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Messages pile up across cases, and the check below expects exactly one.
        messages.shown.clear();
        number->setText(c.number);
        day->setValue(c.day);
        hour->setValue(c.hour);
        code->setText(c.code);
        // Index -1 leaves no type chosen. In the rows with a negative price the box already stands
        // at 0, so this call changes nothing there.
        type->setCurrentIndex(c.noType ? -1 : 0);
        click("SaveButton");
        EXPECT_EQ(messages.shown, QStringList({c.message}));
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
        EXPECT_EQ(number->text(), c.shown);
        // No case may leave a room behind, so the grid stays empty through the whole loop.
        EXPECT_EQ(grid->model()->rowCount(), 0);
    }

    // The cleaning fee is checked after the prices, before the code.
    messages.shown.clear();
    number->setText("101");
    day->setValue(0);
    hour->setValue(0);
    // The empty code would be refused as well; getting the fee's message alone shows that the fee
    // is checked first and that checking stops at the first fault.
    code->setText("");
    type->setCurrentIndex(0);
    child<QDoubleSpinBox>("CleaningPayBox")->setValue(-1);
    click("SaveButton");
    EXPECT_EQ(messages.shown, QStringList({"保洁工费不能为负数!"}));
    EXPECT_EQ(focused(), "CleaningPayBox");
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

TEST_F(RoomSettingsFormTest, TypeListGivesDefaultPricesAndResetsAfterAnAdd)
{
    EXPECT_EQ(type->count(), 2);
    // The type shown comes with its prices.
    EXPECT_EQ(type->currentText(), "标准间");
    EXPECT_DOUBLE_EQ(day->value(), 168);
    EXPECT_DOUBLE_EQ(hour->value(), 30);
    EXPECT_EQ(state->currentText(), "清洁");
    EXPECT_EQ(focused(), "RoomNumberEdit");

    type->setFocus();
    // A key press counts as a choice by the user: Qt emits activated for it, which it does not for
    // setCurrentIndex.
    QTest::keyClick(type, Qt::Key_Down);   // chooses 豪华套房
    EXPECT_EQ(type->currentText(), "豪华套房");
    EXPECT_DOUBLE_EQ(day->value(), 388.5);
    EXPECT_DOUBLE_EQ(hour->value(), 60);

    number->setText("101");
    code->setText("A101");
    // Differs from the initial 清洁, so the reset after the save can be seen.
    state->setCurrentText("维修中");
    click("SaveButton");

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(gridColumn(0), QStringList({blanks(6) + "101"}));
    EXPECT_EQ(gridColumn(1), QStringList({"豪华套房"}));
    EXPECT_EQ(gridColumn(2), QStringList({"388.5"}));
    EXPECT_EQ(gridColumn(4), QStringList({"维修中"}));
    // The room under repair is also marked by its text colour in the grid.
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Ready for the next room: the first listed type, not a fixed name,
    // with that type's prices.
    EXPECT_EQ(number->text(), "");
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(type->currentText(), "标准间");
    EXPECT_DOUBLE_EQ(day->value(), 168);
    EXPECT_DOUBLE_EQ(hour->value(), 30);
    EXPECT_EQ(state->currentText(), "清洁");
    EXPECT_EQ(focused(), "RoomNumberEdit");

    // The next room, saved without touching the type box, is priced as its type.
    number->setText("102");
    // Neither price is set here. The stored 168 and 30 must come from the reset after the first
    // add; had the fields kept the earlier values, 102 would get 388.5 and 60.
    code->setText("A102");
    click("SaveButton");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(gridColumn(1), QStringList({"豪华套房", "标准间"}));
    EXPECT_EQ(gridColumn(2), QStringList({"388.5", "168"}));
    EXPECT_EQ(gridColumn(3), QStringList({"60", "30"}));
}

TEST_F(RoomSettingsFormTest, ClickingARowLoadsItAndSavingChangesThatRoom)
{
    // In order: number, type, day price, hourly price, state, code, card parameter, cleaning fee.
    // The number is given without padding and is expected padded in the form.
    RoomInput room{"102", "标准间", yuan("168"), yuan("30"), "清扫中", "B2", "0102", yuan("6.5")};
    ASSERT_FALSE(SaveRoom(db.session(), room).refusal);
    // The room was stored without the form, which lists it only after being shown again.
    form->close();
    form->show();

    grid->setCurrentIndex(grid->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the click goes to the viewport, not to the table
    // view. It lands on the type column, so a click beside the number loads the room too.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_EQ(number->text(), blanks(6) + "102");
    EXPECT_EQ(state->currentText(), "清扫中");
    EXPECT_EQ(child<QLineEdit>("CardParameterEdit")->text(), "0102");
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("CleaningPayBox")->value(), 6.5);
    EXPECT_EQ(focused(), "RoomNumberEdit");

    // Only the price is changed. The number is already stored, so the save updates that room: the
    // grid still has one row, now with 158. An add would have emptied the fields.
    day->setValue(158);
    click("SaveButton");
    EXPECT_EQ(gridColumn(2), QStringList({"158"}));
    EXPECT_EQ(number->text(), blanks(6) + "102");   // a change keeps the fields
}

TEST_F(RoomSettingsFormTest, EnterMovesTheFocusAsListed)
{
    struct Step {
        QWidget *from;
        const char *to;
    };
    // From the card parameter Enter goes straight to the save button, as it does from the code.
    // The price boxes are not among the steps.
    const Step steps[] = {
        {number, "RoomTypeBox"},
        {type, "DayPriceBox"},
        {state, "RoomCodeEdit"},
        {code, "SaveButton"},
        {child<QLineEdit>("CardParameterEdit"), "SaveButton"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.to);
        // Each step sets its own starting point, so a wrong target in one does not upset the next.
        s.from->setFocus();
        QTest::keyClick(s.from, Qt::Key_Return);
        EXPECT_EQ(focused(), QString::fromLatin1(s.to));
    }
}

TEST_F(RoomSettingsFormTest, ARoomInUseIsKeptAndCannotBeDeleted)
{
    // The save and the delete have separate messages, and chosen tells what the state box shows
    // after the save.
    struct Case {
        const char *label;
        QString state;     // the room's state while in use
        QString kept;      // the save's message
        QString refused;   // the delete's message
        QString chosen;    // the state box afterwards
    };
    const Case cases[] = {
        {"in-house guest", "有客", kGuestKeepsOccupied, kGuestRefusesDelete, "有客"},
        // Not a state to choose: the box keeps the chosen one.
        {"held by a check-in form", "开房中", kHeldKeepsState, kHeldRefusesDelete, "清洁"},
    };
    const QString room = blanks(6) + "101";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Both cases use room 101, so the rows of the previous one are removed first.
        db.session().exec(QStringLiteral("DELETE FROM \"krrzk\""));
        db.session().exec(QStringLiteral("DELETE FROM \"kfztk\""));
        // An occupied room is set up through an in-house order for it, a held one by its state
        // alone.
        if (c.state == "有客")
            AddInHouseOrder(db.session(), 10001, "张三", "现金", "500", {room});
        else
            AddRoom(db.session(), room, c.state);
        form->close();
        form->show();

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        // Type and code are filled in so that the checks for them pass. With 清洁 chosen, the state
        // is then the one thing the save has to hold back.
        type->setCurrentIndex(0);
        code->setText("A1");
        state->setCurrentText("清洁");
        messages.shown.clear();
        click("SaveButton");
        EXPECT_EQ(messages.shown, QStringList({c.kept}));
        EXPECT_EQ(state->currentText(), c.chosen);
        // The grid shows the state in use, not the chosen 清洁, in both cases.
        EXPECT_EQ(gridColumn(4), QStringList({c.state}));

        messages.shown.clear();
        click("DeleteButton");
        EXPECT_EQ(messages.shown, QStringList({c.refused}));
        // The room is still listed after the refused delete.
        EXPECT_EQ(gridColumn(0), QStringList({room}));
    }
}

// Goes through the type form with one database and one form for all steps, so each step builds on
// what the earlier ones stored.
TEST(RoomTypeFormTest, AddsChangesAndLoadsTheCurrentRow)
{
    TestDatabase db;
    ScriptedMessages messages;
    ASSERT_FALSE(SaveRoomType(db.session(), {0, "标准间", yuan("168"), yuan("30")}).refused);
    RoomTypeForm form(db.session(), messages);
    auto *name = form.findChild<QLineEdit *>("RoomTypeEdit");
    auto *day = form.findChild<QDoubleSpinBox *>("DayPriceBox");
    auto *hour = form.findChild<QDoubleSpinBox *>("HourPriceBox");
    auto *grid = form.findChild<QTableView *>("DBGrid1");
    auto *add = form.findChild<QPushButton *>("AddButton");
    form.show();
    EXPECT_EQ(name->text(), "标准间");   // the first row
    EXPECT_DOUBLE_EQ(day->value(), 168);

    // nameAfter tells an add from the rest: the name field is emptied after an add and kept after
    // a refusal or a change.
    struct Step {
        const char *label;
        QString name;
        double day;
        QString message;
        QString nameAfter;
    };
    // Whether a name is known decides between adding and changing: 标准间 was stored beforehand, so
    // 158 replaces its 168. The refused -5 in between must leave no trace. A name of six Chinese
    // characters fits, one of seven does not.
    const Step steps[] = {
        {"seven Chinese characters", "豪华商务大床房", 300, kTypeTooLong, "豪华商务大床房"},
        {"six Chinese characters", "豪华商务大床", 300, kTypeAdded, ""},
        {"negative price on a known name", "标准间", -5, "单价(元/天)不能为负数!", "标准间"},
        {"new price on a known name", "标准间", 158, kTypeChanged, "标准间"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.label);
        messages.shown.clear();
        name->setText(s.name);
        day->setValue(s.day);
        hour->setValue(0);
        add->click();
        EXPECT_EQ(messages.shown, QStringList({s.message}));
        EXPECT_EQ(name->text(), s.nameAfter);
    }
    // The stored type plus the one added; neither the refused name nor the changed price makes a
    // row. Fatal, as the cells are read next.
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "158");

    grid->setFocus();
    // Moving to the next row by key loads it into the fields; no click is needed.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(name->text(), "豪华商务大床");
    EXPECT_DOUBLE_EQ(day->value(), 300);

    // Deletes the row just moved to. The count is then taken from the grid and from the database,
    // so a row removed only from the display would be noticed.
    form.findChild<QPushButton *>("DeleteButton")->click();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(ListRoomTypes(db.session()).size(), 1u);
}
