/*
 * Adds rooms to an order that is already in the house. The picked rooms are checked before a
 * transaction starts; then the rooms held for the form become occupied, the order row is read, and
 * each room gets an in-house row and a history row, both filled by SetStay. The order row supplies
 * the guest and payment values, so it has to be read before the first room is written. Refusals
 * come back as a message in the result, while a commit with an unknown outcome leaves as an
 * exception.
 */
#include "frontdesk/inhouse/add_rooms.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/checkin/check_in_draft.h"

#include <QDebug>

namespace {

const QString kOrderColumn = QStringLiteral("业务单编号");
const QString kRoomColumn = QStringLiteral("所开房间号");

// What every room of the order repeats from its order row. The member card
// too: check-out of a member-card stay charges the card it names.
const QStringList kFromOrder = {
    QStringLiteral("客人姓名"), QStringLiteral("证件类型"), QStringLiteral("证件号码"), QStringLiteral("性别"),
    QStringLiteral("国籍"),     QStringLiteral("性质"),     QStringLiteral("付款方式"), QStringLiteral("预收款"),
    QStringLiteral("签单单位"), QStringLiteral("开户银行"), QStringLiteral("信用卡号"), QStringLiteral("支票账号"),
    QStringLiteral("地址"),     QStringLiteral("会员卡号"),
};

// Fills either kind of stay row, so the in-house row and the history row of a room carry the same
// values. The room's own terms go in last and stand over a copied order value if both set the same
// column.
void SetStay(Table &t, qint64 order, const Table &orderRow, const CheckInRoom &room, const CashStamp &stamp)
{
    t.set(kOrderColumn, order);
    for (const QString &column : kFromOrder)
        t.set(column, orderRow.value(column));
    SetRoomStay(t, room, stamp);
}

} // namespace

QString SevenRoomsMessage(int historyRooms)
{
    return QStringLiteral("每一业务单最多只能开七间房,如果房间数多于七间,请分单开房!                                "
                          "提示:  当前业务单原开房  ")
        + QString::number(historyRooms) + QStringLiteral(" 间!");
}

int OrderHistoryRooms(DbSession &session, qint64 order)
{
    // Counts rows, not rooms now occupied: a room of the order that was already checked out still
    // uses up one of the seven.
    Table history(session, QStringLiteral("rzjl"));
    history.setColumns({kOrderColumn});
    history.setFilter(Filter::equals(kOrderColumn, order));
    history.open();
    return history.count();
}

AddRoomsResult AddRoomsToOrder(DbSession &session, qint64 order, const std::vector<CheckInRoom> &rooms,
                               const QString &holder, const CashStamp &stamp, const StatePictureSource &pictures)
{
    AddRoomsResult result;
    if (rooms.empty()) {
        result.message = AddRoomMessage::kNoRooms;
        return result;
    }
    // The first room with a problem ends the addition. When the loop runs through, the message is
    // empty again, as a confirmed result needs it.
    for (const CheckInRoom &room : rooms) {
        result.message = CheckInRoomProblem(room);
        if (!result.message.isEmpty())
            return result;
    }
    try {
        UnitOfWork work(session);
        QStringList sorted;
        for (const CheckInRoom &r : rooms)
            sorted << r.room;
        // Locking and occupying see the rooms in one fixed order, whatever order they were picked
        // in. The picked order stays in `rooms` and decides the print positions below.
        sorted.sort();
        LockOrder locks(session);
        locks.rooms(sorted);
        // 长途开通 stays as it is: the rooms come from the clean list.
        OccupyHeldRooms(session, sorted, holder, pictures);

        // Locked before it is read, so the values copied to the new rows cannot change until the
        // transaction ends. If the order is gone, the error thrown here ends as the general
        // failure message, and the occupation above is not committed.
        locks.orders({order});
        Table orderRow(session, QStringLiteral("zzkrk"));
        orderRow.setFilter(Filter::equals(kOrderColumn, order));
        orderRow.open();
        if (orderRow.isEmpty())
            throw DbError(QStringLiteral("业务单 %1 已不在住").arg(order));
        locks.inHouseRooms(sorted);
        locks.history({order});

        // Counted under the locks: another desk may have added rooms to this
        // order since the form counted them.
        const int n = OrderHistoryRooms(session, order);
        // With 5 rooms in the history, 2 more make 7 and pass, while 3 more make 8 and are
        // refused. The rooms were already turned to occupied above, so this return must stay ahead
        // of the commit.
        if (n + int(rooms.size()) > kMaxCheckInRooms) {
            result.message = SevenRoomsMessage(n);
            result.roomsBefore = n;
            return result;
        }

        Table history(session, QStringLiteral("rzjl"));
        history.openForAppend({kOrderColumn});
        int k = 0;
        for (const CheckInRoom &room : rooms) {
            ++k;
            Table inHouse(session, QStringLiteral("krrzk"));
            inHouse.setFilter(Filter::equals(kOrderColumn, order).andEquals(kRoomColumn, room.room));
            inHouse.open();
            // A row already there for this order and room is overwritten instead of doubled. The
            // history below gets a new row in either case.
            if (inHouse.isEmpty())
                inHouse.append();
            else
                inHouse.edit();
            SetStay(inHouse, order, orderRow, room, stamp);
            inHouse.post();

            history.append();
            SetStay(history, order, orderRow, room, stamp);
            // Continues the numbering of the order's sheet: with n = 2, two added rooms get
            // positions 3 and 4.
            history.set(QStringLiteral("打印位置"), n + k);
            history.post();
        }
        work.commit();
        result.confirmed = true;
        result.roomsBefore = n;
        return result;
    } catch (const CommitOutcomeUnknown &) {
        throw;   // not a failure: the form says the outcome is unknown
    } catch (const RoomsNoLongerHeld &lost) {
        return AddRoomsResult{false, lost.text(), 0, lost.rooms()};
    } catch (const DbError &e) {
        qWarning() << "AddRoomsToOrder:" << e.text();
        // The operator sees the message; the original exception travels along in `cause`, captured
        // here because it is current only inside the handler.
        return AddRoomsResult{false, FailureMessage(e, AddRoomMessage::kFailed), 0, {}, std::current_exception()};
    }
}
