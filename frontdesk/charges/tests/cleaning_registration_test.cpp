/*
 * Runs the two registration functions directly, without a form, and compares their result with the
 * bj log and the room table afterwards. In the case tables a call is wrapped as a Register and run
 * later on a fresh database. The tests cover the normal outcome and the refusals, the state after
 * a failed write, a remark that cannot be stored, and two sessions wanting the same room. The
 * helpers turn rows into short texts, so one comparison of lists checks content, order and number
 * of rows.
 */
#include "frontdesk/charges/cleaning_registration.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace RoomState;

namespace {

const QDateTime kAt(QDate(2026, 12, 17), QTime(10, 15, 30), Qt::UTC);
// The remark is the one blank an untouched remark field holds; the stored text below is that
// blank, three more and the operator part.
const CleaningEntry kEntry{"赵服务", " ", "王小二    ", kAt};
const QString kRemark = QStringLiteral("    登记人员：王小二    ");

// Stands for the picture drawn of a state and returns readable text, so a stored picture shows in
// the expected states as 清洁+picture of 清洁.
QByteArray fakePicture(const QString &state) { return "picture of " + state.toUtf8(); }

struct RoomSetup {
    const char *number;
    const QString &state;
    const char *fee;   // nullptr: none set
};

// A room without a fee keeps the column as AddRoom left it; the registration then records the fee
// 0, as room 103 shows.
void addRooms(DbSession &s, std::initializer_list<RoomSetup> rooms)
{
    for (const RoomSetup &r : rooms) {
        AddRoom(s, r.number, r.state);
        if (r.fee)
            s.exec("UPDATE kfztk SET \"保洁工费\" = ? WHERE \"客房号\" = ?", {r.fee, r.number});
    }
}

// A bj row as "cleaner|room|fee|remark".
QStringList records(DbSession &s)
{
    Table t(s, "bj");
    t.setSort({{"ID"}});
    t.open();
    QStringList rows;
    for (bool more = t.first(); more; more = t.next()) {
        EXPECT_EQ(t.dateTime("清洁时间"), kAt);
        EXPECT_TRUE(t.value("查询标志").isNull());
        rows << QStringList{t.text("保洁员"), t.text("房间号"), t.amount("保洁工费").toGeneralText(), t.text("备注")}.join('|');
    }
    return rows;
}

QString record(const QString &room, const QString &fee) { return QStringList{"赵服务", room, fee, kRemark}.join('|'); }

// Each room as "number state", with "+picture" where the clean picture was stored.
QStringList states(DbSession &s)
{
    QSqlQuery q = s.exec("SELECT \"客房号\", \"客房状态\", \"客房状态图\" FROM kfztk ORDER BY \"客房号\"");
    QStringList rows;
    while (s.next(q)) {
        const QByteArray picture = q.value(2).toByteArray();
        // A room without a stored picture gets no suffix, which tells a room cleaned here from one
        // whose state was only set by another desk.
        rows << q.value(0).toString() + ' ' + q.value(1).toString()
                    + (picture.isEmpty() ? QString() : QStringLiteral("+") + QString::fromUtf8(picture));
    }
    return rows;
}

using Register = std::function<CleaningResult(DbSession &)>;

Register roomCleaning(CleaningScope scope, QStringList rooms, CleaningEntry entry = kEntry)
{
    // Everything is captured by copy, because the call is made long after these parameters are
    // gone.
    return [=](DbSession &s) { return RegisterRoomCleaning(s, scope, rooms, entry, &fakePicture); };
}

Register occupiedCleaning(QString room, CleaningEntry entry = kEntry)
{
    return [=](DbSession &s) { return RegisterOccupiedCleaning(s, room, entry); };
}

CleaningEntry withoutCleaner()
{
    CleaningEntry e = kEntry;
    e.cleaner.clear();
    return e;
}

} // namespace

TEST(CleaningRegistration, RoomsTurnCleanWithOneRecordEach)
{
    // An empty list of registered rooms stands for a refusal, so the expected flag of the result
    // is derived from it instead of being given twice.
    struct Case {
        const char *name;
        std::function<void(DbSession &)> meanwhile;   // another desk, after the snapshot
        Register run;
        QString message;
        QStringList registered;
        QStringList skipped;
        QStringList records;
        QStringList states;
    };
    const QString done = CleaningMessage::kDone;
    const auto none = [](DbSession &) {};
    const QStringList untouched = {"101 清扫中", "102 清扫中", "103 清扫中", "104 清洁", "201 有客"};
    // The second case passes 103, 101, 102 and expects 101, 102, 103 back: the result and the log
    // follow the room numbers, not the order given. Where rooms dropped out of the snapshot, the
    // others are still registered and the message names the missing ones; with none left it
    // becomes a refusal that names them all.
    const Case cases[] = {
        {"one room", none, roomCleaning(CleaningScope::OneRoom, {"102"}), done, {"102"}, {},
         {record("102", "6.5")},
         {"101 清扫中", "102 清洁+picture of 清洁", "103 清扫中", "104 清洁", "201 有客"}},
        {"all rooms, one moment, each with its own fee", none,
         roomCleaning(CleaningScope::AllRooms, {"103", "101", "102"}), done, {"101", "102", "103"}, {},
         {record("101", "5"), record("102", "6.5"), record("103", "0")},
         {"101 清洁+picture of 清洁", "102 清洁+picture of 清洁", "103 清洁+picture of 清洁", "104 清洁", "201 有客"}},
        {"all rooms, one registered meanwhile elsewhere",
         [](DbSession &s) { SetRoomState(s, "102", kClean); },
         roomCleaning(CleaningScope::AllRooms, {"101", "102", "103"}),
         done + "\n房间 102 已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!", {"101", "103"}, {"102"},
         {record("101", "5"), record("103", "0")},
         {"101 清洁+picture of 清洁", "102 清洁", "103 清洁+picture of 清洁", "104 清洁", "201 有客"}},
        {"all rooms, one sent to repair meanwhile", [](DbSession &s) { SetRoomState(s, "101", kRepair); },
         roomCleaning(CleaningScope::AllRooms, {"101", "102"}),
         done + "\n房间 101 已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!", {"102"}, {"101"},
         {record("102", "6.5")},
         {"101 维修中", "102 清洁+picture of 清洁", "103 清扫中", "104 清洁", "201 有客"}},
        {"all rooms, none left", [](DbSession &s) { s.exec("UPDATE kfztk SET \"客房状态\" = '清洁'"); },
         roomCleaning(CleaningScope::AllRooms, {"101", "102", "103"}),
         CleaningMessage::kNoRoomWaiting + "\n房间 101、102、103 已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!",
         {}, {}, {},
         {"101 清洁", "102 清洁", "103 清洁", "104 清洁", "201 清洁"}},
        {"all rooms, empty snapshot", none, roomCleaning(CleaningScope::AllRooms, {}),
         CleaningMessage::kNoRoomWaiting, {}, {}, {}, untouched},
        {"one room registered elsewhere", [](DbSession &s) { SetRoomState(s, "101", kClean); },
         roomCleaning(CleaningScope::OneRoom, {"101"}), CleaningMessage::kRoomNotWaiting, {}, {}, {},
         {"101 清洁", "102 清扫中", "103 清扫中", "104 清洁", "201 有客"}},
        {"one room deleted", [](DbSession &s) { s.exec("DELETE FROM kfztk WHERE \"客房号\" = '101'"); },
         roomCleaning(CleaningScope::OneRoom, {"101"}), CleaningMessage::kRoomNotWaiting, {}, {}, {},
         {"102 清扫中", "103 清扫中", "104 清洁", "201 有客"}},
        {"a clean room is no room to register", none, roomCleaning(CleaningScope::OneRoom, {"104"}),
         CleaningMessage::kRoomNotWaiting, {}, {}, {}, untouched},
        {"no cleaner", none, roomCleaning(CleaningScope::AllRooms, {"101"}, withoutCleaner()),
         CleaningMessage::kNoCleaner, {}, {}, {}, untouched},
        {"occupied room stays occupied", none, occupiedCleaning("201"), done, {"201"}, {}, {record("201", "8")},
         untouched},
        {"occupied room checked out meanwhile", [](DbSession &s) { SetRoomState(s, "201", kBeingCleaned); },
         occupiedCleaning("201"), CleaningMessage::kRoomNotOccupied, {}, {}, {},
         {"101 清扫中", "102 清扫中", "103 清扫中", "104 清洁", "201 清扫中"}},
        {"a room waiting for cleaning is not occupied", none, occupiedCleaning("101"),
         CleaningMessage::kRoomNotOccupied, {}, {}, {}, untouched},
        {"occupied, no cleaner", none, occupiedCleaning("201", withoutCleaner()), CleaningMessage::kNoCleaner, {}, {},
         {}, untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        DbSession &s = db.session();
        addRooms(s, {{"101", kBeingCleaned, "5"},
                     {"102", kBeingCleaned, "6.5"},
                     {"103", kBeingCleaned, nullptr},
                     {"104", kClean, "5"},
                     {"201", kOccupied, "8"}});
        // The case already carries its room list, so this change falls between taking the snapshot
        // and registering it.
        c.meanwhile(s);
        const CleaningResult result = c.run(s);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.registered, !c.registered.isEmpty());
        EXPECT_EQ(result.rooms, c.registered);
        // The skipped rooms are compared only after a success; a refusal such as the one with none
        // left names its rooms in the message.
        if (result.registered) {
            EXPECT_EQ(result.skipped, c.skipped);
        }
        EXPECT_EQ(records(s), c.records);
        EXPECT_EQ(states(s), c.states);
    }
}

TEST(CleaningRegistration, TheSnapshotListsTheRoomsWaitingNow)
{
    TestDatabase db;
    // 301 is added before 102 but must come after it, and the occupied room and the one under
    // repair must not be listed.
    addRooms(db.session(), {{"301", kBeingCleaned, nullptr},
                            {"102", kBeingCleaned, nullptr},
                            {"201", kOccupied, nullptr},
                            {"110", kRepair, nullptr}});
    EXPECT_EQ(RoomsWaitingForCleaning(db.session()), QStringList({"102", "301"}));
}

TEST(CleaningRegistration, AFailureLeavesEveryTableAsItWas)
{
    struct Case {
        const char *name;
        const char *table;
        const char *event;
        const char *when;   // the failing rows; the first room goes through
        Register run;
    };
    // Where two rooms are given, the failing row belongs to the second, so there is finished work
    // of the first room to undo. An empty condition makes every insert into the table fail.
    const Case cases[] = {
        {"all rooms, the second record cannot be written", "bj", "INSERT", "NEW.\"房间号\" = '102'",
         roomCleaning(CleaningScope::AllRooms, {"101", "102"})},
        {"all rooms, the second room cannot be changed", "kfztk", "UPDATE", "NEW.\"客房号\" = '102'",
         roomCleaning(CleaningScope::AllRooms, {"101", "102"})},
        {"one room, the record cannot be written", "bj", "INSERT", "", roomCleaning(CleaningScope::OneRoom, {"101"})},
        {"occupied room, the record cannot be written", "bj", "INSERT", "", occupiedCleaning("201")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        DbSession &s = db.session();
        addRooms(s, {{"101", kBeingCleaned, "5"}, {"102", kBeingCleaned, "6"}, {"201", kOccupied, "8"}});
        // An earlier record, so "as it was" is more than empty.
        ASSERT_TRUE(RegisterOccupiedCleaning(s, "201", kEntry).registered);
        const QStringList rooms = TableRowsAsText(s, "kfztk");
        const QStringList bj = TableRowsAsText(s, "bj");
        // Set up only after the earlier record is written, which a failure on every insert would
        // otherwise stop.
        FailEvery(db, c.table, c.event, QString::fromUtf8(c.when));

        // The database error does not leave the function: the caller gets an ordinary result with
        // kFailed.
        const CleaningResult result = c.run(s);
        EXPECT_FALSE(result.registered);
        EXPECT_EQ(result.message, CleaningMessage::kFailed);
        EXPECT_EQ(TableRowsAsText(s, "kfztk"), rooms);
        EXPECT_EQ(TableRowsAsText(s, "bj"), bj);
    }
}

TEST(CleaningRegistration, ATypedNulInTheRemarkIsRefusedByNameAndWritesNothing)
{
    CleaningEntry entry = kEntry;
    // The NUL is appended as a character of its own, so it becomes part of the QString instead of
    // ending a literal.
    entry.remark = QStringLiteral("窗帘") + QChar(0);
    const Register runs[] = {roomCleaning(CleaningScope::OneRoom, {"101"}, entry), occupiedCleaning("201", entry)};
    for (const Register &run : runs) {
        TestDatabase db;
        DbSession &s = db.session();
        addRooms(s, {{"101", kBeingCleaned, "5"}, {"201", kOccupied, "8"}});
        const QStringList rooms = TableRowsAsText(s, "kfztk");
        const CleaningResult result = run(s);
        EXPECT_FALSE(result.registered);
        EXPECT_EQ(result.message, "“备注”中含有空字符 (U+0000)，不能保存");
        EXPECT_EQ(TableRowsAsText(s, "kfztk"), rooms);
        EXPECT_TRUE(TableRowsAsText(s, "bj").isEmpty());
    }
}

// Desk B registers room 101 and holds its transaction open while desk A
// registers the same room: A waits, then finds the room clean and pays
// nobody twice.
TEST(CleaningRegistration, TwoDesksRegisteringOneRoomWriteOneRecord)
{
    // In both cases B takes 101 only. With one room A has nothing left and is refused; with two it
    // registers 102 and reports 101.
    struct Case {
        const char *name;
        CleaningScope scope;
        QStringList deskARooms;
        QString deskAMessage;
        QStringList records;
    };
    const Case cases[] = {
        {"one room on both desks", CleaningScope::OneRoom, {"101"}, CleaningMessage::kRoomNotWaiting,
         {record("101", "5")}},
        {"all rooms on desk A", CleaningScope::AllRooms, {"101", "102"},
         CleaningMessage::kDone + "\n房间 101 已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!",
         {record("101", "5"), record("102", "6")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        addRooms(db.session(), {{"101", kBeingCleaned, "5"}, {"102", kBeingCleaned, "6"}});
        auto deskB = db.openSession();
        // This outer unit of work keeps B's registration uncommitted after the call returns, so
        // its change to room 101 is still held when A arrives.
        auto work = std::make_unique<UnitOfWork>(*deskB);
        ASSERT_TRUE(RegisterRoomCleaning(*deskB, CleaningScope::OneRoom, {"101"}, kEntry).registered);

        CleaningResult deskAResult;
        // A runs in a session of its own and stores its result in the outer variable, which means
        // something only once A has finished; hence the assertion before the checks.
        const OtherDeskRun deskA = RunOtherDeskWhileHeld(db, work, [&](DbSession &s) {
            deskAResult = RegisterRoomCleaning(s, c.scope, c.deskARooms, kEntry);
        });
        ASSERT_TRUE(deskA.finished);
        // The right message alone would not prove the lock: had A simply started after B's commit,
        // it would read the same.
        EXPECT_TRUE(deskA.waited);
        EXPECT_EQ(deskA.error, "");
        EXPECT_EQ(deskAResult.message, c.deskAMessage);
        EXPECT_EQ(records(db.session()), c.records);
        // B's room is on A's list in both cases, so the clean rooms number as many as that list: 1
        // for 101, 2 for 101 and 102.
        EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM kfztk WHERE \"客房状态\" = '清洁'").toInt(),
                  int(c.deskARooms.size()));
    }
}
