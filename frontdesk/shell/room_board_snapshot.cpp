/*
 * Loads what the room board shows into one RoomBoardSnapshot. LoadRoomBoard runs the loaders one
 * after another on the same session, and each fills its own part, so the snapshot's lookup methods
 * work on memory alone. Rows are copied by position into the board structs, so the values in a
 * push_back must keep the order of the struct's fields. The sort orders used while loading carry
 * over into the lists that the lookup methods return.
 */
#include "frontdesk/shell/room_board_snapshot.h"

#include "common/db/schema.h"
#include "common/db/table.h"

#include <algorithm>
#include <iterator>

// Keeps the order of rooms, which loadRooms sorts by room number. A state no room is in gives an
// empty list.
std::vector<BoardRoom> RoomBoardSnapshot::roomsIn(const QString &state) const
{
    std::vector<BoardRoom> out;
    std::copy_if(rooms.begin(), rooms.end(), std::back_inserter(out),
                 [&](const BoardRoom &r) { return r.state == state; });
    return out;
}

// The stays come back by room number, as loadStays sorts them, so the first element is the order's
// first room.
std::vector<BoardStay> RoomBoardSnapshot::staysOfOrder(qint64 order) const
{
    std::vector<BoardStay> out;
    std::copy_if(stays.begin(), stays.end(), std::back_inserter(out),
                 [&](const BoardStay &s) { return s.order == order; });
    return out;
}

// Points into stays, so the result is valid only while the snapshot exists and stays is not
// changed. Gives nullptr for a room without a stay; if several match, the first in the sort by
// order number is taken.
const BoardStay *RoomBoardSnapshot::stayInRoom(const QString &room) const
{
    auto it = std::find_if(stays.begin(), stays.end(), [&](const BoardStay &s) { return s.room == room; });
    return it == stays.end() ? nullptr : &*it;
}

namespace {

// The stay tables come with the check-in work; until they exist the board
// simply shows no stays.
bool tableExists(const QString &name)
{
    return FindServerTable(name) != nullptr;
}

void loadRooms(DbSession &session, RoomBoardSnapshot &s)
{
    Table t(session, QStringLiteral("kfztk"));
    t.setSort({{QStringLiteral("客房号"), true}});
    t.open();
    for (t.first(); !t.atEnd(); t.next()) {
        s.rooms.push_back({t.text(QStringLiteral("客房号")), t.text(QStringLiteral("房间类型")),
                           t.amount(QStringLiteral("房间单价")), t.amount(QStringLiteral("钟点房价")),
                           t.text(QStringLiteral("客房状态")), t.text(QStringLiteral("长途开通")),
                           t.text(QStringLiteral("费用不足"))});
    }
}

void loadStays(DbSession &session, RoomBoardSnapshot &s)
{
    if (tableExists(QStringLiteral("krrzk"))) {
        Table t(session, QStringLiteral("krrzk"));
        // Room as the second key: an order's "first room" must not depend on
        // the server's row order.
        t.setSort({{QStringLiteral("业务单编号"), true}, {QStringLiteral("所开房间号"), true}});
        t.open();
        for (t.first(); !t.atEnd(); t.next()) {
            s.stays.push_back({t.integer(QStringLiteral("业务单编号")), t.text(QStringLiteral("所开房间号")),
                               t.text(QStringLiteral("房间类型")), t.text(QStringLiteral("客人姓名")),
                               t.text(QStringLiteral("付款方式")), t.amount(QStringLiteral("开房价")),
                               t.text(QStringLiteral("开房日期")), t.text(QStringLiteral("开房时间")),
                               t.integer(QStringLiteral("预住时间")), t.text(QStringLiteral("计费方式")),
                               t.text(QStringLiteral("开房备注")), t.text(QStringLiteral("开房操作员"))});
        }
    }
    // Looked up separately from the stay table, so if one of the two is missing the other still
    // loads.
    if (tableExists(QStringLiteral("zzkrk")))
        s.orders = LoadInHouseOrders(session, InHouseOrders::All);
}

void loadReservations(DbSession &session, RoomBoardSnapshot &s)
{
    Table head(session, QStringLiteral("ydk"));
    head.setFilter(Filter::equals(QStringLiteral("预订有效否"), QStringLiteral("是")));
    head.open();
    for (head.first(); !head.atEnd(); head.next()) {
        s.reservations.push_back({head.integer(QStringLiteral("预订单号")), head.text(QStringLiteral("预订人姓名")),
                                  head.text(QStringLiteral("联系电话")), head.text(QStringLiteral("地址")),
                                  head.text(QStringLiteral("登记操作员")), head.dateTime(QStringLiteral("预订登记时间"))});
    }
    // These lines are not filtered by validity as the heads above are, so a line's number may have
    // no match in reservations.
    Table types(session, QStringLiteral("ydfxk"));
    types.setSort({{QStringLiteral("预订单号"), true}});
    types.open();
    for (types.first(); !types.atEnd(); types.next()) {
        s.reservedTypes.push_back({types.integer(QStringLiteral("预订单号")), types.text(QStringLiteral("房型")),
                                   types.integer(QStringLiteral("数量")), types.amount(QStringLiteral("单价")),
                                   types.dateTime(QStringLiteral("预计入住时间")),
                                   types.dateTime(QStringLiteral("预计退房时间"))});
    }
}

void loadOccupancy(DbSession &session, RoomBoardSnapshot &s)
{
    Table t(session, QStringLiteral("yzytj"));
    t.open();
    for (t.first(); !t.atEnd(); t.next()) {
        const qint64 day = t.integer(QStringLiteral("日"));
        // Day 1 goes to index 0 and day 31 to index 30; a row with a day outside that range is
        // skipped, since its index would fall outside those 31 entries.
        if (day >= 1 && day <= 31)
            s.occupancy[day - 1] = int(t.integer(QStringLiteral("占用房间数")));
    }
}

} // namespace

std::vector<BoardOrder> LoadInHouseOrders(DbSession &session, InHouseOrders which)
{
    std::vector<BoardOrder> orders;
    Table t(session, QStringLiteral("zzkrk"));
    // Short keeps only the orders flagged 是; with All no filter is set and the whole table is
    // loaded.
    if (which == InHouseOrders::Short)
        t.setFilter(Filter::equals(QStringLiteral("费用不足"), QStringLiteral("是")));
    t.setSort({{QStringLiteral("业务单编号"), true}});
    t.open();
    for (t.first(); !t.atEnd(); t.next()) {
        orders.push_back({t.integer(QStringLiteral("业务单编号")), t.text(QStringLiteral("客人姓名")),
                          t.text(QStringLiteral("证件类型")), t.text(QStringLiteral("证件号码")),
                          t.text(QStringLiteral("地址")), t.text(QStringLiteral("付款方式")),
                          t.amount(QStringLiteral("预收款")), t.amount(QStringLiteral("当前房费")),
                          t.text(QStringLiteral("费用不足")), t.text(QStringLiteral("性质")),
                          t.text(QStringLiteral("开房日期")), t.text(QStringLiteral("开房时间"))});
    }
    return orders;
}

std::vector<BoardCalendarRow> LoadOccupancyCalendar(DbSession &session, const QString &monthKey)
{
    std::vector<BoardCalendarRow> rows;
    Table t(session, QStringLiteral("fjsyb"));
    t.setFilter(Filter::equals(QStringLiteral("年月"), monthKey));
    t.setSort({{QStringLiteral("房间号"), true}});
    t.open();
    for (t.first(); !t.atEnd(); t.next()) {
        BoardCalendarRow row;
        row.room = t.text(QStringLiteral("房间号"));
        // The day columns are named by plain numbers: day 15 is read from column "15" into
        // days[14].
        for (int day = 1; day <= 31; ++day)
            row.days[day - 1] = int(t.integer(QString::number(day)));
        rows.push_back(row);
    }
    return rows;
}

RoomBoardSnapshot LoadRoomBoard(DbSession &session, const QString &monthKey)
{
    RoomBoardSnapshot s;
    loadRooms(session, s);
    loadStays(session, s);
    loadReservations(session, s);
    s.calendar = LoadOccupancyCalendar(session, monthKey);
    loadOccupancy(session, s);
    // Reads the stored totals instead of counting s.rooms, so they are as recent as the last time
    // they were written.
    s.counts = ReadRoomStateCounts(session);
    return s;
}
