#include "common/clock.h"
#include "common/db/db_error.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/board/board_show_steps.h"
#include "frontdesk/board/board_state_command.h"
#include "frontdesk/board/long_distance_line.h"
#include "frontdesk/board/room_board_snapshot.h"
#include "frontdesk/board/recount_room_states.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace RoomState;

namespace {

// Two workstations without an open form; the rooms the tests hold without
// a holder are abandoned for both.
const QDateTime kCommandTime = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(9, 30));
const LiveHolds kThisDesk{"WS01", {}, kCommandTime};
const LiveHolds kOtherDesk{"WS02", {}, kCommandTime};

struct CommandCase {
    const char *name;
    QString from;
    BoardCommand command;
    QString to;   // empty: refused
};

const char *commandName(BoardCommand c)
{
    switch (c) {
    case BoardCommand::ToBeingCleaned: return "ToBeingCleaned";
    case BoardCommand::ToRepair: return "ToRepair";
    case BoardCommand::ToClean: return "ToClean";
    }
    return "";
}

} // namespace

TEST(BoardStateCommand, MovesRoomsAsTheTabsOfferAndRefusesTheRest)
{
    const CommandCase cases[] = {
        {"clean to being cleaned", kClean, BoardCommand::ToBeingCleaned, kBeingCleaned},
        {"clean to repair", kClean, BoardCommand::ToRepair, kRepair},
        {"clean to clean", kClean, BoardCommand::ToClean, {}},
        {"repair to clean", kRepair, BoardCommand::ToClean, kClean},
        {"repair to being cleaned", kRepair, BoardCommand::ToBeingCleaned, kBeingCleaned},
        {"repair to repair", kRepair, BoardCommand::ToRepair, {}},
        {"being cleaned to repair", kBeingCleaned, BoardCommand::ToRepair, kRepair},
        // Cleaning a room is registered, never a bare state change.
        {"being cleaned to clean", kBeingCleaned, BoardCommand::ToClean, {}},
        {"being cleaned to being cleaned", kBeingCleaned, BoardCommand::ToBeingCleaned, {}},
        {"occupied to repair", kOccupied, BoardCommand::ToRepair, {}},
        {"occupied to clean", kOccupied, BoardCommand::ToClean, {}},
        {"occupied to being cleaned", kOccupied, BoardCommand::ToBeingCleaned, {}},
        {"held to repair", kHeld, BoardCommand::ToRepair, {}},
    };
    TestDatabase db;
    int n = 0;
    for (const CommandCase &c : cases) {
        const QString room = QString::number(801 + n++);
        AddRoom(db.session(), room, c.from);
        const BoardCommandResult result = RunBoardStateCommand(db.session(), room, c.from, c.command, kThisDesk);
        const QString expected = c.to.isEmpty() ? c.from : c.to;
        // A held room is released by the refresh that every command runs.
        const QString stored = c.from == kHeld ? kClean : expected;
        EXPECT_EQ(result.outcome, c.to.isEmpty() ? BoardCommandOutcome::Refused : BoardCommandOutcome::Changed)
            << c.name << " " << commandName(c.command);
        EXPECT_EQ(RoomStateOf(db.session(), room), stored) << c.name;
        EXPECT_EQ(result.counts, ReadRoomStateCounts(db.session())) << c.name;
    }
}

TEST(BoardStateCommand, ChangesNothingWhenAnotherWorkstationMovedTheRoomFirst)
{
    TestDatabase db;
    auto other = db.openSession();
    AddRoom(db.session(), "101", kClean);
    AddRoom(db.session(), "102", kClean);

    // 101 was checked in elsewhere while this board still showed it clean.
    SetRoomState(*other, "101", kOccupied);
    BoardCommandResult result = RunBoardStateCommand(db.session(), "101", kClean, BoardCommand::ToRepair, kThisDesk);
    EXPECT_EQ(result.outcome, BoardCommandOutcome::Stale);
    EXPECT_EQ(RoomStateOf(db.session(), "101"), kOccupied);
    EXPECT_EQ(result.counts.occupied, 1);
    EXPECT_EQ(result.counts.clean, 1);

    // Both boards show 102 clean; the second command finds it under repair.
    EXPECT_EQ(RunBoardStateCommand(*other, "102", kClean, BoardCommand::ToRepair, kOtherDesk).outcome,
              BoardCommandOutcome::Changed);
    result = RunBoardStateCommand(db.session(), "102", kClean, BoardCommand::ToBeingCleaned, kThisDesk);
    EXPECT_EQ(result.outcome, BoardCommandOutcome::Stale);
    EXPECT_EQ(RoomStateOf(db.session(), "102"), kRepair);
    EXPECT_EQ(result.counts.repair, 1);
    EXPECT_EQ(result.counts.beingCleaned, 0);
}

TEST(BoardStateCommand, StoresTheNewStatesPictureAndRefreshesWithoutARoom)
{
    TestDatabase db;
    AddRoom(db.session(), "201", kRepair);
    AddRoom(db.session(), "202", kHeld);
    const StatePictureSource pictures = [](const QString &state) { return ("png:" + state).toUtf8(); };

    EXPECT_EQ(RunBoardStateCommand(db.session(), "201", kRepair, BoardCommand::ToClean, kThisDesk, pictures).outcome,
              BoardCommandOutcome::Changed);
    EXPECT_EQ(db.session().scalar("SELECT \"客房状态图\" FROM \"kfztk\" WHERE \"客房号\" = '201'").toByteArray(),
              QByteArray("png:清洁"));

    // An empty tab only refreshes: the held room goes back to clean.
    const BoardCommandResult result =
        RunBoardStateCommand(db.session(), "", kRepair, BoardCommand::ToClean, kThisDesk, pictures);
    EXPECT_EQ(result.outcome, BoardCommandOutcome::NoRoom);
    EXPECT_EQ(RoomStateOf(db.session(), "202"), kClean);
    EXPECT_EQ(result.counts.clean, 2);
}

// Another desk holds a room below the ones this command locked and commits
// before the release: the release leaves that room alone, since writing it
// now would lock rooms out of order.
TEST(BoardStateCommand, ReleasesOnlyTheHeldRoomsItLocked)
{
    TestDatabase db;
    if (db.engine() == DbEngine::Sqlite)
        GTEST_SKIP() << "SQLite lets no other desk write while a command runs";
    AddRoom(db.session(), "101", kClean);
    AddRoom(db.session(), "102", kHeld);
    AddRoom(db.session(), "103", kClean);
    auto other = db.openSession();
    other->exec("SET lock_timeout = '5s'");
    QString otherError;
    // The new state's picture is made between the locks and the release.
    const StatePictureSource pictures = [&](const QString &state) {
        if (state == kRepair) {
            try {
                SetRoomState(*other, "101", kHeld);
            } catch (const DbError &e) {
                otherError = e.text();
            }
        }
        return QByteArray();
    };

    const BoardCommandResult result = RunBoardStateCommand(db.session(), "103", kClean, BoardCommand::ToRepair, kThisDesk,
                                                             pictures);
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(result.outcome, BoardCommandOutcome::Changed);
    EXPECT_EQ(RoomStateOf(db.session(), "102"), kClean);
    EXPECT_EQ(RoomStateOf(db.session(), "101"), kHeld);
    EXPECT_EQ(result.counts, (RoomStateCounts{0, 1, 1, 0}));
}

TEST(RecountRoomStates, WritesTheFourCountsInRowOrderAndSkipsOtherStates)
{
    TestDatabase db;
    const struct {
        QString state;
        int rooms;
    } rooms[] = {{kBeingCleaned, 2}, {kClean, 5}, {kRepair, 1}, {kOccupied, 3}, {kHeld, 2}, {"预订", 1}};
    int n = 0;
    for (const auto &r : rooms)
        for (int i = 0; i < r.rooms; ++i)
            AddRoom(db.session(), QString::number(300 + n++), r.state);
    db.session().exec("UPDATE \"kfztktj\" SET \"房间数\" = 99");

    const RoomStateCounts counts = RecountRoomStates(db.session());
    EXPECT_EQ(counts, (RoomStateCounts{2, 5, 1, 3}));
    const struct {
        int row;
        int rooms;
    } expected[] = {{1, 2}, {2, 5}, {3, 1}, {4, 3}};
    for (const auto &e : expected) {
        EXPECT_EQ(db.session().scalar("SELECT \"房间数\" FROM \"kfztktj\" WHERE \"序号\" = ?", {e.row}).toInt(), e.rooms)
            << "row " << e.row;
    }
    // Held rooms are missing from the pie until they are released.
    EXPECT_EQ(counts.beingCleaned + counts.clean + counts.repair + counts.occupied, 11);
}

// Desk B changed a room and recounts; before it commits, desk A changes
// another room and recounts too. Whichever writes the counts last must have
// counted after the other's change committed.
TEST(RecountRoomStates, TwoDesksRecountingAtOnceLeaveTheRealCounts)
{
    TestDatabase db;
    for (const char *room : {"101", "102", "103"})
        AddRoom(db.session(), room, kClean);
    RecountRoomStates(db.session());

    auto deskB = db.openSession();
    auto work = std::make_unique<UnitOfWork>(*deskB);
    SetRoomState(*deskB, "101", kRepair);
    RecountRoomStates(*deskB);   // holds the count rows until B commits

    const OtherDeskRun deskA = RunOtherDeskWhileHeld(
        db, work, [](DbSession &s) { RunBoardStateCommand(s, "102", kClean, BoardCommand::ToBeingCleaned, kOtherDesk); });
    ASSERT_TRUE(deskA.finished);
    EXPECT_TRUE(deskA.waited);
    EXPECT_EQ(deskA.error, "");
    EXPECT_EQ(ReadRoomStateCounts(db.session()), (RoomStateCounts{1, 1, 1, 0}));
}

namespace {

const QDateTime kNow = TextFormats::naiveDateTime(QDate(2026, 12, 17), QTime(9, 30, 0));

// A room in 开房中 with its holder and lease as written; null ones stay NULL.
void AddHeldRoom(DbSession &session, const QString &room, const QVariant &holder, const QDateTime &leaseEnd = {})
{
    AddRoom(session, room, kHeld);
    const QVariant none(QMetaType::fromType<QString>());
    session.exec("UPDATE \"kfztk\" SET \"开房占用\" = ?, \"开房占用期限\" = ? WHERE \"客房号\" = ?",
                 {holder.isNull() ? none : holder,
                  leaseEnd.isValid() ? QVariant(TextFormats::storedDateTime(leaseEnd)) : none, room});
}

QVariant HolderOf(DbSession &session, const QString &room)
{
    return session.scalar("SELECT \"开房占用\" FROM \"kfztk\" WHERE \"客房号\" = ?", {room});
}

QVariant LeaseOf(DbSession &session, const QString &room)
{
    return session.scalar("SELECT \"开房占用期限\" FROM \"kfztk\" WHERE \"客房号\" = ?", {room});
}

} // namespace

// The board of workstation WS01, whose form "TForm5#1" is open, frees the
// abandoned holds and nothing else, by refresh and by state command alike.
TEST(RoomHolds, TheBoardFreesOnlyAbandonedHolds)
{
    const LiveHolds live{"WS01", {RoomHolder("WS01", "TForm5#1")}, kNow};
    const struct {
        const char *name;
        QString room;
        QVariant holder;
        QDateTime leaseEnd;
        bool freed;
    } holds[] = {
        {"no holder recorded", "101", QVariant(), {}, true},
        {"an empty holder", "102", QString(""), kNow.addSecs(60), true},
        {"this workstation's open form, its lease ended", "103", RoomHolder("WS01", "TForm5#1"), kNow.addSecs(-600),
         false},
        {"this workstation's closed form, its lease runs", "104", RoomHolder("WS01", "TForm5#2"), kNow.addSecs(60),
         true},
        {"another workstation's form, its lease runs", "105", RoomHolder("WS02", "TForm5#1"), kNow.addSecs(60), false},
        {"another workstation's form, its lease ends now", "106", RoomHolder("WS02", "TForm5#2"), kNow, false},
        {"another workstation's form, its lease ended a second ago", "107", RoomHolder("WS03", "TForm5"),
         kNow.addSecs(-1), true},
        {"another workstation's form without a lease", "108", RoomHolder("WS03", "TForm13"), {}, true},
        {"a workstation whose name starts alike", "109", RoomHolder("WS011", "TForm5#2"), kNow.addSecs(60), false},
        {"a lease one renewal ahead", "110", RoomHolder("WS02", "TForm5#3"), HoldLeaseEnd(kNow), false},
        {"a lease further ahead by more than another lease (another clock)", "111", RoomHolder("WS02", "TForm5#4"),
         HoldLeaseEnd(kNow).addSecs(kHoldLeaseSeconds + 1), true},
        // The board read its clock, then that desk took the room: a
        // second later by the server's clock.
        {"a hold taken after the board read its clock", "112", RoomHolder("WS02", "TForm5#5"),
         HoldLeaseEnd(kNow.addSecs(1)), false},
    };
    const struct {
        const char *name;
        std::function<RoomStateCounts(DbSession &)> run;
        RoomStateCounts others;   // the counts of the rooms besides the held ones
    } ways[] = {
        {"RefreshRoomBoard", [&](DbSession &s) { return RefreshRoomBoard(s, live); }, {0, 1, 0, 0}},
        {"a state command",
         [&](DbSession &s) { return RunBoardStateCommand(s, "901", kClean, BoardCommand::ToRepair, live).counts; },
         {0, 0, 1, 0}},
        {"a command with no room",
         [&](DbSession &s) { return RunBoardStateCommand(s, "", kClean, BoardCommand::ToRepair, live).counts; },
         {0, 1, 0, 0}},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        TestDatabase db;
        AddRoom(db.session(), "901", kClean);
        QStringList abandoned;
        for (const auto &h : holds) {
            AddHeldRoom(db.session(), h.room, h.holder, h.leaseEnd);
            if (h.freed)
                abandoned << h.room;
        }
        EXPECT_EQ(RoomsOf(ReadAbandonedHolds(db.session(), live)), abandoned);

        RoomStateCounts expected = way.others;
        expected.clean += int(abandoned.size());
        EXPECT_EQ(way.run(db.session()), expected);
        for (const auto &h : holds) {
            SCOPED_TRACE(h.name);
            EXPECT_EQ(RoomStateOf(db.session(), h.room), h.freed ? kClean : kHeld);
            if (h.freed) {
                EXPECT_TRUE(HolderOf(db.session(), h.room).isNull());
                EXPECT_TRUE(LeaseOf(db.session(), h.room).isNull());
            } else {
                EXPECT_EQ(HolderOf(db.session(), h.room), h.holder);
            }
        }
        EXPECT_EQ(ReadRoomStateCounts(db.session()), expected);
        EXPECT_EQ(RoomsOf(ReadAbandonedHolds(db.session(), live)), QStringList());
    }
}

// Desk A's check-in form holds two rooms; desk B refreshes its board and
// runs commands as the clock moves. While A renews, its holds stay; once A
// stops (it crashed), B frees them after the lease, not before, and the
// rooms can be taken again.
TEST(RoomHolds, AnotherDeskFreesTheHoldsOfADeskThatStoppedRenewingOnceTheLeaseRanOut)
{
    TestDatabase db;
    auto deskB = db.openSession();
    for (const char *room : {"101", "102", "103", "104"})
        AddRoom(db.session(), room, kClean);
    FixedClock clock(kNow);
    const QString form = RoomHolder("WS01", "TForm5");
    ASSERT_TRUE(HoldRoom(db.session(), "101", form, HoldLeaseEnd(clock.now())));
    ASSERT_TRUE(HoldRoom(db.session(), "102", form, HoldLeaseEnd(clock.now())));
    ASSERT_TRUE(HoldRoom(*deskB, "104", RoomHolder("WS02", "TForm13"), HoldLeaseEnd(clock.now())));
    const auto refreshOnB = [&] { return RefreshRoomBoard(*deskB, {"WS02", {RoomHolder("WS02", "TForm13")}, clock.now()}); };

    EXPECT_EQ(refreshOnB(), (RoomStateCounts{0, 1, 0, 0}));
    // A renews twice, each time before its lease ends; only its own rooms move.
    for (int renewal = 0; renewal < 2; ++renewal) {
        clock.advanceSeconds(kHoldLeaseSeconds - 5);
        EXPECT_EQ(RenewHolds(db.session(), {form}, HoldLeaseEnd(clock.now())), 2);
        clock.advanceSeconds(10);
        EXPECT_EQ(refreshOnB(), (RoomStateCounts{0, 1, 0, 0}));
        EXPECT_EQ(RunBoardStateCommand(*deskB, "", kClean, BoardCommand::ToRepair,
                                       {"WS02", {RoomHolder("WS02", "TForm13")}, clock.now()})
                      .counts,
                  (RoomStateCounts{0, 1, 0, 0}));
        EXPECT_EQ(RoomsHeldBy(*deskB, form), QStringList({"101", "102"}));
    }
    EXPECT_EQ(RoomsHeldBy(*deskB, RoomHolder("WS02", "TForm13")), QStringList({"104"}));

    // A stops renewing: its last lease ends 5 s after the last refresh.
    clock.advanceSeconds(kHoldLeaseSeconds - 10);
    EXPECT_EQ(refreshOnB(), (RoomStateCounts{0, 1, 0, 0}));
    EXPECT_EQ(RoomsHeldBy(*deskB, form), QStringList({"101", "102"}));
    clock.advanceSeconds(1);
    EXPECT_EQ(refreshOnB(), (RoomStateCounts{0, 3, 0, 0}));
    EXPECT_EQ(RoomsHeldBy(*deskB, form), QStringList());
    EXPECT_TRUE(HolderOf(*deskB, "101").isNull());
    EXPECT_TRUE(LeaseOf(*deskB, "101").isNull());
    // B's own open form keeps its hold, renewed or not: B knows the form is open.
    EXPECT_EQ(RoomStateOf(*deskB, "104"), kHeld);
    // A restarted late renews nothing; the rooms are free for anyone.
    EXPECT_EQ(RenewHolds(db.session(), {form}, HoldLeaseEnd(clock.now())), 0);
    EXPECT_TRUE(HoldRoom(*deskB, "101", RoomHolder("WS02", "TForm13"), HoldLeaseEnd(clock.now())));
}

// Between the read of the abandoned holds and their lock, a room may be
// freed and taken again, renewed or checked in: the release reads the
// locked rooms again and frees only a hold that is still abandoned.
TEST(RoomHolds, TheReleaseLeavesARoomChangedSinceTheRead)
{
    const LiveHolds live{"WS01", {}, kNow};
    const QDateTime ended = kNow.addSecs(-1);
    const struct {
        const char *name;
        QString room;
        QVariant holder;
        QDateTime leaseEnd;
        std::function<void(DbSession &)> meanwhile;
        QString state;
    } cases[] = {
        {"unchanged", "101", QVariant(), {}, [](DbSession &) {}, kClean},
        {"freed and taken by another workstation's form", "102", QVariant(), {},
         [](DbSession &s) {
             SetRoomState(s, "102", kClean);
             HoldRoom(s, "102", RoomHolder("WS02", "TForm5"), HoldLeaseEnd(kNow));
         },
         kHeld},
        {"renewed by its desk", "103", RoomHolder("WS03", "TForm5"), ended,
         [](DbSession &s) { RenewHolds(s, {RoomHolder("WS03", "TForm5")}, HoldLeaseEnd(kNow)); }, kHeld},
        {"checked in", "104", QVariant(), {}, [](DbSession &s) { SetRoomState(s, "104", kOccupied); }, kOccupied},
    };
    TestDatabase db;
    auto other = db.openSession();
    for (const auto &c : cases)
        AddHeldRoom(db.session(), c.room, c.holder, c.leaseEnd);
    const QStringList read = RoomsOf(ReadAbandonedHolds(db.session(), live));
    ASSERT_EQ(read, QStringList({"101", "102", "103", "104"}));
    for (const auto &c : cases)
        c.meanwhile(*other);

    UnitOfWork work(db.session());
    LockOrder(db.session()).rooms(read);
    EXPECT_EQ(ReleaseAbandonedHolds(db.session(), read, live), 1);
    work.commit();
    for (const auto &c : cases)
        EXPECT_EQ(RoomStateOf(db.session(), c.room), c.state) << c.name;
    EXPECT_EQ(HolderOf(db.session(), "102").toString(), RoomHolder("WS02", "TForm5"));
    EXPECT_EQ(HolderOf(db.session(), "103").toString(), RoomHolder("WS03", "TForm5"));
}

TEST(LongDistanceLine, OpensAndClosesOnlyOccupiedRooms)
{
    TestDatabase db;
    AddRoom(db.session(), "101", kOccupied);
    AddRoom(db.session(), "102", kClean);
    auto line = [&](const QString &room) {
        return db.session().scalar("SELECT \"长途开通\" FROM \"kfztk\" WHERE \"客房号\" = ?", {room}).toString();
    };
    EXPECT_EQ(line("101"), "否");
    EXPECT_TRUE(SetLongDistanceLine(db.session(), "101", true));
    EXPECT_EQ(line("101"), "是");
    EXPECT_TRUE(SetLongDistanceLine(db.session(), "101", false));
    EXPECT_EQ(line("101"), "否");
    EXPECT_FALSE(SetLongDistanceLine(db.session(), "102", true));
    EXPECT_EQ(line("102"), "否");
    EXPECT_FALSE(SetLongDistanceLine(db.session(), "", true));
}

TEST(BoardShowSteps, ClearsOccupancyFromTodayOnAndLeavesTheShortfallFlagsToTheRecompute)
{
    const struct {
        int today;
        int firstCleared;
    } cases[] = {{17, 17}, {1, 1}, {31, 31}};
    for (const auto &c : cases) {
        TestDatabase db;
        db.session().exec("UPDATE \"yzytj\" SET \"占用房间数\" = 5");
        AddRoom(db.session(), "101", kOccupied);
        db.session().exec("UPDATE \"kfztk\" SET \"费用不足\" = '是'");

        FixedClock clock(QDateTime(QDate(2026, 12, c.today), QTime(0, 0, 1)));
        PrepareBoardAfterLogin(db.session(), clock);
        const RoomBoardSnapshot board = LoadRoomBoard(db.session(), "2026-12");
        for (int day = 1; day <= 31; ++day)
            EXPECT_EQ(board.occupancy[day - 1], day < c.firstCleared ? 5 : 0) << "today " << c.today << " day " << day;
        EXPECT_EQ(board.rooms.front().shortfall, "是");
    }
}

TEST(RoomBoardSnapshot, SortsRoomsAndKeepsOnlyValidReservationsAndTheChosenMonth)
{
    TestDatabase db;
    for (const char *room : {"305", "1001", "101", "201"})
        AddRoom(db.session(), room, kClean);
    db.session().exec("INSERT INTO \"ydk\" (\"预订单号\", \"预订人姓名\", \"预订有效否\") VALUES (1, '王五', '是'), (2, '赵六', '否')");
    db.session().exec("INSERT INTO \"ydfxk\" (\"预订单号\", \"房型\", \"数量\", \"单价\") VALUES (1, '标准间', 2, 158.5)");
    db.session().exec("INSERT INTO \"fjsyb\" (\"房间号\", \"年月\", \"3\") VALUES ('201', '2026-12', 1), ('101', '2026-12', 1), "
                      "('101', '2026-11', 1)");

    const RoomBoardSnapshot board = LoadRoomBoard(db.session(), "2026-12");
    QStringList numbers;
    for (const BoardRoom &r : board.rooms)
        numbers << r.number;
    // Room numbers are text: they sort as text, as the board always did.
    EXPECT_EQ(numbers, QStringList({"1001", "101", "201", "305"}));
    ASSERT_EQ(board.reservations.size(), 1u);
    EXPECT_EQ(board.reservations.front().name, "王五");
    ASSERT_EQ(board.reservedTypes.size(), 1u);
    EXPECT_EQ(board.reservedTypes.front().price, *Amount::parse("158.5"));
    ASSERT_EQ(board.calendar.size(), 2u);
    EXPECT_EQ(board.calendar[0].room, "101");
    EXPECT_EQ(board.calendar[0].days[2], 1);
    EXPECT_EQ(board.calendar[0].days[3], 0);
}
