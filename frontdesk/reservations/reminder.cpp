/*
 * Lists the valid reservations that match a date test, each with its full set of room types.
 * ListReminder gets the test from passing as SQL text plus bound values, puts the text into an
 * EXISTS subquery and runs one joined SELECT. The joined rows, one per room type, are then folded
 * into one ReminderReservation per head, which relies on the sort by head ID. The column order of
 * the SELECT fixes the value positions read in the loop.
 */
#include "frontdesk/reservations/reminder.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/stored_date_time_sql.h"
#include "common/db/table.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

const QString kHead = QStringLiteral("ydk");
const QString kTypes = QStringLiteral("ydfxk");
const QString kValid = QStringLiteral("是");

// A column of the head (h), a listed room type (t) or the tested one (p).
QString head(const QString &column) { return QStringLiteral("h.") + SqlColumn(kHead, column); }
QString listed(const QString &column) { return QStringLiteral("t.") + SqlColumn(kTypes, column); }
QString tested(DbEngine engine, const QString &column)
{
    return StoredDateTimeSql::column(engine, QStringLiteral("p.") + SqlColumn(kTypes, column));
}

struct Test {
    QString sql;
    QVariantList values;
};

// The values stand in the order of the placeholders in the text, since they are bound by position.
// With now at 10 May 14:30, Expired binds 10 May 00:00:00 and 10 May 14:30, Today binds 10 May
// 00:00:00 and 23:59:59, and Tomorrow binds the same two times of 11 May.
Test passing(DbEngine engine, ReminderKind kind, const QDateTime &now)
{
    const QString arrival = tested(engine, QStringLiteral("预计入住时间"));
    const QString value = StoredDateTimeSql::placeholder(engine);
    const QDate today = now.date();
    if (kind == ReminderKind::Expired) {
        const QString departure = tested(engine, QStringLiteral("预计退房时间"));
        return {QStringLiteral("%1 <= %3 AND %2 <= %3").arg(arrival, departure, value),
                {StoredDateTimeSql::value(TextFormats::naiveDateTime(today, QTime(0, 0))),
                 StoredDateTimeSql::value(now)}};
    }
    const QDate day = kind == ReminderKind::Today ? today : today.addDays(1);
    return {QStringLiteral("%1 >= %2 AND %1 <= %2").arg(arrival, value),
            {StoredDateTimeSql::value(TextFormats::naiveDateTime(day, QTime(0, 0))),
             StoredDateTimeSql::value(TextFormats::naiveDateTime(day, QTime(23, 59, 59)))}};
}

QDateTime dateTimeOf(const QVariant &stored)
{
    return SqlValue::fromDatabase(ColumnType::DateTime, stored).toDateTime();
}

} // namespace

std::vector<ReminderReservation> ListReminder(DbSession &session, ReminderKind kind, const QDateTime &now)
{
    const DbEngine engine = session.engine();
    // The test runs on its own alias p inside EXISTS, so one passing room type is enough to keep
    // the head, while the join on t still returns the others too.
    const Test test = passing(engine, kind, now);
    const QString number = QStringLiteral("预订单号");
    // The head's ID first: its rows come together, one reservation each.
    QStringList columns{head(QStringLiteral("ID"))};
    for (const char *c : {"预订单号", "预订人姓名", "联系电话", "地址", "备注", "登记操作员", "预订登记时间"})
        columns << head(QString::fromUtf8(c));
    for (const char *c : {"ID", "房型", "数量", "单价", "预计入住时间", "预计退房时间"})
        columns << listed(QString::fromUtf8(c));
    // One statement: the heads and their room types come from one snapshot.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 h JOIN %3 t ON %4 = %5 WHERE %6 = ? AND EXISTS "
                       "(SELECT 1 FROM %3 p WHERE p.%7 = %5 AND %8) ORDER BY %9, %10")
            .arg(columns.join(QStringLiteral(", ")), SqlTable(kHead), SqlTable(kTypes), listed(number),
                 head(number), head(QStringLiteral("预订有效否")), SqlColumn(kTypes, number), test.sql,
                 head(QStringLiteral("ID")), listed(QStringLiteral("ID")));

    std::vector<ReminderReservation> out;
    qint64 lastHead = 0;
    // kValid goes first because its placeholder stands before the EXISTS test in the text.
    QSqlQuery q = session.exec(sql, QVariantList{kValid} + test.values);
    while (session.next(q)) {
        const qint64 headId = q.value(0).toLongLong();
        // A changed head ID starts the next reservation. The out.empty() check lets the first row
        // start one even if its ID equals the initial 0.
        if (out.empty() || headId != lastHead) {
            lastHead = headId;
            ReminderReservation listedHead;
            Reservation &r = listedHead.head;
            r.number = q.value(1).toLongLong();
            r.name = q.value(2).toString();
            r.phone = q.value(3).toString();
            r.address = q.value(4).toString();
            r.remark = q.value(5).toString();
            r.registeredBy = q.value(6).toString();
            r.registered = dateTimeOf(q.value(7));
            out.push_back(std::move(listedHead));
        }
        ReservedRoomType t;
        t.id = q.value(8).toLongLong();
        // The join made both numbers equal, so the head's is reused instead of selecting the
        // column twice.
        t.number = out.back().head.number;
        t.roomType = q.value(9).toString();
        t.count = q.value(10).toInt();
        t.price = Amount::fromVariant(q.value(11));
        t.arrival = dateTimeOf(q.value(12));
        t.departure = dateTimeOf(q.value(13));
        out.back().roomTypes.push_back(std::move(t));
    }
    return out;
}
