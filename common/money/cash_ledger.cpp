#include "common/money/cash_ledger.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"

#include <QSqlQuery>

const CashLedger &FrontDeskCashLedger()
{
    using namespace CashKind;
    static const CashLedger ledger{
        QStringLiteral("dqxjk"),
        QStringLiteral("业务单编号"),
        {kCheckIn, kTopUp, kCheckOutRefund, kCheckOutExtra, kFrontDeskSale, kExtraCharge, kHandover, kHandIn,
         kSignedWriteOff, kOnAccountWriteOff, kBadDebtWriteOff, kDataAdjustment, kSignedChange, kOnAccountChange,
         kBadDebtChange, kCashAdjustment}};
    return ledger;
}

namespace {

void checkLedger(const CashLedger &ledger, const QString &kind)
{
    const TableDef &table = RequireServerTable(ledger.table);
    if (!table.column(ledger.orderColumn))
        throw DbError(QStringLiteral("表 %1 没有列 %2").arg(ledger.table, ledger.orderColumn));
    if (!ledger.kinds.isEmpty() && !ledger.kinds.contains(kind))
        throw DbError(QStringLiteral("表 %1 不接受现金类别 %2").arg(ledger.table, kind));
}

// balanceAfter: nothing for old balance plus movement, or a fixed balance.
CashPosting appendRow(DbSession &session, const CashLedger &ledger, const QString &kind, Amount movement,
                      std::optional<Amount> balanceAfter, std::optional<qint64> order, const CashStamp &stamp)
{
    UnitOfWork work(session);
    // Last in the caller's lock order: every other lock of its transaction
    // comes before the posting.
    LockOrder(session).cashLedger(ledger.table);

    const QString table = QuoteIdentifier(ledger.table);
    CashPosting posting;
    QSqlQuery last = session.exec(QStringLiteral("SELECT \"ID\", %1 FROM %2 ORDER BY \"ID\" DESC LIMIT 1")
                                      .arg(QuoteIdentifier(QStringLiteral("当前现金")), table));
    if (session.next(last)) {
        // A lost balance is not 0: going on from it would hide the cash.
        if (last.value(1).isNull())
            throw DbError(QStringLiteral("表 %1 中 ID %2 的当前现金为空，无法接续现金余额")
                              .arg(ledger.table, last.value(0).toString()));
        posting.before = Amount::fromVariant(last.value(1));
    }
    posting.movement = movement;
    posting.after = balanceAfter ? *balanceAfter : posting.before + movement;

    QStringList columns = {QStringLiteral("类别"), QStringLiteral("原现金数"), QStringLiteral("收支现金数"),
                           QStringLiteral("当前现金"), QStringLiteral("日期"), QStringLiteral("时间"),
                           QStringLiteral("操作员")};
    QVariantList values = {kind, posting.before.toSqlText(), posting.movement.toSqlText(), posting.after.toSqlText(),
                           stamp.date, stamp.time, stamp.operatorCaption.left(8)};
    if (order) {
        columns << ledger.orderColumn;
        values << *order;
    }
    QStringList quoted;
    QStringList marks;
    for (const QString &c : columns) {
        quoted << QuoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    posting.id = session
                     .scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING \"ID\"")
                                 .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             values)
                     .toLongLong();
    work.commit();
    return posting;
}

} // namespace

CashPosting PostCashEntry(DbSession &session, const CashLedger &ledger, const QString &kind, Amount amount,
                          std::optional<qint64> order, const CashStamp &stamp)
{
    if (kind == CashKind::kHandover)
        throw DbError(QStringLiteral("交班交款须按交班金额记账"));
    checkLedger(ledger, kind);
    return appendRow(session, ledger, kind, amount, std::nullopt, order, stamp);
}

CashPosting PostCashHandover(DbSession &session, const CashLedger &ledger, Amount handedOver, const CashStamp &stamp)
{
    checkLedger(ledger, CashKind::kHandover);
    return appendRow(session, ledger, CashKind::kHandover, Amount(), handedOver, std::nullopt, stamp);
}
