/*
 * Checks a check-in and books it as one unit of work: rooms go from held to occupied, each room
 * gets a row among the in-house stays and one in the history, and the order gets a row of its own
 * plus a cash entry for its prepayment. Input is checked without the database first, then the
 * payer is looked up inside the unit of work, and only then is an order number drawn. Rooms are
 * locked and occupied in sorted order before the rows are written. Leaving before the commit
 * confirms nothing; refusals and most database errors come back in the result, while an unknown
 * commit outcome is thrown on to the caller.
 */
#include "frontdesk/checkin/check_in.h"

#include "common/db/counters.h"
#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/records/members.h"
#include "common/records/signing_units.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/guest_file.h"
#include "frontdesk/stay/stay_values.h"

#include <QDebug>
#include <algorithm>

namespace {

// The guest and payment columns every stay row of the check-in carries;
// the payment way decides which payment columns are written at all.
void SetGuestAndPayment(Table &t, const CheckInInput &in)
{
    t.set(QStringLiteral("客人姓名"), in.name);
    t.set(QStringLiteral("证件类型"), in.idType);
    t.set(QStringLiteral("证件号码"), in.idNumber);
    t.set(QStringLiteral("性别"), in.sex);
    t.set(QStringLiteral("国籍"), in.origin);
    t.set(QStringLiteral("性质"), in.kind);
    t.set(QStringLiteral("付款方式"), in.paymentWay);
    t.set(QStringLiteral("地址"), in.address);
    const bool isSigned = in.paymentWay == StayValue::kSigned;
    // Whatever was typed as prepayment is dropped for a signed bill, in step with ConfirmCheckIn,
    // which posts no cash for it.
    t.set(QStringLiteral("预收款"), isSigned ? Amount() : in.prepayment);
    // Three outcomes: signed stores the unit, the member card leaves the column untouched, and
    // every other way stores a single space.
    if (isSigned)
        t.set(QStringLiteral("签单单位"), in.signingUnit);
    else if (in.paymentWay != StayValue::kMemberCard)
        t.set(QStringLiteral("签单单位"), QStringLiteral(" "));
    if (in.paymentWay == StayValue::kCreditCard || in.paymentWay == StayValue::kCheque)
        t.set(QStringLiteral("开户银行"), in.bank);
    // in.number is one input field with three meanings; the payment way decides whether it lands
    // in the card, cheque or member column, and for the other ways it is not stored.
    if (in.paymentWay == StayValue::kCreditCard)
        t.set(QStringLiteral("信用卡号"), in.number);
    if (in.paymentWay == StayValue::kCheque)
        t.set(QStringLiteral("支票账号"), in.number);
    if (in.paymentWay == StayValue::kMemberCard)
        t.set(QStringLiteral("会员卡号"), in.number);
}

} // namespace

// Fills the columns that belong to one room and its opening; it neither appends nor posts, so the
// caller can set further columns on the same row.
void SetRoomStay(Table &t, const CheckInRoom &room, const CashStamp &stamp)
{
    t.set(QStringLiteral("开房操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    t.set(QStringLiteral("开房日期"), stamp.date);
    t.set(QStringLiteral("开房时间"), stamp.time);
    t.set(QStringLiteral("所开房间号"), room.room);
    t.set(QStringLiteral("房间类型"), room.roomType);
    t.set(QStringLiteral("开房价"), room.agreedPrice);
    t.set(QStringLiteral("计费方式"), room.hourly ? StayValue::kHourly : StayValue::kDaily);
    t.set(QStringLiteral("预住时间"), room.plannedStay);
}

// Carries the lost rooms as a list beside the text, so that ConfirmCheckIn can return them for the
// form. Being a DbError, it has to be caught before the general handler or the list would be lost.
RoomsNoLongerHeld::RoomsNoLongerHeld(const QStringList &rooms)
    : DbError(QStringLiteral("客房 %1 已不再为本窗体保留(保留超时已被释放,或已被其他工作站使用),"
                             "已从开房列表中移出,请另选房间后再确定!")
                  .arg(rooms.join(QStringLiteral("、")))),
      rooms_(rooms)
{
}

// Call it inside a unit of work that has not been committed: it tries every room even after one is
// lost, so when it throws, the others may already have been moved.
void OccupyHeldRooms(DbSession &session, const QStringList &rooms, const QString &holder,
                     const StatePictureSource &pictures, const QStringList &alsoSet, const QVariantList &alsoValues)
{
    // Exactly this form's rooms, and only while it still holds them; every
    // room lost is named, so the clerk picks others once.
    QStringList lost;
    for (const QString &room : rooms) {
        if (!MoveRoomState(session, room, RoomState::kHeld, holder, RoomState::kOccupied, {}, pictures, alsoSet,
                           alsoValues))
            lost << room;
    }
    if (!lost.isEmpty())
        throw RoomsNoLongerHeld(lost);
}

// Looks up the payer where the payment way names one: a signing unit or a member card. Other ways
// pass with an empty text. It expects CheckInInputProblem to have run, which already refuses empty
// fields.
QString CheckInPayerProblem(DbSession &session, const CheckInInput &in)
{
    if (in.paymentWay == StayValue::kSigned && !FindSigningUnitByName(session, in.signingUnit))
        return CheckInMessage::kNoSigningUnit;
    if (in.paymentWay == StayValue::kMemberCard && !FindMemberByCard(session, in.number))
        return CheckInMessage::kUnknownMemberCard;
    return {};
}

// Returns the first problem found, or an empty text. Price and stay are checked singly before
// their product, as two allowed values can still multiply to a room charge that is too large.
QString CheckInRoomProblem(const CheckInRoom &room)
{
    // A free room is allowed; a negative price would lower the guest's bill.
    if (const auto refused = RefuseTypedAmount(room.agreedPrice, QStringLiteral("开房价"), TypedSign::NotNegative,
                                               CheckInMessage::kNegativeRate))
        return *refused;
    if (const auto refused = RefuseTypedQuantity(room.plannedStay, QStringLiteral("预住时间")))
        return *refused;
    if (const auto refused = RefuseTypedLine(room.agreedPrice, room.plannedStay, QStringLiteral("预计房费")))
        return *refused;
    return {};
}

// Needs no database, so it runs before any work is started. The first problem wins, in the order
// name, rooms, payment fields, prepayment, then each room.
QString CheckInInputProblem(const CheckInInput &in)
{
    if (in.name.isEmpty())
        return CheckInMessage::kNoName;
    if (in.rooms.empty())
        return CheckInMessage::kNoRooms;
    // The prompt text still standing in the box counts as no choice, just like an empty field.
    if (in.paymentWay == StayValue::kSigned
        && (in.signingUnit.isEmpty() || in.signingUnit == CheckInMessage::kSigningUnitPrompt))
        return CheckInMessage::kNoSigningUnit;
    if (in.paymentWay == StayValue::kCreditCard && (in.bank.isEmpty() || in.number.isEmpty()))
        return CheckInMessage::kNoBankCard;
    if (in.paymentWay == StayValue::kCheque && (in.bank.isEmpty() || in.number.isEmpty()))
        return CheckInMessage::kNoCheque;
    if (in.paymentWay == StayValue::kMemberCard && in.number.isEmpty())
        return CheckInMessage::kNoMemberCard;
    // A signed bill takes no prepayment: the field is not stored.
    if (in.paymentWay != StayValue::kSigned) {
        if (const auto refused = RefuseTypedAmount(in.prepayment, QStringLiteral("预收款"), TypedSign::NotNegative))
            return *refused;
    }
    for (const CheckInRoom &room : in.rooms) {
        const QString problem = CheckInRoomProblem(room);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// Returns a refusal in the message with confirmed still false; confirmed and order are set only
// after commit has returned.
CheckInResult ConfirmCheckIn(DbSession &session, const CheckInInput &in, const QString &holder,
                             const CashStamp &stamp, const StatePictureSource &pictures)
{
    CheckInResult result;
    result.message = CheckInInputProblem(in);
    if (!result.message.isEmpty())
        return result;
    try {
        UnitOfWork work(session);
        result.message = CheckInPayerProblem(session, in);
        // Leaves without a commit, before an order number is drawn or a room touched.
        if (!result.message.isEmpty())
            return result;
        const qint64 order = Counters::Draw(session, QStringLiteral("ywdbh"), QStringLiteral("业务单编号"));

        // Sorted so that two desks wanting the same rooms take them in the same order: with 8101
        // and 8102 taken in opposite orders, each could wait for the other. in.rooms keeps its own
        // order for the rows below.
        QStringList sorted;
        for (const CheckInRoom &r : in.rooms)
            sorted << r.room;
        sorted.sort();
        // The locks follow a fixed sequence: rooms, order, in-house rows, history. Keep to it, as
        // code that took them in another order could deadlock with this.
        LockOrder locks(session);
        locks.rooms(sorted);
        // Done before any stay row is written, so a room that is no longer held ends the check-in
        // early.
        OccupyHeldRooms(session, sorted, holder, pictures, {QStringLiteral("长途开通")}, {StayValue::kNo});
        locks.orders({order});
        locks.inHouseRooms(sorted);
        locks.history({order});

        Table inHouse(session, QStringLiteral("krrzk"));
        Table history(session, QStringLiteral("rzjl"));
        inHouse.openForAppend({QStringLiteral("业务单编号")});
        history.openForAppend({QStringLiteral("业务单编号")});
        const GuestRecord guest{in.name, in.idType, in.idNumber, in.sex, in.origin, in.address, {}, {}};
        // Leaves the row unposted, because the history row still needs its 打印位置 before it is
        // posted.
        const auto appendStay = [&](Table &t, const CheckInRoom &room) {
            t.append();
            SetGuestAndPayment(t, in);
            t.set(QStringLiteral("业务单编号"), order);
            t.set(QStringLiteral("开房备注"), in.remark);
            SetRoomStay(t, room, stamp);
        };
        // One guest for every room: filed with the first, found for the rest.
        FileGuestIfMissing(session, guest);
        // Counts from 1 in the order the rooms were entered, not in lock order: for 8102 then
        // 8101, room 8102 gets 1.
        int position = 0;
        for (const CheckInRoom &room : in.rooms) {
            ++position;
            appendStay(inHouse, room);
            inHouse.post();
            appendStay(history, room);
            history.set(QStringLiteral("打印位置"), position);
            history.post();
        }

        // One row for the whole order, however many rooms it has, so it takes the guest and
        // payment columns but no room columns.
        Table orders(session, QStringLiteral("zzkrk"));
        orders.openForAppend({QStringLiteral("业务单编号")});
        orders.append();
        SetGuestAndPayment(orders, in);
        orders.set(QStringLiteral("业务单编号"), order);
        orders.set(QStringLiteral("开房日期"), stamp.date);
        orders.set(QStringLiteral("开房时间"), stamp.time);
        orders.post();

        // Every way except signed goes to the ledger, cards and cheques included, and in the same
        // unit of work, so the entry cannot outlive a failed check-in.
        if (in.paymentWay != StayValue::kSigned)
            PostCashEntry(session, FrontDeskCashLedger(), CashKind::kCheckIn, in.prepayment, order, stamp);
        work.commit();
        result.confirmed = true;
        result.order = order;
        return result;
    } catch (const CommitOutcomeUnknown &) {
        throw;   // not a failure: the form says the outcome is unknown
    } catch (const RoomsNoLongerHeld &lost) {
        // Order 0 and the lost rooms go back together, so the form can take just those rooms off
        // its list.
        return CheckInResult{false, lost.text(), 0, lost.rooms()};
    } catch (const DbError &e) {
        qWarning() << "ConfirmCheckIn:" << e.text();
        // The exception travels with the result for callers that need more than the message; it
        // can only be captured here, while the handler is still running.
        return CheckInResult{false, FailureMessage(e, CheckInMessage::kFailed), 0, {}, std::current_exception()};
    }
}
