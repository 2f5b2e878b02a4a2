/*
 * Operates TForm56 through its widgets and checks what reaches the screen, the database and a fake
 * card encoder. The fixture checks in two rooms, then builds the form on a temporary settings
 * file; a test shows the form, picks a room tile, clicks a button and reads back the fields, the
 * messages, the bkjl rows and the encoder's log. Showing the form lists the rooms and presets the
 * inputs, so data a test wants listed must be in place before that. Changes made afterwards
 * through a second session stand for another desk.
 */
#include "frontdesk/inhouse/card_reissue_form.h"

#include "common/clock.h"
#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/stay/stay_values.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kDesk = RoomHolder("WS01", "TForm5");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));

// Rooms 101..104 with their card parameters; 103 and 101 occupied, daily
// stays of two days.
class CardReissueForm : public ::testing::Test, public DeskFormContext, protected FormDriver {
public:
    // The driver gets a function and not a pointer, because its base is constructed before the
    // form exists; the form is looked up when a test uses it.
    CardReissueForm() : FormDriver([this] { return form.get(); })
    {
        // Two days after the check-ins and the same moment as the captions, so dates do not depend
        // on the day the tests run.
        clock.set(QDateTime(QDate(2026, 3, 7), QTime(10, 15, 0)));
        captions.setDate("2026-3-7");
        captions.setTime("10:15:00");
        for (int n = 101; n <= 104; ++n)
            AddRow(db.session(), "kfztk",
                   {{"客房号", QString::number(n)}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean},
                    {"房间单价", "120"}, {"钟点房价", "40"}, {"刷卡参数", QStringLiteral("P%1").arg(n)}});
        // 103 is checked in before 101, so a list showing 101 first is sorted by room and not by
        // order number.
        order103 = checkIn("103", "9:05:07");
        order101 = checkIn("101", "14:00:00");

        LocalSettingsRow row;
        row.serverName = "(local)";
        row.databaseName = "hotel";
        row.hasCardWriter = 1;
        LocalSettings::create(dir.filePath("sj.mdb"), row);
        // Opens the file just created above, so the row has to be complete before this.
        settings = std::make_unique<LocalSettings>(dir.filePath("sj.mdb"));
        // The fake encoder is told through the environment where to log, here a directory that
        // belongs to this test. The results variable is cleared so that a value set earlier in the
        // same process does not carry over.
        qputenv("FAKE_ENCODER_LOG", QFile::encodeName(dir.filePath("encoder.log")));
        qunsetenv("FAKE_ENCODER_RESULTS");

        // Set before the form is built from the context. The context gets a plain pointer; the
        // fixture remains the owner.
        context.localSettings = settings.get();
        form = std::make_unique<TForm56>(context);
        form->setCardMachine(&machine);
        form->setBoardReload([this] { ++boardReloads; });
    }

    // Checks in one room for two days at 150 a day and returns the order number. Only the room and
    // the time differ between calls, so the two stays can be told apart by their start.
    qint64 checkIn(const QString &room, const QString &time)
    {
        CheckInInput in;
        in.name = "王五";
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(300);
        in.rooms.push_back({room, "标准间", Amount::fromInt(150), false, 2});
        EXPECT_TRUE(HoldRoom(db.session(), room, kDesk, kLease));
        const CheckInResult result = ConfirmCheckIn(db.session(), in, kDesk, {"2026-3-5", time, "甲"});
        EXPECT_TRUE(result.confirmed);
        return result.order;
    }

    TileGrid *tiles() { return child<TileGrid>("ReissueRooms"); }
    QComboBox *reason() { return child<QComboBox>("ReasonBox"); }
    QString field(const char *name) { return child<QLineEdit>(name)->text(); }
    // Finds the tile by its caption and clicks its centre, as a clerk would. An unknown room is
    // recorded as a failure, but the test goes on.
    void pick(const QString &room, bool doubleClick = false)
    {
        TileGrid *grid = tiles();
        for (int row = 0; row < grid->count(); ++row) {
            if (grid->captionFor(row) != room)
                continue;
            const QPoint at = grid->tileRect(row).center();
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
            // The double click follows a single one, so the room is already selected when it
            // arrives.
            if (doubleClick)
                QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        ADD_FAILURE() << "no tile " << room.toStdString();
    }
    // Gives one entry for each logged line. If the log cannot be opened the list is empty, which
    // is how a test sees that no card was written.
    QList<QByteArray> encoderCalls()
    {
        QFile log(dir.filePath("encoder.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return log.readAll().trimmed().split('\n');
    }
    int logCount() { return db.session().scalar("SELECT COUNT(*) FROM bkjl").toInt(); }

    QTemporaryDir dir;
    std::unique_ptr<LocalSettings> settings;
    TRWMachine machine{QStringLiteral(FAKE_ENCODER_PATH)};
    qint64 order101 = 0;
    qint64 order103 = 0;
    int boardReloads = 0;
    // Declared last and therefore destroyed first, while the settings, the card machine and the
    // reload counter it uses still exist.
    std::unique_ptr<TForm56> form;
};

// Rooms 102 and 104 are clean and must not be listed. The second pick also proves that the fields
// follow the selection and do not keep the first stay.
TEST_F(CardReissueForm, ListsTheOccupiedRoomsAndShowsTheSelectedStay)
{
    form->show();
    EXPECT_EQ(child<QLabel>("RoomListCaption")->text(), TForm56::kRoomListCaption);
    EXPECT_EQ(form->listedRooms(), QStringList({"101", "103"}));

    struct Case {
        const char *name;
        QString room;
        qint64 order;
        QString start;
    };
    const Case cases[] = {
        {"first room", "101", order101, "2026-3-5  14:00:00"},
        {"second room", "103", order103, "2026-3-5  9:05:07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pick(c.room);
        EXPECT_EQ(field("OrderField"), QString::number(c.order));
        EXPECT_EQ(field("StartField"), c.start);
        EXPECT_EQ(field("PlannedStayField"), "2 天");
        EXPECT_EQ(field("BillingModeField"), StayValue::kDaily);
    }
}

TEST_F(CardReissueForm, ExtensionShowsTheNewStayAtOnceWithoutAMessage)
{
    form->show();
    pick("103");
    QSpinBox *more = child<QSpinBox>("ExtensionBox");
    EXPECT_EQ(more->value(), 1);
    more->setValue(0);
    EXPECT_EQ(more->value(), 1);    // an extension is at least one day or hour
    more->setValue(3);
    click("ExtendButton");

    EXPECT_EQ(field("PlannedStayField"), "5 天");
    EXPECT_TRUE(messages.shown.isEmpty());
    // 2 + 3 = 5 in the history of order 103, while the other order keeps its 2 days.
    EXPECT_EQ(db.session().scalar("SELECT \"预住时间\" FROM rzjl WHERE \"业务单编号\" = ?", {order103}).toInt(), 5);
    EXPECT_EQ(db.session().scalar("SELECT \"预住时间\" FROM krrzk WHERE \"业务单编号\" = ?", {order101}).toInt(), 2);
    // Extending alone writes no card and no bkjl row; the clerk has to ask for the card
    // separately.
    EXPECT_EQ(logCount(), 0);
    EXPECT_TRUE(encoderCalls().isEmpty());

    // The next card carries the longer stay.
    click("CardButton");
    // The window starts at the check-in, 5 March 09:05, and ends five days later, on 10 March at
    // 12:00. With the former two days it would end on 7 March.
    const QList<QByteArray> calls = encoderCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains("03-05-26-09:0503-10-26-12:00")) << calls[0].constData();
}

TEST_F(CardReissueForm, CardFollowsWhatAnotherDeskDidWhileTheFormWasOpen)
{
    struct Case {
        const char *name;
        QString otherDesk;       // a statement on another session after the show
        QByteArray cardWindow;   // empty: refused
    };
    // The checked-out case must stay last, because it deletes the stay of 103 and nothing puts it
    // back.
    const Case cases[] = {
        {"extended", "UPDATE krrzk SET \"预住时间\" = 5 WHERE \"所开房间号\" = '103'",
         "03-05-26-09:0503-10-26-12:00"},
        {"checked out", "DELETE FROM krrzk WHERE \"所开房间号\" = '103'", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Hiding and showing again makes the form list the stays anew; the log, the bkjl rows and
        // the messages are emptied so that each case counts only its own.
        form->hide();
        QFile::remove(dir.filePath("encoder.log"));
        db.session().exec("DELETE FROM bkjl");
        messages.shown.clear();
        form->show();
        pick("103");
        ASSERT_EQ(field("OrderField"), QString::number(order103));
        // Run after the pick, so the form still holds the old stay. The card must follow the krrzk
        // row as it is when the button is clicked.
        db.openSession()->exec(c.otherDesk);

        click("CardButton");
        const QList<QByteArray> calls = encoderCalls();
        if (c.cardWindow.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_EQ(logCount(), 0);
            // A refusal is told to the clerk by room number, with no card and no log row.
            EXPECT_EQ(messages.shown, QStringList{"房间 103 已不在住"});
        } else {
            ASSERT_EQ(calls.size(), 1);
            EXPECT_TRUE(calls[0].contains(c.cardWindow)) << calls[0].constData();
            EXPECT_EQ(logCount(), 1);
            EXPECT_FALSE(messages.shown.contains("房间 103 已不在住"));
        }
    }
}

TEST_F(CardReissueForm, CardButtonAndDoubleClickWriteTheSelectedRoomsCard)
{
    struct Case {
        const char *name;
        bool doubleClick;
        QString reason;      // empty: the preset one
    };
    // The button case has to come first: the form is shown only once, and the typed reason of the
    // second case would replace the preset one.
    const Case cases[] = {
        {"button, preset reason", false, {}},
        {"double-click, typed reason", true, "客人要求第二张卡"},
    };
    form->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath("encoder.log"));
        db.session().exec("DELETE FROM bkjl");
        if (!c.reason.isEmpty())
            reason()->setEditText(c.reason);
        if (c.doubleClick) {
            // No button is clicked here, so the double click must write the card by itself, and
            // the click before it must not write another.
            pick("103", true);
        } else {
            pick("103");
            click("CardButton");
        }
        const QList<QByteArray> calls = encoderCalls();
        ASSERT_EQ(calls.size(), 1);
        // P103 is the card parameter the fixture stored for this room, so the card was made for
        // the picked room and not for the first in the list.
        EXPECT_TRUE(calls[0].endsWith("P103000")) << calls[0].constData();
        const QString expectedReason = c.reason.isEmpty() ? CardReissueReasons().first() : c.reason;
        // The columns are joined into one text to compare the whole row at once. The table was
        // emptied above, so this is the row of the current case. The operator appears with eight
        // characters.
        EXPECT_EQ(db.session()
                      .scalar("SELECT \"业务单编号\" || '|' || \"房间号\" || '|' || \"补刷卡原因\" || '|' || "
                              "\"补刷卡操作员\" || '|' || \"卡失效日期\" FROM bkjl")
                      .toString(),
                  QString("%1|103|%2|前台操作员甲乙丙|2026-3-7").arg(order103).arg(expectedReason));
    }
}

TEST_F(CardReissueForm, WithoutOccupiedRoomsBothButtonsDoNothing)
{
    // Only the room states change while the krrzk rows remain, which shows that the list goes by
    // the state of the room.
    db.session().exec("UPDATE kfztk SET \"客房状态\" = ?", {RoomState::kClean});
    const QStringList stays = TableRowsAsText(db.session(), "krrzk");
    const QStringList history = TableRowsAsText(db.session(), "rzjl");
    form->show();
    ASSERT_TRUE(form->listedRooms().isEmpty());
    EXPECT_TRUE(field("OrderField").isEmpty());

    click("CardButton");
    click("ExtendButton");

    EXPECT_EQ(logCount(), 0);
    EXPECT_TRUE(encoderCalls().isEmpty());
    // With nothing selected the clicks are ignored silently, without even a message.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(TableRowsAsText(db.session(), "krrzk"), stays);
    EXPECT_EQ(TableRowsAsText(db.session(), "rzjl"), history);
}

TEST_F(CardReissueForm, EachShowPresetsTheReasonAndTheExtension)
{
    form->show();
    EXPECT_EQ(reason()->currentText(), CardReissueReasons().first());
    EXPECT_EQ(reason()->count(), 3);
    reason()->setCurrentIndex(2);
    child<QSpinBox>("ExtensionBox")->setValue(4);
    click("CloseButton");
    // Closing the form calls the board's reload once.
    EXPECT_EQ(boardReloads, 1);

    // Changed while the form is hidden; the next show must replace this text as well as the
    // extension of 4 left from before.
    reason()->setEditText("别的原因");
    form->show();
    EXPECT_EQ(reason()->currentText(), CardReissueReasons().first());
    EXPECT_EQ(child<QSpinBox>("ExtensionBox")->value(), 1);
}

TEST_F(CardReissueForm, FailedExtensionIsReportedAndLeavesTheStayAsItWas)
{
    // Only the history update fails, yet krrzk must keep 2 days too: both tables change together
    // or not at all.
    FailEvery(db, "rzjl", "UPDATE");
    form->show();
    pick("101");
    click("ExtendButton");
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(field("PlannedStayField"), "2 天");
    EXPECT_EQ(db.session().scalar("SELECT \"预住时间\" FROM krrzk WHERE \"业务单编号\" = ?", {order101}).toInt(), 2);
}

// The box stops at 9999, but a stay already planned that long cannot be
// extended further: the refusal is shown, the form stays open and nothing
// moves.
TEST_F(CardReissueForm, RefusedExtensionIsShownAndTheFormStaysOpen)
{
    // Both tables are set before the form is shown, so it lists 9998 days. Adding 2 would give
    // 10000, one over the limit, though 2 is a valid entry in the box.
    db.session().exec("UPDATE krrzk SET \"预住时间\" = 9998 WHERE \"业务单编号\" = ?", {order101});
    db.session().exec("UPDATE rzjl SET \"预住时间\" = 9998 WHERE \"业务单编号\" = ?", {order101});
    form->show();
    pick("101");
    const QStringList inHouse = TableRowsAsText(db.session(), "krrzk");
    const QStringList history = TableRowsAsText(db.session(), "rzjl");
    child<QSpinBox>("ExtensionBox")->setValue(2);
    click("ExtendButton");

    EXPECT_EQ(messages.shown, QStringList({"预住时间不能大于9999!"}));
    EXPECT_TRUE(form->isVisible());
    // The cursor is back in the extension box, ready for a smaller number.
    EXPECT_EQ(form->focusWidget(), child<QSpinBox>("ExtensionBox"));
    EXPECT_EQ(field("PlannedStayField"), "9998 天");
    EXPECT_EQ(TableRowsAsText(db.session(), "krrzk"), inHouse);
    EXPECT_EQ(TableRowsAsText(db.session(), "rzjl"), history);
}

// The server may have extended the stay when the connection went at the
// extension's commit: the stay is shown as the server holds it, so the clerk
// checks it before extending again.
TEST_F(CardReissueForm, AConnectionLostAtCommitShowsTheStayAsStored)
{
    form->show();
    pick("103");
    // Another desk, after the stay was listed.
    db.openSession()->exec("UPDATE krrzk SET \"预住时间\" = 4 WHERE \"所开房间号\" = '103'");
    // Where the connection cannot be dropped this way the test is skipped, not passed.
    if (!LoseConnectionAtCommit(db, "krrzk"))
        GTEST_SKIP() << "a server connection only";
    child<QSpinBox>("ExtensionBox")->setValue(3);
    click("ExtendButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    // The three possible numbers differ: 2 would be the stay as first listed, 7 the extension
    // carried out, and 4 is what the server holds after undoing it.
    EXPECT_EQ(field("PlannedStayField"), "4 天") << "the server rolled it back";
    // The room stays selected after the fields are read again.
    EXPECT_EQ(field("OrderField"), QString::number(order103));
}

TEST_F(CardReissueForm, Screenshot)
{
    form->resize(640, 480);
    form->show();
    pick("103");
    // What the picture must show: the list caption above the tiles and the
    // chosen stay filled in.
    auto *caption = child<QLabel>("RoomListCaption");
    EXPECT_TRUE(caption->isVisible());
    // The caption must end above the top of the tiles, so the two do not overlap.
    EXPECT_LT(caption->geometry().bottom(), tiles()->geometry().top());
    EXPECT_EQ(tiles()->count(), 2);
    EXPECT_EQ(field("OrderField"), QString::number(order103));
    EXPECT_EQ(field("StartField"), "2026-3-5  9:05:07");
    EXPECT_TRUE(child<QLineEdit>("OrderField")->isVisible());
    const QImage shot = form->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture is measured in device pixels and the form in logical ones, so on a screen with
    // ratio 2 it is 1280 by 960 for a form of 640 by 480.
    EXPECT_EQ(shot.size(), form->size() * shot.devicePixelRatio());
    // Saved in the system's temporary directory and not in the fixture's own, which is removed
    // with the test.
    EXPECT_TRUE(shot.save(QDir::temp().filePath("card_reissue_form.png")));
}

} // namespace
