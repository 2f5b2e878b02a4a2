#pragma once

#include "common/money/amount.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a person may type as an amount, price, quantity, hour setting or
// period. Every operation that takes such a value checks it here, not only
// its form: another form, a later program or a test may call it directly.
// Each check gives the refusal naming the field, or nothing when the value
// passes. Where a window's own text exists for a refusal, the caller passes
// it and that text is shown instead.

namespace TypedLimits {
// The largest amount, and the largest line (quantity × price), a person may
// enter: what an amount box holds, and small enough that the sums of a stay
// stay within what an amount column keeps, so whatever was accepted can
// still be settled.
inline constexpr Amount kMaxAmount = Amount::fromUnits(999'999'999'900);   // 99999999.99
inline constexpr qint64 kMaxQuantity = 9999;
} // namespace TypedLimits

enum class TypedSign {
    Positive,      // a payment, a price that must be charged: above 0
    NotNegative,   // 0 allowed (a free room, a goods line given away)
    Any,           // refunds and corrections: either sign, within the bound
};

// `value` under the sign rule and within ±kMaxAmount. `signRefusal`, when
// given, is shown for a value the sign rule refuses.
std::optional<QString> RefuseTypedAmount(Amount value, const QString &field, TypedSign sign,
                                         const QString &signRefusal = {});

// A stored figure that a typed change moves from `before` to `after` (a
// settled charge adjusted): `after` under the sign rule, and refused beyond
// the bound only when it moves further out, so a figure stored beyond it (a
// long stay's room fee) can still be corrected towards it.
std::optional<QString> RefuseAdjustedAmount(Amount before, Amount after, const QString &field, TypedSign sign);

// A count of goods, rooms or nights: from `minimum` to kMaxQuantity.
// `belowRefusal`, when given, is shown for a count below `minimum`.
std::optional<QString> RefuseTypedQuantity(qint64 quantity, const QString &field, qint64 minimum = 1,
                                           const QString &belowRefusal = {});

// quantity × price of one line, which must stay within kMaxAmount.
std::optional<QString> RefuseTypedLine(Amount price, qint64 quantity, const QString &field);
// The same for a quantity with a fraction (days or hours stayed).
std::optional<QString> RefuseTypedLine(Amount price, Amount quantity, const QString &field);

// A figure the system proposed that a person may keep or change (a stay's
// room charge): under the sign rule and within what an amount column keeps,
// since a long stay's charge may pass the bound of what is typed.
std::optional<QString> RefuseStorableAmount(Amount value, const QString &field, TypedSign sign);

// A setting with a range of its own (hours 1 to 24, a day fraction 0.1 to 1).
std::optional<QString> RefuseOutsideRange(Amount value, Amount low, Amount high, const QString &field);
std::optional<QString> RefuseOutsideRange(qint64 value, qint64 low, qint64 high, const QString &field);

// A period of two moments (an arrival and a departure) that ends before it
// begins, or whose ends are not valid date-times; ending at the moment it
// begins is not reversed.
std::optional<QString> RefuseReversedPeriod(const QDateTime &from, const QDateTime &to, const QString &fromField,
                                            const QString &toField);
