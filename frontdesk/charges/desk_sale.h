#pragma once

#include "common/money/amount.h"
#include "common/money/cash_ledger.h"

#include <QDateTime>
#include <QString>
#include <optional>

class DbSession;

namespace DeskSaleMessages {
inline const QString kQuantity = QStringLiteral("商品数量必须大于 0 !         ");
inline const QString kNoGoods = QStringLiteral("请选择销售商品!         ");
inline const QString kSold = QStringLiteral("商品销售登记成功!   ");
// Asked before the sale is written.
QString Question(const QString &goodsName, int quantity);
} // namespace DeskSaleMessages

// A counter sale as the desk confirms it.
struct DeskSale {
    qint64 goodsId = 0;   // the qtspk row chosen; 0 when none is
    QString goodsName;    // as chosen
    Amount price;         // the unit price as shown, typed over or not
    int quantity = 0;
    QString note;         // as typed
};

// The message of the first check the sale fails (a quantity outside 1 to
// 9999, no goods, a negative price, a total beyond what an amount box
// holds), or nothing.
std::optional<QString> CheckDeskSale(const DeskSale &sale);

// The sale's total: quantity × the price to two decimals, as the sale row
// and the ledger keep it. DbError for a total no amount column holds.
Amount DeskSaleTotal(Amount price, int quantity);

// Records the sale in qtxsk (stamped `soldAt`, the computer's clock), takes
// the quantity out of the goods row's stock (it may go below 0; a row
// deleted meanwhile keeps no stock to lower) and posts the total to the
// desk's cash ledger as 前台销售 with no order, in one transaction. The
// message when refused, or nothing when sold.
std::optional<QString> SellDeskGoods(DbSession &session, const DeskSale &sale, const QDateTime &soldAt,
                                     const CashStamp &stamp);
