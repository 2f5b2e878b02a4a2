#pragma once

#include "common/money/amount.h"
#include "frontdesk/stay/room_charge.h"

#include <QString>
#include <QTime>

class DbSession;

// The editable fields of the one ywdbh row. The member defaults are what the
// settings form shows before the row is loaded; the billing rules start
// where BillingRules does.
struct BasicData {
    int earlyHour = BillingRules{}.earlyHour;                 // 时间一
    int noonHour = BillingRules{}.noonHour;                   // 时间二
    int lateHour = BillingRules{}.lateHour;                   // 时间三
    Amount dayFraction = BillingRules{}.dayFraction;          // 计费天数
    Amount roundingHours = BillingRules{}.roundingHours;      // 取舍时数
    Amount minimumHours = BillingRules{}.minimumHours;        // 最低时数
    Amount maximumHours = Amount::fromInt(3);                 // 最高时数
    qint64 hourlyMinimumCharge = BillingRules{}.hourlyMinimumNext.units() / Amount::kUnit;   // 钟点最低房费, yuan
    qint64 defaultDeposit = 100;                        // 默认押金, yuan
    qint64 orderNumber = 10000;                         // 业务单编号
    bool skipsNumbers = true;                           // 跳单 other than "否"
    QTime auditTime{3, 0, 0};                           // 自动审核时间

    bool operator==(const BasicData &) const = default;
};

namespace BasicDataMessage {
inline const QString kSaved = QStringLiteral("基础运行数据修改成功!");
inline const QString kOrderNumberTooLow = QStringLiteral("业务单号不能小于数据库中已有的业务单号!");
} // namespace BasicDataMessage

struct BasicDataSaveResult {
    bool saved = false;
    QString message;   // what to show
};

// The first row of ywdbh. An unreadable 自动审核时间 comes back as an
// invalid QTime. Throws DbError when the table has no row.
BasicData LoadBasicData(DbSession &session);

// Writes every field in one unit of work, the counter row locked and re-read
// first. A setting outside its range is refused with a message naming its
// caption, and nothing is written: the hours 1 to 24, 计费天数 and 取舍时数
// 0.1 to 1, 最低时数 and 最高时数 1 to 24, 钟点最低房费 and 默认押金 from 0
// to the largest amount, 业务单编号 0 to 2147483647. 业务单编号 is written only when it differs from `loadedOrderNumber`
// (what LoadBasicData gave), so a number drawn by a check-in meanwhile is
// kept; a changed number below the highest one in rzjl is refused and
// nothing is written. Throws, having written nothing, on a database error
// or an invalid audit time.
BasicDataSaveResult SaveBasicData(DbSession &session, const BasicData &data, qint64 loadedOrderNumber);
