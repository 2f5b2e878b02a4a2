#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;

// The stay a goods or damage line belongs to: its order, room (the stored,
// padded 所开房间号) and start. Lines are found by all of them, so a room's
// next guest never pays for the last one's goods, and a form left open on a
// stay that has left adds nothing to the stay that took the room again.
struct StayKey {
    qint64 order = 0;
    QString room;
    QString startDate;   // 开房日期
    QString startTime;   // 开房时间
};

// The stay's lines in splsk or shlsk.
Filter StayLineFilter(const StayKey &stay);

namespace StayLineMessages {
inline const QString kGoodsQuantity = QStringLiteral("商品的数量不能小于1!");
inline const QString kDamageAmount = QStringLiteral("赔偿金额不能为负值!");
inline const QString kDamageQuantity = QStringLiteral("登记损坏的数量值不能小于1!");
// The stay left the house meanwhile (checked out on another desk).
inline const QString kNotInHouse = QStringLiteral("该房间已不是在住客人房间，不能登记！");
} // namespace StayLineMessages

// A row of splsk.
struct GoodsLine {
    qint64 id = 0;
    qint64 order = 0;     // 业务单编号
    QString room;         // 房间号
    QString goodsName;    // 消费商品名称
    QString department;   // 所属部门
    qint64 goodsId = 0;   // 编号: the kfspk row its stock came from
    Amount unitPrice;     // 单价
    int quantity = 0;     // 数量
    Amount total;         // 合计
};

// A row of shlsk.
struct DamageLine {
    qint64 id = 0;
    qint64 order = 0;
    QString room;
    QString damage;       // 房间设施损坏现象
    int amount = 0;       // 赔偿金额, whole yuan
    int quantity = 0;     // 损坏数量
    qint64 total = 0;     // 合计: amount × quantity passes 32 bits
};

std::vector<GoodsLine> GoodsLinesOf(DbSession &session, const StayKey &stay);
Amount GoodsTotal(DbSession &session, const StayKey &stay);

// Adds a goods line for the in-house stay, with the guest of its krrzk row,
// and takes the quantity from the kfspk row's stock, in one transaction.
// The message when refused (quantity outside 1 to 9999, a negative unit
// price, a line beyond what an amount holds, the stay not in the house,
// the goods gone: GoodsMessages::kGoodsGone); nothing is written then.
std::optional<QString> AddGoodsLine(DbSession &session, const StayKey &stay, qint64 goodsId, Amount unitPrice,
                                    int quantity);

// Deletes the line and gives its quantity back to its kfspk row (when the
// row still exists), in one transaction. False when the line was gone.
bool RemoveGoodsLine(DbSession &session, qint64 lineId);

std::vector<DamageLine> DamageLinesOf(DbSession &session, const StayKey &stay);
qint64 DamageTotal(DbSession &session, const StayKey &stay);

// Adds a damage line for the in-house stay. Amount below 0 is refused
// first, then quantity below 1; then an amount, quantity or line beyond
// what an amount holds, so whatever is accepted can be settled.
std::optional<QString> AddDamageLine(DbSession &session, const StayKey &stay, const QString &damage, int amount,
                                     int quantity);
bool RemoveDamageLine(DbSession &session, qint64 lineId);
