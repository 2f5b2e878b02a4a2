/*
 * Reads and changes the two goods tables and the list of room damages behind the settings forms.
 * Functions that may refuse return the message to show, or nothing on success, and write within a
 * unit of work that is committed only on the successful path. Stock-in and deletion of goods lock
 * the goods row before looking at it, so what they check still holds when they write. ReadGoods
 * does the reading for both the full list and the lookup of one record; the caller sets the sort
 * or filter on the table beforehand.
 */
#include "frontdesk/goods/goods_catalogues.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

namespace {

// kId serves the damage table too, and kName and kDepartment also name columns of the stock-in
// log, so a change here reaches beyond the goods tables.
const QString kId = QStringLiteral("ID");
const QString kName = QStringLiteral("商品名称");
const QString kPrice = QStringLiteral("价格");
const QString kStock = QStringLiteral("数量");
const QString kDepartment = QStringLiteral("所属部门");

const QString kBreakables = QStringLiteral("kfyswpk");
const QString kDamage = QStringLiteral("损坏现象");
const QString kReference = QStringLiteral("参考赔偿金额");

QString tableOf(GoodsCatalogue catalogue)
{
    return catalogue == GoodsCatalogue::Room ? QStringLiteral("kfspk") : QStringLiteral("qtspk");
}

} // namespace

// Relies on the order of CatalogueDepartments: the first entry is the catalogue's own department,
// 客房部 for Room and 前台 for Desk.
QString CatalogueDepartment(GoodsCatalogue catalogue)
{
    return CatalogueDepartments(catalogue).front();
}

// Room has four departments. Desk has the same four with 前台 put in front, which makes it the
// first.
QStringList CatalogueDepartments(GoodsCatalogue catalogue)
{
    QStringList departments{QStringLiteral("客房部"), QStringLiteral("娱乐部"), QStringLiteral("餐饮部"),
                            QStringLiteral("水吧")};
    if (catalogue == GoodsCatalogue::Desk)
        departments.prepend(QStringLiteral("前台"));
    return departments;
}

namespace {

// Opens the table itself, so sort and filter must be set before the call. An empty result gives an
// empty vector.
std::vector<GoodsItem> ReadGoods(Table &t)
{
    t.open();
    std::vector<GoodsItem> items;
    // The field positions are looked up once, ahead of the loop, and used for every row.
    const int name = t.field(kName), price = t.field(kPrice), stock = t.field(kStock), department = t.field(kDepartment);
    for (t.first(); !t.atEnd(); t.next()) {
        items.push_back({t.id(), t.value(name).toString(), Amount::fromVariant(t.value(price)),
                         t.value(stock).toLongLong(), t.value(department).toString()});
    }
    return items;
}

} // namespace

std::vector<GoodsItem> ListGoods(DbSession &session, GoodsCatalogue catalogue, bool byDepartment)
{
    Table t(session, tableOf(catalogue));
    // The ID as second key gives goods of one department a fixed order between readings.
    if (byDepartment)
        t.setSort({{kDepartment, true}, {kId, true}});
    else
        t.setSort({{kId, true}});
    return ReadGoods(t);
}

// Takes no lock itself: a caller about to write locks the row first, as StockIn does.
std::optional<GoodsItem> FindGoods(DbSession &session, GoodsCatalogue catalogue, qint64 id)
{
    Table t(session, tableOf(catalogue));
    t.setFilter(Filter::equals(kId, id));
    const std::vector<GoodsItem> found = ReadGoods(t);
    return found.empty() ? std::nullopt : std::optional<GoodsItem>(found.front());
}

// The checks run in a fixed order and the first that fails gives the message: a name already in
// use with a price of 0 is reported as taken, not as a missing price. New goods start with a stock
// of 0 and are filled through StockIn.
std::optional<QString> AddGoods(DbSession &session, GoodsCatalogue catalogue, const QString &typedName, Amount price,
                                const QString &department)
{
    // Blanks typed around a name would make a second 可乐 that looks like the first.
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return GoodsMessages::kNameEmpty;
    const QString table = tableOf(catalogue);
    UnitOfWork work(session);
    Table existing(session, table);
    existing.setColumns({kName});
    // The name has to be unique within its department only; the same name may stand in another
    // one.
    existing.setFilter(Filter::equals(kName, name).andEquals(kDepartment, department));
    existing.open();
    if (!existing.isEmpty())
        return GoodsMessages::kNameTaken;
    if (price.isZero())
        return GoodsMessages::kPriceZero;
    // A line is refused a negative price, so the catalogue is too.
    if (auto refused = RefuseTypedAmount(price, QStringLiteral("价格"), TypedSign::NotNegative))
        return refused;
    if (department.isEmpty())
        return GoodsMessages::kNoDepartment;

    // The unique pair decides when two desks add the same goods at once.
    QSqlQuery query = session.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, 0, ?) "
                                                  "ON CONFLICT (%2, %5) DO NOTHING RETURNING %6")
                                       .arg(SqlTable(table), SqlColumn(table, kName), SqlColumn(table, kPrice),
                                            SqlColumn(table, kStock), SqlColumn(table, kDepartment),
                                            SqlColumn(table, kId)),
                                   {name, price.toSqlText(), department});
    // On a conflict nothing is inserted and RETURNING yields no row. That is how goods added by
    // another desk after the check above are noticed.
    const bool added = session.next(query);
    // The result is released before the unit of work goes on to commit.
    query.finish();
    if (!added)
        return GoodsMessages::kNameTaken;
    work.commit();
    return std::nullopt;
}

std::optional<QString> StockIn(DbSession &session, GoodsCatalogue catalogue, qint64 id, int quantity,
                               const StockStamp &stamp)
{
    // Tested before the transaction and the ID, so the form can pass ID 0 along with a quantity of
    // 0.
    if (quantity == 0)
        return catalogue == GoodsCatalogue::Room ? GoodsMessages::kRoomStockInZero : GoodsMessages::kDeskStockInZero;
    const QString table = tableOf(catalogue);
    UnitOfWork work(session);
    LockOrder(session).otherRows(table, kId, {id});
    // Looked up only after the lock, so the name and department logged below are those of the row
    // being changed. If it was deleted meanwhile there is nothing to book.
    const std::optional<GoodsItem> item = FindGoods(session, catalogue, id);
    if (!item)
        return GoodsMessages::kGoodsGone;
    ChangeGoodsStock(session, catalogue, id, quantity);

    // The log entry belongs to the same unit of work as the stock change: they are committed
    // together, so stock never moves here without its record.
    Table log(session, QStringLiteral("rkjl"));
    log.openForAppend({kName});
    log.append();
    log.set(QStringLiteral("入库日期"), stamp.date);
    log.set(QStringLiteral("入库时间"), stamp.time);
    log.set(kName, item->name);
    // Logged with its sign: taking 3 out is recorded as -3.
    log.set(QStringLiteral("入库数量"), quantity);
    log.set(QStringLiteral("操作员"), TextFormats::operatorStamp(stamp.operatorCaption));
    // Room goods are logged under the department of their own row, desk goods as 前台 whatever the
    // row says.
    log.set(kDepartment, catalogue == GoodsCatalogue::Room ? item->department : QStringLiteral("前台"));
    log.post();
    work.commit();
    return std::nullopt;
}

// Adds to the stored value in the statement itself instead of writing back a figure read earlier.
// From 10, changes of +5 and -3 made by two desks end at 12 in either order. It does not commit; a
// caller that needs the change tied to other writes, like StockIn, wraps it in its unit of work.
void ChangeGoodsStock(DbSession &session, GoodsCatalogue catalogue, qint64 id, qint64 by)
{
    const QString table = tableOf(catalogue);
    session.exec(QStringLiteral("UPDATE %1 SET %2 = %2 + ? WHERE %3 = ?")
                     .arg(SqlTable(table), SqlColumn(table, kStock), SqlColumn(table, kId)),
                 {by, id});
}

// A record that is already gone counts as success: the DELETE matches nothing and no message is
// returned.
std::optional<QString> DeleteGoods(DbSession &session, GoodsCatalogue catalogue, qint64 id)
{
    const QString table = tableOf(catalogue);
    UnitOfWork work(session);
    // Locked first, so a line being added for it either lands before this
    // check or finds the row gone.
    LockOrder(session).otherRows(table, kId, {id});
    // Only room goods are checked for use, by their ID in splsk. Desk goods go straight to the
    // deletion.
    if (catalogue == GoodsCatalogue::Room) {
        const QString lines = QStringLiteral("splsk");
        // One matching line is enough to refuse, so the search stops at the first; a null result
        // means there is none.
        const QVariant used = session.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                                 .arg(SqlTable(lines), SqlColumn(lines, QStringLiteral("编号"))),
                                             {id});
        if (!used.isNull())
            return GoodsMessages::kGoodsInUse;
    }
    session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(table), SqlColumn(table, kId)), {id});
    work.commit();
    return std::nullopt;
}

std::vector<Breakable> ListBreakables(DbSession &session)
{
    Table t(session, kBreakables);
    // Without a sort key the server may return rows in any order; by ID they keep the order in
    // which they were given their numbers.
    t.setSort({{kId, true}});
    t.open();
    std::vector<Breakable> rows;
    for (t.first(); !t.atEnd(); t.next())
        rows.push_back({t.id(), t.text(kDamage), int(t.integer(kReference))});
    return rows;
}

// Follows the same pattern as AddGoods, but here the damage text alone must be unique. A text
// already listed is reported before the amount is looked at.
std::optional<QString> AddBreakable(DbSession &session, const QString &typedDamage, int amount)
{
    const QString damage = typedDamage.trimmed();
    if (damage.isEmpty())
        return GoodsMessages::kDamageEmpty;
    UnitOfWork work(session);
    Table existing(session, kBreakables);
    existing.setColumns({kDamage});
    existing.setFilter(Filter::equals(kDamage, damage));
    existing.open();
    if (!existing.isEmpty())
        return GoodsMessages::kDamageTaken;
    // Zero has a message of its own, so it is caught before the general check of sign and size.
    if (amount == 0)
        return GoodsMessages::kDamageAmountZero;
    // Whole yuan within the amount bound: up to kLargestCompensation.
    if (auto refused = RefuseTypedAmount(Amount::fromInt(amount), QStringLiteral("参考赔偿金额"), TypedSign::NotNegative))
        return refused;

    QSqlQuery query = session.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?) "
                                                  "ON CONFLICT (%2) DO NOTHING RETURNING %4")
                                       .arg(SqlTable(kBreakables), SqlColumn(kBreakables, kDamage),
                                            SqlColumn(kBreakables, kReference), SqlColumn(kBreakables, kId)),
                                   {damage, amount});
    // No returned row means that another desk stored the same damage between the check and this
    // insert.
    const bool added = session.next(query);
    query.finish();
    if (!added)
        return GoodsMessages::kDamageTaken;
    work.commit();
    return std::nullopt;
}

// Has no grounds for refusal and so returns nothing; an ID that no longer exists deletes no row.
void DeleteBreakable(DbSession &session, qint64 id)
{
    UnitOfWork work(session);
    session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kBreakables), SqlColumn(kBreakables, kId)),
                 {id});
    work.commit();
}
