/*
 * Drives the room-cleaning and the occupied-room form from opening to confirming against a test
 * database, with recorded messages and a fixed clock. The fixture fills the rooms and the staff,
 * and the tests build a form through factories that return the shared base type, so one test body
 * can serve both forms. What a confirmation did is then read back through records() for the bj log
 * and states() for the room table. Changes made between show() and the click stand for another
 * desk working at the same time.
 */
#include "frontdesk/charges/occupied_cleaning_form.h"
#include "frontdesk/charges/room_cleaning_form.h"

#include "common/clock.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/form_driver.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_state_pictures.h"
#include "frontdesk/desk/tests/board_rooms.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace RoomState;

namespace {

void addOperator(DbSession &s, const QString &user, const QString &name, const QString &role)
{
    AddRow(s, "czyglk", {{"用户名", user}, {"姓名", name}, {"权限", role}});
}

// A desk with rooms 101–103 waiting for cleaning (fees 5, 6, 7), 104 clean
// and 201 occupied (fee 8), and the cleaners 赵服务 and 钱服务.
class CleaningFormTest : public ::testing::Test, public DeskFormContext {
protected:
    CleaningFormTest()
    {
        // No business date on the captions: the records take the clock's time.
        clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 15, 30)));
        captions.setDate({});
        captions.setTime({});
        // The trailing blanks of the caption are part of the operator text and reach the stored
        // remark, so the expected remarks below end in them too.
        captions.setOperatorCaption("王小二    ");
        DbSession &s = db.session();
        const std::tuple<const char *, QString, const char *> rooms[] = {
            {"101", kBeingCleaned, "5"}, {"102", kBeingCleaned, "6"}, {"103", kBeingCleaned, "7"},
            {"104", kClean, "5"},        {"201", kOccupied, "8"}};
        for (const auto &[number, state, fee] : rooms) {
            AddRoom(s, number, state);
            s.exec("UPDATE kfztk SET \"保洁工费\" = ? WHERE \"客房号\" = ?", {fee, number});
        }
        // Of these six only w1 and w2 hold the role 服务员; the others, 保洁员 included, must not turn
        // up in the cleaner list.
        addOperator(s, "admin", "系统", "系统管理员");
        addOperator(s, "w1", "赵服务", "服务员");
        addOperator(s, "boss", "李经理", "管理员");
        addOperator(s, "desk", "王前台", "操作员");
        addOperator(s, "c1", "孙保洁", "保洁员");
        addOperator(s, "w2", "钱服务", "服务员");
    }

    std::unique_ptr<CleaningEntryForm> roomForm(CleaningScope scope, const QString &room = {})
    {
        auto form = std::make_unique<TForm68>(context);
        form->setRooms(scope, room);
        return form;
    }
    std::unique_ptr<CleaningEntryForm> occupiedForm(const QString &room)
    {
        auto form = std::make_unique<TForm72>(context);
        form->setRoom(room);
        return form;
    }

    // Each bj row as "cleaner|room|fee|remark".
    QStringList records()
    {
        // Sorting by ID gives the rows in the order they were written, so a comparison also checks
        // the order of the rooms.
        Table t(db.session(), "bj");
        t.setSort({{"ID"}});
        t.open();
        QStringList rows;
        for (bool more = t.first(); more; more = t.next()) {
            // Reading a row also checks its time, so the tests that compare records cover 清洁时间 as
            // well.
            EXPECT_EQ(t.dateTime("清洁时间"), clock.now());
            rows << QStringList{t.text("保洁员"), t.text("房间号"), t.amount("保洁工费").toGeneralText(), t.text("备注")}
                        .join('|');
        }
        return rows;
    }
    // "number state", with "+clean picture" where the clean picture is stored.
    QStringList states()
    {
        QSqlQuery q = db.session().exec("SELECT \"客房号\", \"客房状态\", \"客房状态图\" FROM kfztk ORDER BY \"客房号\"");
        QStringList rows;
        while (db.session().next(q)) {
            const bool cleanPicture = q.value(2).toByteArray() == RoomStatePictures::png(kClean);
            rows << q.value(0).toString() + ' ' + q.value(1).toString() + (cleanPicture ? "+clean picture" : "");
        }
        return rows;
    }
};

QComboBox *cleanersOf(QWidget *form) { return form->findChild<QComboBox *>("CleanerBox"); }

} // namespace

TEST_F(CleaningFormTest, OnlyWaitersAreOfferedAsCleaners)
{
    const std::pair<const char *, std::function<std::unique_ptr<CleaningEntryForm>()>> forms[] = {
        {"room cleaning", [this] { return roomForm(CleaningScope::OneRoom, "101"); }},
        {"occupied-room cleaning", [this] { return occupiedForm("201"); }},
    };
    for (const auto &[name, make] : forms) {
        SCOPED_TRACE(name);
        // The end of the previous pass turned every 服务员 into 操作员, so the two waiters get their
        // role back before the next form opens.
        db.session().exec("UPDATE czyglk SET \"权限\" = '服务员' WHERE \"用户名\" IN ('w1', 'w2')");
        std::unique_ptr<CleaningEntryForm> form = make();
        form->show();
        QComboBox *cleaners = cleanersOf(form.get());
        QStringList offered;
        for (int i = 0; i < cleaners->count(); ++i)
            offered << cleaners->itemText(i);
        EXPECT_EQ(offered, QStringList({"赵服务", "钱服务"}));   // table order
        EXPECT_EQ(cleaners->currentIndex(), -1);
        EXPECT_FALSE(cleaners->isEditable());
        form->close();

        // Without any 服务员 the list is empty and nothing can be registered.
        db.session().exec("UPDATE czyglk SET \"权限\" = '操作员' WHERE \"权限\" = '服务员'");
        // The same form object is shown again and must read the staff anew: the two names of the
        // first showing are gone.
        form->show();
        EXPECT_EQ(cleaners->count(), 0);
        messages.shown.clear();
        EXPECT_FALSE(form->confirm());
        EXPECT_EQ(messages.shown, QStringList{CleaningMessage::kNoCleaner});
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(records().isEmpty());
        form->close();
    }
}

TEST_F(CleaningFormTest, ConfirmRegistersClosesAndRefreshesTheBoard)
{
    // One row describes a whole run: build the form, let another desk act, choose and type,
    // confirm, then compare messages, window, log and rooms.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<CleaningEntryForm>()> make;
        std::function<void()> afterShow;   // another desk, after the form opened
        int cleaner;                       // index picked; -1: none
        QString remark;                    // typed over the blank shown
        QString rooms;                     // as the form lists them
        QString message;
        bool closedAndRefreshed;
        QStringList records;
        QStringList states;
    };
    const auto nothing = [] {};
    const QStringList untouched = {"101 清扫中", "102 清扫中", "103 清扫中", "104 清洁", "201 有客"};
    // The operator part starts with three blanks and follows the remark directly. An untouched
    // remark is one blank, so such a row has four blanks in front of 登记人员, while 床单已换 has three
    // after it.
    const QString by = "   登记人员：王小二    ";
    // The case with all rooms opens with 101, 102 and 103. Before the click 103 becomes clean and
    // 104 starts waiting: 103 is named in the message and gets no picture, 104 stays 清扫中 because
    // it was not on the list, and only 101 and 102 get a record, with the fees 5 and 6.
    const Case cases[] = {
        {"one room, remark typed", [this] { return roomForm(CleaningScope::OneRoom, "102"); }, nothing, 1, "床单已换",
         "102", CleaningMessage::kDone, true, {"钱服务|102|6|床单已换" + by},
         {"101 清扫中", "102 清洁+clean picture", "103 清扫中", "104 清洁", "201 有客"}},
        {"all rooms: the ones waiting when the form opened",
         [this] { return roomForm(CleaningScope::AllRooms); },
         [this] {
             SetRoomState(db.session(), "103", kClean);          // registered elsewhere
             SetRoomState(db.session(), "104", kBeingCleaned);   // checked out since
         },
         0, {}, "101, 102, 103",
         CleaningMessage::kDone + "\n房间 103 已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!", true,
         {"赵服务|101|5| " + by, "赵服务|102|6| " + by},
         {"101 清洁+clean picture", "102 清洁+clean picture", "103 清洁", "104 清扫中", "201 有客"}},
        {"occupied room", [this] { return occupiedForm("201"); }, nothing, 0, {}, "201", CleaningMessage::kDone, true,
         {"赵服务|201|8| " + by}, untouched},
        {"one room registered elsewhere meanwhile", [this] { return roomForm(CleaningScope::OneRoom, "101"); },
         [this] { SetRoomState(db.session(), "101", kClean); }, 0, {}, "101", CleaningMessage::kRoomNotWaiting, true,
         {}, {"101 清洁", "102 清扫中", "103 清扫中", "104 清洁", "201 有客"}},
        {"occupied room checked out meanwhile", [this] { return occupiedForm("201"); },
         [this] { SetRoomState(db.session(), "201", kBeingCleaned); }, 0, {}, "201",
         CleaningMessage::kRoomNotOccupied, true, {},
         {"101 清扫中", "102 清扫中", "103 清扫中", "104 清洁", "201 清扫中"}},
        {"no cleaner chosen", [this] { return roomForm(CleaningScope::OneRoom, "101"); }, nothing, -1, {}, "101",
         CleaningMessage::kNoCleaner, false, {}, untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the log is emptied and the rooms return to their
        // starting states. The picture goes back to NULL, or one stored by an earlier case would
        // show up as a clean picture here.
        db.session().exec("DELETE FROM bj");
        for (const auto &[room, state] : {std::pair{"101", kBeingCleaned}, {"102", kBeingCleaned},
                                          {"103", kBeingCleaned}, {"104", kClean}, {"201", kOccupied}})
            db.session().exec("UPDATE kfztk SET \"客房状态\" = ?, \"客房状态图\" = NULL WHERE \"客房号\" = ?",
                              {state, room});
        messages.shown.clear();
        std::unique_ptr<CleaningEntryForm> form = c.make();
        int refreshes = 0;
        form->setBoardRefresh([&] { ++refreshes; });
        form->show();
        FormDriver drive([&] { return form.get(); });
        EXPECT_EQ(drive.child<QLineEdit>("RemarkEdit")->text(), " ");
        EXPECT_EQ(drive.child<QLabel>("RoomsLabel")->text(), c.rooms);
        // This must run between show() and the click: the form has its room list by now, but
        // nothing is registered yet.
        c.afterShow();
        cleanersOf(form.get())->setCurrentIndex(c.cleaner);
        if (!c.remark.isEmpty())
            drive.type("RemarkEdit", c.remark);
        drive.click("ConfirmButton");

        EXPECT_EQ(messages.shown, QStringList{c.message});
        // A room that another desk dealt with also closes the form and refreshes the board, since
        // what the board shows is out of date; among these cases only the missing cleaner keeps
        // the form open for a correction.
        EXPECT_EQ(refreshes, c.closedAndRefreshed ? 1 : 0);
        EXPECT_EQ(form->isVisible(), !c.closedAndRefreshed);
        EXPECT_EQ(records(), c.records);
        EXPECT_EQ(states(), c.states);
    }
}

TEST_F(CleaningFormTest, AFailedRegistrationKeepsTheFormOpenForAnotherTry)
{
    // 101 comes before 102 in the list, so its record and new state are written first and have to
    // be taken back when 102 fails.
    FailEvery(db, "bj", "INSERT", "NEW.\"房间号\" = '102'");
    const QStringList rooms = TableRowsAsText(db.session(), "kfztk");
    std::unique_ptr<CleaningEntryForm> form = roomForm(CleaningScope::AllRooms);
    int refreshes = 0;
    form->setBoardRefresh([&] { ++refreshes; });
    form->show();
    cleanersOf(form.get())->setCurrentIndex(0);
    EXPECT_FALSE(form->confirm());
    EXPECT_EQ(messages.shown, QStringList{CleaningMessage::kFailed});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(TableRowsAsText(db.session(), "kfztk"), rooms);
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(CleaningFormTest, EachShowStartsAnew)
{
    // One form object is shown twice; the entries of the cancelled first showing must not carry
    // over.
    std::unique_ptr<CleaningEntryForm> form = occupiedForm("201");
    form->show();
    FormDriver drive([&] { return form.get(); });
    cleanersOf(form.get())->setCurrentIndex(1);
    drive.type("RemarkEdit", "未完");
    drive.click("CancelButton");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(records().isEmpty());

    addOperator(db.session(), "w3", "周服务", "服务员");
    form->show();
    // The waiter added while the form was closed makes three, so the list is read at each showing
    // rather than kept.
    EXPECT_EQ(cleanersOf(form.get())->count(), 3);
    EXPECT_EQ(cleanersOf(form.get())->currentIndex(), -1);
    EXPECT_EQ(drive.child<QLineEdit>("RemarkEdit")->text(), " ");
}
