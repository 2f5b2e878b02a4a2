/*
 * Tests a held goods change in the order quantity, unit price, line amount and gives the first
 * refusal; a TakeOut passes untested.
 */
#include "frontdesk/goods/goods_change.h"

#include "common/money/typed_values.h"
#include "frontdesk/goods/stay_lines.h"

std::optional<QString> RefuseGoodsChange(const GoodsChange &change)
{
    if (change.kind != GoodsChange::Kind::Add)
        return std::nullopt;
    if (auto refused = RefuseTypedQuantity(change.quantity, QStringLiteral("商品数量"), 1,
                                           StayLineMessages::kGoodsQuantity))
        return refused;
    if (auto refused = RefuseTypedAmount(change.unitPrice, QStringLiteral("商品单价"), TypedSign::NotNegative))
        return refused;
    // The product is tested last, when both factors have passed their own bounds.
    return RefuseTypedLine(change.unitPrice, change.quantity, QStringLiteral("消费金额"));
}
