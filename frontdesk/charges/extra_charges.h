#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "frontdesk/corrections/settled_adjustments.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DbSession;

// A charge found after check-out (a call, a minibar item, damage, another
// night), added to one settled room line (tfzk), the order's bill (ywdzk)
// and, for a 现金 line, the till; logged in fyzj.

namespace ExtraChargeMessage {
inline const QString kNegative = QStringLiteral("追加金额不能小于0元,请更正后重新追加!");
inline const QString kNotSettled = QStringLiteral("在已结算业务单中无此单号,请确认无误后重新输入单号!");
// Rooms still in house: the later check-out would book the amount as paid.
inline const QString kNoBill = QStringLiteral("该业务单尚有房间未结算,没有业务单账目,不能追加!");
inline const QString &kSignedWrittenOff = AdjustmentMessage::kSignedWrittenOff;
inline const QString kDone = QStringLiteral("追加数据已成功更新至数据库!!");
// Shown by the form when the operation throws.
inline const QString kFailed = QStringLiteral("数据有错,追加失败,请检查所进行的操作是否有误并重新选择费用追加!");
} // namespace ExtraChargeMessage

enum class ExtraChargeType { RoomFee, Goods, PhoneFee, Damage };

// "房费", "商品费", "电话费", "赔偿费": the type box's items in this order
// and the 追加类别 stored.
QString ExtraChargeTypeName(ExtraChargeType type);
QStringList ExtraChargeTypeNames();
// A text that is none of the four reads as "房费".
ExtraChargeType ExtraChargeTypeOf(const QString &text);

// "确定为业务单编号: 101 的 8101 房间追加 电话费 30 元?"
QString ExtraChargeQuestion(qint64 order, const QString &room, ExtraChargeType type, Amount amount);

struct ExtraChargeInput {
    qint64 lineId = 0;                  // the tfzk row
    ExtraChargeType type = ExtraChargeType::RoomFee;
    Amount amount;                      // not for 商品费: its amount is the goods total
    QString remark;                     // 备注; empty is stored as one blank
    std::vector<GoodsChange> goods;     // 商品费 only, each an Add; the other types ignore them
};

struct ExtraChargeResult {
    // Refused: the amount, or a goods line, is not one that may be charged.
    enum class Outcome { Done, Refused, NoBill, SignedWrittenOff };
    Outcome outcome = Outcome::Done;
    QString message;  // kDone, or the refusal to show
    Amount amount;    // what was added
};

// The goods total of `goods` (数量 × 消费价格 of each Add).
Amount ExtraGoodsTotal(const std::vector<GoodsChange> &goods);

// Why `amount` cannot be added: below 0 (kNegative) or beyond the largest
// amount. The form asks before its question, the operation again.
std::optional<QString> RefuseExtraChargeAmount(Amount amount);

// In one unit of work: re-reads the line and its bill under their locks,
// writes the goods lines (标志 false, 消费日期 the line's 退房日期) taking
// their stock, raises the type's column and 应收款 of the line, carries the
// amount into the bill by ApplyBillDifference (what the till does not take
// is posted as "费用追加"; a signed bill is owed it and reopened when it was
// written off), and appends the fyzj row. The amount (or each goods line,
// by RefuseGoodsChange) is checked first; refusals write nothing. Throws, having written nothing, on a database error or a line
// that is gone. `stamp` gives the date, time and operator of the log and
// the till.
ExtraChargeResult AddExtraCharge(DbSession &session, const ExtraChargeInput &input, const CashStamp &stamp);

// The settled lines the form lists, in ID order: every line, or the
// order's only, with ID. The grid shows the columns before the last,
// 付款方式.
const QStringList &ExtraChargeGridColumns();
Table SettledLinesForExtraCharge(DbSession &session, std::optional<qint64> order = std::nullopt);
