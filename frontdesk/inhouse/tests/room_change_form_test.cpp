/*
 * Drives the room change form through its widgets against a real test database and checks the
 * tables, the messages and the selection that result. The fixture checks in a daily and an hourly
 * stay, then builds the form with callbacks that read the fixture's own board fields. A test sets
 * those fields, shows the form, clicks or types, queues answers for the questions and presses the
 * button. The form reads the board selection on show, so the fields have to be set before that.
 * With an encoder attached, the card data is read back from a log file.
 */
#include "frontdesk/inhouse/room_change_form.h"

#include "common/clock.h"
#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/cards/card_encoder.h"
#include "frontdesk/cards/issue_guest_card.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/desk_form_context.h"
#include "frontdesk/inhouse/card_reissue.h"
#include "frontdesk/stay/stay_values.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The check-ins hold their rooms under this name and confirm them under the same one. The test of
// a room taken meanwhile uses another holder, WS02.
const QString kDesk = RoomHolder("WS01", "TForm5");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));

// Rooms 101..106; 101 (daily) and 102 (hourly) checked in under two orders.
class RoomChangeForm : public ::testing::Test, public DeskFormContext, protected FormDriver {
public:
    // The driver gets a lambda, not a pointer: the form does not exist yet when this base is
    // constructed, and one test replaces it later. The lambda looks up the current form at each
    // call.
    RoomChangeForm() : FormDriver([this] { return form.get(); })
    {
        // Prices are derived from the room number so that an expected price names both room and
        // tariff: room 105 costs 105 by day and 105 - 70 = 35 by the hour.
        for (int n = 101; n <= 106; ++n)
            AddRow(db.session(), "kfztk",
                   {{"客房号", QString::number(n)}, {"房间类型", n <= 103 ? "标准间" : "豪华间"},
                    {"客房状态", RoomState::kClean}, {"房间单价", QString::number(100 + n - 100)},
                    {"钟点房价", QString::number(n - 70)}, {"刷卡参数", QStringLiteral("P%1").arg(n)}});
        // The check-ins need the clean rooms added above.
        dailyOrder = checkIn("101", false);
        hourlyOrder = checkIn("102", true);
        form = std::make_unique<TForm12>(context);
        // The callbacks return the fields as they are when called, so a test can change the
        // board's selection after the form is built.
        form->setBoardSelection([this] { return boardOccupied; }, [this] { return boardClean; });
        form->setBoardReload([this] { ++boardReloads; });
    }

    // Checks one guest into one room at 150 for two days or two hours and returns the order
    // number. The stay starts on 2026-12-16 at 10:00, which the card tests count from.
    qint64 checkIn(const QString &room, bool hourly)
    {
        CheckInInput in;
        in.name = hourly ? "赵六" : "王五";
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(300);
        in.rooms.push_back({room, "标准间", Amount::fromInt(150), hourly, 2});
        // The hold comes first and uses the same holder as the confirmation that follows.
        EXPECT_TRUE(HoldRoom(db.session(), room, kDesk, kLease));
        const CheckInResult result = ConfirmCheckIn(db.session(), in, kDesk, {"2026-12-16", "10:00:00", "甲"});
        EXPECT_TRUE(result.confirmed);
        return result.order;
    }

    TileGrid *occupied() { return child<TileGrid>("OccupiedRooms"); }
    TileGrid *clean() { return child<TileGrid>("CleanRooms"); }
    // The first caption line is the room number, so this gives the room of the current tile.
    QString firstLine(TileGrid *tiles) { return tiles->captionFor(tiles->currentRow()).section('\n', 0, 0); }
    // Line breaks become spaces, so a whole tile compares as one string such as "101 ￥：150 标准间".
    QStringList captions_(TileGrid *tiles)
    {
        QStringList all;
        for (int row = 0; row < tiles->count(); ++row)
            all << tiles->captionFor(row).replace('\n', ' ');
        return all;
    }
    // Sends a real mouse click to the centre of the tile whose caption starts with the room
    // number, so the selection runs through the widget's own event handling. A missing tile marks
    // the test as failed but does not stop it.
    void clickTile(TileGrid *tiles, const QString &room)
    {
        for (int row = 0; row < tiles->count(); ++row) {
            if (tiles->captionFor(row).startsWith(room)) {
                QTest::mouseClick(tiles->view()->viewport(), Qt::LeftButton, {}, tiles->tileRect(row).center());
                return;
            }
        }
        ADD_FAILURE() << "no tile " << room.toStdString();
    }
    // Fixed to two decimals, so a box value of 35 compares as "35.00".
    QString price() { return QString::number(child<QDoubleSpinBox>("NewPriceBox")->value(), 'f', 2); }
    QString unit() { return child<QLabel>("PriceUnit")->text(); }
    QString stateOf(const QString &room) { return RoomStateNow(db.session(), room); }

    // This desk writes cards, with the encoder that logs the data of each.
    void useEncoder()
    {
        // The settings are written to a file in the temporary directory and read back through
        // LocalSettings, with the card writer flag turned on.
        LocalSettingsRow row;
        row.serverName = "(local)";
        row.databaseName = "hotel";
        row.hasCardWriter = 1;
        LocalSettings::create(encoderDir.filePath("sj.mdb"), row);
        settings = std::make_unique<LocalSettings>(encoderDir.filePath("sj.mdb"));
        // The form was already built with this context, so the tests that call this rely on it
        // seeing settings put there afterwards.
        context.localSettings = settings.get();
        // The log path has to be in the environment before a card is written. It lies in this
        // fixture's own directory, so cards of other tests do not mix in.
        qputenv("FAKE_ENCODER_LOG", QFile::encodeName(encoderDir.filePath("encoder.log")));
        // The environment belongs to the whole process; values left from elsewhere would otherwise
        // carry into this test.
        qunsetenv("FAKE_ENCODER_RESULTS");
        qunsetenv("FAKE_ENCODER_CARD");
        machine = std::make_unique<TRWMachine>(QStringLiteral(FAKE_ENCODER_PATH));
        // The form gets a plain pointer; the fixture keeps ownership of the machine.
        form->setCardMachine(machine.get());
    }
    // The card data the encoder was given, one entry per card.
    QList<QByteArray> cardsWritten()
    {
        // A log that cannot be opened counts as no cards. Trimming drops the final line break,
        // which would otherwise add an empty entry to the split.
        QFile log(encoderDir.filePath("encoder.log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return log.readAll().trimmed().split('\n');
    }

    qint64 dailyOrder = 0;
    qint64 hourlyOrder = 0;
    QString boardOccupied;
    QString boardClean;
    int boardReloads = 0;
    // Members are destroyed in reverse order of declaration: the form goes first, then the machine
    // and the settings it points to, and the directory with their files last. Keep this order when
    // adding members.
    QTemporaryDir encoderDir;
    std::unique_ptr<LocalSettings> settings;
    std::unique_ptr<TRWMachine> machine;
    std::unique_ptr<TForm12> form;
};

// One form is shown and hidden for each case, so the lists, the selection and the price have to be
// worked out again on every show.
TEST_F(RoomChangeForm, ListsBothSidesAndProposesThePriceOfThePreselectedRooms)
{
    struct Case {
        const char *name;
        QString boardOccupied;
        QString boardClean;
        QString stay;
        QString cleanRoom;
        QString price;
        QString unit;
    };
    // The third case names 103, which is not occupied, and 101, which is not clean. Each side then
    // falls back to its first row: 101 on the left, and 106 on the right because clean rooms are
    // listed from the highest number down.
    const Case cases[] = {
        {"daily stay: day price", "101", "104", "101", "104", "104.00", "元/天"},
        {"hourly stay: hourly price", "102", "105", "102", "105", "35.00", "元/小时"},
        {"board rooms not listed: first rows", "103", "101", "101", "106", "106.00", "元/天"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boardOccupied = c.boardOccupied;
        boardClean = c.boardClean;
        form->show();
        EXPECT_EQ(captions_(occupied()), QStringList({"101 ￥：150 标准间", "102 ￥：150 标准间"}));
        EXPECT_EQ(captions_(clean()), QStringList({"106 豪华间", "105 豪华间", "104 豪华间", "103 标准间"}));
        EXPECT_EQ(firstLine(occupied()), c.stay);
        EXPECT_EQ(firstLine(clean()), c.cleanRoom);
        // The grids show the same rows, the current one selected.
        auto *grid = child<QTableView>("CleanGrid");
        // Rooms 103 to 106 are clean, since 101 and 102 are taken by the fixture's stays.
        EXPECT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->currentIndex().row(), clean()->currentRow());
        EXPECT_EQ(child<QTableView>("OccupiedGrid")->currentIndex().row(), occupied()->currentRow());
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(unit(), c.unit);
        // The round before left the other choice checked, so from the second case on this also
        // proves that showing the form resets it to the clean choice.
        EXPECT_TRUE(child<QRadioButton>("ToCleanChoice")->isChecked());
        // Changed on purpose just before hiding, to give the next round something to reset.
        child<QRadioButton>("ToCleaningChoice")->setChecked(true);
        form->hide();
    }
}

TEST_F(RoomChangeForm, ClickingACleanRoomProposesItsPrice)
{
    struct Case {
        const char *name;
        QString stay;
        QString picked;
        QString price;
        QString unit;
    };
    // The unit is compared exactly, trailing spaces included. After a clean room is picked the
    // daily unit ends in two spaces and the hourly one in one, while the text set on show or on
    // picking a stay has none.
    const Case cases[] = {
        {"daily stay", "101", "103", "103.00", "元/天  "},
        {"hourly stay", "102", "106", "36.00", "元/小时 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boardOccupied = c.stay;
        form->show();
        clickTile(clean(), c.picked);
        EXPECT_EQ(firstLine(clean()), c.picked);
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(unit(), c.unit);
        form->hide();
    }
}

// A room reached with the keys proposes its own price, as a click does.
TEST_F(RoomChangeForm, ACleanRoomChosenWithTheKeysProposesItsPrice)
{
    // Covers the tiles and the grid, because each has its own keyboard handling but both must move
    // the same selection.
    struct Case {
        const char *name;
        QString stay;
        bool onTheGrid;
        QString price;   // of 105, the room after 106
        QString unit;
    };
    const Case cases[] = {
        {"daily stay, tiles", "101", false, "105.00", "元/天  "},
        {"hourly stay, tiles", "102", false, "35.00", "元/小时 "},
        {"daily stay, grid", "101", true, "105.00", "元/天  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boardOccupied = c.stay;
        boardClean = "106";
        form->show();
        // Focus and key events depend on an active window, so the test waits for it and stops here
        // if it does not come.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(firstLine(clean()), "106");
        // Clean rooms run downwards from 106, so one step forward lands on 105: Right in the
        // tiles, Down in the grid. The cast gives both branches the same pointer type.
        QWidget *keys = c.onTheGrid ? static_cast<QWidget *>(child<QTableView>("CleanGrid")) : clean()->view();
        keys->setFocus();
        QTest::keyClick(keys, c.onTheGrid ? Qt::Key_Down : Qt::Key_Right);
        // The selection is read from the tiles even when the key went to the grid, which shows
        // that the two stay in step.
        EXPECT_EQ(firstLine(clean()), "105");
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(unit(), c.unit);
        form->hide();
    }
}

// The box itself accepts a negative number; it is the button's check that refuses it, before any
// question and before any write.
TEST_F(RoomChangeForm, ANegativeNewPriceIsRefusedAndNothingChanges)
{
    boardOccupied = "101";
    boardClean = "105";
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto *box = child<QDoubleSpinBox>("NewPriceBox");
    box->setFocus();
    // Selecting the text first makes the typed number replace the proposed price instead of being
    // inserted into it.
    box->selectAll();
    QTest::keyClicks(box, "-180");
    // Without this check the test could pass although the box had dropped the minus sign.
    ASSERT_EQ(price(), "-180.00");
    // Room states, stays in house and history are taken as one list, so a change in any of the
    // three tables shows up in the comparison below.
    const QStringList before = TableRowsAsText(db.session(), "kfztk") + TableRowsAsText(db.session(), "krrzk")
        + TableRowsAsText(db.session(), "rzjl");
    click("ChangeButton");

    EXPECT_EQ(messages.shown, QStringList{"新换房间房价不能为负数!"});
    EXPECT_TRUE(messages.asked.isEmpty()) << "refused before the question";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(TableRowsAsText(db.session(), "kfztk") + TableRowsAsText(db.session(), "krrzk")
                  + TableRowsAsText(db.session(), "rzjl"),
              before);
    // No change was logged either.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM hflsk").toInt(), 0);
}

// The clean room stays at 105 while the stay changes, so the price can move only between 105.00 by
// day and 35.00 by the hour.
TEST_F(RoomChangeForm, PickingAnotherStayProposesItsPriceAgain)
{
    struct Case {
        const char *name;
        QString shownStay;
        QString picked;
        bool onTheGrid;
        QString price;
        QString unit;
    };
    const Case cases[] = {
        {"daily to hourly stay", "101", "102", false, "35.00", "元/小时"},
        {"hourly to daily stay", "102", "101", false, "105.00", "元/天"},
        {"row picked on the grid", "101", "102", true, "35.00", "元/小时"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boardOccupied = c.shownStay;
        boardClean = "105";
        form->show();
        // The occupied list runs upwards, with 101 in row 0 and 102 in row 1.
        if (c.onTheGrid)
            child<QTableView>("OccupiedGrid")->selectRow(c.picked == "101" ? 0 : 1);
        else
            clickTile(occupied(), c.picked);
        EXPECT_EQ(firstLine(occupied()), c.picked);
        EXPECT_EQ(firstLine(clean()), "105");
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(unit(), c.unit);
        form->hide();
    }
}

// Makes two changes of one stay from the same open form, 101 to 105 and then 105 to 103, and
// checks what the first leaves selected for the second.
TEST_F(RoomChangeForm, AChangeIsAskedWrittenAndTheFormStaysOpenForTheNext)
{
    boardOccupied = "101";
    boardClean = "105";
    form->show();
    // Replaces the proposed 105, so the 188 found in the stay below must come from the box.
    child<QDoubleSpinBox>("NewPriceBox")->setValue(188);
    child<QRadioButton>("ToCleaningChoice")->setChecked(true);
    // One answer for the one question a change asks on a desk without an encoder.
    messages.answers = {MessageService::kYes};
    click("ChangeButton");

    EXPECT_EQ(messages.asked, QStringList{RoomChangeMessage::kQuestion});
    EXPECT_EQ(messages.shown, QStringList{RoomChangeMessage::kDone});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(stateOf("101"), RoomState::kBeingCleaned);
    EXPECT_EQ(stateOf("105"), RoomState::kOccupied);
    EXPECT_EQ(db.session().scalar("SELECT \"开房价\" FROM krrzk WHERE \"所开房间号\" = '105'").toString().toDouble(), 188);
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM hflsk").toInt(), 1);
    // Both lists read again: the stay shows in its new room, which is no longer clean.
    EXPECT_EQ(captions_(occupied()), QStringList({"102 ￥：150 标准间", "105 ￥：188 豪华间"}));
    EXPECT_EQ(captions_(clean()), QStringList({"106 豪华间", "104 豪华间", "103 标准间"}));
    // The moved stay is selected again in its new room, so the second change below starts from 105
    // without picking a stay.
    EXPECT_EQ(firstLine(occupied()), "105");
    // The number of reloads during a change is left open; at least one is required.
    EXPECT_GE(boardReloads, 1);

    // A second change of the same stay from the open form.
    messages.shown.clear();
    messages.answers = {MessageService::kYes};
    // Only the clean room is picked; the stay and the cleaning choice are carried over from the
    // first change.
    clickTile(clean(), "103");
    click("ChangeButton");
    EXPECT_EQ(messages.shown, QStringList{RoomChangeMessage::kDone});
    // The choice stays as it was for the next change.
    EXPECT_EQ(stateOf("105"), RoomState::kBeingCleaned);
    EXPECT_EQ(stateOf("103"), RoomState::kOccupied);
    // The guest had no remark at check-in, so the text is just the mark that each change appends,
    // twice.
    EXPECT_EQ(db.session().scalar("SELECT \"开房备注\" FROM rzjl WHERE \"业务单编号\" = ?", {dailyOrder}).toString(),
              "  (换房)  (换房)");

    // Counted from here because the changes above have reloaded the board already; returning must
    // add exactly one reload.
    const int reloads = boardReloads;
    click("ReturnButton");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boardReloads, reloads + 1);
}

// Each case disturbs the database behind the shown form, presses the button and checks the
// messages, whether the form stays open, and that neither a stay nor a log row was written.
TEST_F(RoomChangeForm, ShowsWhyAChangeDidNotHappen)
{
    struct Case {
        const char *name;
        std::function<void(RoomChangeForm &)> arrange;   // after the form is shown
        std::deque<int> answers;
        QStringList asked;
        QStringList shown;
        bool staysOpen;
    };
    // In this order: each case leaves the database as the next one finds it.
    const std::vector<Case> cases = {
        {"answered no", [](RoomChangeForm &) {}, {MessageService::kNo}, {RoomChangeMessage::kQuestion}, {}, true},
        {"clean room taken meanwhile",
         [](RoomChangeForm &t) { ASSERT_TRUE(HoldRoom(t.db.session(), "104", RoomHolder("WS02", "TForm5"), kLease)); },
         {MessageService::kYes}, {RoomChangeMessage::kQuestion}, {RoomChangeMessage::kFailed}, false},
        {"no open history row",
         [](RoomChangeForm &t) { t.db.session().exec("DELETE FROM rzjl WHERE \"所开房间号\" = '101'"); },
         {MessageService::kYes}, {RoomChangeMessage::kQuestion}, {RoomChangeMessage::kNoOpenStay}, true},
        {"no clean room left",
         [](RoomChangeForm &t) {
             // Takes the clean state away from the remaining rooms. Hiding and showing the form
             // makes it read its lists again, so the button finds nothing to change into and asks
             // nothing.
             t.db.session().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房状态\" = ?",
                                 {RoomState::kRepair, RoomState::kClean});
             t.form->hide();
             t.form->show();
         },
         {MessageService::kYes}, {}, {}, true},
        {"no occupied room left",
         [](RoomChangeForm &t) {
             // Shown again with no stay in house, the form has nothing to move, so the button
             // neither asks nor reports.
             t.db.session().exec("DELETE FROM krrzk");
             t.form->hide();
             t.form->show();
         },
         {MessageService::kYes}, {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the count of zero at the end speaks for this case alone.
        db.session().exec("DELETE FROM hflsk");
        boardOccupied = "101";
        boardClean = "104";
        messages.asked.clear();
        messages.shown.clear();
        // A new form for each case, because a failed change closes it. The board callbacks belong
        // to the form and have to be set again.
        form = std::make_unique<TForm12>(context);
        form->setBoardSelection([this] { return boardOccupied; }, [this] { return boardClean; });
        form->show();
        c.arrange(*this);
        // Read after the arrangement, which may itself delete stays; what is compared is the
        // effect of the button alone.
        const QStringList stays = TableRowsAsText(db.session(), "krrzk");
        // Assigned, not appended: cases that ask nothing leave their answer unused, and it must
        // not reach the next case.
        messages.answers = c.answers;
        click("ChangeButton");
        EXPECT_EQ(messages.asked, c.asked);
        EXPECT_EQ(messages.shown, c.shown);
        EXPECT_EQ(form->isVisible(), c.staysOpen);
        EXPECT_EQ(TableRowsAsText(db.session(), "krrzk"), stays);
        EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM hflsk").toInt(), 0);
    }
}

// Two questions are answered, the change first and then the card. The message that the change is
// done comes after the one about the card.
TEST_F(RoomChangeForm, WritesTheNewRoomsCardAfterTheChangeWhenTheDeskHasAnEncoder)
{
    useEncoder();
    boardOccupied = "102";
    boardClean = "106";
    form->show();
    messages.answers = {MessageService::kYes, MessageService::kYes};
    click("ChangeButton");

    EXPECT_EQ(messages.asked, QStringList({RoomChangeMessage::kQuestion, kCardQuestion}));
    EXPECT_TRUE(messages.shown.contains(kCardIssued));
    EXPECT_EQ(messages.shown.last(), RoomChangeMessage::kDone);
    const QList<QByteArray> calls = cardsWritten();
    ASSERT_EQ(calls.size(), 1);
    // The stay's start and its two hours, with the new room's card parameter.
    EXPECT_TRUE(calls[0].endsWith("P106000")) << calls[0].constData();
    // Start and end follow each other without a separator, as month-day-year-hour:minute. The
    // hourly stay began at 10:00 for two hours, so it ends at 12:00 on the same day.
    EXPECT_TRUE(calls[0].contains("12-16-26-10:0012-16-26-12:00")) << calls[0].constData();
}

// Another desk extends the stay while the form is open: the new room's
// card carries the stay as it is when the card is written.
TEST_F(RoomChangeForm, TheCardCarriesAnExtensionMadeOnAnotherDeskMeanwhile)
{
    useEncoder();
    boardOccupied = "101";
    boardClean = "106";
    form->show();
    // A separate session stands for the other desk, so the open form is not told of the extension.
    auto otherDesk = db.openSession();
    // The stay was checked in for two days; three more make five.
    ASSERT_EQ(ExtendStay(*otherDesk, dailyOrder, "101", 3).plannedStay, 5);
    messages.answers = {MessageService::kYes, MessageService::kYes};
    click("ChangeButton");

    ASSERT_EQ(messages.shown.last(), RoomChangeMessage::kDone);
    const QList<QByteArray> calls = cardsWritten();
    ASSERT_EQ(calls.size(), 1);
    // From 12-16 10:00 for five days, not the two listed when the form opened.
    EXPECT_TRUE(calls[0].contains("12-16-26-10:0012-21-26-12:00")) << calls[0].constData();
}

TEST_F(RoomChangeForm, Screenshot)
{
    boardOccupied = "102";
    boardClean = "105";
    form->resize(980, 640);
    form->show();
    // The instructions head the form and the board's rooms are the selected ones.
    const QList<QLabel *> lines = form->findChildren<QLabel *>(QRegularExpression("^Instruction\\d+$"));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(lines.isEmpty());
    for (const QLabel *line : lines) {
        EXPECT_TRUE(line->isVisible()) << line->objectName().toStdString();
        EXPECT_FALSE(line->text().trimmed().isEmpty()) << line->objectName().toStdString();
    }
    EXPECT_EQ(firstLine(occupied()), "102");
    EXPECT_EQ(firstLine(clean()), "105");
    const QImage shot = form->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grabbed image is measured in device pixels, so the form's size is scaled by the pixel
    // ratio before comparing.
    EXPECT_EQ(shot.size(), form->size() * shot.devicePixelRatio());
    // The name is fixed, so each run replaces the picture of the one before.
    const QString path = QDir::temp().filePath("room_change_form.png");
    EXPECT_TRUE(shot.save(path));
}

} // namespace
