#pragma once

#include "common/money/amount.h"
#include "frontdesk/board/recount_room_states.h"
#include "frontdesk/reservations/reservations.h"

#include <QHash>
#include <QString>
#include <array>
#include <vector>

class DbSession;

// What the room board shows, read in one go so the widgets hold no tables.
struct BoardRoom {
    QString number;
    QString type;
    Amount dayPrice;
    Amount hourPrice;
    QString state;
    QString longDistance;
    QString shortfall;
};

// One in-house room of an order (krrzk).
struct BoardStay {
    qint64 order = 0;
    QString room;
    QString roomType;
    QString guest;
    QString payment;
    Amount price;
    QString startDate;
    QString startTime;
    qint64 plannedStay = 0;
    QString billing;
    QString remark;
    QString clerk;
};

// One in-house order (zzkrk).
struct BoardOrder {
    qint64 order = 0;
    QString guest;
    QString idType;
    QString idNumber;
    QString address;
    QString payment;
    Amount prepayment;
    Amount currentCharge;
    QString shortfall;
    QString kind;
    QString startDate;
    QString startTime;
};

struct BoardCalendarRow {
    QString room;
    // Day 1 at index 0; 0 where the day carries no mark.
    std::array<int, 31> days{};
};

struct RoomBoardSnapshot {
    std::vector<BoardRoom> rooms;              // sorted by room number
    std::vector<BoardStay> stays;              // sorted by order, then room
    std::vector<BoardOrder> orders;            // sorted by order number
    // The valid reservations with what the board shows of them (no remark,
    // no modify stamp), and every reserved room type by reservation (no ID).
    std::vector<Reservation> reservations;
    std::vector<ReservedRoomType> reservedTypes;
    std::vector<BoardCalendarRow> calendar;    // the chosen month, by room
    std::array<int, 31> occupancy{};           // yzytj, day 1 at index 0
    RoomStateCounts counts;                    // kfztktj

    std::vector<BoardStay> staysOfOrder(qint64 order) const;
    // The order's first stay as `stays` holds them (by room), or null.
    const BoardStay *firstStayOfOrder(qint64 order) const;
    const BoardStay *stayInRoom(const QString &room) const;

    // Builds the lookups above over `stays`; LoadRoomBoard does it, a
    // snapshot filled by hand calls it after filling `stays`.
    void indexStays();

private:
    // Places in `stays`, so a copied snapshot's lookups stay right.
    QHash<QString, int> stayOfRoom_;
    QHash<qint64, std::vector<int>> staysOfOrder_;
};

// Reads everything the board shows; `monthKey` ("2024-3") picks the
// calendar rows.
RoomBoardSnapshot LoadRoomBoard(DbSession &session, const QString &monthKey);

// The in-house orders sorted by number: all, or those flagged 费用不足 = 是.
enum class InHouseOrders { All, Short };
std::vector<BoardOrder> LoadInHouseOrders(DbSession &session, InHouseOrders which);
// Those of `inHouse` flagged 费用不足 = 是, as the recompute left them.
std::vector<BoardOrder> ShortOrders(const std::vector<BoardOrder> &inHouse);

// The calendar rows of one month, sorted by room.
std::vector<BoardCalendarRow> LoadOccupancyCalendar(DbSession &session, const QString &monthKey);
