/*
 * Checks the fixed-point behaviour of Amount, which counts in units of 0.0001. The cases follow an
 * amount from typed text through arithmetic and rounding to the shapes a database column can hand
 * back. Two limits are kept apart: a result must fit 64 bits of units, while the narrower
 * kMaxStoredUnits applies to what is read from or written to a column. Going past either is
 * expected to be a DbError.
 */
#include "common/money/amount.h"
#include "common/db/db_error.h"

#include <functional>
#include <gtest/gtest.h>

#include <limits>

namespace {

struct ParseCase {
    const char *text;
    bool valid;
    // The expected count of 0.0001 units, so "150" stands for 1500000; not looked at when valid is
    // false.
    int64_t units;
};

class AmountParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AmountParse, ParsesExactlyAndRoundsHalfToEven)
{
    const ParseCase c = GetParam();
    const auto parsed = Amount::parse(QString::fromUtf8(c.text));
    // Must stop the test on a mismatch, because the next step dereferences the parsed value.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(parsed->units(), c.units) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AmountParse, ::testing::Values(
    ParseCase{"150", true, 1500000},
    ParseCase{"-20", true, -200000},
    ParseCase{"0.1", true, 1000},
    ParseCase{".5", true, 5000},
    ParseCase{" 12.34 ", true, 123400},
    ParseCase{"1.00005", true, 10000},      // tie, even stays
    ParseCase{"1.00015", true, 10002},      // tie, odd goes up
    ParseCase{"1.000050001", true, 10001},  // above the tie
    ParseCase{"-1.00015", true, -10002},
    ParseCase{"", false, 0},
    ParseCase{"abc", false, 0},
    ParseCase{"1.2.3", false, 0},
    ParseCase{"1e5", false, 0},
    ParseCase{"'; DROP TABLE x; --", false, 0},
    ParseCase{"123456789012345", false, 0}));

TEST(Amount, GeneralTextDropsTrailingZeros)
{
    EXPECT_EQ(Amount::fromInt(150).toGeneralText(), "150");
    EXPECT_EQ(Amount::parse("150.50")->toGeneralText(), "150.5");
    EXPECT_EQ(Amount::parse("-20")->toGeneralText(), "-20");
    EXPECT_EQ(Amount::parse("-0.0001")->toGeneralText(), "-0.0001");
    EXPECT_EQ(Amount().toGeneralText(), "0");
    // The SQL text keeps all four decimals, unlike the general text.
    EXPECT_EQ(Amount::parse("-3.5")->toSqlText(), "-3.5000");
}

TEST(Amount, ArithmeticStaysExact)
{
    Amount sum;
    // Ten times 0.1 is exactly 1 in units (10 × 1000 = 10000); adding doubles would miss it.
    for (int i = 0; i < 10; ++i)
        sum += *Amount::parse("0.1");
    EXPECT_EQ(sum, Amount::fromInt(1));
    EXPECT_EQ(Amount::parse("2.5")->times(*Amount::parse("0.5")), *Amount::parse("1.25"));
    EXPECT_EQ(Amount::parse("0.0001")->times(*Amount::parse("0.5")).units(), 0);   // 0.00005 -> even 0
    EXPECT_EQ(Amount::parse("2.5")->roundedTo(0), Amount::fromInt(2));
    EXPECT_EQ(Amount::parse("3.5")->roundedTo(0), Amount::fromInt(4));
    // A tie between -2.5 and -2.6; the last digit 6 is even, so the result is -2.6.
    EXPECT_EQ(Amount::parse("-2.55")->roundedTo(1), *Amount::parse("-2.6"));
}

// A product past 64 bits of units is an error, never a wrapped figure.
TEST(Amount, AProductBeyondWhatTheTypeHoldsThrows)
{
    // Squared, this is about 10^16, or 10^20 units, while 64 bits end near 9.22 × 10^18.
    const Amount largestTyped = *Amount::parse("99999999.99");
    const struct {
        const char *name;
        // Kept as a function so that the product is computed inside the try block below, where a
        // throw can be caught.
        std::function<Amount()> product;
        const char *kept;   // nullptr: throws
    } cases[] = {
        {"the largest price times the largest stay time", [&] { return largestTyped.times(largestTyped); }, nullptr},
        {"a product just inside 64 bits", [] { return Amount::fromInt(92233720).times(*Amount::parse("10000")); },
         "922337200000"},
        {"by a whole factor, inside", [&] { return largestTyped.times(int64_t(9999)); }, "999899999900.01"},
        {"by a whole factor past 64 bits", [&] { return largestTyped.times(int64_t(1) << 40); }, nullptr},
        {"negative by a whole factor past 64 bits", [&] { return (-largestTyped).times(int64_t(1) << 40); }, nullptr},
        {"a large amount times a small one", [] { return Amount::fromInt(int64_t(1) << 40).times(Amount::fromUnits(1)); },
         "109951162.7776"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kept) {
            // For 92233720 × 10000 the two unit counts multiply to about 9.2 × 10^19, past 64
            // bits, although the scaled result fits. The intermediate product therefore needs more
            // room than the result.
            EXPECT_EQ(c.product().toGeneralText(), c.kept);
            continue;
        }
        try {
            // Held in a variable so that a failure can print the wrong figure.
            const Amount wrapped = c.product();
            ADD_FAILURE() << "gave " << wrapped.toGeneralText().toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains("超出可保存的范围")) << e.text().toStdString();
        }
    }
    // percentOf is held to the same rule: the receiver is a tenth of the 64-bit maximum and the
    // base is a single unit.
    EXPECT_THROW(Amount::fromUnits(std::numeric_limits<int64_t>::max() / 10).percentOf(Amount::fromUnits(1)), DbError);
}

TEST(Amount, ReadsEveryStoredShape)
{
    EXPECT_EQ(Amount::fromVariant(QVariant(12.34)), *Amount::parse("12.34"));
    // As a double this sum is slightly above 0.3; reading it rounds to 3000 units.
    EXPECT_EQ(Amount::fromVariant(QVariant(0.1 + 0.2)), *Amount::parse("0.3"));
    EXPECT_EQ(Amount::fromVariant(QVariant(qlonglong(7))), Amount::fromInt(7));
    EXPECT_EQ(Amount::fromVariant(QVariant(QStringLiteral("99.9900"))), *Amount::parse("99.99"));
    // Both NULL and a null string read as zero, in contrast to the unreadable texts in the next
    // test.
    EXPECT_EQ(Amount::fromVariant(QVariant()), Amount());
    EXPECT_EQ(Amount::fromVariant(QVariant(QString())), Amount());
}

TEST(Amount, UnreadableStoredValuesAreErrorsNotZero)
{
    for (const QVariant &bad : {QVariant(QStringLiteral("12元")), QVariant(QStringLiteral("abc")), QVariant(1e20)})
        EXPECT_THROW(Amount::fromVariant(bad), DbError) << bad.toString().toStdString();
}

// SQLite holds amounts with a fraction as doubles: 15 significant digits
// are all a column keeps exactly, so nothing larger goes in or comes out.
TEST(Amount, OnlyWhatAColumnKeepsExactlyPassesToOrFromTheDatabase)
{
    // The maximum is 99999999999.9999, that is 999999999999999 units; 10^11 is exactly one unit
    // more.
    const int64_t max = Amount::kMaxStoredUnits;
    const struct {
        const char *name;
        QVariant stored;
        bool kept;
        int64_t units;
    } cases[] = {
        {"largest text", QStringLiteral("99999999999.9999"), true, max},
        {"smallest text", QStringLiteral("-99999999999.9999"), true, -max},
        {"largest whole number", qlonglong(99999999999), true, 999999999990000},
        {"largest as a double", 99999999999.9999, true, max},
        {"text one unit over", QStringLiteral("100000000000.0000"), false, 0},
        {"text of 10^15", QStringLiteral("1000000000000000"), false, 0},
        {"number of 10^15, once wrapped to negative", qlonglong(1000000000000000), false, 0},
        {"smallest 64-bit number", QVariant::fromValue(std::numeric_limits<qlonglong>::min()), false, 0},
        {"largest unsigned number", QVariant::fromValue(std::numeric_limits<qulonglong>::max()), false, 0},
        {"double of 10^11", 1e11, false, 0},
        {"double rounding up past the limit", 99999999999.99996, false, 0},
    };
    // The double 99999999999.99996 lies below 10^11 but rounds to it at four decimals, so the
    // limit has to hold after rounding. The smallest 64-bit integer has no positive counterpart,
    // and the largest unsigned one would turn into -1 if read as signed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kept) {
            EXPECT_EQ(Amount::fromVariant(c.stored).units(), c.units);
            continue;
        }
        try {
            Amount::fromVariant(c.stored);
            ADD_FAILURE() << "read as an amount";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains("超出可保存的范围")) << e.text().toStdString();
        }
    }

    // The limit is symmetric: -max is still written, and one unit further in either direction
    // throws.
    EXPECT_EQ(Amount::fromUnits(-max).toSqlText(), "-99999999999.9999");
    EXPECT_THROW(Amount::fromUnits(max + 1).toSqlText(), DbError);
    EXPECT_THROW(Amount::fromUnits(-max - 1).toSqlText(), DbError);
    // A larger sum is still shown.
    EXPECT_EQ(Amount::fromUnits(max + 1).toGeneralText(), "100000000000");
}

} // namespace
