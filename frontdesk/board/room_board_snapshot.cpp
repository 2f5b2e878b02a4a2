/*
 * Reads what the room board shows out of the database into one RoomBoardSnapshot and answers
 * lookups on the stays it holds. LoadRoomBoard runs the loaders one after another on the same
 * session; each builds its SELECT from schema-checked names and copies the rows into the snapshot.
 * Fields are filled by column position, so a query's column list and the value indexes read after
 * it must change together. Once the stays are in, indexStays records their positions by room and
 * by order, and the lookups go through those indexes instead of searching.
 */
#include "frontdesk/board/room_board_snapshot.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>

// Filters orders already in memory, keeping their sequence, without another query. Only an exact
// kYes counts, so an empty flag or any other text leaves the order out.
std::vector<BoardOrder> ShortOrders(const std::vector<BoardOrder> &inHouse)
{
    std::vector<BoardOrder> out;
    std::copy_if(inHouse.begin(), inHouse.end(), std::back_inserter(out),
                 [](const BoardOrder &o) { return o.shortfall == StayValue::kYes; });
    return out;
}

// Returns copies, in the sequence the rows have in stays. An unknown order gives an empty vector,
// because value() then yields an empty list of places.
std::vector<BoardStay> RoomBoardSnapshot::staysOfOrder(qint64 order) const
{
    std::vector<BoardStay> out;
    for (int place : staysOfOrder_.value(order))
        out.push_back(stays[place]);
    return out;
}

// The pointer leads into this snapshot's own stays, so it must not be kept past a change to that
// vector or the snapshot's end. Null means the order has no stay.
const BoardStay *RoomBoardSnapshot::firstStayOfOrder(qint64 order) const
{
    const auto it = staysOfOrder_.constFind(order);
    return it == staysOfOrder_.cend() || it->empty() ? nullptr : &stays[it->front()];
}

// Null when no stay is recorded for the room; otherwise the pointer has the same lifetime limits
// as in firstStayOfOrder.
const BoardStay *RoomBoardSnapshot::stayInRoom(const QString &room) const
{
    const auto it = stayOfRoom_.constFind(room);
    return it == stayOfRoom_.cend() ? nullptr : &stays[*it];
}

// Must run again after every change to stays, since the lookups trust the stored places unchecked.
// Places are indexes rather than pointers, so they still fit after the snapshot is copied or
// moved.
void RoomBoardSnapshot::indexStays()
{
    stayOfRoom_.clear();
    staysOfOrder_.clear();
    stayOfRoom_.reserve(qsizetype(stays.size()));
    for (int place = 0; place < int(stays.size()); ++place) {
        const BoardStay &s = stays[place];
        // The first row wins, as a search from the front would find it.
        if (!stayOfRoom_.contains(s.room))
            stayOfRoom_.insert(s.room, place);
        // Every row is listed here, even one whose room is already taken in the other index. Rows
        // (order 7, room 101), (7, 102), (8, 101) give 7 the places 0 and 1, and 8 the place 2,
        // while room 101 stays at place 0.
        staysOfOrder_[s.order].push_back(place);
    }
}

namespace {

// The stay tables come with the check-in work; until they exist the board
// simply shows no stays.
bool tableExists(const QString &name)
{
    return FindServerTable(name) != nullptr;
}

// SELECT of the named columns only (a room's state picture, say, stays on
// the server), in the order given, with schema-checked names.
QString selectColumns(const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << SqlColumn(table, column);
    // The two-argument arg() fills both places in one pass, so a percent sign inside a column name
    // is not taken for a placeholder.
    return QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), SqlTable(table));
}

// An empty column list is allowed and sorts by ID alone, as loadReservations does for the
// reservation heads.
QString orderBy(const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << SqlColumn(table, column);
    // The key last, so rows equal in the sort keep one order.
    names << SqlColumn(table, QStringLiteral("ID"));
    return QStringLiteral(" ORDER BY ") + names.join(QStringLiteral(", "));
}

QDateTime dateTimeOf(const QVariant &stored)
{
    return SqlValue::fromDatabase(ColumnType::DateTime, stored).toDateTime();
}

void loadRooms(DbSession &session, RoomBoardSnapshot &s)
{
    const QString table = QStringLiteral("kfztk");
    // Built on the first call and reused, which works because nothing in the text depends on the
    // arguments.
    static const QString sql =
        selectColumns(table, {QStringLiteral("客房号"), QStringLiteral("房间类型"), QStringLiteral("房间单价"),
                              QStringLiteral("钟点房价"), QStringLiteral("客房状态"), QStringLiteral("长途开通"),
                              QStringLiteral("费用不足")})
        + orderBy(table, {QStringLiteral("客房号")});
    QSqlQuery q = session.exec(sql);
    while (session.next(q)) {
        s.rooms.push_back({q.value(0).toString(), q.value(1).toString(), Amount::fromVariant(q.value(2)),
                           Amount::fromVariant(q.value(3)), q.value(4).toString(), q.value(5).toString(),
                           q.value(6).toString()});
    }
}

void loadStays(DbSession &session, RoomBoardSnapshot &s)
{
    if (tableExists(QStringLiteral("krrzk"))) {
        const QString table = QStringLiteral("krrzk");
        // Room as the second key: an order's "first room" must not depend on
        // the server's row order.
        static const QString sql =
            selectColumns(table, {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("房间类型"),
                                  QStringLiteral("客人姓名"), QStringLiteral("付款方式"), QStringLiteral("开房价"),
                                  QStringLiteral("开房日期"), QStringLiteral("开房时间"), QStringLiteral("预住时间"),
                                  QStringLiteral("计费方式"), QStringLiteral("开房备注"), QStringLiteral("开房操作员")})
            + orderBy(table, {QStringLiteral("业务单编号"), QStringLiteral("所开房间号")});
        QSqlQuery q = session.exec(sql);
        while (session.next(q)) {
            s.stays.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), Amount::fromVariant(q.value(5)),
                               q.value(6).toString(), q.value(7).toString(), q.value(8).toLongLong(),
                               q.value(9).toString(), q.value(10).toString(), q.value(11).toString()});
        }
    }
    // Stands outside the table check so that the indexes match stays even when no stay was read.
    s.indexStays();
    if (tableExists(QStringLiteral("zzkrk")))
        s.orders = LoadInHouseOrders(session, InHouseOrders::All);
}

// Heads and room types are read separately and joined only by their number. The validity filter
// applies to the heads alone, so reservedTypes can hold numbers that have no entry in
// reservations.
void loadReservations(DbSession &session, RoomBoardSnapshot &s)
{
    const QString head = QStringLiteral("ydk");
    static const QString headSql =
        selectColumns(head, {QStringLiteral("预订单号"), QStringLiteral("预订人姓名"), QStringLiteral("联系电话"),
                             QStringLiteral("地址"), QStringLiteral("登记操作员"), QStringLiteral("预订登记时间")})
        + QStringLiteral(" WHERE %1 = ?").arg(SqlColumn(head, QStringLiteral("预订有效否"))) + orderBy(head, {});
    QSqlQuery h = session.exec(headSql, {QStringLiteral("是")});
    while (session.next(h)) {
        Reservation r;
        r.number = h.value(0).toLongLong();
        r.name = h.value(1).toString();
        r.phone = h.value(2).toString();
        r.address = h.value(3).toString();
        r.registeredBy = h.value(4).toString();
        r.registered = dateTimeOf(h.value(5));
        s.reservations.push_back(std::move(r));
    }
    const QString types = QStringLiteral("ydfxk");
    static const QString typesSql =
        selectColumns(types, {QStringLiteral("预订单号"), QStringLiteral("房型"), QStringLiteral("数量"),
                              QStringLiteral("单价"), QStringLiteral("预计入住时间"), QStringLiteral("预计退房时间")})
        + orderBy(types, {QStringLiteral("预订单号")});
    QSqlQuery t = session.exec(typesSql);
    while (session.next(t)) {
        ReservedRoomType r;
        r.number = t.value(0).toLongLong();
        r.roomType = t.value(1).toString();
        r.count = t.value(2).toInt();
        r.price = Amount::fromVariant(t.value(3));
        r.arrival = dateTimeOf(t.value(4));
        r.departure = dateTimeOf(t.value(5));
        s.reservedTypes.push_back(std::move(r));
    }
}

void loadOccupancy(DbSession &session, RoomBoardSnapshot &s)
{
    static const QString sql = selectColumns(QStringLiteral("yzytj"), {QStringLiteral("日"), QStringLiteral("占用房间数")});
    QSqlQuery q = session.exec(sql);
    while (session.next(q)) {
        const qint64 day = q.value(0).toLongLong();
        // Days count from 1 and the array from 0: day 1 goes to element 0, day 31 to element 30.
        // The check keeps a stored 0 or 32 from writing outside it, and a NULL day reads as 0 and
        // is skipped too.
        if (day >= 1 && day <= 31)
            s.occupancy[day - 1] = q.value(1).toInt();
    }
}

} // namespace

// Both variants share one column list, so the row reading below fits either. Short lets the server
// pick the flagged orders, where ShortOrders picks them from a list already loaded.
std::vector<BoardOrder> LoadInHouseOrders(DbSession &session, InHouseOrders which)
{
    const QString table = QStringLiteral("zzkrk");
    static const QString columns =
        selectColumns(table, {QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("证件类型"),
                              QStringLiteral("证件号码"), QStringLiteral("地址"), QStringLiteral("付款方式"),
                              QStringLiteral("预收款"), QStringLiteral("当前房费"), QStringLiteral("费用不足"),
                              QStringLiteral("性质"), QStringLiteral("开房日期"), QStringLiteral("开房时间")});
    static const QString all = columns + orderBy(table, {QStringLiteral("业务单编号")});
    static const QString flagged = columns
        + QStringLiteral(" WHERE %1 = ?").arg(SqlColumn(table, QStringLiteral("费用不足")))
        + orderBy(table, {QStringLiteral("业务单编号")});
    QSqlQuery q = which == InHouseOrders::Short ? session.exec(flagged, {QStringLiteral("是")}) : session.exec(all);
    std::vector<BoardOrder> orders;
    while (session.next(q)) {
        orders.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                          Amount::fromVariant(q.value(6)), Amount::fromVariant(q.value(7)), q.value(8).toString(),
                          q.value(9).toString(), q.value(10).toString(), q.value(11).toString()});
    }
    return orders;
}

std::vector<BoardCalendarRow> LoadOccupancyCalendar(DbSession &session, const QString &monthKey)
{
    const QString table = QStringLiteral("fjsyb");
    // The month is bound as a parameter, so this one text serves every month. The room comes first
    // and the days follow, which puts day n at result column n.
    static const QString sql = [&] {
        QStringList columns{QStringLiteral("房间号")};
        for (int day = 1; day <= 31; ++day)
            columns << QString::number(day);
        return selectColumns(table, columns)
            + QStringLiteral(" WHERE %1 = ?").arg(SqlColumn(table, QStringLiteral("年月")))
            + orderBy(table, {QStringLiteral("房间号")});
    }();
    QSqlQuery q = session.exec(sql, {monthKey});
    std::vector<BoardCalendarRow> rows;
    while (session.next(q)) {
        BoardCalendarRow row;
        row.room = q.value(0).toString();
        // The column number is the day itself, but the array starts at 0, so column 1 fills
        // days[0]. A NULL cell becomes 0.
        for (int day = 1; day <= 31; ++day)
            row.days[day - 1] = q.value(day).toInt();
        rows.push_back(row);
    }
    return rows;
}

// Fills a local snapshot and returns it whole, so a caller's earlier snapshot stays untouched
// until the result is assigned, and an exception on the way hands out nothing half-read. The
// tables are read by separate queries, and no transaction is opened here to tie them together.
RoomBoardSnapshot LoadRoomBoard(DbSession &session, const QString &monthKey)
{
    RoomBoardSnapshot s;
    loadRooms(session, s);
    loadStays(session, s);
    loadReservations(session, s);
    s.calendar = LoadOccupancyCalendar(session, monthKey);
    loadOccupancy(session, s);
    s.counts = ReadRoomStateCounts(session);
    return s;
}
