/*
 * Drives the check-in form TForm5 through its widgets against a test database, and compares what
 * the form shows, the messages it raises and the rows it stores. The fixture seeds the tables and
 * builds the form; a test shows it, moves rooms from the clean list to the work list, then
 * confirms or cancels. Moving a room in marks it held in the database at once under the form's
 * holder name, so a second session can play another desk against it. Answers go into
 * messages.answers before the click that raises the questions; messages.asked and messages.shown
 * are read afterwards.
 */
#include "frontdesk/checkin/check_in_form.h"

#include "common/clock.h"
#include "common/db/counters.h"
#include "common/db/workstation_identity.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the form goes before the folder it prints into, and
// the base classes, which supply the database and the context, go after both. Keep pdfs declared
// above form.
class CheckInForm : public ::testing::Test, public DeskFormContext, protected FormDriver {
protected:
    // FormDriver gets a function rather than a pointer because the base is constructed while form
    // is still empty; the lambda reads the member at each call.
    CheckInForm() : FormDriver([this] { return form.get(); })
    {
        // The first three prices differ from each other and from the 100 of the rest, so a total
        // or a discounted price tells which room it came from.
        const std::pair<const char *, const char *> rooms[] = {{"101", "120"}, {"102", "80"}, {"103", "150"},
                                                               {"104", "100"}, {"105", "100"}, {"106", "100"},
                                                               {"107", "100"}, {"108", "100"}};
        for (const auto &[room, price] : rooms)
            AddRow(db.session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean},
                                           {"房间单价", price}, {"钟点房价", "30"},
                                           {"客房代码", QStringLiteral("k%1").arg(room)}});
        // The last number used is 41, so the form offers 42. The 200 is the deposit that the
        // totals below start from, and '否' means a cancelled check-in gives its number back.
        db.session().exec("UPDATE ywdbh SET \"业务单编号\" = 41, \"默认押金\" = 200, \"跳单\" = '否'");
        AddRow(db.session(), "qddw", {{"签单单位名称", "东方公司"}, {"代码", "001"}, {"折扣率", 85}});
        // Built once the rows are in but left hidden: tests still set the board's selection or
        // change rows before they call show().
        form = std::make_unique<TForm5>(context);
        form->setPdfFolder(pdfs.path());
    }

    TileGrid *clean() { return child<TileGrid>("CleanRooms"); }
    // Makes the room current on the clean-room list; false when it is not listed.
    bool pick(const QString &room)
    {
        // A caption starts with the room number. The prefix test is enough while the seeded
        // numbers have equal length; with a room "1010" in the list, "101" could match the wrong
        // tile.
        for (int row = 0; row < clean()->count(); ++row)
            if (clean()->captionFor(row).startsWith(room)) {
                clean()->setCurrentRow(row);
                return true;
            }
        return false;
    }
    void moveIn(const QString &room, int stay = 1)
    {
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // test runs on with the room not moved in. The message names the room for that reason.
        ASSERT_TRUE(pick(room)) << qPrintable(room);
        child<QSpinBox>("PlannedStaySpin")->setValue(stay);
        click("MoveInButton");
    }
    // Compared as text with two decimals, so 127.50 and 128.00 are told apart without a tolerance
    // for doubles.
    QString prepayment() { return QString::number(child<QDoubleSpinBox>("PrepaymentBox")->value(), 'f', 2); }
    QString agreed() { return QString::number(child<QDoubleSpinBox>("AgreedPriceBox")->value(), 'f', 2); }
    // Read from the database, not from the form's lists: this is what other desks see.
    QString stateOf(const QString &room) { return RoomStateNow(db.session(), room); }
    // The stored counter, as opposed to form->shownOrder(), which is the number the form proposes.
    qint64 counter() { return Counters::Current(db.session(), "ywdbh", "业务单编号"); }
    int count(const char *table)
    {
        return db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

    QTemporaryDir pdfs;
    std::unique_ptr<TForm5> form;
};

TEST_F(CheckInForm, ShowsTheNextOrderTheDepositAndTheRoomTheBoardPassed)
{
    // Set before show(), so the form opens on 103 instead of a room of its own choosing.
    form->setBoardSelection([] { return QStringLiteral("103"); });
    form->show();
    EXPECT_TRUE(child<QGroupBox>("GuestPanel")->title().endsWith("业务单编号:  42"));
    // Showing 42 does not use it up: the stored counter still says 41, and another desk may show
    // the same number.
    EXPECT_EQ(counter(), 41);
    EXPECT_EQ(prepayment(), "200.00");
    EXPECT_EQ(clean()->count(), 8);
    EXPECT_TRUE(clean()->captionFor(clean()->currentRow()).startsWith("103"));
    EXPECT_EQ(child<QLabel>("StandardPrice")->text(), "150");
    EXPECT_EQ(agreed(), "150.00");
    // A room chosen takes its own price, exactly; the rate reprices to the yuan.
    child<QSpinBox>("RateSpin")->setValue(85);
    // 85% of 150 is 127.5; a change of rate rounds it to 128.
    EXPECT_EQ(agreed(), "128.00");
    ASSERT_TRUE(pick("101"));
    EXPECT_EQ(agreed(), "102.00");
    ASSERT_TRUE(pick("103"));
    // 103 again at the same 85%, but reached by choosing the room, so the 127.50 is kept. Room 101
    // cannot show the difference, since 85% of 120 is 102 either way.
    EXPECT_EQ(agreed(), "127.50");
    EXPECT_EQ(child<QComboBox>("OriginCombo")->currentText(), "重庆");
    EXPECT_EQ(child<QComboBox>("SigningUnitCombo")->currentText(), "请选择签单单位名称");
    // Filled already, but hidden until the payment way is 签单.
    EXPECT_FALSE(child<QComboBox>("SigningUnitCombo")->isVisible());

    child<QCheckBox>("HourlyCheck")->setChecked(true);
    EXPECT_EQ(child<QLabel>("StandardPrice")->text(), "30");
    EXPECT_EQ(agreed(), "26.00");   // 85% of the hourly 30 is 25.5, to the even 26
}

TEST_F(CheckInForm, RoomsMovedInAreHeldAndCarryThePrepaymentProposal)
{
    form->show();
    moveIn("101", 2);
    moveIn("102", 1);
    // The deposit of 200 plus price × planned stay of each room moved in: 200 + 120 × 2 + 80 × 1 =
    // 520.
    EXPECT_EQ(prepayment(), "520.00");
    EXPECT_EQ(stateOf("101"), RoomState::kHeld);
    EXPECT_EQ(RoomsHeldBy(db.session(), form->holder()), QStringList({"101", "102"}));
    // A room moved in leaves the clean list, so it cannot be picked twice.
    EXPECT_FALSE(pick("101"));
    ASSERT_EQ(form->workList().rooms().size(), 2u);
    EXPECT_EQ(form->workList().rooms()[0].plannedStay, 2);

    // 108 is the last tile. With it gone the list holds 103 to 107, and the selection falls back
    // to the new last one.
    moveIn("108");
    EXPECT_TRUE(clean()->captionFor(clean()->currentRow()).startsWith("107")) << "the room before the last";

    // The work list keeps the order of moving in, 101, 102, 108, so row 1 is room 102.
    child<TileGrid>("PickedRooms")->setCurrentRow(1);
    click("MoveOutButton");
    // The proposal is worked out again without 102: 200 + 120 × 2 + 100 × 1 = 540.
    EXPECT_EQ(prepayment(), "540.00");
    EXPECT_EQ(stateOf("102"), RoomState::kClean);
    EXPECT_TRUE(pick("102"));
}

TEST_F(CheckInForm, TheEighthRoomIsRefusedAndStaysClean)
{
    form->show();
    // Seven rooms are the limit and go in without a message; only the next one is refused.
    for (const char *room : {"101", "102", "103", "104", "105", "106", "107"})
        moveIn(room);
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));
    moveIn("108");
    EXPECT_EQ(messages.shown, QStringList({TForm5::kSevenRooms}));
    EXPECT_EQ(form->workList().rooms().size(), 7u);
    // The refusal leaves no hold behind, which would keep the room from other desks although it is
    // on no work list.
    EXPECT_EQ(stateOf("108"), RoomState::kClean);
}

TEST_F(CheckInForm, ARoomTakenMeanwhileIsRefusedWithItsState)
{
    form->show();
    // Changed after show(), so the clean list still offers 104 and the pick in moveIn() succeeds.
    // Only the attempt to move it in meets the new state.
    db.session().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = '104'", {RoomState::kOccupied});
    moveIn("104");
    EXPECT_EQ(messages.shown, QStringList({"  此房间已住有客人!  "}));
    EXPECT_TRUE(form->workList().rooms().empty());
    // The refusal also brings the clean list up to date, so the clerk is not offered the same room
    // again.
    EXPECT_FALSE(pick("104"));
}

TEST_F(CheckInForm, PaymentWaysShowTheirFieldsAndSetThePrepayment)
{
    form->show();
    moveIn("101", 2);
    auto *payment = child<QComboBox>("PaymentCombo");
    // A signed bill takes no deposit: the box is hidden and set to zero, not just hidden with the
    // old proposal in it.
    payment->setCurrentText("签单");
    EXPECT_FALSE(child<QDoubleSpinBox>("PrepaymentBox")->isVisible());
    EXPECT_EQ(prepayment(), "0.00");
    EXPECT_TRUE(child<QComboBox>("SigningUnitCombo")->isVisible());
    payment->setCurrentText("现金");
    // Going back to cash gives 100.00, not the 440 (200 + 120 × 2) that moving the room in had
    // proposed.
    EXPECT_EQ(prepayment(), "100.00");
    payment->setCurrentText("支票");
    EXPECT_TRUE(child<QLineEdit>("NumberEdit")->isVisible());
    EXPECT_EQ(child<QComboBox>("BankCombo")->currentText(), "工商银行");
    // The list has an empty entry. Choosing it is answered with a message and a return to 现金, not
    // to the 支票 chosen before, so the form is not left without a payment way.
    payment->setCurrentIndex(payment->findText(QString()));
    EXPECT_EQ(messages.shown.last(), TForm5::kChoosePayment);
    EXPECT_EQ(payment->currentText(), "现金");
}

TEST_F(CheckInForm, AUnitCodeBecomesTheUnitWithItsDiscount)
{
    form->setBoardSelection([] { return QStringLiteral("103"); });
    form->show();
    child<QComboBox>("PaymentCombo")->setCurrentText("签单");
    // setEditText stands for typing. 001 is the seeded unit's code, and the form replaces it by
    // the unit's name and takes over its rate of 85.
    child<QComboBox>("SigningUnitCombo")->setEditText("001");
    EXPECT_EQ(child<QComboBox>("SigningUnitCombo")->currentText(), "东方公司");
    EXPECT_EQ(child<QSpinBox>("RateSpin")->value(), 85);
    EXPECT_EQ(agreed(), "128.00");
    // A negative rate is not kept: after the message the rate is back at 100, and the price
    // follows it from 128 to the full 150.
    child<QSpinBox>("RateSpin")->setValue(-5);
    EXPECT_EQ(messages.shown.last(), TForm5::kNegativeRate);
    EXPECT_EQ(child<QSpinBox>("RateSpin")->value(), 100);
    EXPECT_EQ(agreed(), "150.00");
}

TEST_F(CheckInForm, CancellingReleasesTheRoomsAndGivesTheNumberBackOnlyWithoutSkipping)
{
    // Both settings run on the same form object, so the second round also checks that a form once
    // cancelled can be shown again with a fresh state.
    for (const auto &[skip, after] : {std::pair{"否", 41}, std::pair{"是", 42}}) {
        SCOPED_TRACE(skip);
        // Reset before show(), since the first round has already worked on the counter.
        db.session().exec("UPDATE ywdbh SET \"业务单编号\" = 41, \"跳单\" = ?", {QString::fromUtf8(skip)});
        form->show();
        moveIn("101");
        // No leaves the form open with its hold; the same click answered with Yes then closes it
        // and frees the room.
        messages.answers = {MessageService::kNo};
        click("CancelButton");
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(stateOf("101"), RoomState::kHeld);
        messages.answers = {MessageService::kYes};
        click("CancelButton");
        EXPECT_EQ(messages.asked.last(), TForm5::kCloseQuestion);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(stateOf("101"), RoomState::kClean);
        // With '否' the counter ends at 41, so 42 is offered again; with '是' it ends at 42 and that
        // number is skipped.
        EXPECT_EQ(counter(), after);
        EXPECT_EQ(count("krrzk"), 0);
    }
}

TEST_F(CheckInForm, ConfirmingWritesTheOrderPrintsTheSheetAndCloses)
{
    form->show();
    type("NameEdit", "王五");
    moveIn("101", 2);
    moveIn("102", 1);
    moveIn("103", 1);
    // Taken in the order asked: first the check-in itself, then the printing.
    messages.answers = {MessageService::kYes, MessageService::kYes};
    click("ConfirmButton");
    EXPECT_EQ(messages.asked,
              QStringList({"确定客人 王五 入住?       ", "入住登记成功,业务单编号为 42,是否打印客人入住单?"}))
        << qPrintable(messages.shown.join('|'));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(counter(), 42);
    // One row per room in krrzk and rzjl, but a single guest in lskr, however many rooms the guest
    // takes.
    EXPECT_EQ(count("krrzk"), 3);
    EXPECT_EQ(count("rzjl"), 3);
    EXPECT_EQ(count("lskr"), 1);
    // 200 + 120 × 2 + 80 + 150 = 670, stored once for the order.
    EXPECT_EQ(db.session().scalar("SELECT \"预收款\" FROM zzkrk WHERE \"业务单编号\" = 42").toString().toDouble(), 670.0);
    for (const char *room : {"101", "102", "103"})
        EXPECT_EQ(stateOf(room), RoomState::kOccupied) << room;
    EXPECT_EQ(QDir(pdfs.path()).entryList({"*.pdf"}).size(), 1);
}

// Another desk checks a guest in while this form is open and takes the
// number it shows: the question names the number stored, which the printed
// sheet carries too.
TEST_F(CheckInForm, TheNumberAnotherDeskTookFirstIsNotTheOneNamedOrPrinted)
{
    form->show();
    EXPECT_EQ(form->shownOrder(), 42);
    type("NameEdit", "王五");
    moveIn("101");
    {
        // The other desk works in a session of its own, which closes with this block, before the
        // form confirms.
        auto deskB = db.openSession();
        const QString holder = RoomHolder("WS02", "Form5");
        ASSERT_TRUE(HoldRoom(*deskB, "108", holder, HoldLeaseEnd(clock.now())));
        CheckInInput other;
        other.name = "赵六";
        other.paymentWay = "现金";
        other.prepayment = Amount::fromInt(100);
        other.rooms = {{"108", "标准间", Amount::fromInt(100), false, 1}};
        const CheckInResult taken = ConfirmCheckIn(*deskB, other, holder, captions.stamp());
        ASSERT_TRUE(taken.confirmed) << qPrintable(taken.message);
        // The precondition of the test: 42 is really gone, though the form still shows it.
        ASSERT_EQ(taken.order, 42);
    }
    messages.answers = {MessageService::kYes, MessageService::kYes};
    click("ConfirmButton");
    ASSERT_EQ(messages.asked.size(), 2) << qPrintable(messages.shown.join('|'));
    // The question names both numbers, so a clerk who has already noted down 42 learns that it
    // belongs to someone else.
    EXPECT_EQ(messages.asked.last(), "入住登记成功,业务单编号为 43(原显示的 42 已被占用),是否打印客人入住单?");
    EXPECT_EQ(db.session().scalar("SELECT \"业务单编号\" FROM krrzk WHERE \"所开房间号\" = '101'").toLongLong(), 43);

    const QStringList printed = QDir(pdfs.path()).entryList({"*.pdf"});
    ASSERT_EQ(printed.size(), 1);
    QFile file(QDir(pdfs.path()).filePath(printed.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString &page : pdfPageTexts(file.readAll()))
        for (const QString &line : page.split('\n'))
            lines << line.trimmed();
    // QStringList::contains compares whole lines, so the number must stand alone on its line; a 42
    // inside a longer text would neither pass nor fail this.
    EXPECT_TRUE(lines.contains("43")) << qPrintable(lines.join('|'));
    EXPECT_FALSE(lines.contains("42")) << qPrintable(lines.join('|'));
}

// Two desks of one host name (PCs cloned from one image) go by the
// identities of their working directories: the other desk's form opening
// and closing, and its board's refresh, leave this form's room held.
TEST_F(CheckInForm, AnotherDeskOfTheSameHostNameLeavesThisFormsRooms)
{
    QTemporaryDir deskADirectory;
    QTemporaryDir deskBDirectory;
    // Each desk loads its identity from a directory of its own; the host name is the same for both
    // here, so only the identity can tell them apart.
    context.workstation = WorkstationIdentity::Load(deskADirectory.path());
    form->show();
    moveIn("101");
    auto deskB = db.openSession();
    FrontDeskContext other = context;
    other.server = deskB.get();
    other.workstation = WorkstationIdentity::Load(deskBDirectory.path());
    TForm5 formB(other);
    EXPECT_NE(formB.holder(), form->holder());

    formB.show();
    // First with formB's holder in the list, then, after the close, with an empty one. Were the
    // two identities equal, this form's hold could pass for a leftover of the other desk and 101
    // would turn clean.
    RefreshRoomBoard(*deskB, {other.workstation, {formB.holder()}, clock.now()});
    messages.answers = {MessageService::kYes};
    formB.close();
    RefreshRoomBoard(*deskB, {other.workstation, {}, clock.now()});
    EXPECT_EQ(stateOf("101"), RoomState::kHeld);
    EXPECT_EQ(RoomsHeldBy(db.session(), form->holder()), QStringList({"101"}));

    // The hold must still be good for a check-in, not merely look held.
    type("NameEdit", "王五");
    messages.answers = {MessageService::kYes, MessageService::kNo};
    click("ConfirmButton");
    EXPECT_EQ(stateOf("101"), RoomState::kOccupied) << qPrintable(messages.shown.join('|'));
}

// The server may have saved the check-in when the connection went at its
// commit: the form says so instead of inviting a second check-in.
TEST_F(CheckInForm, AConnectionLostAtCommitLeavesTheOutcomeToBeChecked)
{
    // Needs a connection that can be cut, so the test is skipped where the helper cannot arrange
    // that.
    if (!LoseConnectionAtCommit(db, "zzkrk"))
        GTEST_SKIP() << "a server connection only";
    form->show();
    type("NameEdit", "王五");
    moveIn("101");
    messages.answers = {MessageService::kYes};
    // Only one answer is prepared: with the outcome unknown there is no number to name, so the
    // print question must not come.
    click("ConfirmButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_EQ(messages.asked, QStringList{"确定客人 王五 入住?       "}) << "no print question";
    // Closed, so that a second click cannot check the same guest in twice.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count("zzkrk"), 0) << "the server rolled it back";
}

// Rooms whose holds the form lost meanwhile (freed once their lease ran
// out, one of them taken by another desk since) are refused by name: the
// form stays open with the guest's data, those rooms leave the work list,
// and the check-in goes on with the room still held.
TEST_F(CheckInForm, RoomsNoLongerHeldLeaveTheListAndTheGuestStays)
{
    form->show();
    type("NameEdit", "王五");
    type("IdNumberEdit", "110101199001011234");
    type("AddressEdit", "北京路1号");
    moveIn("101");
    moveIn("102");
    moveIn("103");
    auto deskB = db.openSession();
    // Released under the form's own holder name but from the other session, so the form does not
    // notice. 103 stays free, while 102 is then held by WS02: two ways of losing a hold.
    ReleaseHolds(*deskB, form->holder(), {"102", "103"});
    ASSERT_TRUE(HoldRoom(*deskB, "102", RoomHolder("WS02", "Form5"), HoldLeaseEnd(clock.now())));

    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    // One message names both rooms, also 103, which nobody else has taken: what counts is whether
    // the form still holds it.
    EXPECT_EQ(messages.shown, QStringList{RoomsNoLongerHeld({"102", "103"}).text()});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(child<QPushButton>("ConfirmButton")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("NameEdit")->text(), "王五");
    EXPECT_EQ(child<QLineEdit>("IdNumberEdit")->text(), "110101199001011234");
    EXPECT_EQ(child<QLineEdit>("AddressEdit")->text(), "北京路1号");
    ASSERT_EQ(form->workList().rooms().size(), 1u);
    EXPECT_EQ(form->workList().rooms()[0].room, "101");
    EXPECT_EQ(child<TileGrid>("PickedRooms")->count(), 1);
    EXPECT_TRUE(pick("103")) << "clean again, to be picked";
    EXPECT_EQ(count("zzkrk"), 0);
    EXPECT_EQ(count("krrzk"), 0);
    // The refused attempt used up no number, so the next one still starts from 41.
    EXPECT_EQ(counter(), 41);
    EXPECT_EQ(stateOf("101"), RoomState::kHeld);

    messages.shown.clear();
    // 103 was only picked above, not moved in, so this attempt covers 101 alone. The second answer
    // declines the print.
    messages.answers = {MessageService::kYes, MessageService::kNo};
    click("ConfirmButton");
    EXPECT_EQ(stateOf("101"), RoomState::kOccupied) << qPrintable(messages.shown.join('|'));
    EXPECT_EQ(count("krrzk"), 1);
    EXPECT_EQ(stateOf("102"), RoomState::kHeld) << "the other desk's";
}

TEST_F(CheckInForm, NoToTheQuestionKeepsEverythingAsEntered)
{
    form->show();
    // Neither name nor room is entered yet; the name is asked for first.
    click("ConfirmButton");
    EXPECT_EQ(messages.shown.last(), "请输入入住客人的姓名!");
    type("NameEdit", "王五");
    moveIn("101");
    messages.answers = {MessageService::kNo};
    click("ConfirmButton");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(child<QPushButton>("ConfirmButton")->isEnabled());
    EXPECT_EQ(count("krrzk"), 0);
    // No at the question is not a cancel: the room stays held, so the clerk can correct something
    // and confirm again.
    EXPECT_EQ(stateOf("101"), RoomState::kHeld);
}

TEST_F(CheckInForm, AMemberCardFillsTheGuestAndAFiledNameOffersItsHistory)
{
    AddRow(db.session(), "hyzl", {{"会员卡号", "M0001"}, {"姓名", "李四"}, {"折扣", 90}, {"证件类型", "护照"},
                                  {"证件号码", "E1234"}, {"性别", "女"}, {"地址", "昆明路2号"}});
    AddRow(db.session(), "lskr", {{"姓名", "张三"}, {"证件类型", "驾驶证"}, {"证件号码", "D777"}, {"性别", "男"},
                                  {"籍贯", "四川"}, {"地址", "成都"}, {"类别", "VIP"}, {"习惯", "无烟"}});
    form->show();
    child<QComboBox>("PaymentCombo")->setCurrentText("会员卡");
    // Typing the card number fills in the member's details and sets the rate to the member's 90.
    type("NumberEdit", "M0001");
    EXPECT_EQ(child<QLineEdit>("NameEdit")->text(), "李四");
    EXPECT_EQ(child<QLineEdit>("IdNumberEdit")->text(), "E1234");
    EXPECT_EQ(child<QComboBox>("SexCombo")->currentText(), "女");
    EXPECT_EQ(child<QLineEdit>("AddressEdit")->text(), "昆明路2号");
    EXPECT_EQ(child<QSpinBox>("RateSpin")->value(), 90);

    // A name found in lskr opens the history. Choosing the entry replaces what the card had filled
    // in: the number E1234 gives way to D777.
    type("NameEdit", "张三");
    ASSERT_TRUE(child<QWidget>("GuestHistory")->isVisible());
    click("ChooseGuestButton");
    EXPECT_FALSE(child<QWidget>("GuestHistory")->isVisible());
    EXPECT_EQ(child<QLineEdit>("IdNumberEdit")->text(), "D777");
    EXPECT_EQ(child<QComboBox>("OriginCombo")->currentText(), "四川");
    // 类别 and 习惯 joined by three spaces.
    EXPECT_EQ(child<QLineEdit>("RemarkEdit")->text(), "VIP   无烟");
}

TEST_F(CheckInForm, EnterLeadsThroughTheFieldsByThePaymentWay)
{
    form->show();
    form->activateWindow();
    // QApplication::focusWidget() tells nothing useful until the window is active, so the focus
    // checks wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The payment way decides where Enter leads: from NumberEdit it goes to the bank for a credit
    // card, but straight to the rooms for a member card, which has no bank.
    const struct {
        const char *payment;
        const char *from;
        const char *to;   // "rooms": the clean rooms; nullptr: the quick entry opens
    } steps[] = {
        {"现金", "NameEdit", "IdTypeCombo"},       {"现金", "IdTypeCombo", "IdNumberEdit"},
        {"现金", "IdNumberEdit", "SexCombo"},      {"现金", "SexCombo", "OriginCombo"},
        {"现金", "OriginCombo", "PaymentCombo"},   {"现金", "KindCombo", "PaymentCombo"},
        {"签单", "PaymentCombo", "SigningUnitCombo"}, {"签单", "SigningUnitCombo", "rooms"},
        {"信用卡", "PaymentCombo", "NumberEdit"},  {"信用卡", "NumberEdit", "BankCombo"},
        {"信用卡", "BankCombo", "rooms"},          {"会员卡", "NumberEdit", "rooms"},
        {"现金", "PaymentCombo", "rooms"},
        {"现金", "AgreedPriceBox", "MoveInButton"}, {"现金", "RateSpin", "MoveInButton"},
        {"现金", "MoveInButton", nullptr},
    };
    // An editable QComboBox by default adds its text as a new item on Enter. The count before and
    // after shows that moving on by Enter does not do this.
    const int originItems = child<QComboBox>("OriginCombo")->count();
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.from) + " under " + step.payment);
        child<QComboBox>("PaymentCombo")->setCurrentText(QString::fromUtf8(step.payment));
        QWidget *from = child<QWidget>(step.from);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        if (step.to && QByteArray(step.to) == "rooms")
            EXPECT_EQ(QApplication::focusWidget(), clean()->view());
        else if (step.to)
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(step.to));
        else
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("QuickEntry"));
    }
    EXPECT_EQ(child<QComboBox>("OriginCombo")->count(), originItems) << "Enter adds nothing to a list";
}

// Quick entry takes four characters in lower case; a code stored with
// capitals is found all the same.
TEST_F(CheckInForm, QuickEntryMakesTheRoomOfTheTypedCodeCurrent)
{
    // One code in capitals, the others in lower case as seeded; the cases type both spellings
    // against both.
    db.session().exec("UPDATE kfztk SET \"客房代码\" = 'K105' WHERE \"客房号\" = '105'");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const struct {
        const char *typed;
        const char *room;   // nullptr: none found, the current room stays
    } cases[] = {
        {"k103", "103"}, {"K107", "107"}, {"k105", "105"}, {"K105", "105"}, {"k999", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Back to 101 before each case, so that k999, which finds nothing, can be seen to leave
        // the current room alone.
        ASSERT_TRUE(pick("101"));
        child<QWidget>("MoveInButton")->setFocus();
        // Enter on the button opens the quick entry instead of moving the room in, so 101 stays on
        // the clean list through the loop.
        QTest::keyClick(child<QWidget>("MoveInButton"), Qt::Key_Return);
        QLineEdit *entry = child<QLineEdit>("QuickEntry");
        ASSERT_EQ(QApplication::focusWidget(), entry);
        // No Enter follows: the fourth character sets off the search, and the field is emptied
        // whether or not a room is found.
        QTest::keyClicks(entry, c.typed);
        EXPECT_EQ(entry->text(), "");
        EXPECT_TRUE(clean()->captionFor(clean()->currentRow()).startsWith(c.room ? c.room : "101"));
        if (c.room) {
            EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("AgreedPriceBox"));
        }
    }
}

TEST_F(CheckInForm, AnUnknownSigningUnitIsRefusedBeforeTheQuestion)
{
    form->show();
    type("NameEdit", "王五");
    moveIn("101");
    child<QComboBox>("PaymentCombo")->setCurrentText("签单");
    // Neither a unit's name nor a code, so the text stays as typed and the rate is left alone.
    child<QComboBox>("SigningUnitCombo")->setEditText("不存在的公司");
    click("ConfirmButton");
    EXPECT_EQ(messages.shown.last(), "请选择或输入签单客户所属单位!");
    // Refused before the question, so the clerk is not asked to confirm something that cannot be
    // stored.
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_TRUE(child<QPushButton>("ConfirmButton")->isEnabled());
    EXPECT_EQ(count("krrzk"), 0);
}

TEST_F(CheckInForm, ANegativeDepositIsRefusedBeforeTheQuestionAndNothingIsWritten)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    type("NameEdit", "王五");
    moveIn("101");
    auto *deposit = child<QDoubleSpinBox>("PrepaymentBox");
    deposit->setFocus();
    deposit->selectAll();
    // Typed key by key, as a clerk would. The box itself accepts the minus sign, so the check has
    // to come from the confirmation.
    QTest::keyClicks(deposit, "-300");
    ASSERT_EQ(prepayment(), "-300.00");
    click("ConfirmButton");
    EXPECT_EQ(messages.shown, QStringList{"预收款不能为负数!"});
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(child<QPushButton>("ConfirmButton")->isEnabled());
    for (const char *table : {"krrzk", "rzjl", "zzkrk", "dqxjk"})
        EXPECT_EQ(count(table), 0) << table;
    // Refusing the deposit costs the guest nothing: the room is still held for the next attempt.
    EXPECT_EQ(stateOf("101"), RoomState::kHeld);
}

// The price panel says so when the price is typed; the room is not moved
// in at that price either.
TEST_F(CheckInForm, ARoomIsNotMovedInAtANegativePrice)
{
    form->show();
    ASSERT_TRUE(pick("101"));
    child<QDoubleSpinBox>("AgreedPriceBox")->setValue(-50);
    click("MoveInButton");
    // Exactly one message for both steps, the price set and the button pressed.
    EXPECT_EQ(messages.shown, QStringList{TForm5::kNegativeRate});
    EXPECT_TRUE(form->workList().rooms().empty());
    EXPECT_EQ(stateOf("101"), RoomState::kClean);
    // Still the bare deposit: the refused room added nothing to the proposal.
    EXPECT_EQ(prepayment(), "200.00");
}

TEST_F(CheckInForm, MovingOutKeepsHourlyBillingTicked)
{
    form->show();
    moveIn("101");
    // Ticked after the move, so the tick belongs to the next room and not to 101; taking 101 out
    // must not reset it.
    child<QCheckBox>("HourlyCheck")->setChecked(true);
    child<TileGrid>("PickedRooms")->setCurrentRow(0);
    click("MoveOutButton");
    EXPECT_TRUE(child<QCheckBox>("HourlyCheck")->isChecked());
}

} // namespace
