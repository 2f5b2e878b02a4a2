/*
 * Maintains the signing units in qddw. The lists and lookups share readUnits and differ in filter
 * and sort order. AddSigningUnit and DeleteSigningUnit check and write inside one unit of work,
 * return a message when they refuse and nothing otherwise, and commit only after the write. Stays
 * and bills refer to a unit by name, not by ID, so deletion has to search them by name.
 */
#include "common/records/signing_units.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/tick_mark.h"

#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("qddw");
const QString kName = QStringLiteral("签单单位名称");
const QString kCode = QStringLiteral("代码");
const QString kRate = QStringLiteral("折扣率");
// How stays and bills name their unit.
const QString kUnitColumn = QStringLiteral("签单单位");
const QString kOrder = QStringLiteral("业务单编号");

std::vector<SigningUnit> readUnits(DbSession &session, const Filter &filter, const std::vector<SortKey> &sort)
{
    Table t(session, kTable);
    t.setFilter(filter);
    t.setSort(sort);
    t.open();
    std::vector<SigningUnit> units;
    for (t.first(); !t.atEnd(); t.next())
        units.push_back({t.id(), t.text(kName), t.text(kCode), int(t.integer(kRate))});
    return units;
}

// Sorting by ID ascending puts the unit added first at the front, which settles the choice when a
// code repeats.
std::optional<SigningUnit> firstUnit(DbSession &session, const QString &column, const QString &value)
{
    std::vector<SigningUnit> units = readUnits(session, Filter::equals(column, value), {{QStringLiteral("ID"), true}});
    if (units.empty())
        return std::nullopt;
    return units.front();
}

} // namespace

std::vector<SigningUnit> ListSigningUnits(DbSession &session)
{
    return readUnits(session, {}, {{kCode, true}, {QStringLiteral("ID"), true}});
}

std::vector<SigningUnit> SigningUnitsInTableOrder(DbSession &session)
{
    return readUnits(session, {}, {{QStringLiteral("ID"), true}});
}

std::optional<SigningUnit> FindSigningUnitByName(DbSession &session, const QString &name)
{
    return firstUnit(session, kName, name);
}

std::optional<SigningUnit> FindSigningUnitByCode(DbSession &session, const QString &code)
{
    return firstUnit(session, kCode, code);
}

std::optional<QString> AddSigningUnit(DbSession &session, const SigningUnit &typed)
{
    // The checks and the insert use this trimmed copy, so a code typed with blanks around it is
    // measured and stored without them. The caller's id is ignored; the new row gets its own.
    SigningUnit unit = typed;
    unit.name = typed.name.trimmed();
    unit.code = typed.code.trimmed();
    if (unit.name.isEmpty())
        return SigningUnitMessages::kNameEmpty;
    // size() counts UTF-16 units: 50 common Chinese characters pass, but a character outside the
    // basic plane counts as two.
    if (unit.name.size() > kMaxSigningUnitName)
        return SigningUnitMessages::kNameTooLong;

    UnitOfWork work(session);
    // Looked up before the code and rate are checked, so a taken name is reported even when the
    // code is empty as well.
    if (FindSigningUnitByName(session, unit.name))
        return SigningUnitMessages::kNameTaken;
    if (unit.code.isEmpty())
        return SigningUnitMessages::kCodeEmpty;
    if (unit.code.size() > kMaxSigningUnitCode)
        return SigningUnitMessages::kCodeTooLong;
    // Both ends are allowed: 0 and 999 pass, -1 and 1000 are refused.
    if (auto refused = RefuseOutsideRange(unit.discountRate, 0, kMaxDiscountRate, QStringLiteral("折扣率")))
        return refused;

    // The unique name decides when two workstations add the same unit at once.
    QSqlQuery query = session.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?) "
                                                  "ON CONFLICT (%2) DO NOTHING RETURNING %5")
                                       .arg(SqlTable(kTable), SqlColumn(kTable, kName), SqlColumn(kTable, kCode),
                                            SqlColumn(kTable, kRate), SqlColumn(kTable, QStringLiteral("ID"))),
                                   {unit.name, unit.code, unit.discountRate});
    // On a name conflict the insert returns no row, so next() yields false. The query is finished
    // before the commit so that no statement is still open on it.
    const bool added = session.next(query);
    query.finish();
    if (!added)
        return SigningUnitMessages::kNameTaken;
    work.commit();
    return std::nullopt;
}

std::optional<QString> DeleteSigningUnit(DbSession &session, qint64 id)
{
    UnitOfWork work(session);
    // Read first because the caller passes only the ID, while the searches below need the name.
    const std::vector<SigningUnit> units = readUnits(session, Filter::equals(QStringLiteral("ID"), id), {});
    if (units.empty())
        return std::nullopt;
    const QString &name = units.front().name;
    // MIN over no matching rows still yields one row holding NULL, so NULL means no order was
    // found; otherwise the lowest order number goes into the message. The condition is appended
    // straight after the first placeholder, so it must begin with a blank, and its values must
    // follow the name in placeholder order.
    const auto firstOrder = [&](const QString &table, const QString &condition, const QVariantList &values) {
        return session.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = ?%4")
                                  .arg(SqlColumn(table, kOrder), SqlTable(table), SqlColumn(table, kUnitColumn), condition),
                              QVariantList{name} + values);
    };
    // A stay in either table blocks the deletion. When both hold one, the order from zzkrk is
    // reported.
    for (const QString &stays : {QStringLiteral("zzkrk"), QStringLiteral("krrzk")}) {
        const QVariant order = firstOrder(stays, QString(), {});
        if (!order.isNull())
            return SigningUnitMessages::kInHouse.arg(order.toLongLong());
    }
    const QString bills = QStringLiteral("ywdzk");
    const QString mark = SqlColumn(bills, QStringLiteral("签单核销"));
    // NULL needs its own test because NULL <> ? is not true in SQL: a bill whose mark was never
    // set would otherwise be missed and the unit deleted while the bill is unpaid.
    const QVariant unpaid = firstOrder(bills,
                                       QStringLiteral(" AND %1 = ? AND (%2 IS NULL OR %2 <> ?)")
                                           .arg(SqlColumn(bills, QStringLiteral("付款方式")), mark),
                                       {QStringLiteral("签单"), kTickMark});
    if (!unpaid.isNull())
        return SigningUnitMessages::kUnpaidBills.arg(unpaid.toLongLong());
    session.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kTable), SqlColumn(kTable, QStringLiteral("ID"))), {id});
    work.commit();
    return std::nullopt;
}
