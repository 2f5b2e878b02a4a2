#include "soak/checker/tests/clean_books.h"

#include "common/tests/support/table_rows.h"
#include "common/text/text_formats.h"
#include "frontdesk/audit/daily_audit.h"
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

const QString kHolder = RoomHolder(QStringLiteral("WS01"), QStringLiteral("TForm5"));
const QDateTime kLease = HoldLeaseEnd(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
const CashStamp kCheckOutStamp{QStringLiteral("2026-3-6"), QStringLiteral("11:00:00"), QStringLiteral("退房操作员")};
const QDateTime kCheckOutClock = TextFormats::naiveDateTime(QDate(2026, 3, 6), QTime(11, 0, 5));

qint64 goodsId(DbSession &session, GoodsCatalogue catalogue, const QString &name)
{
    for (const GoodsItem &item : ListGoods(session, catalogue)) {
        if (item.name == name)
            return item.id;
    }
    ADD_FAILURE() << "no goods " << name.toStdString();
    return 0;
}

qint64 checkIn(DbSession &session, const QStringList &rooms, int prepayment, const CashStamp &stamp)
{
    CheckInInput in;
    in.name = QStringLiteral("王五");
    in.idType = QStringLiteral("身份证");
    in.idNumber = QStringLiteral("110101199001011234");
    in.sex = QStringLiteral("男");
    in.paymentWay = StayValue::kCash;
    in.prepayment = Amount::fromInt(prepayment);
    for (const QString &room : rooms) {
        in.rooms.push_back({room, QStringLiteral("标准间"), Amount::fromInt(200), false, 1});
        EXPECT_TRUE(HoldRoom(session, room, kHolder, kLease));
    }
    const CheckInResult r = ConfirmCheckIn(session, in, kHolder, stamp);
    EXPECT_TRUE(r.confirmed) << r.message.toStdString();
    return r.order;
}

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
void checkOut(DbSession &session, qint64 order, const QStringList &rooms)
{
    const BillingRules rules = LoadBillingRules(session);
    CheckOutInput in;
    in.order = order;
    for (const InHouseStay &stay : InHouseStaysOf(session, order)) {
        in.shownPrepayment = stay.prepayment;
        in.shownInHouse << stay.room;
        if (!rooms.contains(stay.room))
            continue;
        CheckOutRoom r;
        r.stay = stay;
        const ProposedCharge proposed =
            ProposeRoomCharge(stay, *TextFormats::parseDateTime(kCheckOutStamp.date, kCheckOutStamp.time), rules);
        r.quantity = proposed.quantity;
        r.roomCharge = proposed.charge;
        r.goods = GoodsTotal(session, stay.key());
        r.damage = DamageTotal(session, stay.key());
        r.endDate = kCheckOutStamp.date;
        r.endTime = kCheckOutStamp.time;
        in.rooms.push_back(r);
    }
    const CheckOutResult result = SettleCheckOut(session, in, kCheckOutStamp, kCheckOutClock, rules);
    EXPECT_TRUE(result.settled) << result.message.toStdString();
}

} // namespace

CleanBooks WriteCleanBooks(DbSession &session)
{
    CleanBooks books;
    for (const QString room : {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")})
        AddRow(session, QStringLiteral("kfztk"),
               {{QStringLiteral("客房号"), room}, {QStringLiteral("房间类型"), QStringLiteral("标准间")},
                {QStringLiteral("客房状态"), RoomState::kClean}});

    const StockStamp stocked{QStringLiteral("2026-3-5"), QStringLiteral("9:00:00"), QStringLiteral("库管")};
    EXPECT_FALSE(AddGoods(session, GoodsCatalogue::Room, QStringLiteral("矿泉水"), Amount::fromInt(5),
                          QStringLiteral("客房部")));
    books.roomGoods = goodsId(session, GoodsCatalogue::Room, QStringLiteral("矿泉水"));
    EXPECT_FALSE(StockIn(session, GoodsCatalogue::Room, books.roomGoods, 50, stocked));
    EXPECT_FALSE(AddGoods(session, GoodsCatalogue::Desk, QStringLiteral("可乐"), Amount::fromInt(3), QStringLiteral("前台")));
    books.deskGoods = goodsId(session, GoodsCatalogue::Desk, QStringLiteral("可乐"));
    EXPECT_FALSE(StockIn(session, GoodsCatalogue::Desk, books.deskGoods, 20, stocked));

    const SaveReservationResult reserved =
        SaveReservation(session, ReservationMode::New, 0, {QStringLiteral("赵六"), QStringLiteral("13800000000"), {}, {}},
                        {QDateTime(QDate(2026, 3, 5), QTime(10, 0)), QStringLiteral("前台")});
    EXPECT_TRUE(reserved.saved) << reserved.message.toStdString();
    books.reservation = reserved.number;

    books.stayingOrder = checkIn(session, {QStringLiteral("101"), QStringLiteral("102")}, 500,
                                 {QStringLiteral("2026-3-5"), QStringLiteral("14:00:00"), QStringLiteral("前台开房员")});
    books.billedOrder = checkIn(session, {QStringLiteral("103")}, 300,
                                {QStringLiteral("2026-3-5"), QStringLiteral("15:00:00"), QStringLiteral("前台开房员")});
    for (const QString room : {QStringLiteral("101"), QStringLiteral("102")}) {
        const auto refused = AddGoodsLine(session, stayOf(session, books.stayingOrder, room), books.roomGoods,
                                          Amount::fromInt(5), 2);
        EXPECT_FALSE(refused) << refused->toStdString();
    }

    checkOut(session, books.stayingOrder, {QStringLiteral("101")});
    checkOut(session, books.billedOrder, {QStringLiteral("103")});

    const auto unsold = SellDeskGoods(session, {books.deskGoods, QStringLiteral("可乐"), Amount::fromInt(3), 3, {}},
                                      kCheckOutClock, kCheckOutStamp);
    EXPECT_FALSE(unsold) << unsold->toStdString();

    const DailyAuditResult audited = RunDailyAudit(session, QDate(2026, 3, 5), QDate(2026, 3, 6));
    EXPECT_EQ(audited.chargedRooms, 3);

    books.firstPosting = session.scalar(QStringLiteral("SELECT MIN(\"ID\") FROM \"dqxjk\"")).toLongLong();
    return books;
}
