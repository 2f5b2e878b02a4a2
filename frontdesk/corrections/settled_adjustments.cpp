#include "frontdesk/corrections/settled_adjustments.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "frontdesk/cashdesk/write_offs.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

const QString kLines = QStringLiteral("tfzk");
const QString kBills = QStringLiteral("ywdzk");
const QString kGoodsLines = QStringLiteral("spxfzk");
const QString kCatalogue = QStringLiteral("kfspk");
const QString kLog = QStringLiteral("sjtzjl");
const QString kId = QStringLiteral("ID");
const QString kOrder = QStringLiteral("业务单编号");
const QString kRoom = QStringLiteral("房间号");
const QString kGoodsRoom = QStringLiteral("消费房间号");
const QString kGoodsLine = QStringLiteral("结算房间ID");
const QString kLineDue = QStringLiteral("应收款");
const QString kGoodsFee = QStringLiteral("房间消费商品价");
const QString kName = QStringLiteral("商品名称");
const QString kDepartment = QStringLiteral("所属部门");
const QString kQuantity = QStringLiteral("数量");
const QString kLineAmount = QStringLiteral("消费金额");
const QString kPayment = QStringLiteral("付款方式");
const QString kDue = QStringLiteral("应收金额");
const QString kPaid = QStringLiteral("实收金额");
const QString kOnAccount = QStringLiteral("挂账金额");
const QString kBadDebt = QStringLiteral("呆账金额");
const QString kOnAccountMark = QStringLiteral("挂账核销");
const QString kBadDebtMark = QStringLiteral("呆账核销");
const QString kSignedMark = QStringLiteral("签单核销");
const QString kSigned = QStringLiteral("签单");

// What an adjustment changes and how its confirmation reads.
struct Item {
    QString column;      // in tfzk
    QString logName;     // 调整项目
    QString confirmed;   // the confirmation's first words
    int cashBlanks;      // trailing blanks for a bill not paid by signing
    int signedBlanks;    // and for a signed bill
};

const Item &itemOf(SettledCharge which)
{
    static const Item room{QStringLiteral("房费"), QStringLiteral("房费"), QStringLiteral("房费已成功调整 "), 8, 15};
    static const Item phone{QStringLiteral("电话费"), QStringLiteral("电话费"), QStringLiteral("电话费已成功调整 "),
                            12, 10};
    static const Item damage{QStringLiteral("房间设施损坏赔偿"), QStringLiteral("赔偿费"),
                             QStringLiteral("赔偿费已成功调整 "), 9, 13};
    switch (which) {
    case SettledCharge::RoomFee:
        return room;
    case SettledCharge::PhoneFee:
        return phone;
    case SettledCharge::Damage:
        break;
    }
    return damage;
}

const Item &goodsItem()
{
    static const Item goods{kGoodsFee, QStringLiteral("商品费"), QStringLiteral("商品费已成功调整 "), 11, 15};
    return goods;
}

QString confirmation(const Item &item, Amount d, Amount newValue, bool signedBill)
{
    return item.confirmed + d.toGeneralText() + QStringLiteral(" 元!    ") + QStringLiteral("  调整后总数为: ")
        + newValue.toGeneralText() + QStringLiteral(" 元!")
        + QString(signedBill ? item.signedBlanks : item.cashBlanks, QLatin1Char(' '));
}

AdjustmentResult refusal(AdjustmentResult::Outcome outcome, const QString &message)
{
    return {outcome, message, Amount()};
}

// Refusals that need the bill; nothing is written before them.
std::optional<AdjustmentResult> billRefusal(const Table &bill)
{
    if (bill.isEmpty())
        return refusal(AdjustmentResult::Outcome::NoBill, AdjustmentMessage::kNoBill);
    if (IsWrittenOffSignedBill(BillAmountsOf(bill)))
        return refusal(AdjustmentResult::Outcome::SignedWrittenOff, AdjustmentMessage::kSignedWrittenOff);
    return std::nullopt;
}

// Line, log, bill and till for a difference `d` of the line's `item`
// column, already written to the value `newValue`. The ledger goes last.
AdjustmentResult carry(DbSession &session, Table &line, Table &bill, const Item &item, Amount d, Amount newValue,
                       const QString &reason, const CashStamp &stamp)
{
    line.edit();
    line.set(item.column, newValue);
    line.set(kLineDue, line.amount(kLineDue) + d);
    line.post();

    AppendAdjustmentLog(session, kLog, {line.integer(kOrder), line.text(kRoom), item.logName, d, reason}, stamp);

    const BillAmounts before = BillAmountsOf(bill);
    const BillDifference after = ApplyBillDifference(before, d);
    PostBillDifference(bill, after);

    if (!after.cash.isZero())
        PostCashEntry(session, FrontDeskCashLedger(), CashKind::kDataAdjustment, after.cash, bill.integer(kOrder),
                      stamp);
    const bool signedBill = before.payment == kSigned;
    return {AdjustmentResult::Outcome::Done, confirmation(item, d, newValue, signedBill), newValue};
}

// The order and room of a settled line, and whether it is the only line
// of them (then goods lines stored before each was tied to its line are
// its own too).
struct LineStay {
    qint64 id = 0;
    qint64 order = 0;
    QString room;
    bool onlyLineOfRoom = true;
};

LineStay stayOf(DbSession &session, const Table &line)
{
    LineStay stay{line.id(), line.integer(kOrder), line.text(kRoom), true};
    Table same(session, kLines);
    same.setColumns({kOrder});
    same.setFilter(Filter::equals(kOrder, stay.order).andEquals(kRoom, stay.room));
    same.open();
    stay.onlyLineOfRoom = same.count() <= 1;
    return stay;
}

Table goodsOf(DbSession &session, const LineStay &stay)
{
    Table goods(session, kGoodsLines);
    goods.setFilter(stay.onlyLineOfRoom ? Filter::equals(kOrder, stay.order).andEquals(kGoodsRoom, stay.room)
                                        : Filter::equals(kGoodsLine, stay.id));
    goods.setSort({{kId, true}});
    goods.open();
    return goods;
}

// Goods lines of the room not tied to any of its settled lines, where the
// order settled the room more than once.
bool hasGoodsOfUnknownStay(DbSession &session, const LineStay &stay)
{
    if (stay.onlyLineOfRoom)
        return false;
    return !session
                .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ? AND %4 IS NULL LIMIT 1")
                            .arg(SqlTable(kGoodsLines), SqlColumn(kGoodsLines, kOrder),
                                 SqlColumn(kGoodsLines, kGoodsRoom), SqlColumn(kGoodsLines, kGoodsLine)),
                        {stay.order, stay.room})
                .isNull();
}

Table openLine(DbSession &session, qint64 lineId)
{
    Table line(session, kLines);
    line.setFilter(Filter::equals(kId, lineId));
    line.open();
    if (!line.first())
        throw DbError(QStringLiteral("已结算房间 ID %1 不存在").arg(lineId));
    return line;
}

Amount totalWith(Table &goods, const std::vector<GoodsChange> &changes)
{
    const QSet<qint64> takenOut = TakenOutGoods(changes);
    Amount total;
    for (const GoodsChange &c : changes) {
        if (c.kind == GoodsChange::Kind::Add)
            total += c.lineAmount();
    }
    for (bool more = goods.first(); more; more = goods.next()) {
        if (!takenOut.contains(goods.id()))
            total += goods.amount(kLineAmount);
    }
    return total;
}

} // namespace

Table LockedSettledLine(DbSession &session, LockOrder &locks, qint64 lineId)
{
    locks.otherRows(kLines, kId, {lineId});
    return openLine(session, lineId);
}

Table LockedOrderBill(DbSession &session, LockOrder &locks, qint64 order)
{
    locks.otherRows(kBills, kOrder, {order});
    Table bill(session, kBills);
    bill.setFilter(Filter::equals(kOrder, order));
    bill.open();
    return bill;
}

BillAmounts BillAmountsOf(const Table &bill)
{
    return {bill.text(kPayment),       bill.amount(kDue),          bill.amount(kPaid),
            bill.amount(kOnAccount),   bill.amount(kBadDebt),      bill.text(kOnAccountMark),
            bill.text(kBadDebtMark),   bill.text(kSignedMark)};
}

std::optional<qint64> RoomCatalogueRow(DbSession &session, const QString &name, const QString &department)
{
    Table t(session, kCatalogue);
    t.setColumns({kName});
    t.setFilter(Filter::equals(kName, name).andEquals(kDepartment, department));
    t.setSort({{kId, true}});
    t.open();
    if (!t.first())
        return std::nullopt;
    return t.id();
}

void FollowSignedMark(BillAmounts &bill)
{
    if (bill.payment == kSigned)
        bill.signedMark = bill.due > bill.paid ? WriteOffMark::kOpen : WriteOffMark::kDone;
}

bool IsWrittenOffSignedBill(const BillAmounts &bill)
{
    return bill.payment == kSigned && bill.signedMark == WriteOffMark::kDone;
}

std::optional<BillAmounts> BillOfOrder(DbSession &session, qint64 order)
{
    Table bill(session, kBills);
    bill.setFilter(Filter::equals(kOrder, order));
    bill.open();
    if (!bill.first())
        return std::nullopt;
    return BillAmountsOf(bill);
}

Table SettledGoodsLines(DbSession &session, qint64 lineId)
{
    return goodsOf(session, stayOf(session, openLine(session, lineId)));
}

QSet<qint64> TakenOutGoods(const std::vector<GoodsChange> &changes)
{
    QSet<qint64> takenOut;
    for (const GoodsChange &c : changes) {
        if (c.kind == GoodsChange::Kind::TakeOut)
            takenOut.insert(c.goodsLineId);
    }
    return takenOut;
}

std::optional<AdjustmentResult> GoodsAdjustmentRefusal(DbSession &session, qint64 order)
{
    Table bill(session, kBills);
    bill.setFilter(Filter::equals(kOrder, order));
    bill.open();
    return billRefusal(bill);
}

BillDifference ApplyBillDifference(const BillAmounts &bill, Amount d)
{
    BillDifference out{bill, Amount()};
    BillAmounts &b = out.bill;
    b.due += d;
    // As check-out: a signed bill is owed, every other way goes through
    // the till.
    if (bill.payment == kSigned) {
        FollowSignedMark(b);
        out.reopened = bill.signedMark == WriteOffMark::kDone && b.signedMark == WriteOffMark::kOpen;
        return out;
    }
    Amount rest = d;
    // The guest owes the on-account amount: a higher charge adds to it, a
    // lower one takes from it down to 0.
    if (b.onAccount > Amount() && b.onAccountMark == WriteOffMark::kOpen) {
        const Amount now = std::max(Amount(), b.onAccount + rest);
        rest -= now - b.onAccount;
        b.onAccount = now;
    }
    // The bad-debt amount is owed to the guest: the other way round.
    if (b.badDebt > Amount() && b.badDebtMark == WriteOffMark::kOpen) {
        const Amount now = std::max(Amount(), b.badDebt - rest);
        rest -= b.badDebt - now;
        b.badDebt = now;
    }
    b.paid += rest;
    out.cash = rest;
    return out;
}

void PostBillDifference(Table &bill, const BillDifference &after)
{
    bill.edit();
    bill.set(kDue, after.bill.due);
    bill.set(kPaid, after.bill.paid);
    bill.set(kOnAccount, after.bill.onAccount);
    bill.set(kBadDebt, after.bill.badDebt);
    bill.set(kSignedMark, after.bill.signedMark);
    if (after.reopened) {
        for (const char *suffix : {"核销日期", "核销时间", "核销操作员", "核销备注"})
            bill.set(kSigned + QString::fromUtf8(suffix), QStringLiteral(" "));
    }
    bill.post();
}

AdjustmentResult AdjustSettledCharge(DbSession &session, qint64 lineId, SettledCharge which, Amount d,
                                     const QString &reason, const CashStamp &stamp)
{
    if (AdjustmentReasonMissing(reason))
        return refusal(AdjustmentResult::Outcome::ReasonMissing, AdjustmentMessage::kReasonMissing);
    const Item &item = itemOf(which);
    if (auto refused = RefuseTypedAmount(d, item.logName + QStringLiteral("调整金额"), TypedSign::Any))
        return refusal(AdjustmentResult::Outcome::Refused, *refused);

    UnitOfWork work(session);
    LockOrder locks(session);
    Table line = LockedSettledLine(session, locks, lineId);
    Table bill = LockedOrderBill(session, locks, line.integer(kOrder));
    std::optional<AdjustmentResult> refused = billRefusal(bill);
    const Amount oldValue = line.amount(item.column);
    const Amount newValue = oldValue + d;
    // Lowered to 0 at most: below it the guest would be paid for the charge.
    if (!refused) {
        if (auto outside = RefuseAdjustedAmount(oldValue, newValue, QStringLiteral("调整后") + item.logName,
                                                TypedSign::NotNegative))
            refused = refusal(AdjustmentResult::Outcome::Refused, *outside);
    }
    if (refused) {
        // Nothing written; committed so a caller's own unit of work goes on.
        work.commit();
        return *refused;
    }
    bill.first();
    AdjustmentResult result = carry(session, line, bill, item, d, newValue, reason, stamp);
    work.commit();
    return result;
}

Amount PendingGoodsTotal(DbSession &session, qint64 lineId, const std::vector<GoodsChange> &changes)
{
    Table goods = SettledGoodsLines(session, lineId);
    return totalWith(goods, changes);
}

void LockRoomStockOfNames(DbSession &session, LockOrder &locks, const QStringList &names)
{
    QVariantList stockRows;
    if (!names.isEmpty()) {
        QVariantList nameValues;
        for (const QString &n : names)
            nameValues << n;
        Table rows(session, kCatalogue);
        rows.setColumns({kName});
        rows.setFilter(Filter().andIn(kName, nameValues));
        rows.setSort({{kId, true}});
        rows.open();
        for (bool more = rows.first(); more; more = rows.next())
            stockRows << rows.id();
    }
    locks.otherRows(kCatalogue, kId, stockRows);
}

void AddSettledRoomGoods(DbSession &session, const Table &line, const std::vector<GoodsChange> &changes)
{
    for (const GoodsChange &c : changes) {
        if (c.kind != GoodsChange::Kind::Add)
            continue;
        Table goods(session, kGoodsLines);
        goods.openForAppend({kOrder});
        goods.append();
        goods.set(kOrder, line.integer(kOrder));
        goods.set(kGoodsRoom, line.text(kRoom));
        goods.set(kGoodsLine, line.id());
        goods.set(QStringLiteral("消费日期"), line.text(QStringLiteral("退房日期")));
        goods.set(kName, c.name);
        goods.set(kDepartment, c.department);
        goods.set(QStringLiteral("消费价格"), c.unitPrice);
        goods.set(kQuantity, c.quantity);
        goods.set(kLineAmount, c.lineAmount());
        goods.set(QStringLiteral("标志"), false);
        goods.post();
        if (auto stock = RoomCatalogueRow(session, c.name, c.department))
            ChangeGoodsStock(session, GoodsCatalogue::Room, *stock, -c.quantity);
    }
}

AdjustmentResult CommitGoodsAdjustment(DbSession &session, qint64 lineId, const std::vector<GoodsChange> &changes,
                                       const QString &reason, const CashStamp &stamp)
{
    if (AdjustmentReasonMissing(reason))
        return refusal(AdjustmentResult::Outcome::ReasonMissing, AdjustmentMessage::kReasonMissing);
    for (const GoodsChange &c : changes) {
        if (auto refused = RefuseGoodsChange(c))
            return refusal(AdjustmentResult::Outcome::Refused, *refused);
    }

    UnitOfWork work(session);
    LockOrder locks(session);

    // The stock rows a line taken out gives back to are found when it is
    // read; the catalogue step comes first, so lock every row of its names.
    QStringList names;
    QVariantList takenOutIds;
    for (const GoodsChange &c : changes) {
        if (c.kind == GoodsChange::Kind::Add)
            names << c.name;
        else
            takenOutIds << c.goodsLineId;
    }
    if (!takenOutIds.isEmpty()) {
        Table out(session, kGoodsLines);
        out.setColumns({kName});
        out.setFilter(Filter().andIn(kId, takenOutIds));
        out.open();
        for (bool more = out.first(); more; more = out.next())
            names << out.text(kName);
    }
    LockRoomStockOfNames(session, locks, names);
    locks.otherRows(kGoodsLines, kId, takenOutIds);
    Table line = LockedSettledLine(session, locks, lineId);
    const LineStay stay = stayOf(session, line);
    Table bill = LockedOrderBill(session, locks, stay.order);
    std::optional<AdjustmentResult> refused = billRefusal(bill);
    if (!refused && hasGoodsOfUnknownStay(session, stay))
        refused = refusal(AdjustmentResult::Outcome::Refused, AdjustmentMessage::kGoodsOfUnknownStay);
    Table goods = goodsOf(session, stay);
    const Amount total = totalWith(goods, changes);
    if (!refused) {
        if (auto outside = RefuseAdjustedAmount(line.amount(kGoodsFee), total, QStringLiteral("调整后商品费"),
                                                TypedSign::NotNegative))
            refused = refusal(AdjustmentResult::Outcome::Refused, *outside);
    }
    if (refused) {
        work.commit();
        return *refused;
    }
    bill.first();

    QSet<qint64> lineGoods;
    for (bool more = goods.first(); more; more = goods.next())
        lineGoods.insert(goods.id());
    for (const GoodsChange &c : changes) {
        if (c.kind != GoodsChange::Kind::TakeOut)
            continue;
        Table taken(session, kGoodsLines);
        taken.setFilter(Filter::equals(kId, c.goodsLineId));
        taken.open();
        // Gone, or never this line's: the list no longer matches the data.
        if (!lineGoods.contains(c.goodsLineId) || !taken.first())
            throw DbError(QStringLiteral("商品消费记录 ID %1 已不属于该房间").arg(c.goodsLineId));
        if (auto stock = RoomCatalogueRow(session, taken.text(kName), taken.text(kDepartment)))
            ChangeGoodsStock(session, GoodsCatalogue::Room, *stock, taken.integer(kQuantity));
        taken.remove();
    }
    AddSettledRoomGoods(session, line, changes);

    const Amount d = total - line.amount(kGoodsFee);
    AdjustmentResult result = carry(session, line, bill, goodsItem(), d, total, reason, stamp);
    work.commit();
    return result;
}
