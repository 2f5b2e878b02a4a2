#include "common/money/cash_ledger.h"

#include "common/db/db_error.h"
#include "common/db/day_keys.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"

#include <QHash>
#include <QMutex>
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

// A last row without a balance is not 0: going on from it would hide the cash.
[[noreturn]] void refuseLostBalance(const CashLedger &ledger, const QVariant &id)
{
    throw DbError(QStringLiteral("表 %1 中 ID %2 的当前现金为空，无法接续现金余额").arg(ledger.table, id.toString()));
}

// The day key of the posting's date, where the ledger keeps one: postings
// append past the table layer, which writes it for every other row.
const DayKeyDef *dayKeyOf(const CashLedger &ledger)
{
    return RequireServerTable(ledger.table).dayKey(QStringLiteral("日期"));
}

QStringList rowColumns(const CashLedger &ledger)
{
    QStringList quoted;
    for (const QString &c : {QStringLiteral("类别"), QStringLiteral("原现金数"), QStringLiteral("收支现金数"),
                             QStringLiteral("当前现金"), QStringLiteral("日期"), QStringLiteral("时间"),
                             QStringLiteral("操作员"), ledger.orderColumn})
        quoted << SqlColumn(ledger.table, c);
    if (const DayKeyDef *key = dayKeyOf(ledger))
        quoted << SqlColumn(ledger.table, key->column);
    return quoted;
}

// The values after the order's, bound in the same order as rowColumns.
QVariantList keyValues(const CashLedger &ledger, const CashStamp &stamp)
{
    if (!dayKeyOf(ledger))
        return {};
    const QVariant key = DayKeyValue(stamp.date);
    return {key.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : key};
}

// A row without an order binds a typed NULL, so one statement text serves
// every posting.
QVariant orderValue(std::optional<qint64> order)
{
    return order ? QVariant(*order) : QVariant(QMetaType::fromType<qlonglong>());
}

// The statement texts of one ledger, built once: a posting is on the desk's
// hot path, and one text per statement lets the session keep it prepared.
struct LedgerStatements {
    QString lastRow;          // ID, kind, movement and balance of the last row
    QString insert;           // SQLite: the row as computed here
    QString insertWithSum;    // PostgreSQL: last balance + movement, read inside
    QString insertWithFixed;  // PostgreSQL: a fixed balance (handover)
};

const LedgerStatements &statementsOf(const CashLedger &ledger)
{
    static QMutex mutex;
    static QHash<QString, LedgerStatements> built;
    const QMutexLocker lock(&mutex);
    const QString key = ledger.table + QLatin1Char('/') + ledger.orderColumn;
    auto found = built.constFind(key);
    if (found != built.constEnd())
        return *found;

    const QString table = SqlTable(ledger.table);
    const QString id = SqlColumn(ledger.table, QStringLiteral("ID"));
    const QString balance = SqlColumn(ledger.table, QStringLiteral("当前现金"));
    const QString columns = rowColumns(ledger).join(QStringLiteral(", "));
    LedgerStatements s;
    // LIMIT bound, so the session keeps these prepared too.
    s.lastRow = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1 DESC LIMIT ?")
                    .arg(id, SqlColumn(ledger.table, QStringLiteral("类别")),
                         SqlColumn(ledger.table, QStringLiteral("收支现金数")), balance, table);
    const QString keyValue = dayKeyOf(ledger) ? QStringLiteral(", CAST(? AS BIGINT)") : QString();
    s.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?%4) RETURNING %3")
                   .arg(table, columns, id, keyValue);
    // A last row without a balance selects nothing, and so inserts nothing.
    const QString before = QStringLiteral("COALESCE(prev.%1, 0)").arg(balance);
    const QString folded =
        QStringLiteral("INSERT INTO %1 (%2) SELECT ?, %3, CAST(? AS NUMERIC), %4, ?, ?, ?, CAST(? AS BIGINT)%8 "
                       "FROM (SELECT 1) AS one LEFT JOIN "
                       "(SELECT %5, %6 FROM %1 ORDER BY %5 DESC LIMIT 1) AS prev ON TRUE "
                       "WHERE prev.%5 IS NULL OR prev.%6 IS NOT NULL "
                       "RETURNING %5, %7, %6");
    const QString received = SqlColumn(ledger.table, QStringLiteral("原现金数"));
    s.insertWithSum = folded.arg(table, columns, before, QStringLiteral("%1 + CAST(? AS NUMERIC)").arg(before), id,
                                 balance, received, keyValue);
    s.insertWithFixed =
        folded.arg(table, columns, before, QStringLiteral("CAST(? AS NUMERIC)"), id, balance, received, keyValue);
    return *built.insert(key, s);
}

// PostgreSQL: the last balance is read inside the INSERT, so a posting is one
// round trip after the lock. Its NUMERIC sums are exact and range-checked by
// the column.
CashPosting appendRowInOneStatement(DbSession &session, const CashLedger &ledger, const QString &kind,
                                    Amount movement, std::optional<Amount> balanceAfter,
                                    std::optional<qint64> order, const CashStamp &stamp)
{
    const LedgerStatements &sql = statementsOf(ledger);
    const QString fixed = balanceAfter ? balanceAfter->toSqlText() : movement.toSqlText();
    QSqlQuery inserted = session.exec(balanceAfter ? sql.insertWithFixed : sql.insertWithSum,
                                      QVariantList{kind, movement.toSqlText(), fixed, stamp.date, stamp.time,
                                                   TextFormats::operatorStamp(stamp.operatorCaption), orderValue(order)}
                                          + keyValues(ledger, stamp));
    if (!session.next(inserted)) {
        const std::optional<CashLedgerRow> last = LastCashRow(session, ledger);
        refuseLostBalance(ledger, last ? QVariant(last->id) : QVariant());
    }
    CashPosting posting;
    posting.id = inserted.value(0).toLongLong();
    posting.before = Amount::fromVariant(inserted.value(1));
    posting.movement = movement;
    posting.after = Amount::fromVariant(inserted.value(2));
    inserted.finish();   // done: the kept statement serves the next posting
    return posting;
}

// SQLite keeps NUMERIC values as doubles, so the sum is made here, exactly;
// its writers are already serialised and it has no round trip to save.
CashPosting appendRowAfterRead(DbSession &session, const CashLedger &ledger, const QString &kind, Amount movement,
                               std::optional<Amount> balanceAfter, std::optional<qint64> order,
                               const CashStamp &stamp)
{
    const LedgerStatements &sql = statementsOf(ledger);
    CashPosting posting;
    if (const std::optional<CashLedgerRow> last = LastCashRow(session, ledger)) {
        if (!last->balance)
            refuseLostBalance(ledger, last->id);
        posting.before = *last->balance;
    }
    posting.movement = movement;
    posting.after = balanceAfter ? *balanceAfter : posting.before + movement;
    posting.id = session
                     .scalar(sql.insert, QVariantList{kind, posting.before.toSqlText(), posting.movement.toSqlText(),
                                                      posting.after.toSqlText(), stamp.date, stamp.time,
                                                      TextFormats::operatorStamp(stamp.operatorCaption),
                                                      orderValue(order)}
                                             + keyValues(ledger, stamp))
                     .toLongLong();
    return posting;
}

// balanceAfter: nothing for old balance plus movement, or a fixed balance.
CashPosting appendRow(DbSession &session, const CashLedger &ledger, const QString &kind, Amount movement,
                      std::optional<Amount> balanceAfter, std::optional<qint64> order, const CashStamp &stamp)
{
    UnitOfWork work(session);
    // Last in the caller's lock order: every other lock of its transaction
    // comes before the posting.
    LockOrder(session).cashLedger(ledger.table);
    const CashPosting posting = session.engine() == DbEngine::Postgres
        ? appendRowInOneStatement(session, ledger, kind, movement, balanceAfter, order, stamp)
        : appendRowAfterRead(session, ledger, kind, movement, balanceAfter, order, stamp);
    work.commit();
    return posting;
}

} // namespace

std::optional<CashLedgerRow> LastCashRow(DbSession &session, const CashLedger &ledger)
{
    QSqlQuery last = session.exec(statementsOf(ledger).lastRow, {1});
    if (!session.next(last)) {
        last.finish();
        return std::nullopt;
    }
    CashLedgerRow row;
    row.id = last.value(0).toLongLong();
    row.kind = last.value(1).toString();
    row.movement = Amount::fromVariant(last.value(2));
    if (!last.value(3).isNull())
        row.balance = Amount::fromVariant(last.value(3));
    last.finish();   // the kept statement serves the next read
    return row;
}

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
