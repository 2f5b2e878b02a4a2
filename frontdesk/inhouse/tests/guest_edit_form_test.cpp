/*
 * Drives the guest edit form through its widgets: which order and room it loads, when it reloads,
 * what confirming writes and what it tells the main window. The fixture plays the main window,
 * answering the form's questions for the current order and room from mainOrder and mainRoom and
 * recording board reloads and order selections. A test sets these through showWith, types or
 * clicks, then compares fields, tiles, messages and the tables zzkrk, krrzk and rzjl. The values
 * are loaded when the form is shown, so a visible form must be hidden before it can be shown for
 * another case.
 */
#include "frontdesk/inhouse/guest_edit_form.h"

#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/desk/front_desk_context.h"

#include <QComboBox>
#include <QListView>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Three in-house orders; the second has no kind, address nor remark, and
// two rooms, the later one moved there by a room change.
class GuestEditForm : public ::testing::Test, protected FormDriver {
protected:
    // The base class is built before `form` exists, so it gets a function instead of a pointer.
    // The function looks the form up at each call and thus also follows the new form that fresh()
    // puts in place.
    GuestEditForm() : FormDriver([this] { return form.get(); }) { fresh(); }

    void fresh()
    {
        // The form goes first because it works on the session of the database destroyed next. The
        // new one is created only after the context points to the new session.
        form.reset();
        db.reset();
        db = std::make_unique<TestDatabase>();
        addOrder(4001, "王五", "团队", "男", "北京路1号", {{"101", "王备注"}});
        addOrder(4002, "赵六", "", "女", "", {{"201", ""}, {"202", "  (换房)"}});
        addOrder(4003, "钱七", "长住", "女", "南京路3号", {{"301", "钱备注"}});
        context.server = &db->session();
        context.clock = &clock;
        // Leases too: a test moves them with the clock.
        context.leaseClock = &clock;
        context.messages = &messages;
        context.captions = &captions;
        form = std::make_unique<TForm65>(context);
        form->setBoardReload([this] { ++reloads; });
        form->setOrderSelection([this](qint64 order) { selected << order; });
        // The room is given only for the order that the main window itself is on. For another
        // order the form gets an empty text and has to choose the room on its own.
        form->setCurrentRoom([this](qint64 order) { return order == mainOrder ? mainRoom : QString(); });
        form->setCurrentOrder([this] { return mainOrder; });
    }

    void addOrder(qint64 order, const QString &guest, const QString &kind, const QString &sex,
                  const QString &address, const std::vector<std::pair<QString, QString>> &rooms)
    {
        // The order number completes the ID number, 53010119880303 with 4001 giving
        // 530101198803034001, so each order has its own and a mix-up would show.
        const RowValues row = {{"业务单编号", order}, {"客人姓名", guest}, {"国籍", "大理"},
                               {"性质", kind},         {"性别", sex},       {"证件类型", "身份证"},
                               {"证件号码", QString("53010119880303%1").arg(order)}, {"地址", address}};
        AddRow(db->session(), "zzkrk", row);
        // An order has one row in zzkrk but a row for each room in krrzk and rzjl, and only those
        // carry a remark. Order 4002 thus has one order row and two rows in each of the other
        // tables.
        for (const auto &[room, remark] : rooms) {
            RowValues stay = row;
            stay.insert(stay.end(), {{"所开房间号", room}, {"开房备注", remark}, {"开房日期", "2026-12-16"},
                                     {"开房时间", "14:00:00"}});
            AddRow(db->session(), "krrzk", stay);
            AddRow(db->session(), "rzjl", stay);
        }
    }

    void showWith(qint64 order, const QString &room = {})
    {
        // Both values are set before show(), because the form asks for them through the callbacks
        // while it loads.
        mainOrder = order;
        mainRoom = room;
        form->show();
    }
    TileGrid *tiles() { return child<TileGrid>("GuestEditOrderTiles"); }
    QWidget *tileArea() { return tiles()->view()->viewport(); }
    // The tile's rectangle is in the grid's coordinates, but the mouse events are sent to the
    // viewport inside it, so the point has to be converted.
    QPoint tileCentre(int row) { return tiles()->view()->viewport()->mapFrom(tiles(), tiles()->tileRect(row).center()); }
    QString text(const char *edit) { return child<QLineEdit>(edit)->text(); }
    QString combo(const char *name) { return child<QComboBox>(name)->currentText(); }
    QString sex() { return child<QRadioButton>("MaleRadio")->isChecked() ? "男" : "女"; }
    QString column(const char *table, const char *column, const QString &where)
    {
        return db->session()
            .scalar(QStringLiteral("SELECT \"%1\" FROM %2 WHERE %3").arg(column, table, where))
            .toString();
    }
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const char *t : {"zzkrk", "krrzk", "rzjl"})
            rows[t] = TableRowsAsText(db->session(), t);
        return rows;
    }

    std::unique_ptr<TestDatabase> db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    StatusCaptions captions;
    FrontDeskContext context;
    qint64 mainOrder = 0;
    QString mainRoom;
    QList<qint64> selected;
    int reloads = 0;
    // Declared last so that it is destroyed first: the context, clock, messages and database it
    // works with must still be there when it goes.
    std::unique_ptr<TForm65> form;
};

// When the form is shown, an empty kind reads 散客, and an empty address or remark reads as one
// blank. Stored text is left alone, even the remark of room 202 that holds only the mark of a room
// change. Without a room from the main window, the order's first room supplies the remark.
TEST_F(GuestEditForm, ShowsTheMainWindowsOrderWithTheDefaultsForEmptyValues)
{
    struct Case {
        const char *name;
        qint64 order;
        QString room;
        qint64 shown;
        QString guest;
        QString kind;
        QString sex;
        QString address;
        QString remark;
        QString remarkRoom;
    };
    const std::vector<Case> cases = {
        {"empty values read 散客 and single blanks", 4002, "", 4002, "赵六", "散客", "女", " ", " ", "201"},
        {"the main window's room: its remark", 4002, "202", 4002, "赵六", "散客", "女", " ", "  (换房)", "202"},
        {"stored values as they are", 4001, "", 4001, "王五", "团队", "男", "北京路1号", "王备注", "101"},
        {"no order in the main window: the first tile", 0, "", 4001, "王五", "团队", "男", "北京路1号", "王备注",
         "101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Calling show() on a visible widget does nothing, so without the hide the second case
        // would still see the values of the first.
        form->hide();
        showWith(c.order, c.room);
        EXPECT_EQ(form->selectedOrder(), c.shown);
        EXPECT_EQ(text("NameEdit"), c.guest);
        EXPECT_EQ(combo("OriginCombo"), "大理");
        EXPECT_EQ(combo("KindCombo"), c.kind);
        EXPECT_EQ(sex(), c.sex);
        EXPECT_EQ(text("IdTypeEdit"), "身份证");
        EXPECT_EQ(text("IdNumberEdit"), QString("53010119880303%1").arg(c.shown));
        EXPECT_EQ(text("AddressEdit"), c.address);
        EXPECT_EQ(text("RemarkEdit"), c.remark);
        EXPECT_EQ(form->remarkRoom(), c.remarkRoom);
    }
    // Showing follows the main window; it selects nothing there.
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(form->windowTitle(), "在住客人基本资料修改");
    EXPECT_EQ(tiles()->columns(), 7);
    EXPECT_EQ(tiles()->visibleRows(), 2);
    // The ASSERT guards the caption lookups. Tiles count from 0 in order of the order numbers
    // here, so tile 1 is order 4002.
    ASSERT_EQ(tiles()->count(), 3);
    EXPECT_EQ(tiles()->captionFor(1), "赵六\n4002");
    EXPECT_EQ(child<QComboBox>("OriginCombo")->itemText(0), "红河");
    EXPECT_EQ(child<QComboBox>("KindCombo")->count(), 3);
    EXPECT_TRUE(child<QComboBox>("KindCombo")->isEditable());
    EXPECT_EQ(child<QPushButton>("ConfirmGuestEditButton")->text(), " 确定修改 ");
    EXPECT_EQ(child<QPushButton>("CancelGuestEditButton")->text(), " 取消返回 ");
}

// The fields are loaded again only when the chosen order changes, not on each event that reaches
// the tiles. If a mouse move, a key release or a click on the current tile reloaded them, the
// operator's typing would be lost. The kind typed here, 会议, is free text in the editable box.
TEST_F(GuestEditForm, TypedEditsStayUntilAnotherOrderIsChosen)
{
    struct Case {
        const char *name;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"the mouse moves over the tiles",
         [this] {
             QTest::mouseMove(tileArea(), tileCentre(0));
             QTest::mouseMove(tileArea(), tileCentre(2));
         }},
        {"a key released on the tiles",
         [this] { QTest::keyRelease(tiles()->view(), Qt::Key_Shift); }},
        {"a click on the order already chosen",
         [this] { QTest::mouseClick(tileArea(), Qt::LeftButton, {}, tileCentre(1)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form->hide();
        showWith(4002, "202");
        type("NameEdit", "赵小六");
        type("RemarkEdit", "打过电话");
        child<QComboBox>("KindCombo")->setEditText("会议");
        c.act();
        EXPECT_EQ(form->selectedOrder(), 4002);
        EXPECT_EQ(text("NameEdit"), "赵小六");
        EXPECT_EQ(text("RemarkEdit"), "打过电话");
        EXPECT_EQ(combo("KindCombo"), "会议");
    }
    EXPECT_TRUE(selected.isEmpty());
}

// The unsaved name 王小五 is dropped without a question. Order 4002 shows its empty values as they
// are, unlike on a show. The main window is still on 4001 and names no room for 4002, so the
// remark comes from its first room, 201.
TEST_F(GuestEditForm, ChoosingAnotherOrderReloadsAndSelectsItInTheMainWindow)
{
    showWith(4001);
    type("NameEdit", "王小五");
    QTest::mouseClick(tileArea(), Qt::LeftButton, {}, tileCentre(1));
    EXPECT_EQ(form->selectedOrder(), 4002);
    EXPECT_EQ(selected, QList<qint64>{4002});
    // Reloaded without the defaults of the show.
    EXPECT_EQ(text("NameEdit"), "赵六");
    EXPECT_EQ(combo("KindCombo"), "");
    EXPECT_EQ(text("AddressEdit"), "");
    EXPECT_EQ(text("RemarkEdit"), "");
    EXPECT_EQ(sex(), "女");
    EXPECT_EQ(form->remarkRoom(), "201");
}

// One click gives exactly one message. On success the board reloads once; on a refusal or a
// failing table nothing is written, nothing reloads and the typed name stays.
TEST_F(GuestEditForm, ConfirmWritesTheOrderOrSaysWhyNot)
{
    struct Case {
        const char *name;
        QString guest;
        QString failTable;   // empty: no trigger
        QString message;
        bool written;
    };
    const std::vector<Case> cases = {
        {"written", "赵小六", {}, "客人资料修改成功!       ", true},
        {"an empty name", "", {}, "客人姓名不能为空，请输入客人姓名！", false},
        {"a failing history row", "赵小六", "rzjl", "修改过程出现错误，请检查资料是否完整！     ", false},
        {"a failing order row", "赵小六", "zzkrk", "修改过程出现错误，请检查资料是否完整！     ", false},
        // Pasted with a NUL: the refusal names the field instead.
        {"a NUL in the name", QStringLiteral("赵") + QChar(0), {}, "“客人姓名”中含有空字符 (U+0000)，不能保存", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A failing trigger and a saved edit would both carry over to the next case, so each one
        // starts with a new database and form.
        fresh();
        if (!c.failTable.isEmpty())
            FailEvery(*db, c.failTable, "UPDATE");
        messages.shown.clear();
        reloads = 0;
        showWith(4002, "202");
        type("NameEdit", c.guest);
        child<QRadioButton>("MaleRadio")->setChecked(true);
        type("RemarkEdit", "打过电话");
        // Taken just before the click, after showing and typing, so a difference found later can
        // come only from the confirmation.
        const auto before = snapshot();
        click("ConfirmGuestEditButton");
        EXPECT_EQ(messages.shown, QStringList{c.message});
        if (!c.written) {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(reloads, 0);
            // What was typed stays to be corrected.
            EXPECT_EQ(text("NameEdit"), c.guest);
            continue;
        }
        EXPECT_EQ(reloads, 1);
        for (const char *table : {"zzkrk", "krrzk", "rzjl"}) {
            SCOPED_TRACE(table);
            // The kind 散客 and the blank address were never typed: they are the defaults filled in
            // on show, and confirming stores them. The edit reaches both rooms of the order in
            // krrzk and rzjl, hence 2 rows there against 1 in zzkrk.
            EXPECT_EQ(db->session().scalar(QString("SELECT COUNT(*) FROM %1 WHERE \"客人姓名\" = '赵小六' "
                                                  "AND \"性别\" = '男' AND \"性质\" = '散客' AND \"地址\" = ' '")
                                              .arg(table))
                          .toInt(),
                      QString(table) == "zzkrk" ? 1 : 2);
        }
        // The remark belongs to a room, not to the order: only room 202, which the form was shown
        // with, gets the new text, and 201 stays empty.
        EXPECT_EQ(column("krrzk", "开房备注", "\"所开房间号\" = '202'"), "打过电话");
        EXPECT_EQ(column("krrzk", "开房备注", "\"所开房间号\" = '201'"), "");
        EXPECT_EQ(column("zzkrk", "客人姓名", "\"业务单编号\" = 4001"), "王五");
        EXPECT_EQ(tiles()->captionFor(1), "赵小六\n4002");
        EXPECT_EQ(form->selectedOrder(), 4002);
    }
}

// The server may have saved the edit when the connection went at its
// commit: as after a save, the board and the tiles show what the server
// holds, and the fields keep what was written.
TEST_F(GuestEditForm, AConnectionLostAtCommitShowsTheOrdersAsStored)
{
    // The other desk's change comes before the connection is set to fail, since both concern
    // zzkrk. It alters only the order row of 4003, so the new caption on tile 2 proves that the
    // tiles were read again from zzkrk.
    showWith(4002, "202");
    // Another desk, after the tiles were listed.
    db->openSession()->exec("UPDATE zzkrk SET \"客人姓名\" = '钱小七' WHERE \"业务单编号\" = 4003");
    if (!LoseConnectionAtCommit(*db, "zzkrk"))
        GTEST_SKIP() << "a server connection only";
    type("NameEdit", "赵小六");
    click("ConfirmGuestEditButton");
    EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(tiles()->captionFor(1), "赵六\n4002") << "the server rolled it back";
    EXPECT_EQ(tiles()->captionFor(2), "钱小七\n4003");
    EXPECT_EQ(form->selectedOrder(), 4002);
    EXPECT_EQ(text("NameEdit"), "赵小六");
}

// The board is reloaded on closing even though nothing was edited or saved.
TEST_F(GuestEditForm, ClosingReloadsTheBoard)
{
    showWith(4001);
    click("CancelGuestEditButton");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(reloads, 1);
}

} // namespace
