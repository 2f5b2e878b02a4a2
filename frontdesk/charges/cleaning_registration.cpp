#include "frontdesk/charges/cleaning_registration.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/desk/room_holds.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

const QString kRooms = QStringLiteral("kfztk");
const QString kRoomNumber = QStringLiteral("客房号");
const QString kRoomState = QStringLiteral("客房状态");
const QString kFee = QStringLiteral("保洁工费");

// The room's state and cleaning fee as they stand; false when it is gone.
bool readRoom(DbSession &session, const QString &room, QString *state, Amount *fee)
{
    Table rooms(session, kRooms);
    rooms.setColumns({kRoomState, kFee});
    rooms.setFilter(Filter::equals(kRoomNumber, room));
    rooms.open();
    if (rooms.isEmpty())
        return false;
    *state = rooms.text(kRoomState);
    *fee = rooms.amount(kFee);
    return true;
}

void appendRecord(Table &records, const QString &room, const Amount &fee, const CleaningEntry &entry)
{
    records.append();
    records.set(QStringLiteral("保洁员"), entry.cleaner);
    records.set(QStringLiteral("房间号"), room);
    records.set(QStringLiteral("清洁时间"), entry.at);
    records.set(QStringLiteral("保洁工费"), fee);
    records.set(QStringLiteral("备注"), CleaningRemark(entry.remark, entry.operatorCaption));
    records.post();
}

Table appendOnly(DbSession &session)
{
    Table records(session, QStringLiteral("bj"));
    records.openForAppend({});
    return records;
}

CleaningResult refused(const QString &message)
{
    CleaningResult result;
    result.message = message;
    return result;
}

} // namespace

QStringList RoomsWaitingForCleaning(DbSession &session)
{
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                                       .arg(SqlColumn(kRooms, kRoomNumber), SqlTable(kRooms),
                                            SqlColumn(kRooms, kRoomState)),
                                   {RoomState::kBeingCleaned});
    QStringList rooms;
    while (session.next(query))
        rooms << query.value(0).toString();
    return rooms;
}

QString CleaningSkippedNote(const QStringList &rooms)
{
    QStringList numbers;
    for (const QString &room : rooms)
        numbers << room.trimmed();
    return QStringLiteral("房间 %1 已不在清扫中(可能已在其他电脑上登记清洁),本次未作登记!")
        .arg(numbers.join(QStringLiteral("、")));
}

QString CleaningRemark(const QString &remark, const QString &operatorCaption)
{
    return remark + QStringLiteral("   登记人员：") + operatorCaption;
}

CleaningResult RegisterRoomCleaning(DbSession &session, CleaningScope scope, const QStringList &rooms,
                                    const CleaningEntry &entry, const StatePictureSource &pictures)
{
    if (entry.cleaner.isEmpty())
        return refused(CleaningMessage::kNoCleaner);
    QStringList targets = rooms;
    targets.sort();
    targets.removeDuplicates();
    targets.removeAll(QString());
    const QString nothingLeft =
        scope == CleaningScope::OneRoom ? CleaningMessage::kRoomNotWaiting : CleaningMessage::kNoRoomWaiting;
    if (targets.isEmpty())
        return refused(nothingLeft);
    try {
        UnitOfWork work(session);
        LockOrder(session).rooms(targets);
        Table records = appendOnly(session);
        CleaningResult result;
        for (const QString &room : targets) {
            QString state;
            Amount fee;
            // Only a room still waiting: one registered meanwhile is not paid twice.
            if (!readRoom(session, room, &state, &fee) || state != RoomState::kBeingCleaned
                || !MoveRoomState(session, room, RoomState::kBeingCleaned, std::nullopt, RoomState::kClean, {},
                                  pictures)) {
                result.skipped << room;
                continue;
            }
            appendRecord(records, room, fee, entry);
            result.rooms << room;
        }
        // The person registered a list of rooms: whichever of them were
        // left alone are named.
        const QString skipped = scope == CleaningScope::AllRooms && !result.skipped.isEmpty()
            ? QStringLiteral("\n") + CleaningSkippedNote(result.skipped)
            : QString();
        if (result.rooms.isEmpty())
            return refused(nothingLeft + skipped);
        work.commit();
        result.registered = true;
        result.message = CleaningMessage::kDone + skipped;
        return result;
    } catch (const CommitOutcomeUnknown &) {
        throw;   // not a failure: the form says the outcome is unknown
    } catch (const DbError &e) {
        qWarning() << "RegisterRoomCleaning:" << e.text();
        CleaningResult failed = refused(FailureMessage(e, CleaningMessage::kFailed));
        failed.cause = std::current_exception();
        return failed;
    }
}

CleaningResult RegisterOccupiedCleaning(DbSession &session, const QString &room, const CleaningEntry &entry)
{
    if (entry.cleaner.isEmpty())
        return refused(CleaningMessage::kNoCleaner);
    if (room.isEmpty())
        return refused(CleaningMessage::kRoomNotOccupied);
    try {
        UnitOfWork work(session);
        LockOrder(session).rooms({room});
        QString state;
        Amount fee;
        if (!readRoom(session, room, &state, &fee) || state != RoomState::kOccupied)
            return refused(CleaningMessage::kRoomNotOccupied);
        Table records = appendOnly(session);
        appendRecord(records, room, fee, entry);
        work.commit();
        CleaningResult result;
        result.registered = true;
        result.message = CleaningMessage::kDone;
        result.rooms << room;
        return result;
    } catch (const CommitOutcomeUnknown &) {
        throw;   // not a failure: the form says the outcome is unknown
    } catch (const DbError &e) {
        qWarning() << "RegisterOccupiedCleaning:" << e.text();
        CleaningResult failed = refused(FailureMessage(e, CleaningMessage::kFailed));
        failed.cause = std::current_exception();
        return failed;
    }
}
