#pragma once

#include "common/db/db_error.h"
#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "frontdesk/inhouse/in_house_orders.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;

namespace TopUpMessage {
inline const QString kNoOrder = QStringLiteral("请在上方列表中选择将要续费的在住客人!");
inline const QString kFailed =
    QStringLiteral("数据有错,续费失败,请检查所录入的数据是否有误并重新进行续费!");
inline const QString kDone = QStringLiteral("客人续费成功,是否重新打印客人入住单?");
} // namespace TopUpMessage

// "确定客人  <name>  续 费  <amount>  元?"
QString TopUpQuestion(const QString &guest, Amount amount);

// The in-house orders that pay in advance (现金, 信用卡, 支票, 会员卡), by
// order number; signed-bill orders cannot be topped up.
std::vector<InHouseOrder> ListTopUpOrders(DbSession &session);

// What the top-up form shows of one listed order (its zzkrk row).
struct TopUpOrderDetails {
    qint64 order = 0;
    QString guest;
    QString idType;
    QString idNumber;
    QString address;
    QString paymentWay;
    Amount prepayment;
    QString shortage;      // 费用不足
    QString roomCharge;    // 当前房费 in general format, empty before the first recompute
};

// The details of ListTopUpOrders, in its order.
std::vector<TopUpOrderDetails> ListTopUpOrderDetails(DbSession &session);

// An amount the top-up refuses, with the text to show. A DbError, so a
// caller that shows every failure alike still does.
class TopUpRefused : public DbError {
public:
    using DbError::DbError;
};

// The refusal of an amount the top-up does not take, or nothing: only one
// beyond what an amount box holds, either way.
std::optional<QString> TopUpAmountRefusal(Amount amount);

// Raises the order's prepayment by `amount` (zero and negative amounts are
// taken as entered: a negative one returns part of a deposit, never more
// than the order's prepayment as locked) in one
// transaction: every in-house room row of the order, the order row, the
// open history row of each of those rooms, the cash-ledger posting
// "续费收款" and the xfjlk record (remark as entered). An amount beyond
// what an amount box holds, either way, or one that would leave the
// prepayment below 0, throws TopUpRefused. Throws on any
// failure, having written nothing; the new prepayment on success.
Amount TopUpPrepayment(DbSession &session, qint64 order, Amount amount, const QString &remark,
                       const CashStamp &stamp);
