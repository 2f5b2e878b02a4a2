/*
 * Turns amounts, billing modes and date captions into the strings the sheet slots carry. The
 * functions depend on nothing but their arguments, except RowUnits, which carries its unit from
 * row to row and so has to see the rows in print order. The balance and the check-out prepayment
 * are worked out here too, without touching the database.
 */
#include "frontdesk/print/template_fill.h"

#include "frontdesk/stay/stay_values.h"

namespace TemplateFill {

QString money(Amount value)
{
    return QStringLiteral("￥") + value.toGeneralText();
}

QString prepaymentMoney(Amount value)
{
    return QStringLiteral(" ￥") + value.toGeneralText();
}

QString joinDateTime(const QString &date, const QString &time, int blanks)
{
    return date + QString(blanks, QLatin1Char(' ')) + time;
}

QString printTime(const QString &dateCaption, const QString &timeCaption)
{
    return joinDateTime(dateCaption, timeCaption, 7);
}

void RowUnits::take(const QString &billingMode)
{
    if (billingMode == StayValue::kDaily)
        unit_ = Unit::Day;
    else if (billingMode == StayValue::kHourly)
        unit_ = Unit::Hour;
}

QString RowUnits::price(Amount price) const
{
    QString text = money(price);
    if (unit_ == Unit::Day)
        text += QStringLiteral("元/天");
    else if (unit_ == Unit::Hour)
        text += QStringLiteral("元/小时");
    return text;
}

QString RowUnits::length(Amount quantity) const
{
    QString text = quantity.toGeneralText();
    if (unit_ == Unit::Day)
        text += StayValue::kDaily;
    else if (unit_ == Unit::Hour)
        text += StayValue::kHourly;
    return text;
}

BalanceTexts billBalance(Amount receivable, Amount prepayment, bool settledOffCash)
{
    BalanceTexts texts;
    // Equal sums take the refund caption. Receivable 200 against prepayment 300 gives "退款：" with
    // ￥-100, sign kept.
    texts.caption = receivable > prepayment ? QStringLiteral("补款：") : QStringLiteral("退款：");
    texts.amount = settledOffCash ? QStringLiteral("0 ") : money(receivable - prepayment);
    return texts;
}

Amount checkOutTotalPrepayment(Amount billReceivable, Amount prepaymentShown, Amount workListDue)
{
    // Receivable 500, shown prepayment 300 and due 450 give 350.
    return billReceivable + prepaymentShown - workListDue;
}

} // namespace TemplateFill
