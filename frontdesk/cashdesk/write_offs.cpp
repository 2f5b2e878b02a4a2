#include "frontdesk/cashdesk/write_offs.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"

namespace {

const QString kBills = QStringLiteral("ywdzk");
const QString kOrder = QStringLiteral("业务单编号");
const QString kDue = QStringLiteral("应收金额");
const QString kPaid = QStringLiteral("实收金额");

const QString &cashKind(WriteOffKind kind)
{
    switch (kind) {
    case WriteOffKind::BadDebt:
        return CashKind::kBadDebtWriteOff;
    case WriteOffKind::OnAccount:
        return CashKind::kOnAccountWriteOff;
    case WriteOffKind::SignedBill:
        break;
    }
    return CashKind::kSignedWriteOff;
}

bool isDone(const Table &bill, WriteOffKind kind)
{
    return bill.text(WriteOffColumn(kind, QStringLiteral("核销"))) == WriteOffMark::kDone;
}

WriteOffResult refused(UnitOfWork &work, WriteOffKind kind)
{
    // Nothing written; committed so a caller's own unit of work goes on.
    work.commit();
    return {WriteOffResult::Outcome::AlreadyWrittenOff, WriteOffRefusal(kind), true};
}

void setDone(Table &bill, WriteOffKind kind, const QString &remark, const CashStamp &stamp)
{
    bill.set(WriteOffColumn(kind, QStringLiteral("核销")), WriteOffMark::kDone);
    bill.set(WriteOffColumn(kind, QStringLiteral("核销日期")), stamp.date);
    bill.set(WriteOffColumn(kind, QStringLiteral("核销时间")), stamp.time);
    bill.set(WriteOffColumn(kind, QStringLiteral("核销操作员")), TextFormats::operatorStamp(stamp.operatorCaption));
    bill.set(WriteOffColumn(kind, QStringLiteral("核销备注")), remark);
}

// Bad debt and on account: the whole open amount at once.
WriteOffResult writeOffAmount(DbSession &session, WriteOffKind kind, qint64 billId, const QString &remark,
                              const CashStamp &stamp)
{
    UnitOfWork work(session);
    LockOrder locks(session);
    Table bill = LockedWriteOffBill(session, locks, billId);
    if (isDone(bill, kind))
        return refused(work, kind);

    const Amount open = bill.amount(WriteOffColumn(kind, QStringLiteral("金额")));
    // An adjustment on another desk may have taken it to 0 since the form
    // listed the bill: nothing to mark and nothing to post.
    if (open <= Amount()) {
        work.commit();
        return {WriteOffResult::Outcome::Refused, WriteOffNothingOpen(kind), false};
    }
    // A bad debt is money still in the till that goes back to the guest.
    const Amount movement = kind == WriteOffKind::BadDebt ? -open : open;
    const qint64 order = bill.integer(kOrder);
    bill.edit();
    bill.set(kPaid, bill.amount(kPaid) + movement);
    setDone(bill, kind, remark, stamp);
    bill.post();

    PostCashEntry(session, FrontDeskCashLedger(), cashKind(kind), movement, order, stamp);
    work.commit();
    return {WriteOffResult::Outcome::Done, WriteOffMessage::kDone, true};
}

} // namespace

QString WriteOffKindName(WriteOffKind kind)
{
    switch (kind) {
    case WriteOffKind::BadDebt:
        return QStringLiteral("呆账");
    case WriteOffKind::OnAccount:
        return QStringLiteral("挂账");
    case WriteOffKind::SignedBill:
        break;
    }
    return QStringLiteral("签单");
}

QString WriteOffRefusal(WriteOffKind kind)
{
    switch (kind) {
    case WriteOffKind::BadDebt:
        return QStringLiteral("该业务单的呆账已核销!");
    case WriteOffKind::OnAccount:
        return QStringLiteral("该业务单的挂账已核销");
    case WriteOffKind::SignedBill:
        break;
    }
    return QStringLiteral("该业务单的签单已核销");
}

QString WriteOffNothingOpen(WriteOffKind kind)
{
    return QStringLiteral("该业务单的%1金额已为0,没有可核销的%1!").arg(WriteOffKindName(kind));
}

WriteOffResult WriteOffBadDebt(DbSession &session, qint64 billId, const QString &remark, const CashStamp &stamp)
{
    return writeOffAmount(session, WriteOffKind::BadDebt, billId, remark, stamp);
}

WriteOffResult WriteOffOnAccount(DbSession &session, qint64 billId, const QString &remark, const CashStamp &stamp)
{
    return writeOffAmount(session, WriteOffKind::OnAccount, billId, remark, stamp);
}

WriteOffResult WriteOffSignedBill(DbSession &session, qint64 billId, Amount amount, const QString &remark,
                                  bool intoTill, const CashStamp &stamp)
{
    if (auto refusedAmount = RefuseTypedAmount(amount, QStringLiteral("核销金额"), TypedSign::NotNegative,
                                               QStringLiteral("核销金额不能为负数!")))
        return {WriteOffResult::Outcome::Refused, *refusedAmount, false};

    UnitOfWork work(session);
    LockOrder locks(session);
    Table bill = LockedWriteOffBill(session, locks, billId);
    if (isDone(bill, WriteOffKind::SignedBill))
        return refused(work, WriteOffKind::SignedBill);

    const qint64 order = bill.integer(kOrder);
    const Amount paid = bill.amount(kPaid) + amount;
    // A smaller payment only raises 实收金额; the bill stays open until paid up.
    const bool paidUp = paid >= bill.amount(kDue);
    bill.edit();
    bill.set(kPaid, paid);
    if (paidUp)
        setDone(bill, WriteOffKind::SignedBill, remark, stamp);
    bill.post();

    // With a manager at the desk the unit pays elsewhere, not into this till.
    if (intoTill)
        PostCashEntry(session, FrontDeskCashLedger(), CashKind::kSignedWriteOff, amount, order, stamp);
    work.commit();
    return {WriteOffResult::Outcome::Done, WriteOffMessage::kSignedDone, paidUp};
}

Filter WriteOffBillFilter(const BillFilter &filter)
{
    Filter f;
    if (filter.kind == WriteOffKind::SignedBill) {
        f.andEquals(QStringLiteral("付款方式"), QStringLiteral("签单"));
        if (!filter.signingUnit.isEmpty())
            f.andEquals(QStringLiteral("签单单位"), filter.signingUnit);
    } else {
        f.andCompare(WriteOffColumn(filter.kind, QStringLiteral("金额")), QStringLiteral(">"), 0);
    }
    const QString mark = WriteOffColumn(filter.kind, QStringLiteral("核销"));
    if (filter.which == BillFilter::Open)
        f.andEquals(mark, WriteOffMark::kOpen);
    else if (filter.which == BillFilter::Done)
        f.andEquals(mark, WriteOffMark::kDone);
    return f;
}

DateRangeQuery WriteOffBillQuery(WriteOffKind kind, bool byWriteOffDate)
{
    DateRangeQuery query;
    query.table = kBills;
    query.dateColumn = byWriteOffDate ? WriteOffColumn(kind, QStringLiteral("核销日期")) : QStringLiteral("结算日期");
    query.extra = WriteOffBillFilter({kind, BillFilter::All, {}});
    query.sort = {{kOrder, true}};
    return query;
}

Table ListWriteOffBills(DbSession &session, const BillFilter &filter)
{
    Table bills(session, kBills);
    bills.setFilter(WriteOffBillFilter(filter));
    bills.setSort({{kOrder, true}});
    bills.open();
    return bills;
}

QString WriteOffColumn(WriteOffKind kind, const QString &suffix)
{
    return WriteOffKindName(kind) + suffix;
}

Table LockedWriteOffBill(DbSession &session, LockOrder &locks, qint64 billId)
{
    locks.otherRows(kBills, QStringLiteral("ID"), {billId});
    Table bill(session, kBills);
    bill.setFilter(Filter::equals(QStringLiteral("ID"), billId));
    bill.open();
    if (!bill.first())
        throw DbError(QStringLiteral("业务单 ID %1 不存在").arg(billId));
    return bill;
}
