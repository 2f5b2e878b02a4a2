/*
 * Calls ChangeRoom directly on a test database and compares the tables it should write, and those
 * it should leave alone, before and after. The usual path is a check-in through the real hold and
 * confirm calls, an optional disturbance of the data, the change, and then a look at room states,
 * the stay, its history row, the change log and the goods and damage lines. Cases that must fail
 * compare a snapshot of the tables to show that nothing was kept. Table-driven tests build a new
 * database for each case, so their cases do not depend on one another.
 */
#include "frontdesk/inhouse/room_change.h"

#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlQuery>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Date and time are written without leading zeros, and together with order and room they identify
// a stay. The lookups in these tests need exactly this text.
const CashStamp kCheckInStamp{"2026-3-5", "9:05:07", "前台甲"};
// The operator's name has nine characters on purpose, one more than the records store, so that the
// shortening to eight is visible.
const CashStamp kStamp{"2026-3-6", "14:20:00", "换房操作员甲乙丙丁"};
const QString kDesk = RoomHolder("WS01", "TForm5");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));

// Holds the database and the helpers that set up stays and read rows back. SetUp gives each test a
// new database, and tests with several cases ask for another one per case.
class RoomChange : public ::testing::Test {
public:
    void SetUp() override { freshDatabase(); }

    // Rooms 101..106: 101..103 标准间, 104..106 豪华间.
    void freshDatabase()
    {
        // The old database is destroyed before the next is created. Assigning alone would build
        // the new one while the old still existed.
        db.reset();
        db = std::make_unique<TestDatabase>();
        // The two room types have different day prices, so a move from 101 to 105 shows whether
        // type and price were taken from the right place.
        for (int n = 101; n <= 106; ++n)
            AddRow(db->session(), "kfztk",
                   {{"客房号", QString::number(n)}, {"房间类型", n <= 103 ? "标准间" : "豪华间"},
                    {"客房状态", RoomState::kClean}, {"房间单价", n <= 103 ? "120" : "280"}, {"钟点房价", "40"}});
        AddRow(db->session(), "kfspk", {{"商品名称", "矿泉水"}, {"价格", "3.5"}, {"数量", 50}, {"所属部门", "客房部"}});
    }

    // Checks one guest into `rooms` (daily, 开房价 150) and returns the order.
    qint64 checkIn(const QStringList &rooms, const QString &billing = StayValue::kDaily)
    {
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.remark = "靠窗";
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(500);
        // The type passed is 标准间 for any room, even 105, so a stay that shows 豪华间 after a change
        // got it from the change and not from the check-in.
        for (const QString &room : rooms) {
            // Each room is held before the confirmation, under the same holder that confirms.
            EXPECT_TRUE(HoldRoom(db->session(), room, kDesk, kLease)) << room.toStdString();
            in.rooms.push_back({room, "标准间", Amount::fromInt(150), billing == StayValue::kHourly, 2});
        }
        const CheckInResult result = ConfirmCheckIn(db->session(), in, kDesk, kCheckInStamp);
        EXPECT_TRUE(result.confirmed) << result.message.toStdString();
        return result.order;
    }

    // The stay of the order checked in at kCheckInStamp, in `room`.
    static StayKey stayOf(qint64 order, const QString &room)
    {
        return {order, room, kCheckInStamp.date, kCheckInStamp.time};
    }

    // The default price of 260 differs both from the 150 agreed at check-in and from the 280 in
    // the room table, so a stored 260 can only be the price passed in.
    RoomChangeInput change(qint64 order, const QString &from, const QString &to, int price = 260,
                           bool toCleaning = false)
    {
        return {order, from, to, Amount::fromInt(price), toCleaning};
    }

    QString roomState(const QString &room)
    {
        return db->session().scalar("SELECT \"客房状态\" FROM kfztk WHERE \"客房号\" = ?", {room}).toString();
    }

    // Table and condition are pasted into the statement, so they must be fixed text from the
    // tests; changing values go through the bound list.
    int count(const QString &table, const QString &where = "1 = 1", const QVariantList &values = {})
    {
        return db->session().scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
    }

    // One row's columns as text, joined by '|'.
    QString row(const QString &table, const QStringList &columns, const QString &where, const QVariantList &values)
    {
        QStringList quoted;
        for (const QString &c : columns)
            quoted << QString("\"%1\"").arg(c);
        QSqlQuery q = db->session().exec(
            QString("SELECT %1 FROM %2 WHERE %3").arg(quoted.join(", "), table, where), values);
        // Only the first matching row is read, so the condition should pick out one row. The
        // marker keeps a missing row apart from one whose columns are empty.
        if (!db->session().next(q))
            return "<none>";
        QStringList texts;
        // Numbers in the general format, whatever the engine gives back.
        for (int i = 0; i < columns.size(); ++i) {
            // Text that parses as an amount is rewritten, so 260 and 260.00 both give "260"; other
            // text, such as a room type or a date, is kept as it is.
            const QString text = q.value(i).toString();
            const std::optional<Amount> number = Amount::parse(text);
            texts << (number ? number->toGeneralText() : text);
        }
        return texts.join('|');
    }

    // The tables a room change could touch, plus the order and cash tables, as text by table name.
    // Two snapshots are equal only if these rows are the same, which is how the failing cases show
    // that no partial write remained.
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const QString &t : QStringList{"kfztk", "krrzk", "rzjl", "zzkrk", "hflsk", "splsk", "shlsk", "dqxjk"})
            rows[t] = TableRowsAsText(db->session(), t);
        return rows;
    }

    // Held by pointer so that it can be replaced in the middle of a test.
    std::unique_ptr<TestDatabase> db;
};

// Checks a successful change in every table it concerns. The old room ends clean or waiting for
// cleaning as the caller chose, and the third case moves into a room that the same order has
// already used and settled.
TEST_F(RoomChange, MovesTheStayAndLeavesTheOldRoomAsChosen)
{
    // 105 checked in with 101 and settled on its own: its closed history row
    // shares order, room and check-in time with the moved one.
    const auto settle105 = [](RoomChange &t, qint64 order) {
        DbSession &s = t.db->session();
        // Settling is imitated in three steps: the history row gets a check-out time, the stay
        // leaves the house, and the room becomes clean so that the change can take it.
        s.exec("UPDATE rzjl SET \"退房时间\" = ? WHERE \"业务单编号\" = ? AND \"所开房间号\" = '105'",
               {SqlValue::toDatabase(ColumnType::DateTime, QDateTime(QDate(2026, 3, 6), QTime(8, 0)), t.db->engine()),
                order});
        s.exec("DELETE FROM krrzk WHERE \"所开房间号\" = '105'");
        s.exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = '105'", {RoomState::kClean});
    };
    struct Case {
        const char *name;
        bool toCleaning;
        QString oldRoomState;
        QStringList checkedIn;
        std::function<void(RoomChange &, qint64 order)> arrange;
    };
    const std::vector<Case> cases = {
        {"清洁房", false, RoomState::kClean, {"101"}, {}},
        {"清扫房", true, RoomState::kBeingCleaned, {"101"}, {}},
        {"into a room the order settled before", false, RoomState::kClean, {"101", "105"}, settle105},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn(c.checkedIn);
        // Two cases have no arrangement, and calling an empty std::function would throw.
        if (c.arrange)
            c.arrange(*this, order);
        // Taken after the arrangement, so the later comparison shows the effect of the change
        // alone.
        const auto ordersBefore = TableRowsAsText(db->session(), "zzkrk");
        const auto ledgerBefore = TableRowsAsText(db->session(), "dqxjk");

        EXPECT_EQ(ChangeRoom(db->session(), change(order, "101", "105", 260, c.toCleaning), kStamp).outcome,
                  RoomChangeOutcome::Changed);

        EXPECT_EQ(roomState("101"), c.oldRoomState);
        EXPECT_EQ(roomState("105"), RoomState::kOccupied);
        const QStringList stayColumns = {"所开房间号", "房间类型", "开房价", "开房备注", "开房操作员",
                                         "开房日期", "开房时间", "预收款", "计费方式"};
        // The operator as records store it: its first eight characters.
        const QString moved = "105|豪华间|260|靠窗  (换房)|换房操作员甲乙丙|2026-3-5|9:05:07|500|天";
        // The order's first history row is the stay of 101.
        const QString stayRow = "\"业务单编号\" = ? AND \"ID\" = (SELECT MIN(\"ID\") FROM rzjl)";
        EXPECT_EQ(row("krrzk", stayColumns, "\"业务单编号\" = ?", {order}), moved);
        EXPECT_EQ(row("rzjl", stayColumns, stayRow, {order}), moved);
        // The print position set at check-in survives the move.
        EXPECT_EQ(row("rzjl", {"打印位置"}, stayRow, {order}), "1");
        // The history row is moved, not copied: there are still as many rows as rooms checked in.
        EXPECT_EQ(count("rzjl"), int(c.checkedIn.size()));
        // The log keeps both sides of the change, 101 at 150 and 105 at 260, with the date and
        // time of the change instead of those of the check-in.
        EXPECT_EQ(row("hflsk",
                      {"业务单编号", "客人姓名", "原房间号", "现房间号", "原房间价", "现房间价", "计费方式",
                       "换房日期", "换房时间", "操作员"},
                      "1 = 1", {}),
                  QString("%1|王五|101|105|150|260|天|2026-3-6|14:20:00|换房操作员甲乙丙").arg(order));
        // Neither the order row nor the cash is touched.
        EXPECT_EQ(TableRowsAsText(db->session(), "zzkrk"), ordersBefore);
        EXPECT_EQ(TableRowsAsText(db->session(), "dqxjk"), ledgerBefore);
    }
}

// An earlier version left the order's first stay of 101 open; the order
// took 101 again at 12:00. The change moves the row of the stay in house.
TEST_F(RoomChange, ARowAnEarlierVersionLeftOpenStaysInItsRoom)
{
    const qint64 order = checkIn({"101"});
    DbSession &s = db->session();
    // The stay in house now begins at 12:00, while the first history row still says 9:05:07. Both
    // history rows are open and share order and room, so the check-in time is what tells them
    // apart.
    s.exec("UPDATE krrzk SET \"开房时间\" = '12:00:00'");
    AddRow(s, "rzjl", {{"业务单编号", order}, {"所开房间号", "101"}, {"开房日期", kCheckInStamp.date},
                       {"开房时间", "12:00:00"}, {"打印位置", 2}});

    ASSERT_EQ(ChangeRoom(s, change(order, "101", "105"), kStamp).outcome, RoomChangeOutcome::Changed);

    // In ID order the older row comes first: it has to stay in 101 while the 12:00 row goes to
    // 105.
    QSqlQuery q = s.exec("SELECT \"开房时间\", \"所开房间号\" FROM rzjl ORDER BY \"ID\"");
    QStringList rows;
    while (s.next(q))
        rows << q.value(0).toString() + " " + q.value(1).toString();
    EXPECT_EQ(rows, QStringList({"9:05:07 101", "12:00:00 105"}));
}

// The second change starts from the room the first one led to, so it works only if the first left
// the stay and its history row in a consistent state.
TEST_F(RoomChange, TwoChangesInARowLeaveOneStayInTheLastRoom)
{
    const qint64 order = checkIn({"101"});
    ASSERT_EQ(ChangeRoom(db->session(), change(order, "101", "102", 130), kStamp).outcome, RoomChangeOutcome::Changed);
    ASSERT_EQ(ChangeRoom(db->session(), change(order, "102", "104", 300), kStamp).outcome, RoomChangeOutcome::Changed);

    EXPECT_EQ(count("krrzk"), 1);
    EXPECT_EQ(count("rzjl"), 1);
    // Each change appends its mark to the remark, so two changes leave it twice behind the
    // original text.
    EXPECT_EQ(row("krrzk", {"所开房间号", "开房备注"}, "1 = 1", {}), "104|靠窗  (换房)  (换房)");
    EXPECT_EQ(row("rzjl", {"所开房间号", "开房备注"}, "1 = 1", {}), "104|靠窗  (换房)  (换房)");
    QSqlQuery q = db->session().exec(
        "SELECT \"原房间号\", \"现房间号\", \"原房间价\", \"现房间价\" FROM hflsk ORDER BY \"ID\"");
    QStringList log;
    while (db->session().next(q))
        log << QString("%1>%2 %3>%4").arg(q.value(0).toString(), q.value(1).toString(),
                                           Amount::fromVariant(q.value(2)).toGeneralText(),
                                           Amount::fromVariant(q.value(3)).toGeneralText());
    // The old price of the second entry is 130, the one set by the first change and not the 150 of
    // the check-in.
    EXPECT_EQ(log, QStringList({"101>102 150>130", "102>104 130>300"}));
    EXPECT_EQ(roomState("101"), RoomState::kClean);
    EXPECT_EQ(roomState("102"), RoomState::kClean);
    EXPECT_EQ(roomState("104"), RoomState::kOccupied);
}

// Covers refusals found from the data and statements that fail halfway. In each case the tables
// must be exactly as they were before the call.
TEST_F(RoomChange, WritesNothingWhenTheChangeCannotHold)
{
    struct Case {
        const char *name;
        std::function<void(RoomChange &, qint64 order)> arrange;
        RoomChangeOutcome outcome;
    };
    // NoOpenStay is the answer when the history has no open row for the stay. A stay that is
    // missing from the house while its history row is open gives Failed, like a new room that is
    // not free or a statement that breaks.
    const std::vector<Case> cases = {
        {"history row closed",
         [](RoomChange &t, qint64 order) {
             t.db->session().exec("UPDATE rzjl SET \"退房时间\" = ? WHERE \"业务单编号\" = ?",
                                  {SqlValue::toDatabase(ColumnType::DateTime, QDateTime(QDate(2026, 3, 6), QTime(8, 0)),
                                                         t.db->engine()),
                                   order});
         },
         RoomChangeOutcome::NoOpenStay},
        {"no history row", [](RoomChange &t, qint64) { t.db->session().exec("DELETE FROM rzjl"); },
         RoomChangeOutcome::NoOpenStay},
        {"new room taken by a guest",
         [](RoomChange &t, qint64) {
             // The new room must be clean at the moment of the change; a room that is occupied,
             // held or being cleaned is turned down alike.
             t.db->session().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = '105'", {RoomState::kOccupied});
         },
         RoomChangeOutcome::Failed},
        {"new room held by a check-in", [](RoomChange &t, qint64) { ASSERT_TRUE(HoldRoom(t.db->session(), "105", kDesk, kLease)); },
         RoomChangeOutcome::Failed},
        {"new room being cleaned",
         [](RoomChange &t, qint64) {
             t.db->session().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = '105'",
                                  {RoomState::kBeingCleaned});
         },
         RoomChangeOutcome::Failed},
        {"stay checked out meanwhile", [](RoomChange &t, qint64) { t.db->session().exec("DELETE FROM krrzk"); },
         RoomChangeOutcome::Failed},
        {"log row fails", [](RoomChange &t, qint64) { FailEvery(*t.db, "hflsk", "INSERT"); },
         RoomChangeOutcome::Failed},
        {"goods line fails to move", [](RoomChange &t, qint64) { FailEvery(*t.db, "splsk", "UPDATE"); },
         RoomChangeOutcome::Failed},
        {"history row fails", [](RoomChange &t, qint64) { FailEvery(*t.db, "rzjl", "UPDATE"); },
         RoomChangeOutcome::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn({"101"});
        // These lines give the change something to carry along, so the case in which updates of
        // splsk fail has an update to hit. The calls return an error text, and an empty result
        // means the line was added.
        ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "101"), 1, Amount::fromInt(4), 2));
        ASSERT_FALSE(AddDamageLine(db->session(), stayOf(order, "101"), "台灯损坏", 30, 1));
        c.arrange(*this, order);
        // The snapshot follows the arrangement, so the disturbance itself does not count as a
        // difference.
        const auto before = snapshot();

        const RoomChangeResult result = ChangeRoom(db->session(), change(order, "101", "105"), kStamp);
        EXPECT_EQ(result.outcome, c.outcome);
        // Each of the two outcomes has its own message, and the caller shows the user that text.
        EXPECT_EQ(result.message, c.outcome == RoomChangeOutcome::NoOpenStay ? RoomChangeMessage::kNoOpenStay
                                                                            : RoomChangeMessage::kFailed);
        EXPECT_EQ(snapshot(), before);
    }
}

// Both limits belong to the accepted range: 0 and 99999999.99 are written, while -1 and 100000000,
// one fen more than the largest amount, are refused with their own messages.
TEST_F(RoomChange, TheNewPriceIsRefusedBelowZeroAndBeyondTheLargestAmount)
{
    struct Case {
        const char *name;
        const char *price;
        QString message;   // empty: changed
    };
    const Case cases[] = {
        {"-180", "-180", "新换房间房价不能为负数!"},
        {"-1", "-1", "新换房间房价不能为负数!"},
        {"0: a free room", "0", {}},
        {"the largest amount", "99999999.99", {}},
        {"one fen beyond", "100000000", "新换房间房价不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn({"101"});
        const auto before = snapshot();
        RoomChangeInput in = change(order, "101", "105");
        // Set from text because the helper takes whole numbers only, which cannot express
        // 99999999.99.
        in.newPrice = *Amount::parse(c.price);

        const RoomChangeResult result = ChangeRoom(db->session(), in, kStamp);

        // An empty message marks an accepted price; the stored value is compared and the checks
        // for a refusal are skipped.
        if (c.message.isEmpty()) {
            EXPECT_EQ(result.outcome, RoomChangeOutcome::Changed);
            EXPECT_EQ(row("krrzk", {"所开房间号", "开房价"}, "1 = 1", {}), QString("105|") + c.price);
            continue;
        }
        EXPECT_EQ(result.outcome, RoomChangeOutcome::Refused);
        EXPECT_EQ(result.message, c.message);
        // A refused price must leave no trace, neither in the rooms nor in the log.
        EXPECT_EQ(snapshot(), before);
    }
}

// Goods and damage lines belong to one stay, identified by order, room and check-in time. A change
// has to take those of the moved stay along and leave the rest of the order alone.
TEST_F(RoomChange, UnbilledLinesFollowTheStayToTheNewRoom)
{
    const qint64 order = checkIn({"101", "102"});
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "101"), 1, *Amount::parse("3.5"), 2));
    ASSERT_FALSE(AddDamageLine(db->session(), stayOf(order, "101"), "台灯损坏", 30, 1));
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "102"), 1, *Amount::parse("3.5"), 1));
    ASSERT_FALSE(AddDamageLine(db->session(), stayOf(order, "102"), "毛巾丢失", 10, 2));
    // A line of another stay of the order in 101 (one that began earlier)
    // is not this stay's and stays where it is.
    for (const QString table : {"splsk", "shlsk"})
        AddRow(db->session(), table, {{"业务单编号", order}, {"房间号", "101"}, {"开房日期", "2026-3-4"},
                                      {"开房时间", "10:00:00"}, {"合计", 9}});

    ASSERT_EQ(ChangeRoom(db->session(), change(order, "101", "105"), kStamp).outcome, RoomChangeOutcome::Changed);

    // Nothing is left under the old key, yet one line per table still names room 101: that of the
    // earlier stay.
    EXPECT_TRUE(GoodsLinesOf(db->session(), stayOf(order, "101")).empty());
    EXPECT_TRUE(DamageLinesOf(db->session(), stayOf(order, "101")).empty());
    EXPECT_EQ(count("splsk", "\"房间号\" = '101'"), 1);
    EXPECT_EQ(count("shlsk", "\"房间号\" = '101'"), 1);
    // Two pieces at 3.5 make 7, and one damage of 30 makes 30. The 9 of the earlier stay would
    // show here if it had moved.
    EXPECT_EQ(GoodsTotal(db->session(), stayOf(order, "105")), Amount::fromInt(7));
    EXPECT_EQ(DamageTotal(db->session(), stayOf(order, "105")), 30);
    // The order's other room keeps its own lines.
    EXPECT_EQ(GoodsTotal(db->session(), stayOf(order, "102")), *Amount::parse("3.5"));
    // Two towels at 10 each make 20, unchanged by the move of the other room.
    EXPECT_EQ(DamageTotal(db->session(), stayOf(order, "102")), 20);
    // New lines can be noted for the stay in its new room.
    EXPECT_FALSE(AddGoodsLine(db->session(), stayOf(order, "105"), 1, Amount::fromInt(4), 1));
    // Under its old room the stay is no longer in house, so the line is turned down with that
    // message.
    EXPECT_EQ(AddGoodsLine(db->session(), stayOf(order, "101"), 1, Amount::fromInt(4), 1),
              std::optional<QString>(StayLineMessages::kNotInHouse));
}

// Two orders compete for room 105 at the same time. Which desk wins is left open; the test
// requires that exactly one does.
TEST_F(RoomChange, TwoDesksChangingIntoOneCleanRoomOneWins)
{
    const qint64 first = checkIn({"101"});
    const qint64 second = checkIn({"102"});
    std::array<RoomChangeOutcome, 2> outcomes{};
    // Each desk works through its own session and writes its own slot of the array, so the two do
    // not share a result.
    const auto errors = RunTwoDesksAtOnce(*db, [&](int desk, DbSession &session) {
        outcomes[size_t(desk)] = (desk == 0 ? ChangeRoom(session, change(first, "101", "105"), kStamp)
                                            : ChangeRoom(session, change(second, "102", "105"), kStamp))
                                     .outcome;
    });
    // The desk that loses must get an ordinary outcome and not an error from the database.
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(int(outcomes[0] == RoomChangeOutcome::Changed) + int(outcomes[1] == RoomChangeOutcome::Changed), 1);
    // One stay in 105 and one log row: the losing desk has written neither.
    EXPECT_EQ(count("krrzk", "\"所开房间号\" = '105'"), 1);
    EXPECT_EQ(count("hflsk"), 1);
    EXPECT_EQ(roomState("105"), RoomState::kOccupied);
}

// Needs no database: the price is worked out from the billing mode and the room's two prices
// alone. These differ, 280 by day and 40 by the hour, so a mix-up would show.
TEST(RoomChangePrice, FollowsTheStaysBillingMode)
{
    const CleanRoom room{"105", "豪华间", "k105", Amount::fromInt(280), Amount::fromInt(40)};
    struct Case {
        const char *name;
        QString billing;
        Amount price;
    };
    const Case cases[] = {
        {"daily stay: day price", StayValue::kDaily, Amount::fromInt(280)},
        {"hourly stay: hourly price", StayValue::kHourly, Amount::fromInt(40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProposedChangePrice(c.billing, room), c.price);
    }
}

} // namespace
