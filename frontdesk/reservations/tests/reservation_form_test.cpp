/*
 * Drives the reservation form TForm15 through its buttons and editors, found by object name, and
 * compares the widgets with the rows in a test database. The fixture fills a FrontDeskContext with
 * the session, a fixed clock, scripted messages and captions, then builds the form on it.
 * Reservations written by calling SaveReservation and CancelReservation directly play the part of
 * another desk. Most tests go from New to Confirm to a room type, because a valid reservation
 * without one keeps the form from closing.
 */
#include "frontdesk/reservations/reservation_form.h"

#include "common/clock.h"
#include "common/db/counters.h"
#include "common/message_service.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/local_time_zone.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/reservations/reservations.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ReservationForm : public ::testing::Test, protected FormDriver {
protected:
    // The driver base is constructed before the form exists, so it gets a function to ask later
    // and not a pointer.
    ReservationForm() : FormDriver([this] { return form.get(); })
    {
        // The order of insertion is the order expected in the room-type list.
        for (const char *type : {"标准间", "单人间", "豪华套房"})
            db.session().exec("INSERT INTO fjlx (\"房型\", \"房价\", \"钟点房价\") VALUES (?, 100, 20)", {type});
        // Eleven characters long, of which the first eight, 收银员甲乙丙丁戊, are expected as the
        // operator's name on saved rows.
        captions.setOperatorCaption("收银员甲乙丙丁戊己庚辛");
        context.server = &db.session();
        context.clock = &clock;
        // Leases too: a test moves them with the clock.
        context.leaseClock = &clock;
        context.messages = &messages;
        context.captions = &captions;
        // Built once the context is filled in, because the form works from that context by
        // reference.
        form = std::make_unique<TForm15>(context);
    }

    TileGrid *tiles() { return child<TileGrid>("reservationTiles"); }
    QString name() { return child<QLineEdit>("NameEdit")->text(); }
    QString lastShown() { return messages.shown.isEmpty() ? QString() : messages.shown.last(); }
    // The last number drawn, 0 before the first reservation.
    qint64 counter() { return Counters::Current(db.session(), "ywdbh", "预订单号"); }
    // Counts deleted reservations too, since cancelling keeps the head row.
    int heads() { return db.session().scalar("SELECT COUNT(*) FROM ydk").toInt(); }

    // Written as another desk would, with a room type so the form may close.
    qint64 reservationOfAnotherDesk(const QString &name)
    {
        // The number passed is 0 because a new reservation ignores it and returns the one drawn.
        const qint64 n =
            SaveReservation(db.session(), ReservationMode::New, 0, {name, "", "", ""}, {clock.now(), "乙"}).number;
        // An empty result means the row was added, so false is success here. Equal arrival and
        // departure times are accepted.
        EXPECT_FALSE(AddReservedRoomType(db.session(), n, {0, n, "标准间", 1, Amount(), clock.now(), clock.now()}));
        return n;
    }

    // Leaves the reservation without a room type, so the form refuses to close until one is added
    // or the reservation is deleted.
    qint64 newReservation(const QString &name)
    {
        click("NewButton");
        type("NameEdit", name);
        click("ConfirmButton");
        EXPECT_EQ(lastShown(), ReservationMessages::kCreated);
        return form->currentNumber().value_or(0);
    }

    TestDatabase db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    StatusCaptions captions;
    FrontDeskContext context;
    // Declared last so that it is destroyed first, before the context, clock and session it uses.
    std::unique_ptr<TForm15> form;
};

TEST_F(ReservationForm, NewThenConfirmTwiceMakesOneReservationAndAdvancesTheCounterOnce)
{
    form->show();
    EXPECT_EQ(form->windowTitle(), "预订管理");
    EXPECT_EQ(form->objectName(), "Form15");
    EXPECT_EQ(tiles()->count(), 0);

    click("NewButton");
    // The counter stands at 0, so the preview is 0 + 1. Nothing has been drawn yet.
    EXPECT_EQ(child<QLineEdit>("NumberEdit")->text(), "1");
    EXPECT_FALSE(child<QLineEdit>("NameEdit")->isReadOnly());
    type("NameEdit", "李雷");
    // Keyboard focus can only be checked in an active window, so the test waits for that before
    // sending Enter.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(child<QLineEdit>("NameEdit"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>("PhoneEdit"));
    type("PhoneEdit", "13900000000");
    click("ConfirmButton");
    EXPECT_EQ(lastShown(), ReservationMessages::kCreated);
    EXPECT_EQ(counter(), 1);
    ASSERT_EQ(tiles()->count(), 1);
    EXPECT_EQ(tiles()->captionFor(0), "李雷");
    EXPECT_EQ(child<QLabel>("ClerkLabel")->text(), "收银员甲乙丙丁戊");
    EXPECT_EQ(child<QLabel>("RegisteredLabel")->text(), "2026-12-17 9:30:00");

    // After the first confirm the form stays on the reservation it made and its fields remain
    // editable, so a second confirm must update that row and not insert another.
    type("PhoneEdit", "13911111111");
    click("ConfirmButton");
    EXPECT_EQ(lastShown(), ReservationMessages::kModified);
    // Still 1: a modification draws no number.
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(heads(), 1);
    const std::vector<Reservation> list = ListValidReservations(db.session());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().phone, "13911111111");
    EXPECT_EQ(list.front().modifiedBy, "收银员甲乙丙丁戊");
}

TEST_F(ReservationForm, AnEmptyNameIsRefusedWithTheMessage)
{
    form->show();
    click("NewButton");
    click("ConfirmButton");
    EXPECT_EQ(lastShown(), ReservationMessages::kNameEmpty);
    EXPECT_EQ(heads(), 0);
    // The name is checked before a number is drawn, so the refusal leaves no gap in the numbering.
    EXPECT_EQ(counter(), 0);
}

TEST_F(ReservationForm, RoomTypesAreAddedThroughTheStripToTheCurrentReservation)
{
    form->show();
    auto *combo = child<QComboBox>("RoomTypeCombo");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "标准间");
    EXPECT_EQ(combo->itemText(2), "豪华套房");
    const qint64 number = newReservation("韩梅梅");

    auto *count = child<QSpinBox>("CountSpin");
    EXPECT_EQ(count->value(), 1);
    // The spin box lets 0 through, so the refusal comes from the check made when the room type is
    // added.
    count->setValue(0);
    click("AddTypeButton");
    EXPECT_EQ(lastShown(), ReservationMessages::kCountBelowOne);
    // The count has to be valid now, because quantity is checked before price and would otherwise
    // hide the price message.
    count->setValue(2);
    type("PriceEdit", "-5");
    click("AddTypeButton");
    EXPECT_EQ(lastShown(), ReservationMessages::kNegativePrice);

    combo->setCurrentIndex(2);
    type("PriceEdit", "288.50");
    child<QDateTimeEdit>("ArrivalEdit")->setDateTime(QDateTime(QDate(2026, 12, 18), QTime(14, 0)));
    child<QDateTimeEdit>("DepartureEdit")->setDateTime(QDateTime(QDate(2026, 12, 20), QTime(12, 0)));
    const int shownBefore = messages.shown.size();
    click("AddTypeButton");
    // A successful addition shows no message; the new grid row is the only sign.
    EXPECT_EQ(messages.shown.size(), shownBefore);
    // The entry strip returns to its defaults after an addition, while the stored row below keeps
    // the 2 that was entered.
    EXPECT_EQ(count->value(), 1);
    EXPECT_EQ(child<QLineEdit>("PriceEdit")->text(), "0.00");

    const std::vector<ReservedRoomType> rows = ListReservedRoomTypes(db.session(), number);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].roomType, "豪华套房");
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[0].price, Amount::parse("288.5").value());
    EXPECT_EQ(rows[0].arrival, TextFormats::naiveDateTime(QDate(2026, 12, 18), QTime(14, 0)));
    QAbstractItemModel *grid = child<QTableView>("RoomTypeGrid")->model();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->index(0, 1).data().toString(), "豪华套房");
    // Typed as 288.50 and shown as 288.5, without the trailing zero.
    EXPECT_EQ(grid->index(0, 3).data().toString(), "288.5");

    // Deleting the room type takes it at once, without a question.
    click("DeleteTypeButton");
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(ListReservedRoomTypes(db.session(), number).empty());
}

TEST_F(ReservationForm, ClosingWaitsForARoomTypeAndDeletingTheLastReservationClearsTheForm)
{
    form->show();
    const qint64 number = newReservation("王芳");

    // close() returns false because the form rejects the close event while its current reservation
    // has no room type.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(lastShown(), ReservationMessages::kCloseWithoutRoomType);

    // Answering no must leave the reservation listed; the same button is then pressed again with
    // yes.
    messages.answers = {MessageService::kNo};
    click("DeleteButton");
    EXPECT_EQ(messages.asked.last(), ReservationMessages::kConfirmDelete);
    EXPECT_EQ(tiles()->count(), 1);

    messages.answers = {MessageService::kYes};
    click("DeleteButton");
    // The head row is still there, only marked 否.
    EXPECT_EQ(db.session().scalar("SELECT \"预订有效否\" FROM ydk WHERE \"预订单号\" = ?", {number}).toString(), "否");
    EXPECT_EQ(tiles()->count(), 0);
    for (const char *edit : {"NumberEdit", "NameEdit", "PhoneEdit", "AddressEdit", "RemarkEdit"})
        EXPECT_EQ(child<QLineEdit>(edit)->text(), "") << edit;
    EXPECT_EQ(child<QLabel>("ClerkLabel")->text(), "");
    EXPECT_EQ(child<QLabel>("RegisteredLabel")->text(), "");

    // No reservation is current any more, so nothing stands in the way of closing.
    EXPECT_TRUE(form->close());
}

TEST_F(ReservationForm, ShowMakesTheBoardsReservationCurrentAndNeverListsDeletedOnes)
{
    const ReservationStamp stamp{clock.now(), "甲"};
    qint64 numbers[3];
    int i = 0;
    for (const char *name : {"一号", "二号", "三号"})
        numbers[i++] = SaveReservation(db.session(), ReservationMode::New, 0, {name, "", "", ""}, stamp).number;
    for (qint64 n : numbers)
        ASSERT_FALSE(AddReservedRoomType(db.session(), n, {0, n, "标准间", 1, Amount(), clock.now(), clock.now()}));
    // Cancelled before the form is shown, so only 二号 and 三号 remain, in rows 0 and 1.
    ASSERT_TRUE(CancelReservation(db.session(), numbers[0]));

    // Names the second tile on purpose. Without a selection from the board the first would be
    // current, and the test could not tell the two apart.
    form->setBoardSelection([] { return QStringLiteral("三号"); });
    form->show();
    ASSERT_EQ(tiles()->count(), 2);
    EXPECT_EQ(tiles()->captionFor(0), "二号");
    EXPECT_EQ(tiles()->currentRow(), 1);
    EXPECT_EQ(child<QLineEdit>("NameEdit")->text(), "三号");
    EXPECT_TRUE(child<QLineEdit>("NameEdit")->isReadOnly());
    EXPECT_EQ(form->currentNumber(), numbers[2]);
    EXPECT_EQ(child<QTableView>("RoomTypeGrid")->model()->rowCount(), 1);

    // Clicking a tile shows that reservation read-only, also in the middle of a new one.
    click("NewButton");
    QWidget *viewport = tiles()->view()->viewport();
    // The tile's rectangle is in the grid's coordinates and has to be mapped to the viewport that
    // receives the click.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(tiles(), tiles()->tileRect(0).center()));
    EXPECT_EQ(form->mode(), TForm15::Mode::Browse);
    EXPECT_EQ(child<QLineEdit>("NameEdit")->text(), "二号");
    EXPECT_TRUE(child<QLineEdit>("NameEdit")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>("NumberEdit")->text(), QString::number(numbers[1]));
}

TEST_F(ReservationForm, ModifyPressedDuringNewStillCreatesANewReservation)
{
    const qint64 old = reservationOfAnotherDesk("老客");
    form->show();
    ASSERT_EQ(form->currentNumber(), old);

    click("NewButton");
    type("NameEdit", "新客");
    // Pressed in the middle of a new entry, this must change nothing. If it switched to Modify,
    // confirming would write 新客 over 老客.
    click("ModifyButton");
    EXPECT_EQ(form->mode(), TForm15::Mode::New);
    EXPECT_EQ(name(), "新客");
    EXPECT_FALSE(child<QLineEdit>("NameEdit")->isReadOnly());
    click("ConfirmButton");

    EXPECT_EQ(lastShown(), ReservationMessages::kCreated);
    // Two head rows show that the old reservation was not overwritten.
    EXPECT_EQ(heads(), 2);
    const std::vector<Reservation> list = ListValidReservations(db.session());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number, old);
    EXPECT_EQ(list[0].name, "老客");
    EXPECT_EQ(list[1].name, "新客");
    EXPECT_EQ(form->currentNumber(), list[1].number);
}

// The editors show the clock's wall time, and a room type added with them
// stores it, whatever the workstation's zone.
TEST_F(ReservationForm, DefaultArrivalAndDepartureAreTheClocksWallTime)
{
    // Set before the form is shown, so the default times are worked out under this zone.
    const LocalTimeZone zone("Asia/Shanghai");
    const qint64 number = reservationOfAnotherDesk("时区");
    form->show();
    ASSERT_EQ(form->currentNumber(), number);
    auto *arrival = child<QDateTimeEdit>("ArrivalEdit");
    auto *departure = child<QDateTimeEdit>("DepartureEdit");
    EXPECT_EQ(arrival->text(), "2026-12-17 9:30:00");
    // The default departure is one day after the arrival.
    EXPECT_EQ(departure->text(), "2026-12-18 9:30:00");

    // Adds with the defaults untouched: the first room type, a count of 1 and a price of zero.
    click("AddTypeButton");
    const std::vector<ReservedRoomType> rows = ListReservedRoomTypes(db.session(), number);
    // The first row came from the helper, so the one added through the form is rows[1].
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].arrival, TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    EXPECT_EQ(rows[1].departure, TextFormats::naiveDateTime(QDate(2026, 12, 18), QTime(9, 30)));
}

TEST_F(ReservationForm, EnterOnTheFocusedConfirmButtonConfirms)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    click("NewButton");
    type("NameEdit", "回车");
    QLineEdit *remark = child<QLineEdit>("RemarkEdit");
    // Enter in the remark field moves the focus on to the confirm button, and a second Enter
    // presses it.
    remark->setFocus();
    QTest::keyClick(remark, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>("ConfirmButton"));
    QTest::keyClick(child<QPushButton>("ConfirmButton"), Qt::Key_Return);
    EXPECT_EQ(lastShown(), ReservationMessages::kCreated);
    // Exactly one row, so the key press did not confirm twice.
    EXPECT_EQ(heads(), 1);
}

// Another desk deleted the reservation shown: the refusal is followed by the
// list as it now stands.
TEST_F(ReservationForm, ARefusalForADeletedReservationListsTheRemainingOnes)
{
    const struct {
        const char *name;
        const char *button;   // the step refused
        bool another;         // a second reservation stays valid
    } cases[] = {
        {"confirm, another remains", "ConfirmButton", true},
        {"confirm, none remains", "ConfirmButton", false},
        {"room type added, another remains", "AddTypeButton", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so reservations left by the previous round are cancelled
        // first.
        for (const Reservation &r : ListValidReservations(db.session()))
            ASSERT_TRUE(CancelReservation(db.session(), r.number));
        // Saved before the other one, so it is first in the list and becomes current when the form
        // is shown.
        const qint64 gone = reservationOfAnotherDesk("被删");
        const qint64 kept = c.another ? reservationOfAnotherDesk("留下") : 0;
        form->show();
        ASSERT_EQ(form->currentNumber(), gone);

        click("ModifyButton");
        type("NameEdit", "改名");
        // Done behind the form's back: the form still shows the reservation in Modify mode when
        // the button is pressed.
        ASSERT_TRUE(CancelReservation(db.session(), gone));
        click(c.button);

        // Both buttons reach the same recheck of the head row and so give the same message.
        EXPECT_EQ(lastShown(), ReservationMessages::kGone);
        EXPECT_EQ(form->mode(), TForm15::Mode::Browse);
        EXPECT_TRUE(child<QLineEdit>("NameEdit")->isReadOnly());
        if (c.another) {
            ASSERT_EQ(tiles()->count(), 1);
            EXPECT_EQ(tiles()->captionFor(0), "留下");
            EXPECT_EQ(tiles()->currentRow(), 0);
            // The reservation that remains becomes current with its own name and room type, and
            // the unsaved 改名 is dropped.
            EXPECT_EQ(form->currentNumber(), kept);
            EXPECT_EQ(name(), "留下");
            EXPECT_EQ(child<QTableView>("RoomTypeGrid")->model()->rowCount(), 1);
        } else {
            EXPECT_EQ(tiles()->count(), 0);
            // With nothing left to list, no reservation is current and the fields are cleared.
            EXPECT_EQ(form->currentNumber(), std::nullopt);
            EXPECT_EQ(name(), "");
            EXPECT_EQ(child<QLineEdit>("NumberEdit")->text(), "");
        }
        // Closing works in each case, since the remaining reservation has a room type or none is
        // current. It also hides the form, so the next round's show() lists again.
        EXPECT_TRUE(form->close());
    }
}

} // namespace
