#pragma once

#include "common/db/db_session.h"

#include <QString>

// The numbers of the rows a day at the desk leaves behind.
struct CleanBooks {
    qint64 stayingOrder = 0;   // rooms 101 and 102 from 2026-3-5 14:00; 101 settled, 102 in house
    qint64 billedOrder = 0;    // room 103 from 2026-3-5 15:00, settled whole in cash
    qint64 reservation = 0;    // 预订单号 of the one reservation
    qint64 roomGoods = 0;      // kfspk ID of 矿泉水
    qint64 deskGoods = 0;      // qtspk ID of 可乐
    qint64 firstPosting = 0;   // dqxjk ID of the first till row
};

// Writes a day at the desk through the front desk's own operations: goods
// taken into stock, a reservation, two check-ins (one of two rooms) with
// goods lines, a partial and a whole check-out, a desk sale and the audit
// of the first day.
CleanBooks WriteCleanBooks(DbSession &session);

// More of what desks do, on top of the clean books: a room change out of a
// room the audit booked and a corrected check-in time of that stay, a
// top-up and an added room for the order in house; an extra charge on the
// cash bill; a signed bill paid in part into the till and in part
// elsewhere; a bill closed on account, charged more and written off; one
// closed as a bad debt and corrected; a handover; the audit of the second
// day.
struct MoreBooks {
    qint64 onAccountBill = 0;   // ywdzk ID of room 107's bill, closed on account
    qint64 badDebtBill = 0;     // ywdzk ID of room 108's bill, closed as a bad debt
};
MoreBooks WriteMoreBusiness(DbSession &session, const CleanBooks &books);
