/*
 * Reads the hotel's tables and reports each contradiction between them as a Violation that names
 * the invariant and the rows. A check builds its SELECT through sql(), reads it through eachRow(),
 * and tests either in the WHERE clause, so that each returned row is a violation, or in the row
 * callback, where amounts and dates need C++ types. The checks share no state and can run in any
 * order. CheckAllInvariants runs them inside one snapshot; a check called alone has only the
 * transaction its caller holds. Findings are returned, while a statement that cannot be built
 * throws DbError.
 */
#include "soak/checker/invariant_checks.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/stored_date_time_sql.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/money/amount.h"
#include "common/money/cash_ledger.h"
#include "common/text/text_formats.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <QHash>
#include <QMap>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace {

using Aliases = QHash<QString, QString>;

// Statement text with {table} and {alias.column} written out, each name
// checked against the schema and quoted, so the statements read as SQL.
QString sql(const QString &text, const Aliases &aliases = {})
{
    // Group 1 is the part before the dot, group 2 the column: {krrzk} has no group 2 and becomes a
    // table name, {k.ID} becomes the alias k, a dot and the quoted column. A %1 inside braces has
    // to be filled in by arg() before the text comes here.
    static const QRegularExpression name(QStringLiteral("\\{([^{}.]+)(?:\\.([^{}]+))?\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        if (m.captured(2).isEmpty()) {
            out += SqlTable(m.captured(1));
        } else {
            const QString alias = m.captured(1);
            // An alias missing from the map stops the check here, with its name in the message,
            // before a half-written statement reaches the database.
            if (!aliases.contains(alias))
                throw DbError(QStringLiteral("语句中的别名 %1 没有对应的表").arg(alias));
            out += alias + QLatin1Char('.') + SqlColumn(aliases.value(alias), m.captured(2));
        }
        // `from` marks the end of the last name replaced, so the next round copies only the plain
        // SQL between two names, and the return adds what follows the last one.
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// Runs a statement and hands each row to `row`, read to its end.
template <typename Row>
void eachRow(DbSession &session, const QString &statement, const QVariantList &values, Row row)
{
    // `values` fill the ? marks by position. Where a statement is put together from fragments, the
    // list has to follow the order of the marks in the finished text.
    QSqlQuery query = session.exec(statement, values);
    while (session.next(query))
        row(query);
}

// Keeps NULL visible in messages, so that a missing amount can be told from a stored 0.
QString amountText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : Amount::fromVariant(value).toGeneralText();
}

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

// A NULL reads as 0. The stock and till checks count on this for counts and quantities from a LEFT
// JOIN that found no row.
qint64 number(const QSqlQuery &q, int i)
{
    return q.value(i).toLongLong();
}

Amount amount(const QSqlQuery &q, int i)
{
    return Amount::fromVariant(q.value(i));
}

// The open-stay mark as a stored date-time is compared with.
QString openMarkPlaceholder(DbSession &session)
{
    return StoredDateTimeSql::placeholder(session.engine());
}

// Has to be bound once for each openMarkPlaceholder() in a statement. The mark must be a date-time
// parseDateTime accepts, because its result is dereferenced at once.
QVariant openMarkValue()
{
    return StoredDateTimeSql::value(*TextFormats::parseDateTime(TextFormats::kOpenStayMark));
}

// Goes through the same conversion as a DateTime column, so values read straight from a query
// compare as QDateTime and not as the text or number a driver returns.
QDateTime storedDateTime(const QVariant &value)
{
    return SqlValue::fromDatabase(ColumnType::DateTime, value).toDateTime();
}

// The ledgers of this schema.
std::vector<CashLedger> cashLedgers()
{
    return {FrontDeskCashLedger()};
}

// Follows the ledger as a chain in ID order: each row states the balance before, the movement and
// the balance after. A row with 100, 50 and 150 is right in itself, and the next row must then
// open with 150.
void checkLedger(DbSession &session, const CashLedger &ledger, Violations &out)
{
    const Aliases a{{QStringLiteral("c"), ledger.table}};
    const QString statement =
        sql(QStringLiteral("SELECT {c.ID}, {c.类别}, {c.原现金数}, {c.收支现金数}, {c.当前现金} FROM %1 c ORDER BY {c.ID}")
                .arg(SqlTable(ledger.table)),
            a);
    // The chain starts as known, with a zero balance, so the first row is tested too. previousId 0
    // stands for "no row yet" and selects the message about the start of the ledger.
    Amount before;
    qint64 previousId = 0;
    bool balanceKnown = true;
    eachRow(session, statement, {}, [&](const QSqlQuery &q) {
        const qint64 id = number(q, 0);
        const QString kind = text(q, 1);
        const QString row = QStringLiteral("%1 ID %2 (%3)").arg(ledger.table).arg(id).arg(kind);
        if (q.value(2).isNull() || q.value(3).isNull() || q.value(4).isNull()) {
            out.push_back({Invariant::kLedgerBalance,
                           QStringLiteral("%1: 原现金数 %2, 收支现金数 %3, 当前现金 %4: a balance or movement is NULL")
                               .arg(row, amountText(q.value(2)), amountText(q.value(3)), amountText(q.value(4)))});
            // A row with a NULL cannot be added up, but its closing balance, if there is one,
            // still serves the next row. If 当前现金 is the NULL, the next row's opening balance goes
            // untested and the chain resumes from that row.
            balanceKnown = !q.value(4).isNull();
            before = amount(q, 4);
            previousId = id;
            return;
        }
        const Amount received = amount(q, 2);
        const Amount movement = amount(q, 3);
        const Amount after = amount(q, 4);
        // Tests the link to the row before, separately from the row's own sum below, so one row
        // can be reported for both.
        if (balanceKnown && received != before) {
            out.push_back({Invariant::kLedgerBalance,
                           previousId == 0
                               ? QStringLiteral("%1: 原现金数 %2, but the ledger starts from 0")
                                     .arg(row, received.toGeneralText())
                               : QStringLiteral("%1: 原现金数 %2, but the row before (ID %3) left 当前现金 %4")
                                     .arg(row, received.toGeneralText())
                                     .arg(previousId)
                                     .arg(before.toGeneralText())});
        }
        if (kind == CashKind::kHandover) {
            if (!movement.isZero())
                out.push_back({Invariant::kLedgerBalance,
                               QStringLiteral("%1: a handover moves %2; it sets the balance and moves nothing")
                                   .arg(row, movement.toGeneralText())});
            // The shift hands over the balance it was shown, and a balance
            // that moved meanwhile refuses the handover: the till goes on
            // from what it held.
            if (after != received)
                out.push_back({Invariant::kLedgerBalance,
                               QStringLiteral("%1: 当前现金 %2, but a handover passes on the balance it takes over, "
                                              "原现金数 %3")
                                   .arg(row, after.toGeneralText(), received.toGeneralText())});
        } else if (after != received + movement) {
            out.push_back({Invariant::kLedgerBalance,
                           QStringLiteral("%1: 当前现金 %2 is not 原现金数 %3 + 收支现金数 %4 = %5")
                               .arg(row, after.toGeneralText(), received.toGeneralText(), movement.toGeneralText(),
                                    (received + movement).toGeneralText())});
        }
        // Carries on from the balance the row states, not from the recomputed one. If a row says
        // 100 + 50 = 160, it is reported once, and a next row opening with 160 passes; carrying
        // 150 would report that row as well.
        before = after;
        previousId = id;
        balanceKnown = true;
    });
}

// NULLs are left out because GROUP BY would gather them into one group and report them as a
// repeated value. The two IDs in the message are the lowest and highest holders; rows between them
// may hold other values.
void repeatedValues(DbSession &session, const QString &table, const QString &column, const QString &invariant,
                    Violations &out)
{
    const Aliases a{{QStringLiteral("t"), table}};
    const QString statement = sql(QStringLiteral("SELECT {t.%1}, COUNT(*), MIN({t.ID}), MAX({t.ID}) FROM {%2} t "
                                                 "WHERE {t.%1} IS NOT NULL GROUP BY {t.%1} HAVING COUNT(*) > 1")
                                      .arg(column, table),
                                  a);
    eachRow(session, statement, {}, [&](const QSqlQuery &q) {
        out.push_back({invariant, QStringLiteral("%1: %2 %3 is held by %4 rows (IDs %5 to %6)")
                                      .arg(table, column, text(q, 0))
                                      .arg(number(q, 1))
                                      .arg(number(q, 2))
                                      .arg(number(q, 3))});
    });
}

// The highest value of `column` in each table, and the row holding it,
// beyond `counter`.
void numbersBeyond(DbSession &session, const QString &column, const QStringList &tables, qint64 counter,
                   Violations &out)
{
    // One SELECT per table, joined by UNION ALL. The table's name is selected as a literal so that
    // each result row tells where it came from, and it also serves as its own alias, which is why
    // the map sends each name to itself.
    QStringList parts;
    for (const QString &table : tables)
        parts << QStringLiteral("SELECT '%1', MAX({%1.%2}) FROM {%1} %1").arg(table, column);
    Aliases a;
    for (const QString &table : tables)
        a.insert(table, table);
    QStringList beyond;
    eachRow(session, sql(parts.join(QStringLiteral(" UNION ALL ")), a), {}, [&](const QSqlQuery &q) {
        // An empty table gives a NULL maximum and is passed over. A number equal to the counter is
        // fine: with the counter at 120, a highest number of 120 passes and 123 puts the table on
        // the list.
        if (!q.value(1).isNull() && number(q, 1) > counter)
            beyond << text(q, 0);
    });
    // One line per table, naming the highest: a counter set back far would
    // otherwise print a line for every order since.
    for (const QString &table : beyond) {
        const Aliases one{{QStringLiteral("t"), table}};
        const qint64 rows =
            session.scalar(sql(QStringLiteral("SELECT COUNT(*) FROM {%2} t WHERE {t.%1} > ?").arg(column, table), one),
                           {counter})
                .toLongLong();
        // Sorted by the number downwards and then by ID, so if several rows share the highest
        // number, the one with the lowest ID is named and the message stays the same from run to
        // run.
        eachRow(session,
                sql(QStringLiteral("SELECT {t.ID}, {t.%1} FROM {%2} t WHERE {t.%1} > ? ORDER BY {t.%1} DESC, {t.ID} LIMIT 1")
                        .arg(column, table),
                    one),
                {counter}, [&](const QSqlQuery &q) {
                    out.push_back({Invariant::kCounters,
                                   QStringLiteral("ywdbh.%1 stands at %2, behind %3 row(s) of %4, the highest ID %5 holding %6")
                                       .arg(column)
                                       .arg(counter)
                                       .arg(rows)
                                       .arg(table)
                                       .arg(number(q, 0))
                                       .arg(number(q, 1))});
                });
    }
}

// The start of a stay as its rows store it, for messages.
QString stayText(const QSqlQuery &q, int order, int room, int startDate, int startTime)
{
    return QStringLiteral("业务单编号 %1, room %2, start %3 %4")
        .arg(text(q, order), text(q, room), text(q, startDate), text(q, startTime));
}

// Orders that exist as an in-house or settled order.
const QString kKnownOrder = QStringLiteral(
    "(EXISTS (SELECT 1 FROM {zzkrk} o WHERE {o.业务单编号} = %1) "
    "OR EXISTS (SELECT 1 FROM {krrzk} k WHERE {k.业务单编号} = %1) "
    "OR EXISTS (SELECT 1 FROM {tfzk} l WHERE {l.业务单编号} = %1) "
    "OR EXISTS (SELECT 1 FROM {ywdzk} b WHERE {b.业务单编号} = %1))");

// A stay's room row and the history row of the same order, room and start.
const QString kSameStay = QStringLiteral(
    "{h.业务单编号} = {k.业务单编号} AND {h.所开房间号} = {k.所开房间号} "
    "AND {h.开房日期} = {k.开房日期} AND {h.开房时间} = {k.开房时间}");

} // namespace

// Each ledger is a chain of its own: balance and previous ID start afresh in each checkLedger
// call.
Violations CheckLedgerBalances(DbSession &session)
{
    Violations out;
    for (const CashLedger &ledger : cashLedgers())
        checkLedger(session, ledger, out);
    return out;
}

// Covers the tables with one row per number. The room tables krrzk, rzjl and tfzk are left out,
// since an order with several rooms repeats its number there. Other checks join zzkrk and ywdzk by
// order number, so a repeat found here can also make their results list a row twice.
Violations CheckUniqueNumbers(DbSession &session)
{
    Violations out;
    repeatedValues(session, QStringLiteral("zzkrk"), QStringLiteral("业务单编号"), Invariant::kUniqueNumbers, out);
    repeatedValues(session, QStringLiteral("ywdzk"), QStringLiteral("业务单编号"), Invariant::kUniqueNumbers, out);
    repeatedValues(session, QStringLiteral("ydk"), QStringLiteral("预订单号"), Invariant::kUniqueNumbers, out);
    return out;
}

Violations CheckCounters(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("p"), QStringLiteral("ywdbh")}};
    // The row's ID, then its order counter and its reservation counter. The counters stay
    // QVariants until one row has been picked.
    std::vector<std::pair<qint64, std::pair<QVariant, QVariant>>> rows;
    eachRow(session, sql(QStringLiteral("SELECT {p.ID}, {p.业务单编号}, {p.预订单号} FROM {ywdbh} p ORDER BY {p.ID}"), a),
            {}, [&](const QSqlQuery &q) { rows.push_back({number(q, 0), {q.value(1), q.value(2)}}); });
    if (rows.size() != 1) {
        QStringList ids;
        for (const auto &row : rows)
            ids << QString::number(row.first);
        out.push_back({Invariant::kCounters, QStringLiteral("ywdbh holds %1 rows (IDs %2); the counters need exactly one")
                                                 .arg(rows.size())
                                                 .arg(ids.join(QStringLiteral(", ")))});
        // Without a row there is nothing to compare with. With several, the fault is reported and
        // the check goes on with the lowest ID, which the ORDER BY puts in front.
        if (rows.empty())
            return out;
    }
    // A NULL counter becomes 0 in toLongLong(), so each table holding a number above 0 is then
    // reported as ahead of it.
    const auto &[orderCounter, reservationCounter] = rows.front().second;
    // Order numbers are looked for in the in-house, history, settled and billed tables alike,
    // because a number remains in use after its order has left the house.
    numbersBeyond(session, QStringLiteral("业务单编号"),
                  {QStringLiteral("zzkrk"), QStringLiteral("krrzk"), QStringLiteral("rzjl"), QStringLiteral("tfzk"),
                   QStringLiteral("ywdzk")},
                  orderCounter.toLongLong(), out);
    numbersBeyond(session, QStringLiteral("预订单号"), {QStringLiteral("ydk"), QStringLiteral("ydfxk")},
                  reservationCounter.toLongLong(), out);
    return out;
}

// Tests both directions: each in-house row needs a room shown as occupied, and each occupied room
// needs exactly one in-house row. Either query alone would miss what the other finds.
Violations CheckRoomOccupancy(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("k"), QStringLiteral("krrzk")}, {QStringLiteral("r"), QStringLiteral("kfztk")}};
    // The LEFT JOIN keeps in-house rows whose room is unknown, with {r.ID} NULL. A NULL state
    // needs its own condition, because NULL <> ? is not true in SQL and the row would drop out.
    eachRow(session,
            sql(QStringLiteral("SELECT {k.ID}, {k.业务单编号}, {k.所开房间号}, {r.ID}, {r.客房状态} FROM {krrzk} k "
                               "LEFT JOIN {kfztk} r ON {r.客房号} = {k.所开房间号} "
                               "WHERE {r.ID} IS NULL OR {r.客房状态} IS NULL OR {r.客房状态} <> ? ORDER BY {k.ID}"),
                a),
            {RoomState::kOccupied}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kRoomOccupancy,
                               q.value(3).isNull()
                                   ? QStringLiteral("krrzk ID %1 (业务单编号 %2) is in room %3, which kfztk does not hold")
                                         .arg(text(q, 0), text(q, 1), text(q, 2))
                                   : QStringLiteral("krrzk ID %1 (业务单编号 %2) is in room %3, but kfztk ID %4 shows "
                                                    "it %5, not %6")
                                         .arg(text(q, 0), text(q, 1), text(q, 2), text(q, 3), text(q, 4),
                                              RoomState::kOccupied)});
            });
    // COUNT({k.ID}) counts matched rows only, so an occupied room without a guest gives 0, where
    // COUNT(*) would give 1. HAVING then drops the rooms with 1 and leaves 0 and 2 or more, which
    // get different messages.
    eachRow(session,
            sql(QStringLiteral("SELECT {r.ID}, {r.客房号}, COUNT({k.ID}), MIN({k.ID}), MAX({k.ID}) FROM {kfztk} r "
                               "LEFT JOIN {krrzk} k ON {k.所开房间号} = {r.客房号} WHERE {r.客房状态} = ? "
                               "GROUP BY {r.ID}, {r.客房号} HAVING COUNT({k.ID}) <> 1 ORDER BY {r.ID}"),
                a),
            {RoomState::kOccupied}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kRoomOccupancy,
                               number(q, 2) == 0
                                   ? QStringLiteral("kfztk ID %1: room %2 is %3 with no in-house row (krrzk)")
                                         .arg(text(q, 0), text(q, 1), RoomState::kOccupied)
                                   : QStringLiteral("kfztk ID %1: room %2 is %3 with %4 in-house rows (krrzk IDs %5 to %6)")
                                         .arg(text(q, 0), text(q, 1), RoomState::kOccupied, text(q, 2), text(q, 3),
                                              text(q, 4))});
            });
    return out;
}

// Matches in-house rows and open history rows in both directions by order, room, date and time of
// the start, then looks for stays with more than one open row, which both matches would let pass.
Violations CheckStayHistory(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("k"), QStringLiteral("krrzk")}, {QStringLiteral("h"), QStringLiteral("rzjl")}};
    const QString open = QStringLiteral(" AND {h.退房时间} = %1").arg(openMarkPlaceholder(session));
    // arg() puts kSameStay and the open-mark condition into the text before sql() sees it, so
    // their braces are expanded together with the rest. A start date or time that is NULL equals
    // nothing, so such a stay is reported.
    eachRow(session,
            sql(QStringLiteral("SELECT {k.ID}, {k.业务单编号}, {k.所开房间号}, {k.开房日期}, {k.开房时间} FROM {krrzk} k "
                               "WHERE NOT EXISTS (SELECT 1 FROM {rzjl} h WHERE %1%2) ORDER BY {k.ID}")
                    .arg(kSameStay, open),
                a),
            {openMarkValue()}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kStayHistory,
                               QStringLiteral("krrzk ID %1 (%2) has no open history row (rzjl)")
                                   .arg(text(q, 0), stayText(q, 1, 2, 3, 4))});
            });
    // The reverse of the query above. A closed history row needs no in-house row, so only rows
    // still bearing the open mark are tested.
    eachRow(session,
            sql(QStringLiteral("SELECT {h.ID}, {h.业务单编号}, {h.所开房间号}, {h.开房日期}, {h.开房时间} FROM {rzjl} h "
                               "WHERE {h.退房时间} = %1 AND NOT EXISTS (SELECT 1 FROM {krrzk} k WHERE %2) ORDER BY {h.ID}")
                    .arg(openMarkPlaceholder(session), kSameStay),
                a),
            {openMarkValue()}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kStayHistory,
                               QStringLiteral("rzjl ID %1 (%2) is open, but the stay is not in house (no krrzk row)")
                                   .arg(text(q, 0), stayText(q, 1, 2, 3, 4))});
            });
    // A check-out closes one of them: the other would stay open for ever.
    eachRow(session,
            sql(QStringLiteral("SELECT MIN({h.ID}), {h.业务单编号}, {h.所开房间号}, {h.开房日期}, {h.开房时间}, COUNT(*), "
                               "MAX({h.ID}) FROM {rzjl} h WHERE {h.退房时间} = %1 "
                               "GROUP BY {h.业务单编号}, {h.所开房间号}, {h.开房日期}, {h.开房时间} HAVING COUNT(*) > 1 "
                               "ORDER BY MIN({h.ID})")
                    .arg(openMarkPlaceholder(session)),
                a),
            {openMarkValue()}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kStayHistory,
                               QStringLiteral("rzjl IDs %1 to %2 (%3): %4 open history rows of one stay")
                                   .arg(text(q, 0), text(q, 6), stayText(q, 1, 2, 3, 4), text(q, 5))});
            });
    return out;
}

// Tests that the parts of an in-house order hang together: room rows and order row need each
// other, their prepayments agree, and charge lines belong to a room still in the house.
Violations CheckWholeStays(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("k"), QStringLiteral("krrzk")}, {QStringLiteral("o"), QStringLiteral("zzkrk")}};
    // Room rows with their order row, if any, in one pass.
    eachRow(session,
            sql(QStringLiteral("SELECT {k.ID}, {k.业务单编号}, {k.所开房间号}, {k.预收款}, {o.ID}, {o.预收款} FROM {krrzk} k "
                               "LEFT JOIN {zzkrk} o ON {o.业务单编号} = {k.业务单编号} ORDER BY {k.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                // {o.ID} is NULL only where the join found no order row; testing the prepayment
                // instead would confuse that with an order whose 预收款 is NULL.
                if (q.value(4).isNull()) {
                    out.push_back({Invariant::kWholeStay,
                                   QStringLiteral("krrzk ID %1 (业务单编号 %2, room %3) has no in-house order row (zzkrk)")
                                       .arg(text(q, 0), text(q, 1), text(q, 2))});
                } else if (amount(q, 3) != amount(q, 5)) {
                    // Each room row repeats the whole prepayment of its order. An order of three
                    // rooms with 600 prepaid has 600 on all three rows, not 200 each.
                    out.push_back({Invariant::kWholeStay,
                                   QStringLiteral("krrzk ID %1 (业务单编号 %2, room %3) holds 预收款 %4, its order "
                                                  "(zzkrk ID %5) %6")
                                       .arg(text(q, 0), text(q, 1), text(q, 2), amountText(q.value(3)), text(q, 4),
                                            amountText(q.value(5)))});
                }
            });
    // The opposite case, which the join above cannot show because it starts from the room rows.
    eachRow(session,
            sql(QStringLiteral("SELECT {o.ID}, {o.业务单编号} FROM {zzkrk} o WHERE NOT EXISTS "
                               "(SELECT 1 FROM {krrzk} k WHERE {k.业务单编号} = {o.业务单编号}) ORDER BY {o.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kWholeStay, QStringLiteral("zzkrk ID %1 (业务单编号 %2) has no room in house (krrzk)")
                                                          .arg(text(q, 0), text(q, 1))});
            });
    // Both line tables name the columns of a stay alike, so one statement serves for the two.
    // Order, room and start must all match: a line left behind after its room was settled is
    // reported even while other rooms of the order are still in the house.
    for (const QString &lines : {QStringLiteral("splsk"), QStringLiteral("shlsk")}) {
        const Aliases la{{QStringLiteral("l"), lines}, {QStringLiteral("k"), QStringLiteral("krrzk")}};
        eachRow(session,
                sql(QStringLiteral("SELECT {l.ID}, {l.业务单编号}, {l.房间号}, {l.开房日期}, {l.开房时间} FROM {%1} l "
                                   "WHERE NOT EXISTS (SELECT 1 FROM {krrzk} k WHERE {k.业务单编号} = {l.业务单编号} "
                                   "AND {k.所开房间号} = {l.房间号} AND {k.开房日期} = {l.开房日期} "
                                   "AND {k.开房时间} = {l.开房时间}) ORDER BY {l.ID}")
                        .arg(lines),
                    la),
                {}, [&](const QSqlQuery &q) {
                    out.push_back({Invariant::kWholeStay, QStringLiteral("%1 ID %2 (%3) belongs to no stay in house")
                                                              .arg(lines, text(q, 0), stayText(q, 1, 2, 3, 4))});
                });
    }
    return out;
}

// Follows an order out of the house: the bill, the settled room lines, the closed history and the
// cash posting at check-out must fit together, and a billed order must be gone from the in-house
// tables.
Violations CheckSettledOrders(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("b"), QStringLiteral("ywdzk")}, {QStringLiteral("l"), QStringLiteral("tfzk")},
                    {QStringLiteral("k"), QStringLiteral("krrzk")}, {QStringLiteral("o"), QStringLiteral("zzkrk")},
                    {QStringLiteral("h"), QStringLiteral("rzjl")}, {QStringLiteral("c"), QStringLiteral("dqxjk")}};
    eachRow(session,
            sql(QStringLiteral("SELECT {b.ID}, {b.业务单编号} FROM {ywdzk} b WHERE NOT EXISTS "
                               "(SELECT 1 FROM {tfzk} l WHERE {l.业务单编号} = {b.业务单编号}) ORDER BY {b.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kSettledOrder,
                               QStringLiteral("ywdzk ID %1 (业务单编号 %2) bills no settled room line (tfzk)")
                                   .arg(text(q, 0), text(q, 1))});
            });
    // Either in-house table is enough for a violation, so an order left in both gives a line for
    // each row. The literal in the first column tells the message which table the ID belongs to.
    eachRow(session,
            sql(QStringLiteral("SELECT 'krrzk', {k.ID}, {b.ID}, {b.业务单编号} FROM {krrzk} k JOIN {ywdzk} b "
                               "ON {b.业务单编号} = {k.业务单编号} UNION ALL "
                               "SELECT 'zzkrk', {o.ID}, {b.ID}, {b.业务单编号} FROM {zzkrk} o JOIN {ywdzk} b "
                               "ON {b.业务单编号} = {o.业务单编号}"),
                a),
            {}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kSettledOrder,
                               QStringLiteral("%1 ID %2 is still in house, but 业务单编号 %3 is billed (ywdzk ID %4)")
                                   .arg(text(q, 0), text(q, 1), text(q, 3), text(q, 2))});
            });
    // A settled line without a bill is normal while other rooms of its order are still in the
    // house. It is reported only when all three tables lack the order, for then no later bill can
    // take it in.
    eachRow(session,
            sql(QStringLiteral("SELECT {l.ID}, {l.业务单编号}, {l.房间号}, {l.开房日期}, {l.开房时间} FROM {tfzk} l "
                               "WHERE NOT EXISTS (SELECT 1 FROM {zzkrk} o WHERE {o.业务单编号} = {l.业务单编号}) "
                               "AND NOT EXISTS (SELECT 1 FROM {krrzk} k WHERE {k.业务单编号} = {l.业务单编号}) "
                               "AND NOT EXISTS (SELECT 1 FROM {ywdzk} b WHERE {b.业务单编号} = {l.业务单编号}) ORDER BY {l.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kSettledOrder,
                               QStringLiteral("tfzk ID %1 (%2): its order is neither in house (zzkrk, krrzk) nor billed (ywdzk)")
                                   .arg(text(q, 0), stayText(q, 1, 2, 3, 4))});
            });
    // The history row has to carry a check-out time other than the open mark. One with a NULL time
    // does not count as closed, because the comparison with NULL is not true.
    eachRow(session,
            sql(QStringLiteral("SELECT {l.ID}, {l.业务单编号}, {l.房间号}, {l.开房日期}, {l.开房时间} FROM {tfzk} l "
                               "WHERE NOT EXISTS (SELECT 1 FROM {rzjl} h WHERE {h.业务单编号} = {l.业务单编号} "
                               "AND {h.所开房间号} = {l.房间号} AND {h.开房日期} = {l.开房日期} "
                               "AND {h.开房时间} = {l.开房时间} AND {h.退房时间} <> %1) ORDER BY {l.ID}")
                    .arg(openMarkPlaceholder(session)),
                a),
            {openMarkValue()}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kSettledOrder,
                               QStringLiteral("tfzk ID %1 (%2) has no closed history row (rzjl)")
                                   .arg(text(q, 0), stayText(q, 1, 2, 3, 4))});
            });
    // Check-out postings with their bill, if any, counted per order here.
    QMap<qint64, QStringList> postingsOfOrder;
    eachRow(session,
            sql(QStringLiteral("SELECT {c.ID}, {c.业务单编号}, {c.类别}, {b.ID}, {b.付款方式} FROM {dqxjk} c "
                               "LEFT JOIN {ywdzk} b ON {b.业务单编号} = {c.业务单编号} WHERE {c.类别} IN (?, ?) ORDER BY {c.ID}"),
                a),
            {CashKind::kCheckOutRefund, CashKind::kCheckOutExtra}, [&](const QSqlQuery &q) {
                const QString posting = QStringLiteral("dqxjk ID %1 (%2)").arg(text(q, 0), text(q, 2));
                // Left out of the count below: a NULL order number would read as 0, and unrelated
                // postings would gather under one order.
                if (q.value(1).isNull()) {
                    out.push_back({Invariant::kSettledOrder, posting + QStringLiteral(" names no order")});
                    return;
                }
                // Recorded before the bill is looked at, so two postings for an unbilled order are
                // also reported as a double settlement.
                postingsOfOrder[number(q, 1)] << text(q, 0);
                if (q.value(3).isNull())
                    out.push_back({Invariant::kSettledOrder, QStringLiteral("%1 settles 业务单编号 %2, which has no bill (ywdzk)")
                                                                 .arg(posting, text(q, 1))});
                else if (text(q, 4) == StayValue::kSigned)
                    out.push_back({Invariant::kSettledOrder,
                                   QStringLiteral("%1 settles 业务单编号 %2 in cash, but its bill (ywdzk ID %3) is signed")
                                       .arg(posting, text(q, 1), text(q, 3))});
            });
    // Check-out posts at most one refund or extra payment per order. Postings 41 and 57 for order
    // 2003 give one line, "settled in cash 2 times", listing both IDs; the map yields the orders
    // in ascending order.
    for (auto it = postingsOfOrder.cbegin(); it != postingsOfOrder.cend(); ++it) {
        if (it.value().size() > 1)
            out.push_back({Invariant::kSettledOrder, QStringLiteral("业务单编号 %1 is settled in cash %2 times (dqxjk IDs %3)")
                                                         .arg(it.key())
                                                         .arg(it.value().size())
                                                         .arg(it.value().join(QStringLiteral(", ")))});
    }
    return out;
}

// Compares the cash posted per order with what the papers say was paid, in three steps: billed
// orders, orders still in the house, and postings whose order is found nowhere. Signed bills and
// orders are left out of the first two.
Violations CheckTillAgainstBills(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("b"), QStringLiteral("ywdzk")}, {QStringLiteral("o"), QStringLiteral("zzkrk")},
                    {QStringLiteral("c"), QStringLiteral("dqxjk")}, {QStringLiteral("l"), QStringLiteral("tfzk")},
                    {QStringLiteral("j"), QStringLiteral("sjtzjl")}, {QStringLiteral("k"), QStringLiteral("krrzk")}};
    // SQLite sums its NUMERIC doubles; few rows per order, so the sum read
    // back to four places is the exact one.
    const QString tillOfOrder =
        QStringLiteral("(SELECT {c.业务单编号} AS orderno, SUM({c.收支现金数}) AS cash, COUNT(*) AS n FROM {dqxjk} c "
                       "WHERE {c.业务单编号} IS NOT NULL GROUP BY {c.业务单编号})");
    // A write-off change moves 实收金额 whether or not the operator moved the
    // till with it (its 变更 posting), so both sides are compared net of
    // the changes: 实收金额 less what the changes logged (sjtzjl: 呆账变更
    // gave back +调整金额, 挂账变更 took back −调整金额), the till less its
    // 变更 postings.
    const QString tillOfOrderBeforeChanges =
        QStringLiteral("(SELECT {c.业务单编号} AS orderno, SUM({c.收支现金数}) AS cash, COUNT(*) AS n FROM {dqxjk} c "
                       "WHERE {c.业务单编号} IS NOT NULL AND {c.类别} NOT IN (?, ?, ?) GROUP BY {c.业务单编号})");
    // Gives per order the number of logged changes and their net effect on 实收金额: a 呆账变更 of 50 adds
    // 50, a 挂账变更 of 20 counts as -20, together 30.
    const QString changesOfOrder = QStringLiteral(
        "(SELECT {j.业务单编号} AS orderno, COUNT(*) AS n, "
        "SUM(CASE WHEN {j.调整项目} = ? THEN {j.调整金额} ELSE -{j.调整金额} END) AS moved FROM {sjtzjl} j "
        "WHERE {j.业务单编号} IS NOT NULL AND {j.调整项目} IN (?, ?) GROUP BY {j.业务单编号})");
    // The values bind in the order of the marks after the fragments are put in: three kinds kept
    // out of the till sum, one for the CASE, two for the IN list, and the signed payment method
    // last. COALESCE keeps bills whose 付款方式 is NULL, which a bare <> would drop.
    eachRow(session,
            sql(QStringLiteral("SELECT {b.ID}, {b.业务单编号}, {b.实收金额}, s.cash, s.n, w.n, w.moved FROM {ywdzk} b "
                               "LEFT JOIN %1 s ON s.orderno = {b.业务单编号} "
                               "LEFT JOIN %2 w ON w.orderno = {b.业务单编号} "
                               "WHERE COALESCE({b.付款方式}, '') <> ? ORDER BY {b.ID}")
                    .arg(tillOfOrderBeforeChanges, changesOfOrder),
                a),
            {CashKind::kSignedChange, CashKind::kOnAccountChange, CashKind::kBadDebtChange, CashKind::kBadDebtChange,
             CashKind::kBadDebtChange, CashKind::kOnAccountChange, StayValue::kSigned},
            [&](const QSqlQuery &q) {
                const Amount paid = amount(q, 2);
                const Amount till = amount(q, 3);
                const Amount changed = amount(q, 6);
                // With 300 now on the bill and a 呆账变更 of 50 logged, the till must hold 250 from
                // postings other than changes. After a 挂账变更 of 20 instead, the bill shows 230, and
                // 230 - (-20) is again 250.
                if (paid - changed == till)
                    return;
                const QString bill = QStringLiteral("ywdzk ID %1 (业务单编号 %2)").arg(text(q, 0), text(q, 1));
                // No logged change means no joined row, and the NULL count reads as 0; the shorter
                // message then leaves the changes out.
                if (number(q, 5) == 0)
                    out.push_back({Invariant::kTillCash,
                                   QStringLiteral("%1: 实收金额 %2, but the till's %3 postings of the order (dqxjk) "
                                                  "add up to %4")
                                       .arg(bill, paid.toGeneralText())
                                       .arg(number(q, 4))
                                       .arg(till.toGeneralText())});
                else
                    out.push_back({Invariant::kTillCash,
                                   QStringLiteral("%1: 实收金额 %2 less its %3 write-off change(s) (sjtzjl) %4 = %5, "
                                                  "but the till's %6 postings of the order other than changes (dqxjk) "
                                                  "add up to %7")
                                       .arg(bill, paid.toGeneralText())
                                       .arg(number(q, 5))
                                       .arg(changed.toGeneralText(), (paid - changed).toGeneralText())
                                       .arg(number(q, 4))
                                       .arg(till.toGeneralText())});
            });
    // While an order is in the house, the till holds the prepayment left on it plus what its
    // settled rooms used up. With 200 left and one room settled at 150, the postings must come to
    // 350. Here no kind of posting is excluded.
    eachRow(session,
            sql(QStringLiteral("SELECT {o.ID}, {o.业务单编号}, {o.预收款}, s.cash, s.n, d.due FROM {zzkrk} o "
                               "LEFT JOIN %1 s ON s.orderno = {o.业务单编号} "
                               "LEFT JOIN (SELECT {l.业务单编号} AS orderno, SUM({l.应收款}) AS due FROM {tfzk} l "
                               "GROUP BY {l.业务单编号}) d ON d.orderno = {o.业务单编号} "
                               "WHERE COALESCE({o.付款方式}, '') <> ? ORDER BY {o.ID}")
                    .arg(tillOfOrder),
                a),
            {StayValue::kSigned}, [&](const QSqlQuery &q) {
                const Amount prepaid = amount(q, 2);
                const Amount settled = amount(q, 5);
                const Amount till = amount(q, 3);
                // A room settled early moves money from one term to the other, so the prepayment
                // alone would not match the till.
                if (prepaid + settled != till)
                    out.push_back({Invariant::kTillCash,
                                   QStringLiteral("zzkrk ID %1 (业务单编号 %2): 预收款 %3 + settled rooms %4 = %5, but "
                                                  "the till's %6 postings of the order (dqxjk) add up to %7")
                                       .arg(text(q, 0), text(q, 1), prepaid.toGeneralText(), settled.toGeneralText(),
                                            (prepaid + settled).toGeneralText())
                                       .arg(number(q, 4))
                                       .arg(till.toGeneralText())});
            });
    // A posting counts as known if any of the in-house, settled or billed tables holds its order,
    // so an order that is merely incomplete is left to the other checks. Postings without an order
    // number do not come into this one.
    eachRow(session,
            sql(QStringLiteral("SELECT {c.ID}, {c.业务单编号}, {c.类别}, {c.收支现金数} FROM {dqxjk} c "
                               "WHERE {c.业务单编号} IS NOT NULL AND NOT %1 ORDER BY {c.ID}")
                    .arg(kKnownOrder.arg(sql(QStringLiteral("{c.业务单编号}"), a))),
                a),
            {}, [&](const QSqlQuery &q) {
                out.push_back({Invariant::kTillCash,
                               QStringLiteral("dqxjk ID %1 (%2, %3) names 业务单编号 %4, which no order or bill holds")
                                   .arg(text(q, 0), text(q, 2), amountText(q.value(3)), text(q, 1))});
            });
    return out;
}

// Recomputes stock from its movements. Room goods lose stock to lines still in the house and to
// settled ones; desk goods lose it to desk sales.
Violations CheckGoodsStock(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("g"), QStringLiteral("kfspk")}, {QStringLiteral("i"), QStringLiteral("rkjl")},
                    {QStringLiteral("l"), QStringLiteral("splsk")}, {QStringLiteral("s"), QStringLiteral("spxfzk")},
                    {QStringLiteral("q"), QStringLiteral("qtspk")}, {QStringLiteral("x"), QStringLiteral("qtxsk")}};
    // Each table is summed in a subquery before the join. Joined row by row, two stock-ins and
    // three sales lines would make six rows, counting each stock-in three times and each sale
    // twice. Stock-ins and settled goods are matched by name and department, in-house lines by the
    // goods' ID.
    eachRow(session,
            sql(QStringLiteral(
                    "SELECT {g.ID}, {g.商品名称}, {g.所属部门}, {g.数量}, si.n, li.n, se.n FROM {kfspk} g "
                    "LEFT JOIN (SELECT {i.商品名称} AS name, {i.所属部门} AS dept, SUM({i.入库数量}) AS n FROM {rkjl} i "
                    "GROUP BY {i.商品名称}, {i.所属部门}) si ON si.name = {g.商品名称} AND si.dept = {g.所属部门} "
                    "LEFT JOIN (SELECT {l.编号} AS goods, SUM({l.数量}) AS n FROM {splsk} l GROUP BY {l.编号}) li "
                    "ON li.goods = {g.ID} "
                    "LEFT JOIN (SELECT {s.商品名称} AS name, {s.所属部门} AS dept, SUM({s.数量}) AS n FROM {spxfzk} s "
                    "GROUP BY {s.商品名称}, {s.所属部门}) se ON se.name = {g.商品名称} AND se.dept = {g.所属部门} "
                    "ORDER BY {g.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                const qint64 stock = number(q, 3);
                // With 100 stocked in, 12 on in-house lines and 30 settled, 58 must be left. Goods
                // without one of these movements have NULL there, which number() reads as 0.
                const qint64 expected = number(q, 4) - number(q, 5) - number(q, 6);
                if (stock != expected)
                    out.push_back({Invariant::kGoodsStock,
                                   QStringLiteral("kfspk ID %1 (%2, %3): 数量 %4, but stock-ins %5 - lines in house %6 - "
                                                  "settled %7 = %8")
                                       .arg(text(q, 0), text(q, 1), text(q, 2))
                                       .arg(stock)
                                       .arg(number(q, 4))
                                       .arg(number(q, 5))
                                       .arg(number(q, 6))
                                       .arg(expected)});
            });
    // The desk's stock-ins are all logged under 前台 and its sales name the
    // goods only, so the desk goods are counted by name.
    eachRow(session,
            sql(QStringLiteral(
                    "SELECT g.name, g.stock, g.ids, si.n, sold.n FROM "
                    "(SELECT {q.商品名称} AS name, SUM({q.数量}) AS stock, MIN({q.ID}) AS ids FROM {qtspk} q "
                    "GROUP BY {q.商品名称}) g "
                    "LEFT JOIN (SELECT {i.商品名称} AS name, SUM({i.入库数量}) AS n FROM {rkjl} i WHERE {i.所属部门} = ? "
                    "GROUP BY {i.商品名称}) si ON si.name = g.name "
                    "LEFT JOIN (SELECT {x.商品名称} AS name, SUM({x.数量}) AS n FROM {qtxsk} x GROUP BY {x.商品名称}) sold "
                    "ON sold.name = g.name ORDER BY g.ids"),
                a),
            {QStringLiteral("前台")}, [&](const QSqlQuery &q) {
                // The stock is the sum over all desk rows of that name, so 40 stocked in and 15
                // sold must leave 25 in total. The ID in the message is only the lowest of those
                // rows.
                const qint64 stock = number(q, 1);
                const qint64 expected = number(q, 3) - number(q, 4);
                if (stock != expected)
                    out.push_back({Invariant::kGoodsStock,
                                   QStringLiteral("qtspk ID %1 (%2): 数量 %3, but stock-ins %4 - sold %5 = %6")
                                       .arg(text(q, 2), text(q, 0))
                                       .arg(stock)
                                       .arg(number(q, 3))
                                       .arg(number(q, 4))
                                       .arg(expected)});
            });
    return out;
}

// Adds up settled amounts on two levels: the parts of each room line against its 应收款, and the
// lines of an order against its bill. Goods on a room line are also compared with the goods rows
// that point to it.
Violations CheckSettledAmounts(DbSession &session)
{
    Violations out;
    const Aliases a{{QStringLiteral("l"), QStringLiteral("tfzk")}, {QStringLiteral("s"), QStringLiteral("spxfzk")},
                    {QStringLiteral("u"), QStringLiteral("spxfzk")}, {QStringLiteral("b"), QStringLiteral("ywdzk")}};
    eachRow(session,
            sql(QStringLiteral(
                    "SELECT {l.ID}, {l.业务单编号}, {l.房间号}, {l.应收款}, {l.房费}, {l.房间消费商品价}, {l.电话费}, "
                    "{l.房间设施损坏赔偿}, g.total, "
                    "CASE WHEN EXISTS (SELECT 1 FROM {spxfzk} u WHERE {u.结算房间ID} IS NULL "
                    "AND {u.业务单编号} = {l.业务单编号} AND {u.消费房间号} = {l.房间号}) THEN 1 ELSE 0 END "
                    "FROM {tfzk} l LEFT JOIN (SELECT {s.结算房间ID} AS line, SUM({s.消费金额}) AS total FROM {spxfzk} s "
                    "WHERE {s.结算房间ID} IS NOT NULL GROUP BY {s.结算房间ID}) g ON g.line = {l.ID} ORDER BY {l.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                const QString line = QStringLiteral("tfzk ID %1 (业务单编号 %2, room %3)").arg(text(q, 0), text(q, 1), text(q, 2));
                const Amount due = amount(q, 3);
                const Amount parts = amount(q, 4) + amount(q, 5) + amount(q, 6) + amount(q, 7);
                // 房费 200, 房间消费商品价 30, 电话费 5 and 赔偿 0 must give 应收款 235.
                if (due != parts)
                    out.push_back({Invariant::kSettledAmounts,
                                   QStringLiteral("%1: 应收款 %2, but 房费 %3 + 房间消费商品价 %4 + 电话费 %5 + "
                                                  "房间设施损坏赔偿 %6 = %7")
                                       .arg(line, due.toGeneralText(), amountText(q.value(4)), amountText(q.value(5)),
                                            amountText(q.value(6)), amountText(q.value(7)), parts.toGeneralText())});
                // Some goods rows of this order and room name no settled line. They cannot be
                // assigned, so the sum by line might be too small, and the comparison of goods is
                // skipped while the other sums are still tested.
                const bool goodsOfUnknownLine = number(q, 9) != 0;
                if (!goodsOfUnknownLine && amount(q, 5) != amount(q, 8))
                    out.push_back({Invariant::kSettledAmounts,
                                   QStringLiteral("%1: 房间消费商品价 %2, but the goods billed on it (spxfzk) add up to %3")
                                       .arg(line, amountText(q.value(5)), amount(q, 8).toGeneralText())});
            });
    // Starts from the bill, so a bill without settled lines comes with a NULL sum and is still
    // compared.
    eachRow(session,
            sql(QStringLiteral("SELECT {b.ID}, {b.业务单编号}, {b.应收金额}, d.due FROM {ywdzk} b "
                               "LEFT JOIN (SELECT {l.业务单编号} AS orderno, SUM({l.应收款}) AS due FROM {tfzk} l "
                               "GROUP BY {l.业务单编号}) d ON d.orderno = {b.业务单编号} ORDER BY {b.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                if (amount(q, 2) != amount(q, 3))
                    out.push_back({Invariant::kSettledAmounts,
                                   QStringLiteral("ywdzk ID %1 (业务单编号 %2): 应收金额 %3, but its settled lines' "
                                                  "应收款 (tfzk) add up to %4")
                                       .arg(text(q, 0), text(q, 1), amountText(q.value(2)), amount(q, 3).toGeneralText())});
            });
    return out;
}

// Tests that each non-zero room revenue was booked for a stay that was in the house on the audit
// day. It first loads room moves and start corrections per order, then gathers each revenue row
// with its order's history rows, and reports only once all of those have been seen.
Violations CheckAuditedRevenue(DbSession &session)
{
    Violations out;
    const BillingRules rules = LoadBillingRules(session);
    const Aliases a{{QStringLiteral("y"), QStringLiteral("ywk")},
                    {QStringLiteral("h"), QStringLiteral("rzjl")},
                    {QStringLiteral("m"), QStringLiteral("hflsk")},
                    {QStringLiteral("t"), QStringLiteral("sjgdjl")}};
    // A room change moves the stay, history row and all, to the new room,
    // and a corrected check-in time moves its start; the revenue booked
    // before keeps the room and start it was booked with.
    QHash<qint64, QMultiHash<QString, QString>> movedTo;
    // Old room to new room, per order. It is a multi-hash because rooms of one order may be moved
    // from the same room more than once.
    eachRow(session, sql(QStringLiteral("SELECT {m.业务单编号}, {m.原房间号}, {m.现房间号} FROM {hflsk} m"), a), {},
            [&](const QSqlQuery &q) { movedTo[number(q, 0)].insert(text(q, 1), text(q, 2)); });
    // The same for corrected check-in times. Entries that left the time unchanged are skipped, as
    // they lead nowhere.
    QHash<qint64, QMultiHash<QDateTime, QDateTime>> startMovedTo;
    eachRow(session,
            sql(QStringLiteral("SELECT {t.业务单编号}, {t.原入住时间}, {t.现入住时间} FROM {sjgdjl} t "
                               "WHERE {t.原入住时间} <> {t.现入住时间}"),
                a),
            {}, [&](const QSqlQuery &q) {
                startMovedTo[number(q, 0)].insert(storedDateTime(q.value(1)), storedDateTime(q.value(2)));
            });
    // Collects what can be reached from `from` by following moves, `from` included, so a stay that
    // was not moved still matches its own room. `all` also stops circles: moves 101 to 102 and 102
    // back to 101 end with both rooms in the set.
    const auto reachable = []<typename T>(const QMultiHash<T, T> &moves, const T &from) {
        QSet<T> all{from};
        QList<T> next{from};
        while (!next.isEmpty()) {
            for (const T &to : moves.values(next.takeLast())) {
                if (!all.contains(to)) {
                    all.insert(to);
                    next << to;
                }
            }
        }
        return all;
    };
    struct Revenue {
        qint64 id = 0;
        qint64 order = 0;
        QString room;
        QString start;
        QString date;
        QString roomFee;
        QSet<QString> rooms;     // the stay's room and those it moved to
        QSet<QDateTime> starts;  // its start and those it was corrected to
        bool inHouse = false;
        // Says that a history row of this stay was seen, whether or not it covers the day. With
        // inHouse false, it decides which of two messages is given.
        bool stayFound = false;
    };
    // Each revenue row with the history rows of its order.
    std::vector<Revenue> rows;
    // The join repeats a revenue row once for each history row of its order, and sorting by {y.ID}
    // keeps the repeats together. Rows whose 房费 is 0 or NULL book nothing and are left out.
    eachRow(session,
            sql(QStringLiteral("SELECT {y.ID}, {y.业务单编号}, {y.房间号}, {y.入住时间}, {y.审核日期}, {y.房费}, "
                               "{h.所开房间号}, {h.开房日期}, {h.开房时间}, {h.退房时间} FROM {ywk} y LEFT JOIN {rzjl} h "
                               "ON {h.业务单编号} = {y.业务单编号} WHERE {y.房费} <> 0 ORDER BY {y.ID}"),
                a),
            {}, [&](const QSqlQuery &q) {
                const qint64 id = number(q, 0);
                // A new ID starts a new entry; this works only because the rows come sorted by ID.
                // The reachable rooms and starts are worked out once here and reused for the
                // remaining history rows.
                if (rows.empty() || rows.back().id != id) {
                    const qint64 order = number(q, 1);
                    const std::optional<QDateTime> booked = TextFormats::parseDateTime(text(q, 3));
                    // If the booked start cannot be read as a date-time, the set of starts stays
                    // empty, no history row can match, and the revenue is reported as a stay the
                    // history does not hold.
                    rows.push_back({id, order, text(q, 2), text(q, 3), text(q, 4), amountText(q.value(5)),
                                    reachable(movedTo.value(order), text(q, 2)),
                                    booked ? reachable(startMovedTo.value(order), *booked) : QSet<QDateTime>{}, false,
                                    false});
                }
                Revenue &row = rows.back();
                const std::optional<QDateTime> start = TextFormats::parseDateTime(text(q, 7), text(q, 8));
                // Skips history rows of other rooms or other starts under the same order, as well
                // as the empty row the join gives when the order has no history.
                if (q.value(6).isNull() || !row.rooms.contains(text(q, 6)) || !start || !row.starts.contains(*start))
                    return;
                row.stayFound = true;
                const std::optional<QDate> date = TextFormats::parseShortDate(row.date);
                const QDateTime end = storedDateTime(q.value(9));
                // The stay has been found, but without a readable day or end it cannot be placed
                // in time, so this row does not count as in the house.
                if (!date || !end.isValid())
                    return;
                // The audit day runs from earlyHour on its date to the same hour a day later. With
                // earlyHour 6, 2 May lasts from 06:00 on 2 May to 06:00 on 3 May, and a stay from
                // 14:00 on 2 May to noon on 3 May overlaps it.
                const QDateTime dayStart =
                    TextFormats::naiveDateTime(*date, QTime(0, 0)).addSecs(qint64(rules.earlyHour) * 3600);
                // One overlapping history row is enough, so a later row that does not overlap must
                // not reset the flag. Both ends count: leaving exactly at dayStart still passes.
                row.inHouse = row.inHouse || (*start <= dayStart.addDays(1) && end >= dayStart);
            });
    // Reporting waits until here because a revenue row can only be judged after the last history
    // row of its order.
    for (const Revenue &row : rows) {
        if (row.inHouse)
            continue;
        out.push_back({Invariant::kAuditRevenue,
                       QStringLiteral("ywk ID %1 books room revenue %2 on %3 for 业务单编号 %4, room %5, start %6, %7")
                           .arg(row.id)
                           .arg(row.roomFee, row.date)
                           .arg(row.order)
                           .arg(row.room, row.start,
                                row.stayFound ? QStringLiteral("which was not in the house that day (rzjl)")
                                              : QStringLiteral("a stay the history (rzjl) does not hold"))});
    }
    return out;
}

// The order of this list is the order in which violations come out, and hotel-check prints its
// size as the number of checks. A new check takes part in that run only when it is entered here
// with its invariant.
const std::vector<InvariantCheck> &InvariantChecks()
{
    static const std::vector<InvariantCheck> checks{
        {Invariant::kLedgerBalance, CheckLedgerBalances}, {Invariant::kUniqueNumbers, CheckUniqueNumbers},
        {Invariant::kCounters, CheckCounters},            {Invariant::kRoomOccupancy, CheckRoomOccupancy},
        {Invariant::kStayHistory, CheckStayHistory},      {Invariant::kWholeStay, CheckWholeStays},
        {Invariant::kSettledOrder, CheckSettledOrders},   {Invariant::kTillCash, CheckTillAgainstBills},
        {Invariant::kGoodsStock, CheckGoodsStock},        {Invariant::kSettledAmounts, CheckSettledAmounts},
        {Invariant::kAuditRevenue, CheckAuditedRevenue},
    };
    return checks;
}

Violations CheckAllInvariants(DbSession &session, const std::vector<InvariantCheck> &checks)
{
    // One snapshot for all: an operation committed between two checks would
    // otherwise show as half-written.
    UnitOfWork snapshot(session, UnitOfWork::Access::ReadOnlySnapshot);
    Violations all;
    for (const InvariantCheck &check : checks) {
        // If a check throws, the exception leaves at once and the violations found so far go with
        // it, so a caller gets a complete result or none.
        Violations found = check.run(session);
        all.insert(all.end(), found.begin(), found.end());
    }
    // Ends the snapshot only after the last check has read its rows. The results are plain values
    // that no longer need the session.
    snapshot.commit();
    return all;
}
