/*
 * Adds a charge to a room line that is already settled, keeping the line, its bill, the log and
 * the cash ledger in agreement. AddExtraCharge checks the input first, then does all its writing
 * in one unit of work: goods, line, bill, log row and, if the till is affected, a cash entry.
 * Locks are taken in a fixed order of stock, line, bill and ledger, and code added here has to
 * keep that order to avoid deadlocks. The remaining functions give the form its type names,
 * question, totals and list of lines.
 */
#include "frontdesk/charges/extra_charges.h"

#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"

#include <stdexcept>

namespace {

const QString kLines = QStringLiteral("tfzk");
const QString kLog = QStringLiteral("fyzj");
const QString kId = QStringLiteral("ID");
const QString kOrder = QStringLiteral("业务单编号");
const QString kRoom = QStringLiteral("房间号");
const QString kPayment = QStringLiteral("付款方式");
const QString kLineDue = QStringLiteral("应收款");

// The line's column each type raises.
QString columnOf(ExtraChargeType type)
{
    // The column often differs from the type's name: 商品费 raises 房间消费商品价 and 赔偿费 raises 房间设施损坏赔偿.
    // Damage leaves the switch for the last return, so the function always ends with a value.
    switch (type) {
    case ExtraChargeType::RoomFee:
        return QStringLiteral("房费");
    case ExtraChargeType::Goods:
        return QStringLiteral("房间消费商品价");
    case ExtraChargeType::PhoneFee:
        return QStringLiteral("电话费");
    case ExtraChargeType::Damage:
        break;
    }
    return QStringLiteral("房间设施损坏赔偿");
}

ExtraChargeResult refusal(ExtraChargeResult::Outcome outcome, const QString &message)
{
    return {outcome, message, Amount()};
}

void appendLog(DbSession &session, const Table &line, ExtraChargeType type, Amount amount, const QString &remark,
               const CashStamp &stamp)
{
    Table log(session, kLog);
    log.openForAppend({kOrder});
    log.append();
    log.set(QStringLiteral("追加日期"), stamp.date);
    log.set(QStringLiteral("追加时间"), stamp.time);
    log.set(QStringLiteral("操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("追加金额"), amount);
    // Order, room and payment way are copied from the line, so the log row can be read without it.
    log.set(kOrder, line.integer(kOrder));
    log.set(kRoom, line.text(kRoom));
    log.set(QStringLiteral("追加类别"), ExtraChargeTypeName(type));
    log.set(QStringLiteral("追加对象付款方式"), line.text(kPayment));
    log.set(QStringLiteral("备注"), remark.isEmpty() ? QStringLiteral(" ") : remark);
    log.post();
}

} // namespace

QString ExtraChargeTypeName(ExtraChargeType type)
{
    switch (type) {
    case ExtraChargeType::RoomFee:
        return QStringLiteral("房费");
    case ExtraChargeType::Goods:
        return QStringLiteral("商品费");
    case ExtraChargeType::PhoneFee:
        return QStringLiteral("电话费");
    case ExtraChargeType::Damage:
        break;
    }
    return QStringLiteral("赔偿费");
}

QStringList ExtraChargeTypeNames()
{
    // 房费 has to stay first: the form selects index 0 whenever it falls back to the room fee.
    return {ExtraChargeTypeName(ExtraChargeType::RoomFee), ExtraChargeTypeName(ExtraChargeType::Goods),
            ExtraChargeTypeName(ExtraChargeType::PhoneFee), ExtraChargeTypeName(ExtraChargeType::Damage)};
}

// Matches the whole text exactly. Anything else, an empty text included, counts as RoomFee, so a
// caller that must tell 房费 from an unknown text has to compare the text itself, as the form does.
ExtraChargeType ExtraChargeTypeOf(const QString &text)
{
    for (ExtraChargeType t : {ExtraChargeType::Goods, ExtraChargeType::PhoneFee, ExtraChargeType::Damage}) {
        if (text == ExtraChargeTypeName(t))
            return t;
    }
    return ExtraChargeType::RoomFee;
}

QString ExtraChargeQuestion(qint64 order, const QString &room, ExtraChargeType type, Amount amount)
{
    return QStringLiteral("确定为业务单编号: ") + QString::number(order) + QStringLiteral(" 的 ") + room
        + QStringLiteral(" 房间追加 ") + ExtraChargeTypeName(type) + QLatin1Char(' ') + amount.toGeneralText()
        + QStringLiteral(" 元?");
}

Amount ExtraGoodsTotal(const std::vector<GoodsChange> &goods)
{
    Amount total;
    for (const GoodsChange &c : goods)
        total += c.lineAmount();
    return total;
}

std::optional<QString> RefuseExtraChargeAmount(Amount amount)
{
    return RefuseTypedAmount(amount, QStringLiteral("追加金额"), TypedSign::NotNegative, ExtraChargeMessage::kNegative);
}

ExtraChargeResult AddExtraCharge(DbSession &session, const ExtraChargeInput &input, const CashStamp &stamp)
{
    const bool goodsType = input.type == ExtraChargeType::Goods;
    // Emptied for the other types, so goods left waiting in the form cannot reach the stock or the
    // line.
    const std::vector<GoodsChange> goods = goodsType ? input.goods : std::vector<GoodsChange>{};
    for (const GoodsChange &c : goods) {
        // Thrown, not returned as a message: the kind is set by the calling code, so a wrong one
        // is a programming error and not something the person typed.
        if (c.kind != GoodsChange::Kind::Add)
            throw std::invalid_argument("an extra charge only adds goods");
        if (auto refused = RefuseGoodsChange(c))
            return refusal(ExtraChargeResult::Outcome::Refused, *refused);
    }
    // For goods the amount passed in is ignored and summed again, so the charge always equals the
    // goods written.
    const Amount amount = goodsType ? ExtraGoodsTotal(goods) : input.amount;
    if (auto refused = RefuseExtraChargeAmount(amount))
        return refusal(ExtraChargeResult::Outcome::Refused, *refused);

    UnitOfWork work(session);
    LockOrder locks(session);
    // All the names are collected first, so the stock rows are locked in one call before the line
    // and the bill.
    QStringList names;
    for (const GoodsChange &c : goods)
        names << c.name;
    LockRoomStockOfNames(session, locks, names);
    Table line = LockedSettledLine(session, locks, input.lineId);
    Table bill = LockedOrderBill(session, locks, line.integer(kOrder));
    // The bill is judged under its lock. The form looked at it earlier without one, and it may
    // have been written off since.
    std::optional<ExtraChargeResult> refused;
    if (!bill.first())
        refused = refusal(ExtraChargeResult::Outcome::NoBill, ExtraChargeMessage::kNoBill);
    else if (goodsType && IsWrittenOffSignedBill(BillAmountsOf(bill)))
        refused = refusal(ExtraChargeResult::Outcome::SignedWrittenOff, ExtraChargeMessage::kSignedWrittenOff);
    if (refused) {
        // Nothing written; committed so a caller's own unit of work goes on.
        work.commit();
        return *refused;
    }

    // For a type other than Goods the list is empty here.
    AddSettledRoomGoods(session, line, goods);

    const QString column = columnOf(input.type);
    line.edit();
    // The type's column and 应收款 rise by the same amount, which keeps the line's parts and its sum
    // in step. Goods of 13.00 on a line due 200.00 make it 213.00, with 13.00 more in 房间消费商品价.
    line.set(column, line.amount(column) + amount);
    line.set(kLineDue, line.amount(kLineDue) + amount);
    line.post();

    // The same rule as an adjustment of the line: the bill's payment way
    // decides whether the till takes the amount or the guest owes it.
    const BillDifference after = ApplyBillDifference(BillAmountsOf(bill), amount);
    PostBillDifference(bill, after);

    // Written in the same unit of work, so a log row exists only for a charge that was really
    // added.
    appendLog(session, line, input.type, amount, input.remark, stamp);
    // The ledger's lock comes last.
    if (!after.cash.isZero())
        PostCashEntry(session, FrontDeskCashLedger(), CashKind::kExtraCharge, after.cash, line.integer(kOrder),
                      stamp);
    work.commit();
    return {ExtraChargeResult::Outcome::Done, ExtraChargeMessage::kDone, amount};
}

const QStringList &ExtraChargeGridColumns()
{
    // Names of table columns, used both for the query and for the grid. 付款方式 must stay last,
    // because the form hides the last column.
    static const QStringList columns{kOrder,
                                     kRoom,
                                     QStringLiteral("客人姓名"),
                                     QStringLiteral("开房价"),
                                     QStringLiteral("房费"),
                                     QStringLiteral("房间消费商品价"),
                                     QStringLiteral("电话费"),
                                     QStringLiteral("房间设施损坏赔偿"),
                                     kLineDue,
                                     QStringLiteral("开房日期"),
                                     QStringLiteral("开房时间"),
                                     QStringLiteral("退房日期"),
                                     QStringLiteral("退房时间"),
                                     QStringLiteral("备注"),
                                     kPayment};
    return columns;
}

Table SettledLinesForExtraCharge(DbSession &session, std::optional<qint64> order)
{
    Table lines(session, kLines);
    lines.setColumns(ExtraChargeGridColumns());
    if (order)
        lines.setFilter(Filter::equals(kOrder, *order));
    // A fixed order by ID makes it predictable which line comes first, and so which one the form
    // selects.
    lines.setSort({{kId, true}});
    lines.open();
    return lines;
}
