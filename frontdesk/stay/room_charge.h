#pragma once

#include "common/money/amount.h"

#include <QDateTime>
#include <QString>
#include <stdexcept>

class DbSession;

// The billing rules of the ywdbh row.
struct BillingRules {
    int earlyHour = 6;       // 时间一
    int noonHour = 12;       // 时间二
    int lateHour = 18;       // 时间三
    Amount dayFraction = Amount::fromUnits(5000);    // 计费天数
    Amount roundingHours = Amount::fromUnits(5000);  // 取舍时数
    Amount minimumHours = Amount::fromInt(3);        // 最低时数
    Amount hourlyMinimumNext = Amount::fromInt(1);   // 钟点最低房费
};

// Reads the rules from the first row of ywdbh.
BillingRules LoadBillingRules(DbSession &session);

// One room stay as the in-house rooms hold it.
struct RoomStay {
    QString startDate;     // 开房日期
    QString startTime;     // 开房时间
    QString billingMode;   // 计费方式: 天 or 小时
    Amount price;          // 开房价
};

struct RoomCharge {
    Amount quantity;       // billed days or hours
    Amount charge;         // price × quantity
    Amount nextCharge;     // price × (quantity + 1); hourly: at least 钟点最低房费
};

// A stay whose start or billing mode cannot be read.
class StayDataError : public std::runtime_error {
public:
    explicit StayDataError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The stay-charge rule for a stay that runs from its start to end. Both are
// wall-clock times as the captions show them: only end's date and time are
// read, never its zone (see TextFormats::naiveDateTime). Throws StayDataError.
RoomCharge ComputeRoomCharge(const RoomStay &stay, const QDateTime &end, const BillingRules &rules);
