/*
 * Checks, prices and records one counter sale. SellDeskGoods is the only function here that
 * writes: it runs CheckDeskSale before opening a transaction, fixes the total with DeskSaleTotal,
 * then writes the sale row, the stock change and the cash entry in one unit of work. The check and
 * the total touch no database, so a form can call them while the person is still typing.
 */
#include "frontdesk/charges/desk_sale.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "frontdesk/goods/goods_catalogues.h"

namespace {

const QString kGoods = QStringLiteral("qtspk");
const QString kSales = QStringLiteral("qtxsk");
const QString kId = QStringLiteral("ID");

} // namespace

QString DeskSaleMessages::Question(const QString &goodsName, int quantity)
{
    return QStringLiteral("确定销售商品: ") + goodsName + QStringLiteral("    数量: ") + QString::number(quantity) +
        QStringLiteral("  ?    ");
}

std::optional<QString> CheckDeskSale(const DeskSale &sale)
{
    // The order of the checks decides which message shows: with quantity 0 and no goods chosen,
    // the quantity is the one reported.
    if (const auto refused = RefuseTypedQuantity(sale.quantity, QStringLiteral("商品数量"), 1, DeskSaleMessages::kQuantity))
        return refused;
    if (sale.goodsId == 0 || sale.goodsName.isEmpty())
        return DeskSaleMessages::kNoGoods;
    // A negative price would pay cash out of the till for goods handed over.
    if (const auto refused = RefuseTypedAmount(sale.price, QStringLiteral("销售单价"), TypedSign::NotNegative))
        return refused;
    return RefuseTypedLine(sale.price, sale.quantity, QStringLiteral("合计"));
}

Amount DeskSaleTotal(Amount price, int quantity)
{
    // Checked before multiplying: a wrapped total would post a wrong amount.
    const __int128 units = static_cast<__int128>(price.roundedTo(2).units()) * quantity;
    // The lower bound counts too, as the form's live total can pass a negative quantity. Within
    // both bounds the cast back to 64 bits loses nothing.
    if (units > Amount::kMaxStoredUnits || units < -Amount::kMaxStoredUnits)
        throw DbError(QStringLiteral("销售金额超出可记录的范围"));
    return Amount::fromUnits(int64_t(units));
}

std::optional<QString> SellDeskGoods(DbSession &session, const DeskSale &sale, const QDateTime &soldAt,
                                     const CashStamp &stamp)
{
    if (const std::optional<QString> refused = CheckDeskSale(sale))
        return refused;
    // Rounded before it is stored, so the row's price times its quantity gives the row's total:
    // 2.50 × 3 posts 7.50.
    const Amount price = sale.price.roundedTo(2);
    const Amount total = DeskSaleTotal(price, sale.quantity);

    UnitOfWork work(session);
    LockOrder(session).otherRows(kGoods, kId, {sale.goodsId});

    Table row(session, kSales);
    row.openForAppend({});
    row.append();
    // The row keeps the goods by name, not by ID, so it still reads the same after the goods row
    // is renamed or deleted.
    row.set(QStringLiteral("商品名称"), sale.goodsName);
    row.set(QStringLiteral("销售价格"), price);
    row.set(QStringLiteral("销售时间"), soldAt);
    row.set(QStringLiteral("数量"), sale.quantity);
    row.set(QStringLiteral("金额"), total);
    row.set(QStringLiteral("备注"), sale.note);
    row.post();

    ChangeGoodsStock(session, GoodsCatalogue::Desk, sale.goodsId, -sale.quantity);

    PostCashEntry(session, FrontDeskCashLedger(), CashKind::kFrontDeskSale, total, std::nullopt, stamp);
    work.commit();
    return std::nullopt;
}
