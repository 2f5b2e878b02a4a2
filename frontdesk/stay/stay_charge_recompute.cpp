#include "frontdesk/stay/stay_charge_recompute.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <QSet>
#include <QSqlQuery>
#include <map>
#include <optional>

namespace {

const QString kShort = QStringLiteral("费用不足");

struct OrderTotals {
    qint64 order = 0;
    Amount charge;
    Amount left;
    bool isShort = false;
};

// What the recompute reads of an in-house order.
struct OrderRow {
    qint64 order = 0;
    Amount prepaid;
    QString payment;
    QVariant charge;    // as stored, to write only what changed
    QVariant left;
    QString flag;
};

struct StayRow {
    qint64 order = 0;
    QString room;
    RoomStay stay;
    QString flag;
};

// Whether a stored amount already holds `wanted`; an empty one never does.
bool holds(const QVariant &stored, const Amount &wanted)
{
    return !stored.isNull() && Amount::fromVariant(stored) == wanted;
}

// One column of the set-based update: its name and the SQL type its values
// are cast to.
struct SetColumn {
    QString name;
    QString type;
};

// A PostgreSQL array literal of texts: every element quoted.
QString arrayLiteral(const QStringList &values)
{
    QStringList quoted;
    for (QString v : values) {
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted << QLatin1Char('"') + v + QLatin1Char('"');
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Writes rows[i] = key values, then set values, into the rows of `table`
// the keys name. The caller has locked them (LockOrder) in key order, so the
// write order of the statement does not matter. PostgreSQL takes them all in
// one UPDATE … FROM unnest(arrays) with a fixed text, so it is prepared
// once; SQLite runs one prepared UPDATE per row, in process.
void updateRows(DbSession &session, const QString &table, const std::vector<SetColumn> &keys,
                const std::vector<SetColumn> &sets, const std::vector<QStringList> &rows)
{
    if (rows.empty())
        return;
    QStringList assignments;
    QStringList matches;
    if (session.engine() == DbEngine::Postgres) {
        QStringList arrays;
        QStringList names;
        int n = 0;
        auto addColumn = [&](const SetColumn &c) {
            arrays << QStringLiteral("CAST(? AS %1[])").arg(c.type);
            names << QStringLiteral("v%1").arg(n++);
        };
        for (const SetColumn &c : keys) {
            matches << QStringLiteral("t.%1 = v.%2").arg(SqlColumn(table, c.name), QStringLiteral("v%1").arg(n));
            addColumn(c);
        }
        for (const SetColumn &c : sets) {
            assignments << QStringLiteral("%1 = v.%2").arg(SqlColumn(table, c.name), QStringLiteral("v%1").arg(n));
            addColumn(c);
        }
        QVariantList values;
        for (int c = 0; c < n; ++c) {
            QStringList column;
            for (const QStringList &row : rows)
                column << row.at(c);
            values << arrayLiteral(column);
        }
        session.exec(QStringLiteral("UPDATE %1 AS t SET %2 FROM unnest(%3) AS v(%4) WHERE %5")
                         .arg(SqlTable(table), assignments.join(QStringLiteral(", ")),
                              arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")),
                              matches.join(QStringLiteral(" AND "))),
                     values);
        return;
    }
    for (const SetColumn &c : sets)
        assignments << QStringLiteral("%1 = ?").arg(SqlColumn(table, c.name));
    for (const SetColumn &c : keys)
        matches << QStringLiteral("%1 = ?").arg(SqlColumn(table, c.name));
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(SqlTable(table), assignments.join(QStringLiteral(", ")),
                                    matches.join(QStringLiteral(" AND ")));
    const int keyCount = int(keys.size());
    for (const QStringList &row : rows) {
        QVariantList values;
        for (int c = keyCount; c < row.size(); ++c)
            values << row.at(c);
        for (int c = 0; c < keyCount; ++c)
            values << row.at(c);
        session.exec(update, values);
    }
}

const QString kText = QStringLiteral("TEXT");
const QString kNumeric = QStringLiteral("NUMERIC");
const QString kBigint = QStringLiteral("BIGINT");

// The rooms whose board flag is to change (是 on the rooms of short
// orders, 否 on every other room), locked. What is written on them is
// decided once their orders are locked too (writeBoardFlags).
QStringList lockBoardChanges(DbSession &session, LockOrder &locks, const QSet<QString> &shortRooms)
{
    const QString table = QStringLiteral("kfztk");
    const QString number = SqlColumn(table, QStringLiteral("客房号"));
    const QString flag = SqlColumn(table, kShort);
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(number, flag, SqlTable(table)));
    // Read to the end first: the connection runs one statement at a time.
    QStringList rooms;
    while (session.next(query)) {
        const QString room = query.value(0).toString();
        const QString wanted = shortRooms.contains(room) ? StayValue::kYes : StayValue::kNo;
        if (query.value(1).toString() != wanted)
            rooms << room;
    }
    locks.rooms(rooms);
    return rooms;
}

// The flags of the locked rooms `rooms`, from the orders as read under
// their locks.
void writeBoardFlags(DbSession &session, const QStringList &rooms, const QSet<QString> &shortRooms)
{
    std::vector<QStringList> changes;
    for (const QString &room : rooms)
        changes.push_back({room, shortRooms.contains(room) ? StayValue::kYes : StayValue::kNo});
    updateRows(session, QStringLiteral("kfztk"), {{QStringLiteral("客房号"), kText}}, {{kShort, kText}}, changes);
}

// The totals of an order whose rooms are charged `sum`.
OrderTotals totalsOf(const OrderRow &o, const Amount &sum)
{
    const bool isShort = o.prepaid < sum && o.payment == StayValue::kCash;
    return {o.order, sum, o.prepaid - sum, isShort};
}

bool holdsTotals(const OrderRow &o, const OrderTotals &t)
{
    return o.flag == (t.isShort ? StayValue::kYes : StayValue::kNo) && holds(o.charge, t.charge)
        && holds(o.left, t.left);
}

// Whether the order's prepayment or payment way moved since `before` was read.
bool moved(const OrderRow &before, const OrderRow &now)
{
    return before.prepaid != now.prepaid || before.payment != now.payment;
}

std::vector<OrderRow> readOrders(DbSession &session, const QList<qint64> *only = nullptr);

enum class OrderWrite { Written, Moved };

// Locks the orders `check` names and reads them again under the lock, so
// 剩余款 and 费用不足, and every flag written from them, follow the
// prepayment as stored when they are written (a top-up may have been
// committed since the first read). When one moved or is gone and
// `readAgain`, nothing is written. Otherwise `isShort` follows every order
// read again (an order gone is dropped) and the totals that change are
// written.
OrderWrite writeOrderTotals(DbSession &session, LockOrder &locks, const std::vector<OrderRow> &orders,
                            const std::vector<OrderTotals> &totals, const QSet<qint64> &check, bool readAgain,
                            std::map<qint64, bool> &isShort)
{
    std::map<qint64, std::pair<const OrderRow *, Amount>> wanted;
    QList<qint64> numbers;
    for (size_t i = 0; i < totals.size(); ++i) {
        if (!check.contains(totals[i].order))
            continue;
        wanted.emplace(totals[i].order, std::make_pair(&orders[i], totals[i].charge));
        numbers << totals[i].order;
    }
    locks.orders(numbers);
    if (numbers.isEmpty())
        return OrderWrite::Written;

    const std::vector<OrderRow> locked = readOrders(session, &numbers);
    if (readAgain) {
        bool same = qsizetype(locked.size()) == numbers.size();
        for (const OrderRow &now : locked)
            same = same && !moved(*wanted.at(now.order).first, now);
        if (!same)
            return OrderWrite::Moved;
    }
    // An order checked out meanwhile is not read again and not written.
    for (qint64 order : numbers)
        isShort.erase(order);
    std::vector<QStringList> changes;
    for (const OrderRow &now : locked) {
        const OrderTotals t = totalsOf(now, wanted.at(now.order).second);
        isShort[now.order] = t.isShort;
        if (holdsTotals(now, t))
            continue;
        changes.push_back({QString::number(t.order), t.isShort ? StayValue::kYes : StayValue::kNo,
                           t.charge.toSqlText(), t.left.toSqlText()});
    }
    updateRows(session, QStringLiteral("zzkrk"), {{QStringLiteral("业务单编号"), kBigint}},
               {{kShort, kText}, {QStringLiteral("当前房费"), kNumeric}, {QStringLiteral("剩余款"), kNumeric}}, changes);
    return OrderWrite::Written;
}

// Rooms keep the flag they have until check-out: only 是 is written here,
// and only to the stay that was read (the room may have a new guest by now).
void flagShortStays(DbSession &session, LockOrder &locks, const std::vector<StayRow> &stays,
                    const QSet<QString> &shortRooms)
{
    std::vector<QStringList> changes;
    QStringList rooms;
    for (const StayRow &s : stays) {
        if (shortRooms.contains(s.room) && s.flag != StayValue::kYes) {
            changes.push_back({s.room, QString::number(s.order), StayValue::kYes});
            rooms << s.room;
        }
    }
    locks.inHouseRooms(rooms);
    updateRows(session, QStringLiteral("krrzk"),
               {{QStringLiteral("所开房间号"), kText}, {QStringLiteral("业务单编号"), kBigint}}, {{kShort, kText}},
               changes);
}

// Every in-house order, or only the orders `only` names.
std::vector<OrderRow> readOrders(DbSession &session, const QList<qint64> *only)
{
    const QString table = QStringLiteral("zzkrk");
    auto column = [&](const char *name) { return SqlColumn(table, QString::fromUtf8(name)); };
    QString where;
    QVariantList numbers;
    if (only) {
        QStringList marks;
        for (qint64 order : *only) {
            marks << QStringLiteral("?");
            numbers << order;
        }
        where = QStringLiteral(" WHERE %1 IN (%2)").arg(column("业务单编号"), marks.join(QStringLiteral(", ")));
    }
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7%8 ORDER BY %1")
                                       .arg(column("业务单编号"), column("预收款"), column("付款方式"), column("当前房费"),
                                            column("剩余款"), column("费用不足"), SqlTable(table), where),
                                   numbers);
    std::vector<OrderRow> rows;
    while (session.next(query)) {
        rows.push_back({query.value(0).toLongLong(), Amount::fromVariant(query.value(1)), query.value(2).toString(),
                        query.value(3), query.value(4), query.value(5).toString()});
    }
    return rows;
}

std::vector<StayRow> readStays(DbSession &session)
{
    const QString table = QStringLiteral("krrzk");
    auto column = [&](const char *name) { return SqlColumn(table, QString::fromUtf8(name)); };
    QSqlQuery query = session.exec(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7 FROM %8 ORDER BY %2")
                                       .arg(column("业务单编号"), column("所开房间号"), column("开房日期"),
                                            column("开房时间"), column("计费方式"), column("开房价"),
                                            column("费用不足"), SqlTable(table)));
    std::vector<StayRow> rows;
    while (session.next(query)) {
        rows.push_back({query.value(0).toLongLong(), query.value(1).toString(),
                        RoomStay{query.value(2).toString(), query.value(3).toString(), query.value(4).toString(),
                                 Amount::fromVariant(query.value(5))},
                        query.value(6).toString()});
    }
    return rows;
}

// The rooms of the orders `isShort` holds short.
QSet<QString> shortRoomsOf(const std::vector<StayRow> &stays, const std::map<qint64, bool> &isShort)
{
    QSet<QString> rooms;
    for (const StayRow &s : stays) {
        const auto it = isShort.find(s.order);
        if (it != isShort.end() && it->second)
            rooms.insert(s.room);
    }
    return rooms;
}

// One run in one unit of work; nothing when an order's prepayment moved
// before its lock and `readAgain` (the unit rolls back then).
std::optional<RecomputeResult> recomputeOnce(DbSession &session, ChargeMode mode, const QDateTime &now,
                                             StayChargeWrites writes, bool readAgain)
{
    UnitOfWork work(session);
    const BillingRules rules = LoadBillingRules(session);

    const std::vector<OrderRow> orders = readOrders(session);
    const std::vector<StayRow> stays = readStays(session);
    std::multimap<qint64, const StayRow *> staysOfOrder;
    for (const StayRow &s : stays)
        staysOfOrder.emplace(s.order, &s);

    std::vector<OrderTotals> totals;
    totals.reserve(orders.size());
    std::map<qint64, bool> isShort;
    for (const OrderRow &o : orders) {
        const auto [begin, end] = staysOfOrder.equal_range(o.order);

        Amount sum;
        for (auto it = begin; it != end; ++it) {
            const RoomStay &stay = it->second->stay;
            RoomCharge charge;
            try {
                charge = ComputeRoomCharge(stay, now, rules);
            } catch (const StayDataError &e) {
                // Someone has to find the stay to mend it.
                throw StayDataError(QStringLiteral("业务单编号 %1 所开房间号 %2: %3")
                                        .arg(o.order)
                                        .arg(it->second->room, e.text()));
            }
            // The projection leaves out the hourly minimum of the next period.
            sum += mode == ChargeMode::Current ? charge.charge : stay.price.times(charge.quantity + Amount::fromInt(1));
        }
        totals.push_back(totalsOf(o, sum));
        isShort[o.order] = totals.back().isShort;
    }

    // Any desk may rewrite these columns at any time, so nothing is locked
    // up front: only the rows to be written are locked, in the lock order
    // and each table in key order, then written; the last writer wins.
    // Every order whose totals or flags are written is read again under its
    // lock, the orders of the rooms whose board flag changes among them:
    // one with another prepayment sends the whole run back to read again,
    // or, where it cannot go back, the flags follow it as read.
    const bool rooms = writes == StayChargeWrites::OrdersAndRooms;
    LockOrder locks(session);
    QSet<qint64> check;
    for (size_t i = 0; i < orders.size(); ++i) {
        if (!holdsTotals(orders[i], totals[i]))
            check.insert(orders[i].order);
    }
    QStringList boardRooms;
    if (rooms) {
        const QSet<QString> shortRooms = shortRoomsOf(stays, isShort);
        boardRooms = lockBoardChanges(session, locks, shortRooms);
        const QSet<QString> changing(boardRooms.begin(), boardRooms.end());
        for (const StayRow &s : stays) {
            if (changing.contains(s.room) || (shortRooms.contains(s.room) && s.flag != StayValue::kYes))
                check.insert(s.order);
        }
    }
    if (writeOrderTotals(session, locks, orders, totals, check, readAgain, isShort) == OrderWrite::Moved)
        return std::nullopt;
    if (rooms) {
        const QSet<QString> shortRooms = shortRoomsOf(stays, isShort);
        writeBoardFlags(session, boardRooms, shortRooms);
        flagShortStays(session, locks, stays, shortRooms);
    }
    work.commit();

    RecomputeResult result;
    for (const auto &[order, flagged] : isShort) {
        if (flagged)
            result.shortOrders.push_back(order);
    }
    return result;
}

// Reads of a run whose prepayments keep moving; the last one writes the
// orders and their flags as read under the orders' locks.
constexpr int kReads = 3;

} // namespace

RecomputeResult RecomputeStayCharges(DbSession &session, ChargeMode mode, const QDateTime &now,
                                     StayChargeWrites writes)
{
    // Not a fault of any stay: said once, without naming one.
    if (!now.isValid())
        throw StayDataError(QStringLiteral("计费截止时间无效"));
    // Inside a caller's unit of work a run cannot roll back alone.
    const bool nested = session.transactionDepth() > 0;
    for (int read = 1;; ++read) {
        if (auto result = recomputeOnce(session, mode, now, writes, !nested && read < kReads))
            return *result;
    }
}
