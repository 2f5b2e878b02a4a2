/*
 * Sends key presses and clicks to the number boxes of the desk's forms and checks that each box
 * holds what was typed and, for the scripted paths, that the database stores it. Desk seeds the
 * data and opens forms through the main window's commands. The first test follows steps in which
 * the focus must arrive by the form's own key handling, then reads the stored amounts. The second
 * goes through a table of forms and types into the box focused at opening, then into the visible,
 * enabled boxes after a click. Keys go to whatever has the focus, so a form's window must be
 * active before typing starts.
 */
#include "common/money/cash_ledger.h"
#include "common/tests/support/process_events.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/desk/tests/board_rooms.h"
#include "frontdesk/settings/room_settings.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <vector>
#include <gtest/gtest.h>

using namespace OperatorRoles;

// Typing into the value boxes of the real forms, opened from the main window,
// reaching each box as a clerk does: by the form's Enter path, as the form
// opens, or by a click.

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

QString focusedName()
{
    return focused() ? focused()->objectName() : QStringLiteral("(none)");
}

// The keys go to the focused widget, not to a named one, so a misplaced focus shows up as a wrong
// figure. Without a focus the assertion ends only this helper; the caller runs on.
void typeKeys(const QString &keys)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClicks(focused(), keys);
}

void press(Qt::Key key)
{
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), key);
}

// A desk with a clean room of code 0301 at 388 a day, a second clean room,
// an in-house cash order in 201, 486 in the till and a manager who takes
// hand-ins.
struct Desk : ShellFixture {
    Desk()
    {
        DbSession &s = db.session();
        SaveRoomType(s, RoomType{0, QStringLiteral("标准间"), Amount::fromInt(388), Amount::fromInt(40)});
        AddRoom(s, QStringLiteral("301"), QStringLiteral("清洁"), QStringLiteral("标准间"), QStringLiteral("388"));
        // The code differs from the room number, so the quick entry of 0301 has to find room 301
        // by its code.
        s.exec("UPDATE kfztk SET \"客房代码\" = '0301' WHERE \"客房号\" = '301'");
        AddRoom(s, QStringLiteral("302"), QStringLiteral("清洁"));
        AddInHouseOrder(s, 30001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                        {QStringLiteral("201")});
        // The number 30001 ties this history row to the order above and the cash entry below;
        // change all three together.
        s.exec("INSERT INTO rzjl (\"业务单编号\", \"客人姓名\", \"所开房间号\", \"开房日期\", \"开房时间\", \"计费方式\", "
               "\"开房价\", \"预收款\", \"付款方式\") VALUES (30001, '王五', '201', '2026-12-16', '14:00:00', '天', 100, "
               "300, '现金')");
        // The hand-in path later takes 400 out of these 486.
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromInt(486), 30001,
                      CashStamp{"2026-12-17", "8:00:00", "李四"});
        s.exec("INSERT INTO kfspk (\"商品名称\", \"价格\", \"数量\", \"所属部门\") VALUES ('矿泉水', 5, 100, '客房部')");
        addOperator("boss", "经理乙", "pw", kManager, *DefaultFlags(kManager));   // a stored clear password
        captions.setOperatorCaption(QStringLiteral("操作甲    "));
        captions.setDate(QStringLiteral("2026-12-17"));
        captions.setTime(QStringLiteral("9:30:00"));
        // Set before any form is opened: triggering a disabled action does nothing.
        main->ApplyOperatorRights(*DefaultFlags(kSystemAdmin));
        main->setEnabled(true);
        // The rooms were written straight to the database, so the board has to read them again.
        main->roomBoard()->reload();
    }

    // Opens the form of a command as the menu does.
    QWidget *open(const char *action, const char *form)
    {
        // Gives null when the form did not appear; the callers assert on that.
        main->command(QString::fromLatin1(action))->trigger();
        QWidget *shown = ShownForm(form);
        if (shown) {
            // QApplication::focusWidget() is null while no window of the application is active, so
            // typing has to wait for the activation.
            shown->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
        }
        return shown;
    }

    QString stored(const char *sql) { return db.session().scalar(QString::fromUtf8(sql)).toString(); }
};

double valueOf(const QWidget *box)
{
    if (const auto *amount = qobject_cast<const QDoubleSpinBox *>(box))
        return amount->value();
    if (const auto *count = qobject_cast<const QSpinBox *>(box))
        return count->value();
    // The caller must pass a spin box or a line edit, as nothing checks this last cast. Empty or
    // unreadable text gives 0.
    return static_cast<const QLineEdit *>(box)->text().toDouble();
}

// Null gives false, so the focused widget can be passed unchecked. A line edit counts only if it
// has a validator, which sets it apart from plain text boxes.
bool isValueBox(const QWidget *w)
{
    if (qobject_cast<const QSpinBox *>(w) || qobject_cast<const QDoubleSpinBox *>(w))
        return !static_cast<const QAbstractSpinBox *>(w)->isReadOnly();
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    // A spin box's inner line edit has a validator too; without the parent check it would be
    // counted as a box of its own.
    return edit && edit->validator() && !qobject_cast<const QAbstractSpinBox *>(edit->parentWidget());
}

// A figure the box can hold that differs from the one it shows.
int figureFor(const QWidget *box)
{
    // These bounds stand for line edits, whose validator is not asked.
    double low = 1, high = 1e9;
    if (const auto *amount = qobject_cast<const QDoubleSpinBox *>(box)) {
        low = amount->minimum();
        high = amount->maximum();
    } else if (const auto *count = qobject_cast<const QSpinBox *>(box)) {
        low = count->minimum();
        high = count->maximum();
    }
    // The figure must differ from the one shown, or a box that ignored the keys would pass. A box
    // limited to 99 and showing 35 gets 7: 168 is too high and 35 is already there. The 0 returned
    // when nothing fits is a failure to the caller.
    for (int figure : {168, 35, 7, 2}) {
        if (figure >= low && figure <= high && figure != valueOf(box))
            return figure;
    }
    return 0;
}

// Where a click lands: the text of a spin box is its line edit's.
void clickLeftOfTheFigure(QWidget *box)
{
    QWidget *text = box->findChild<QLineEdit *>();
    if (!text)
        text = box;
    // Three pixels from the left edge is in front of most figures. If the click only set the
    // cursor there, 168 typed before a shown 388 would read 168388.
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(3, text->height() / 2));
}

// One step of a clerk at the keyboard: where the focus is (checked; a click
// puts it there first), what is typed, and the key pressed after it.
struct Step {
    const char *at;   // null: not checked
    const char *typed = "";
    // Key_unknown means that no key is pressed and the focus stays in the box.
    Qt::Key then = Qt::Key_unknown;
    bool click = false;
};

struct StoredAmount {
    const char *query;
    int amount;
};

struct KeyboardPath {
    const char *name;
    const char *action;
    const char *form;
    std::vector<Step> steps;
    const char *confirm;   // the button clicked at the end, if any
    // Answers to the questions asked after the steps, in the order they come up.
    std::deque<int> answers;
    std::vector<StoredAmount> stored;
};

} // namespace

// The paths where typed figures were stored wrong, each to what it stores.
TEST(ValueBoxTyping, TheKeyboardPathsStoreWhatWasTyped)
{
    // The typed figures differ from what the data would supply: the check-in path types 350 for a
    // room at 388, so a stored 388 would mean that the typing was lost.
    const KeyboardPath paths[] = {
        {"check-in by quick entry and Enter", "actCheckIn", "Form5",
         {{"NameEdit", "Wang", Qt::Key_Return}, {"IdTypeCombo", "", Qt::Key_Return},
          {"IdNumberEdit", "", Qt::Key_Return}, {"SexCombo", "", Qt::Key_Return},
          {"OriginCombo", "", Qt::Key_Return}, {"PaymentCombo", "", Qt::Key_Return},
          {nullptr, "", Qt::Key_Return},   // the clean rooms: the quick entry opens
          {"QuickEntry", "0301"}, {"AgreedPriceBox", "350", Qt::Key_Return}, {"MoveInButton", "", Qt::Key_Space},
          {"PrepaymentBox", "500", Qt::Key_unknown, true}},
         "ConfirmButton",
         {MessageService::kYes, MessageService::kNo},   // check in, no sheet
         {{"SELECT \"开房价\" FROM krrzk WHERE \"所开房间号\" = '301'", 350},
          {"SELECT \"预收款\" FROM zzkrk WHERE \"客人姓名\" = 'Wang'", 500}}},
        {"hand-in as the form opens", "actPaymentHandIn", "Form20",
         {{"AmountBox", "400", Qt::Key_Tab}, {"RemarkEdit", "", Qt::Key_Tab}, {"UserEdit", "boss", Qt::Key_Tab},
          {"PasswordEdit", "pw"}},
         "HandInButton",
         {},
         {{"SELECT \"缴款金额\" FROM jkjl", 400}}},
        {"room settings by Enter", "actRooms", "RoomSettingsForm",
         {{"RoomNumberEdit", "305", Qt::Key_Return}, {"RoomTypeBox", "", Qt::Key_Return},
          {"DayPriceBox", "168", Qt::Key_Tab}, {"HourPriceBox", "45", Qt::Key_Tab},
          {"RoomStateBox", "", Qt::Key_Return}, {"RoomCodeEdit", "0305", Qt::Key_Return},
          {"SaveButton", "", Qt::Key_Return}},
         nullptr,
         {},
         {{"SELECT \"房间单价\" FROM kfztk WHERE TRIM(\"客房号\") = '305'", 168},
          {"SELECT \"钟点房价\" FROM kfztk WHERE TRIM(\"客房号\") = '305'", 45}}},
        {"room goods by Enter", "actRoomGoods", "RoomGoodsForm",
         {{"GoodsNameEdit", "Cola", Qt::Key_Return}, {"PriceBox", "3"}},
         "AddButton",
         {},
         {{"SELECT \"价格\" FROM kfspk WHERE \"商品名称\" = 'Cola'", 3}}},
    };
    for (const KeyboardPath &path : paths) {
        SCOPED_TRACE(path.name);
        // A fresh desk for each path, so no path sees the rows another one stored.
        Desk d;
        QWidget *form = d.open(path.action, path.form);
        ASSERT_NE(form, nullptr);
        for (const Step &step : path.steps) {
            SCOPED_TRACE(step.at ? step.at : "");
            // A step without a name takes whatever has the focus, so the comparison below cannot
            // fail for it.
            QWidget *at = step.at ? form->findChild<QWidget *>(QString::fromLatin1(step.at)) : focused();
            ASSERT_NE(at, nullptr);
            if (step.click)
                clickLeftOfTheFigure(at);
            // Unless the step clicks, the focus must have come here through the previous key or
            // the opening of the form; this is what checks the Enter path.
            ASSERT_EQ(focused(), at) << qPrintable(focusedName());
            typeKeys(QString::fromLatin1(step.typed));
            // Read before the next key moves the focus on. A step on a value box has to type
            // something, as empty text would be expected to read 0.
            if (isValueBox(at)) {
                EXPECT_EQ(valueOf(at), QByteArray(step.typed).toDouble());
            }
            if (step.then != Qt::Key_unknown)
                press(step.then);
        }
        d.messages.answers = path.answers;
        // A path without this button has to save by its own steps, as the room settings do with
        // Enter on the save button.
        if (path.confirm)
            QTest::mouseClick(form->findChild<QPushButton *>(QString::fromLatin1(path.confirm)), Qt::LeftButton);
        for (const StoredAmount &stored : path.stored) {
            SCOPED_TRACE(stored.query);
            // Compared as amounts, so the stored text may carry decimals. On failure the messages
            // shown tell why a form refused.
            EXPECT_EQ(Amount::parse(d.stored(stored.query)), Amount::fromInt(stored.amount))
                << qPrintable(d.messages.shown.join('|'));
        }
    }
}

// Every other form: the box the form opens on, then each box by a click.
TEST(ValueBoxTyping, EveryFormsValueBoxesTakeWhatIsTyped)
{
    const struct {
        const char *action;
        const char *form;
        // A form the first one opens by this button, typed into instead.
        const char *button = nullptr;
        const char *subform = nullptr;
    } forms[] = {
        {"actCheckIn", "Form5"},          {"actCheckOut", "Form6"},         {"actRoomChange", "Form12"},
        {"actAddRoom", "Form13"},         {"actTopUp", "Form14"},           {"actReservations", "Form15"},
        {"actGoodsSale", "Form71"},       {"actBadDebtWriteOff", "Form16"}, {"actOnAccountWriteOff", "Form17"},
        {"actSignedWriteOff", "Form18"},  {"actPaymentHandIn", "Form20"},   {"actExtraCharges", "Form48"},
        {"actDataAdjustment", "Form45"},  {"actOrderQuery", "Form24"},      {"actBillReprint", "Form33"},
        {"actCheckInSheetReprint", "Form34"}, {"actCardReissue", "Form56"}, {"actBasicSettings", "Form53"},
        {"actRoomTypes", "RoomTypeForm"}, {"actRooms", "RoomSettingsForm"}, {"actRoomGoods", "RoomGoodsForm"},
        {"actDeskGoods", "DeskGoodsForm"}, {"actBreakables", "BreakablesForm"}, {"actSigningUnits", "Form11"},
        {"actGoodsOrder", "Form50", "GoodsButton", "Form9"}, {"actCheckOut", "Form6", "DamageButton", "Form10"},
    };
    // One desk serves all the forms, unlike in the paths above, so each turn has to leave the main
    // window usable for the next.
    Desk d;
    for (const auto &row : forms) {
        SCOPED_TRACE(row.action);
        QWidget *form = d.open(row.action, row.form);
        ASSERT_NE(form, nullptr);
        QWidget *opener = nullptr;
        if (row.button) {
            opener = form;
            QTest::mouseClick(opener->findChild<QPushButton *>(QString::fromLatin1(row.button)), Qt::LeftButton);
            form = ShownForm(row.subform);
            ASSERT_NE(form, nullptr) << qPrintable(d.messages.shown.join('|'));
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        }
        int typedInto = 0;
        // The box must have the focus already, since typeKeys() does not take it as a target. A
        // failed assertion leaves only this lambda, and that box is then not counted.
        const auto typeInto = [&](QWidget *box, const char *way) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + way);
            const int figure = figureFor(box);
            ASSERT_NE(figure, 0);
            typeKeys(QString::number(figure));
            EXPECT_EQ(valueOf(box), figure);
            ++typedInto;
        };
        // Comes before any click, as the clicks below move the focus. A box filled with 168 here
        // gets 35 in the click round if its range allows.
        if (isValueBox(focused()))
            typeInto(focused(), "as the form opens");
        // Pages of a tab widget, each in turn.
        QList<QTabWidget *> tabs = form->findChildren<QTabWidget *>();
        // Only the first tab widget found is paged through; a form without one gets a single
        // round.
        const int pages = tabs.isEmpty() ? 1 : tabs.front()->count();
        for (int page = 0; page < pages; ++page) {
            if (!tabs.isEmpty())
                tabs.front()->setCurrentIndex(page);
            for (QWidget *box : form->findChildren<QWidget *>()) {
                // Boxes on the other pages are not visible and wait for their page. Boxes outside
                // the tabs are typed into again on each page.
                if (!isValueBox(box) || !box->isVisible() || !box->isEnabled())
                    continue;
                // Away first, so the click is what gives the focus.
                form->setFocus();
                clickLeftOfTheFigure(box);
                ASSERT_EQ(focused(), box) << box->objectName().toStdString();
                typeInto(box, "by a click");
            }
        }
        // Without this, a form in which no value box was found would pass untested.
        EXPECT_GT(typedInto, 0);
        // The typed figures were not saved, so closing may ask questions. Assigning the list also
        // drops answers left over from the form before.
        d.messages.answers = {MessageService::kYes, MessageService::kYes};
        form->close();
        if (opener)
            opener->close();
        ProcessEventsFor(50, [&] { return d.main->isEnabled(); });
        // Enabled whether or not closing the form did it, so the next command starts from a usable
        // window; the hand-back itself is not checked here.
        d.main->setEnabled(true);
    }
}
