#pragma once

#include "common/money/cash_ledger.h"
#include "frontdesk/cashdesk/write_offs.h"

#include <QString>

class DbSession;

// Undoing a write-off: the bill goes back to the state check-out left it in
// and the till gives back what the write-off moved, with a row in the
// adjustment log sjtzjl.

struct WriteOffChangeResult {
    enum class Outcome { Done, ReasonMissing, NotWrittenOff };
    Outcome outcome = Outcome::Done;
    QString message;   // what to show
};

// "签单核销已成功变更 " and its two twins (one trailing blank).
QString WriteOffChangedMessage(WriteOffKind kind);

// Changes the `kind` write-off of the bill (ywdzk row `billId`) in one unit
// of work. The mark is re-read under the bill's lock and anything but
// "　√" is refused, so two desks never move the cash twice. Log row
// (K变更, 调整金额 = 实收金额 / 呆账金额 / 挂账金额), then the bill: 实收金额
// = 0 (签单), 应收金额 + 呆账金额, 应收金额 − 挂账金额; the mark "  ?"; the
// write-off date, time and operator one blank, the remark kept.
// With `syncCash` the till moves under kind K变更: +呆账金额, −挂账金额, or
// for a signed bill minus what the ledger took in for it ("签单核销" rows
// less earlier "签单变更"), which is its 实收金额 only where every payment
// went through the till; nothing is posted when that is 0.
// Refusals write nothing; throws, having written nothing, on a database
// error or a bill that is gone.
WriteOffChangeResult ChangeWriteOff(DbSession &session, WriteOffKind kind, qint64 billId, const QString &reason,
                                    bool syncCash, const CashStamp &stamp);
