#include "common/ui/amount_box.h"

#include <QDoubleSpinBox>
#include <gtest/gtest.h>

// A box shows what it is given as stored, and gives back the same amount.
TEST(AmountBox, ShowsAStoredAmountAsItIs)
{
    struct Case {
        const char *name;
        const char *amount;
        const char *shown;
    };
    const Case cases[] = {
        {"the largest a person may type", "99999999.99", "99999999.99"},
        {"a long stay's charge", "14999999850", "14999999850.00"},
        {"the largest a column holds", "99999999999.9999", "99999999999.9999"},
        {"its negative", "-99999999999.9999", "-99999999999.9999"},
        {"a billed fraction", "49.995", "49.995"},
        {"a plain figure after those", "5", "5.00"},
    };
    QDoubleSpinBox *box = NewAmountBox("Box", nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Amount amount = *Amount::parse(c.amount);
        ShowAmount(box, amount);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        EXPECT_EQ(AmountIn(box), amount);
    }
    delete box;
}

// A box that showed a figure beyond the bound takes again only what a
// person may type once it shows one that fits.
TEST(AmountBox, GivesTheTypedBoundBackAfterALargerFigure)
{
    QDoubleSpinBox *box = NewAmountBox("Box", nullptr);
    ShowAmount(box, *Amount::parse("-14999999850.1234"));
    ShowAmount(box, *Amount::parse("14999999850.1234"));
    ShowAmount(box, *Amount::parse("5"));
    EXPECT_EQ(box->decimals(), 2);
    EXPECT_DOUBLE_EQ(box->maximum(), 99999999.99);
    EXPECT_DOUBLE_EQ(box->minimum(), -99999999.99);
    box->setValue(14999999850.0);
    EXPECT_EQ(AmountIn(box), *Amount::parse("99999999.99"));
    delete box;
}
