/*
 * Checks the functions that accept or refuse money amounts, quantities, line totals, ranges and
 * periods entered in a window. An accepted value gives an empty optional, a refused one the
 * message to show, built from the field name passed in unless the caller's own text takes its
 * place. Tables of cases run under a SCOPED_TRACE, so a failure names its row. Bounds are tried
 * from both sides, with the last figure that passes beside the first that does not.
 */
#include "common/money/typed_values.h"

#include <gtest/gtest.h>

namespace {

// The text must be one that Amount::parse accepts, as the result is dereferenced without a check.
Amount yuan(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

struct AmountCase {
    const char *name;
    const char *value;
    TypedSign sign;
    const char *refusal;   // nullptr: accepted
};

// An empty optional where a refusal was expected compares as an empty string, so the failure
// prints the missing message. In the other branch the message is dereferenced only when the
// expectation fails, which is when there is one.
void expectRefusal(const std::optional<QString> &refused, const char *refusal)
{
    if (refusal)
        EXPECT_EQ(refused.value_or(QString()), QString::fromUtf8(refusal));
    else
        EXPECT_FALSE(refused.has_value()) << refused->toStdString();
}

TEST(TypedValues, AmountsFollowTheirSignAndTheBound)
{
    // Zero and a negative figure get different messages under Positive: 0 is told it must be
    // greater than 0, -1 that it may not be negative. The bound holds under Any as well, on both
    // sides of zero.
    const AmountCase cases[] = {
        {"positive refuses 0", "0", TypedSign::Positive, "押金必须大于0!"},
        {"positive refuses -1", "-1", TypedSign::Positive, "押金不能为负数!"},
        {"positive takes a fen", "0.01", TypedSign::Positive, nullptr},
        {"not negative takes 0", "0", TypedSign::NotNegative, nullptr},
        {"not negative refuses -0.01", "-0.01", TypedSign::NotNegative, "押金不能为负数!"},
        {"largest passes", "99999999.99", TypedSign::Positive, nullptr},
        {"one fen beyond", "100000000", TypedSign::Positive, "押金不能大于99999999.99!"},
        {"any takes a refund", "-300", TypedSign::Any, nullptr},
        {"any keeps the bound below", "-100000000", TypedSign::Any, "押金不能小于-99999999.99!"},
    };
    for (const AmountCase &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(RefuseTypedAmount(yuan(c.value), QStringLiteral("押金"), c.sign), c.refusal);
    }
}

TEST(TypedValues, AWindowsOwnTextReplacesTheSignRefusalOnly)
{
    const QString own = QStringLiteral("赔偿金额不能为负值!");
    EXPECT_EQ(RefuseTypedAmount(yuan("-1"), QStringLiteral("赔偿金额"), TypedSign::NotNegative, own), own);
    // The own text is passed here too, but 100000000 fails the bound and not the sign, so the
    // message built from the field name is expected.
    EXPECT_EQ(RefuseTypedAmount(yuan("100000000"), QStringLiteral("赔偿金额"), TypedSign::NotNegative, own),
              QStringLiteral("赔偿金额不能大于99999999.99!"));
}

// A stored figure moved by a change: the sign rule always, the bound only
// when the figure moves further beyond it.
TEST(TypedValues, AdjustedFiguresMayComeBackTowardsTheBound)
{
    struct Case {
        const char *name;
        const char *before, *after;
        const char *refusal;   // nullptr: accepted
    };
    // The direction of the change decides beyond the bound: 14999999850 to 14999999849 is still
    // far above 99999999.99 but passes as it comes nearer, while a step up to 14999999851 is
    // refused. From 200, a step to 100000000 crosses the bound and is refused.
    const Case cases[] = {
        {"within the bound", "200", "199", nullptr},
        {"raised to the largest", "200", "99999999.99", nullptr},
        {"raised beyond", "200", "100000000", "调整后房费不能大于99999999.99!"},
        {"stored beyond, lowered", "14999999850", "14999999849", nullptr},
        {"stored beyond, unchanged", "14999999850", "14999999850", nullptr},
        {"stored beyond, raised", "14999999850", "14999999851", "调整后房费不能大于99999999.99!"},
        {"lowered below 0", "200", "-1", "调整后房费不能为负数!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stored figure goes first and the new one second; swapped, the lowered and raised
        // rows would change places.
        const auto refused =
            RefuseAdjustedAmount(yuan(c.before), yuan(c.after), QStringLiteral("调整后房费"), TypedSign::NotNegative);
        if (c.refusal)
            EXPECT_EQ(refused.value_or(QString()), QString::fromUtf8(c.refusal));
        else
            EXPECT_FALSE(refused.has_value()) << refused->toStdString();
    }
    // Below the bound the same holds the other way round.
    const QString field = QStringLiteral("调整金额");
    // -199999999 is still below -99999999.99 but nearer to it than -200000000, so it passes;
    // -200000001 moves away and is refused.
    EXPECT_FALSE(RefuseAdjustedAmount(yuan("-200000000"), yuan("-199999999"), field, TypedSign::Any));
    EXPECT_EQ(RefuseAdjustedAmount(yuan("-200000000"), yuan("-200000001"), field, TypedSign::Any),
              QStringLiteral("调整金额不能小于-99999999.99!"));
}

TEST(TypedValues, QuantitiesAndLines)
{
    // Without further arguments the smallest quantity is 1. An empty optional is unequal to any
    // QString, so these comparisons also fail if the value is accepted.
    EXPECT_EQ(RefuseTypedQuantity(0, QStringLiteral("数量")), QStringLiteral("数量不能小于1!"));
    EXPECT_EQ(RefuseTypedQuantity(-1, QStringLiteral("数量"), 1, QStringLiteral("商品的数量不能小于1!")),
              QStringLiteral("商品的数量不能小于1!"));
    EXPECT_FALSE(RefuseTypedQuantity(9999, QStringLiteral("数量")));
    EXPECT_EQ(RefuseTypedQuantity(10000, QStringLiteral("数量")), QStringLiteral("数量不能大于9999!"));

    // 10001 x 9999 = 99999999, just inside 99999999.99; 10002 x 9999 = 100009998 is beyond it. The
    // quantity is at its own largest in both, so only the product decides.
    EXPECT_FALSE(RefuseTypedLine(yuan("10001"), 9999, QStringLiteral("金额")));
    EXPECT_EQ(RefuseTypedLine(yuan("10002"), 9999, QStringLiteral("金额")),
              QStringLiteral("金额不能大于99999999.99!"));
    // Factors beyond their bounds must not wrap into a small product.
    EXPECT_TRUE(RefuseTypedLine(Amount::fromUnits(std::numeric_limits<int64_t>::max() / 2), 4,
                                QStringLiteral("金额")));
    EXPECT_TRUE(RefuseTypedLine(yuan("1"), 2147483647, QStringLiteral("金额")));

    // A quantity with a fraction: days or hours stayed at a price.
    const QString charge = QStringLiteral("房费");
    // 300 x 0.5 = 150. The next two lines reach the edges: 1 x 99999999.99 lands exactly on the
    // bound, and a price of 0 takes the largest quantity without a refusal.
    EXPECT_FALSE(RefuseTypedLine(yuan("300"), yuan("0.5"), charge));
    EXPECT_FALSE(RefuseTypedLine(yuan("1"), yuan("99999999.99"), charge));
    EXPECT_FALSE(RefuseTypedLine(yuan("0"), yuan("99999999.99"), charge));
    // 300 x 333333.34 = 100000002, beyond the bound; with 333333.33 the product would be 99999999
    // and fit.
    EXPECT_EQ(RefuseTypedLine(yuan("300"), yuan("333333.34"), charge), QStringLiteral("房费不能大于99999999.99!"));
    // Two largest factors pass 64 bits together: refused, not wrapped or thrown.
    EXPECT_EQ(RefuseTypedLine(yuan("99999999.99"), yuan("99999999.99"), charge),
              QStringLiteral("房费不能大于99999999.99!"));
    EXPECT_TRUE(RefuseTypedLine(yuan("-99999999.99"), yuan("99999999.99"), charge));
    EXPECT_TRUE(RefuseTypedLine(yuan("1"), yuan("100000000"), charge));
}

// A figure the system proposed may pass what is typed, never what is kept.
TEST(TypedValues, StorableAmountsFollowTheirSignAndTheColumn)
{
    // The bound here is 99999999999.9999, so 14999999850 passes although it is beyond the
    // 99999999.99 allowed for typed amounts. The next step of 0.0001 makes 100000000000, the first
    // figure refused.
    const AmountCase cases[] = {
        {"refuses -1", "-1", TypedSign::NotNegative, "房费不能为负数!"},
        {"takes 0", "0", TypedSign::NotNegative, nullptr},
        {"takes a long stay's charge", "14999999850", TypedSign::NotNegative, nullptr},
        {"takes the largest a column keeps", "99999999999.9999", TypedSign::NotNegative, nullptr},
        {"refuses one unit beyond", "100000000000", TypedSign::NotNegative, "房费不能大于99999999999.9999!"},
        {"any keeps the column below", "-100000000000", TypedSign::Any, "房费不能小于-99999999999.9999!"},
    };
    for (const AmountCase &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(RefuseStorableAmount(yuan(c.value), QStringLiteral("房费"), c.sign), c.refusal);
    }
}

TEST(TypedValues, RangesAndPeriods)
{
    // Both ends belong to the range: 24 passes in 1 to 24, and 0.1 passes in 0.1 to 1. The message
    // gives both limits, amounts without padding zeros.
    EXPECT_EQ(RefuseOutsideRange(-3, 1, 24, QStringLiteral("最低时数")),
              QStringLiteral("最低时数必须在1到24之间!"));
    EXPECT_FALSE(RefuseOutsideRange(24, 1, 24, QStringLiteral("最低时数")));
    EXPECT_EQ(RefuseOutsideRange(yuan("1.1"), yuan("0.1"), yuan("1"), QStringLiteral("计费天数")),
              QStringLiteral("计费天数必须在0.1到1之间!"));
    EXPECT_FALSE(RefuseOutsideRange(yuan("0.1"), yuan("0.1"), yuan("1"), QStringLiteral("计费天数")));

    // An earlier hour of the same day is reversed too.
    const QDateTime arrival(QDate(2026, 12, 18), QTime(14, 0));
    const QString in = QStringLiteral("预计入住时间");
    const QString out = QStringLiteral("预计退房时间");
    // A period of no length is accepted; one minute less is refused although the date is the same,
    // so comparing dates alone would not do.
    EXPECT_FALSE(RefuseReversedPeriod(arrival, arrival, in, out));
    EXPECT_EQ(RefuseReversedPeriod(arrival, arrival.addSecs(-60), in, out),
              QStringLiteral("预计退房时间不能早于预计入住时间!"));
    // A default-made QDateTime is invalid. The message names whichever end is invalid, instead of
    // calling the period reversed.
    EXPECT_EQ(RefuseReversedPeriod(QDateTime(), arrival, in, out), QStringLiteral("预计入住时间不是有效的日期时间!"));
    EXPECT_EQ(RefuseReversedPeriod(arrival, QDateTime(), in, out), QStringLiteral("预计退房时间不是有效的日期时间!"));
}

} // namespace
