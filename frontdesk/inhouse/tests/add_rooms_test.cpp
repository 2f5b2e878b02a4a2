/*
 * Adds rooms to an existing order through AddRoomsToOrder and compares the database before and
 * after. The starting order has five rooms in rzjl but only three in krrzk, so a count taken from
 * the wrong table shows. Rooms are first held for a desk and then passed on with that same holder;
 * the snapshot is taken after the hold, so a refusal must leave the holds in place too. Accepted
 * additions may change only kfztk, krrzk and rzjl. Tests that loop over cases either rebuild the
 * database for each one or depend on the order of their cases.
 */
#include "frontdesk/inhouse/add_rooms.h"

#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlQuery>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Date, time and operator all differ from kStamp, so an added room that took its stamp from the
// first check-in would be noticed.
const CashStamp kCheckInStamp{"2026-3-1", "14:00:00", "早班操作员"};
// The operator name has nine characters and the rows are expected to keep the first eight. The
// hour 9 has no leading zero and must be stored that way.
const CashStamp kStamp{"2026-3-5", "9:05:07", "前台操作员甲乙丙丁"};
const QString kDesk = RoomHolder("WS01", "TForm13");
const QString kOtherDesk = RoomHolder("WS02", "TForm13");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
// 101 to 105 go to the order in the fixture, 106 to 108 are left for adding, and 109 serves the
// second order in the two-desk test.
const QStringList kAllRooms = {"101", "102", "103", "104", "105", "106", "107", "108", "109"};
// The picture is just the state's text in UTF-8, so a test can compare the stored bytes with a
// readable word.
const StatePictureSource kPictures = [](const QString &state) { return state.toUtf8(); };

// The columns an added room takes from its order.
const QStringList kOrderColumns = {"业务单编号", "客人姓名", "证件类型", "证件号码", "性别", "国籍", "性质",
                                   "付款方式",   "预收款",   "签单单位", "开户银行", "信用卡号", "支票账号",
                                   "地址",       "会员卡号"};

// Holds one database and one order at a time. freshDatabase replaces both, so nothing obtained
// through s() may be kept across a call to it.
class AddRooms : public ::testing::Test {
public:
    void SetUp() override { freshDatabase(); }

    // An order checked in with rooms 101–105, the first two since settled,
    // so its history counts five rooms and three are in the house.
    void freshDatabase(const QString &payment = StayValue::kCash)
    {
        // The old database is destroyed first; assigning directly would build the new one while
        // the old one still exists.
        db.reset();
        db = std::make_unique<TestDatabase>();
        for (const QString &room : kAllRooms)
            AddRow(s(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        // The unit's name here and the card number below are the ones checkIn enters for signed
        // and member card payment.
        AddRow(s(), "qddw", {{"签单单位名称", "东方公司"}, {"代码", "001"}});
        AddRow(s(), "hyzl", {{"会员卡号", "M0001"}, {"姓名", "李四"}});
        order = checkIn({"101", "102", "103", "104", "105"}, payment);
        for (const QString &room : QStringList{"101", "102"}) {
            // Settling is imitated by hand: the krrzk row goes, the rzjl row stays with a leaving
            // time, and the room waits for cleaning. That leaves 5 rows of history and 3 in the
            // house.
            s().exec("DELETE FROM krrzk WHERE \"所开房间号\" = ?", {room});
            s().exec("UPDATE rzjl SET \"退房时间\" = ? WHERE \"所开房间号\" = ?", {"2026-03-03 12:00:00", room});
            s().exec("UPDATE kfztk SET \"客房状态\" = ? WHERE \"客房号\" = ?", {RoomState::kBeingCleaned, room});
        }
    }

    // Holds each room for kDesk and confirms them as one order, returning its number. Failures are
    // reported with EXPECT because the ASSERT macros of GoogleTest need a function that returns
    // void.
    qint64 checkIn(const QStringList &rooms, const QString &payment)
    {
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.sex = "男";
        in.origin = "北京";
        in.kind = "散客";
        in.address = "北京路1号";
        in.remark = "靠窗";
        in.paymentWay = payment;
        // Entered for each way of payment, although a signed order is expected to store 0 instead.
        in.prepayment = Amount::fromInt(520);
        if (payment == StayValue::kSigned)
            in.signingUnit = "东方公司";
        if (payment == StayValue::kCreditCard) {
            in.bank = "工商银行";
            in.number = "6222000011112222";
        }
        if (payment == StayValue::kMemberCard)
            in.number = "M0001";
        for (const QString &room : rooms) {
            in.rooms.push_back({room, "标准间", Amount::fromInt(150), false, 1});
            EXPECT_TRUE(HoldRoom(s(), room, kDesk, kLease));
        }
        const CheckInResult r = ConfirmCheckIn(s(), in, kDesk, kCheckInStamp);
        EXPECT_TRUE(r.confirmed) << r.message.toStdString();
        return r.order;
    }

    // Rooms as the add-room form picks them, held by `holder`.
    std::vector<CheckInRoom> pick(const QStringList &rooms, const QString &holder = kDesk)
    {
        std::vector<CheckInRoom> picked;
        int i = 0;
        for (const QString &room : rooms) {
            EXPECT_TRUE(HoldRoom(s(), room, holder, kLease)) << room.toStdString();
            // Each room gets its own terms, so swapped rooms show up: the first costs 188.5 for 2
            // days, the second 189.5 for 3 hours. The type differs from the 标准间 in kfztk, which
            // proves that the form's type is the one stored.
            picked.push_back({room, "豪华间", Amount::fromUnits(1885000 + 10000 * i), i == 1, 2 + i});
            ++i;
        }
        return picked;
    }

    DbSession &s() { return db->session(); }

    int count(const QString &table, const QString &where = "1 = 1", const QVariantList &values = {})
    {
        // Table and condition are pasted into the statement, so only the values may vary freely;
        // they are bound to the placeholders.
        return s().scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
    }

    QString roomState(const QString &room)
    {
        return s().scalar("SELECT \"客房状态\" FROM kfztk WHERE \"客房号\" = ?", {room}).toString();
    }

    // The order row's values of kOrderColumns, as text.
    QStringList orderValues(const QString &table, const QString &where, const QVariantList &values)
    {
        // The same columns are read from zzkrk, krrzk and rzjl in the same order, so that two
        // results can be compared as lists.
        QStringList quoted;
        for (const QString &c : kOrderColumns)
            quoted << QString("\"%1\"").arg(c);
        QSqlQuery q = s().exec(QString("SELECT %1 FROM %2 WHERE %3").arg(quoted.join(", "), table, where), values);
        // Together with the check after the loop this demands exactly one matching row.
        EXPECT_TRUE(s().next(q));
        QStringList text;
        for (int i = 0; i < kOrderColumns.size(); ++i) {
            const QVariant v = q.value(i);
            // A null becomes the word NULL so that it differs from an empty string. The prepayment
            // goes through Amount so that the tables compare by value and not by how each one
            // stores the number.
            text << (v.isNull() ? QString("NULL")
                     : kOrderColumns[i] == "预收款" ? Amount::fromVariant(v).toGeneralText()
                                                    : v.toString());
        }
        EXPECT_FALSE(s().next(q));
        return text;
    }

    // Contents of the tables an addition could touch, keyed by table name. Two snapshots are equal
    // only if each of these tables has the same rows.
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const QString &t : QStringList{"kfztk", "krrzk", "rzjl", "zzkrk", "lskr", "dqxjk", "ywdbh"})
            rows[t] = TableRowsAsText(s(), t);
        return rows;
    }

    std::unique_ptr<TestDatabase> db;
    // Set by freshDatabase, and a new number may come with each rebuild.
    qint64 order = 0;
};

// The cases share one database and must run in this order: the third brings the order from 5 rooms
// to 7, which the fourth needs to be refused with 7 already counted.
TEST_F(AddRooms, TheOrdersHistoryCountsTowardsTheSevenRooms)
{
    EXPECT_EQ(OrderHistoryRooms(s(), order), 5);
    // An order number without any history gives zero and no error.
    EXPECT_EQ(OrderHistoryRooms(s(), order + 1), 0);
    EXPECT_EQ(SevenRoomsMessage(5),
              "每一业务单最多只能开七间房,如果房间数多于七间,请分单开房!                                "
              "提示:  当前业务单原开房  5 间!");

    struct Case {
        const char *name;
        QStringList rooms;
        QString message;   // empty: added
        // Expected roomsBefore. It is 0 for the empty list even though the order has five rooms,
        // so that refusal does not report the history.
        int before;
    };
    const std::vector<Case> cases = {
        {"no room", {}, AddRoomMessage::kNoRooms, 0},
        {"three rooms on five", {"106", "107", "108"}, SevenRoomsMessage(5), 5},
        {"two rooms on five", {"106", "107"}, QString(), 5},
        {"one more on seven", {"108"}, SevenRoomsMessage(7), 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CheckInRoom> picked = pick(c.rooms);
        // Taken after pick, because holding a room already changes its kfztk row.
        const auto before = snapshot();

        const AddRoomsResult r = AddRoomsToOrder(s(), order, picked, kDesk, kStamp);

        EXPECT_EQ(r.confirmed, c.message.isEmpty());
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.roomsBefore, c.before);
        if (!r.confirmed) {
            EXPECT_EQ(snapshot(), before);
            // A refusal keeps the holds, so they are given back here before the next case picks
            // some of the same rooms again.
            ReleaseHolds(s(), kDesk);
        }
    }
    // Five plus the two added. In the house there are the three that remained plus the same two,
    // hence 5 below.
    EXPECT_EQ(OrderHistoryRooms(s(), order), 7);
    EXPECT_EQ(count("krrzk", "\"业务单编号\" = ?", {order}), 5);
}

// Each room's terms as typed, checked as at check-in before anything of
// the addition is written.
TEST_F(AddRooms, TypedPricesAndStaysAreCheckedBeforeAnythingIsWritten)
{
    struct Case {
        const char *name;
        const char *price;
        int plannedStay;
        QString message;   // empty: added
    };
    // The limits are tested on both sides. For the last case 10002 × 9999 = 100009998, which is
    // over 99999999.99, while price and stay are each allowed; 10001 × 9999 = 99999999 would still
    // fit.
    const std::vector<Case> cases = {
        {"price -1", "-1", 1, CheckInMessage::kNegativeRate},
        {"price 0: a free room", "0", 1, {}},
        {"the largest price", "99999999.99", 1, {}},
        {"price one fen beyond", "100000000", 1, "开房价不能大于99999999.99!"},
        {"stay 0", "150", 0, "预住时间不能小于1!"},
        {"the longest stay", "150", 9999, {}},
        {"stay one beyond", "150", 10000, "预住时间不能大于9999!"},
        {"price × stay beyond", "10002", 9999, "预计房费不能大于99999999.99!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case occupies 106 and 107 and fills the order to seven rooms, so the next
        // case needs a new start.
        freshDatabase();
        std::vector<CheckInRoom> picked = pick({"106", "107"});
        // The second room is the one refused: the first must not be written either.
        picked[1].agreedPrice = *Amount::parse(c.price);
        // The second room from pick is the hourly one, so the stay limits are tested here on
        // hours.
        picked[1].plannedStay = c.plannedStay;
        const auto before = snapshot();

        const AddRoomsResult r = AddRoomsToOrder(s(), order, picked, kDesk, kStamp);

        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.confirmed, c.message.isEmpty());
        if (r.confirmed)
            EXPECT_EQ(count("krrzk", "\"业务单编号\" = ?", {order}), 5);
        else
            EXPECT_EQ(snapshot(), before);
    }
}

// Runs once for each way of payment, since that decides which of the copied columns are filled and
// which stay empty.
TEST_F(AddRooms, AddedRoomsRepeatTheOrdersGuestAndPaymentAndTouchNothingElse)
{
    struct Case {
        const char *name;
        QString payment;
    };
    const std::vector<Case> cases = {
        {"cash", StayValue::kCash},
        {"signed", StayValue::kSigned},
        {"credit card", StayValue::kCreditCard},
        {"member card", StayValue::kMemberCard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase(c.payment);
        // A setting of the room itself, made before the snapshot. Occupying the room must not
        // reset it, which is checked at the end.
        s().exec("UPDATE kfztk SET \"长途开通\" = ? WHERE \"客房号\" = ?", {StayValue::kYes, "107"});
        // 107 comes before 106 on purpose: the print positions must follow the picked order, 6 for
        // 107 and 7 for 106, and not the room numbers.
        const std::vector<CheckInRoom> picked = pick({"107", "106"});
        // Not const, because operator[] of std::map is used on it below.
        auto before = snapshot();
        const QStringList orderRow = orderValues("zzkrk", "\"业务单编号\" = ?", {order});

        const AddRoomsResult r = AddRoomsToOrder(s(), order, picked, kDesk, kStamp, kPictures);

        ASSERT_TRUE(r.confirmed) << r.message.toStdString();
        EXPECT_EQ(r.roomsBefore, 5);
        for (const QString &table : QStringList{"zzkrk", "lskr", "dqxjk", "ywdbh"}) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(TableRowsAsText(s(), table), before[table]);
        }
        // The order's rooms already in the house are as they were.
        for (const QString &table : QStringList{"krrzk", "rzjl"}) {
            const QStringList now = TableRowsAsText(s(), table);
            // The size is asserted first: two rows more, one for each added room. The old rows are
            // then compared as the leading part of the list.
            ASSERT_EQ(now.size(), before[table].size() + 2);
            EXPECT_EQ(now.mid(0, before[table].size()), before[table]);
        }
        // Index 8 is 预收款 in kOrderColumns, so reordering that list means changing this number.
        EXPECT_EQ(orderRow[8], c.payment == StayValue::kSigned ? "0" : "520");
        for (int k = 0; k < 2; ++k) {
            const CheckInRoom &room = picked[k];
            SCOPED_TRACE(room.room.toStdString());
            for (const QString &table : QStringList{"krrzk", "rzjl"}) {
                SCOPED_TRACE(table.toStdString());
                const QString where = "\"所开房间号\" = ?";
                // All fifteen columns must equal the order's own row in zzkrk, the prepayment
                // included.
                EXPECT_EQ(orderValues(table, where, {room.room}), orderRow);
                QSqlQuery q = s().exec(QString("SELECT \"开房操作员\", \"开房日期\", \"开房时间\", \"房间类型\", \"开房价\", "
                                               "\"计费方式\", \"预住时间\" FROM %1 WHERE %2").arg(table, where),
                                       {room.room});
                ASSERT_TRUE(s().next(q));
                // The first eight characters of the nine in kStamp.
                EXPECT_EQ(q.value(0).toString(), "前台操作员甲乙丙");
                EXPECT_EQ(q.value(1).toString() + " " + q.value(2).toString(), "2026-3-5 9:05:07");
                EXPECT_EQ(q.value(3).toString(), "豪华间");
                EXPECT_EQ(Amount::fromVariant(q.value(4)), room.agreedPrice);
                EXPECT_EQ(q.value(5).toString(), room.hourly ? "小时" : "天");
                EXPECT_EQ(q.value(6).toInt(), room.plannedStay);
            }
            // Placed after the five rooms the order had, in the form's order.
            EXPECT_EQ(s().scalar("SELECT \"打印位置\" FROM rzjl WHERE \"所开房间号\" = ?", {room.room}).toInt(), 6 + k);
            EXPECT_EQ(roomState(room.room), RoomState::kOccupied);
        }
        // 103 to 105 are occupied too, but they were checked in without a picture source, so only
        // the two added rooms match. The hold must be gone from both.
        EXPECT_EQ(count("kfztk", "\"客房状态\" = ? AND \"客房状态图\" = ? AND \"开房占用\" IS NULL",
                        {RoomState::kOccupied, QByteArray("有客")}),
                  2);
        EXPECT_EQ(s().scalar("SELECT \"长途开通\" FROM kfztk WHERE \"客房号\" = ?", {"107"}).toString(), StayValue::kYes);
        // 101 and 102, settled in the fixture, still wait for cleaning.
        EXPECT_EQ(count("kfztk", "\"客房状态\" = ?", {RoomState::kBeingCleaned}), 2);
    }
}

TEST_F(AddRooms, AnOldInHouseRowOfTheSameRoomIsOverwritten)
{
    // Left behind under the order with the room clean again.
    AddRow(s(), "krrzk", {{"业务单编号", order}, {"所开房间号", "106"}, {"客人姓名", "旧客人"}, {"开房价", "99"},
                          {"开房备注", "旧备注"}});
    const std::vector<CheckInRoom> picked = pick({"106"});

    const AddRoomsResult r = AddRoomsToOrder(s(), order, picked, kDesk, kStamp);

    ASSERT_TRUE(r.confirmed) << r.message.toStdString();
    // The old row must be replaced, not joined by a second one for the same room.
    EXPECT_EQ(count("krrzk", "\"所开房间号\" = ?", {"106"}), 1);
    // 188.5 is the price pick gives its first room; the old row had 99 and another guest.
    EXPECT_EQ(count("krrzk", "\"所开房间号\" = ? AND \"客人姓名\" = ? AND \"开房价\" = 188.5", {"106", "王五"}), 1);
    // The leftover row was only in krrzk, so the history still had five rooms and the new one
    // takes position 6.
    EXPECT_EQ(count("rzjl", "\"所开房间号\" = ? AND \"打印位置\" = 6", {"106"}), 1);
}

// Rooms the form no longer holds are refused by name, so the clerk can
// pick others; any other failure is the addition's.
TEST_F(AddRooms, AFailureWritesNothing)
{
    struct Case {
        const char *name;
        // Run after the rooms are picked and before the snapshot, so its own changes belong to the
        // state that must be kept.
        std::function<void(AddRooms &)> arrange;
        QStringList lost;   // empty: the addition's failure
    };
    // The first five cases take away a hold and must name the rooms. The others keep both holds
    // and break something else, so they end in the general failure with no room named.
    const std::vector<Case> cases = {
        {"a room taken by another desk meanwhile",
         [](AddRooms &t) { t.s().exec("UPDATE kfztk SET \"开房占用\" = ? WHERE \"客房号\" = ?", {kOtherDesk, "107"}); },
         {"107"}},
        {"a room released meanwhile", [](AddRooms &t) { ReleaseHolds(t.s(), kDesk, {"106"}); }, {"106"}},
        {"a room occupied meanwhile",
         [](AddRooms &t) {
             t.s().exec("UPDATE kfztk SET \"客房状态\" = ?, \"开房占用\" = NULL WHERE \"客房号\" = ?",
                        {RoomState::kOccupied, "107"});
         },
         {"107"}},
        {"both rooms released meanwhile", [](AddRooms &t) { ReleaseHolds(t.s(), kDesk); }, {"106", "107"}},
        {"the order checked out meanwhile",
         [](AddRooms &t) { t.s().exec("DELETE FROM zzkrk WHERE \"业务单编号\" = ?", {t.order}); }, {}},
        {"the second history row fails",
         [](AddRooms &t) { FailEvery(*t.db, "rzjl", "INSERT", "NEW.\"所开房间号\" = '106'"); }, {}},
        {"an in-house row fails", [](AddRooms &t) { FailEvery(*t.db, "krrzk", "INSERT"); }, {}},
        {"the room is in the house under another order",
         [](AddRooms &t) { AddRow(t.s(), "krrzk", {{"业务单编号", t.order + 9}, {"所开房间号", "106"}}); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        // 107 is written before 106. When the history row of 106 is made to fail, 107 has already
        // been handled and its rows must be undone as well.
        const std::vector<CheckInRoom> picked = pick({"107", "106"});
        c.arrange(*this);
        const auto before = snapshot();

        const AddRoomsResult r = AddRoomsToOrder(s(), order, picked, kDesk, kStamp);

        EXPECT_FALSE(r.confirmed);
        EXPECT_EQ(r.message, c.lost.isEmpty() ? AddRoomMessage::kFailed : RoomsNoLongerHeld(c.lost).text());
        // Lost rooms are expected in room order, 106 before 107, although they were picked the
        // other way round.
        EXPECT_EQ(r.lostRooms, c.lost);
        EXPECT_EQ(snapshot(), before);
    }
}

// Both desks try to hold and add 106 at the same time, each for its own order. One must win
// completely and the other must be told which room it lost.
TEST_F(AddRooms, TwoDesksAddingTheSameCleanRoomToTwoOrdersOneSucceeds)
{
    const qint64 otherOrder = checkIn({"109"}, StayValue::kCash);
    const std::array<qint64, 2> orders = {order, otherOrder};
    std::array<AddRoomsResult, 2> results;
    const auto errors = RunTwoDesksAtOnce(*db, [&](int desk, DbSession &session) {
        const QString holder = RoomHolder(QString("WS0%1").arg(desk + 1), "TForm13");
        // The result is ignored on purpose: the desk that fails to get the hold goes on, and
        // AddRoomsToOrder has to refuse it.
        HoldRoom(session, "106", holder, kLease);
        results[desk] = AddRoomsToOrder(session, orders[desk], {{"106", "标准间", Amount::fromInt(150), false, 1}},
                                        holder, kStamp);
    });
    // Losing the room is a normal result, so neither desk may end with an error.
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    // Two unequal flags mean that exactly one desk was confirmed, which the choice of the winner
    // below relies on.
    EXPECT_NE(results[0].confirmed, results[1].confirmed);
    for (const AddRoomsResult &r : results) {
        if (!r.confirmed) {
            EXPECT_EQ(r.lostRooms, QStringList{"106"});
        }
    }
    const qint64 winner = results[0].confirmed ? orders[0] : orders[1];
    // One row in each table, and the one in krrzk belongs to the winner's order, so the loser left
    // nothing behind.
    EXPECT_EQ(count("krrzk", "\"所开房间号\" = ?", {"106"}), 1);
    EXPECT_EQ(count("rzjl", "\"所开房间号\" = ?", {"106"}), 1);
    EXPECT_EQ(count("krrzk", "\"所开房间号\" = ? AND \"业务单编号\" = ?", {"106", winner}), 1);
    EXPECT_EQ(roomState("106"), RoomState::kOccupied);
}

} // namespace
