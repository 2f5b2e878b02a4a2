/*
 * Reads guests and their stays as opened tables, and writes the category and habit marks back to
 * one guest row. Both readers go through one helper that sets the columns, the filter and the ID
 * order before the table is opened. Marking is separate: it finds its row by ID and edits it
 * inside a unit of work.
 */
#include "frontdesk/backoffice/guest_history.h"

#include "common/db/unit_of_work.h"

namespace {

const QString kGuests = QStringLiteral("lskr");
const QString kCategory = QStringLiteral("类别");
const QString kHabit = QStringLiteral("习惯");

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
                              {QStringLiteral("姓名"), QStringLiteral("证件号码"), QStringLiteral("性别"),
                               QStringLiteral("籍贯"), QStringLiteral("地址"), kCategory, kHabit});
}

Table StaysOfGuest(DbSession &session, const QString &name, const QString &idNumber)
{
    // Stays are tied to a guest by name and document number together, not by the ID of the guest
    // row. Guests who share a name are told apart by the number.
    return openedInTableOrder(
        Table(session, QStringLiteral("rzjl")),
        Filter::equals(QStringLiteral("客人姓名"), name).andEquals(QStringLiteral("证件号码"), idNumber),
        {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"), QStringLiteral("客人姓名"),
         QStringLiteral("房间类型"), QStringLiteral("开房价"), QStringLiteral("计费方式"),
         QStringLiteral("开房日期"), QStringLiteral("开房时间"), QStringLiteral("付款方式"),
         QStringLiteral("签单单位"), QStringLiteral("开户银行"), QStringLiteral("信用卡号"),
         QStringLiteral("支票账号"), QStringLiteral("预收款"), QStringLiteral("开房操作员"),
         QStringLiteral("开房备注")});
}

GuestMarkResult MarkGuest(DbSession &session, qint64 guestId, const QString &category, const QString &habit)
{
    UnitOfWork work(session);
    Table guest(session, kGuests);
    guest.setFilter(Filter::equals(QStringLiteral("ID"), guestId));
    guest.open();
    // The row may have been deleted since the caller listed it. This return comes before any edit
    // and does not reach the commit.
    if (guest.isEmpty())
        return {false, GuestHistoryMessages::kGuestGone};
    guest.edit();
    guest.set(kCategory, category);
    guest.set(kHabit, habit);
    guest.post();
    work.commit();
    return {true, GuestHistoryMessages::kMarked};
}
