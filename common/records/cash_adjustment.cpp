/*
 * Corrects a cash till by a signed amount and records why. AdjustCash turns away a missing reason,
 * then an amount out of bounds, and only then writes the log row and the ledger posting in one
 * unit of work, so both are kept or neither is. AppendAdjustmentLog never commits; that is left to
 * its caller.
 */
#include "common/records/cash_adjustment.h"

#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"

bool AdjustmentReasonMissing(const QString &reason)
{
    return reason.trimmed().isEmpty();
}

void AppendAdjustmentLog(DbSession &session, const QString &logTable, const AdjustmentLogEntry &entry,
                         const CashStamp &stamp)
{
    Table log(session, logTable);
    log.openForAppend({QStringLiteral("业务单编号")});
    log.append();
    log.set(QStringLiteral("业务单编号"), entry.order);
    log.set(QStringLiteral("房间号"), entry.room);
    log.set(QStringLiteral("调整项目"), entry.item);
    log.set(QStringLiteral("调整金额"), entry.amount);
    log.set(QStringLiteral("调整日期"), stamp.date);
    log.set(QStringLiteral("调整时间"), stamp.time);
    log.set(QStringLiteral("操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    log.set(QStringLiteral("调整备注"), entry.reason);
    log.post();
}

CashAdjustmentResult AdjustCash(DbSession &session, const CashLedger &ledger, const QString &logTable, Amount amount,
                                const QString &reason, const CashStamp &stamp)
{
    if (AdjustmentReasonMissing(reason))
        return {CashAdjustmentResult::Outcome::ReasonMissing, AdjustmentLog::kReasonMissing, {}};
    // TypedSign::Any lets a negative amount and 0 through, so only the size is bounded:
    // -99999999.99 passes, -100000000 is refused.
    if (auto refused = RefuseTypedAmount(amount, QStringLiteral("现金调整金额"), TypedSign::Any))
        return {CashAdjustmentResult::Outcome::Refused, *refused, {}};

    // If either write below throws, commit is not reached and the log row goes with the posting.
    UnitOfWork work(session);
    AppendAdjustmentLog(session, logTable, {0, QStringLiteral(" "), AdjustmentLog::kCashItem, amount, reason}, stamp);
    const CashPosting posting = PostCashEntry(session, ledger, CashKind::kCashAdjustment, amount, 0, stamp);
    work.commit();
    return {CashAdjustmentResult::Outcome::Done, AdjustmentLog::kCashAdjusted, posting.after};
}
