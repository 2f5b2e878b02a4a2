#pragma once

#include "common/db/table.h"
#include "common/money/cash_ledger.h"

#include <vector>

// A front-desk till row (dqxjk) as operation tests check it.
struct TillPosting {
    QString kind;
    Amount movement;
    Amount after;
    qint64 order;
    QString operatorName;
};

// Puts 1000 in the till (a check-in of order 1) before the operation under
// test, so its movement and the balance after it are easy to tell apart.
inline void OpenTill(DbSession &session)
{
    const CashStamp opening{"2026-3-1", "8:00:00", "李四"};
    PostCashEntry(session, FrontDeskCashLedger(), CashKind::kCheckIn, *Amount::parse(QStringLiteral("1000")), 1,
                  opening);
}

// Every till row in the order written.
inline std::vector<TillPosting> TillPostings(DbSession &session)
{
    Table t(session, QStringLiteral("dqxjk"));
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
    std::vector<TillPosting> rows;
    for (bool more = t.first(); more; more = t.next())
        rows.push_back({t.text("类别"), t.amount("收支现金数"), t.amount("当前现金"), t.integer("业务单编号"),
                        t.text("操作员")});
    return rows;
}

// The till rows after the one OpenTill wrote.
inline std::vector<TillPosting> TillPostingsAfterOpening(DbSession &session)
{
    std::vector<TillPosting> rows = TillPostings(session);
    if (!rows.empty())
        rows.erase(rows.begin());
    return rows;
}
