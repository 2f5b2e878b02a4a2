#include "common/records/signing_units.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"

#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("qddw");
const QString kName = QStringLiteral("签单单位名称");
const QString kCode = QStringLiteral("代码");
const QString kRate = QStringLiteral("折扣率");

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

std::optional<QString> AddSigningUnit(DbSession &session, const SigningUnit &unit)
{
    if (unit.name.trimmed().isEmpty())
        return SigningUnitMessages::kNameEmpty;
    if (unit.name.size() > kMaxSigningUnitName)
        return SigningUnitMessages::kNameTooLong;

    UnitOfWork work(session);
    if (FindSigningUnitByName(session, unit.name))
        return SigningUnitMessages::kNameTaken;
    if (unit.code.trimmed().isEmpty())
        return SigningUnitMessages::kCodeEmpty;
    if (unit.code.size() > kMaxSigningUnitCode)
        return SigningUnitMessages::kCodeTooLong;

    // The unique name decides when two workstations add the same unit at once.
    QSqlQuery query = session.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?) "
                                                  "ON CONFLICT (%2) DO NOTHING RETURNING %5")
                                       .arg(SqlTable(kTable), SqlColumn(kTable, kName), SqlColumn(kTable, kCode),
                                            SqlColumn(kTable, kRate), SqlColumn(kTable, QStringLiteral("ID"))),
                                   {unit.name, unit.code, unit.discountRate});
    const bool added = session.next(query);
    query.finish();
    if (!added)
        return SigningUnitMessages::kNameTaken;
    work.commit();
    return std::nullopt;
}

bool DeleteSigningUnit(DbSession &session, qint64 id)
{
    UnitOfWork work(session);
    QSqlQuery query = session.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kTable), SqlColumn(kTable, QStringLiteral("ID"))), {id});
    const bool deleted = query.numRowsAffected() > 0;
    work.commit();
    return deleted;
}
