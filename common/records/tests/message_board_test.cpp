/*
 * Tests the message board at two levels: the functions that post, list, delete and clear notes in
 * the database, and the widget that shows them in a grid. The fixture wires the widget to a fixed
 * clock, scripted message boxes and an operator caption and role that tests can change. Notes
 * posted through the functions appear in the grid after a reload, so tests can place another
 * desk's change between two reloads. Much of the checking concerns which row is current, because
 * that row is the one the delete button removes.
 */
#include "common/records/message_board.h"
#include "common/ui/message_board.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/test_database.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// sendEvent delivers the key straight to the widget and returns once it is handled, so no focus or
// event loop is needed and the result can be checked at once.
void pressEnter(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Month, day and hour have one digit, which lets a test see that the grid shows them without
// leading zeros, as 2024-3-5 9:05:07.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 5, 7), Qt::UTC);

// Members are built in the order they are declared, so the database, messages, clock, caption and
// role must stay above the board that uses them. This also keeps them alive until the board is
// gone.
class MessageBoardTest : public ::testing::Test {
protected:
    // The caption and role are handed over as functions that read the members, so a test may
    // assign role later and the board sees the new value at its next call.
    MessageBoardTest()
        : clock(kNow),
          board(db.session(), messages, clock, [this] { return operatorCaption; }, [this] { return role; })
    {
        entry = board.findChild<QLineEdit *>("MessageEdit");
        grid = board.findChild<QTableWidget *>("MessageGrid");
        // The board has to be visible for the tests that click into the grid or send it keys.
        board.show();
    }

    void click(const char *button) { board.findChild<QPushButton *>(button)->click(); }
    // Goes around the widget and writes to the database, so the grid needs a reload to show it.
    // PostMessage returns nothing on success and the refusal text otherwise, hence ASSERT_FALSE.
    void post(const QString &text, MessageKind kind = MessageKind::Normal)
    {
        ASSERT_FALSE(PostMessage(db.session(), clock, QStringLiteral("张三    "), kind, text));
    }
    QStringList storedTexts()
    {
        QStringList texts;
        for (const BoardMessage &note : ListMessages(db.session()))
            texts << note.text;
        return texts;
    }
    // Columns are 0 time, 1 sender, 2 kind and 3 text. This shows what the operator sees, which
    // may lag behind storedTexts until a reload.
    QStringList gridColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->item(row, column)->text();
        return texts;
    }

    TestDatabase db;
    ScriptedMessages messages;
    FixedClock clock;
    QString operatorCaption = QStringLiteral("张三    ");
    QString role = OperatorRoles::kManager;
    MessageBoard board;
    // Both pointers refer to children of the board, which owns them; the fixture must not delete
    // them.
    QLineEdit *entry;
    QTableWidget *grid;
};

} // namespace

TEST_F(MessageBoardTest, PostStoresPaddedKindAndCutSender)
{
    struct Case {
        const char *label;
        QString caption;
        MessageKind kind;
        QString storedSender;
        QString storedKind;
        QString shownKind;
    };
    // Stored and shown forms differ: the kind is stored padded with blanks to kMessageKindWidth
    // but shown as two characters with a blank between. The sender is cut at eight characters, so
    // 欧阳一二三四五六七 loses its last one, while the six of 张三 with four blanks stay.
    const Case cases[] = {
        {"normal, short caption kept with its blanks", QStringLiteral("张三    "), MessageKind::Normal,
         QStringLiteral("张三    "), QStringLiteral("普通        "), QStringLiteral("普 通")},
        {"urgent, long caption cut to 8", QStringLiteral("欧阳一二三四五六七    "), MessageKind::Urgent,
         QStringLiteral("欧阳一二三四五六"), QStringLiteral("紧急        "), QStringLiteral("紧 急")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(PostMessage(db.session(), clock, c.caption, c.kind, QStringLiteral("note")));
        const BoardMessage note = ListMessages(db.session()).back();
        EXPECT_EQ(note.sender, c.storedSender);
        EXPECT_EQ(note.kind, c.storedKind);
        EXPECT_EQ(note.kind.size(), kMessageKindWidth);
        EXPECT_EQ(ShownMessageKind(note.kind), c.shownKind);
        EXPECT_EQ(note.time, kNow);
    }
    EXPECT_EQ(PostMessage(db.session(), clock, operatorCaption, MessageKind::Normal, QString()),
              MessageBoardTexts::kEmpty);
    // Still the two notes from the cases: the empty text was refused and left no row.
    EXPECT_EQ(ListMessages(db.session()).size(), 2u);
}

TEST_F(MessageBoardTest, UntouchedOrEmptyBoxIsRefusedOnButtonAndEnter)
{
    board.reload();
    // The placeholder is only shown: the box holds no text.
    EXPECT_EQ(entry->placeholderText(), QStringLiteral("留言内容....."));
    EXPECT_TRUE(entry->text().isEmpty());
    click("SendButton");
    pressEnter(entry);
    // One refusal for the button and one for the Enter key, so both ways go through the same
    // check.
    EXPECT_EQ(messages.shown, QStringList({MessageBoardTexts::kEmpty, MessageBoardTexts::kEmpty}));
    EXPECT_TRUE(storedTexts().isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(MessageBoardTest, SendByButtonAndEnterShowsTheNoteAndResetsTheEntry)
{
    board.reload();
    // Urgent is set for the first note only. The second is sent without touching the choice, and
    // its kind shows whether sending put it back to normal.
    board.findChild<QRadioButton *>("UrgentRadio")->setChecked(true);
    entry->setText(QStringLiteral("302 客人要叫醒"));
    click("SendButton");
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_TRUE(board.findChild<QRadioButton *>("NormalRadio")->isChecked());

    entry->setText(QStringLiteral("wake 7"));
    pressEnter(entry);

    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
    EXPECT_EQ(storedTexts(), QStringList({QStringLiteral("302 客人要叫醒"), QStringLiteral("wake 7")}));
    EXPECT_EQ(gridColumn(2), QStringList({QStringLiteral("紧 急"), QStringLiteral("普 通")}));
    EXPECT_EQ(gridColumn(1), QStringList({QStringLiteral("张三    "), QStringLiteral("张三    ")}));
    EXPECT_EQ(gridColumn(0).first(), QStringLiteral("2024-3-5 9:05:07"));
    // No reload is called after sending: the board refreshes itself and moves to the note just
    // sent, row 1 of two.
    EXPECT_EQ(grid->currentRow(), 1);
}

TEST_F(MessageBoardTest, DeleteAndClearByRole)
{
    struct Case {
        QString role;
        bool allowed;
    };
    const Case cases[] = {
        {OperatorRoles::kOperator, false},
        {OperatorRoles::kCleaner, false},
        {OperatorRoles::kManager, true},
        {OperatorRoles::kSystemAdmin, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        role = c.role;
        messages.shown.clear();
        messages.asked.clear();
        // Empties the board for the next case. The manager role is passed directly, because the
        // role of the case may not be allowed to clear.
        ASSERT_TRUE(ClearMessages(db.session(), OperatorRoles::kManager,
                                  [&] {
                                      std::vector<qint64> ids;
                                      for (const BoardMessage &n : ListMessages(db.session()))
                                          ids.push_back(n.id);
                                      return ids;
                                  }()) == std::nullopt);
        post("one");
        post("two");
        post("three");
        board.reload();
        // Makes "two" the current row, so a correct delete leaves "one" and "three"; the middle
        // row tells it apart from deleting the first or last.
        grid->setCurrentCell(1, 0);
        click("DeleteMessageButton");
        // Answering no shows that clearing waits for the answer. For a refused role the question
        // must not come up at all, which the empty asked list checks.
        messages.answers = {MessageService::kNo};
        click("ClearButton");
        if (c.allowed) {
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(storedTexts(), QStringList({"one", "three"}));
            EXPECT_EQ(gridColumn(3), QStringList({"one", "three"}));
            // Exactly one question was asked, so deleting a single note goes ahead without
            // confirmation.
            EXPECT_EQ(messages.asked, QStringList{MessageBoardTexts::kClearQuestion});
            messages.answers = {MessageService::kYes};
            click("ClearButton");
            EXPECT_TRUE(storedTexts().isEmpty());
            EXPECT_EQ(grid->rowCount(), 0);
        } else {
            EXPECT_EQ(messages.shown,
                      QStringList({MessageBoardTexts::kDeleteRefused, MessageBoardTexts::kClearRefused}));
            EXPECT_TRUE(messages.asked.isEmpty());
            EXPECT_EQ(storedTexts(), QStringList({"one", "two", "three"}));
            // Called without the widget, the functions still refuse. The rule on roles lives in
            // them, so another caller cannot get round it by skipping the buttons.
            EXPECT_EQ(DeleteMessage(db.session(), c.role, ListMessages(db.session()).front().id),
                      MessageBoardTexts::kDeleteRefused);
            EXPECT_EQ(ClearMessages(db.session(), c.role, {ListMessages(db.session()).front().id}),
                      MessageBoardTexts::kClearRefused);
            EXPECT_EQ(storedTexts().size(), 3);
        }
    }
}

TEST_F(MessageBoardTest, NoteSentAfterTheLastReloadSurvivesAClear)
{
    post("old");
    board.reload();
    std::unique_ptr<DbSession> otherDesk = db.openSession();
    // Posted after the reload, so the board has not seen this note when the operator presses
    // clear.
    ASSERT_FALSE(PostMessage(*otherDesk, clock, QStringLiteral("李四"), MessageKind::Urgent, QStringLiteral("late")));

    messages.answers = {MessageService::kYes};
    click("ClearButton");

    // Clearing removes the notes the board had loaded, by their ids. Deleting everything in the
    // table would take away an urgent note nobody here has read.
    EXPECT_EQ(storedTexts(), QStringList({"late"}));
    board.reload();
    EXPECT_EQ(gridColumn(3), QStringList({"late"}));
}

TEST_F(MessageBoardTest, ReloadFollowsTheNewestUntilANoteIsChosen)
{
    post("a");
    post("b");
    board.reload();
    EXPECT_EQ(grid->currentRow(), 1);
    post("c");
    board.reload();
    EXPECT_EQ(gridColumn(3), QStringList({"a", "b", "c"}));
    // Nothing has been picked, so the current row moves from 1 to 2 along with the newest note.
    EXPECT_EQ(grid->currentRow(), 2);
    click("FirstButton");
    EXPECT_EQ(grid->currentRow(), 0);
    click("LastButton");
    EXPECT_EQ(grid->currentRow(), 2);
}

// The operator picks a note; another desk sends one and the 5 s reload
// comes before the delete button is pressed. The picked note is the one
// that goes, and it is still the current row after the reload.
TEST_F(MessageBoardTest, TheChosenNoteStaysChosenAcrossReloadsAndIsTheOneDeleted)
{
    struct Case {
        const char *label;
        std::function<void()> choose;
        QString chosen;
    };
    // Item rectangles are in viewport coordinates, so the click must go to the viewport and not to
    // the grid itself.
    const auto clickRow = [this](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 3)).center());
    };
    // Each way of choosing starts with row 2 current, so the Up key lands on row 1, "b". Clicking
    // row 2 leaves the current row as it is, so watching for a changed row is not enough to notice
    // that choice.
    const Case cases[] = {
        {"an older note clicked", [&] { clickRow(0); }, "a"},
        // A click on the row the reload made current chooses it too.
        {"the newest note clicked where it was current", [&] { clickRow(2); }, "c"},
        {"moved to by the keys", [&] { QTest::keyClick(grid, Qt::Key_Up); }, "b"},
        {"the first button", [&] { click("FirstButton"); }, "a"},
    };
    std::unique_ptr<DbSession> otherDesk = db.openSession();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the previous case left, since the cases share one database and the row
        // numbers below count from an empty board.
        ASSERT_FALSE(ClearMessages(db.session(), role, [&] {
            std::vector<qint64> ids;
            for (const BoardMessage &n : ListMessages(db.session()))
                ids.push_back(n.id);
            return ids;
        }()));
        post("a");
        post("b");
        post("c");
        board.reload();
        ASSERT_EQ(grid->currentRow(), 2);
        // The case that moves by key needs the grid to have the focus, which the button clicks of
        // an earlier case may have moved.
        grid->setFocus();
        c.choose();
        ASSERT_EQ(grid->item(grid->currentRow(), 3)->text(), c.chosen);

        ASSERT_FALSE(PostMessage(*otherDesk, clock, QStringLiteral("李四"), MessageKind::Urgent, QStringLiteral("late")));
        board.reload();
        EXPECT_EQ(gridColumn(3), QStringList({"a", "b", "c", "late"}));
        // Compared by text, not row number: what has to survive the reload is the note, even
        // though a newer one was added below it.
        EXPECT_EQ(grid->item(grid->currentRow(), 3)->text(), c.chosen);

        click("DeleteMessageButton");
        QStringList left = {"a", "b", "c", "late"};
        left.removeOne(c.chosen);
        EXPECT_EQ(storedTexts(), left);
        EXPECT_EQ(gridColumn(3), left);
        // Nothing is chosen now: the next reload goes to the newest again.
        board.reload();
        // The deletion also ended the choice. If the board still held on to it, later notes would
        // no longer bring the view to the end.
        EXPECT_EQ(grid->item(grid->currentRow(), 3)->text(), "late");
    }
}

TEST_F(MessageBoardTest, AChosenNoteDeletedOnAnotherDeskLeavesTheBoardOnTheNewest)
{
    post("a");
    post("b");
    post("c");
    board.reload();
    grid->setCurrentCell(1, 0);
    std::unique_ptr<DbSession> otherDesk = db.openSession();
    // Index 1 is "b", the note current on this board, which does not learn of the deletion before
    // its next reload.
    ASSERT_FALSE(DeleteMessage(*otherDesk, OperatorRoles::kManager, ListMessages(*otherDesk)[1].id));
    board.reload();
    EXPECT_EQ(gridColumn(3), QStringList({"a", "c"}));
    // With two rows left, row 1 is "c", the newest.
    EXPECT_EQ(grid->currentRow(), 1);
    post("d");
    board.reload();
    // The vanished choice must not linger: after "d" arrives the board follows it to row 2 like a
    // board where nothing was picked.
    EXPECT_EQ(grid->currentRow(), 2);
}

TEST_F(MessageBoardTest, TheKindCellShowsAPictureOfItsKind)
{
    post("plain", MessageKind::Normal);
    post("hurry", MessageKind::Urgent);
    post("plain again", MessageKind::Normal);
    board.reload();
    ASSERT_EQ(grid->rowCount(), 3);
    const auto picture = [&](int row) {
        // Turned into an image because QImage compares by pixels; two icons built separately for
        // the same kind would otherwise have no useful equality.
        return qvariant_cast<QIcon>(grid->item(row, 2)->data(Qt::DecorationRole)).pixmap(16, 16).toImage();
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(picture(row).isNull());
    }
    EXPECT_NE(picture(0), picture(1));
    // The two normal notes share a picture although an urgent one lies between them, so the
    // picture depends on the kind and not on the row.
    EXPECT_EQ(picture(0), picture(2));
    // The text stays as it was.
    EXPECT_EQ(gridColumn(2), QStringList({QStringLiteral("普 通"), QStringLiteral("紧 急"), QStringLiteral("普 通")}));
}
