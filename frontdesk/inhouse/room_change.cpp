/*
 * Moves a stay from one room to another and lists the stays and prices such a move starts from.
 * ChangeRoom takes its locks first, reads the stay and its open history row, switches the state of
 * both rooms, rewrites the two stay rows, lets the unbilled lines follow, and logs the change, in
 * one transaction. Refusals and database failures come back as a result with a text to show; only
 * a commit with an unknown outcome is thrown on to the caller.
 */
#include "frontdesk/inhouse/room_change.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"
#include "frontdesk/checkin/check_in_draft.h"
#include "frontdesk/stay/stay_records.h"
#include "frontdesk/stay/stay_values.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// The in-house and history tables share these column names, which is what lets MoveStayRow write
// to either.
const QString kOrder = QStringLiteral("业务单编号");
const QString kStayRoom = QStringLiteral("所开房间号");
const QString kRoomType = QStringLiteral("房间类型");
const QString kPrice = QStringLiteral("开房价");
const QString kRemark = QStringLiteral("开房备注");
const QString kOperator = QStringLiteral("开房操作员");
const QString kBillingMode = QStringLiteral("计费方式");
const QString kGuest = QStringLiteral("客人姓名");
const QString kStartDate = QStringLiteral("开房日期");
const QString kStartTime = QStringLiteral("开房时间");

const QString kRooms = QStringLiteral("kfztk");
const QString kInHouse = QStringLiteral("krrzk");
const QString kHistory = QStringLiteral("rzjl");
const QString kGoodsLines = QStringLiteral("splsk");
const QString kDamageLines = QStringLiteral("shlsk");
const QString kLineRoom = QStringLiteral("房间号");

const QString kChangeMark = QStringLiteral("  (换房)");

// The five values a change writes on the stay's in-house and history row.
void MoveStayRow(Table &t, const RoomChangeInput &in, const QString &newType, const QString &operatorStamp)
{
    // The mark is added to the row's own remark, so the in-house and history remarks may differ
    // and both survive. A stay moved twice carries the mark twice.
    const QString remark = t.text(kRemark);
    t.edit();
    t.set(kStayRoom, in.newRoom);
    t.set(kRoomType, newType);
    t.set(kPrice, in.newPrice);
    t.set(kRemark, remark + kChangeMark);
    t.set(kOperator, operatorStamp);
    t.post();
}

// Lines not billed yet are those still in the line tables: check-out moves
// them away. They follow the stay (its order, room and start), so its
// check-out bills them.
void MoveLines(DbSession &session, const QString &table, const RoomChangeInput &in, const QString &startDate,
               const QString &startTime)
{
    // Table and column names cannot be bound as values, so they are placed in the text and only
    // the data is bound. The room column appears twice: first set to the new room, then matched
    // against the old one, and the bound values follow that order. The start date and time keep
    // out lines of another stay of the same room under this order. A stay without lines updates no
    // rows, which is not treated as an error.
    session.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ? AND %4 = ? AND %5 = ?")
                     .arg(SqlTable(table), SqlColumn(table, kLineRoom), SqlColumn(table, kOrder),
                          SqlColumn(table, kStartDate), SqlColumn(table, kStartTime)),
                 {in.newRoom, in.order, in.oldRoom, startDate, startTime});
}

} // namespace

std::optional<QString> RoomChangePriceRefusal(Amount newPrice)
{
    // A free room is allowed; a negative price would lower the guest's bill.
    return RefuseTypedAmount(newPrice, QStringLiteral("新换房间房价"), TypedSign::NotNegative);
}

RoomChangeResult ChangeRoom(DbSession &session, const RoomChangeInput &in, const CashStamp &stamp,
                            const StatePictureSource &pictures)
{
    // Refused before the transaction opens, so a bad price takes no locks and writes nothing.
    if (const auto refused = RoomChangePriceRefusal(in.newPrice))
        return {RoomChangeOutcome::Refused, *refused};
    try {
        UnitOfWork work(session);
        QStringList rooms = {in.oldRoom, in.newRoom};
        // Sorted so that two desks swapping the same pair of rooms lock them in the same sequence:
        // a move from 305 to 208 and one from 208 to 305 both lock 208 first. The sort compares
        // text, so 1001 comes before 208.
        rooms.sort();
        LockOrder locks(session);
        // The order, in-house and history locks follow the same sequence as in a prepayment
        // top-up. A change to the sequence here would let the two wait for each other.
        locks.rooms(rooms);
        locks.orders({in.order});
        locks.inHouseRooms(rooms);
        locks.history({in.order});
        locks.otherRows(kDamageLines, kOrder, {in.order});
        locks.otherRows(kGoodsLines, kOrder, {in.order});

        Table stay(session, kInHouse);
        // Both this row and the history row are found by the old room number, so they must be
        // opened before MoveStayRow overwrites it.
        stay.setFilter(Filter::equals(kOrder, in.order).andEquals(kStayRoom, in.oldRoom));
        stay.open();
        // The open row of the stay in house: an earlier version may have left
        // an earlier stay's row of the room open too.
        Table history(session, kHistory);
        history.setFilter(stay.isEmpty() ? OpenStayFilter(in.order, in.oldRoom)
                                         : OpenStayFilter(in.order, in.oldRoom, stay.text(kStartDate),
                                                          stay.text(kStartTime)));
        history.open();
        // History is tested first. With no open history row the result is NoOpenStay, whether or
        // not the room is in the house. With an open history row but no in-house row, the throw
        // below ends in Failed instead.
        if (history.isEmpty())
            return {RoomChangeOutcome::NoOpenStay, RoomChangeMessage::kNoOpenStay};
        if (stay.isEmpty())
            throw DbError(QStringLiteral("房间 %1 已不在住").arg(in.oldRoom));
        // Copied out before the stay row is rewritten, because the log needs the old price: after
        // a move from 200 to 260 the row itself only holds 260.
        const QString guest = stay.text(kGuest);
        const Amount oldPrice = stay.amount(kPrice);
        const QString billingMode = stay.text(kBillingMode);
        const QString startDate = stay.text(kStartDate);
        const QString startTime = stay.text(kStartTime);

        Table newRoom(session, kRooms);
        newRoom.setColumns({kRoomType});
        newRoom.setFilter(Filter::equals(QStringLiteral("客房号"), in.newRoom));
        newRoom.open();
        // The room type is copied from the room's own record into the stay rows, so an unknown
        // room number stops the change before any state is touched.
        if (newRoom.isEmpty())
            throw DbError(QStringLiteral("无客房 %1").arg(in.newRoom));
        const QString newType = newRoom.text(kRoomType);

        const QString oldTo = in.oldRoomToCleaning ? RoomState::kBeingCleaned : RoomState::kClean;
        // The move succeeds only from the expected state, so a false result means the room is no
        // longer occupied. The throw leaves before the commit, and nothing of the change is kept.
        if (!MoveRoomState(session, in.oldRoom, RoomState::kOccupied, std::nullopt, oldTo, {}, pictures))
            throw DbError(QStringLiteral("客房 %1 已不是有客").arg(in.oldRoom));
        // Taken meanwhile by another desk: the change fails as a whole.
        if (!MoveRoomState(session, in.newRoom, RoomState::kClean, std::nullopt, RoomState::kOccupied, {}, pictures))
            throw DbError(QStringLiteral("客房 %1 已不是清洁").arg(in.newRoom));

        const QString operatorStamp = TextFormats::operatorStamp(stamp.operatorCaption);
        MoveStayRow(stay, in, newType, operatorStamp);
        MoveStayRow(history, in, newType, operatorStamp);
        // The old room number and start used to match the lines come from the input and the copies
        // above, so it does not matter that the stay row already names the new room.
        MoveLines(session, kDamageLines, in, startDate, startTime);
        MoveLines(session, kGoodsLines, in, startDate, startTime);

        Table log(session, QStringLiteral("hflsk"));
        log.openForAppend({kOrder});
        log.append();
        log.set(kOrder, in.order);
        log.set(kGuest, guest);
        log.set(QStringLiteral("原房间号"), in.oldRoom);
        log.set(QStringLiteral("现房间号"), in.newRoom);
        log.set(QStringLiteral("原房间价"), oldPrice);
        log.set(QStringLiteral("现房间价"), in.newPrice);
        log.set(kBillingMode, billingMode);
        log.set(QStringLiteral("换房日期"), stamp.date);
        log.set(QStringLiteral("换房时间"), stamp.time);
        log.set(QStringLiteral("操作员"), operatorStamp);
        log.post();
        // The transaction object lives inside the try block, so on a throw it is gone before a
        // handler runs, and the failure result is built with the transaction already ended.
        work.commit();
        return {RoomChangeOutcome::Changed, {}};
    } catch (const CommitOutcomeUnknown &) {
        throw;   // not a failure: the form says the outcome is unknown
    } catch (const DbError &e) {
        qWarning() << "ChangeRoom:" << e.text();
        // The text shown is the general one, while the original exception travels along so the
        // caller can still examine the cause.
        return {RoomChangeOutcome::Failed, RoomChangeMessage::kFailed, std::current_exception()};
    }
}

// Gives one entry per room row, so an order with two rooms appears twice. The read takes no locks;
// ChangeRoom checks the stay again under its own.
std::vector<InHouseRoomStay> ListInHouseRoomStays(DbSession &session)
{
    Table t(session, kInHouse);
    t.setColumns({kOrder, kStayRoom, kGuest, kRoomType, kPrice, QStringLiteral("开房日期"),
                  QStringLiteral("开房时间"), kBillingMode, QStringLiteral("预住时间")});
    t.setSort({{kStayRoom, true}});
    t.open();
    std::vector<InHouseRoomStay> stays;
    for (t.first(); !t.atEnd(); t.next()) {
        stays.push_back({t.integer(kOrder), t.text(kStayRoom), t.text(kGuest), t.text(kRoomType), t.amount(kPrice),
                         t.text(QStringLiteral("开房日期")), t.text(QStringLiteral("开房时间")), t.text(kBillingMode),
                         int(t.integer(QStringLiteral("预住时间")))});
    }
    return stays;
}

// Any mode other than daily takes the hourly price. For a room at 200 a day and 40 an hour, a
// daily stay is offered 200 and any other stay 40.
Amount ProposedChangePrice(const QString &billingMode, const CleanRoom &room)
{
    return billingMode == StayValue::kDaily ? room.price : room.hourlyPrice;
}
