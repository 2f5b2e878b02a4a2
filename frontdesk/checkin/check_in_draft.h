#pragma once

#include "frontdesk/checkin/check_in.h"

#include <optional>
#include <vector>

class DbSession;

// A check-in may take this many rooms; more go on another order.
constexpr int kMaxCheckInRooms = 7;

// rate × base ÷ 100 to the whole yuan, a half going to the even neighbour.
Amount DiscountedPrice(int rate, Amount base);
// rate × base ÷ 100 with its decimals (clicking a room).
Amount ExactDiscountedPrice(int rate, Amount base);
// The rate that gives `agreed` on `base`, per cent to the whole number,
// halves to even; nothing for a base of 0, where every rate gives 0.
std::optional<int> DiscountRateFor(Amount agreed, Amount base);

// The rooms picked for one check-in, in the order they were moved in, and
// the prepayment proposal that follows them: the default deposit plus each
// room's price × planned stay, unless the guest signs the bill.
class CheckInWorkList {
public:
    explicit CheckInWorkList(Amount defaultDeposit = {}) : proposal_(defaultDeposit) {}

    const std::vector<CheckInRoom> &rooms() const { return rooms_; }
    bool isFull() const { return int(rooms_.size()) >= kMaxCheckInRooms; }
    bool holds(const QString &room) const;
    Amount proposal() const { return proposal_; }

    // False, changing nothing, when the list is full.
    bool add(const CheckInRoom &room, const QString &paymentWay);
    // The room at `index`, taken off the list; nothing for a bad index.
    std::optional<CheckInRoom> take(int index, const QString &paymentWay);

    // The room's expected charge: agreed price × planned stay.
    static Amount expectedCharge(const CheckInRoom &room);

private:
    std::vector<CheckInRoom> rooms_;
    Amount proposal_;
};

// What the form reads of the counter row ywdbh when it is shown.
struct CheckInCounter {
    qint64 nextOrder = 1;     // the number the next confirmed check-in gets, as it stands now
    Amount defaultDeposit;    // 默认押金
    bool skipsNumbers = true; // 跳单 other than "否": a cancelled form uses up a number
};
CheckInCounter ReadCheckInCounter(DbSession &session);

// A form closed without a check-in: under 跳单 other than "否" the number
// it showed is used up, so the next order skips it. Returns whether one was.
bool UseUpCancelledOrderNumber(DbSession &session);

// A clean room the form offers.
struct CleanRoom {
    QString room;          // 客房号
    QString roomType;      // 房间类型
    QString code;          // 客房代码, for the quick entry
    Amount price;          // 房间单价
    Amount hourlyPrice;    // 钟点房价
};
// The rooms in 清洁, by room number.
std::vector<CleanRoom> ListCleanRooms(DbSession &session);
// The room's 客房状态 now; empty when there is no such room.
QString RoomStateNow(DbSession &session, const QString &room);
