/*
 * Pins down the small text rules the fillers are built on: how amounts, units, dates and balances
 * are written. No database or form is involved; values go in and the exact printed text is
 * compared, spaces included. Most tests run a table of named cases, with SCOPED_TRACE telling
 * which case failed.
 */
#include "frontdesk/print/template_fill.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TemplateFill;

namespace {

// Only for texts that parse as an amount: the result is dereferenced without a check.
Amount amount(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }

} // namespace

TEST(TemplateFill, AmountsInGeneralFormat)
{
    // The currency sign comes before the minus, and the prepayment form differs from the plain one
    // only by a leading space.
    struct Case {
        const char *name;
        const char *value;
        const char *money;
        const char *prepayment;
    } cases[] = {
        {"whole", "100", "￥100", " ￥100"},
        {"one decimal", "88.5", "￥88.5", " ￥88.5"},
        {"negative", "-20", "￥-20", " ￥-20"},
        {"zero", "0", "￥0", " ￥0"},
        {"four places", "0.0125", "￥0.0125", " ￥0.0125"},
        {"no thousands separator", "123456.7", "￥123456.7", " ￥123456.7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(money(amount(c.value)), QString::fromUtf8(c.money));
        EXPECT_EQ(prepaymentMoney(amount(c.value)), QString::fromUtf8(c.prepayment));
    }
}

TEST(TemplateFill, RowUnitsFollowBillingModeOrThePreviousRow)
{
    struct Row {
        const char *billingMode;
        const char *price;
        const char *length;
        const char *priceText;
        const char *lengthText;
    };
    // A mode that is neither "天" nor "小时" keeps the unit of the row above. After a daily row, "包房"
    // at 200 prints "￥200元/天"; with no row above there is no unit at all.
    struct Case {
        const char *name;
        std::vector<Row> rows;
    } cases[] = {
        {"daily", {{"天", "180", "2", "￥180元/天", "2天"}}},
        {"hourly", {{"小时", "30.5", "3.5", "￥30.5元/小时", "3.5小时"}}},
        {"first row without a mode has no unit", {{"", "180", "2", "￥180", "2"}, {"天", "90", "1", "￥90元/天", "1天"}}},
        {"takes the daily unit before it",
         {{"天", "180", "2", "￥180元/天", "2天"}, {"包房", "200", "1", "￥200元/天", "1天"}}},
        {"takes the hourly unit before it",
         {{"小时", "30", "4", "￥30元/小时", "4小时"}, {"", "40", "2", "￥40元/小时", "2小时"},
          {" ", "50", "1", "￥50元/小时", "1小时"}}},
        {"switches with each row",
         {{"天", "180", "1", "￥180元/天", "1天"}, {"小时", "30", "5", "￥30元/小时", "5小时"},
          {"天", "0", "0", "￥0元/天", "0天"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since the unit it remembers must carry over between rows but
        // not between cases.
        RowUnits units;
        for (const Row &row : c.rows) {
            // Has to come before price and length, because it sets the unit that both of them
            // append.
            units.take(QString::fromUtf8(row.billingMode));
            EXPECT_EQ(units.price(amount(row.price)), QString::fromUtf8(row.priceText));
            EXPECT_EQ(units.length(amount(row.length)), QString::fromUtf8(row.lengthText));
        }
    }
}

TEST(TemplateFill, DateTimeJoins)
{
    // The last argument is the number of spaces between date and time; printTime, below, uses
    // seven.
    EXPECT_EQ(joinDateTime("2024-3-5", "9:05:07", 5), "2024-3-5     9:05:07");
    EXPECT_EQ(joinDateTime("2024-3-5", "9:05:07", 3), "2024-3-5   9:05:07");
    EXPECT_EQ(joinDateTime("2024-12-31", "23:59:59", 7), "2024-12-31       23:59:59");
    EXPECT_EQ(printTime("2024-3-5", "18:00:00"), "2024-3-5       18:00:00");
}

TEST(TemplateFill, BillBalance)
{
    // The balance is receivable minus prepayment. 300 - 200 = 100 asks the guest for more, while
    // 280 - 300 = -20 is a refund; an even balance also takes the refund caption. Settled off
    // cash, the amount prints as "0 " with a trailing space, but the caption still follows the
    // sign of the real balance.
    struct Case {
        const char *name;
        const char *receivable;
        const char *prepayment;
        bool settledOffCash;
        const char *caption;
        const char *amount;
    } cases[] = {
        {"guest pays extra", "300", "200", false, "补款：", "￥100"},
        {"receivable equals prepayment", "300", "300", false, "退款：", "￥0"},
        {"refund", "280", "300", false, "退款：", "￥-20"},
        {"refund with decimals", "299.5", "300", false, "退款：", "￥-0.5"},
        {"extra on account", "300", "100", true, "补款：", "0 "},
        {"refund left as bad debt", "300", "500", true, "退款：", "0 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BalanceTexts texts = billBalance(amount(c.receivable), amount(c.prepayment), c.settledOffCash);
        EXPECT_EQ(texts.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(texts.amount, QString::fromUtf8(c.amount));
    }
}

TEST(TemplateFill, CheckOutTotalPrepayment)
{
    // The whole order at once: receivable 300, prepayment 500, due 300.
    EXPECT_EQ(checkOutTotalPrepayment(amount("300"), amount("500"), amount("300")), amount("500"));
    // Rooms settled earlier count in the receivable but not in today's due.
    EXPECT_EQ(checkOutTotalPrepayment(amount("450"), amount("300"), amount("250")), amount("500"));
}
