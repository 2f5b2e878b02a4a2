/*
 * Drives check-out settlement through a real test database and compares what the call returns with
 * the rows it leaves behind. The path repeats through the fixture: rooms are held and checked in,
 * a work list is built from the stays in house, a test edits it as an operator would, and the
 * settlement call books it. Two parts, the proposed charge and the balance message, are computed
 * from values alone and are tested without a database. Refusals and failures are proved by
 * comparing text dumps of the tables from before and after the call. The work list must be built
 * before any change that plays the part of another desk, because the settlement compares the
 * figures in the list with those it reads.
 */
#include "frontdesk/checkout/check_out.h"

#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/charges/cleaning_registration.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/inhouse/add_rooms.h"
#include "frontdesk/inhouse/prepayment_top_up.h"
#include "frontdesk/inhouse/room_change.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlQuery>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Every check-in starts at this stamp unless a test passes another. Against kStamp it gives a stay
// from 14:00 to 11:00 the next day, which the daily rules count as 1 day, so a room at 300 owes
// 300.
const CashStamp kCheckInStamp{"2026-3-5", "14:00:00", "前台开房员"};
// The operator caption has nine characters, while the settled lines and the bill are expected to
// hold its first eight, 退房操作员甲乙丙. A shorter caption here would no longer exercise that cut.
const CashStamp kStamp{"2026-3-6", "11:00:00", "退房操作员甲乙丙丁"};
const CashStamp kNextDay{"2026-3-7", "11:00:00", "退房操作员"};
// Five seconds later than kStamp, so a history row closed with the clock's time can be told from
// one closed with the time of the stamp.
const QDateTime kClockNow = TextFormats::naiveDateTime(QDate(2026, 3, 6), QTime(11, 0, 5));
const QString kHolder = RoomHolder("WS01", "TForm5");
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
const QStringList kAllRooms = {"101", "102", "103", "104"};

// Dereferences the parse result at once, so the text must be a valid amount. A typing error in a
// test table is undefined behaviour here, not a failed expectation.
Amount yuan(const char *text)
{
    return *Amount::parse(QString::fromLatin1(text));
}

// Rule values that the expected charges depend on. Three hours at 20 make 60, which the hourly
// minimum lifts to 80, and a daily stay that runs past noon adds half a day until the late hour,
// 18. Changing a number here shifts expected figures in many of the tests.
BillingRules rules()
{
    BillingRules r;
    r.earlyHour = 6;
    r.noonHour = 12;
    r.lateHour = 18;
    r.dayFraction = yuan("0.5");
    r.roundingHours = yuan("0.5");
    r.minimumHours = Amount::fromInt(3);
    r.hourlyMinimumNext = Amount::fromInt(80);
    return r;
}

// A room as the check-in books it.
struct Booked {
    QString room;
    int price;
    // Left out for a daily room. {"102", 20, true} is a room at 20 an hour, {"101", 300} one at
    // 300 a day.
    bool hourly = false;
};

// Shared setup and helpers for the tests that need a database. The helpers are public because the
// case tables hold lambdas that receive the fixture by reference and call its members from outside
// the class.
class CheckOut : public ::testing::Test {
public:
    void SetUp() override { freshDatabase(); }

    // Also called inside the loops over case tables, so that no case sees the orders, ledger
    // entries or room states of the one before.
    void freshDatabase()
    {
        // The old database is destroyed before the new one is built. With the assignment alone,
        // the new object would be constructed while the old one still existed.
        db.reset();
        db = std::make_unique<TestDatabase>();
        // The rooms start out clean. Tests that use 201, 202 or 204 add those rows themselves.
        for (const QString &room : kAllRooms)
            AddRow(db->session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        AddRow(db->session(), "qddw", {{"签单单位名称", "东方公司"}, {"代码", "001"}});
        // The one article for sale, at 5 each, so goodsId can read its ID without a condition and
        // a line of 3 comes to 15.
        AddRow(db->session(), "kfspk", {{"商品名称", "矿泉水"}, {"价格", 5}, {"数量", 100}, {"所属部门", "客房部"}});
    }

    // Books the rooms as one order and returns its number. It uses EXPECT because a function that
    // returns a value cannot use ASSERT, so after a failed check-in the test goes on with whatever
    // number came back.
    qint64 checkIn(const std::vector<Booked> &rooms, const QString &payment, int prepayment,
                   const CashStamp &stamp = kCheckInStamp)
    {
        CheckInInput in;
        in.name = "王五";
        in.idType = "身份证";
        in.idNumber = "110101199001011234";
        in.sex = "男";
        in.origin = "北京";
        in.address = "北京路1号";
        in.paymentWay = payment;
        in.prepayment = Amount::fromInt(prepayment);
        // The unit must be the one freshDatabase puts into qddw, and the tests look for this name
        // again in the settled lines and the bill.
        if (payment == StayValue::kSigned)
            in.signingUnit = "东方公司";
        if (payment == StayValue::kCreditCard) {
            in.bank = "工商银行";
            in.number = "6222000011112222";
        }
        for (const Booked &b : rooms) {
            in.rooms.push_back({b.room, "标准间", Amount::fromInt(b.price), b.hourly, 1});
            // Each room is held for kHolder first, and the check-in below is confirmed under the
            // same holder. The rooms are pushed in the caller's order, which later shows up as
            // their 打印位置.
            EXPECT_TRUE(HoldRoom(db->session(), b.room, kHolder, kLease));
        }
        const CheckInResult r = ConfirmCheckIn(db->session(), in, kHolder, stamp);
        EXPECT_TRUE(r.confirmed) << r.message.toStdString();
        return r.order;
    }

    // The work-list row the form makes for a room at the check-out stamp.
    CheckOutRoom listed(qint64 order, const QString &room, const CashStamp &at = kStamp)
    {
        // Finds the stay by room among those in house and lets the production code propose
        // quantity, charge, goods and damage, so tests start from the figures a form would show.
        // The end of the stay comes from `at`, which lets one work list hold rooms with different
        // ends.
        for (const InHouseStay &stay : InHouseStaysOf(db->session(), order)) {
            if (stay.room != room)
                continue;
            CheckOutRoom r = ProposedCheckOutRoom(db->session(), stay, at, rules());
            // The remark contains the room number, so a test can tell from which row a stored
            // remark was taken.
            r.remark = "备注" + room;
            return r;
        }
        // Records the failure and returns an empty row, since ASSERT is not possible in a function
        // that returns a value.
        ADD_FAILURE() << "room not in house: " << room.toStdString();
        return {};
    }

    // The stay the order holds in `room` now.
    StayKey stayOf(qint64 order, const QString &room)
    {
        // The key must be taken while the stay is in house. If the order leaves the room and takes
        // it again, the same call gives the key of the newer stay.
        for (const InHouseStay &stay : InHouseStaysOf(db->session(), order)) {
            if (stay.room == room)
                return stay.key();
        }
        ADD_FAILURE() << "room not in house: " << room.toStdString();
        return {};
    }

    // The settled room cleaned and added to the order again at 15:00.
    void addBack(qint64 order, const QString &room)
    {
        // A settled room is left in the being-cleaned state, so its cleaning is registered before
        // it is held and booked again.
        const CleaningEntry cleaned{"保洁员", "", "操作员", kClockNow};
        ASSERT_TRUE(RegisterRoomCleaning(db->session(), CleaningScope::OneRoom, {room}, cleaned, pictures).registered);
        ASSERT_TRUE(HoldRoom(db->session(), room, kHolder, kLease));
        // Starts later than the 14:00 check-in of the day before, so the new stay of the same
        // order and room has a different key. An ASSERT that fails in this helper ends the helper,
        // not the calling test.
        const CashStamp at{"2026-3-6", "15:00:00", "前台开房员"};
        ASSERT_TRUE(
            AddRoomsToOrder(db->session(), order, {{room, "标准间", Amount::fromInt(200), false, 1}}, kHolder, at, pictures)
                .confirmed);
    }

    // The work list of one room, added to it at `at`.
    CheckOutInput listedAlone(qint64 order, const QString &room, const CashStamp &at)
    {
        // The empty list still fills in the shown prepayment and the rooms in house, which the
        // settlement compares with the database. The one room is then added with its own end
        // instead of kStamp.
        CheckOutInput in = workList(order, {});
        in.rooms.push_back(listed(order, room, at));
        return in;
    }

    // The rooms listed, with the prepayment and the rooms in house the form
    // shows beside them.
    CheckOutInput workList(qint64 order, const QStringList &rooms)
    {
        // Rows are listed in the order the caller names them, which matters because the closing
        // details of the bill come from the last one.
        CheckOutInput in;
        in.order = order;
        for (const QString &room : rooms)
            in.rooms.push_back(listed(order, room));
        // Covers all stays of the order, listed or not. The prepayment is overwritten on each
        // pass, which gives the order's figure because its rows carry the same amount: three rooms
        // checked in with 500 show 500 on each row, not a share of it.
        for (const InHouseStay &stay : InHouseStaysOf(db->session(), order)) {
            in.shownPrepayment = stay.prepayment;
            in.shownInHouse << stay.room;
        }
        return in;
    }

    // A null session means the fixture's own connection. Passing another one plays a second desk,
    // with the same stamp and clock time. Tests that need a different clock time call
    // SettleCheckOut directly.
    CheckOutResult settle(const CheckOutInput &in, DbSession *session = nullptr)
    {
        return SettleCheckOut(session ? *session : db->session(), in, kStamp, kClockNow, rules(), pictures);
    }

    // The default condition keeps the statement valid when the whole table is to be counted. Table
    // name and condition are pasted into the SQL text, while values are bound.
    int count(const QString &table, const QString &where = "1 = 1", const QVariantList &values = {})
    {
        return db->session().scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values).toInt();
    }

    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        return db->session().scalar(sql, values);
    }

    // Goes through Amount so the comparison does not depend on how the database formats a number,
    // and spells out NULL so that a column left empty is not mistaken for 0.
    QString amountText(const QString &sql, const QVariantList &values = {})
    {
        const QVariant v = value(sql, values);
        return v.isNull() ? QString("NULL") : Amount::fromVariant(v).toGeneralText();
    }

    // The check-out movements of the ledger, "类别 收支现金数" in order.
    QStringList checkOutCash()
    {
        // Leaves out only the check-in's own entry, so a later top-up is listed as well, for
        // example 续费收款 -200. Ordering by ID keeps the sequence of posting.
        QSqlQuery q = db->session().exec("SELECT \"类别\", \"收支现金数\" FROM dqxjk WHERE \"类别\" <> ? ORDER BY \"ID\"",
                                         {CashKind::kCheckIn});
        QStringList rows;
        while (db->session().next(q))
            rows << q.value(0).toString() + " " + Amount::fromVariant(q.value(1)).toGeneralText();
        return rows;
    }

    // 预收款 of the order's rows still in house, krrzk rows first (by room),
    // then its zzkrk row.
    QStringList prepaymentsLeft(qint64 order)
    {
        // Shows both places that hold the prepayment of an open order, so a test sees at once if
        // they disagree. With two rooms left and 300 remaining, the result is 300, 300, order 300.
        // A closed order gives an empty list.
        QStringList left;
        QSqlQuery q = db->session().exec(
            "SELECT \"预收款\" FROM krrzk WHERE \"业务单编号\" = ? ORDER BY \"所开房间号\"", {order});
        while (db->session().next(q))
            left << Amount::fromVariant(q.value(0)).toGeneralText();
        QSqlQuery o = db->session().exec("SELECT \"预收款\" FROM zzkrk WHERE \"业务单编号\" = ?", {order});
        while (db->session().next(o))
            left << "order " + Amount::fromVariant(o.value(0)).toGeneralText();
        return left;
    }

    QStringList amountTexts(const QString &sql)
    {
        QSqlQuery q = db->session().exec(sql);
        QStringList texts;
        while (db->session().next(q))
            texts << Amount::fromVariant(q.value(0)).toGeneralText();
        return texts;
    }

    qint64 goodsId() { return value("SELECT \"ID\" FROM kfspk").toLongLong(); }

    // History rows closed at the clock's time.
    int closedAtClock()
    {
        // Compares parsed date and time values, so rows still carrying the open-stay mark and rows
        // closed at another moment are not counted.
        Table history(db->session(), "rzjl");
        history.open();
        int closed = 0;
        for (history.first(); !history.atEnd(); history.next())
            closed += history.dateTime("退房时间") == kClockNow ? 1 : 0;
        return closed;
    }

    // Dumps the eleven tables these tests watch for writes, keyed by table name. Two equal
    // snapshots mean that no row in them was added, removed or changed, so a table that settlement
    // newly writes to belongs in this list as well.
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> rows;
        for (const QString &t : QStringList{"kfztk", "zzkrk", "krrzk", "rzjl", "tfzk", "ywdzk", "splsk", "spxfzk",
                                            "shlsk", "kfspk", "dqxjk"})
            rows[t] = TableRowsAsText(db->session(), t);
        return rows;
    }

    // The picture of a state is simply its name in UTF-8, so a test can check the stored picture
    // against the bytes of 清扫中 without image files.
    StatePictureSource pictures = [](const QString &state) { return state.toUtf8(); };
    std::unique_ptr<TestDatabase> db;
};

TEST(CheckOutCharge, ProposesTheQuantityAndChargeOfTheStay)
{
    struct Case {
        const char *name;
        QString mode;
        int price;
        QString start;   // date and time
        QString end;
        const char *quantity;
        const char *charge;
    };
    // The daily rows walk over the borders of the rules. Leaving at 12:00 is still 1 day, 13:00
    // makes 1.5, exactly 18:00 stays at 1.5 and 18:01 makes 2. Arriving at 5:30, before the early
    // hour, and leaving the same morning costs a full day, while arriving at 9:00 costs half a
    // day: 0.5 × 30 = 15, which the hourly minimum of 80 does not raise.
    const std::vector<Case> cases = {
        {"hourly 2 h 10 min: 3 hours, raised to the minimum", "小时", 20, "2026-3-5 9:00:00", "2026-3-5 11:10:00",
         "3", "80"},
        {"hourly 3 h 40 min: 4 hours above the minimum", "小时", 30, "2026-3-5 9:00:00", "2026-3-5 12:40:00", "4",
         "120"},
        {"daily, in before the early hour, out in the morning", "天", 100, "2026-3-5 5:30:00", "2026-3-5 11:00:00",
         "1", "100"},
        {"daily, out next day at noon", "天", 100, "2026-3-5 14:00:00", "2026-3-6 12:00:00", "1", "100"},
        {"daily, out next day at 13:00", "天", 100, "2026-3-5 14:00:00", "2026-3-6 13:00:00", "1.5", "150"},
        {"daily, out next day at the late hour", "天", 100, "2026-3-5 14:00:00", "2026-3-6 18:00:00", "1.5", "150"},
        {"daily, out next day after the late hour", "天", 100, "2026-3-5 14:00:00", "2026-3-6 18:01:00", "2",
         "200"},
        {"daily, in and out the same morning: no minimum charge", "天", 30, "2026-3-5 9:00:00", "2026-3-5 10:00:00",
         "0.5", "15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InHouseStay stay;
        stay.billingMode = c.mode;
        stay.price = Amount::fromInt(c.price);
        // A stay keeps its start as two separate texts, so the case text is split at the blank
        // into date and time.
        stay.startDate = c.start.section(' ', 0, 0);
        stay.startTime = c.start.section(' ', 1, 1);
        const ProposedCharge p = ProposeRoomCharge(stay, *TextFormats::parseDateTime(c.end), rules());
        EXPECT_EQ(p.quantity.toGeneralText(), c.quantity);
        EXPECT_EQ(p.charge.toGeneralText(), c.charge);
    }
    // Month 13 cannot be read as a date. The proposal has to throw in that case, because a charge
    // worked out from a wrong start would look like any other.
    InHouseStay unreadable;
    unreadable.billingMode = "天";
    unreadable.startDate = "2026-13-1";
    unreadable.startTime = "9:00:00";
    EXPECT_THROW(ProposeRoomCharge(unreadable, kClockNow, rules()), StayDataError);
}

TEST(CheckOutCharge, AmountDueAddsDamagePhoneGoodsAndRoomCharge)
{
    // 150.5 + 10.25 + 3 + 20 = 183.75. Damage is a whole number while the other parts are amounts,
    // so the sum also covers mixing the two.
    CheckOutRoom r;
    r.roomCharge = yuan("150.5");
    r.goods = yuan("10.25");
    r.phone = yuan("3");
    r.damage = 20;
    EXPECT_EQ(r.due().toGeneralText(), "183.75");
}

TEST(CheckOutBalanceShown, TellsTheBalanceAndOffersTheBoxThatFits)
{
    struct Case {
        const char *name;
        int inHouse;
        int listed;
        const char *prepayment;
        const char *due;
        QString message;
        bool onAccountBox;
        bool badDebtBox;
    };
    // Whether the order closes is decided by comparing the rooms in house with the rooms listed.
    // On a full check-out P = D counts as a refund of 0 and offers the bad-debt box, but on a
    // partial one P = D already asks the guest for more money, since nothing would be left for the
    // remaining rooms. A partial check-out offers neither box.
    const std::vector<Case> cases = {
        {"whole order, refund", 2, 2, "500", "300", "此单所开房间全部退完,应退客人余款  200  元", false, true},
        {"whole order, P = D: a refund of 0", 1, 1, "300", "300", "此单所开房间全部退完,应退客人余款  0  元", false,
         true},
        {"whole order, extra payment with a fraction", 3, 3, "100", "300.5",
         "此单所开房间全部退完,客人应再补款  200.5  元", true, false},
        {"partial, prepayment left over", 3, 1, "500", "200",
         "此单所开房间尚没全部退完,余款  300  元将转做剩余房间的预付款", false, false},
        {"partial, P = D", 3, 2, "300", "300", "剩余房间的预付款不足,请通知客人补款", false, false},
        {"partial, P < D", 2, 1, "100", "300", "剩余房间的预付款不足,请通知客人补款", false, false},
        {"everything removed from the list again", 2, 0, "500", "0",
         "此单所开房间尚没全部退完,余款  500  元将转做剩余房间的预付款", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BalanceShown shown = CheckOutBalance(c.inHouse, c.listed, yuan(c.prepayment), yuan(c.due));
        EXPECT_EQ(shown.message, c.message);
        EXPECT_EQ(shown.onAccountBox, c.onAccountBox);
        EXPECT_EQ(shown.badDebtBox, c.badDebtBox);
    }
}

TEST_F(CheckOut, ReadsTheOrdersRoomsAndTheLongDistanceFlag)
{
    // Room 103 is booked before 101, and the stays are expected back sorted by room, with the
    // hourly mode kept per room.
    const qint64 order = checkIn({{"103", 150}, {"101", 80, true}}, StayValue::kSigned, 0);
    const std::vector<InHouseStay> stays = InHouseStaysOf(db->session(), order);
    ASSERT_EQ(stays.size(), 2u);
    EXPECT_EQ(stays[0].room, "101");
    EXPECT_EQ(stays[0].billingMode, "小时");
    EXPECT_EQ(stays[0].price, Amount::fromInt(80));
    EXPECT_EQ(stays[1].room, "103");
    EXPECT_EQ(stays[1].guest, "王五");
    EXPECT_EQ(stays[1].paymentWay, StayValue::kSigned);
    EXPECT_EQ(stays[1].signingUnit, "东方公司");
    EXPECT_EQ(stays[1].startDate + " " + stays[1].startTime, "2026-3-5 14:00:00");
    EXPECT_EQ(stays[1].openOperator, "前台开房员");
    // An order number that was not given out yields an empty list, not an error.
    EXPECT_TRUE(InHouseStaysOf(db->session(), order + 1).empty());

    // The flag is set for 103 only, so the check covers a room with it, a room without it and a
    // room that does not exist; the last one counts as not open.
    db->session().exec("UPDATE kfztk SET \"长途开通\" = ? WHERE \"客房号\" = ?", {StayValue::kYes, "103"});
    EXPECT_TRUE(LongDistanceOpen(db->session(), "103"));
    EXPECT_FALSE(LongDistanceOpen(db->session(), "101"));
    EXPECT_FALSE(LongDistanceOpen(db->session(), "999"));
}

TEST_F(CheckOut, EmptyListIsRefusedWithoutWriting)
{
    const qint64 order = checkIn({{"101", 300}}, StayValue::kCash, 500);
    const auto before = snapshot();
    // Only the order number is set. The shown prepayment and rooms stay unset, and the answer must
    // still be the one about the empty list, not one about changed figures.
    CheckOutInput in;
    in.order = order;
    const CheckOutResult r = settle(in);
    EXPECT_FALSE(r.settled);
    EXPECT_EQ(r.message, CheckOutMessage::kEmptyList);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CheckOut, SettlementFigures)
{
    // One check-out of the listed rooms with the boxes as checked.
    struct Step {
        // Rooms of one step are settled together, and the steps of a case run one after another on
        // the same order.
        QStringList rooms;
        bool onAccount = false;
        bool badDebt = false;
    };
    struct Case {
        const char *name;
        QString payment;
        std::vector<Booked> rooms;
        int prepayment;
        std::vector<Step> steps;
        // After the last step: the bill's 应收金额, 实收金额, 呆账金额,
        // 挂账金额, 合计预收款 (empty: no bill); the check-out movements of
        // the ledger; 预收款 of the rows still in house.
        QStringList bill;
        // An empty list states that no money moved at check-out. That differs from a refund of 0,
        // which is posted and appears as 退房退款 0.
        QStringList cash;
        QStringList left;
        bool offCash = false;   // the closing step applied a box
    };
    // With 500 paid and 300 due, 200 goes back. The bad-debt box keeps it instead, so 实收金额 becomes
    // 500 and 呆账金额 200. With 100 paid, the missing 200 is either taken or, with the on-account
    // box, put under 挂账金额 while 实收金额 stays 100. A partial check-out posts nothing and carries the
    // difference: 100 - 300 leaves -200, and the last room's 100 then makes 300 on account. The
    // bill still shows the original prepayment of 100 and the full 400 due.
    const std::vector<Case> cases = {
        {"whole cash order, refund", StayValue::kCash, {{"101", 300}}, 500, {{{"101"}}},
         {"300", "300", "0", "0", "500"}, {"退房退款 -200"}, {}},
        {"refund kept as bad debt", StayValue::kCash, {{"101", 300}}, 500, {{{"101"}, false, true}},
         {"300", "500", "200", "0", "500"}, {}, {}, true},
        {"the on-account box does not keep a refund", StayValue::kCash, {{"101", 300}}, 500,
         {{{"101"}, true, false}}, {"300", "300", "0", "0", "500"}, {"退房退款 -200"}, {}},
        {"extra payment taken", StayValue::kCash, {{"101", 300}}, 100, {{{"101"}}},
         {"300", "300", "0", "0", "100"}, {"退房补款 200"}, {}},
        {"extra payment put on account", StayValue::kCash, {{"101", 300}}, 100, {{{"101"}, true, false}},
         {"300", "100", "0", "200", "100"}, {}, {}, true},
        {"the bad-debt box does not waive an extra payment", StayValue::kCash, {{"101", 300}}, 100,
         {{{"101"}, false, true}}, {"300", "300", "0", "0", "100"}, {"退房补款 200"}, {}},
        {"P = D: a refund entry of 0", StayValue::kCash, {{"101", 300}}, 300, {{{"101"}}},
         {"300", "300", "0", "0", "300"}, {"退房退款 0"}, {}},
        {"credit card order of two rooms", StayValue::kCreditCard, {{"101", 300}, {"102", 150}}, 500,
         {{{"102", "101"}}}, {"450", "450", "0", "0", "500"}, {"退房退款 -50"}, {}},
        {"partial 1 of 3: the rest carries P - D", StayValue::kCash, {{"101", 200}, {"102", 120}, {"103", 130}}, 500,
         {{{"101"}}}, {}, {}, {"300", "300", "order 300"}},
        {"partial 1 of 3, then the other two", StayValue::kCash, {{"101", 200}, {"102", 120}, {"103", 130}}, 500,
         {{{"101"}}, {{"102", "103"}}}, {"450", "450", "0", "0", "500"}, {"退房退款 -50"}, {}},
        {"partial with P < D: a negative prepayment", StayValue::kCash, {{"101", 300}, {"102", 100}}, 100,
         {{{"101"}}}, {}, {}, {"-200", "order -200"}},
        {"partial, then the rest on account", StayValue::kCash, {{"101", 300}, {"102", 100}}, 100,
         {{{"101"}}, {{"102"}, true, false}}, {"400", "100", "0", "300", "100"}, {}, {}, true},
        {"a box ticked on a partial check-out does nothing", StayValue::kCash, {{"101", 300}, {"102", 100}}, 100,
         {{{"101"}, true, true}}, {}, {}, {"-200", "order -200"}},
        {"signed order: no 实收金额, no cash", StayValue::kSigned, {{"101", 300}, {"102", 100}}, 0,
         {{{"101", "102"}}}, {"400", "0", "0", "0", "0"}, {}, {}},
        {"signed order with its boxes ticked", StayValue::kSigned, {{"101", 300}}, 0, {{{"101"}, true, true}},
         {"300", "0", "0", "0", "0"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn(c.rooms, c.payment, c.prepayment);
        int settledRooms = 0;
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            CheckOutInput in = workList(order, c.steps[s].rooms);
            in.onAccount = c.steps[s].onAccount;
            in.badDebt = c.steps[s].badDebt;
            // Summed from the listed rows, so the returned total is checked for this step alone
            // and not for the order as a whole.
            Amount due;
            for (const CheckOutRoom &r : in.rooms)
                due += r.due();
            // The result must report the prepayment as it stood before this step, not the
            // remainder carried forward. front() is valid because each step in the table lists at
            // least one room.
            const Amount shown = in.rooms.front().stay.prepayment;
            const CheckOutResult r = settle(in);
            ASSERT_TRUE(r.settled) << r.message.toStdString();
            settledRooms += int(in.rooms.size());
            // The order closes with the step that settles its last booked room. Only then may the
            // bill exist, the signed flag be set or a ticked box take effect.
            const bool closed = settledRooms == int(c.rooms.size());
            EXPECT_EQ(r.orderClosed, closed);
            EXPECT_EQ(r.signedBill, closed && c.payment == StayValue::kSigned);
            EXPECT_EQ(r.prepayment, shown);
            EXPECT_EQ(r.due, due);
            EXPECT_EQ(r.settledOffCash, closed && c.offCash);
            EXPECT_EQ(count("ywdzk"), closed ? 1 : 0);
        }
        EXPECT_EQ(count("tfzk", "\"业务单编号\" = ?", {order}), settledRooms);
        // A case that ends with rooms still in house has no bill to read; the count inside the
        // loop has already shown that ywdzk is empty.
        if (!c.bill.isEmpty()) {
            QStringList bill;
            for (const char *column : {"应收金额", "实收金额", "呆账金额", "挂账金额", "合计预收款"})
                bill << amountText(QString("SELECT \"%1\" FROM ywdzk WHERE \"业务单编号\" = ?").arg(column), {order});
            EXPECT_EQ(bill, c.bill);
        }
        EXPECT_EQ(checkOutCash(), c.cash);
        // Together with the list above, this shows that all movements of the check-out carry the
        // order's number.
        EXPECT_EQ(count("dqxjk", "\"类别\" <> ? AND \"业务单编号\" = ?", {CashKind::kCheckIn, order}),
                  int(c.cash.size()));
        EXPECT_EQ(prepaymentsLeft(order), c.left);
    }
}

TEST_F(CheckOut, WritesTheSettledLineOfEachRoom)
{
    // Room 101 daily (edited to 2 days), 102 hourly raised to the minimum,
    // 103 hourly with its charge edited down to quantity × price, 104 daily
    // with only its quantity edited.
    const CashStamp hourlyOut{"2026-3-5", "16:10:00", kStamp.operatorCaption};
    const qint64 order =
        checkIn({{"101", 300}, {"102", 20, true}, {"103", 20, true}, {"104", 100}}, StayValue::kSigned, 0);
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "101"), goodsId(), Amount::fromInt(5), 3).has_value());
    ASSERT_FALSE(AddDamageLine(db->session(), stayOf(order, "101"), "杯子损坏", 15, 2).has_value());
    CheckOutInput in = workList(order, {});
    in.inspector = "服务员甲";
    in.rooms.push_back(listed(order, "101"));
    // Quantity, charge and phone are edited by hand, which gives 600 + 15 + 12.5 + 30 = 657.5 due.
    // The proposal of 1 day and 300 must survive next to it as the system's own figures.
    in.rooms.back().quantity = Amount::fromInt(2);
    in.rooms.back().roomCharge = Amount::fromInt(600);
    in.rooms.back().phone = yuan("12.5");
    // From 14:00 to 16:10 is 2 h 10 min, counted as 3 hours. 3 × 20 = 60 is raised to 80.
    in.rooms.push_back(listed(order, "102", hourlyOut));
    in.rooms.push_back(listed(order, "103", hourlyOut));
    // Exactly quantity × price, but below the proposed 80, so the line must still be marked as
    // changed.
    in.rooms.back().roomCharge = Amount::fromInt(60);
    in.rooms.push_back(listed(order, "104"));
    // The charge stays at 100 although the quantity doubles. An edit of the quantity alone is
    // enough for the changed mark, and the typed charge is not recalculated.
    in.rooms.back().quantity = Amount::fromInt(2);
    // Confirms the starting figures before settling, so that a wrong proposal is not reported as a
    // wrong settlement.
    ASSERT_EQ(in.rooms[0].goods, Amount::fromInt(15));
    ASSERT_EQ(in.rooms[0].damage, 30);
    ASSERT_EQ(in.rooms[1].roomCharge, Amount::fromInt(80));

    ASSERT_TRUE(settle(in).settled);

    struct Expected {
        QString room;
        QStringList values;
    };
    // 在住时间, 房费, 房间消费商品价, 电话费, 房间设施损坏赔偿, 应收款, 系统房费 as
    // general text; then the texts.
    const std::vector<Expected> expected = {
        {"101", {"2", "600", "15", "12.5", "30", "657.5", "300", "1", "是", "2026-3-6", "11:00:00", "备注101"}},
        {"102", {"3", "80", "0", "0", "0", "80", "80", "3", "否", "2026-3-5", "16:10:00", "备注102"}},
        {"103", {"3", "60", "0", "0", "0", "60", "80", "3", "是", "2026-3-5", "16:10:00", "备注103"}},
        {"104", {"2", "100", "0", "0", "0", "100", "100", "1", "是", "2026-3-6", "11:00:00", "备注104"}},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.room.toStdString());
        QSqlQuery q = db->session().exec(
            "SELECT \"在住时间\", \"房费\", \"房间消费商品价\", \"电话费\", \"房间设施损坏赔偿\", \"应收款\", \"系统房费\", "
            "\"系统计时\", \"费用改动\", \"退房日期\", \"退房时间\", \"备注\", \"业务单编号\", \"开房日期\", \"开房时间\", "
            "\"客人姓名\", \"开房价\", \"付款方式\", \"签单单位\", \"退房操作员\", \"查房人员\", \"开房操作员\", "
            "\"打印位置\", \"房间类型\", \"地址\" FROM tfzk WHERE \"房间号\" = ?",
            {e.room});
        ASSERT_TRUE(db->session().next(q));
        // Split at column 7 because the amounts are compared in their general text form and the
        // columns after them as stored text.
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values << Amount::fromVariant(q.value(i)).toGeneralText();
        for (int i = 7; i < 12; ++i)
            values << q.value(i).toString();
        EXPECT_EQ(values, e.values);
        EXPECT_EQ(q.value(12).toLongLong(), order);
        EXPECT_EQ(q.value(13).toString() + " " + q.value(14).toString(), "2026-3-5 14:00:00");
        EXPECT_EQ(q.value(15).toString(), "王五");
        EXPECT_EQ(q.value(17).toString(), StayValue::kSigned);
        EXPECT_EQ(q.value(18).toString(), "东方公司");
        EXPECT_EQ(q.value(19).toString(), "退房操作员甲乙丙");
        EXPECT_EQ(q.value(20).toString(), "服务员甲");
        EXPECT_EQ(q.value(21).toString(), "前台开房员");
        EXPECT_EQ(q.value(22).toInt(), e.room.right(1).toInt());   // the check-in's order of rooms
        EXPECT_EQ(q.value(23).toString(), "标准间");
        EXPECT_EQ(q.value(24).toString(), "北京路1号");
        // A second line for the same room would mean the stay was settled twice.
        EXPECT_FALSE(db->session().next(q));
    }

    // The history rows are closed at the clock's time, the others stay open.
    EXPECT_EQ(count("rzjl", "\"业务单编号\" = ?", {order}), 4);
    EXPECT_EQ(closedAtClock(), 4);

    // Goods moved to the history, dated by the check-out; damage gone.
    EXPECT_EQ(count("splsk"), 0);
    EXPECT_EQ(count("shlsk"), 0);
    QSqlQuery goods = db->session().exec("SELECT \"业务单编号\", \"消费房间号\", \"商品名称\", \"消费价格\", \"数量\", "
                                         "\"消费金额\", \"消费日期\", \"所属部门\" FROM spxfzk");
    ASSERT_TRUE(db->session().next(goods));
    EXPECT_EQ(goods.value(0).toLongLong(), order);
    EXPECT_EQ(goods.value(1).toString(), "101");
    EXPECT_EQ(goods.value(2).toString(), "矿泉水");
    EXPECT_EQ(Amount::fromVariant(goods.value(3)), Amount::fromInt(5));
    EXPECT_EQ(goods.value(4).toInt(), 3);
    EXPECT_EQ(Amount::fromVariant(goods.value(5)), Amount::fromInt(15));
    EXPECT_EQ(goods.value(6).toString(), "2026-3-6");
    EXPECT_EQ(goods.value(7).toString(), "客房部");
    EXPECT_FALSE(db->session().next(goods));

    // State and picture have to change together; checking both in one condition also ensures that
    // it is the same row that has both.
    EXPECT_EQ(count("kfztk", "\"客房状态\" = ? AND \"客房状态图\" = ?", {RoomState::kBeingCleaned, QByteArray("清扫中")}), 4);
    EXPECT_EQ(count("krrzk"), 0);
    EXPECT_EQ(count("zzkrk"), 0);
    EXPECT_EQ(value("SELECT \"签单单位\" FROM ywdzk").toString(), "东方公司");
}

TEST_F(CheckOut, TheStaysOwnLinesOnlyLeaveWithIt)
{
    // Another order's lines of the same room number (a stay that was
    // already moved elsewhere) and the unsettled room's lines stay put.
    const qint64 order = checkIn({{"101", 300}, {"102", 150}}, StayValue::kCash, 500);
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "101"), goodsId(), Amount::fromInt(5), 1).has_value());
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "102"), goodsId(), Amount::fromInt(5), 2).has_value());
    ASSERT_FALSE(AddDamageLine(db->session(), stayOf(order, "102"), "杯子损坏", 15, 1).has_value());
    // These rows are inserted directly because no stay of order + 7 exists, and the regular
    // functions refuse a line for a stay that is not in house. The room number is the same, so
    // only the order number keeps the lines apart.
    AddRow(db->session(), "splsk", {{"业务单编号", order + 7}, {"房间号", "101"}, {"合计", 9}});
    AddRow(db->session(), "shlsk", {{"业务单编号", order + 7}, {"房间号", "101"}, {"合计", 9}});

    CheckOutInput in = workList(order, {"101"});
    // An inspector left blank is expected in the settled line as two spaces, while the signing
    // unit of a cash order is expected as NULL.
    in.inspector.clear();
    ASSERT_TRUE(settle(in).settled);

    EXPECT_EQ(count("spxfzk"), 1);
    EXPECT_EQ(count("splsk", "\"业务单编号\" = ? AND \"房间号\" = ?", {order, "102"}), 1);
    EXPECT_EQ(count("splsk", "\"业务单编号\" = ?", {order + 7}), 1);
    // Room 102's own line and the one of the other order remain.
    EXPECT_EQ(count("shlsk"), 2);
    EXPECT_EQ(value("SELECT \"查房人员\" FROM tfzk").toString(), "  ");
    EXPECT_TRUE(value("SELECT \"签单单位\" FROM tfzk").isNull());
    EXPECT_EQ(count("kfztk", "\"客房状态\" = ?", {RoomState::kOccupied}), 1);
}

TEST_F(CheckOut, TheBillCarriesTheOrderAndTheLastRoomsClosing)
{
    const qint64 order = checkIn({{"101", 300}, {"102", 150}}, StayValue::kCreditCard, 500);
    // Room 102 is listed first and 101 last, against their numerical order, so the bill can only
    // show 备注101 if it follows the list.
    CheckOutInput in = workList(order, {"102", "101"});
    // Only the last row gets this end. The bill must show 11:30:00 as its settlement time, not the
    // 11:00:00 of the stamp or of the other row.
    in.rooms.back().endTime = "11:30:00";
    ASSERT_TRUE(settle(in).settled);

    QSqlQuery q = db->session().exec(
        "SELECT \"业务单编号\", \"结算日期\", \"结算时间\", \"客人姓名\", \"证件类型\", \"证件号码\", \"性别\", \"国籍\", "
        "\"地址\", \"结算备注\", \"结算操作员\", \"付款方式\", \"信用卡号\", \"开户银行\", \"签单单位\" FROM ywdzk");
    ASSERT_TRUE(db->session().next(q));
    QStringList values;
    // Starts at 1 because the order number in column 0 is compared as a number. NULL is spelled
    // out so that the missing signing unit of a card order differs from an empty text.
    for (int i = 1; i < 15; ++i)
        values << (q.value(i).isNull() ? QString("NULL") : q.value(i).toString());
    EXPECT_EQ(q.value(0).toLongLong(), order);
    EXPECT_EQ(values, QStringList({"2026-3-6", "11:30:00", "王五", "身份证", "110101199001011234", "男", "北京",
                                   "北京路1号", "备注101", "退房操作员甲乙丙", "信用卡", "6222000011112222", "工商银行",
                                   "NULL"}));
    EXPECT_EQ(count("tfzk", "\"信用卡号\" = ? AND \"开户银行\" = ?", {"6222000011112222", "工商银行"}), 2);
    EXPECT_EQ(value("SELECT \"业务单编号\" FROM dqxjk WHERE \"类别\" = ?", {CashKind::kCheckOutRefund}).toLongLong(),
              order);
}

TEST_F(CheckOut, AFailureInsideTheTransactionLeavesEveryTableAsBefore)
{
    struct Case {
        const char *name;
        // Runs after the work list is built, so the change falls between the figures on the form
        // and the confirmation. The other hook, edit, changes the work list itself and does
        // nothing unless a case sets it.
        std::function<void(CheckOut &, qint64 order)> arrange;
        std::function<void(CheckOutInput &)> edit = [](CheckOutInput &) {};
    };
    // The first four cases make one kind of write fail, so that whatever the settlement wrote
    // before it has to be rolled back. The later ones change the order or give an end of stay that
    // cannot be read. All must end with the same general message.
    const std::vector<Case> cases = {
        {"the ledger posting fails", [](CheckOut &t, qint64) { FailEvery(*t.db, "dqxjk", "INSERT"); }},
        {"the bill cannot be written", [](CheckOut &t, qint64) { FailEvery(*t.db, "ywdzk", "INSERT"); }},
        {"the goods history cannot be written", [](CheckOut &t, qint64) { FailEvery(*t.db, "spxfzk", "INSERT"); }},
        {"the rooms cannot be changed", [](CheckOut &t, qint64) { FailEvery(*t.db, "kfztk", "UPDATE"); }},
        {"a listed room was settled meanwhile",
         [](CheckOut &t, qint64) { t.db->session().exec("DELETE FROM krrzk WHERE \"所开房间号\" = ?", {"102"}); }},
        {"a listed room holds another stay now",
         [](CheckOut &t, qint64) {
             // The room is still in house under the same order, but with another start. Looking
             // for the room number alone would find it and settle a stay the operator did not
             // pick.
             t.db->session().exec("UPDATE krrzk SET \"开房时间\" = ? WHERE \"所开房间号\" = ?", {"15:00:00", "102"});
         }},
        {"the order left the house", [](CheckOut &t, qint64) { t.db->session().exec("DELETE FROM krrzk"); }},
        {"a stay's end cannot be read", [](CheckOut &, qint64) {},
         [](CheckOutInput &in) { in.rooms.back().endTime = "25:00:00"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn({{"101", 300}, {"102", 150}}, StayValue::kCash, 500);
        // Without a goods line nothing would be inserted into spxfzk, and the case that blocks
        // that insert would settle normally.
        ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "101"), goodsId(), Amount::fromInt(5), 1).has_value());
        CheckOutInput in = workList(order, {"101", "102"});
        c.edit(in);
        c.arrange(*this, order);
        // Taken after arrange, so the change the case makes itself is part of the expected state
        // and only writes by the settlement would show.
        const auto before = snapshot();

        const CheckOutResult r = settle(in);

        EXPECT_FALSE(r.settled);
        EXPECT_EQ(r.message, CheckOutMessage::kFailed);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(CheckOut, ATypedNulIsRefusedByItsFieldAndWritesNothing)
{
    // Built from a QChar, because a string literal holding just this character would end at it and
    // give an empty text.
    const QString nul(QChar(0));
    const struct {
        const char *field;
        std::function<void(CheckOutInput &)> type;
        QString column;
    } cases[] = {
        {"remark", [&](CheckOutInput &in) { in.rooms.front().remark = "早" + nul; }, "备注"},
        {"inspector", [&](CheckOutInput &in) { in.inspector = nul; }, "查房人员"},
    };
    // One order and one snapshot serve both cases, since a refused settlement leaves nothing
    // behind that could affect the next.
    const qint64 order = checkIn({{"101", 300}, {"102", 150}}, StayValue::kCash, 500);
    const auto before = snapshot();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        CheckOutInput in = workList(order, {"101", "102"});
        c.type(in);
        const CheckOutResult r = settle(in);
        EXPECT_FALSE(r.settled);
        EXPECT_EQ(r.message, QString("“%1”中含有空字符 (U+0000)，不能保存").arg(c.column));
        EXPECT_EQ(snapshot(), before);
    }
}

// Each typed value of a listed room at -1, 0, the largest allowed and one
// beyond: a refusal names its field and writes nothing.
TEST_F(CheckOut, TypedValuesOfTheListAreCheckedBeforeAnythingIsWritten)
{
    struct Case {
        const char *name;
        QString room;   // 101 at 300, 102 at 1, 103 at 99999999, in since 3-5 14:00
        std::function<void(CheckOutRoom &)> type;
        const char *refusal;   // nullptr: settled
        // The end of the stay, needed only for the cases whose own charge has to grow large
        // through many days.
        CashStamp at = kStamp;
    };
    // These build an edit that sets one field and leaves the rest as proposed, so a refusal can be
    // traced to that field.
    const auto phone = [](const char *v) { return [v](CheckOutRoom &r) { r.phone = yuan(v); }; };
    const auto stayTime = [](const char *v) { return [v](CheckOutRoom &r) { r.quantity = yuan(v); }; };
    const auto charge = [](const char *v) { return [v](CheckOutRoom &r) { r.roomCharge = yuan(v); }; };
    // Setting the stay time to 333333.34 on a room at 300 is refused for the charge, as the
    // product is 100000002; room 102 at 1 can therefore carry the largest stay time. A proposed
    // charge may exceed the limit for typed ones, which the five-day case on 103 shows. The last
    // case lasts 1000 days: 99999999000 still fits, but adding 99999999.99 for the phone passes
    // 99999999999.9999.
    const std::vector<Case> cases = {
        {"phone charge -1", "101", phone("-1"), "电话费不能为负数!"},
        {"phone charge 0", "101", phone("0"), nullptr},
        {"phone charge largest", "101", phone("99999999.99"), nullptr},
        {"phone charge one beyond", "101", phone("100000000"), "电话费不能大于99999999.99!"},
        {"stay time -1", "101", stayTime("-1"), "在住时间不能为负数!"},
        {"stay time 0", "101", stayTime("0"), nullptr},
        {"stay time largest", "102", stayTime("99999999.99"), nullptr},
        {"stay time one beyond", "102", stayTime("100000000"), "在住时间不能大于99999999.99!"},
        {"stay time typed past what a charge may come to", "101", stayTime("333333.34"), "房费不能大于99999999.99!"},
        {"room charge -1", "101", charge("-1"), "房费不能为负数!"},
        {"room charge 0", "101", charge("0"), nullptr},
        {"room charge largest", "101", charge("99999999.99"), nullptr},
        {"room charge one beyond", "101", charge("100000000"), "房费不能大于99999999.99!"},
        {"a charge typed past what a person may type", "103", charge("99999999999.9999"), "房费不能大于99999999.99!",
         {"2026-3-10", "11:00:00", "退房操作员"}},
        {"a long stay's own charge passes what is typed", "103", [](CheckOutRoom &) {}, nullptr,
         {"2026-3-10", "11:00:00", "退房操作员"}},
        {"a thousand days' own charge and a phone charge past what a column keeps", "103",
         phone("99999999.99"), "应收款不能大于99999999999.9999!", {"2028-11-29", "11:00:00", "退房操作员"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        const qint64 order = checkIn({{"101", 300}, {"102", 1}, {"103", 99999999}}, StayValue::kCash, 500);
        CheckOutInput in = workList(order, {});
        in.rooms.push_back(listed(order, c.room, c.at));
        c.type(in.rooms.back());
        const auto before = snapshot();

        const CheckOutResult r = settle(in);

        if (c.refusal) {
            EXPECT_FALSE(r.settled);
            // Tells a refusal of a typed value apart from a failed transaction, which would also
            // leave settled false.
            EXPECT_TRUE(r.refused);
            EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        ASSERT_TRUE(r.settled) << r.message.toStdString();
        // Exactly one room is settled per case, so tfzk has one row and the queries below need no
        // condition. They prove that the typed figures are stored as typed, including the largest
        // ones.
        const CheckOutRoom &typed = in.rooms.back();
        EXPECT_EQ(amountText("SELECT \"电话费\" FROM tfzk"), typed.phone.toGeneralText());
        EXPECT_EQ(amountText("SELECT \"在住时间\" FROM tfzk"), typed.quantity.toGeneralText());
        EXPECT_EQ(amountText("SELECT \"房费\" FROM tfzk"), typed.roomCharge.toGeneralText());
    }
}

// Another desk changes the order between the form's figures and the
// confirm: nothing is booked, the figures as read come back with the new
// balance, and a confirm of those books them.
TEST_F(CheckOut, FiguresChangedOnAnotherDeskComeBackAndNothingIsBooked)
{
    struct Case {
        const char *name;
        std::vector<Booked> rooms;
        int prepayment;
        QStringList listed;
        // Runs on a second session after the list is built and before it is confirmed.
        // beforeListing below runs earlier, for cases where the form must already show something
        // that then disappears.
        std::function<void(CheckOut &t, DbSession &other, qint64 order)> meanwhile;
        QString message;          // after kFiguresChanged
        const char *prepaymentRead;
        QStringList inHouseRead;
        // One text per listed room, goods first and damage second: "10 0" is goods of 10 and no
        // damage.
        QStringList goodsAndDamageRead;   // per listed room
        // Confirmed again with the figures read:
        bool closed;
        QStringList cash;
        QStringList left;
        std::function<void(CheckOut &t, qint64 order)> beforeListing = [](CheckOut &, qint64) {};
    };
    const std::vector<Case> cases = {
        {"the prepayment lowered to 100 after the form showed a refund of 270", {{"201", 30}}, 300, {"201"},
         [](CheckOut &, DbSession &other, qint64 order) {
             // A negative top-up lowers the prepayment from 300 to 100. The refund falls from 270
             // to 100 - 30 = 70, and the reduction appears in the ledger as its own entry ahead of
             // the refund.
             TopUpPrepayment(other, order, Amount::fromInt(-200), "退部分押金", kStamp);
         },
         "此单所开房间全部退完,应退客人余款  70  元", "100", {"201"}, {"0 0"}, true,
         {"续费收款 -200", "退房退款 -70"}, {}},
        {"another room of the order settled meanwhile", {{"201", 30}, {"202", 50}}, 300, {"201"},
         [](CheckOut &t, DbSession &other, qint64 order) {
             // Settling 202 takes its 50 from the prepayment, so 250 is left on 201. What the form
             // took for a partial check-out now closes the order, with 250 - 30 = 220 to refund.
             ASSERT_TRUE(t.settle(t.workList(order, {"202"}), &other).settled);
         },
         "此单所开房间全部退完,应退客人余款  220  元", "250", {"201"}, {"0 0"}, true, {"退房退款 -220"}, {}},
        {"a room added to the order meanwhile", {{"201", 30}}, 300, {"201"},
         [](CheckOut &, DbSession &other, qint64 order) {
             // The opposite case: a closing check-out turns into a partial one. No cash moves, and
             // 300 - 30 = 270 is carried to the new room and the order row.
             AddRow(other, "krrzk", {{"业务单编号", order}, {"所开房间号", "204"}, {"预收款", 300}, {"付款方式", "现金"},
                                     {"开房日期", "2026-3-6"}, {"开房时间", "8:00:00"}});
         },
         "此单所开房间尚没全部退完,余款  270  元将转做剩余房间的预付款", "300", {"201", "204"}, {"0 0"}, false, {},
         {"270", "order 270"}},
        {"goods ordered for a listed room", {{"201", 30}, {"202", 50}}, 300, {"201", "202"},
         [](CheckOut &t, DbSession &other, qint64 order) {
             // Two bottles at 5 add 10 to the due amount, so the refund is 300 - 80 - 10 = 210.
             ASSERT_FALSE(AddGoodsLine(other, t.stayOf(order, "202"), t.goodsId(), Amount::fromInt(5), 2).has_value());
         },
         "此单所开房间全部退完,应退客人余款  210  元", "300", {"201", "202"}, {"0 0", "10 0"}, true,
         {"退房退款 -210"}, {}},
        {"goods given back", {{"201", 30}, {"202", 50}}, 300, {"201", "202"},
         [](CheckOut &t, DbSession &other, qint64) {
             // The line added by beforeListing is the only row in splsk, so its ID can be read
             // without a condition.
             ASSERT_TRUE(RemoveGoodsLine(other, t.value("SELECT \"ID\" FROM splsk").toLongLong()));
         },
         "此单所开房间全部退完,应退客人余款  220  元", "300", {"201", "202"}, {"0 0", "0 0"}, true,
         {"退房退款 -220"}, {},
         [](CheckOut &t, qint64 order) {
             ASSERT_FALSE(
                 AddGoodsLine(t.db->session(), t.stayOf(order, "201"), t.goodsId(), Amount::fromInt(5), 2).has_value());
         }},
        {"damage noted on a signed order", {{"201", 30}}, 0, {"201"},
         [](CheckOut &t, DbSession &other, qint64 order) {
             // A signed order has no prepayment to balance, so the message gives the total due
             // instead: 30 + 15 = 45.
             ASSERT_FALSE(AddDamageLine(other, t.stayOf(order, "201"), "杯子损坏", 15, 1).has_value());
         },
         "应收款合计: 45", "0", {"201"}, {"0 15"}, true, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        for (const QString room : {"201", "202", "204"})
            AddRow(db->session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
        // In this table a prepayment of 0 stands for a signed order; the other cases pay cash.
        const bool isSigned = c.prepayment == 0;
        const qint64 order = checkIn(c.rooms, isSigned ? StayValue::kSigned : StayValue::kCash, c.prepayment);
        c.beforeListing(*this, order);
        const CheckOutInput shown = workList(order, c.listed);
        const auto other = db->openSession();
        c.meanwhile(*this, *other, order);
        // Already contains the other desk's change, so the comparison shows only what the stale
        // confirmation wrote, which must be nothing.
        const auto before = snapshot();

        const CheckOutResult r = settle(shown);

        EXPECT_FALSE(r.settled);
        ASSERT_TRUE(r.figuresChanged);
        EXPECT_EQ(r.message, CheckOutMessage::kFiguresChanged + c.message);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(r.prepayment.toGeneralText(), c.prepaymentRead);
        QStringList inHouse;
        for (const InHouseStay &stay : r.inHouse)
            inHouse << stay.room;
        EXPECT_EQ(inHouse, c.inHouseRead);
        QStringList extras;
        for (const CheckOutRoom &room : r.rooms)
            extras << room.goods.toGeneralText() + " " + QString::number(room.damage);
        EXPECT_EQ(extras, c.goodsAndDamageRead);
        EXPECT_EQ(r.due, TotalDue(r.rooms));

        // The operator confirms what the form now shows.
        CheckOutInput again = shown;
        // Rows, prepayment and rooms in house must all be replaced. If one of them kept its old
        // value, the settlement would find a difference again and send the figures back a second
        // time.
        again.rooms = r.rooms;
        again.shownPrepayment = r.prepayment;
        again.shownInHouse = inHouse;
        const CheckOutResult settled = settle(again);
        ASSERT_TRUE(settled.settled) << settled.message.toStdString();
        EXPECT_EQ(settled.orderClosed, c.closed);
        EXPECT_EQ(checkOutCash(), c.cash);
        EXPECT_EQ(prepaymentsLeft(order), c.left);
    }
}

// The order settles 201, then takes it again for the stay moved in from
// 202, with the same start: the second check-out must close that stay's
// row, not the first one's again, or the audit bills it for ever; and the
// audit books each stay with its own settled line.
TEST_F(CheckOut, ARoomTheOrderHeldBeforeClosesTheStayStillOpen)
{
    for (const QString room : {"201", "202"})
        AddRow(db->session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
    const qint64 order = checkIn({{"201", 200}, {"202", 200}}, StayValue::kCash, 1000);
    // Added while the stay is in 202. The line has to follow the stay into 201, and its 4 × 5 = 20
    // is what the audit must book once.
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "202"), goodsId(), Amount::fromInt(5), 4).has_value());
    const QDateTime firstOut = kClockNow;
    // Half an hour apart, so the two closed rows can be told from each other by their end.
    const QDateTime secondOut = kClockNow.addSecs(30 * 60);

    // Calls the settlement directly because the settle helper fixes the clock time, and this test
    // needs two different ones.
    ASSERT_TRUE(SettleCheckOut(db->session(), workList(order, {"201"}), kStamp, firstOut, rules(), pictures).settled);
    const CleaningEntry cleaned{"保洁员", "", "操作员", firstOut};
    ASSERT_TRUE(RegisterRoomCleaning(db->session(), CleaningScope::OneRoom, {"201"}, cleaned, pictures).registered);
    // Moves the stay from 202 into the cleaned 201 at a new price of 300. The order now has two
    // stays of 201 with the same start, one settled and one open, so order, room and start no
    // longer tell them apart.
    ASSERT_EQ(ChangeRoom(db->session(), {order, "202", "201", Amount::fromInt(300), true}, kStamp, pictures).outcome,
              RoomChangeOutcome::Changed);
    const CheckOutResult second =
        SettleCheckOut(db->session(), workList(order, {"201"}), kStamp, secondOut, rules(), pictures);
    ASSERT_TRUE(second.settled) << second.message.toStdString();
    EXPECT_TRUE(second.orderClosed);

    // Each stay's row closed once, at its own check-out.
    QSqlQuery q = db->session().exec("SELECT \"退房时间\" FROM rzjl WHERE \"业务单编号\" = ? ORDER BY \"ID\"", {order});
    // The row written first must still have the first end. If the second check-out had closed it
    // again, it would show the later time and the other row would still carry the open mark.
    std::vector<std::string> ends;
    while (db->session().next(q))
        ends.push_back(TextFormats::dateTime(SqlValue::fromDatabase(ColumnType::DateTime, q.value(0)).toDateTime())
                           .toStdString());
    EXPECT_EQ(ends, (std::vector<std::string>{TextFormats::dateTime(firstOut).toStdString(),
                                              TextFormats::dateTime(secondOut).toStdString()}));

    // The night before: 201 at 200 and the stay moved in at 300; nothing
    // after the morning they left, whose goods are booked once.
    const QDate checkInDay(2026, 3, 5);
    // The night of 3-5 has both stays, the second at its new price of 300. The following days must
    // have no room fee at all; the date 30 days on would reveal a row left open, since it would
    // still be billed.
    const struct {
        QDate date;
        QStringList rooms;
        const char *goods;
    } booked[] = {{checkInDay, {"200", "300"}, "0"},
                  {checkInDay.addDays(1), {}, "20"},
                  {checkInDay.addDays(2), {}, "0"},
                  {checkInDay.addDays(30), {}, "0"}};
    for (const auto &b : booked) {
        SCOPED_TRACE(b.date.toString(Qt::ISODate).toStdString());
        RunDailyAudit(db->session(), b.date, b.date);
        const QString where =
            QString(" FROM ywk WHERE \"审核日期\" = '%1' ORDER BY \"ID\"").arg(TextFormats::shortDate(b.date));
        QStringList rooms;
        for (const QString &fee : amountTexts("SELECT \"房费\"" + where)) {
            // Rows with a fee of 0 are skipped, because an audit row may exist for goods alone.
            if (fee != "0")
                rooms << fee;
        }
        EXPECT_EQ(rooms, b.rooms);
        Amount goods;
        // Added up over all rows of the day, so goods booked with both stays would show as 40
        // instead of 20.
        for (const QString &g : amountTexts("SELECT \"商品费\"" + where))
            goods += *Amount::parse(g);
        EXPECT_EQ(goods.toGeneralText().toStdString(), b.goods);
    }
}

// An earlier version left the first stay's row of 201 open; the order took
// 201 again later. Its check-out closes the row of the stay it settles.
TEST_F(CheckOut, ARowLeftOpenByAnEarlierVersionIsNotTakenForTheStay)
{
    for (const QString room : {"201", "202"})
        AddRow(db->session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
    const qint64 order = checkIn({{"201", 200}, {"202", 200}}, StayValue::kCash, 1000);
    ASSERT_TRUE(settle(workList(order, {"201"})).settled);
    // Puts the open-stay mark back on the row of 201, which has 打印位置 1 as the first room of the
    // check-in.
    db->session().exec("UPDATE rzjl SET \"退房时间\" = ? WHERE \"打印位置\" = 1",
                       {TextFormats::storedDateTime(*TextFormats::parseDateTime(TextFormats::kOpenStayMark))});
    // The whole row is kept as text, so any change to it would be noticed, not just a new end.
    const QStringList leftOpen = TableRowsAsText(db->session(), "rzjl").mid(0, 1);
    addBack(order, "201");

    // The second stay began at 15:00 on 3-6, after the 11:00 of kStamp, so the list needs an end
    // on the next day.
    ASSERT_TRUE(settle(listedAlone(order, "201", kNextDay)).settled);

    EXPECT_EQ(TableRowsAsText(db->session(), "rzjl").mid(0, 1), leftOpen);
    Table added(db->session(), "rzjl");
    // The added room follows the two booked at check-in, so its history row has 打印位置 3. Its 15:00
    // start confirms that it is the second stay, and its end must be the clock's time.
    added.setFilter(Filter::equals("打印位置", 3));
    added.open();
    ASSERT_TRUE(added.first());
    EXPECT_EQ(added.text("开房时间"), "15:00:00");
    EXPECT_EQ(added.dateTime("退房时间"), kClockNow);
}

// A goods or damage form left open on 201's stay while it is checked out and
// the room added to the order again: what it adds goes to no stay, and the
// next stay's check-out bills and moves only that stay's own lines.
TEST_F(CheckOut, LinesOfAStayThatLeftNeverReachTheNextStayOfTheRoom)
{
    for (const QString room : {"201", "202"})
        AddRow(db->session(), "kfztk", {{"客房号", room}, {"房间类型", "标准间"}, {"客房状态", RoomState::kClean}});
    const qint64 order = checkIn({{"201", 200}, {"202", 200}}, StayValue::kCash, 1000);
    // Plays the form left open: the key is taken while the stay is in house and used again after
    // it has left.
    const StayKey first = stayOf(order, "201");
    ASSERT_TRUE(settle(workList(order, {"201"})).settled);
    addBack(order, "201");

    // The order has 201 in house again, but with another start. The refusal therefore has to
    // compare the whole key; order and room would match.
    EXPECT_EQ(AddGoodsLine(db->session(), first, goodsId(), Amount::fromInt(5), 1), StayLineMessages::kNotInHouse);
    EXPECT_EQ(AddDamageLine(db->session(), first, "杯子损坏", 15, 1), StayLineMessages::kNotInHouse);
    EXPECT_EQ(count("splsk") + count("shlsk"), 0);

    // A line of the first stay an earlier version left behind.
    AddRow(db->session(), "splsk", {{"业务单编号", order}, {"房间号", "201"}, {"开房日期", first.startDate},
                                    {"开房时间", first.startTime}, {"合计", 9}});
    // Both stays now have lines under the same order and room. The total of 10 for the second
    // shows that the 9 left over from the first is not counted.
    const StayKey second = stayOf(order, "201");
    ASSERT_FALSE(AddGoodsLine(db->session(), second, goodsId(), Amount::fromInt(5), 2).has_value());
    EXPECT_EQ(GoodsTotal(db->session(), second), Amount::fromInt(10));

    ASSERT_TRUE(settle(listedAlone(order, "201", kNextDay)).settled);
    // The first settled line has no goods and the second only its own 10. The single row left in
    // splsk is the old one, neither billed nor moved.
    EXPECT_EQ(amountTexts("SELECT \"房间消费商品价\" FROM tfzk ORDER BY \"ID\""), QStringList({"0", "10"}));
    EXPECT_EQ(amountTexts("SELECT \"消费金额\" FROM spxfzk"), QStringList({"10"}));
    EXPECT_EQ(count("splsk"), 1);
}

TEST_F(CheckOut, TwoDesksSettlingTheSameRoomOneSucceeds)
{
    const qint64 order = checkIn({{"101", 300}, {"102", 150}}, StayValue::kCash, 500);
    ASSERT_FALSE(AddGoodsLine(db->session(), stayOf(order, "101"), goodsId(), Amount::fromInt(5), 2).has_value());
    // Both desks picked room 101 of the order before either confirmed.
    const CheckOutInput in = workList(order, {"101"});
    // Each desk writes only its own element, so the two threads of control do not share a result.
    std::array<CheckOutResult, 2> results;
    const auto errors =
        RunTwoDesksAtOnce(*db, [&](int desk, DbSession &session) { results[desk] = settle(in, &session); });
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    // Exactly one of the two must succeed. ASSERT is needed because the next line picks the loser
    // by assuming this.
    ASSERT_NE(results[0].settled, results[1].settled);
    EXPECT_EQ(results[results[0].settled ? 1 : 0].message, CheckOutMessage::kFailed);
    EXPECT_EQ(count("tfzk"), 1);
    EXPECT_EQ(count("spxfzk"), 1);
    EXPECT_EQ(closedAtClock(), 1);
    // 500 - 300 - 2 × 5 = 190. Had both desks deducted the room, the remainder would be negative.
    EXPECT_EQ(prepaymentsLeft(order), QStringList({"190", "order 190"}));
    EXPECT_EQ(count("kfztk", "\"客房状态\" = ?", {RoomState::kBeingCleaned}), 1);
}

} // namespace
