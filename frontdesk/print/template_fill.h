#pragma once

#include "common/money/amount.h"

#include <QString>

// The formatting rules every template filler shares.
namespace TemplateFill {

// "￥" and the general number format: ￥100, ￥88.5, ￥-20.
QString money(Amount value);
// The check-in sheet's prepayment slot has a blank before the sign.
QString prepaymentMoney(Amount value);

// Date text, `blanks` blanks, time text.
QString joinDateTime(const QString &date, const QString &time, int blanks);
// The print time: date caption, 7 blanks, time caption.
QString printTime(const QString &dateCaption, const QString &timeCaption);

// The units of one print's rows. A row whose 计费方式 is neither "天" nor
// "小时" keeps the unit of the row before it; before the first row there is
// none. Start a new one for every page (each copy refills its rows).
class RowUnits {
public:
    // Call for each row, before formatting its values.
    void take(const QString &billingMode);
    // "￥" + price + "元/天" | "元/小时".
    QString price(Amount price) const;
    // Stay length + "天" | "小时".
    QString length(Amount quantity) const;

private:
    enum class Unit { None, Day, Hour };
    Unit unit_ = Unit::None;
};

// The bill's balance caption (QRLabel42) and amount (QRLabel44).
struct BalanceTexts {
    QString caption;
    QString amount;
};
// R = the order's receivable, P = its total prepayment. "补款：" when the
// guest pays extra (R > P), else "退款："; the amount is "￥" + (R − P), or
// "0 " when the balance went on account or to bad debt instead of cash.
BalanceTexts billBalance(Amount receivable, Amount prepayment, bool settledOffCash);

// The total prepayment of a bill printed at check-out: the bill row's
// 应收金额 + the prepayment the form showed − the work list's total due. The
// check-out stores the same value in the bill row's 合计预收款.
Amount checkOutTotalPrepayment(Amount billReceivable, Amount prepaymentShown, Amount workListDue);

} // namespace TemplateFill
