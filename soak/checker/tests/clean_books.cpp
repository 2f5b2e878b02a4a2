/*
 * Fills a test database with a few days of hotel business by calling the front desk's own
 * operations, so that counters, stock, till rows and bills come out as those operations write
 * them. Only the rooms and one signing company go in as bare rows. Small helpers join the steps
 * that belong together: hold then check in, gather the in-house stays then settle, find an ID by
 * name or order. WriteCleanBooks comes first, and WriteMoreBusiness carries on with the orders
 * whose numbers it returned. A refused step is recorded as a gtest failure and the run goes on.
 */
#include "soak/checker/tests/clean_books.h"

#include "common/tests/support/table_rows.h"
#include "common/text/text_formats.h"
#include "common/db/schema.h"
#include "common/records/cash_desk.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/charges/extra_charges.h"
#include "frontdesk/corrections/settled_adjustments.h"
#include "frontdesk/corrections/stay_time_corrections.h"
#include "frontdesk/inhouse/add_rooms.h"
#include "frontdesk/inhouse/prepayment_top_up.h"
#include "frontdesk/inhouse/room_change.h"
#include "frontdesk/charges/desk_sale.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/checkout/check_out.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/goods_catalogues.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/reservations/reservations.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <gtest/gtest.h>

namespace {

// The hold on a room and the call that then takes the room are given this same holder; a hold
// under another name would not be the desk's own.
const QString kHolder = RoomHolder(QStringLiteral("WS01"), QStringLiteral("TForm5"));
// Counted from 14:00 on 2026-3-5 and shared by every hold here, also by those for check-ins
// stamped 15:00 or 16:00.
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
const CashStamp kCheckOutStamp{QStringLiteral("2026-3-6"), QStringLiteral("11:00:00"), QStringLiteral("退房操作员")};
// Five seconds after the 11:00:00 of kCheckOutStamp. Settling and the desk sale take both values,
// so move the two together.
const QDateTime kCheckOutClock = TextFormats::naiveDateTime(QDate(2026, 3, 6), QTime(11, 0, 5));

// Finds the ID by listing the catalogue, because AddGoods hands back only a refusal. The first
// item of that name wins.
qint64 goodsId(DbSession &session, GoodsCatalogue catalogue, const QString &name)
{
    for (const GoodsItem &item : ListGoods(session, catalogue)) {
        if (item.name == name)
            return item.id;
    }
    // The helpers return values, so gtest's fatal assertions cannot be used in them. The failure
    // is recorded and the caller goes on with ID 0.
    ADD_FAILURE() << "no goods " << name.toStdString();
    return 0;
}

// Checks in one order for one guest with one stay per room, each at 200, and returns the order
// number. The prepayment is for the whole order, not for each room.
qint64 checkIn(DbSession &session, const QStringList &rooms, int prepayment, const CashStamp &stamp,
              const QString &payment = StayValue::kCash)
{
    CheckInInput in;
    in.name = QStringLiteral("王五");
    in.idType = QStringLiteral("身份证");
    in.idNumber = QStringLiteral("110101199001011234");
    in.sex = QStringLiteral("男");
    in.paymentWay = payment;
    in.prepayment = Amount::fromInt(prepayment);
    if (payment == StayValue::kSigned)
        in.signingUnit = QStringLiteral("东方公司");
    // Each room is held before the check-in is confirmed, under the holder that ConfirmCheckIn is
    // given below.
    for (const QString &room : rooms) {
        in.rooms.push_back({room, QStringLiteral("标准间"), Amount::fromInt(200), false, 1});
        EXPECT_TRUE(HoldRoom(session, room, kHolder, kLease));
    }
    const CheckInResult r = ConfirmCheckIn(session, in, kHolder, stamp);
    EXPECT_TRUE(r.confirmed) << r.message.toStdString();
    return r.order;
}

// Looks among the stays now in house, so it has to be called before the room is checked out. A
// room not found gives a failure and an empty key.
StayKey stayOf(DbSession &session, qint64 order, const QString &room)
{
    for (const InHouseStay &stay : InHouseStaysOf(session, order)) {
        if (stay.room == room)
            return stay.key();
    }
    ADD_FAILURE() << "room not in house: " << room.toStdString();
    return {};
}

// The check-out form's work list of `rooms`, at the figures it proposes.
void checkOut(DbSession &session, qint64 order, const QStringList &rooms, bool onAccount = false,
              bool badDebt = false)
{
    // Loaded once, so the proposed figures and the settlement work from the same rules.
    const BillingRules rules = LoadBillingRules(session);
    CheckOutInput in;
    in.order = order;
    in.onAccount = onAccount;
    in.badDebt = badDebt;
    // The input also carries what the clerk saw: the prepayment and all rooms in house, including
    // those that stay. For 101 out of 101 and 102, shownInHouse holds both rooms and in.rooms
    // holds only 101.
    for (const InHouseStay &stay : InHouseStaysOf(session, order)) {
        in.shownPrepayment = stay.prepayment;
        in.shownInHouse << stay.room;
        if (!rooms.contains(stay.room))
            continue;
        in.rooms.push_back(ProposedCheckOutRoom(session, stay, kCheckOutStamp, rules));
    }
    const CheckOutResult result = SettleCheckOut(session, in, kCheckOutStamp, kCheckOutClock, rules);
    EXPECT_TRUE(result.settled) << result.message.toStdString();
    // Only a bill closed on account or as a bad debt is settled off cash; a signed bill goes
    // through here with both flags false.
    EXPECT_EQ(result.settledOffCash, onAccount || badDebt);
}

// Takes the lowest ID when the order has several rows in the table, and gives 0 when it has none,
// since MIN over no rows is null. Callers use it for one-room orders, where a single row is
// expected.
qint64 idOf(DbSession &session, const QString &table, qint64 order)
{
    return session
        .scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ?")
                    .arg(SqlColumn(table, QStringLiteral("ID")), SqlTable(table), SqlColumn(table, QStringLiteral("业务单编号"))),
                {order})
        .toLongLong();
}

void addRooms(DbSession &session, const QStringList &rooms)
{
    for (const QString &room : rooms)
        AddRow(session, QStringLiteral("kfztk"),
               {{QStringLiteral("客房号"), room}, {QStringLiteral("房间类型"), QStringLiteral("标准间")},
                {QStringLiteral("客房状态"), RoomState::kClean}});
}

} // namespace

// The tests spell out figures that follow from the quantities, prices, times and order of calls
// below, so a change here has to be carried into their expected texts.
CleanBooks WriteCleanBooks(DbSession &session)
{
    CleanBooks books;
    addRooms(session, {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")});

    const StockStamp stocked{QStringLiteral("2026-3-5"), QStringLiteral("9:00:00"), QStringLiteral("库管")};
    // These calls return a refusal text, or nothing when they succeed, hence EXPECT_FALSE.
    EXPECT_FALSE(AddGoods(session, GoodsCatalogue::Room, QStringLiteral("矿泉水"), Amount::fromInt(5),
                          QStringLiteral("客房部")));
    books.roomGoods = goodsId(session, GoodsCatalogue::Room, QStringLiteral("矿泉水"));
    EXPECT_FALSE(StockIn(session, GoodsCatalogue::Room, books.roomGoods, 50, stocked));
    EXPECT_FALSE(AddGoods(session, GoodsCatalogue::Desk, QStringLiteral("可乐"), Amount::fromInt(3), QStringLiteral("前台")));
    books.deskGoods = goodsId(session, GoodsCatalogue::Desk, QStringLiteral("可乐"));
    EXPECT_FALSE(StockIn(session, GoodsCatalogue::Desk, books.deskGoods, 20, stocked));

    // A new reservation is saved under number 0; the number it was given comes back in the result.
    const SaveReservationResult reserved =
        SaveReservation(session, ReservationMode::New, 0, {QStringLiteral("赵六"), QStringLiteral("13800000000"), {}, {}},
                        {QDateTime(QDate(2026, 3, 5), QTime(10, 0)), QStringLiteral("前台")});
    EXPECT_TRUE(reserved.saved) << reserved.message.toStdString();
    books.reservation = reserved.number;

    books.stayingOrder = checkIn(session, {QStringLiteral("101"), QStringLiteral("102")}, 500,
                                 {QStringLiteral("2026-3-5"), QStringLiteral("14:00:00"), QStringLiteral("前台开房员")});
    // Checked in second so that it holds the later order number: the test that sets the order
    // counter back by one expects this order's bill to be ahead of it.
    books.billedOrder = checkIn(session, {QStringLiteral("103")}, 300,
                                {QStringLiteral("2026-3-5"), QStringLiteral("15:00:00"), QStringLiteral("前台开房员")});
    // Two bottles at 5 for each room: 10 on each stay, and room stock goes from 50 to 46. The
    // lines need the stock taken in above and both rooms still in house.
    for (const QString &room : {QStringLiteral("101"), QStringLiteral("102")}) {
        const auto refused = AddGoodsLine(session, stayOf(session, books.stayingOrder, room), books.roomGoods,
                                          Amount::fromInt(5), 2);
        EXPECT_FALSE(refused) << refused->toStdString();
    }

    // A partial check-out: 102 keeps the order in house and no bill is written yet, so the bill of
    // room 103 becomes the first row of ywdzk.
    checkOut(session, books.stayingOrder, {QStringLiteral("101")});
    checkOut(session, books.billedOrder, {QStringLiteral("103")});

    // Three sold from a stock of 20 leave 17.
    const auto unsold = SellDeskGoods(session, {books.deskGoods, QStringLiteral("可乐"), Amount::fromInt(3), 3, {}},
                                      kCheckOutClock, kCheckOutStamp);
    EXPECT_FALSE(unsold) << unsold->toStdString();

    // Run after the check-outs, it still charges three rooms for 2026-3-5: 101, 102 and 103 were
    // in house that night, whether settled since or not.
    const DailyAuditResult audited = RunDailyAudit(session, QDate(2026, 3, 5), QDate(2026, 3, 6));
    EXPECT_EQ(audited.chargedRooms, 3);

    books.firstPosting = session.scalar(QStringLiteral("SELECT MIN(\"ID\") FROM \"dqxjk\"")).toLongLong();
    return books;
}

// Needs the books as WriteCleanBooks left them: room 102 in house and booked by the audit, and
// room 103 settled. Each of the five new rooms serves one story below.
MoreBooks WriteMoreBusiness(DbSession &session, const CleanBooks &books)
{
    const CashStamp later{QStringLiteral("2026-3-6"), QStringLiteral("16:00:00"), QStringLiteral("前台")};
    addRooms(session, {QStringLiteral("104"), QStringLiteral("105"), QStringLiteral("106"), QStringLiteral("107"),
                       QStringLiteral("108")});
    AddRow(session, QStringLiteral("qddw"), {{QStringLiteral("签单单位名称"), QStringLiteral("东方公司")},
                                            {QStringLiteral("代码"), QStringLiteral("001")}});

    // The order in house: moved out of a room the audit has booked, topped
    // up, and a room added.
    const RoomChangeResult moved =
        ChangeRoom(session, {books.stayingOrder, QStringLiteral("102"), QStringLiteral("104"), Amount::fromInt(180), true},
                   later);
    // The company row just added is the one checkIn names on a signed order. Room 104 now carries
    // the stay that was in 102, which is why its krrzk ID is looked up by the new room number
    // after the move.
    EXPECT_EQ(moved.outcome, RoomChangeOutcome::Changed) << moved.message.toStdString();
    const qint64 movedStay = session
                                 .scalar(QStringLiteral("SELECT \"ID\" FROM \"krrzk\" WHERE \"所开房间号\" = ?"),
                                         {QStringLiteral("104")})
                                 .toLongLong();
    // Sets the arrival to 13:00, an hour before the order's check-in at 14:00.
    const StayTimeCorrectionResult earlier = CorrectInHouseCheckIn(
        session, movedStay, QStringLiteral("2026-3-5"), QStringLiteral("13:00:00"), QStringLiteral("到店时间"), later);
    EXPECT_EQ(earlier.outcome, StayTimeCorrectionResult::Outcome::Done) << earlier.message.toStdString();
    TopUpPrepayment(session, books.stayingOrder, Amount::fromInt(100), QStringLiteral("续住"), later);
    EXPECT_TRUE(HoldRoom(session, QStringLiteral("105"), kHolder, kLease));
    const AddRoomsResult added = AddRoomsToOrder(
        session, books.stayingOrder, {{QStringLiteral("105"), QStringLiteral("标准间"), Amount::fromInt(150), false, 1}},
        kHolder, later);
    EXPECT_TRUE(added.confirmed) << added.message.toStdString();

    // The cash bill charged more after its check-out.
    const ExtraChargeResult phone = AddExtraCharge(
        session, {idOf(session, QStringLiteral("tfzk"), books.billedOrder), ExtraChargeType::PhoneFee, Amount::fromInt(20), {}, {}},
        later);
    EXPECT_EQ(phone.outcome, ExtraChargeResult::Outcome::Done) << phone.message.toStdString();

    // A signed bill paid partly into the till, partly elsewhere.
    const CashStamp morning{QStringLiteral("2026-3-5"), QStringLiteral("16:00:00"), QStringLiteral("前台")};
    // Its stamp is 16:00 on 2026-3-5, as for the two check-ins further down, so that the stays
    // begin before checkOut settles them at 11:00 the next day.
    const qint64 signedOrder = checkIn(session, {QStringLiteral("106")}, 0, morning, StayValue::kSigned);
    checkOut(session, signedOrder, {QStringLiteral("106")});
    const qint64 signedBill = idOf(session, QStringLiteral("ywdzk"), signedOrder);
    // The flag tells whether the money goes into the till: 50 does and 30 does not, so the bill is
    // paid 80 while the till gains 50.
    EXPECT_EQ(WriteOffSignedBill(session, signedBill, Amount::fromInt(50), {}, true, later).outcome,
              WriteOffResult::Outcome::Done);
    EXPECT_EQ(WriteOffSignedBill(session, signedBill, Amount::fromInt(30), {}, false, later).outcome,
              WriteOffResult::Outcome::Done);

    // Closed on account, charged more, then paid.
    const qint64 owing = checkIn(session, {QStringLiteral("107")}, 100, morning);
    // The prepayment of 100 is less than the room's 200, so something is left owing. The extra
    // charge of 10 comes before the write-off, which then has to cover it too.
    checkOut(session, owing, {QStringLiteral("107")}, true, false);
    const ExtraChargeResult room = AddExtraCharge(
        session, {idOf(session, QStringLiteral("tfzk"), owing), ExtraChargeType::RoomFee, Amount::fromInt(10), {}, {}}, later);
    EXPECT_EQ(room.outcome, ExtraChargeResult::Outcome::Done) << room.message.toStdString();
    EXPECT_EQ(WriteOffOnAccount(session, idOf(session, QStringLiteral("ywdzk"), owing), {}, later).outcome,
              WriteOffResult::Outcome::Done);

    // Closed as a bad debt, then its phone charge corrected.
    const qint64 overpaid = checkIn(session, {QStringLiteral("108")}, 1000, morning);
    // Here the prepayment of 1000 is well above the room's 200, the opposite case to room 107.
    checkOut(session, overpaid, {QStringLiteral("108")}, false, true);
    const AdjustmentResult adjusted = AdjustSettledCharge(session, idOf(session, QStringLiteral("tfzk"), overpaid),
                                                          SettledCharge::PhoneFee, Amount::fromInt(50),
                                                          QStringLiteral("漏记电话费"), later);
    EXPECT_EQ(adjusted.outcome, AdjustmentResult::Outcome::Done) << adjusted.message.toStdString();

    // Comes after all the postings above, because the amount handed over is the till balance read
    // at this moment.
    PostCashHandover(session, FrontDeskCashLedger(), CashBalance(session, FrontDeskCashLedger()), later);
    RunDailyAudit(session, QDate(2026, 3, 6), QDate(2026, 3, 6));
    return {idOf(session, QStringLiteral("ywdzk"), owing), idOf(session, QStringLiteral("ywdzk"), overpaid)};
}
