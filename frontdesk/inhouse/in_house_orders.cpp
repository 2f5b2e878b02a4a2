/*
 * Reads the orders in the house from zzkrk and their room rows from krrzk for the in-house forms.
 * The two room readers return an open table owned by the caller, one as a plain read and one after
 * taking the row locks.
 */
#include "frontdesk/inhouse/in_house_orders.h"

#include "common/db/table.h"
#include "common/db/table_lock.h"

std::vector<InHouseOrder> ListInHouseOrders(DbSession &session, const QStringList &paymentWays)
{
    Table orders(session, QStringLiteral("zzkrk"));
    orders.setColumns({QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("付款方式")});
    // An empty list of ways means no filter at all, not a filter that matches nothing.
    if (!paymentWays.isEmpty())
        orders.setFilter(Filter().andIn(QStringLiteral("付款方式"), QVariantList(paymentWays.begin(), paymentWays.end())));
    orders.setSort({{QStringLiteral("业务单编号"), true}});
    orders.open();
    std::vector<InHouseOrder> list;
    for (bool more = orders.first(); more; more = orders.next())
        list.push_back({orders.integer(QStringLiteral("业务单编号")), orders.text(QStringLiteral("客人姓名")),
                        orders.text(QStringLiteral("付款方式"))});
    return list;
}

std::unique_ptr<Table> OpenInHouseRoomsOf(DbSession &session, qint64 order)
{
    auto rooms = std::make_unique<Table>(session, QStringLiteral("krrzk"));
    rooms->setFilter(Filter::equals(QStringLiteral("业务单编号"), order));
    rooms->setSort({{QStringLiteral("ID"), true}});
    rooms->open();
    return rooms;
}

std::unique_ptr<Table> LockInHouseRoomsOf(DbSession &session, LockOrder &locks, qint64 order)
{
    QStringList roomNumbers;
    {
        // This first read only finds which rooms to lock. Rows may change before the locks are
        // held, so its table is dropped and the rows are read again afterwards.
        const auto rooms = OpenInHouseRoomsOf(session, order);
        for (bool more = rooms->first(); more; more = rooms->next())
            roomNumbers << rooms->text(QStringLiteral("所开房间号"));
    }
    roomNumbers.sort();
    locks.inHouseRooms(roomNumbers);
    return OpenInHouseRoomsOf(session, order);
}
