#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"
#include "common/tests/support/table_rows.h"
#include "frontdesk/cashdesk/write_offs.h"

#include <QString>

// A bill's amount received and the write-off columns of one kind, as the
// write-off and write-off change tests read them back.
struct BillState {
    Amount paid;
    QString mark, date, time, operatorName, remark;
};

inline BillState billState(DbSession &s, qint64 id, WriteOffKind kind)
{
    const Table t = OneRowById(s, "ywdzk", id);
    const QString k = WriteOffKindName(kind);
    return {t.amount("实收金额"), t.text(k + "核销"), t.text(k + "核销日期"), t.text(k + "核销时间"),
            t.text(k + "核销操作员"), t.text(k + "核销备注")};
}
