#pragma once

#include <QString>
#include <functional>
#include <vector>

class DbSession;

// The rules the books must keep whatever the workstations did, read from a
// server database of the suite (either engine). Each check reads the
// tables with a few whole-table queries, so a year of data reads in one go,
// and returns what breaks its rule; it writes nothing.

// The names a violation carries, one per check.
namespace Invariant {
inline const QString kLedgerBalance = QStringLiteral("ledger-balance");
inline const QString kUniqueNumbers = QStringLiteral("unique-numbers");
inline const QString kCounters = QStringLiteral("counters");
inline const QString kRoomOccupancy = QStringLiteral("room-occupancy");
inline const QString kStayHistory = QStringLiteral("stay-history");
inline const QString kWholeStay = QStringLiteral("whole-stay");
inline const QString kSettledOrder = QStringLiteral("settled-order");
inline const QString kTillCash = QStringLiteral("till-cash");
inline const QString kGoodsStock = QStringLiteral("goods-stock");
inline const QString kSettledAmounts = QStringLiteral("settled-amounts");
inline const QString kAuditRevenue = QStringLiteral("audit-revenue");
} // namespace Invariant

struct Violation {
    QString invariant;   // one of Invariant
    QString text;        // what is wrong, naming the table and ID of each row
};
using Violations = std::vector<Violation>;

// Every cash ledger row by ID: 原现金数 is the balance the row before left
// (0 for the first), 当前现金 = 原现金数 + 收支现金数; a handover moves
// nothing and passes on the balance it takes over (当前现金 = 原现金数); no
// balance is NULL.
Violations CheckLedgerBalances(DbSession &session);

// No 业务单编号 twice among the in-house orders (zzkrk) or the bills
// (ywdzk), no 预订单号 twice among the reservations (ydk).
Violations CheckUniqueNumbers(DbSession &session);

// ywdbh has one row, and neither of its counters is behind a number in use:
// 业务单编号 in every stay and bill table, 预订单号 in ydk and ydfxk.
Violations CheckCounters(DbSession &session);

// Every in-house room row (krrzk) names a room in state 有客, and every
// room in that state has exactly one in-house row.
Violations CheckRoomOccupancy(DbSession &session);

// Every in-house room row has its open history row (rzjl: order, room and
// start alike, 退房时间 the open-stay mark), every open history row has its
// in-house row, and no stay has two open history rows.
Violations CheckStayHistory(DbSession &session);

// A stay written whole: every in-house room row has its order row (zzkrk)
// and every order row at least one room row, all with the order's
// 预收款; every goods and damage line (splsk, shlsk) belongs to a stay in
// house (order, room and start).
Violations CheckWholeStays(DbSession &session);

// A settled order written whole: every bill (ywdzk) has settled room lines
// (tfzk) and no stay left in house; every settled line belongs to an order
// in house or billed, and its history row (same order, room and start) is
// closed; every check-out posting (退房退款, 退房补款) belongs to a bill
// that is not signed, at most one per bill.
Violations CheckSettledOrders(DbSession &session);

// What the till holds for each order is what its rows say was paid: for a
// bill not signed, the order's postings add up to 实收金额, both taken net
// of the bill's write-off changes (sjtzjl and their 变更 postings); for an order
// in house and not signed, to its 预收款 plus the 应收款 of the rooms it
// settled already. Every posting with an order names an order that exists.
Violations CheckTillAgainstBills(DbSession &session);

// Stock: a room goods row (kfspk) holds its stock-ins (rkjl, same name and
// department) less its lines in house (splsk by 编号) and settled (spxfzk,
// same name and department); the desk goods of one name (qtspk) hold their
// stock-ins (rkjl of 前台) less their sales (qtxsk). A removed or adjusted
// line gives its quantity back by leaving those tables.
Violations CheckGoodsStock(DbSession &session);

// Settled amounts changed whole (check-out, adjustments, extra charges):
// each settled line's 应收款 is its 房费 + 房间消费商品价 + 电话费 +
// 房间设施损坏赔偿, and its goods fee the goods billed on it (spxfzk by
// 结算房间ID, where none of its room's goods predates that link); each
// bill's 应收金额 is the sum of its order's line 应收款.
Violations CheckSettledAmounts(DbSession &session);

// Every audit revenue row (ywk) with room revenue names a stay of the
// history (order; room, or a room it moved to by a room change, hflsk;
// start, or one a correction moved it to, sjgdjl) that was in the house on
// its 审核日期: begun by the next day's first billing hour (时间一) and not
// ended before that date's.
Violations CheckAuditedRevenue(DbSession &session);

struct InvariantCheck {
    QString invariant;
    std::function<Violations(DbSession &)> run;
};

// Every check, in the order they are run.
const std::vector<InvariantCheck> &InvariantChecks();

// Runs `checks` over one read-only snapshot of the database, so the desks
// may go on working meanwhile; DbError when a table cannot be read.
Violations CheckAllInvariants(DbSession &session, const std::vector<InvariantCheck> &checks = InvariantChecks());
