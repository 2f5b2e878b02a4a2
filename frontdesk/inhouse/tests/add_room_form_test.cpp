/*
 * Drives TForm13 through its buttons against a test database and checks what it leaves behind. The
 * fixture checks in two orders, settles part of one and creates the form over them. A test then
 * shows the form for an order, moves clean rooms in, scripts the answers and clicks. What it
 * compares afterwards are the questions and messages, the room states, the rows of rzjl and krrzk
 * and the printed PDFs. Answers have to be scripted before the click that asks. In the tests that
 * loop over cases, the cases share one form and one database, so their order matters.
 */
#include "frontdesk/inhouse/add_room_form.h"

#include "common/clock.h"
#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/printed_pages.h"
#include "common/tests/support/process_events.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/inhouse/add_rooms.h"
#include "frontdesk/stay/stay_values.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const CashStamp kCheckInStamp{"2026-12-15", "14:00:00", "早班操作员"};
// A holder other than the form's own; its holds have to survive whatever the form releases.
const QString kOtherDesk = RoomHolder("WS02", "Form13");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));

// Two orders in the house: 王五 pays cash and had 101–105, 101 and 102
// since settled (five history rooms, three in the house); 赵六 signs the
// bill for 106. Rooms 107–114 are clean.
class AddRoomForm : public ::testing::Test, public DeskFormContext, protected FormDriver {
public:
    // FormDriver is given a function rather than a pointer because the form is created only at the
    // end of this constructor.
    AddRoomForm() : FormDriver([this] { return form.get(); })
    {
        for (int n = 101; n <= 114; ++n)
            AddRow(s(), "kfztk", {{"客房号", QString::number(n)}, {"房间类型", "标准间"},
                                  {"客房状态", RoomState::kClean}, {"房间单价", "150"}, {"钟点房价", "30"},
                                  {"客房代码", QStringLiteral("k%1").arg(n)}, {"刷卡参数", "P1"}});
        AddRow(s(), "qddw", {{"签单单位名称", "东方公司"}, {"代码", "001"}, {"折扣率", 100}});
        cashOrder = checkIn("王五", {"101", "102", "103", "104", "105"}, StayValue::kCash);
        // Settled by writing to the tables directly: the in-house rows go, the history rows stay
        // with a check-out time, and 清扫中 keeps both rooms off the clean list. The order is left
        // with five rzjl rows and three krrzk rows, which lets a test tell which of the two a
        // count uses.
        for (const char *room : {"101", "102"}) {
            s().exec("DELETE FROM krrzk WHERE \"所开房间号\" = ?", {room});
            s().exec("UPDATE rzjl SET \"退房时间\" = ? WHERE \"所开房间号\" = ?", {"2026-12-16 12:00:00", room});
            s().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = ?", {RoomState::kBeingCleaned, room});
        }
        signedOrder = checkIn("赵六", {"106"}, StayValue::kSigned);

        form = std::make_unique<TForm13>(context);
        form->setPdfFolder(pdfs.path());
        form->setBoardReload([this] { ++boardReloads; });
    }

    DbSession &s() { return db.session(); }

    // Checks a guest in through ConfirmCheckIn, so the rows are those a real check-in writes.
    // Every room is first held under the same desk name that the confirmation is given. Only the
    // signed order names a signing unit, the one added above, and it carries no prepayment.
    qint64 checkIn(const QString &guest, const QStringList &rooms, const QString &payment)
    {
        const QString desk = RoomHolder("WS09", "Form5");
        CheckInInput in;
        in.name = guest;
        in.idType = "身份证";
        in.idNumber = "G0000";
        in.sex = "男";
        in.origin = "北京";
        in.kind = "散客";
        in.paymentWay = payment;
        in.prepayment = payment == StayValue::kSigned ? Amount() : Amount::fromInt(520);
        if (payment == StayValue::kSigned)
            in.signingUnit = "东方公司";
        for (const QString &room : rooms) {
            in.rooms.push_back({room, "标准间", Amount::fromInt(150), false, 1});
            EXPECT_TRUE(HoldRoom(s(), room, desk, kLease));
        }
        const CheckInResult r = ConfirmCheckIn(s(), in, desk, kCheckInStamp);
        EXPECT_TRUE(r.confirmed) << r.message.toStdString();
        return r.order;
    }

    // The order is set before the show, which is when the form preselects it; after a close the
    // same form can be shown again for another order.
    void showFor(qint64 order)
    {
        form->setCurrentOrder([order] { return order; });
        form->show();
    }

    TileGrid *clean() { return child<TileGrid>("CleanRooms"); }
    // Makes the room's tile current and clicks the move-in button. Matching by the start of the
    // caption is enough because all the room numbers here have three digits. A room that is not
    // listed records a failure but does not stop the test.
    void moveIn(const QString &room)
    {
        for (int row = 0; row < clean()->count(); ++row)
            if (clean()->captionFor(row).startsWith(room)) {
                clean()->setCurrentRow(row);
                click("MoveInButton");
                return;
            }
        ADD_FAILURE() << "not listed: " << room.toStdString();
    }
    QString stateOf(const QString &room) { return RoomStateNow(s(), room); }
    // Counts all rows of the order, so for rzjl the settled rooms are included. The table name
    // goes into the statement as text, as a name cannot be bound; the order number is bound.
    int rowsOf(const char *table, qint64 order)
    {
        return s().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"业务单编号\" = ?").arg(QLatin1String(table)),
                          {order})
            .toInt();
    }
    QStringList pdfFiles() const { return QDir(pdfs.path()).entryList({"*.pdf"}); }
    // One string for each page, so a test can check both the number of pages and the text on each.
    QStringList pdfPages(const QString &name) const
    {
        QFile file(QDir(pdfs.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return pdfPageTexts(file.readAll());
    }

    QTemporaryDir pdfs;
    // Declared after the PDF folder, so the form is destroyed before the folder is removed.
    std::unique_ptr<TForm13> form;
    qint64 cashOrder = 0;
    qint64 signedOrder = 0;
    int boardReloads = 0;
};

// 999 belongs to neither order, so the last case shows the fallback to the first tile.
TEST_F(AddRoomForm, ShowListsTheOrdersAndPreselectsTheMainWindowsOrder)
{
    const struct {
        const char *name;
        std::function<qint64(const AddRoomForm &)> current;
        const char *selectedGuest;
    } cases[] = {
        {"the cash order", [](const AddRoomForm &f) { return f.cashOrder; }, "王五"},
        {"the signed order", [](const AddRoomForm &f) { return f.signedOrder; }, "赵六"},
        {"no such order: the first", [](const AddRoomForm &) { return qint64(999); }, "王五"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showFor(c.current(*this));
        auto *orders = child<TileGrid>("InHouseOrders");
        // One tile for each order, not for each room: 王五 still has three rooms in the house.
        ASSERT_EQ(orders->count(), 2);
        EXPECT_EQ(orders->captionFor(0), QStringLiteral("王五\n%1").arg(cashOrder));
        ASSERT_TRUE(form->selectedOrder());
        EXPECT_EQ(form->selectedOrder()->guest, c.selectedGuest);
        EXPECT_EQ(orders->captionFor(orders->currentRow()).section('\n', 0, 0), c.selectedGuest);
        form->close();
    }
    EXPECT_EQ(child<QGroupBox>("InHouseOrdersPanel")->title(), "        在住客人列表    请选择加房客人");
    EXPECT_EQ(child<QGroupBox>("PickedRoomsPanel")->title(), "      客人所加开房间");
    EXPECT_EQ(child<QPushButton>("ConfirmButton")->text(), "确定加房  &A");
    // Of the 14 rooms, 101 to 106 are occupied or being cleaned, which leaves 107 to 114.
    EXPECT_EQ(clean()->count(), 8);
}

TEST_F(AddRoomForm, ShowReleasesOnlyThisFormsLeftoverHolds)
{
    // Held under the form's own name before it is shown, like a hold left over from an earlier
    // run.
    ASSERT_TRUE(HoldRoom(s(), "107", form->holder(), kLease));
    ASSERT_TRUE(HoldRoom(s(), "108", kOtherDesk, kLease));
    showFor(cashOrder);
    EXPECT_EQ(stateOf("107"), RoomState::kClean);
    EXPECT_EQ(stateOf("108"), RoomState::kHeld);
    // Eight clean rooms less 108, which the other desk still holds; 107 is back on the list.
    EXPECT_EQ(clean()->count(), 7);
    EXPECT_TRUE(form->workList().rooms().empty());
}

// An order takes seven rooms, counted over its history rows: 5 + 2 and 1 + 6 both reach seven, and
// the next room is refused. Counting only the three rooms 王五 has in the house would let 109 in and
// fail the first case.
TEST_F(AddRoomForm, MoveInCountsTheOrdersWholeHistory)
{
    const struct {
        const char *name;
        bool cash;
        int history;
        QStringList accepted;
        QString refused;
    } cases[] = {
        {"five history rooms take two", true, 5, {"107", "108"}, "109"},
        {"one history room takes six", false, 1, {"107", "108", "109", "110", "111", "112"}, "113"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        showFor(c.cash ? cashOrder : signedOrder);
        for (const QString &room : c.accepted)
            moveIn(room);
        EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));
        moveIn(c.refused);
        EXPECT_EQ(messages.shown, QStringList{SevenRoomsMessage(c.history)});
        // The refused room neither enters the work list nor costs the rooms already moved in their
        // holds.
        EXPECT_EQ(int(form->workList().rooms().size()), c.accepted.size());
        EXPECT_EQ(stateOf(c.refused), RoomState::kClean);
        for (const QString &room : c.accepted)
            EXPECT_EQ(stateOf(room), RoomState::kHeld) << qPrintable(room);
        // Closing gives the holds back, which the second case depends on: it moves 107 and 108 in
        // again.
        form->close();
        for (const QString &room : c.accepted)
            EXPECT_EQ(stateOf(room), RoomState::kClean) << qPrintable(room);
    }
}

// Every case adds rooms that no earlier case used, because an added room stays occupied. The third
// case adds to the signed order after the second has already brought it to three history rows, so
// the counts are taken afresh for each case.
TEST_F(AddRoomForm, ConfirmAddsTheRoomsAndReprintsByThePaymentWay)
{
    const struct {
        const char *name;
        bool cash;
        int reprint;              // answer to the reprint question
        QStringList added;
        QStringList sheetMessages;
        int pages;                // of the one PDF; 0: none printed
        QStringList onEveryPage;
        QStringList onNoPage;
    } cases[] = {
        {"cash: the whole order's sheet", true, MessageService::kYes, {"107", "108"},
         {AddRoomMessage::kReturnOldSheet}, 1, {"103", "104", "105", "107", "108"}, {"106"}},
        {"signed: the added rooms three times", false, MessageService::kYes, {"109", "110"},
         {AddRoomMessage::kInsertSignedSheet}, 3, {"109", "110"}, {"106", "107"}},
        {"no reprint", false, MessageService::kNo, {"111"}, {}, 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The PDFs of the case before are removed, so the file count below is that of this case
        // alone.
        for (const QString &f : pdfFiles())
            QFile::remove(QDir(pdfs.path()).filePath(f));
        messages = ScriptedMessages();
        boardReloads = 0;
        const qint64 order = c.cash ? cashOrder : signedOrder;
        const int historyBefore = rowsOf("rzjl", order);
        const int inHouseBefore = rowsOf("krrzk", order);
        showFor(order);
        for (const QString &room : c.added)
            moveIn(room);
        // The first answer is to the question whether to add, the second to the reprint question.
        messages.answers = {MessageService::kYes, c.reprint};
        click("ConfirmButton");

        EXPECT_EQ(messages.asked, QStringList({TForm13::kQuestion, AddRoomMessage::kDone}))
            << qPrintable(messages.shown.join('|'));
        EXPECT_EQ(messages.shown, c.sheetMessages);
        EXPECT_FALSE(form->isVisible());
        // At least one reload is asked for rather than an exact number, so an extra reload does
        // not fail the test.
        EXPECT_GE(boardReloads, 1);
        for (const QString &room : c.added)
            EXPECT_EQ(stateOf(room), RoomState::kOccupied) << qPrintable(room);
        EXPECT_EQ(rowsOf("rzjl", order), historyBefore + c.added.size());
        EXPECT_EQ(rowsOf("krrzk", order), inHouseBefore + c.added.size());
        // Print positions go on from the order's history: with five rows before, 107 gets 6 and
        // 108 gets 7; with one, 109 gets 2 and 110 gets 3.
        for (int k = 0; k < c.added.size(); ++k)
            EXPECT_EQ(s().scalar("SELECT \"打印位置\" FROM rzjl WHERE \"业务单编号\" = ? AND \"所开房间号\" = ?",
                                 {order, c.added[k]})
                          .toInt(),
                      historyBefore + k + 1)
                << qPrintable(c.added[k]);

        const QStringList files = pdfFiles();
        if (c.pages == 0) {
            EXPECT_TRUE(files.isEmpty()) << qPrintable(files.join('|'));
            continue;
        }
        ASSERT_EQ(files.size(), 1) << qPrintable(files.join('|'));
        const QStringList pages = pdfPages(files.first());
        ASSERT_EQ(pages.size(), c.pages);
        for (const QString &page : pages) {
            // The cash sheet has to name the order's earlier rooms beside the new ones, while the
            // signed sheet has to leave out 106, the order's own earlier room.
            for (const QString &room : c.onEveryPage)
                EXPECT_TRUE(page.contains(room)) << qPrintable(room) << "\n" << qPrintable(page);
            for (const QString &room : c.onNoPage)
                EXPECT_FALSE(page.contains(room)) << qPrintable(room);
        }
    }
}

// The server may have added the rooms when the connection went at the
// commit: the form says so instead of inviting a second addition.
TEST_F(AddRoomForm, AConnectionLostAtCommitLeavesTheOutcomeToBeChecked)
{
    // The loss can be forced only on a server connection; elsewhere the test is skipped.
    if (!LoseConnectionAtCommit(db, "rzjl"))
        GTEST_SKIP() << "a server connection only";
    const int historyBefore = rowsOf("rzjl", cashOrder);
    showFor(cashOrder);
    moveIn("107");
    // One answer is enough, as the form must not go on to the reprint question.
    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_EQ(messages.asked, QStringList{TForm13::kQuestion}) << "no reprint question";
    EXPECT_FALSE(form->isVisible());
    EXPECT_GE(boardReloads, 1);
    EXPECT_EQ(rowsOf("rzjl", cashOrder), historyBefore) << "the server rolled it back";
}

// A room whose hold the form lost meanwhile (freed once its lease ran out)
// is refused by name: the form stays open on the order, the room leaves the
// work list, and the addition goes on with the room still held.
TEST_F(AddRoomForm, ARoomNoLongerHeldLeavesTheList)
{
    const int historyBefore = rowsOf("rzjl", cashOrder);
    showFor(cashOrder);
    moveIn("107");
    moveIn("108");
    // Another session releases 108 under the form's own holder name, so the hold is gone while the
    // work list still shows the room.
    auto deskB = db.openSession();
    ReleaseHolds(*deskB, form->holder(), {"108"});

    messages.answers = {MessageService::kYes};
    click("ConfirmButton");
    // One lost hold stops the whole addition: 107 is not added either, but keeps its hold and its
    // place in the list.
    EXPECT_EQ(messages.shown, QStringList{RoomsNoLongerHeld({"108"}).text()});
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(child<QPushButton>("ConfirmButton")->isEnabled());
    ASSERT_TRUE(form->selectedOrder());
    EXPECT_EQ(form->selectedOrder()->order, cashOrder);
    ASSERT_EQ(form->workList().rooms().size(), size_t(1));
    EXPECT_EQ(form->workList().rooms()[0].room, "107");
    EXPECT_EQ(rowsOf("rzjl", cashOrder), historyBefore);
    EXPECT_EQ(stateOf("107"), RoomState::kHeld);
    EXPECT_EQ(stateOf("108"), RoomState::kClean);

    // The second attempt needs no new move-in; it adds 107 alone, hence one more history row.
    messages.shown.clear();
    messages.answers = {MessageService::kYes, MessageService::kNo};
    click("ConfirmButton");
    EXPECT_EQ(stateOf("107"), RoomState::kOccupied) << qPrintable(messages.shown.join('|'));
    EXPECT_EQ(rowsOf("rzjl", cashOrder), historyBefore + 1);
}

// Each case ends with the form still open, its confirm button enabled, no history row written by
// the form and the picked rooms still held.
TEST_F(AddRoomForm, ConfirmRefusesBeforeTheQuestion)
{
    const struct {
        const char *name;
        std::function<void(AddRoomForm &)> arrange;
        QString message;   // empty: the question is asked and answered No
    } cases[] = {
        {"no room picked", [](AddRoomForm &f) { f.showFor(f.cashOrder); }, AddRoomMessage::kNoRooms},
        {"No to the question",
         [](AddRoomForm &f) {
             f.showFor(f.cashOrder);
             f.moveIn("107");
         },
         {}},
        {"another desk added to the order meanwhile",
         [](AddRoomForm &f) {
             f.showFor(f.cashOrder);
             f.moveIn("107");
             f.moveIn("108");
             // A sixth history row appears after two rooms were moved in. At the move-in 5 + 2
             // still fitted; at the confirmation 6 + 2 makes eight, so the count has to be taken
             // again there.
             f.s().exec("INSERT INTO rzjl (\"业务单编号\", \"所开房间号\", \"打印位置\") VALUES (?, '114', 6)",
                        {f.cashOrder});
         },
         SevenRoomsMessage(6)},
        // Last: it empties the house.
        {"no order in the house",
         [](AddRoomForm &f) {
             f.s().exec("DELETE FROM zzkrk");
             f.showFor(0);
         },
         AddRoomMessage::kNoOrder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No answer is scripted, so the No case relies on what ScriptedMessages replies to a
        // question it has no answer for.
        messages = ScriptedMessages();
        c.arrange(*this);
        // Counted after the arranging, since one case inserts a history row itself.
        const int historyArranged = rowsOf("rzjl", cashOrder);
        click("ConfirmButton");
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.asked, QStringList{TForm13::kQuestion});
            EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.join('|'));
        } else {
            EXPECT_TRUE(messages.asked.isEmpty());
            EXPECT_EQ(messages.shown, QStringList{c.message});
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(child<QPushButton>("ConfirmButton")->isEnabled());
        EXPECT_EQ(rowsOf("rzjl", cashOrder), historyArranged);
        for (const CheckInRoom &room : form->workList().rooms())
            EXPECT_EQ(stateOf(room.room), RoomState::kHeld) << qPrintable(room.room);
        // Closing releases 107 and 108, so the next case can move them in again.
        form->close();
    }
}

// Both captions end in &A, so the key could reach either button; it has to reach the confirm
// button and leave the move-in caption as it is.
TEST_F(AddRoomForm, AltAAsksToConfirmWhileMoveInKeepsItsCaption)
{
    showFor(cashOrder);
    moveIn("107");
    form->activateWindow();
    // Shortcuts work only in the active window, so the key press waits for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // No ends the confirmation after the question, so nothing is added and the work list can still
    // be counted.
    messages.answers = {MessageService::kNo};

    QTest::keyClick(form.get(), Qt::Key_A, Qt::AltModifier);
    // Waits up to two seconds but returns as soon as a question has been asked.
    ProcessEventsFor(2000, [this] { return !messages.asked.isEmpty(); });

    EXPECT_EQ(messages.asked, QStringList{TForm13::kQuestion});
    // Not a second move-in, nor only a move of focus.
    EXPECT_EQ(form->workList().rooms().size(), size_t(1));
    EXPECT_EQ(child<QPushButton>("MoveInButton")->text(), " 移  入 &A");
}

// Three rooms are added to the signed order, which has one, so the limit of seven is not met. The
// five scripted answers match the five questions in order: the addition, one for each card, and
// the reprint.
TEST_F(AddRoomForm, EachAddedRoomGetsItsOwnCardQuestion)
{
    QTemporaryDir dir;
    LocalSettingsRow row;
    row.serverName = "(local)";
    row.databaseName = "hotel";
    row.hasCardWriter = 1;
    LocalSettings::create(dir.filePath("sj.mdb"), row);
    LocalSettings settings(dir.filePath("sj.mdb"));
    qputenv("FAKE_ENCODER_LOG", QFile::encodeName(dir.filePath("encoder.log")));
    // Clears what another test may have left in the environment, so the fake encoder starts
    // without preset results or a preset card.
    qunsetenv("FAKE_ENCODER_RESULTS");
    qunsetenv("FAKE_ENCODER_CARD");
    TRWMachine machine{QStringLiteral(FAKE_ENCODER_PATH)};
    // The local settings, with a card writer switched on, are what bring the card questions; the
    // confirm test above expects none.
    context.localSettings = &settings;
    form->setCardMachine(&machine);

    showFor(signedOrder);
    for (const char *room : {"107", "108", "109"})
        moveIn(room);
    // Yes to adding, to each card, No to the reprint.
    messages.answers = {MessageService::kYes, MessageService::kYes, MessageService::kYes, MessageService::kYes,
                        MessageService::kNo};
    click("ConfirmButton");

    EXPECT_EQ(messages.asked, QStringList({TForm13::kQuestion, kCardQuestion, kCardQuestion, kCardQuestion,
                                           AddRoomMessage::kDone}))
        << qPrintable(messages.shown.join('|'));
    QFile log(dir.filePath("encoder.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The fake encoder's log is read as one line for each call. Trimming first keeps the last line
    // break from counting as a fourth entry.
    const QList<QByteArray> calls = log.readAll().trimmed().split('\n');
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(messages.shown.count(kCardIssued), 3) << qPrintable(messages.shown.join('|'));
    // Only the prompts to insert a card name a room; the first and the last show that the cards
    // follow the order in which the rooms were moved in.
    const QStringList inserts = messages.shown.filter("房间客人卡操作");
    ASSERT_EQ(inserts.size(), 3);
    EXPECT_TRUE(inserts[0].contains(" 107 "));
    EXPECT_TRUE(inserts[2].contains(" 109 "));
    EXPECT_TRUE(messages.shown.filter(" 106 ").isEmpty()) << "the order's earlier room keeps its card";
}

TEST_F(AddRoomForm, CancelClosesAtOnceAndReleasesOnlyItsOwnHolds)
{
    ASSERT_TRUE(HoldRoom(s(), "110", kOtherDesk, kLease));
    showFor(cashOrder);
    moveIn("107");
    moveIn("108");
    // Row 0 is 107, the first room moved in; moving it out releases its hold at once, before any
    // cancel.
    child<TileGrid>("PickedRooms")->setCurrentRow(0);
    click("MoveOutButton");
    EXPECT_EQ(stateOf("107"), RoomState::kClean);
    EXPECT_EQ(stateOf("108"), RoomState::kHeld);
    // Reset after the show and the moves, so that the reload checked below is the one cancelling
    // brings.
    boardReloads = 0;
    click("CancelButton");
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stateOf("108"), RoomState::kClean);
    EXPECT_EQ(stateOf("110"), RoomState::kHeld);
    // Still the three rooms the order had: cancelling adds nothing.
    EXPECT_EQ(rowsOf("krrzk", cashOrder), 3);
    EXPECT_GE(boardReloads, 1);
}

} // namespace
