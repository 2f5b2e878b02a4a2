/*
 * Does the arithmetic and the database reads behind a check-in form. Discounts are worked out as
 * exact decimal amounts, with rounding to the yuan as a separate last step. The work list keeps
 * the picked rooms beside a running prepayment proposal, and add and take move the two together.
 * An order number is first previewed by ReadCheckInCounter, which reserves nothing, and is drawn
 * by UseUpCancelledOrderNumber when a form is given up.
 */
#include "frontdesk/checkin/check_in_draft.h"

#include "common/db/counters.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlQuery>

namespace {

const QString kCounterTable = QStringLiteral("ywdbh");
const QString kOrderColumn = QStringLiteral("业务单编号");

} // namespace

// A rate of 85 becomes 0.85, so a base of 188 gives 159.80. The cast makes the product 64 bits
// wide before the division.
Amount ExactDiscountedPrice(int rate, Amount base)
{
    // rate per cent as an amount: rate ÷ 100 is exact at four places.
    return base.times(Amount::fromUnits(int64_t(rate) * Amount::kUnit / 100));
}

Amount DiscountedPrice(int rate, Amount base)
{
    // 85 per cent of 188 is 159.80 and gives 160; 50 per cent of 101 is 50.50 and gives 50.
    return ExactDiscountedPrice(rate, base).roundedTo(0);
}

std::optional<int> DiscountRateFor(Amount agreed, Amount base)
{
    if (base.isZero())
        return std::nullopt;
    return int(agreed.percentOf(base));
}

bool CheckInWorkList::holds(const QString &room) const
{
    for (const CheckInRoom &r : rooms_)
        if (r.room == room)
            return true;
    return false;
}

Amount CheckInWorkList::expectedCharge(const CheckInRoom &room)
{
    // The same product serves both ways of charging: 200 a day for 3 days is 600, and 40 an hour
    // for 3 hours is 120.
    return room.agreedPrice.times(room.plannedStay);
}

bool CheckInWorkList::add(const CheckInRoom &room, const QString &paymentWay)
{
    if (isFull())
        return false;
    rooms_.push_back(room);
    // Under signing the room still joins the list while the proposal stays put. For take to cancel
    // this sum exactly, it must be given a way on the same side of this test.
    if (paymentWay != StayValue::kSigned)
        proposal_ += expectedCharge(room);
    return true;
}

std::optional<CheckInRoom> CheckInWorkList::take(int index, const QString &paymentWay)
{
    if (index < 0 || index >= int(rooms_.size()))
        return std::nullopt;
    // Copied before the erase, which would leave a reference pointing at the next room or past the
    // end.
    const CheckInRoom room = rooms_[size_t(index)];
    rooms_.erase(rooms_.begin() + index);
    if (paymentWay != StayValue::kSigned)
        proposal_ -= expectedCharge(room);
    return room;
}

CheckInCounter ReadCheckInCounter(DbSession &session)
{
    CheckInCounter counter;
    // With the counter at 1204 the form shows 1205; another desk may still draw that number first.
    counter.nextOrder = Counters::Current(session, kCounterTable, kOrderColumn) + 1;
    QSqlQuery row = session.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                     .arg(SqlColumn(kCounterTable, QStringLiteral("默认押金")),
                                          SqlColumn(kCounterTable, QStringLiteral("跳单")), SqlTable(kCounterTable)));
    if (session.next(row)) {
        counter.defaultDeposit = Amount::fromVariant(row.value(0));
        counter.skipsNumbers = StayValue::SkipsOrderNumbers(row.value(1).toString());
    }
    return counter;
}

bool UseUpCancelledOrderNumber(DbSession &session)
{
    // The setting is read afresh inside the unit of work. The early return skips the commit,
    // having written nothing.
    UnitOfWork work(session);
    if (!ReadCheckInCounter(session).skipsNumbers)
        return false;
    Counters::Draw(session, kCounterTable, kOrderColumn);
    work.commit();
    return true;
}

std::vector<CleanRoom> ListCleanRooms(DbSession &session)
{
    const QString t = QStringLiteral("kfztk");
    const auto c = [&](const char *name) { return SqlColumn(t, QString::fromUtf8(name)); };
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? ORDER BY %1")
                                       .arg(c("客房号"), c("房间类型"), c("客房代码"), c("房间单价"), c("钟点房价"),
                                            SqlTable(t), c("客房状态")),
                                   {RoomState::kClean});
    std::vector<CleanRoom> rooms;
    // The braces fill CleanRoom by position, so the SELECT's column order must follow the struct's
    // field order.
    while (session.next(query))
        rooms.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         Amount::fromVariant(query.value(3)), Amount::fromVariant(query.value(4))});
    return rooms;
}

QString RoomStateNow(DbSession &session, const QString &room)
{
    const QString t = QStringLiteral("kfztk");
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                       .arg(SqlColumn(t, QStringLiteral("客房状态")), SqlTable(t),
                                            SqlColumn(t, QStringLiteral("客房号"))),
                                   {room});
    return session.next(query) ? query.value(0).toString() : QString();
}
