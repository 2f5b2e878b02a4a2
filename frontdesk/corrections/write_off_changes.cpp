/*
 * Undoes one write-off in a single unit of work. The bill is locked and its mark checked, the
 * amounts are worked out by kind, then the log row, the reopened bill and, if asked for, the till
 * entry are written. The commit comes last, so an error at any write leaves all three tables
 * unchanged.
 */
#include "frontdesk/corrections/write_off_changes.h"

#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/records/cash_adjustment.h"

namespace {

const QString kOrder = QStringLiteral("业务单编号");
const QString kDue = QStringLiteral("应收金额");
const QString kPaid = QStringLiteral("实收金额");
const QString kAdjustmentLog = QStringLiteral("sjtzjl");

// The name serves both as the log's item and as the ledger's category. signedCashInTill filters on
// that category, so the two must agree.
const QString &changeKind(WriteOffKind kind)
{
    switch (kind) {
    case WriteOffKind::BadDebt:
        return CashKind::kBadDebtChange;
    case WriteOffKind::OnAccount:
        return CashKind::kOnAccountChange;
    case WriteOffKind::SignedBill:
        break;
    }
    return CashKind::kSignedChange;
}

// What the till has taken in for a signed bill and not yet given back. A
// manager's write-off pays elsewhere and leaves no ledger row, so 实收金额
// alone would take out money the till never had.
Amount signedCashInTill(DbSession &session, qint64 order)
{
    const CashLedger &ledger = FrontDeskCashLedger();
    Table rows(session, ledger.table);
    rows.setColumns({QStringLiteral("收支现金数")});
    rows.setFilter(Filter::equals(ledger.orderColumn, order)
                       .andIn(QStringLiteral("类别"), {CashKind::kSignedWriteOff, CashKind::kSignedChange}));
    rows.open();
    Amount sum;
    // Changes are stored as negative amounts, so 500 paid, changed and paid again gives 500 - 500
    // + 500 = 500. With no rows the sum stays zero.
    for (rows.first(); !rows.atEnd(); rows.next())
        sum = sum + rows.amount(QStringLiteral("收支现金数"));
    return sum;
}

} // namespace

QString WriteOffChangedMessage(WriteOffKind kind)
{
    return WriteOffKindName(kind) + QStringLiteral("核销已成功变更 ");
}

WriteOffChangeResult ChangeWriteOff(DbSession &session, WriteOffKind kind, qint64 billId, const QString &reason,
                                    bool syncCash, const CashStamp &stamp)
{
    if (AdjustmentReasonMissing(reason))
        return {WriteOffChangeResult::Outcome::ReasonMissing, AdjustmentLog::kReasonMissing};

    UnitOfWork work(session);
    LockOrder locks(session);
    Table bill = LockedWriteOffBill(session, locks, billId);
    // Read under the lock: a change finished on another desk meanwhile has
    // reopened the bill, and its cash must not move a second time.
    const QString mark = WriteOffColumn(kind, QStringLiteral("核销"));
    if (bill.text(mark) != WriteOffMark::kDone) {
        // Nothing has been written yet; this just ends the unit of work.
        work.commit();
        return {WriteOffChangeResult::Outcome::NotWrittenOff,
                QStringLiteral("该业务单的%1未核销或已变更,请重新选择!").arg(WriteOffKindName(kind))};
    }

    const qint64 order = bill.integer(kOrder);
    const Amount due = bill.amount(kDue);
    Amount logged;
    Amount paidAfter;
    Amount movement;
    switch (kind) {
    case WriteOffKind::SignedBill:
        // The log records the full amount paid, while the till returns only what it received: 500
        // paid to a manager logs 500 and moves 0.
        logged = bill.amount(kPaid);
        paidAfter = Amount();
        movement = -signedCashInTill(session, order);
        break;
    case WriteOffKind::BadDebt:
        logged = bill.amount(QStringLiteral("呆账金额"));
        // For 500 due and a bad debt of 50, paid returns to 550 and the till gets 50 back.
        paidAfter = due + logged;
        movement = logged;
        break;
    case WriteOffKind::OnAccount:
        logged = bill.amount(QStringLiteral("挂账金额"));
        // For 500 due and 80 on account, paid returns to 420 and the till gives out 80.
        paidAfter = due - logged;
        movement = -logged;
        break;
    }

    const QString &item = changeKind(kind);
    AppendAdjustmentLog(session, kAdjustmentLog, {order, QStringLiteral(" "), item, logged, reason}, stamp);

    bill.edit();
    bill.set(kPaid, paidAfter);
    bill.set(mark, WriteOffMark::kOpen);
    bill.set(WriteOffColumn(kind, QStringLiteral("核销日期")), QStringLiteral(" "));
    bill.set(WriteOffColumn(kind, QStringLiteral("核销时间")), QStringLiteral(" "));
    bill.set(WriteOffColumn(kind, QStringLiteral("核销操作员")), QStringLiteral(" "));
    bill.post();

    // A zero movement writes no ledger row, even with the box checked.
    if (syncCash && movement != Amount())
        PostCashEntry(session, FrontDeskCashLedger(), item, movement, order, stamp);
    work.commit();
    return {WriteOffChangeResult::Outcome::Done, WriteOffChangedMessage(kind)};
}
