/*
 * Stores a reservation as one head row in ydk and any number of room-type rows in ydfxk, joined by
 * 预订单号. Typed input is checked before a transaction opens. A change to an existing head, or an
 * added room type, then locks and rechecks that head through lockValid, writes and commits.
 * Cancelling deletes the room-type rows but keeps the head with 预订有效否 set to 否, which is why the
 * listing filters on 是. Refusals go back to the caller as a message or as false.
 */
#include "frontdesk/reservations/reservations.h"

#include "common/db/counters.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

namespace {

const QString kHeads = QStringLiteral("ydk");
const QString kTypes = QStringLiteral("ydfxk");
const QString kNumber = QStringLiteral("预订单号");
// The flag is stored as the text 是 or 否. Statements that must touch live reservations only bind
// kYes against it.
const QString kValid = QStringLiteral("预订有效否");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// Only table and column names go into the SQL text this way; values are bound to the ? marks.
QString col(const QString &table, const QString &column)
{
    return SqlColumn(table, column);
}

// The stored form depends on the session's engine, so the date-times written here are converted
// before they are bound.
QVariant storedDateTime(DbSession &session, const QDateTime &value)
{
    return SqlValue::toDatabase(ColumnType::DateTime, value, session.engine());
}

// Locks the head row while it is still valid: a room type is never added
// to, nor a head rewritten for, a reservation another desk is deleting.
bool lockValid(DbSession &session, qint64 number)
{
    // The lock comes before the count. Counted first, the row could still be cancelled by another
    // desk between the check and the caller's write. The callers open their UnitOfWork beforehand,
    // so lock, check and write belong to one transaction.
    LockOrder(session).otherRows(kHeads, kNumber, {number});
    // A number that does not exist and one already marked 否 both count 0, so callers cannot tell
    // them apart and report both as gone.
    return session
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                    .arg(SqlTable(kHeads), col(kHeads, kNumber), col(kHeads, kValid)),
                {number, kYes})
        .toLongLong() > 0;
}

SaveReservationResult create(DbSession &session, const ReservationFields &fields, const ReservationStamp &stamp)
{
    UnitOfWork work(session);
    // The number comes from the counter, not from what the form previewed. If two desks both
    // preview 8, the first to save gets 8 and the second 9.
    const qint64 number = Counters::Draw(session, QStringLiteral("ywdbh"), kNumber);
    // The modification time and its operator are not written here; modify fills them in. The
    // creation time goes in twice, as a full date-time and as the short date in 预订日期.
    session.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(SqlTable(kHeads), col(kHeads, kNumber), col(kHeads, QStringLiteral("预订人姓名")),
                          col(kHeads, QStringLiteral("联系电话")), col(kHeads, QStringLiteral("地址")),
                          col(kHeads, QStringLiteral("备注")), col(kHeads, QStringLiteral("预订登记时间")),
                          col(kHeads, QStringLiteral("登记操作员")), col(kHeads, kValid),
                          col(kHeads, QStringLiteral("预订日期"))),
                 {number, fields.name, fields.phone, fields.address, fields.remark,
                  storedDateTime(session, stamp.now), stamp.operatorName, kYes,
                  TextFormats::shortDate(stamp.now.date())});
    work.commit();
    return {true, number, ReservationMessages::kCreated};
}

SaveReservationResult modify(DbSession &session, qint64 number, const ReservationFields &fields,
                             const ReservationStamp &stamp)
{
    UnitOfWork work(session);
    // Leaving here skips the commit, and nothing has been written yet.
    if (!lockValid(session, number))
        return {false, number, ReservationMessages::kGone};
    // Registration time, registering operator and 预订日期 are left alone, so a modification never
    // hides who made the reservation.
    session.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ? WHERE %8 = ? AND %9 = ?")
                     .arg(SqlTable(kHeads), col(kHeads, QStringLiteral("预订人姓名")),
                          col(kHeads, QStringLiteral("联系电话")), col(kHeads, QStringLiteral("地址")),
                          col(kHeads, QStringLiteral("备注")), col(kHeads, QStringLiteral("预订修改时间")),
                          col(kHeads, QStringLiteral("修改操作员")), col(kHeads, kNumber), col(kHeads, kValid)),
                 {fields.name, fields.phone, fields.address, fields.remark, storedDateTime(session, stamp.now),
                  stamp.operatorName, number, kYes});
    work.commit();
    return {true, number, ReservationMessages::kModified};
}

} // namespace

std::vector<Reservation> ListValidReservations(DbSession &session)
{
    Table t(session, kHeads);
    t.setFilter(Filter::equals(kValid, kYes));
    t.open();
    std::vector<Reservation> list;
    for (t.first(); !t.atEnd(); t.next()) {
        Reservation r;
        r.number = t.integer(kNumber);
        r.name = t.text(QStringLiteral("预订人姓名"));
        r.phone = t.text(QStringLiteral("联系电话"));
        r.address = t.text(QStringLiteral("地址"));
        r.remark = t.text(QStringLiteral("备注"));
        r.registered = t.dateTime(QStringLiteral("预订登记时间"));
        r.registeredBy = t.text(QStringLiteral("登记操作员"));
        r.modified = t.dateTime(QStringLiteral("预订修改时间"));
        r.modifiedBy = t.text(QStringLiteral("修改操作员"));
        list.push_back(r);
    }
    return list;
}

// The filter lives here once, so the grid and ListReservedRoomTypes see the same rows.
Table OpenReservedRoomTypes(DbSession &session, qint64 number)
{
    Table t(session, kTypes);
    t.setFilter(Filter::equals(kNumber, number));
    t.open();
    return t;
}

std::vector<ReservedRoomType> ListReservedRoomTypes(DbSession &session, qint64 number)
{
    Table t = OpenReservedRoomTypes(session, number);
    std::vector<ReservedRoomType> list;
    for (t.first(); !t.atEnd(); t.next()) {
        ReservedRoomType r;
        // This is the row's own key, the one DeleteReservedRoomType expects as rowId; number is
        // the reservation it belongs to.
        r.id = t.id();
        r.number = t.integer(kNumber);
        r.roomType = t.text(QStringLiteral("房型"));
        r.count = int(t.integer(QStringLiteral("数量")));
        r.price = t.amount(QStringLiteral("单价"));
        r.arrival = t.dateTime(QStringLiteral("预计入住时间"));
        r.departure = t.dateTime(QStringLiteral("预计退房时间"));
        list.push_back(r);
    }
    return list;
}

QStringList ListRoomTypeNames(DbSession &session)
{
    Table t(session, QStringLiteral("fjlx"));
    t.setColumns({QStringLiteral("房型")});
    t.open();
    QStringList names;
    for (t.first(); !t.atEnd(); t.next())
        names << t.text(QStringLiteral("房型"));
    return names;
}

// Reads the counter without drawing from it, so repeated calls change nothing. With the counter at
// 0 it returns 1.
qint64 NextReservationNumber(DbSession &session)
{
    // The counter stands at the last number drawn.
    return Counters::Current(session, QStringLiteral("ywdbh"), kNumber) + 1;
}

SaveReservationResult SaveReservation(DbSession &session, ReservationMode mode, qint64 number,
                                      const ReservationFields &fields, const ReservationStamp &stamp)
{
    // Refused before create can draw, so an empty name uses up no number. Trimming serves the test
    // only: a name of blanks is refused, while an accepted name is stored as typed.
    if (fields.name.trimmed().isEmpty())
        return {false, number, ReservationMessages::kNameEmpty};
    return mode == ReservationMode::New ? create(session, fields, stamp) : modify(session, number, fields, stamp);
}

// The checks run in a fixed order (room type, quantity, price, period, then the reservation
// itself), and the first failure decides the message.
std::optional<QString> AddReservedRoomType(DbSession &session, qint64 number, const ReservedRoomType &row)
{
    if (row.roomType.trimmed().isEmpty())
        return ReservationMessages::kNoRoomType;
    if (const auto refused =
            RefuseTypedQuantity(row.count, QStringLiteral("预订房间数量"), 1, ReservationMessages::kCountBelowOne))
        return refused;
    // Zero passes, so a room type can be reserved without a price.
    if (const auto refused = RefuseTypedAmount(row.price, QStringLiteral("预订房间单价"), TypedSign::NotNegative,
                                               ReservationMessages::kNegativePrice))
        return refused;
    if (const auto refused = RefuseReversedPeriod(row.arrival, row.departure, QStringLiteral("预计入住时间"),
                                                  QStringLiteral("预计退房时间")))
        return refused;

    UnitOfWork work(session);
    // The head is locked although the insert goes to ydfxk. Otherwise a cancellation could delete
    // the room types just before this row arrives and leave it attached to an invalid reservation.
    if (!lockValid(session, number))
        return ReservationMessages::kGone;
    // The reservation written is the number argument; row.id and row.number are not used.
    session.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
                     .arg(SqlTable(kTypes), col(kTypes, kNumber), col(kTypes, QStringLiteral("房型")),
                          col(kTypes, QStringLiteral("数量")), col(kTypes, QStringLiteral("单价")),
                          col(kTypes, QStringLiteral("预计入住时间")), col(kTypes, QStringLiteral("预计退房时间"))),
                 {number, row.roomType, row.count, row.price.toSqlText(), storedDateTime(session, row.arrival),
                  storedDateTime(session, row.departure)});
    work.commit();
    return std::nullopt;
}

bool DeleteReservedRoomType(DbSession &session, qint64 number, qint64 rowId)
{
    // Both keys must match, so an id belonging to another reservation deletes nothing and gives
    // false.
    QSqlQuery query = session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                       .arg(SqlTable(kTypes), col(kTypes, QStringLiteral("ID")), col(kTypes, kNumber)),
                                   {rowId, number});
    return query.numRowsAffected() == 1;
}

bool CancelReservation(DbSession &session, qint64 number)
{
    UnitOfWork work(session);
    // A second cancellation of the same reservation finds 否 and stops here.
    if (!lockValid(session, number))
        return false;
    session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kTypes), col(kTypes, kNumber)), {number});
    // Placeholder %2 appears twice, as the column set and as the column tested, so the bound
    // values run 否, number, 是.
    session.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                     .arg(SqlTable(kHeads), col(kHeads, kValid), col(kHeads, kNumber)),
                 {kNo, number, kYes});
    work.commit();
    return true;
}

// An empty result means the form may close.
std::optional<QString> CloseRefusal(DbSession &session, std::optional<qint64> current)
{
    if (!current)
        return std::nullopt;
    const bool valid = session
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                                       .arg(SqlTable(kHeads), col(kHeads, kNumber), col(kHeads, kValid)),
                                   {*current, kYes})
                           .toLongLong() > 0;
    // A reservation cancelled elsewhere has lost its room types too. Without this test the form
    // would stay open over a reservation that can no longer be given one.
    if (!valid)
        return std::nullopt;
    const bool hasTypes = session
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                          .arg(SqlTable(kTypes), col(kTypes, kNumber)),
                                      {*current})
                              .toLongLong() > 0;
    if (hasTypes)
        return std::nullopt;
    return ReservationMessages::kCloseWithoutRoomType;
}
