/*
 * Keeps the goods lines (splsk) and damage lines (shlsk) of a stay: lists them, totals them, adds
 * and removes them. Adding checks the typed values first, then opens a UnitOfWork, locks the
 * in-house stay, writes the row and commits. Goods lines also move the stock of their kfspk row
 * inside the same unit of work, so line and stock change together. Locks are requested in one
 * order: the in-house room, then the catalogue row, then the goods line, with a function skipping
 * those it does not need. Refusals come back as a message, and an empty optional means the line
 * was added.
 */
#include "frontdesk/goods/stay_lines.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <QSqlQuery>

namespace {

const QString kId = QStringLiteral("ID");
const QString kOrder = QStringLiteral("业务单编号");
const QString kRoom = QStringLiteral("房间号");
const QString kGuest = QStringLiteral("客人姓名");
const QString kStartDate = QStringLiteral("开房日期");
const QString kStartTime = QStringLiteral("开房时间");
const QString kQuantity = QStringLiteral("数量");
const QString kTotal = QStringLiteral("合计");

const QString kGoodsLines = QStringLiteral("splsk");
const QString kGoodsName = QStringLiteral("消费商品名称");
const QString kDepartment = QStringLiteral("所属部门");
// The catalogue row's ID as stored in a goods line, not to be confused with kId, the line's own
// ID.
const QString kGoodsId = QStringLiteral("编号");
const QString kUnitPrice = QStringLiteral("单价");

const QString kCatalogue = QStringLiteral("kfspk");

const QString kDamageLines = QStringLiteral("shlsk");
const QString kDamage = QStringLiteral("房间设施损坏现象");
const QString kAmount = QStringLiteral("赔偿金额");
const QString kDamageQuantity = QStringLiteral("损坏数量");

// The guest of the in-house stay, read under its lock; nothing when the
// stay is not in house, or the room holds another stay of the order now.
std::optional<QString> lockInHouseStay(DbSession &session, LockOrder &locks, const StayKey &stay)
{
    // The lock comes before the read, so the stay found cannot be checked out between this test
    // and the caller's insert. Both callers open their UnitOfWork before calling.
    locks.inHouseRooms({stay.room});
    Table t(session, QStringLiteral("krrzk"));
    t.setColumns({kGuest});
    // StayLineFilter() does not fit here, because krrzk names its room column differently from the
    // line tables.
    t.setFilter(Filter::equals(kOrder, stay.order)
                    .andEquals(QStringLiteral("所开房间号"), stay.room)
                    .andEquals(kStartDate, stay.startDate)
                    .andEquals(kStartTime, stay.startTime));
    t.open();
    if (t.isEmpty())
        return std::nullopt;
    return t.text(kGuest);
}

// Fills the columns that StayLineFilter() searches by, plus the guest. A column left out here
// would make the new line invisible to the lists and totals.
void setStay(Table &t, const StayKey &stay, const QString &guest)
{
    t.set(kOrder, stay.order);
    t.set(kRoom, stay.room);
    t.set(kGuest, guest);
    t.set(kStartDate, stay.startDate);
    t.set(kStartTime, stay.startTime);
}

std::optional<GoodsLine> readGoodsLine(DbSession &session, qint64 lineId)
{
    Table t(session, kGoodsLines);
    t.setFilter(Filter::equals(kId, lineId));
    t.open();
    if (t.isEmpty())
        return std::nullopt;
    // The values are matched to GoodsLine by position, so a change in that struct's field order
    // must be repeated here and in GoodsLinesOf().
    return GoodsLine{t.id(), t.integer(kOrder), t.text(kRoom), t.text(kGoodsName), t.text(kDepartment),
                     t.integer(kGoodsId), t.amount(kUnitPrice), int(t.integer(kQuantity)), t.amount(kTotal)};
}

// Table and column names cannot be bound as parameters, so they go into the text through SqlTable
// and SqlColumn, while the ID is bound. False means no row had that ID.
bool deleteRow(DbSession &session, const QString &table, qint64 id)
{
    QSqlQuery query =
        session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(table), SqlColumn(table, kId)), {id});
    return query.numRowsAffected() > 0;
}

} // namespace

Filter StayLineFilter(const StayKey &stay)
{
    return Filter::equals(kOrder, stay.order)
        .andEquals(kRoom, stay.room)
        .andEquals(kStartDate, stay.startDate)
        .andEquals(kStartTime, stay.startTime);
}

std::vector<GoodsLine> GoodsLinesOf(DbSession &session, const StayKey &stay)
{
    Table t(session, kGoodsLines);
    t.setFilter(StayLineFilter(stay));
    t.setSort({{kId, true}});
    t.open();
    std::vector<GoodsLine> lines;
    for (t.first(); !t.atEnd(); t.next()) {
        lines.push_back({t.id(), t.integer(kOrder), t.text(kRoom), t.text(kGoodsName), t.text(kDepartment),
                         t.integer(kGoodsId), t.amount(kUnitPrice), int(t.integer(kQuantity)), t.amount(kTotal)});
    }
    return lines;
}

Amount GoodsTotal(DbSession &session, const StayKey &stay)
{
    // Summed here: SQLite would add the amounts as binary floating point.
    Amount total;
    for (const GoodsLine &line : GoodsLinesOf(session, stay))
        total += line.total;
    return total;
}

std::optional<QString> AddGoodsLine(DbSession &session, const StayKey &stay, qint64 goodsId, Amount unitPrice,
                                    int quantity)
{
    // These checks need no database, so a refused entry opens no transaction and takes no lock.
    if (const auto refused = RefuseTypedQuantity(quantity, QStringLiteral("数量"), 1, StayLineMessages::kGoodsQuantity))
        return refused;
    // A line given away is allowed; a negative price would lower the bill.
    if (const auto refused = RefuseTypedAmount(unitPrice, QStringLiteral("商品单价"), TypedSign::NotNegative))
        return refused;
    if (const auto refused = RefuseTypedLine(unitPrice, quantity, QStringLiteral("商品消费合计")))
        return refused;
    UnitOfWork work(session);
    LockOrder locks(session);
    const std::optional<QString> guest = lockInHouseStay(session, locks, stay);
    if (!guest)
        return StayLineMessages::kNotInHouse;
    // Locked before the row is read, so it is still there when its stock is lowered below.
    locks.otherRows(kCatalogue, kId, {goodsId});
    Table goods(session, kCatalogue);
    goods.setFilter(Filter::equals(kId, goodsId));
    goods.open();
    if (goods.isEmpty())
        return GoodsMessages::kGoodsGone;

    Table line(session, kGoodsLines);
    line.openForAppend({kOrder});
    line.append();
    setStay(line, stay, *guest);
    // Name and department are copied from the catalogue row as it stands now, while the unit price
    // is the one passed in and may differ from the catalogue's.
    line.set(kGoodsName, goods.text(QStringLiteral("商品名称")));
    line.set(kDepartment, goods.text(kDepartment));
    // RemoveGoodsLine() uses this ID to find the row that gets the stock back.
    line.set(kGoodsId, goodsId);
    line.set(kUnitPrice, unitPrice);
    line.set(kQuantity, quantity);
    // Three at 2.5 give a total of 7.5, and the stock below changes by -3; removing the line later
    // adds the 3 back.
    line.set(kTotal, unitPrice.times(quantity));
    line.post();
    ChangeGoodsStock(session, GoodsCatalogue::Room, goodsId, -quantity);
    work.commit();
    return std::nullopt;
}

bool RemoveGoodsLine(DbSession &session, qint64 lineId)
{
    UnitOfWork work(session);
    // Read without locks only to learn which catalogue row to lock, since that lock has to be
    // taken before the line's own.
    const std::optional<GoodsLine> seen = readGoodsLine(session, lineId);
    if (!seen)
        return false;
    LockOrder locks(session);
    locks.otherRows(kCatalogue, kId, {seen->goodsId});
    locks.otherRows(kGoodsLines, kId, {lineId});
    // Read again under the locks: another desk may have removed it meanwhile.
    const std::optional<GoodsLine> line = readGoodsLine(session, lineId);
    if (!line)
        return false;
    // Uses the line as read under the locks, so the quantity given back is the one stored at that
    // moment.
    ChangeGoodsStock(session, GoodsCatalogue::Room, line->goodsId, line->quantity);
    // Returning here skips the commit, so stock is not given back for a line that was not deleted.
    if (!deleteRow(session, kGoodsLines, lineId))
        return false;
    work.commit();
    return true;
}

std::vector<DamageLine> DamageLinesOf(DbSession &session, const StayKey &stay)
{
    Table t(session, kDamageLines);
    t.setFilter(StayLineFilter(stay));
    t.setSort({{kId, true}});
    t.open();
    std::vector<DamageLine> lines;
    for (t.first(); !t.atEnd(); t.next()) {
        lines.push_back({t.id(), t.integer(kOrder), t.text(kRoom), t.text(kDamage), int(t.integer(kAmount)),
                         int(t.integer(kDamageQuantity)), t.integer(kTotal)});
    }
    return lines;
}

// Damage amounts are whole yuan, so plain 64-bit integers add up exactly and no Amount is needed.
qint64 DamageTotal(DbSession &session, const StayKey &stay)
{
    qint64 total = 0;
    for (const DamageLine &line : DamageLinesOf(session, stay))
        total += line.total;
    return total;
}

std::optional<QString> AddDamageLine(DbSession &session, const StayKey &stay, const QString &damage, int amount,
                                     int quantity)
{
    // Converted only so that the shared Amount checks can be used; the row stores the plain
    // integer.
    const Amount each = Amount::fromInt(amount);
    if (const auto refused = RefuseTypedAmount(each, QStringLiteral("赔偿金额"), TypedSign::NotNegative,
                                               StayLineMessages::kDamageAmount))
        return refused;
    if (const auto refused =
            RefuseTypedQuantity(quantity, QStringLiteral("损坏数量"), 1, StayLineMessages::kDamageQuantity))
        return refused;
    // Every line accepted must still be settled at check-out.
    if (const auto refused = RefuseTypedLine(each, quantity, QStringLiteral("赔偿合计")))
        return refused;
    UnitOfWork work(session);
    LockOrder locks(session);
    const std::optional<QString> guest = lockInHouseStay(session, locks, stay);
    if (!guest)
        return StayLineMessages::kNotInHouse;

    Table line(session, kDamageLines);
    line.openForAppend({kOrder});
    line.append();
    setStay(line, stay, *guest);
    line.set(kDamage, damage);
    line.set(kAmount, amount);
    line.set(kDamageQuantity, quantity);
    // Widened before multiplying: 300000 × 9999 is 2,999,700,000, more than a 32-bit int holds.
    line.set(kTotal, qint64(amount) * quantity);
    line.post();
    work.commit();
    return std::nullopt;
}

// Damage lines take no stock, so one delete is enough, with no earlier read and no catalogue lock.
// An ID that is already gone gives false.
bool RemoveDamageLine(DbSession &session, qint64 lineId)
{
    UnitOfWork work(session);
    const bool removed = deleteRow(session, kDamageLines, lineId);
    work.commit();
    return removed;
}
