/*
 * Checks figures a person has entered: each public function returns the refusal text to show, or
 * nothing when the value passes. Where a check takes a TypedSign, refusedSign runs before the
 * range test, so a value that breaks both rules gets the sign refusal. The functions keep no state
 * and do not depend on one another's order. An Amount counts units of 1/10000, so the bound
 * 99999999.99 is 999,999,999,900 units.
 */
#include "common/money/typed_values.h"

namespace {

QString figure(Amount value) { return value.toGeneralText(); }

QString tooLarge(const QString &field, const QString &largest)
{
    return QStringLiteral("%1不能大于%2!").arg(field, largest);
}

// Under Positive, 0 is refused with 必须大于0 and -5 with 不能为负数; under NotNegative only values below 0
// are refused, and Any refuses nothing. A non-empty ownText replaces either wording.
std::optional<QString> refusedSign(Amount value, const QString &field, TypedSign sign, const QString &ownText)
{
    const bool refused = (sign == TypedSign::Positive && value <= Amount())
                         || (sign == TypedSign::NotNegative && value < Amount());
    if (!refused)
        return std::nullopt;
    if (!ownText.isEmpty())
        return ownText;
    return value < Amount() ? QStringLiteral("%1不能为负数!").arg(field) : QStringLiteral("%1必须大于0!").arg(field);
}

bool outsideTyped(Amount a)
{
    // Both comparisons are strict, so exactly 99999999.99 of either sign still passes.
    return a > TypedLimits::kMaxAmount || a < -TypedLimits::kMaxAmount;
}

std::optional<QString> beyondBound(Amount value, const QString &field)
{
    if (value > TypedLimits::kMaxAmount)
        return tooLarge(field, figure(TypedLimits::kMaxAmount));
    if (value < -TypedLimits::kMaxAmount)
        return QStringLiteral("%1不能小于%2!").arg(field, figure(-TypedLimits::kMaxAmount));
    return std::nullopt;
}

} // namespace

std::optional<QString> RefuseTypedAmount(Amount value, const QString &field, TypedSign sign,
                                         const QString &signRefusal)
{
    if (auto refused = refusedSign(value, field, sign, signRefusal))
        return refused;
    return beyondBound(value, field);
}

// The sign rule looks at `after` alone, whatever `before` was. From 120,000,000 a change to
// 110,000,000 passes and one to 130,000,000 is refused; a step from within the bound to beyond it
// is refused too.
std::optional<QString> RefuseAdjustedAmount(Amount before, Amount after, const QString &field, TypedSign sign)
{
    if (auto refused = refusedSign(after, field, sign, {}))
        return refused;
    // A figure already beyond the bound may come back towards it.
    const bool furtherOut = (after > TypedLimits::kMaxAmount && after > before)
                            || (after < -TypedLimits::kMaxAmount && after < before);
    return furtherOut ? beyondBound(after, field) : std::nullopt;
}

std::optional<QString> RefuseTypedQuantity(qint64 quantity, const QString &field, qint64 minimum,
                                           const QString &belowRefusal)
{
    if (quantity < minimum) {
        if (!belowRefusal.isEmpty())
            return belowRefusal;
        return QStringLiteral("%1不能小于%2!").arg(field).arg(minimum);
    }
    if (quantity > TypedLimits::kMaxQuantity)
        return tooLarge(field, QString::number(TypedLimits::kMaxQuantity));
    return std::nullopt;
}

std::optional<QString> RefuseTypedLine(Amount price, qint64 quantity, const QString &field)
{
    // Factors beyond their own bounds are refused before multiplying, so
    // the product cannot wrap.
    if (outsideTyped(price) || quantity > TypedLimits::kMaxQuantity || quantity < -TypedLimits::kMaxQuantity
        || outsideTyped(price.times(quantity)))
        return tooLarge(field, figure(TypedLimits::kMaxAmount));
    return std::nullopt;
}

std::optional<QString> RefuseTypedLine(Amount price, Amount quantity, const QString &field)
{
    // Two typed factors may pass 64 bits together: their exact product is
    // compared first, and only one that fits is rounded.
    const __int128 exact = static_cast<__int128>(price.units()) * quantity.units();
    // Both factors carry the 1/10000 scale, so `exact` is scaled twice and the bound is multiplied
    // by kUnit to match. The one unit added leaves a product just above the maximum to the test of
    // the rounded result, which may round back to it.
    const __int128 bound = static_cast<__int128>(TypedLimits::kMaxAmount.units() + 1) * Amount::kUnit;
    // The order of these tests matters: || stops at the first true one, so times() runs only once
    // the exact product is known to fit.
    if (outsideTyped(price) || outsideTyped(quantity) || exact > bound || exact < -bound
        || outsideTyped(price.times(quantity)))
        return tooLarge(field, figure(TypedLimits::kMaxAmount));
    return std::nullopt;
}

std::optional<QString> RefuseStorableAmount(Amount value, const QString &field, TypedSign sign)
{
    if (const auto refused = refusedSign(value, field, sign, {}))
        return refused;
    if (!value.fitsColumn())
        return value > Amount() ? tooLarge(field, figure(Amount::fromUnits(Amount::kMaxStoredUnits)))
                                : QStringLiteral("%1不能小于%2!").arg(field, figure(Amount::fromUnits(-Amount::kMaxStoredUnits)));
    return std::nullopt;
}

std::optional<QString> RefuseOutsideRange(Amount value, Amount low, Amount high, const QString &field)
{
    if (value < low || value > high)
        return QStringLiteral("%1必须在%2到%3之间!").arg(field, figure(low), figure(high));
    return std::nullopt;
}

std::optional<QString> RefuseOutsideRange(qint64 value, qint64 low, qint64 high, const QString &field)
{
    if (value < low || value > high)
        return QStringLiteral("%1必须在%2到%3之间!").arg(field).arg(low).arg(high);
    return std::nullopt;
}

std::optional<QString> RefuseReversedPeriod(const QDateTime &from, const QDateTime &to, const QString &fromField,
                                            const QString &toField)
{
    // Validity comes before the comparison, since an invalid date-time has no meaningful order.
    // When both ends are invalid, only fromField is named.
    if (!from.isValid())
        return QStringLiteral("%1不是有效的日期时间!").arg(fromField);
    if (!to.isValid())
        return QStringLiteral("%1不是有效的日期时间!").arg(toField);
    if (to < from)
        return QStringLiteral("%1不能早于%2!").arg(toField, fromField);
    return std::nullopt;
}
