/*
 * Builds the synthetic hotel data the benchmarks run on. Each filling function opens one
 * UnitOfWork, writes its rows and commits at the end. Small tables go through Inserter a row at a
 * time, long histories through BatchInserter, and the large ledger and login log through one
 * INSERT ... SELECT in the engine's own dialect. Values come from loop counters or from dayDraw,
 * not from a random source or the clock, so the same arguments give the same rows. Where day keys
 * are needed they are written after the last flush and before the commit; on PostgreSQL the big
 * fills end with ANALYZE.
 */
#include "bench/bench_fixture.h"

#include "common/db/day_keys.h"
#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"
#include "common/money/amount.h"
#include "common/text/text_formats.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/stay/stay_values.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// A whole number of fen as the SQL text of an amount.
QString cents(qint64 fen) { return Amount::fromUnits(fen * 100).toSqlText(); }

// Bulk rows through one prepared statement per table: the fixture is not
// what is measured, only its size.
class Inserter {
public:
    // Builds and prepares the statement once, so a wrong table or column name can surface here as
    // a DbError before a row is written. The placeholders are positional, so add() must get its
    // values in the order of `columns`.
    Inserter(DbSession &session, const QString &table, const QStringList &columns)
        : query_(session.database())
    {
        QStringList quoted;
        QStringList marks;
        for (const QString &c : columns) {
            quoted << SqlColumn(table, c);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(SqlTable(table), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!query_.prepare(sql))
            throw DbError(QStringLiteral("bench fixture: %1: %2").arg(sql, query_.lastError().text()));
    }
    void add(const QVariantList &values)
    {
        // Binding goes by position alone: `values` must hold exactly one value per column, since
        // nothing here compares the counts.
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values[i]);
        if (!query_.exec())
            throw DbError(QStringLiteral("bench fixture: %1").arg(query_.lastError().text()));
    }

private:
    QSqlQuery query_;
};

// Counts up from "100000" for room 0, so the numbers keep six digits up to index 899,999. The
// fixtures share this function, which gives the same index the same room number in each table.
QString roomNumber(int i) { return QString::number(100000 + i); }

// Many rows per INSERT: a round trip per row would make building years of
// history on PostgreSQL take minutes. The engine's parameter limit bounds a
// batch (SQLite builds may keep the old limit of 999).
class BatchInserter {
public:
    // The batch size is the parameter limit divided by the columns, rounded down, and at least one
    // row. With the 14 columns of rzjl, SQLite gets 999 / 14 = 71 rows (994 parameters) and
    // PostgreSQL 30000 / 14 = 2142. The full-size statement is prepared once here and reused.
    BatchInserter(DbSession &session, const QString &table, const QStringList &columns)
        : session_(session), table_(table), columns_(columns),
          batchRows_(qMax(1, int((session.engine() == DbEngine::Sqlite ? 999 : 30000) / columns.size()))),
          full_(session.database())
    {
        prepare(full_, batchRows_);
    }
    // Appends the row's values to one flat list and sends the list when it holds exactly a full
    // batch. The test is for equality, so a row with more or fewer values than columns would step
    // over it.
    void add(const QVariantList &values)
    {
        pending_ += values;
        if (pending_.size() == batchRows_ * columns_.size())
            flush();
    }
    // Sends what is pending. Callers must call it once after their last add(): there is no
    // destructor that does it, so a last partial batch would otherwise never reach the table.
    void flush()
    {
        if (pending_.isEmpty())
            return;
        QSqlQuery rest(session_.database());
        // A full batch reuses the prepared statement; a shorter one needs its own, as the number
        // of row groups is part of the SQL. With 12 columns on SQLite a batch is 83 rows, so 200
        // rows go out as 83, 83 and a final 34 through `rest`.
        QSqlQuery &q = pending_.size() == batchRows_ * columns_.size() ? full_ : rest;
        if (&q == &rest)
            prepare(rest, int(pending_.size() / columns_.size()));
        for (int i = 0; i < pending_.size(); ++i)
            q.bindValue(i, pending_[i]);
        if (!q.exec())
            throw DbError(QStringLiteral("bench fixture: %1: %2").arg(table_, q.lastError().text()));
        // Cleared only once the insert has succeeded, so that the next row starts a new batch.
        pending_.clear();
    }

private:
    // Repeats the group "(?, ?, ...)" once per row. The placeholders then run row by row and
    // column by column, the same order in which add() lays the values out in pending_.
    void prepare(QSqlQuery &q, int rows)
    {
        QStringList quoted;
        for (const QString &c : columns_)
            quoted << SqlColumn(table_, c);
        const QString row = QStringLiteral("(%1)").arg(QStringList(columns_.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(SqlTable(table_), quoted.join(QStringLiteral(", ")),
                                     QStringList(rows, row).join(QStringLiteral(", ")));
        if (!q.prepare(sql))
            throw DbError(QStringLiteral("bench fixture: %1: %2").arg(table_, q.lastError().text()));
    }

    // Held by reference, so the session must outlive the inserter.
    DbSession &session_;
    QString table_;
    QStringList columns_;
    // Rows in a full batch. It is declared before full_ and pending_ and set before the
    // constructor body, which needs it to prepare full_.
    int batchRows_;
    QSqlQuery full_;
    // Values of the rows not yet sent, flat, with columns_.size() entries to a row.
    QVariantList pending_;
};

// Rows written past the table layer get their day keys as an upgraded
// working directory's do. The fixtures write query marks of 0, as a log
// queried before holds them.
void writeDayKeys(DbSession &session, const QString &table)
{
    // Call this after the batch inserters are flushed, since rows still waiting in memory are not
    // in the table yet, and before the commit, so that rows and keys become visible together.
    const TableDef &def = RequireServerTable(table);
    for (const DayKeyDef &key : def.dayKeys)
        FillDayKeys(session, def, key);
}

// A room's day, drawn from the room and the date only.
quint32 dayDraw(int room, const QDate &day)
{
    // The room fills the upper 32 bits and the Julian day the lower ones, so different pairs start
    // from different values. The steps below then scatter neighbouring rooms and days. The
    // arithmetic is unsigned 64-bit, where overflow wraps by definition, so the result is the same
    // on every platform.
    quint64 x = (quint64(room) << 32) ^ quint64(day.toJulianDay());
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return quint32(x ^ (x >> 31));
}

} // namespace

// Numbers run on from `firstNumber`: 900000 with a count of 3 gives 900000, 900001 and 900002.
// Choose a range clear of the board's rooms, which start at 100000. Here 客房代码 holds the room
// number itself, while the board's rooms hold their index there. A count of 0 returns an empty
// list.
QStringList AddBenchCleanRooms(DbSession &session, int count, int firstNumber)
{
    UnitOfWork work(session);
    Inserter rooms(session, QStringLiteral("kfztk"),
                   {QStringLiteral("客房号"), QStringLiteral("房间类型"), QStringLiteral("房间单价"), QStringLiteral("钟点房价"),
                    QStringLiteral("客房状态"), QStringLiteral("客房代码"), QStringLiteral("长途开通"), QStringLiteral("费用不足")});
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        const QString room = QString::number(firstNumber + i);
        rooms.add({room, QStringLiteral("标准间"), QStringLiteral("200.00"), QStringLiteral("40.00"), RoomState::kClean,
                   room, StayValue::kYes, StayValue::kNo});
        numbers << room;
    }
    work.commit();
    return numbers;
}

// Has to agree with the dates written by FillBenchHotel, whose stays start between 1 and 15
// December 2026 and whose calendar has a row for this month.
QString BenchMonth() { return QStringLiteral("2026-12"); }

// Writes rooms, orders with their stays, reservations, calendar and ledger in one transaction. The
// stays rely on the rooms before them: the first two thirds of the room indexes are marked
// occupied, and the stays with the same indexes are put into them.
void FillBenchHotel(DbSession &session, const BenchSize &size)
{
    // With 300 rooms this is 1000 stays, 200 of them in board rooms and 800 in annex rooms.
    const int stays = size.stays();
    // Two thirds of the board's rooms are occupied; the other in-house stays
    // sit in rooms beyond the board's (annex numbers), so the stay count can
    // keep the proportion to the rooms.
    const int occupiedOnBoard = size.rooms * 2 / 3;
    UnitOfWork work(session);

    Inserter rooms(session, QStringLiteral("kfztk"),
                   {QStringLiteral("客房号"), QStringLiteral("房间类型"), QStringLiteral("房间单价"), QStringLiteral("钟点房价"),
                    QStringLiteral("客房状态"), QStringLiteral("客房代码"), QStringLiteral("长途开通"), QStringLiteral("费用不足")});
    // Cycled by room index for the rooms that are not occupied. Clean stands twice, so of the 100
    // free rooms among 300, 50 are clean, 25 are being cleaned and 25 are under repair.
    const QString others[] = {RoomState::kClean, RoomState::kBeingCleaned, RoomState::kClean, RoomState::kRepair};
    for (int i = 0; i < size.rooms; ++i) {
        const QString state = i < occupiedOnBoard ? RoomState::kOccupied : others[i % 4];
        rooms.add({roomNumber(i), i % 3 ? QStringLiteral("标准间") : QStringLiteral("单人间"),
                   QStringLiteral("%1.00").arg(180 + (i % 5) * 20), QStringLiteral("40.00"), state,
                   QString::number(i), StayValue::kNo, StayValue::kNo});
    }

    // Orders of one or two rooms: stay i belongs to order 20000 + i*2/3.
    const QStringList guestColumns = {QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("证件类型"),
                                      QStringLiteral("证件号码"), QStringLiteral("地址"), QStringLiteral("付款方式"),
                                      QStringLiteral("预收款"), QStringLiteral("性质"), QStringLiteral("开房日期"),
                                      QStringLiteral("开房时间")};
    Inserter orders(session, QStringLiteral("zzkrk"),
                    guestColumns + QStringList{QStringLiteral("当前房费"), QStringLiteral("剩余款"), QStringLiteral("费用不足")});
    Inserter stayRows(session, QStringLiteral("krrzk"),
                      guestColumns + QStringList{QStringLiteral("所开房间号"), QStringLiteral("房间类型"), QStringLiteral("开房价"),
                                                 QStringLiteral("计费方式"), QStringLiteral("预住时间"), QStringLiteral("开房备注"),
                                                 QStringLiteral("开房操作员"), QStringLiteral("费用不足")});
    qint64 lastOrder = -1;
    for (int i = 0; i < stays; ++i) {
        // Three stays share two orders: stays 0 and 1 get 20000, stay 2 gets 20001, stays 3 and 4
        // get 20002. The multiplication comes before the division, which would otherwise round
        // each group of three to one value.
        const qint64 order = 20000 + qint64(i) * 2 / 3;
        const QString guest = QStringLiteral("客人%1").arg(order);
        const QString payment = i % 5 == 4 ? QStringLiteral("签单") : StayValue::kCash;
        // Prepayments from short to ample, so some orders run short as days pass.
        const QString prepaid = QStringLiteral("%1.00").arg(200 + (order % 10) * 300);
        // Day and hour are written without a leading zero and minutes with one: stay 65 starts on
        // "2026-12-6" at "13:05:00".
        const QString startDate = QStringLiteral("2026-12-%1").arg(1 + i % 15);
        const QString startTime = QStringLiteral("%1:%2:00").arg(8 + i % 12).arg(i % 60, 2, 10, QLatin1Char('0'));
        const QVariantList guestValues = {order, guest, StayValue::kResidentId, QStringLiteral("4401%1").arg(order, 14, 10, QLatin1Char('0')),
                                          QStringLiteral("某省某市某路%1号").arg(i), payment, prepaid,
                                          QStringLiteral("散客"), startDate, startTime};
        // Order numbers never fall as i grows, so comparing with the last one is enough to write a
        // single zzkrk row per order. That row takes its guest values from the order's first stay.
        if (order != lastOrder) {
            orders.add(guestValues + QVariantList{QStringLiteral("0.00"), prepaid, StayValue::kNo});
            lastOrder = order;
        }
        // Stays below occupiedOnBoard use the number of the room marked occupied above; stay 200
        // of the default size becomes annex room "A000200", which has no row in kfztk.
        const QString room = i < occupiedOnBoard ? roomNumber(i) : QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'));
        // One stay in ten is hourly. Such an index also satisfies i % 5 == 4, so the hourly stays
        // are all paid by 签单.
        const bool hourly = i % 10 == 9;
        stayRows.add(guestValues + QVariantList{room, QStringLiteral("标准间"), hourly ? QStringLiteral("40.00") : QStringLiteral("200.00"),
                                                hourly ? StayValue::kHourly : StayValue::kDaily, 2, QString(),
                                                QStringLiteral("前台一"), StayValue::kNo});
    }

    // A tenth as many valid reservations as rooms, two room types each.
    Inserter heads(session, QStringLiteral("ydk"),
                   {QStringLiteral("预订单号"), QStringLiteral("预订人姓名"), QStringLiteral("联系电话"), QStringLiteral("地址"),
                    QStringLiteral("预订登记时间"), QStringLiteral("登记操作员"), QStringLiteral("预订有效否")});
    Inserter types(session, QStringLiteral("ydfxk"),
                   {QStringLiteral("预订单号"), QStringLiteral("房型"), QStringLiteral("数量"), QStringLiteral("单价"),
                    QStringLiteral("预计入住时间"), QStringLiteral("预计退房时间")});
    // There is at least one reservation even below ten rooms. Every fourth is marked as not valid:
    // 300 rooms give 30 reservations, 23 of them valid, with 60 room type rows.
    for (int r = 0; r < qMax(1, size.rooms / 10); ++r) {
        heads.add({r + 1, QStringLiteral("订客%1").arg(r), QStringLiteral("1380000%1").arg(r, 4, 10, QLatin1Char('0')),
                   QStringLiteral("某路"), QStringLiteral("2026-12-10 10:00:00"), QStringLiteral("前台一"),
                   r % 4 == 3 ? StayValue::kNo : StayValue::kYes});
        for (const QString &type : {QStringLiteral("标准间"), QStringLiteral("单人间")})
            types.add({r + 1, type, 1 + r % 3, QStringLiteral("200.00"), QStringLiteral("2026-12-20 12:00:00"),
                       QStringLiteral("2026-12-22 12:00:00")});
    }

    // Twelve months of the usage calendar, one row per room and month.
    QStringList calendarColumns = {QStringLiteral("房间号"), QStringLiteral("年月")};
    // The day columns are named "1" to "31", and the values below must follow the same order after
    // room and month.
    for (int day = 1; day <= 31; ++day)
        calendarColumns << QString::number(day);
    Inserter calendar(session, QStringLiteral("fjsyb"), calendarColumns);
    for (int month = 1; month <= 12; ++month) {
        for (int i = 0; i < size.rooms; ++i) {
            QVariantList values = {roomNumber(i), QStringLiteral("2026-%1").arg(month)};
            // All 31 columns are filled in shorter months too. Every third day is marked, shifted
            // by the room index, so room 0 is marked on days 3, 6 and so on to 30, and room 1 on
            // days 2, 5 and so on to 29.
            for (int day = 1; day <= 31; ++day)
                values << ((i + day) % 3 == 0 ? 1 : 0);
            calendar.add(values);
        }
    }

    // The ledger: one running balance, set-based so a million rows take seconds.
    const QString ledger = SqlTable(QStringLiteral("dqxjk"));
    const QString columns = QStringList{SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("类别")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("原现金数")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("收支现金数")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("当前现金")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("日期")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("时间")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("操作员")),
                                        SqlColumn(QStringLiteral("dqxjk"), QStringLiteral("业务单编号"))}
                                .join(QStringLiteral(", "));
    // Row n moves the balance from n - 1 to n, so each row starts from the balance the row before
    // it left: row 501 reads 500, 1, 501 and belongs to order 20001. Keep the space after the
    // percent sign, because QString::arg would read "%500" as a place marker.
    const QString select = QStringLiteral("'续费收款', n - 1, 1, n, '2026-12-1', '9:00:00', '前台一', 20000 + n % 500");
    if (session.engine() == DbEngine::Postgres) {
        session.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM generate_series(1, %4) AS g(n)")
                         .arg(ledger, columns, select)
                         .arg(size.ledgerRows()));
    } else {
        // The recursion counts to the row number that generate_series gives on PostgreSQL. The
        // three-argument arg() fills %1 to %3 in one pass, so inserted text is not searched again
        // for them; the second call then fills %4.
        session.exec(QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %4) "
                                    "INSERT INTO %1 (%2) SELECT %3 FROM g")
                         .arg(ledger, columns, select)
                         .arg(size.ledgerRows()));
    }
    work.commit();
    // ANALYZE refreshes the planner's statistics after the bulk load, so that measured queries are
    // planned for the tables' real size.
    if (session.engine() == DbEngine::Postgres)
        session.exec(QStringLiteral("ANALYZE"));
}

// An inner SELECT supplies n and the day text d in the engine's dialect, and the shared `rest`
// turns them into a row. `rows` must be at least 1, since it is a divisor and the recursive form
// starts with one row in any case.
void FillBenchLoginLog(DbSession &session, int rows)
{
    const QString log = SqlTable(QStringLiteral("dljl"));
    const QString columns = QStringList{SqlColumn(QStringLiteral("dljl"), QStringLiteral("登录日期")),
                                        SqlColumn(QStringLiteral("dljl"), QStringLiteral("登录时间")),
                                        SqlColumn(QStringLiteral("dljl"), QStringLiteral("登录名")),
                                        SqlColumn(QStringLiteral("dljl"), QStringLiteral("查询标志"))}
                                .join(QStringLiteral(", "));
    // The rest of a row once its day text `d` is known; n counts from 0.
    // Times run through every second of the day ("9:05:07"), as a real log's do.
    const QString seconds = QStringLiteral("(n * 7919 % 86400)");
    // Integer division splits the second of the day: n = 1 gives 7919, which becomes "2:11:59".
    // The hour stays unpadded; minutes and seconds get two digits, by lpad on PostgreSQL and by
    // the last two characters of '0' || x on SQLite. As 7919 shares no factor with 86400, the
    // times repeat only after 86400 rows.
    const QString time = session.engine() == DbEngine::Postgres
        ? QStringLiteral("CAST(%1 / 3600 AS TEXT) || ':' || lpad(CAST(%1 / 60 % 60 AS TEXT), 2, '0') || ':' "
                         "|| lpad(CAST(%1 % 60 AS TEXT), 2, '0')").arg(seconds)
        : QStringLiteral("CAST(%1 / 3600 AS TEXT) || ':' || substr('0' || (%1 / 60 % 60), -2) || ':' "
                         "|| substr('0' || (%1 % 60), -2)").arg(seconds);
    // The blank date falls on n = 9999, 19999 and so on, so a log of fewer than 10,000 rows has
    // none. The names cycle from 前台0 to 前台7.
    const QString rest = QStringLiteral("CASE WHEN n % 10000 = 9999 THEN ' ' ELSE d END, %1, '前台' || CAST(n % 8 AS TEXT), 0")
                             .arg(time);
    UnitOfWork work(session);
    if (session.engine() == DbEngine::Postgres) {
        // Of 1000 rows, n = 500 falls 182 days after 1 January, which is "2026-7-2". The BIGINT
        // start makes n 64-bit; as a 32-bit integer, n * 7919 would overflow past about 271,000
        // rows. The day offset is cast back because PostgreSQL adds an INTEGER to a DATE.
        session.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (SELECT n, to_char(DATE '2026-01-01' + "
                                    "CAST(n * 365 / %4 AS INTEGER), 'YYYY-FMMM-FMDD') AS d "
                                    "FROM generate_series(CAST(0 AS BIGINT), %4 - 1) AS g(n)) AS s")
                         .arg(log, columns, rest)
                         .arg(rows));
    } else {
        // strftime pads month and day; the casts drop the zeros.
        session.exec(QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM g WHERE n < %4 - 1) "
                                    "INSERT INTO %1 (%2) SELECT %3 FROM (SELECT n, "
                                    "CAST(strftime('%Y', x) AS INTEGER) || '-' || CAST(strftime('%m', x) AS INTEGER) "
                                    "|| '-' || CAST(strftime('%d', x) AS INTEGER) AS d FROM (SELECT n, "
                                    "date('2026-01-01', '+' || (n * 365 / %4) || ' days') AS x FROM g))")
                         .arg(log, columns, rest)
                         .arg(rows));
    }
    writeDayKeys(session, QStringLiteral("dljl"));
    work.commit();
    if (session.engine() == DbEngine::Postgres)
        session.exec(QStringLiteral("ANALYZE %1").arg(log));
}

QDate BenchAuditToday() { return QDate(2026, 12, 18); }

// Walks each room from the first day up to `today`. A day's draw decides whether it is unsold,
// sold by the hour or starts a stay of one to three nights, and the walk then jumps past the stay.
// As a draw depends only on room and day, walks with different starts coincide from the first day
// both reach.
BenchHistory FillBenchStayHistory(DbSession &session, int rooms, int years, const QDate &today)
{
    BenchHistory made;
    UnitOfWork work(session);
    BatchInserter history(session, QStringLiteral("rzjl"),
                          {QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("付款方式"), QStringLiteral("开房日期"),
                           QStringLiteral("开房时间"), QStringLiteral("所开房间号"), QStringLiteral("房间类型"), QStringLiteral("开房价"),
                           QStringLiteral("计费方式"), QStringLiteral("预住时间"), QStringLiteral("开房操作员"), QStringLiteral("打印位置"),
                           QStringLiteral("退房时间"), QStringLiteral("查询标志")});
    BatchInserter settled(session, QStringLiteral("tfzk"),
                          {QStringLiteral("业务单编号"), QStringLiteral("开房日期"), QStringLiteral("开房时间"), QStringLiteral("客人姓名"),
                           QStringLiteral("房间号"), QStringLiteral("房间类型"), QStringLiteral("开房价"), QStringLiteral("计费方式"),
                           QStringLiteral("退房日期"), QStringLiteral("退房时间"), QStringLiteral("在住时间"), QStringLiteral("房费"),
                           QStringLiteral("房间消费商品价"), QStringLiteral("电话费"), QStringLiteral("房间设施损坏赔偿"),
                           QStringLiteral("应收款"), QStringLiteral("付款方式"), QStringLiteral("系统计时"), QStringLiteral("系统房费"),
                           QStringLiteral("查询标志")});
    // Years count as 365 days here, without leap days.
    const QDate first = today.addDays(-365 * years);
    // Every stay uses up one number, open or ended, and the same number links its rzjl and tfzk
    // rows.
    qint64 order = 1000000;
    for (int r = 0; r < rooms; ++r) {
        const QString room = roomNumber(r);
        const int dailyPrice = 180 + (r % 5) * 20;
        QDate day = first;
        while (day < today) {
            const quint32 h = dayDraw(r, day);
            const int kind = int(h % 100);
            if (kind < 40) {   // not sold
                day = day.addDays(1);
                continue;
            }
            const bool hourly = kind < 46;
            // Of 100 values of kind, 40 are unsold, 6 hourly (40 to 45), 44 one night, 6 two
            // nights (90 to 95) and 4 three nights. The comparisons add as 0 or 1, so kind 97
            // gives 1 + 1 + 1 = 3.
            const int nights = hourly ? 0 : 1 + (kind >= 90) + (kind >= 96);
            const QDateTime start = TextFormats::naiveDateTime(
                day, hourly ? QTime(13 + (h >> 8) % 6, (h >> 12) % 60) : QTime(14 + (h >> 8) % 8, (h >> 12) % 60));
            // An hourly stay lasts 180 to 269 minutes and starts by 18:59, so it ends the same
            // day. Overnight guests leave between 7:00 and 12:59, before the earliest arrival at
            // 13:00, so stays in one room do not overlap.
            const QDateTime end = hourly ? start.addSecs(3 * 3600 + ((h >> 16) % 90) * 60)
                                         : TextFormats::naiveDateTime(day.addDays(nights), QTime(7 + (h >> 16) % 6, (h >> 20) % 60));
            // A stay due to end on `today` still counts as open: two nights from the 16th are open
            // on the 18th. Hourly stays end on their own day, which is before `today`.
            const bool open = !hourly && end.date() >= today;
            const QString price = hourly ? QStringLiteral("40.00") : QStringLiteral("%1.00").arg(dailyPrice);
            const QString guest = QStringLiteral("客人%1").arg(order);
            const QString payment = h % 7 == 3 ? QStringLiteral("签单") : StayValue::kCash;
            // Open and ended stays both get this row; only the 退房时间 value tells them apart.
            history.add({order, guest, payment, TextFormats::shortDate(start.date()), TextFormats::longTime(start.time()), room,
                         QStringLiteral("标准间"), price, hourly ? StayValue::kHourly : StayValue::kDaily, qMax(1, nights),
                         QStringLiteral("前台一"), 1, open ? TextFormats::kOpenStayMark : TextFormats::storedDateTime(end), 0});
            if (open) {
                ++made.openStays;
                ++order;
                // An open stay holds the room up to `today`, so the room's walk ends here without
                // a settled line.
                break;
            }
            // Billed quantity: nights, or whole hours (a remainder over half an
            // hour counts) with the three-hour minimum.
            const qint64 minutes = start.secsTo(end) / 60;
            // 210 minutes bill 3 hours, as a remainder of exactly 30 does not count; 215 minutes
            // bill 4. With the lengths drawn above the result is 3 or 4.
            const int quantity = hourly ? qMax(3, int(minutes / 60 + (minutes % 60 > 30))) : nights;
            // In fen: 4 hours at 40 yuan make 40 * 4 * 100 = 16000, written as 160.00 yuan.
            const qint64 charge = (hourly ? 40 : dailyPrice) * quantity * 100;
            // Goods, phone and damage each test separate bits of the draw (24-25, 26-28 and
            // 29-31), so one extra does not bring another with it. They occur in one stay of four,
            // eight and eight.
            const qint64 goods = (h >> 24) % 4 == 0 ? 2550 : 0;
            const qint64 phone = (h >> 26) % 8 == 0 ? 360 : 0;
            const qint64 damage = (h >> 29) % 8 == 0 ? 8000 : 0;
            settled.add({order, TextFormats::shortDate(start.date()), TextFormats::longTime(start.time()), guest, room,
                         QStringLiteral("标准间"), price, hourly ? StayValue::kHourly : StayValue::kDaily,
                         TextFormats::shortDate(end.date()), TextFormats::longTime(end.time()), quantity, cents(charge),
                         cents(goods), cents(phone), cents(damage), cents(charge + goods + phone + damage), payment,
                         QString::number(quantity), cents(charge), 0});
            ++made.endedStays;
            ++order;
            // The next draw is on the check-out day, when the room can be sold again in the
            // afternoon. An hourly stay uses up its whole day, so a room is sold at most once a
            // day.
            day = hourly ? day.addDays(1) : day.addDays(nights);
        }
    }
    history.flush();
    settled.flush();
    writeDayKeys(session, QStringLiteral("rzjl"));
    writeDayKeys(session, QStringLiteral("tfzk"));
    work.commit();
    if (session.engine() == DbEngine::Postgres)
        session.exec(QStringLiteral("ANALYZE"));
    return made;
}

QDate BenchLedgerToday() { return QDate(2026, 12, 18); }

// Kind, amount and time follow from the day and the place in the day. The balance is carried from
// the first row on, so its level also depends on how far back the ledger starts.
int FillBenchCashLedger(DbSession &session, int years, int perDay, const QDate &today)
{
    const QStringList writeOffs{QStringLiteral("签单核销"), QStringLiteral("呆账核销"), QStringLiteral("挂账核销"),
                                QStringLiteral("签单变更"), QStringLiteral("呆账变更"), QStringLiteral("挂账变更")};
    const QStringList others{QStringLiteral("入住收款"), QStringLiteral("续费收款"), QStringLiteral("退房退款"),
                             QStringLiteral("退房补款"), QStringLiteral("前台销售"), QStringLiteral("费用追加"),
                             QStringLiteral("财务收款"), QStringLiteral("数据调整")};
    UnitOfWork work(session);
    BatchInserter ledger(session, QStringLiteral("dqxjk"),
                         {QStringLiteral("类别"), QStringLiteral("原现金数"), QStringLiteral("收支现金数"),
                          QStringLiteral("当前现金"), QStringLiteral("日期"), QStringLiteral("时间"),
                          QStringLiteral("操作员"), QStringLiteral("业务单编号"), QStringLiteral("查询标志")});
    // In fen, starting at zero; it may go negative, since movements have both signs.
    qint64 balance = 0;
    int written = 0;
    // Goes back by calendar years, so leap days are included and the row count is not simply 365 *
    // years * perDay.
    for (QDate day = today.addYears(-years); day < today; day = day.addDays(1)) {
        const QString dayText = TextFormats::shortDate(day);
        const qint64 dayNumber = day.toJulianDay();
        for (int i = 0; i < perDay; ++i) {
            // Always between 0 and 999. Within a day the draws repeat only after 1000 rows,
            // because 7919 and 1000 share no factor.
            const qint64 draw = (dayNumber * 131 + i * 7919) % 1000;
            const bool writeOff = draw % 12 == 0;
            // Draw 132 is divisible by 12, and 132 / 12 % 6 = 5 picks 挂账变更; draw 133 is not, and
            // 133 % 8 = 5 picks 费用追加.
            const QString kind = writeOff ? writeOffs[int(draw / 12 % 6)] : others[int(draw % 8)];
            // Even draws take money out and odd ones bring it in, so write-offs, whose draws are
            // multiples of 12, are always negative. Draw 132 gives -(4884 + 100) fen, or -49.84;
            // amounts run from 1.00 to 370.63.
            const qint64 movement = (draw % 2 ? 1 : -1) * (draw * 37 % 90000 + 100);
            // Spreads the rows evenly from 6:00 to before 22:00, rising with i: at 100 rows a day
            // the step is 576 seconds and row 1 falls at 6:09:36.
            const int seconds = 6 * 3600 + i * (16 * 3600 / qMax(1, perDay));
            // The order number is the Julian day times 1000 plus the place, so numbers stay
            // distinct between days only up to 1000 rows a day.
            ledger.add({kind, cents(balance), cents(movement), cents(balance + movement), dayText,
                        TextFormats::longTime(QTime(0, 0).addSecs(seconds)), QStringLiteral("前台%1").arg(i % 8),
                        dayNumber * 1000 + i, 0});
            balance += movement;
            ++written;
        }
    }
    ledger.flush();
    writeDayKeys(session, QStringLiteral("dqxjk"));
    work.commit();
    if (session.engine() == DbEngine::Postgres)
        session.exec(QStringLiteral("ANALYZE %1").arg(SqlTable(QStringLiteral("dqxjk"))));
    return written;
}

// Writes one ywk row and its matching tfzk row for each room and day, with the same order number,
// amounts and payment way, so totals over either table can be compared.
BenchRevenue FillBenchRevenue(DbSession &session, int rooms, int years, const QDate &today)
{
    // Five ways in about the shares a front desk sees, and one the
    // statistics count only in the total.
    const QString ways[] = {StayValue::kCash, StayValue::kCash, StayValue::kCash, StayValue::kCash, StayValue::kCash,
                            StayValue::kSigned, StayValue::kSigned, StayValue::kCreditCard, StayValue::kCreditCard,
                            StayValue::kCheque, StayValue::kMemberCard, QStringLiteral("免单")};
    BenchRevenue made;
    UnitOfWork work(session);
    BatchInserter revenue(session, QStringLiteral("ywk"),
                          {QStringLiteral("业务单编号"), QStringLiteral("房间号"), QStringLiteral("客人姓名"),
                           QStringLiteral("入住时间"), QStringLiteral("退房时间"), QStringLiteral("付款方式"),
                           QStringLiteral("房费"), QStringLiteral("商品费"), QStringLiteral("电话费"),
                           QStringLiteral("赔偿费"), QStringLiteral("合计金额"), QStringLiteral("审核日期")});
    BatchInserter settled(session, QStringLiteral("tfzk"),
                          {QStringLiteral("业务单编号"), QStringLiteral("开房日期"), QStringLiteral("开房时间"),
                           QStringLiteral("客人姓名"), QStringLiteral("地址"), QStringLiteral("会员卡号"),
                           QStringLiteral("房间号"), QStringLiteral("房间类型"), QStringLiteral("开房价"),
                           QStringLiteral("计费方式"), QStringLiteral("退房日期"), QStringLiteral("退房时间"),
                           QStringLiteral("在住时间"), QStringLiteral("房费"), QStringLiteral("房间消费商品价"),
                           QStringLiteral("电话费"), QStringLiteral("房间设施损坏赔偿"), QStringLiteral("应收款"),
                           QStringLiteral("付款方式"), QStringLiteral("签单单位"), QStringLiteral("信用卡号"),
                           QStringLiteral("支票账号"), QStringLiteral("系统计时"), QStringLiteral("系统房费"),
                           QStringLiteral("查询标志")});
    // Starts apart from the 1000000 of FillBenchStayHistory, which also writes tfzk.
    qint64 order = 2000000;
    for (QDate day = today.addDays(-365 * years); day < today; day = day.addDays(1)) {
        const QString dayText = TextFormats::shortDate(day);
        const QString dayBefore = TextFormats::shortDate(day.addDays(-1));
        for (int r = 0; r < rooms; ++r) {
            const quint32 h = dayDraw(r, day);
            // The modulus is the length of `ways`; change both together, or the shares shift or
            // the index runs past the array.
            const QString way = ways[h % 12];
            const QString room = roomNumber(r);
            const QString guest = QStringLiteral("客人%1").arg(order);
            // Check-in lies between 14:00 and 21:59 on the day before and check-out between 7:00
            // and 12:59, so a room's guest is gone before the next one comes.
            const QString in = TextFormats::longTime(QTime(14 + (h >> 4) % 8, (h >> 7) % 60, (h >> 13) % 60));
            const QString out = TextFormats::longTime(QTime(7 + (h >> 19) % 6, (h >> 22) % 60, (h >> 26) % 60));
            // Amounts are in fen. The draw adds 0 to 99 fen so that sums do not come out in whole
            // yuan: room 2 with 37 drawn costs 15800 + 4000 + 37 = 19837, or 198.37.
            const qint64 price = 15800 + (r % 5) * 2000 + (h >> 8) % 100;
            const qint64 goods = (h >> 16) % 4 == 0 ? 1250 + (h >> 18) % 100 : 0;
            const qint64 phone = (h >> 20) % 6 == 0 ? 35 + (h >> 22) % 500 : 0;
            const qint64 damage = (h >> 27) % 32 == 0 ? 5000 : 0;
            const qint64 total = price + goods + phone + damage;
            revenue.add({order, room, guest, dayBefore + QLatin1Char(' ') + in, dayText + QLatin1Char(' ') + out, way,
                         cents(price), cents(goods), cents(phone), cents(damage), cents(total), dayText});
            // Gives the way's own column a text of way and order number, and the columns of the
            // other ways a null string. A stay paid by 免单 matches none, so all five stay null.
            const auto detail = [&](const QString &w) { return way == w ? QStringLiteral("%1-%2").arg(w).arg(order) : QString(); };
            settled.add({order, dayBefore, in, guest, detail(StayValue::kCash), detail(StayValue::kMemberCard), room,
                         QStringLiteral("标准间"), cents(price), StayValue::kDaily, dayText, out, 1, cents(price),
                         cents(goods), cents(phone), cents(damage), cents(total), way, detail(StayValue::kSigned),
                         detail(StayValue::kCreditCard), detail(StayValue::kCheque), QStringLiteral("1"), cents(price), 0});
            ++order;
        }
    }
    // Both flushes must come before the day keys and the commit, or the last partial batches would
    // be left out.
    revenue.flush();
    settled.flush();
    writeDayKeys(session, QStringLiteral("tfzk"));
    work.commit();
    // Each pass adds one row to both tables and takes one order number, so the numbers used are
    // the row count: rooms * 365 * years.
    made.auditRows = made.settledRows = int(order - 2000000);
    if (session.engine() == DbEngine::Postgres)
        session.exec(QStringLiteral("ANALYZE"));
    return made;
}
