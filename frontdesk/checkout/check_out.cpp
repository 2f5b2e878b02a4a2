/*
 * Proposes the charge for a stay, checks the figures typed over it, and books the check-out of
 * rooms of an order. The proposal, the check and the booking each work the charge out through
 * ProposeRoomCharge, which is how a typed figure is told from a computed one. SettleCheckOut
 * writes in one unit of work: it locks, reads the order's in-house rows again, compares them with
 * what the form showed, and then moves the stays into the settled tables. The prepayment belongs
 * to the order though its in-house rows carry it, so a partial check-out writes the remainder back
 * to the rows that stay. When no room is left the order gets its bill, and an unsigned balance
 * goes to cash, bad debt or account.
 */
#include "frontdesk/checkout/check_out.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"
#include "frontdesk/desk/room_holds.h"
#include "frontdesk/goods/stay_lines.h"
#include "frontdesk/stay/stay_records.h"
#include "frontdesk/stay/stay_values.h"

#include <QDebug>

#include <algorithm>

namespace {

const QString kOrder = QStringLiteral("业务单编号");
// The in-house table keeps the room number under this name; the settled and goods lines use kRoom.
const QString kStayRoom = QStringLiteral("所开房间号");
const QString kRoom = QStringLiteral("房间号");
const QString kStartDate = QStringLiteral("开房日期");
const QString kStartTime = QStringLiteral("开房时间");
const QString kPrepayment = QStringLiteral("预收款");
const QString kPaymentWay = QStringLiteral("付款方式");
const QString kSigningUnit = QStringLiteral("签单单位");
const QString kPrintPosition = QStringLiteral("打印位置");
const QString kDue = QStringLiteral("应收款");

// One row per room of an order still in house. Settling removes the row, so the number of rows
// left decides whether the order closes.
const QString kInHouse = QStringLiteral("krrzk");
// One row for the order itself: it goes when the order closes, and takes the reduced prepayment
// when rooms remain.
const QString kOrders = QStringLiteral("zzkrk");
const QString kHistory = QStringLiteral("rzjl");
const QString kSettled = QStringLiteral("tfzk");
const QString kBill = QStringLiteral("ywdzk");
const QString kGoodsLines = QStringLiteral("splsk");
const QString kSettledGoods = QStringLiteral("spxfzk");
const QString kDamageLines = QStringLiteral("shlsk");

// What the inspector list stores when nobody was chosen.
const QString kNoInspector = QStringLiteral("  ");

// Reads the row the table stands on and does not move it, so the caller must position the table
// first.
InHouseStay readStay(const Table &t)
{
    InHouseStay s;
    s.order = t.integer(kOrder);
    s.room = t.text(kStayRoom);
    s.guest = t.text(QStringLiteral("客人姓名"));
    s.roomType = t.text(QStringLiteral("房间类型"));
    s.price = t.amount(QStringLiteral("开房价"));
    s.billingMode = t.text(QStringLiteral("计费方式"));
    s.startDate = t.text(kStartDate);
    s.startTime = t.text(kStartTime);
    s.prepayment = t.amount(kPrepayment);
    s.paymentWay = t.text(kPaymentWay);
    s.signingUnit = t.text(kSigningUnit);
    s.openOperator = t.text(QStringLiteral("开房操作员"));
    return s;
}

// Sorted by ID because the first row speaks for the order: SettleCheckOut takes the prepayment and
// payment way from it, and appendBill the guest's details.
void openInHouseRows(Table &t, qint64 order)
{
    t.setFilter(Filter::equals(kOrder, order));
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
}

QString general(Amount value)
{
    return value.toGeneralText();
}

// The texts of the stay row that travel into the settled line as they are.
void copyStayColumns(Table &to, const Table &stay, const QStringList &columns)
{
    for (const QString &c : columns)
        to.set(c, stay.value(c));
}

// The work-list row's end as a wall-clock moment; the stay cannot be
// billed without it.
QDateTime endOf(const CheckOutRoom &room)
{
    const std::optional<QDateTime> end = TextFormats::parseDateTime(room.endDate, room.endTime);
    if (!end)
        throw StayDataError(QStringLiteral("退房时间无法识别: %1 %2").arg(room.endDate, room.endTime));
    return *end;
}

// The stay's open check-in log row, closed now; its print position when
// found. The order can hold the room twice (settled, then moved or added in
// again with the same start): only the open row is the stay being settled,
// and only the one of its start, as an earlier version left rows open.
std::optional<qint64> closeHistoryRow(DbSession &session, const CheckOutRoom &room, const QDateTime &clockNow)
{
    Table history(session, kHistory);
    history.setFilter(OpenStayFilter(room.stay.order, room.stay.room, room.stay.startDate, room.stay.startTime));
    history.open();
    // A stay without an open log row is settled all the same; its settled line then has no print
    // position.
    if (!history.first())
        return std::nullopt;
    // A null position stays nullopt, so that appendSettledLine leaves the column unwritten instead
    // of storing a number.
    const std::optional<qint64> position =
        history.value(kPrintPosition).isNull() ? std::nullopt : std::optional<qint64>(history.integer(kPrintPosition));
    history.edit();
    // The log gets the clock's time, not the end date and time of the work list, which go into the
    // settled line and which the charge runs to.
    history.set(QStringLiteral("退房时间"), TextFormats::naiveDateTime(clockNow.date(), clockNow.time()));
    history.post();
    return position;
}

// Needs stay positioned on this room's in-house row, as some columns are copied straight from it.
// The id returned is what moveGoodsLines ties the goods to.
qint64 appendSettledLine(DbSession &session, const CheckOutInput &in, const CheckOutRoom &room, const Table &stay,
                         const ProposedCharge &system, std::optional<qint64> printPosition, const CashStamp &stamp)
{
    const InHouseStay &s = room.stay;
    Table line(session, kSettled);
    line.openForAppend({kOrder});
    line.append();
    line.set(kOrder, s.order);
    line.set(kStartDate, s.startDate);
    line.set(kStartTime, s.startTime);
    line.set(QStringLiteral("客人姓名"), s.guest);
    line.set(kRoom, s.room);
    line.set(QStringLiteral("开房价"), s.price);
    // The whole prepayment of the order, the same on each line of one check-out, so adding this
    // column up over lines would count it more than once.
    line.set(kPrepayment, s.prepayment);
    line.set(QStringLiteral("退房日期"), room.endDate);
    line.set(QStringLiteral("退房时间"), room.endTime);
    line.set(QStringLiteral("房间消费商品价"), room.goods);
    line.set(QStringLiteral("房间设施损坏赔偿"), Amount::fromInt(room.damage));
    line.set(kDue, room.due());
    line.set(QStringLiteral("电话费"), room.phone);
    line.set(QStringLiteral("房间类型"), s.roomType);
    line.set(QStringLiteral("在住时间"), room.quantity);
    line.set(QStringLiteral("房费"), room.roomCharge);
    line.set(QStringLiteral("备注"), room.remark);
    line.set(kPaymentWay, s.paymentWay);
    line.set(QStringLiteral("计费方式"), s.billingMode);
    line.set(QStringLiteral("开房操作员"), s.openOperator);
    line.set(QStringLiteral("退房操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    if (s.paymentWay == StayValue::kSigned)
        line.set(kSigningUnit, s.signingUnit);
    line.set(QStringLiteral("查房人员"), in.inspector.isEmpty() ? kNoInspector : in.inspector);
    // The address and member card too: the settlement report offers them.
    copyStayColumns(line, stay,
                    {QStringLiteral("信用卡号"), QStringLiteral("支票账号"), QStringLiteral("开户银行"),
                     QStringLiteral("地址"), QStringLiteral("会员卡号")});
    line.set(QStringLiteral("系统计时"), general(system.quantity));
    line.set(QStringLiteral("系统房费"), system.charge);
    // Compared with the proposal after the hourly minimum, so a charge raised to the minimum does
    // not count as altered. With a proposed charge of 200, a booked 180 gives yes, and so does a
    // changed stay time with the charge left at 200.
    const bool changed = system.quantity != room.quantity || system.charge != room.roomCharge;
    line.set(QStringLiteral("费用改动"), changed ? StayValue::kYes : StayValue::kNo);
    if (printPosition)
        line.set(kPrintPosition, *printPosition);
    line.post();
    return line.id();
}

// The stay's goods lines go to the goods history, dated by the check-out
// and tied to the stay's settled line.
void moveGoodsLines(DbSession &session, const CheckOutRoom &room, qint64 settledLine)
{
    Table lines(session, kGoodsLines);
    lines.setFilter(StayLineFilter(room.stay.key()));
    lines.setSort({{QStringLiteral("ID"), true}});
    lines.open();
    Table history(session, kSettledGoods);
    history.openForAppend({kOrder});
    // Each pass removes the line it has copied, so first() finds the next one and the loop ends
    // when none is left. Leaving out the removal would copy the same line forever.
    while (lines.first()) {
        history.append();
        // The two tables name their columns differently, so the line is carried over field by
        // field: 单价 becomes 消费价格 and 合计 becomes 消费金额.
        history.set(QStringLiteral("消费房间号"), lines.text(kRoom));
        history.set(QStringLiteral("商品名称"), lines.text(QStringLiteral("消费商品名称")));
        history.set(QStringLiteral("消费价格"), lines.amount(QStringLiteral("单价")));
        history.set(QStringLiteral("消费金额"), lines.amount(QStringLiteral("合计")));
        history.set(QStringLiteral("消费日期"), room.endDate);
        history.set(QStringLiteral("数量"), lines.integer(QStringLiteral("数量")));
        history.set(QStringLiteral("所属部门"), lines.text(QStringLiteral("所属部门")));
        history.set(kOrder, lines.integer(kOrder));
        history.set(QStringLiteral("结算房间ID"), settledLine);
        history.post();
        lines.remove();
    }
}

// The lines are dropped without a copy. Their total lives on in the damage column of the settled
// line, which is therefore written first.
void removeDamageLines(DbSession &session, const CheckOutRoom &room)
{
    Table lines(session, kDamageLines);
    lines.setFilter(StayLineFilter(room.stay.key()));
    lines.open();
    while (lines.first())
        lines.remove();
}

// Σ 应收款 of every settled line of the order, earlier partial check-outs
// included; summed here, as SQLite would add binary floating point.
Amount orderReceivable(DbSession &session, qint64 order)
{
    Table lines(session, kSettled);
    lines.setColumns({kDue});
    lines.setFilter(Filter::equals(kOrder, order));
    lines.open();
    Amount total;
    for (lines.first(); !lines.atEnd(); lines.next())
        total += lines.amount(kDue);
    return total;
}

// Which box, if any, the closing settles the balance by.
struct OffCash {
    // Set when an unsigned order closes with the prepayment at or above the amount due.
    bool badDebt = false;
    // Set when the amount due is above the prepayment, so it cannot go together with badDebt.
    bool onAccount = false;
    bool any() const { return badDebt || onAccount; }
};

// Call it with firstStay on the order's first in-house row and with this check-out's settled lines
// already posted. The prepayment and due passed in belong to the closing check-out alone, while
// the receivable read here covers the whole order.
void appendBill(DbSession &session, const CheckOutInput &in, const Table &firstStay, Amount prepayment, Amount due,
                OffCash offCash, const CashStamp &stamp)
{
    // The bill takes its date, time and remark from the last room of the list, so the list must
    // not be empty.
    const CheckOutRoom &last = in.rooms.back();
    const bool isSigned = firstStay.text(kPaymentWay) == StayValue::kSigned;
    // If an earlier partial check-out came to 100 and this one comes to 250, the receivable is 350
    // while due is 250.
    const Amount receivable = orderReceivable(session, in.order);
    Table bill(session, kBill);
    bill.openForAppend({kOrder});
    bill.append();
    bill.set(kOrder, in.order);
    bill.set(QStringLiteral("结算日期"), last.endDate);
    bill.set(QStringLiteral("结算时间"), last.endTime);
    copyStayColumns(bill, firstStay,
                    {QStringLiteral("客人姓名"), QStringLiteral("证件类型"), QStringLiteral("证件号码"),
                     QStringLiteral("性别"), QStringLiteral("国籍"), QStringLiteral("地址"), kPaymentWay});
    bill.set(QStringLiteral("结算备注"), last.remark);
    bill.set(QStringLiteral("结算操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    bill.set(QStringLiteral("应收金额"), receivable);
    if (isSigned) {
        bill.set(kSigningUnit, firstStay.text(kSigningUnit));
        // Written as 0 like every amount a signed bill leaves unwritten.
        bill.set(QStringLiteral("合计预收款"), Amount());
        // A signed bill ends here, without card columns, received amount or off-cash amounts.
        bill.post();
        return;
    }
    copyStayColumns(bill, firstStay, {QStringLiteral("信用卡号"), QStringLiteral("支票账号"), QStringLiteral("开户银行")});
    // Settled in cash, the refund or the extra payment brings the money kept to exactly the
    // receivable. The two cases below correct this for a balance that does not pass through cash.
    Amount received = receivable;
    if (offCash.badDebt) {
        // The balance is not paid back, so it counts as received. With a receivable of 350,
        // prepayment 300 and due 250, the bad debt is 50 and the received amount 400.
        bill.set(QStringLiteral("呆账金额"), prepayment - due);
        received = receivable + (prepayment - due);
    } else if (offCash.onAccount) {
        // The guest still owes this part, so it is taken off. With a receivable of 350, prepayment
        // 200 and due 250, 50 goes on account and 300 is received.
        bill.set(QStringLiteral("挂账金额"), due - prepayment);
        received = receivable - (due - prepayment);
    }
    bill.set(QStringLiteral("实收金额"), received);
    // Stored now, printed or not, so the bill can be reprinted.
    bill.set(QStringLiteral("合计预收款"), receivable + prepayment - due);
    bill.post();
}

} // namespace

// Takes no locks itself. SettleCheckOut uses it to learn which rooms to lock and reads the rows
// afresh once they are locked. An order with nothing in house gives an empty list.
std::vector<InHouseStay> InHouseStaysOf(DbSession &session, qint64 order)
{
    Table t(session, kInHouse);
    t.setFilter(Filter::equals(kOrder, order));
    t.setSort({{kStayRoom, true}});
    t.open();
    std::vector<InHouseStay> stays;
    for (t.first(); !t.atEnd(); t.next())
        stays.push_back(readStay(t));
    return stays;
}

// A room that is not in the table counts as not open, the same as one marked otherwise.
bool LongDistanceOpen(DbSession &session, const QString &room)
{
    Table t(session, QStringLiteral("kfztk"));
    t.setColumns({QStringLiteral("长途开通")});
    t.setFilter(Filter::equals(QStringLiteral("客房号"), room));
    t.open();
    return t.first() && t.text(QStringLiteral("长途开通")) == StayValue::kYes;
}

// The hourly minimum raises the charge but leaves the quantity alone, so the charge need not equal
// quantity times price. With a minimum of 30, an hourly stay computed at 20 is proposed at 30 for
// the same stay time.
ProposedCharge ProposeRoomCharge(const InHouseStay &stay, const QDateTime &end, const BillingRules &rules)
{
    const RoomCharge computed =
        ComputeRoomCharge(RoomStay{stay.startDate, stay.startTime, stay.billingMode, stay.price}, end, rules);
    ProposedCharge proposed{computed.quantity, computed.charge};
    if (stay.billingMode == StayValue::kHourly && proposed.charge < rules.hourlyMinimumNext)
        proposed.charge = rules.hourlyMinimumNext;
    return proposed;
}

// The prepayment is not taken off here; the callers set it against the total of all listed rooms.
Amount CheckOutRoom::due() const
{
    return Amount::fromInt(damage) + phone + goods + roomCharge;
}

CheckOutRoom ProposedCheckOutRoom(DbSession &session, const InHouseStay &stay, const CashStamp &at,
                                  const BillingRules &rules)
{
    CheckOutRoom room;
    room.stay = stay;
    room.endDate = at.date;
    room.endTime = at.time;
    // The end date and time must be filled in before this, as endOf reads them from the room and
    // throws StayDataError when they cannot be parsed.
    const ProposedCharge proposed = ProposeRoomCharge(stay, endOf(room), rules);
    room.quantity = proposed.quantity;
    room.roomCharge = proposed.charge;
    // SettleCheckOut works out these same two totals again under its locks and stops if they have
    // moved.
    room.goods = GoodsTotal(session, stay.key());
    room.damage = DamageTotal(session, stay.key());
    return room;
}

// Returns the first objection found, or nullopt when the room may be booked. It needs no database,
// but an unreadable end time leaves it as a StayDataError.
std::optional<QString> CheckOutRoomRefusal(const CheckOutRoom &room, const BillingRules &rules)
{
    if (const auto refused = RefuseTypedAmount(room.phone, QStringLiteral("电话费"), TypedSign::NotNegative))
        return refused;
    const QString stayTime = QStringLiteral("在住时间");
    if (const auto refused = RefuseTypedAmount(room.quantity, stayTime, TypedSign::NotNegative))
        return refused;
    const QString roomCharge = QStringLiteral("房费");
    // Only a typed stay time is multiplied by the price (by the form); the
    // stay's own times may bill more than a person may type.
    const ProposedCharge proposed = ProposeRoomCharge(room.stay, endOf(room), rules);
    if (room.quantity != proposed.quantity) {
        if (const auto refused = RefuseTypedLine(room.stay.price, room.quantity, roomCharge))
            return refused;
    }
    // A charge typed over the proposed one is held to what a person may type.
    const bool typedCharge = room.roomCharge != proposed.charge;
    if (const auto refused = typedCharge ? RefuseTypedAmount(room.roomCharge, roomCharge, TypedSign::NotNegative)
                                         : RefuseStorableAmount(room.roomCharge, roomCharge, TypedSign::NotNegative))
        return refused;
    // Checked last and on the sum, since parts that each fit can still add up to more than can be
    // stored.
    return RefuseStorableAmount(room.due(), QStringLiteral("应收款"), TypedSign::NotNegative);
}

// Equal room counts mean the order closes, and just then is a box offered. With 3 rooms in house,
// 2 listed, a prepayment of 300 and 250 due, the message carries 50 over to the remaining room.
BalanceShown CheckOutBalance(int inHouseRooms, int listedRooms, Amount prepayment, Amount due)
{
    BalanceShown shown;
    if (listedRooms == inHouseRooms) {
        // An exact match falls on this side, as a refund of 0 with the bad debt box.
        // SettleCheckOut draws the line at the same place.
        if (due <= prepayment) {
            shown.message = QStringLiteral("此单所开房间全部退完,应退客人余款  %1  元").arg(general(prepayment - due));
            shown.badDebtBox = true;
        } else {
            shown.message = QStringLiteral("此单所开房间全部退完,客人应再补款  %1  元").arg(general(due - prepayment));
            shown.onAccountBox = true;
        }
    } else if (prepayment > due) {
        shown.message =
            QStringLiteral("此单所开房间尚没全部退完,余款  %1  元将转做剩余房间的预付款").arg(general(prepayment - due));
    } else {
        // Also reached when the two are equal, as nothing is then left for the remaining rooms.
        shown.message = QStringLiteral("剩余房间的预付款不足,请通知客人补款");
    }
    return shown;
}

// The result tells the outcomes apart: settled, refused for a typed figure, figuresChanged with
// the fresh rows and totals, or a failure with its message and cause. An empty list gives just a
// message. CommitOutcomeUnknown is passed on to the caller.
CheckOutResult SettleCheckOut(DbSession &session, const CheckOutInput &in, const CashStamp &stamp,
                              const QDateTime &clockNow, const BillingRules &rules,
                              const StatePictureSource &pictures)
{
    CheckOutResult result;
    if (in.rooms.empty()) {
        result.message = CheckOutMessage::kEmptyList;
        return result;
    }
    QStringList listed;
    for (const CheckOutRoom &room : in.rooms)
        listed << room.stay.room;
    // Gives the room locks and the later state changes one order of rooms, however the list was
    // arranged.
    listed.sort();
    const Amount due = TotalDue(in.rooms);
    result.due = due;
    try {
        // A room listed twice would be charged twice in due and would upset the count that decides
        // whether the order closes.
        if (listed.removeDuplicates() > 0)
            throw DbError(QStringLiteral("退房列表中有重复的房间"));
        // Refusals come before the unit of work, so a mistyped figure is turned down without
        // taking any lock.
        for (const CheckOutRoom &room : in.rooms) {
            if (const auto refused = CheckOutRoomRefusal(room, rules)) {
                result.refused = true;
                result.message = *refused;
                return result;
            }
        }
        UnitOfWork work(session);
        // The lock calls follow a fixed sequence. The order is locked before its rooms are listed,
        // because that list decides which in-house rows to lock next.
        LockOrder locks(session);
        locks.rooms(listed);
        locks.orders({in.order});
        // The order's rooms as they are now: a room may have been added or
        // settled on another desk since this list was made.
        QStringList orderRooms = listed;
        for (const InHouseStay &s : InHouseStaysOf(session, in.order))
            orderRooms << s.room;
        orderRooms.sort();
        orderRooms.removeDuplicates();
        locks.inHouseRooms(orderRooms);
        locks.history({in.order});
        // Taken before the goods and damage totals are read, so that the figures compared below
        // belong to the lines moved and removed later.
        locks.otherRows(kDamageLines, kOrder, {in.order});
        locks.otherRows(kGoodsLines, kOrder, {in.order});

        Table stays(session, kInHouse);
        openInHouseRows(stays, in.order);
        if (stays.isEmpty())
            throw DbError(QStringLiteral("业务单 %1 已不在住").arg(in.order));
        // The start is compared as well as the room number: a room settled meanwhile and opened
        // again in the same order has another start and must not be taken for the listed stay.
        for (const CheckOutRoom &room : in.rooms) {
            // Exactly the stay the list was made from, still in house.
            if (room.stay.order != in.order || !stays.locate(kStayRoom, room.stay.room)
                || stays.text(kStartDate) != room.stay.startDate || stays.text(kStartTime) != room.stay.startTime)
                throw DbError(QStringLiteral("房间 %1 已不在住").arg(room.stay.room));
        }
        // What the form showed is what is booked: P, which rooms stay (and so
        // whether the order closes), and the goods and damage billed.
        stays.first();
        // Any row would do, as a partial check-out writes the same remainder to all rows that
        // stay.
        const Amount prepayment = stays.amount(kPrepayment);
        const bool isSigned = stays.text(kPaymentWay) == StayValue::kSigned;
        std::vector<InHouseStay> inHouse;
        QStringList inHouseRooms;
        for (bool more = stays.first(); more; more = stays.next()) {
            inHouse.push_back(readStay(stays));
            inHouseRooms << inHouse.back().room;
        }
        // The rows came by ID; the list handed back to the form goes by room.
        std::sort(inHouse.begin(), inHouse.end(),
                  [](const InHouseStay &a, const InHouseStay &b) { return a.room < b.room; });
        inHouseRooms.sort();
        QStringList shownRooms = in.shownInHouse;
        shownRooms.sort();
        // List comparison depends on order, which is why both lists were sorted first.
        bool changed = prepayment != in.shownPrepayment || inHouseRooms != shownRooms;
        std::vector<CheckOutRoom> asRead = in.rooms;
        // The fresh goods and damage go into a copy, so that the form can be given corrected
        // rooms. Typed charges, phone fees and remarks stay as they were.
        for (CheckOutRoom &room : asRead) {
            const StayKey key = room.stay.key();
            const Amount goods = GoodsTotal(session, key);
            const qint64 damage = DamageTotal(session, key);
            // Both totals are read before this test, so each room in the copy is brought up to
            // date even after a difference has been found.
            changed = changed || goods != room.goods || damage != room.damage;
            room.goods = goods;
            room.damage = damage;
            room.stay.prepayment = prepayment;
        }
        if (changed) {
            result.figuresChanged = true;
            result.prepayment = prepayment;
            result.due = TotalDue(asRead);
            // A signed order settles nothing in cash: its figure is the amount due.
            result.message = CheckOutMessage::kFiguresChanged
                + (isSigned ? QStringLiteral("应收款合计: ") + general(result.due)
                            : CheckOutBalance(int(inHouse.size()), int(asRead.size()), prepayment, result.due).message);
            result.inHouse = std::move(inHouse);
            result.rooms = std::move(asRead);
            return result;   // rolled back: nothing was written
        }
        // Comparing counts is enough: the listed rooms are distinct and each was found among these
        // rows. It has to happen before the rows are removed.
        const bool closed = stays.count() == int(in.rooms.size());
        // A box counts only where it fits the balance read here.
        OffCash offCash;
        if (closed && !isSigned) {
            offCash.badDebt = prepayment >= due && in.badDebt;
            offCash.onAccount = due > prepayment && in.onAccount;
        }

        for (const CheckOutRoom &room : in.rooms) {
            // Positions the table for both readStay and appendSettledLine, which work on the
            // current row.
            stays.locate(kStayRoom, room.stay.room);
            // Worked out again from the row just read, so the settled line records the system's
            // own figure beside the one booked.
            const ProposedCharge system = ProposeRoomCharge(readStay(stays), endOf(room), rules);
            const std::optional<qint64> position = closeHistoryRow(session, room, clockNow);
            CheckOutRoom settled = room;
            settled.stay.prepayment = prepayment;
            // The settled line goes in first because the goods history needs its id.
            const qint64 line = appendSettledLine(session, in, settled, stays, system, position, stamp);
            moveGoodsLines(session, room, line);
            removeDamageLines(session, room);
        }
        // A room the board no longer shows as occupied keeps its state.
        for (const QString &room : listed)
            MoveRoomState(session, room, RoomState::kOccupied, std::nullopt, RoomState::kBeingCleaned, {}, pictures);

        Table order(session, kOrders);
        order.setFilter(Filter::equals(kOrder, in.order));
        order.open();
        if (closed) {
            // The bill comes after the settled lines, which it sums, and before the in-house rows
            // are removed, from which it copies the guest's details.
            stays.first();
            appendBill(session, in, stays, prepayment, due, offCash, stamp);
            if (order.first())
                order.remove();
        }
        for (const CheckOutRoom &room : in.rooms) {
            stays.locate(kStayRoom, room.stay.room);
            stays.remove();
        }
        if (!closed) {
            // The rows left are the rooms that stay. The remainder may be negative: 200 prepaid
            // with 250 due leaves -50, which then counts against the next check-out.
            for (stays.first(); !stays.atEnd(); stays.next()) {
                stays.edit();
                stays.set(kPrepayment, prepayment - due);
                stays.post();
            }
            if (order.first()) {
                order.edit();
                order.set(kPrepayment, prepayment - due);
                order.post();
            }
        }
        if (closed && !isSigned && !offCash.any()) {
            // The amount is signed from the desk's side. With 250 due, a prepayment of 200 posts
            // 50 as an extra payment, and one of 300 posts -50 as a refund; equal figures go in as
            // a refund of 0. Partial, signed and off-cash check-outs post nothing here.
            const QString kind = due > prepayment ? CashKind::kCheckOutExtra : CashKind::kCheckOutRefund;
            PostCashEntry(session, FrontDeskCashLedger(), kind, due - prepayment, in.order, stamp);
        }
        work.commit();
        // Set after the commit, so a failure before it can never be reported as settled.
        result.settled = true;
        result.orderClosed = closed;
        result.signedBill = closed && isSigned;
        // The prepayment before this check-out's due was taken off.
        result.prepayment = prepayment;
        result.settledOffCash = offCash.any();
        return result;
    } catch (const CommitOutcomeUnknown &) {
        throw;   // not a failure: the form says the outcome is unknown
    } catch (const DbError &e) {
        qWarning() << "SettleCheckOut:" << e.text();
        result.message = FailureMessage(e, CheckOutMessage::kFailed);
        result.cause = std::current_exception();
        return result;
    } catch (const StayDataError &e) {
        qWarning() << "SettleCheckOut:" << e.text();
        // Unreadable stay data has no message of its own for the desk: the general failure text
        // below is used, and the cause keeps the details.
        result.cause = std::current_exception();
    }
    result.message = CheckOutMessage::kFailed;
    return result;
}

// An empty list gives 0. It serves both the list as submitted and the copy with fresh figures.
Amount TotalDue(const std::vector<CheckOutRoom> &rooms)
{
    Amount due;
    for (const CheckOutRoom &room : rooms)
        due += room.due();
    return due;
}
