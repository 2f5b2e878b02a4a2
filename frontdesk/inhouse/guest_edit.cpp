/*
 * Loads the guest data of an in-house order and writes it back to the tables that repeat it: the
 * order row, its in-house rooms and its history rows. The guest columns go to all of these rows,
 * the remark just to one room and that room's open history row. Callers find that room with
 * InHouseRemarkRoom and pass it to EditInHouseGuest, which checks again under its locks that it
 * belongs to the order. The edit is a single transaction, so an error on the way leaves it
 * uncommitted.
 */
#include "frontdesk/inhouse/guest_edit.h"

#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/inhouse/in_house_orders.h"
#include "frontdesk/stay/stay_records.h"

#include <QStringList>
#include <memory>

namespace {

const QString kRemark = QStringLiteral("开房备注");
const QString kRoom = QStringLiteral("所开房间号");

// The columns every table of the stay repeats; the remark is written apart.
void SetGuestColumns(Table &table, const InHouseGuest &guest)
{
    table.set(QStringLiteral("客人姓名"), guest.name);
    table.set(QStringLiteral("国籍"), guest.origin);
    table.set(QStringLiteral("性质"), guest.kind);
    table.set(QStringLiteral("性别"), guest.sex);
    table.set(QStringLiteral("证件类型"), guest.idType);
    table.set(QStringLiteral("证件号码"), guest.idNumber);
    table.set(QStringLiteral("地址"), guest.address);
}

// Replaces an empty text by one space and leaves other text alone, existing spaces included.
QString OrBlank(const QString &text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

} // namespace

// Prefers the given room while it still belongs to the order, else takes the order's first
// in-house room. The result is empty when the order has no in-house room.
QString InHouseRemarkRoom(DbSession &session, qint64 order, const QString &room)
{
    const auto rooms = OpenInHouseRoomsOf(session, order);
    if (!room.isEmpty() && rooms->locate(kRoom, room))
        return room;
    return rooms->first() ? rooms->text(kRoom) : QString();
}

std::optional<InHouseGuest> LoadInHouseGuest(DbSession &session, qint64 order, const QString &room, bool defaults)
{
    Table orders(session, QStringLiteral("zzkrk"));
    orders.setFilter(Filter::equals(QStringLiteral("业务单编号"), order));
    orders.open();
    if (!orders.first())
        return std::nullopt;
    InHouseGuest guest;
    guest.name = orders.text(QStringLiteral("客人姓名"));
    guest.origin = orders.text(QStringLiteral("国籍"));
    guest.kind = orders.text(QStringLiteral("性质"));
    // Only 男 is kept as it is; another value, an empty one included, loads as 女 and is stored so
    // at the next edit.
    guest.sex = orders.text(QStringLiteral("性别")) == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女");
    guest.idType = orders.text(QStringLiteral("证件类型"));
    guest.idNumber = orders.text(QStringLiteral("证件号码"));
    guest.address = orders.text(QStringLiteral("地址"));

    const QString remarkRoom = InHouseRemarkRoom(session, order, room);
    if (!remarkRoom.isEmpty()) {
        const auto rooms = OpenInHouseRoomsOf(session, order);
        // The rooms were opened anew, so the one found a moment ago may have left meanwhile; the
        // remark then stays empty.
        if (rooms->locate(kRoom, remarkRoom))
            guest.remark = rooms->text(kRemark);
    }
    // These defaults change just the loaded copy; the tables keep their empty values until an edit
    // is saved.
    if (defaults) {
        if (guest.kind.isEmpty())
            guest.kind = QStringLiteral("散客");
        guest.address = OrBlank(guest.address);
        guest.remark = OrBlank(guest.remark);
    }
    return guest;
}

void EditInHouseGuest(DbSession &session, qint64 order, const InHouseGuest &guest, const QString &remarkRoom)
{
    // Checked before the transaction starts, so a blank name, spaces alone included, takes no
    // locks.
    if (guest.name.trimmed().isEmpty())
        throw DbError(QStringLiteral("业务单 %1 的客人姓名为空").arg(order));

    UnitOfWork work(session);
    LockOrder locks(session);
    locks.orders({order});

    Table orders(session, QStringLiteral("zzkrk"));
    orders.setFilter(Filter::equals(QStringLiteral("业务单编号"), order));
    orders.open();
    if (!orders.first())
        throw DbError(QStringLiteral("业务单 %1 不在住").arg(order));

    // Locks go from the order to its rooms to its history, the sequence AddRoomsToOrder also
    // follows for these tables. Reversing it could leave two desks waiting for each other.
    const auto rooms = LockInHouseRoomsOf(session, locks, order);
    locks.history({order});

    // The remark belongs to one room: other rooms keep theirs (a room
    // change marks its new room's remark).
    if (!remarkRoom.isEmpty() && !rooms->locate(kRoom, remarkRoom))
        throw DbError(QStringLiteral("房间 %1 不是业务单 %2 的在住房间").arg(remarkRoom, QString::number(order)));
    for (bool more = rooms->first(); more; more = rooms->next()) {
        rooms->edit();
        SetGuestColumns(*rooms, guest);
        // With an empty `remarkRoom` the guest columns are still written, but the remark step for
        // the history below is skipped.
        if (rooms->text(kRoom) == remarkRoom)
            rooms->set(kRemark, guest.remark);
        rooms->post();
    }

    // Every stay of the order, the rooms already checked out included.
    Table history(session, QStringLiteral("rzjl"));
    history.setFilter(Filter::equals(QStringLiteral("业务单编号"), order));
    history.setSort({{QStringLiteral("ID"), true}});
    history.open();
    for (bool more = history.first(); more; more = history.next()) {
        history.edit();
        SetGuestColumns(history, guest);
        history.post();
    }
    if (!remarkRoom.isEmpty()) {
        // The loop above has run past the last row, and OpenStayFilterOf reads the current one, so
        // the cursor must return to the remark's room first.
        rooms->locate(kRoom, remarkRoom);   // found above
        Table open(session, QStringLiteral("rzjl"));
        open.setFilter(OpenStayFilterOf(*rooms));
        open.open();
        if (!open.first())
            throw DbError(QStringLiteral("房间 %1 没有未结的入住记录").arg(remarkRoom));
        open.edit();
        open.set(kRemark, guest.remark);
        open.post();
    }

    // Still on the row found by first() at the start, which the order lock has covered since then.
    orders.edit();
    SetGuestColumns(orders, guest);
    orders.post();

    work.commit();
}
