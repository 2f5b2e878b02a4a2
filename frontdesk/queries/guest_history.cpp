/*
 * Looks up guests in lskr by exact name and stores category and habit marks on one of them.
 * Lookups return an opened table for display, while marking runs in its own transaction and
 * reports a vanished guest as a result.
 */
#include "frontdesk/queries/guest_history.h"

#include "common/db/unit_of_work.h"

namespace {

const QString kGuests = QStringLiteral("lskr");
const QString kCategory = QStringLiteral("类别");
const QString kHabit = QStringLiteral("习惯");

// Columns, filter and sort are set before open(), which reads with them.
Table openedInTableOrder(Table table, const Filter &filter, const QStringList &columns)
{
    table.setColumns(columns);
    table.setFilter(filter);
    table.setSort({{QStringLiteral("ID")}});
    table.open();
    return table;
}

} // namespace

Table GuestsNamed(DbSession &session, const QString &name)
{
    return openedInTableOrder(Table(session, kGuests), Filter::equals(QStringLiteral("姓名"), name),
                              kGuestFileColumns);
}

GuestMarkResult MarkGuest(DbSession &session, qint64 guestId, const QString &category, const QString &habit)
{
    UnitOfWork work(session);
    Table guest(session, kGuests);
    guest.setFilter(Filter::equals(QStringLiteral("ID"), guestId));
    guest.open();
    // Returning here leaves the unit of work uncommitted, with nothing edited.
    if (guest.isEmpty())
        return {false, GuestHistoryMessages::kGuestGone};
    guest.edit();
    guest.set(kCategory, category);
    guest.set(kHabit, habit);
    guest.post();
    work.commit();
    return {true, GuestHistoryMessages::kMarked};
}
