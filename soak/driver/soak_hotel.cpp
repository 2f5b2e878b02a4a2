/*
 * Sets up the master data a soak run works with: rooms, a room type, a signing company, a member
 * card, operators, goods with stock and a breakable item. Each row is looked up by its key first
 * and left as it is when found, so the preparation can be repeated on the same database. Table
 * rows are written in two transactions, one for the hotel and one for the operators; goods and the
 * breakable then go through the front desk's own operations, and a refusal there is thrown as
 * DbError.
 */
#include "soak/driver/soak_hotel.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"
#include "common/text/text_formats.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/goods/goods_catalogues.h"

#include <QDateTime>

namespace {

struct SoakGoods {
    GoodsCatalogue catalogue;
    const char *name;
    int price;
};

// Stock enough for any run: the stock check holds whatever it comes to.
constexpr int kStockIn = 5000;

// Compares one column for equality and does not read the row, so a row with the right key but
// other values still counts as present.
bool hasRow(DbSession &session, const QString &table, const QString &column, const QVariant &value)
{
    Table t(session, table);
    t.setFilter(Filter::equals(column, value));
    t.open();
    return !t.isEmpty();
}

// An existing user is left untouched, also when its role or password differs from the ones given.
void addOperator(DbSession &session, const QString &user, const QString &name, const QString &role,
                 const QString &storedPassword)
{
    if (hasRow(session, QStringLiteral("czyglk"), QStringLiteral("用户名"), user))
        return;
    Table t(session, QStringLiteral("czyglk"));
    t.open();
    t.append();
    t.set(QStringLiteral("用户名"), user);
    t.set(QStringLiteral("姓名"), name);
    t.set(QStringLiteral("密码"), storedPassword);
    t.set(QStringLiteral("权限"), role);
    // A role without default flags gets value-initialised ones instead of stopping the
    // preparation.
    const OperatorRoles::Flags flags = OperatorRoles::DefaultFlags(role).value_or(OperatorRoles::Flags{});
    // Flag columns are numbered from 1 and the array from 0, so column 1 takes flags[0].
    for (int i = 1; i <= OperatorRoles::kFlagCount; ++i)
        t.set(OperatorRoles::FlagColumn(i), flags[i - 1]);
    t.post();
}

// Creates the item and gives it its stock. An item already listed under that name returns early
// and gets no further stock, so repeated runs do not add 5000 each time.
void addGoods(DbSession &session, const SoakGoods &goods)
{
    const QString name = QString::fromUtf8(goods.name);
    for (const GoodsItem &item : ListGoods(session, goods.catalogue))
        if (item.name == name)
            return;
    if (const auto refused = AddGoods(session, goods.catalogue, name, Amount::fromInt(goods.price),
                                      CatalogueDepartment(goods.catalogue)))
        throw DbError(*refused);
    // The catalogue is listed again because AddGoods does not return the new ID, which StockIn
    // needs.
    for (const GoodsItem &item : ListGoods(session, goods.catalogue)) {
        if (item.name != name)
            continue;
        // Read once for both parts of the stamp, so that date and time cannot fall on two sides of
        // midnight.
        const QDateTime now = QDateTime::currentDateTime();
        const StockStamp stamp{TextFormats::shortDate(now.date()), TextFormats::longTime(now.time()),
                               QStringLiteral("浸泡")};
        if (const auto refused = StockIn(session, goods.catalogue, item.id, kStockIn, stamp))
            throw DbError(*refused);
    }
}

} // namespace

// Counts from 0 while the names count from 1: index 0 is soak1.
QString SoakOperator(int index)
{
    return QStringLiteral("soak%1").arg(index + 1);
}

QStringList SoakRooms(const SoakHotel &hotel)
{
    QStringList rooms;
    // Pads to at least two digits: 0 gives 901, 11 gives 912, and 99 gives 9100. No rooms give an
    // empty list.
    for (int i = 0; i < hotel.rooms; ++i)
        rooms << QStringLiteral("9%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return rooms;
}

// Throws when a goods step is refused. By then the rooms and operators are committed and stay; the
// next call finds them and skips them.
void PrepareSoakHotel(DbSession &session, const SoakHotel &hotel)
{
    {
        // An exception before the commit takes back everything in this block, so the rooms are not
        // left without their room type or company.
        UnitOfWork work(session);
        for (const QString &room : SoakRooms(hotel)) {
            // A room from an earlier run keeps its present state and is not set back to 清洁, which
            // matters if a guest is still in it.
            if (hasRow(session, QStringLiteral("kfztk"), QStringLiteral("客房号"), room))
                continue;
            Table t(session, QStringLiteral("kfztk"));
            t.open();
            t.append();
            t.set(QStringLiteral("客房号"), room);
            t.set(QStringLiteral("房间类型"), SoakNames::kRoomType);
            t.set(QStringLiteral("房间单价"), Amount::fromInt(180));
            t.set(QStringLiteral("钟点房价"), Amount::fromInt(40));
            t.set(QStringLiteral("客房状态"), RoomState::kClean);
            t.set(QStringLiteral("保洁工费"), Amount::fromInt(5));
            t.post();
        }
        // Carries the same prices as the rooms above, 180 and 40; change them in both places.
        if (!hasRow(session, QStringLiteral("fjlx"), QStringLiteral("房型"), SoakNames::kRoomType)) {
            Table t(session, QStringLiteral("fjlx"));
            t.open();
            t.append();
            t.set(QStringLiteral("房型"), SoakNames::kRoomType);
            t.set(QStringLiteral("房价"), Amount::fromInt(180));
            t.set(QStringLiteral("钟点房价"), Amount::fromInt(40));
            t.post();
        }
        if (!hasRow(session, QStringLiteral("qddw"), QStringLiteral("签单单位名称"), SoakNames::kSigningUnit)) {
            Table t(session, QStringLiteral("qddw"));
            t.open();
            t.append();
            t.set(QStringLiteral("签单单位名称"), SoakNames::kSigningUnit);
            t.post();
        }
        if (!hasRow(session, QStringLiteral("hyzl"), QStringLiteral("会员卡号"), SoakNames::kMemberCard)) {
            Table t(session, QStringLiteral("hyzl"));
            t.open();
            t.append();
            t.set(QStringLiteral("会员卡号"), SoakNames::kMemberCard);
            t.set(QStringLiteral("姓名"), QStringLiteral("浸泡会员"));
            t.post();
        }
        work.commit();
    }
    {
        UnitOfWork work(session);
        // One hash for all: they share the password, and each hash takes a
        // good part of a second.
        const QString stored = HashOperatorPassword(SoakNames::kPassword);
        // Managers, so each one can also take the others' hand-ins.
        for (int i = 0; i < hotel.workstations; ++i)
            addOperator(session, SoakOperator(i), QStringLiteral("浸泡%1").arg(i + 1), OperatorRoles::kManager, stored);
        // The cleaner shares the operators' stored password but has the waiter role and a fixed
        // user name, outside the soak1, soak2 series.
        addOperator(session, QStringLiteral("soakclean"), SoakNames::kCleaner, OperatorRoles::kWaiter, stored);
        work.commit();
    }
    const SoakGoods goods[] = {
        {GoodsCatalogue::Room, "浸泡矿泉水", 3},
        {GoodsCatalogue::Room, "浸泡啤酒", 8},
        {GoodsCatalogue::Desk, "浸泡香烟", 25},
        {GoodsCatalogue::Desk, "浸泡牙刷", 2},
    };
    for (const SoakGoods &g : goods)
        addGoods(session, g);
    // The description is the key here: with a changed text the next run would add a second item.
    if (!hasRow(session, QStringLiteral("kfyswpk"), QStringLiteral("损坏现象"), QStringLiteral("浸泡杯子破损"))) {
        if (const auto refused = AddBreakable(session, QStringLiteral("浸泡杯子破损"), 20))
            throw DbError(*refused);
    }
}
