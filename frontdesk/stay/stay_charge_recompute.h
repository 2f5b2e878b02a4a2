#pragma once

#include <QDateTime>
#include <vector>

class DbSession;

enum class ChargeMode {
    Current,      // the charge so far
    NextPeriod,   // one more day or hour: the early warning
};

// What a recompute writes besides the orders' totals and flags.
enum class StayChargeWrites {
    OrdersAndRooms,   // also the room flags of krrzk and kfztk: the board's own run
    OrdersOnly,       // zzkrk alone, so the board changes only at its own run
};

struct RecomputeResult {
    // Business orders flagged 费用不足 = 是.
    std::vector<qint64> shortOrders;
};

// Writes every in-house order's 当前房费, 剩余款 and 费用不足 as of now and
// flags the rooms of cash orders whose prepayment no longer covers them
// (with OrdersOnly it leaves every room flag as it is).
// One unit of work that locks no table: several desks may run it at once
// and the last one wins. An order's 剩余款 and 费用不足, and the flags of its
// rooms, are written from its prepayment as read under the order's lock;
// one that moved since the first read (a top-up on another desk) makes the
// run read everything again (inside a caller's unit of work, or at the
// last read, the flags follow the order as locked). An unreadable stay rolls the whole run back
// (throws StayDataError naming its order and room); an invalid `now` throws
// StayDataError before anything is read.
RecomputeResult RecomputeStayCharges(DbSession &session, ChargeMode mode, const QDateTime &now,
                                     StayChargeWrites writes = StayChargeWrites::OrdersAndRooms);
