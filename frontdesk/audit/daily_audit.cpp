#include "frontdesk/audit/daily_audit.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/stored_date_time_sql.h"
#include "common/db/table.h"
#include "common/db/table_lock.h"
#include "common/db/unit_of_work.h"
#include "common/money/amount.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_values.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kHistory = QStringLiteral("rzjl");
const QString kSettled = QStringLiteral("tfzk");
const QString kRevenue = QStringLiteral("ywk");
const QString kCalendar = QStringLiteral("fjsyb");
const QString kCounts = QStringLiteral("yzytj");

// Bound values in one statement: SQLite builds may keep the old limit of
// 999; PostgreSQL takes 65,535.
qsizetype boundPerStatement(DbEngine engine)
{
    return engine == DbEngine::Sqlite ? 999 : 30000;
}

const Amount kHalfDay = Amount::fromUnits(Amount::kUnit / 2);
const Amount kFullDay = Amount::fromInt(1);

// An hour boundary of a date; 24 is the next midnight.
QDateTime boundary(const QDate &date, int hour)
{
    return TextFormats::naiveDateTime(date, QTime(0, 0)).addSecs(qint64(hour) * 3600);
}

struct AuditWindow {
    QDateTime dayStart;       // S
    QDateTime nextDayStart;   // S+
    QDateTime noon;           // N
    QDateTime evening;        // E
};

AuditWindow windowOf(const QDate &date, const BillingRules &rules)
{
    return {boundary(date, rules.earlyHour), boundary(date.addDays(1), rules.earlyHour),
            boundary(date, rules.noonHour), boundary(date, rules.lateHour)};
}

// Days a daily stay earns on the audit date; the first matching rule wins.
// The asymmetry at E is deliberate: a stay that began by S gets the full day
// at E, one that began later only after E.
Amount dailyFactor(const QDateTime &start, const QDateTime &end, const AuditWindow &w)
{
    if (start >= w.nextDayStart || end < w.dayStart)
        return {};
    if (start < w.dayStart && end <= w.noon)
        return {};
    if (start <= w.dayStart) {
        if (end <= w.noon)
            return kFullDay;
        return end < w.evening ? kHalfDay : kFullDay;
    }
    return end <= w.evening ? kHalfDay : kFullDay;
}

struct HistoryRow {
    qint64 id = 0;
    qint64 order = 0;
    QString room;
    std::optional<qint64> position;   // 打印位置
    QString guest;
    QString payment;
    QString startDate;
    QString startTime;
    QString billingMode;
    Amount price;
    QDateTime end;
};

struct SettledLine {
    qint64 id = 0;
    std::optional<qint64> position;   // 打印位置, copied from the stay's row
    QString startDate;
    QString startTime;
    Amount roomCharge;      // 房费
    QString quantityText;   // 系统计时
    Amount stayLength;      // 在住时间
    Amount goods;
    Amount damage;
    Amount phone;
};

using LineKey = QPair<qint64, QString>;

std::optional<qint64> positionOf(const QVariant &stored)
{
    return stored.isNull() ? std::nullopt : std::optional<qint64>(stored.toLongLong());
}

// Stays that can earn on the date or end on it: nothing that ended before
// its midnight can (open stays carry the 2049 mark). In table order.
std::vector<HistoryRow> candidateStays(DbSession &session, const QDate &date)
{
    const auto col = [](const QString &c) { return SqlColumn(kHistory, c); };
    // No ORDER BY: SQLite would then walk the whole history in ID order
    // instead of the end-time index; the few rows are sorted here.
    const QString end = col(QStringLiteral("退房时间"));
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11 FROM %12 WHERE %13 >= %14")
                            .arg(col(QStringLiteral("业务单编号")), col(QStringLiteral("所开房间号")),
                                 col(QStringLiteral("客人姓名")), col(QStringLiteral("付款方式")),
                                 col(QStringLiteral("开房日期")), col(QStringLiteral("开房时间")),
                                 col(QStringLiteral("计费方式")), col(QStringLiteral("开房价")),
                                 StoredDateTimeSql::selected(session.engine(), end), col(QStringLiteral("ID")),
                                 col(QStringLiteral("打印位置")), SqlTable(kHistory), end,
                                 StoredDateTimeSql::placeholder(session.engine()));
    QSqlQuery query =
        session.exec(sql, {StoredDateTimeSql::value(TextFormats::naiveDateTime(date, QTime(0, 0)))});
    std::vector<HistoryRow> rows;
    while (session.next(query)) {
        HistoryRow row;
        row.order = query.value(0).toLongLong();
        row.room = query.value(1).toString();
        row.guest = query.value(2).toString();
        row.payment = query.value(3).toString();
        row.startDate = query.value(4).toString();
        row.startTime = query.value(5).toString();
        row.billingMode = query.value(6).toString();
        row.price = Amount::fromVariant(query.value(7));
        row.end = SqlValue::fromDatabase(ColumnType::DateTime, query.value(8)).toDateTime();
        row.id = query.value(9).toLongLong();
        row.position = positionOf(query.value(10));
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const HistoryRow &a, const HistoryRow &b) { return a.id < b.id; });
    return rows;
}

// The settled lines of these stays' orders, by order and room, in ID order.
// Asked for by order number, so the order index serves it, not a scan.
QHash<LineKey, std::vector<SettledLine>> settledLines(DbSession &session, const std::vector<HistoryRow> &stays)
{
    QList<qint64> orders;
    for (const HistoryRow &stay : stays) {
        if (!orders.contains(stay.order))
            orders.append(stay.order);
    }
    const auto col = [](const QString &c) { return SqlColumn(kSettled, c); };
    const QString select =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12 FROM %13 WHERE %2 IN (%14)")
            .arg(col(QStringLiteral("ID")), col(QStringLiteral("业务单编号")), col(QStringLiteral("房间号")),
                 col(QStringLiteral("开房日期")), col(QStringLiteral("开房时间")), col(QStringLiteral("房费")),
                 col(QStringLiteral("系统计时")), col(QStringLiteral("在住时间")),
                 col(QStringLiteral("房间消费商品价")), col(QStringLiteral("房间设施损坏赔偿")),
                 col(QStringLiteral("电话费")), col(QStringLiteral("打印位置")), SqlTable(kSettled));
    std::vector<std::pair<LineKey, SettledLine>> found;
    const qsizetype perStatement = boundPerStatement(session.engine());
    for (qsizetype first = 0; first < orders.size(); first += perStatement) {
        const QList<qint64> batch = orders.mid(first, perStatement);
        QStringList marks;
        QVariantList values;
        for (qint64 order : batch) {
            marks << QStringLiteral("?");
            values << order;
        }
        QSqlQuery query = session.exec(select.arg(marks.join(QLatin1Char(','))), values);
        while (session.next(query)) {
            SettledLine line;
            line.id = query.value(0).toLongLong();
            line.startDate = query.value(3).toString();
            line.startTime = query.value(4).toString();
            line.roomCharge = Amount::fromVariant(query.value(5));
            line.quantityText = query.value(6).toString();
            line.stayLength = Amount::fromVariant(query.value(7));
            line.goods = Amount::fromVariant(query.value(8));
            line.damage = Amount::fromVariant(query.value(9));
            line.phone = Amount::fromVariant(query.value(10));
            line.position = positionOf(query.value(11));
            found.push_back({{query.value(1).toLongLong(), query.value(2).toString()}, line});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.second.id < b.second.id; });
    QHash<LineKey, std::vector<SettledLine>> lines;
    for (const auto &[key, line] : found)
        lines[key].push_back(line);
    return lines;
}

// The stay's settled line. A room settled more than once in one order (it
// was checked in again, or another of the order's stays moved into it) has
// several, maybe with one start: the line that carries the stay's print
// position, which is its own within the order. An earlier version copied
// one stay's position into a later stay's line: the first line holding a
// position is that position's stay's, a later one is matched as a line
// without a position. Such a line is matched by the stay's check-in date
// and time, and only a lone line may differ there, else one line's extras
// would be booked for two stays.
const SettledLine &settledLineOf(const HistoryRow &stay, const QHash<LineKey, std::vector<SettledLine>> &lines)
{
    const auto found = lines.constFind({stay.order, stay.room});
    if (found == lines.constEnd() || found->empty())
        throw StayDataError(QStringLiteral("业务单 %1 房间 %2 没有结账记录").arg(stay.order).arg(stay.room));
    // Whether each line is the first of the room to hold its position.
    std::vector<bool> holdsPosition(found->size());
    QSet<qint64> held;
    for (std::size_t i = 0; i < found->size(); ++i) {
        const std::optional<qint64> position = (*found)[i].position;
        holdsPosition[i] = position && !held.contains(*position);
        if (position)
            held.insert(*position);
    }
    for (std::size_t i = 0; i < found->size(); ++i) {
        if (holdsPosition[i] && (*found)[i].position == stay.position)
            return (*found)[i];
    }
    // A stay with a position is not a line's that holds another one.
    const auto mayBeIts = [&](std::size_t i) { return !stay.position || !holdsPosition[i]; };
    for (std::size_t i = found->size(); i-- > 0;) {
        const SettledLine &line = (*found)[i];
        if (mayBeIts(i) && line.startDate == stay.startDate && line.startTime == stay.startTime)
            return line;
    }
    if (found->size() > 1 || !mayBeIts(0))
        throw StayDataError(QStringLiteral("业务单 %1 房间 %2 没有开房时间为 %3 %4 的这次入住的结账记录")
                                .arg(stay.order)
                                .arg(stay.room, stay.startDate, stay.startTime));
    return found->front();
}

// 房费 ÷ 系统计时 to the cent (halves to even), times the day factor, not
// rounded again.
Amount dailyRevenue(const HistoryRow &stay, const SettledLine &line, Amount factor)
{
    if (line.stayLength <= Amount())
        return {};
    const auto quantity = Amount::parse(line.quantityText.trimmed());
    if (!quantity)
        throw StayDataError(QStringLiteral("业务单 %1 房间 %2 的系统计时无法识别: %3")
                                .arg(stay.order)
                                .arg(stay.room, line.quantityText));
    if (quantity->isZero())
        throw StayDataError(QStringLiteral("业务单 %1 房间 %2 的结账记录中系统计时为 0，无法算出每天的房费")
                                .arg(stay.order)
                                .arg(stay.room));
    const Amount perUnit = Amount::fromUnits(line.roomCharge.percentOf(*quantity) * (Amount::kUnit / 100));
    return perUnit.times(factor);
}

struct RevenueRow {
    const HistoryRow *stay = nullptr;
    QString endText;
    Amount room;
    Amount goods;
    Amount phone;
    Amount damage;
};

// Many rows to a statement, in their order (so their IDs and row locks
// follow it): a statement per row is a round trip each on PostgreSQL.
// `tail` follows the VALUES list. Values are in their stored form.
void insertRows(DbSession &session, const QString &table, const QStringList &columns,
                const std::vector<QVariantList> &rows, const QString &tail = {})
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << SqlColumn(table, column);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(SqlTable(table), quoted.join(QStringLiteral(", ")));
    const QString row = QStringLiteral("(%1)").arg(QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    const qsizetype perStatement = std::max<qsizetype>(1, boundPerStatement(session.engine()) / columns.size());
    const qsizetype total = qsizetype(rows.size());
    for (qsizetype first = 0; first < total; first += perStatement) {
        const qsizetype count = std::min(perStatement, total - first);
        QVariantList values;
        for (qsizetype i = first; i < first + count; ++i)
            values += rows[std::size_t(i)];
        session.exec(head + QStringList(count, row).join(QStringLiteral(", ")) + tail, values);
    }
}

QVariantList revenueValues(const RevenueRow &row, const QString &auditDate)
{
    // In the order of RevenueRowColumns().
    return {row.stay->order,
            row.stay->room,
            row.stay->guest,
            row.stay->startDate + QLatin1Char(' ') + row.stay->startTime,
            row.endText,
            row.stay->payment,
            row.room.toSqlText(),
            row.goods.toSqlText(),
            row.phone.toSqlText(),
            row.damage.toSqlText(),
            (row.room + row.goods + row.damage + row.phone).toSqlText(),
            auditDate};
}

// Whether a stored revenue row holds these values (as revenueValues() gives
// them): amounts compared as amounts, whatever form the engine keeps.
bool sameRevenueRow(const QSqlQuery &stored, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant read = stored.value(i + 1);   // after the ID
        // A null text is bound as NULL.
        const bool null = values[i].isNull() || (values[i].typeId() == QMetaType::QString && values[i].toString().isNull());
        if (read.isNull() != null)
            return false;
        if (null)
            continue;
        if (read.toString() == values[i].toString())
            continue;
        // SQLite may give an amount back as a number.
        const bool amount = i >= RevenueColumn::RoomFee && i <= RevenueColumn::Total;
        if (!amount || Amount::fromVariant(read) != Amount::fromVariant(values[i]))
            return false;
    }
    return true;
}

// Makes the date's revenue rows these, in this order. The rows already
// there that match from the first on are kept (a run again over an
// unchanged day writes nothing), the rest are deleted and written anew, so
// the rows read in ID order are what a first run writes.
void replaceRevenueRows(DbSession &session, const QString &auditDate, const std::vector<QVariantList> &rows)
{
    const QString dateColumn = SqlColumn(kRevenue, QStringLiteral("审核日期"));
    QStringList columns;
    for (const QString &column : RevenueRowColumns())
        columns << SqlColumn(kRevenue, column);
    QSqlQuery stored = session.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                                        .arg(SqlColumn(kRevenue, QStringLiteral("ID")),
                                             columns.join(QStringLiteral(", ")), SqlTable(kRevenue), dateColumn),
                                    {auditDate});
    std::size_t kept = 0;
    std::optional<qint64> firstChanged;
    while (session.next(stored)) {
        if (!firstChanged && kept < rows.size() && sameRevenueRow(stored, rows[kept]))
            ++kept;
        else if (!firstChanged)
            firstChanged = stored.value(0).toLongLong();
    }
    if (firstChanged) {
        session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 >= ?")
                         .arg(SqlTable(kRevenue), dateColumn, SqlColumn(kRevenue, QStringLiteral("ID"))),
                     {auditDate, *firstChanged});
    }
    insertRows(session, kRevenue, RevenueRowColumns(),
               std::vector<QVariantList>(rows.begin() + std::ptrdiff_t(kept), rows.end()));
}

// Sets the rooms' marks for the date, adding their month rows where need
// be. A mark is never cleared, so a room marked already is left alone, its
// row not even locked. The others in room order, so desks auditing other
// dates of the month take the calendar rows' locks in one order and never
// deadlock; two of them may add the same month row.
void markCalendar(DbSession &session, const QSet<QString> &rooms, const QDate &date)
{
    const QString month = TextFormats::monthKey(date);
    const QString day = QString::number(date.day());
    const QString roomColumn = SqlColumn(kCalendar, QStringLiteral("房间号"));
    const QString monthColumn = SqlColumn(kCalendar, QStringLiteral("年月"));
    const QString dayColumn = SqlColumn(kCalendar, day);
    QStringList unmarked(rooms.cbegin(), rooms.cend());
    std::sort(unmarked.begin(), unmarked.end());
    QSet<QString> marked;
    const qsizetype perStatement = boundPerStatement(session.engine()) - 1;
    for (qsizetype first = 0; first < unmarked.size(); first += perStatement) {
        const QStringList batch = unmarked.mid(first, perStatement);
        QVariantList values{month};
        for (const QString &room : batch)
            values << room;
        QSqlQuery query = session.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = 1 AND %1 IN (%5)")
                                           .arg(roomColumn, SqlTable(kCalendar), monthColumn, dayColumn,
                                                QStringList(batch.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                       values);
        while (session.next(query))
            marked.insert(query.value(0).toString());
    }
    std::vector<QVariantList> rows;
    for (const QString &room : std::as_const(unmarked)) {
        if (!marked.contains(room))
            rows.push_back({room, month, 1});
    }
    insertRows(session, kCalendar, {QStringLiteral("房间号"), QStringLiteral("年月"), day}, rows,
               QStringLiteral(" ON CONFLICT (%1, %2) DO UPDATE SET %3 = excluded.%3").arg(roomColumn, monthColumn, dayColumn));
}

} // namespace

const QStringList &RevenueRowColumns()
{
    static const QStringList columns{
        QStringLiteral("业务单编号"), QStringLiteral("房间号"), QStringLiteral("客人姓名"), QStringLiteral("入住时间"),
        QStringLiteral("退房时间"),   QStringLiteral("付款方式"), QStringLiteral("房费"),   QStringLiteral("商品费"),
        QStringLiteral("电话费"),     QStringLiteral("赔偿费"),   QStringLiteral("合计金额"), QStringLiteral("审核日期")};
    return columns;
}

DailyAuditResult RunDailyAudit(DbSession &session, const QDate &date, const QDate &today)
{
    UnitOfWork work(session);
    // Audits of one date wait for each other here, so the date ends with one
    // set of rows: by the date itself, since no row of any table need exist
    // for it.
    LockOrder(session).task(QStringLiteral("营业审核"), date.toJulianDay());

    const QString auditDate = TextFormats::shortDate(date);
    const BillingRules rules = LoadBillingRules(session);
    const AuditWindow window = windowOf(date, rules);
    const QDateTime openMark = *TextFormats::parseDateTime(TextFormats::kOpenStayMark);
    const std::vector<HistoryRow> candidates = candidateStays(session, date);

    // What each stay earns and whether it ends on the date, before any
    // settled line is read: an old date has years of later stays that need none.
    struct Audited {
        const HistoryRow *stay;
        Amount factor;
        bool open;
        bool endsToday;
    };
    std::vector<Audited> audited;
    std::vector<HistoryRow> needLines;
    for (const HistoryRow &stay : candidates) {
        const auto start = TextFormats::parseDateTime(stay.startDate, stay.startTime);
        if (!start)
            throw StayDataError(QStringLiteral("业务单 %1 房间 %2 的开房时间无法识别: %3 %4")
                                    .arg(stay.order)
                                    .arg(stay.room, stay.startDate, stay.startTime));
        if (!stay.end.isValid())
            throw StayDataError(
                QStringLiteral("业务单 %1 房间 %2 的退房时间无法识别").arg(stay.order).arg(stay.room));
        const bool open = stay.end == openMark;

        Amount factor;
        if (stay.billingMode == StayValue::kDaily) {
            factor = dailyFactor(*start, stay.end, window);
        } else if (stay.billingMode == StayValue::kHourly) {
            // Counted once, on the date whose (S, S+] holds its end.
            if (stay.end > window.dayStart && stay.end <= window.nextDayStart) {
                const RoomStay hourly{stay.startDate, stay.startTime, stay.billingMode, stay.price};
                factor = ComputeRoomCharge(hourly, stay.end, rules).quantity;
            }
        } else {
            // A billing the audit cannot rate earns nothing on any date, so
            // it books nothing, its extras included.
            continue;
        }
        const bool earns = factor > Amount();
        // An ended stay's extras belong to the calendar date of its end.
        const bool endsToday = !open && stay.end.date() == date;
        if (!earns && !endsToday)
            continue;
        audited.push_back({&stay, factor, open, endsToday});
        if (!open)
            needLines.push_back(stay);
    }
    const auto lines = settledLines(session, needLines);

    std::vector<QVariantList> revenueRows;
    DailyAuditResult result;
    QSet<QString> chargedRooms;
    for (const Audited &entry : audited) {
        const HistoryRow &stay = *entry.stay;
        const Amount factor = entry.factor;
        const bool open = entry.open;
        const bool endsToday = entry.endsToday;
        const bool earns = factor > Amount();
        RevenueRow row;
        row.stay = &stay;
        if (open) {
            row.endText = TextFormats::kOpenStayMark;
            row.room = stay.price.times(factor);
        } else {
            const SettledLine &line = settledLineOf(stay, lines);
            row.endText = TextFormats::dateTime(stay.end);
            if (earns) {
                row.room = stay.billingMode == StayValue::kHourly ? line.roomCharge
                                                                  : dailyRevenue(stay, line, factor);
            }
            if (endsToday) {
                row.goods = line.goods;
                row.phone = line.phone;
                row.damage = line.damage;
            }
            // A stay that earned nothing that day gets a row for its extras
            // only when it has any.
            if (!earns && row.goods.isZero() && row.phone.isZero() && row.damage.isZero())
                continue;
        }
        revenueRows.push_back(revenueValues(row, auditDate));
        if (earns)
            chargedRooms.insert(stay.room);
    }
    replaceRevenueRows(session, auditDate, revenueRows);
    result.revenueRows = int(revenueRows.size());
    result.chargedRooms = int(chargedRooms.size());
    markCalendar(session, chargedRooms, date);

    // The chart shows the month of today only.
    if (date.year() == today.year() && date.month() == today.month()) {
        session.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                         .arg(SqlTable(kCounts), SqlColumn(kCounts, QStringLiteral("占用房间数")),
                              SqlColumn(kCounts, QStringLiteral("日"))),
                     {result.chargedRooms, date.day()});
    }
    work.commit();
    return result;
}
