// Times our operations against hand-written Qt SQL doing the same work
// (same rows read and written, same transaction and locks, each statement
// prepared once) on the same data, and prints medians and their ratio.
#include "bench/bench_fixture.h"
#include "bench/bench_report.h"
#include "bench/hand_sql.h"
#include "bench/revenue_bench.h"
#include "common/db/counters.h"
#include "common/db/date_range_marks.h"
#include "common/db/db_error.h"
#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/money/cash_ledger.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/chinese_look.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/board/room_board_snapshot.h"
#include "frontdesk/cashdesk/write_off_statistics_form.h"
#include "frontdesk/checkin/check_in.h"
#include "frontdesk/board/refresh_room_board.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_charge_recompute.h"
#include "frontdesk/stay/stay_values.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace {


// Transaction control as DbSession does it (SQLite takes the write lock at
// BEGIN); PostgreSQL cannot prepare these, so they go as simple queries.
class Transactions {
public:
    // QSqlDatabase is a handle: a copy shares the connection it was made from. The BEGIN and
    // COMMIT sent here therefore enclose the Prepared statements built on the same database, which
    // is what the hand-written classes below rely on.
    Transactions(QSqlDatabase db, DbEngine engine) : db_(db), engine_(engine) {}
    // IMMEDIATE matters on SQLite: a plain BEGIN starts as a reader and may find, at its first
    // write, that another connection got there first. PostgreSQL's BEGIN locks no table or row, so
    // code that needs a lock there has to take it in a statement of its own.
    void begin() { simple(engine_ == DbEngine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")); }
    void commit() { simple(QStringLiteral("COMMIT")); }
    void simple(const QString &sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql))
            failed(q, sql);
    }
    // Lets LockLedgerAndReadBalance decide whether the ledger still needs an explicit lock.
    DbEngine engine() const { return engine_; }

private:
    QSqlDatabase db_;
    DbEngine engine_;
};

// Depending on the driver and column type a stored date-time arrives either as a QDateTime or as
// text. The first is taken as it is, the second goes through the program's own parser, so load()
// gives the same kind of value on both engines.
QDateTime dateTimeOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : TextFormats::parseStoredDateTime(v.toString());
}

// A hand-written posting's first step: the ledger locked (SQLite's
// BEGIN IMMEDIATE already holds it) and the last balance read.
Amount LockLedgerAndReadBalance(Transactions &tx, Prepared &last)
{
    // The lock must come before the read and lasts until the caller's COMMIT. SHARE ROW EXCLUSIVE
    // conflicts with itself and with the lock an INSERT takes, so two postings cannot read the
    // same last balance, while plain SELECTs on the ledger go on.
    if (tx.engine() == DbEngine::Postgres)
        tx.simple(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(SqlTable("dqxjk")));
    // Stays default-constructed when the ledger has no rows, so the first posting starts from that
    // value instead of failing.
    Amount before;
    QSqlQuery &l = last.run();
    if (l.next()) {
        // Column 0 is the ID and column 1 the balance. A last row without a balance stops the
        // posting, because continuing from a made-up value would break the chain in which a row's
        // opening balance is the closing balance of the row before.
        if (l.value(1).isNull())
            throw DbError(QStringLiteral("null balance"));
        before = Amount::fromVariant(l.value(1));
    }
    // At most one row is wanted, so the result is closed here rather than read to its end. That
    // frees the prepared statement for the next posting and leaves no open cursor behind when the
    // caller commits.
    l.finish();
    return before;
}

// The board data step and the recompute written by hand.
class HandWritten {
public:
    // Prepares the statements once for the object's life, so the timed methods pay for binding and
    // running but not for parsing. The order of the columns in a SELECT here is a contract with
    // the method that reads it by index, and the order of the question marks is one with the
    // values passed to run().
    explicit HandWritten(DbSession &session)
        : db_(session.database()), tx_(db_, session.engine()), pg_(session.engine() == DbEngine::Postgres),
          held_(db_, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                         .arg(col("kfztk", "客房号"), SqlTable("kfztk"), col("kfztk", "客房状态"))),
          release_(db_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %2 = ?")
                            .arg(SqlTable("kfztk"), col("kfztk", "客房状态"), col("kfztk", "客房号"))),
          // SQLite never runs it: BEGIN IMMEDIATE already holds the lock.
          lockCounts_(db_, pg_ ? QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (1, 2, 3, 4) ORDER BY %2 FOR UPDATE")
                                     .arg(SqlTable("kfztktj"), col("kfztktj", "序号"))
                               : QStringLiteral("SELECT 1")),
          recount_(db_, QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1").arg(col("kfztk", "客房状态"), SqlTable("kfztk"))),
          writeCount_(db_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(SqlTable("kfztktj"), col("kfztktj", "房间数"), col("kfztktj", "序号"))),
          rooms_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(columns("kfztk", {"客房号", "房间类型", "房间单价", "钟点房价", "客房状态", "长途开通", "费用不足"}),
                               SqlTable("kfztk"), col("kfztk", "客房号"))),
          stays_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                          .arg(columns("krrzk", {"业务单编号", "所开房间号", "房间类型", "客人姓名", "付款方式", "开房价", "开房日期",
                                                 "开房时间", "预住时间", "计费方式", "开房备注", "开房操作员"}),
                               SqlTable("krrzk"), col("krrzk", "业务单编号"), col("krrzk", "所开房间号"))),
          orders_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(columns("zzkrk", {"业务单编号", "客人姓名", "证件类型", "证件号码", "地址", "付款方式", "预收款",
                                                  "当前房费", "费用不足", "性质", "开房日期", "开房时间"}),
                                SqlTable("zzkrk"), col("zzkrk", "业务单编号"))),
          reservations_(db_, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                                 .arg(columns("ydk", {"预订单号", "预订人姓名", "联系电话", "地址", "登记操作员", "预订登记时间"}),
                                      SqlTable("ydk"), col("ydk", "预订有效否"), col("ydk", "ID"))),
          reservedTypes_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(columns("ydfxk", {"预订单号", "房型", "数量", "单价", "预计入住时间", "预计退房时间"}),
                                       SqlTable("ydfxk"), col("ydfxk", "预订单号"))),
          calendar_(db_, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                             .arg(calendarColumns(), SqlTable("fjsyb"), col("fjsyb", "年月"), col("fjsyb", "房间号"))),
          occupancy_(db_, QStringLiteral("SELECT %1 FROM %2").arg(columns("yzytj", {"日", "占用房间数"}), SqlTable("yzytj"))),
          counts_(db_, QStringLiteral("SELECT %1 FROM %2").arg(columns("kfztktj", {"序号", "房间数"}), SqlTable("kfztktj"))),
          rules_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                          .arg(columns("ywdbh", {"时间一", "时间二", "时间三", "计费天数", "取舍时数", "最低时数", "钟点最低房费"}),
                               SqlTable("ywdbh"), col("ywdbh", "ID"))),
          orderTotals_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(columns("zzkrk", {"业务单编号", "预收款", "付款方式", "当前房费", "剩余款", "费用不足"}),
                                     SqlTable("zzkrk"), col("zzkrk", "业务单编号"))),
          stayCharges_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(columns("krrzk", {"业务单编号", "所开房间号", "开房日期", "开房时间", "计费方式", "开房价", "费用不足"}),
                                     SqlTable("krrzk"), col("krrzk", "所开房间号"))),
          roomFlags_(db_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(columns("kfztk", {"客房号", "费用不足"}), SqlTable("kfztk"), col("kfztk", "客房号"))),
          writeRoomFlag_(db_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                  .arg(SqlTable("kfztk"), col("kfztk", "费用不足"), col("kfztk", "客房号"))),
          writeOrder_(db_, QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE %5 = ?")
                               .arg(SqlTable("zzkrk"), col("zzkrk", "费用不足"), col("zzkrk", "当前房费"), col("zzkrk", "剩余款"),
                                    col("zzkrk", "业务单编号"))),
          writeStayFlag_(db_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                                  .arg(SqlTable("krrzk"), col("krrzk", "费用不足"), col("krrzk", "所开房间号"),
                                       col("krrzk", "业务单编号")))
    {
    }

    // Puts the room number at index 0 and the days after it, so that a day's result index equals
    // its number: value(17) is the 17th. The loop in load() depends on this.
    static QString calendarColumns()
    {
        QStringList names = {QStringLiteral("房间号")};
        for (int day = 1; day <= 31; ++day)
            names << QString::number(day);
        return columns(QStringLiteral("fjsyb"), names);
    }

    // RefreshRoomBoard: held rooms released, the counts recounted and written.
    RoomStateCounts refresh()
    {
        // The transaction covers finding the held rooms, releasing them, recounting and writing
        // the counts, so other connections see either the old states with the old counts or the
        // new ones together.
        tx_.begin();
        // The room numbers are copied out before anything is updated. The releases change the very
        // column that held_ filters on, so they must not run while its result is still being read.
        QStringList held;
        QSqlQuery &h = held_.run({RoomState::kHeld});
        while (h.next())
            held << h.value(0).toString();
        // The number of placeholders follows the number of held rooms, so this statement alone is
        // prepared anew on a call. With three held rooms the list reads "?, ?, ?"; with none it
        // would be empty and invalid SQL, hence the check. Locking in room order keeps two such
        // transactions from waiting for each other in a circle.
        if (pg_ && !held.isEmpty()) {
            QStringList marks(held.size(), QStringLiteral("?"));
            Prepared lock(db_, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%3) ORDER BY %2 FOR UPDATE")
                                   .arg(SqlTable("kfztk"), col("kfztk", "客房号"), marks.join(QStringLiteral(", "))));
            lock.run(QVariantList(held.begin(), held.end()));
        }
        // The UPDATE repeats the condition that the room is still held. On PostgreSQL a room may
        // change between the first read and the row lock, and such a room then matches no row and
        // keeps its new state.
        for (const QString &room : held)
            release_.run({RoomState::kClean, room, RoomState::kHeld});
        // Taken before the recount on purpose. A second refresh waits here until the first has
        // committed, and under PostgreSQL's default isolation its recount then sees the first
        // one's changes. Counting before locking would allow an older count to overwrite a newer
        // one.
        if (pg_)
            lockCounts_.run();
        // A state that no room is in yields no group at all, so its count keeps the initial value
        // of RoomStateCounts.
        RoomStateCounts counts;
        QSqlQuery &q = recount_.run();
        while (q.next()) {
            // States outside the four tested below are passed over, so the four counts need not
            // add up to the number of rooms.
            const QString state = q.value(0).toString();
            const int n = q.value(1).toInt();
            if (state == RoomState::kBeingCleaned)
                counts.beingCleaned = n;
            else if (state == RoomState::kClean)
                counts.clean = n;
            else if (state == RoomState::kRepair)
                counts.repair = n;
            else if (state == RoomState::kOccupied)
                counts.occupied = n;
        }
        // The position in this array is the row number minus one: row 1 gets the rooms being
        // cleaned, row 2 the clean ones, row 3 those under repair, row 4 the occupied ones. The
        // switch at the end of load() reads the rows back by the same numbering, so both change
        // together.
        const int values[] = {counts.beingCleaned, counts.clean, counts.repair, counts.occupied};
        for (int row = 1; row <= 4; ++row)
            writeCount_.run({values[row - 1], row});
        tx_.commit();
        return counts;
    }

    // Fills the aggregate by position from the orders_ statement: index 6 is the prepayment, 7 the
    // current room charge. Inserting a column in one of the two places shifts the values after it
    // without a compile error wherever the types agree.
    static BoardOrder orderOf(const QSqlQuery &q)
    {
        return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString(), q.value(5).toString(), Amount::fromVariant(q.value(6)),
                Amount::fromVariant(q.value(7)), q.value(8).toString(), q.value(9).toString(), q.value(10).toString(),
                q.value(11).toString()};
    }

    // Reads the eight parts of the board one after another and copies them into the snapshot. It
    // opens no transaction, so the parts are separate reads; callers run refresh() first, so that
    // the counts read at the end are the ones just written. `month` is the calendar's
    // year-and-month key as stored.
    RoomBoardSnapshot load(const QString &month)
    {
        RoomBoardSnapshot s;
        QSqlQuery &r = rooms_.run();
        while (r.next())
            s.rooms.push_back({r.value(0).toString(), r.value(1).toString(), Amount::fromVariant(r.value(2)),
                               Amount::fromVariant(r.value(3)), r.value(4).toString(), r.value(5).toString(),
                               r.value(6).toString()});
        QSqlQuery &st = stays_.run();
        while (st.next())
            s.stays.push_back({st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toString(),
                               st.value(3).toString(), st.value(4).toString(), Amount::fromVariant(st.value(5)),
                               st.value(6).toString(), st.value(7).toString(), st.value(8).toLongLong(),
                               st.value(9).toString(), st.value(10).toString(), st.value(11).toString()});
        QSqlQuery &o = orders_.run();
        while (o.next())
            s.orders.push_back(orderOf(o));
        // Reservations are filtered to those marked valid, and unlike the other rows they are
        // filled field by field, because the registration time needs dateTimeOf.
        QSqlQuery &h = reservations_.run({StayValue::kYes});
        while (h.next()) {
            Reservation r;
            r.number = h.value(0).toLongLong();
            r.name = h.value(1).toString();
            r.phone = h.value(2).toString();
            r.address = h.value(3).toString();
            r.registeredBy = h.value(4).toString();
            r.registered = dateTimeOf(h.value(5));
            s.reservations.push_back(std::move(r));
        }
        // These rows carry no validity filter, so room types of reservations left out above are
        // read as well. The reservation number ties a row to its reservation.
        QSqlQuery &t = reservedTypes_.run();
        while (t.next()) {
            ReservedRoomType r;
            r.number = t.value(0).toLongLong();
            r.roomType = t.value(1).toString();
            r.count = t.value(2).toInt();
            r.price = Amount::fromVariant(t.value(3));
            r.arrival = dateTimeOf(t.value(4));
            r.departure = dateTimeOf(t.value(5));
            s.reservedTypes.push_back(std::move(r));
        }
        QSqlQuery &c = calendar_.run({month});
        while (c.next()) {
            BoardCalendarRow row;
            row.room = c.value(0).toString();
            // Day 1 is in column 1 but in slot 0 of the array, day 31 in slot 30. An empty cell
            // converts to 0.
            for (int day = 1; day <= 31; ++day)
                row.days[day - 1] = c.value(day).toInt();
            s.calendar.push_back(row);
        }
        QSqlQuery &y = occupancy_.run();
        while (y.next()) {
            const int day = y.value(0).toInt();
            // The day comes from the table, not from a loop, so it is checked before it becomes an
            // array index. A text that is no number converts to 0 and is dropped here too.
            if (day >= 1 && day <= 31)
                s.occupancy[day - 1] = y.value(1).toInt();
        }
        QSqlQuery &k = counts_.run();
        while (k.next()) {
            const int n = k.value(1).toInt();
            // Row numbers other than 1 to 4 are ignored, and a missing row leaves its count at the
            // initial value. The numbering is the one refresh() writes.
            switch (k.value(0).toInt()) {
            case 1: s.counts.beingCleaned = n; break;
            case 2: s.counts.clean = n; break;
            case 3: s.counts.repair = n; break;
            case 4: s.counts.occupied = n; break;
            default: break;
            }
        }
        return s;
    }

    // RecomputeStayCharges(Current): same rule, same reads, and only the
    // rows whose values change are written.
    size_t recompute(const QDateTime &now)
    {
        // Opened before the first read, so that on SQLite no other connection can write between
        // reading the prepayments and storing the charges worked out from them.
        tx_.begin();
        BillingRules rules;
        QSqlQuery &r = rules_.run();
        // Without a rules row there is no way to compute a charge, so this stops before anything
        // has been written.
        if (!r.next())
            throw DbError(QStringLiteral("no billing rules"));
        // The fields follow the column order of rules_. The three hours are whole numbers, the
        // next three values may have fractions and are read as amounts, and the last is read as a
        // whole number.
        rules.earlyHour = r.value(0).toInt();
        rules.noonHour = r.value(1).toInt();
        rules.lateHour = r.value(2).toInt();
        rules.dayFraction = Amount::fromVariant(r.value(3));
        rules.roundingHours = Amount::fromVariant(r.value(4));
        rules.minimumHours = Amount::fromVariant(r.value(5));
        rules.hourlyMinimumNext = Amount::fromInt(r.value(6).toLongLong());
        r.finish();

        // What the later steps need of a stay once its charge is summed. `flagged` is the mark as
        // stored, kept so that a stay already marked is not written again.
        struct Stay {
            qint64 order;
            QString room;
            bool flagged;
        };
        std::vector<Stay> stays;
        std::unordered_map<qint64, Amount> sums;
        // Maps an order to positions in `stays`. Positions stay valid while the vector grows,
        // which pointers or references into it would not.
        std::unordered_multimap<qint64, size_t> staysOfOrder;
        QSqlQuery &s = stayCharges_.run();
        while (s.next()) {
            const qint64 order = s.value(0).toLongLong();
            // The start date, start time, billing mode and price, in that order, from columns 2 to
            // 5 of stayCharges_.
            const RoomStay stay{s.value(2).toString(), s.value(3).toString(), s.value(4).toString(),
                                Amount::fromVariant(s.value(5))};
            // An order may cover several rooms, and its charge is the sum over them. The first
            // access creates the entry: rooms charged 180 and 200 leave 380 for the order.
            sums[order] += ComputeRoomCharge(stay, now, rules).charge;
            // Must precede the push_back below: at this moment the size of the vector is the
            // position the stay is about to get, 0 for the first and 2 for the third.
            staysOfOrder.emplace(order, stays.size());
            stays.push_back({order, s.value(1).toString(), s.value(6).toString() == StayValue::kYes});
        }
        // The new values of one order, collected first and written after the reading is done.
        // `left` is the prepayment minus the charge and may be negative.
        struct Change {
            qint64 order;
            bool isShort;
            Amount charge;
            Amount left;
        };
        std::vector<Change> changes;
        QSet<QString> shortRooms;
        size_t shortCount = 0;
        QSqlQuery &o = orderTotals_.run();
        while (o.next()) {
            const qint64 order = o.value(0).toLongLong();
            const Amount prepaid = Amount::fromVariant(o.value(1));
            // An order without stays gets a fresh default Amount here, so it is still compared
            // below and its stored charge is corrected if it differs.
            const Amount sum = sums[order];
            // The comparison is strict and applies to cash payers only. With 500 prepaid and 540
            // charged a cash order is short and has -40 left; with 540 prepaid it has 0 left and
            // is not short; with another way of paying it is not marked even at -40.
            const bool isShort = prepaid < sum && o.value(2).toString() == StayValue::kCash;
            const Amount left = prepaid - sum;
            // An order is written if any of its three values would change. NULL is tested first,
            // so that an amount never filled in is stored even when the new value equals what NULL
            // would convert to. Amounts are compared as numbers, not as texts.
            if (o.value(3).isNull() || Amount::fromVariant(o.value(3)) != sum || o.value(4).isNull()
                || Amount::fromVariant(o.value(4)) != left
                || (o.value(5).toString() == StayValue::kYes) != isShort)
                changes.push_back({order, isShort, sum, left});
            // This runs whether or not the order's own row changed, because the room and stay
            // flags are compared with their stored values separately. All rooms of a short order
            // count as short.
            if (isShort) {
                ++shortCount;
                const auto [b, e] = staysOfOrder.equal_range(order);
                for (auto it = b; it != e; ++it)
                    shortRooms.insert(stays[it->second].room);
            }
        }
        // Room flags go both ways: a room of a short order is to be marked yes, the others no, and
        // those already right are left out. The changes are gathered before writing, since the
        // updates go to the table this loop is reading.
        std::vector<std::pair<QString, QString>> roomChanges;
        QSqlQuery &f = roomFlags_.run();
        while (f.next()) {
            const QString room = f.value(0).toString();
            const QString wanted = shortRooms.contains(room) ? StayValue::kYes : StayValue::kNo;
            if (f.value(1).toString() != wanted)
                roomChanges.emplace_back(room, wanted);
        }
        for (const auto &[room, wanted] : roomChanges)
            writeRoomFlag_.run({wanted, room});
        // Bound in the order of writeOrder_: the flag, the current charge, what is left, then the
        // order number for the WHERE.
        for (const Change &c : changes)
            writeOrder_.run({c.isShort ? StayValue::kYes : StayValue::kNo, c.charge.toSqlText(), c.left.toSqlText(), c.order});
        // Stay flags are only turned on here, so a stay of an order that is no longer short keeps
        // its mark. The test goes by room, hence two stays recorded on the same room are both
        // marked if one of their orders is short.
        for (const Stay &st : stays) {
            if (shortRooms.contains(st.room) && !st.flagged)
                writeStayFlag_.run({StayValue::kYes, st.room, st.order});
        }
        tx_.commit();
        // The number of short orders, not of rooms or of rows written.
        return shortCount;
    }

private:
    // Members are built in the order they are declared, whatever the constructor's list says. The
    // database must come before the transactions and statements made from it, and pg_ before
    // lockCounts_, whose text depends on it.
    QSqlDatabase db_;
    Transactions tx_;
    bool pg_;
    Prepared held_, release_, lockCounts_, recount_, writeCount_;
    Prepared rooms_, stays_, orders_, reservations_, reservedTypes_, calendar_, occupancy_, counts_;
    Prepared rules_, orderTotals_, stayCharges_, roomFlags_, writeRoomFlag_, writeOrder_, writeStayFlag_;
};

// PostCashEntry written by hand: the ledger locked against writers, the
// last balance read and the row appended, in one transaction.
class HandPoster {
public:
    // "Last" means the highest ID, so ledger order is insertion order and the date and time
    // columns play no part in finding the balance. RETURNING hands back the new ID without a
    // second query.
    explicit HandPoster(DbSession &session)
        : db_(session.database()), tx_(db_, session.engine()),
          last_(db_, QStringLiteral("SELECT \"ID\", %1 FROM %2 ORDER BY \"ID\" DESC LIMIT 1")
                         .arg(col("dqxjk", "当前现金"), SqlTable("dqxjk"))),
          insert_(db_, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING \"ID\"")
                           .arg(SqlTable("dqxjk"), columns("dqxjk", {"类别", "原现金数", "收支现金数", "当前现金", "日期", "时间",
                                                                    "操作员", "业务单编号"})))
    {
    }
    // Writes one top-up row that continues the chain: if the last balance is 1000 and 100 comes
    // in, the row holds 1000, 100 and 1100. Returns the ID of the new row.
    qint64 post(Amount amount, qint64 order, const CashStamp &stamp)
    {
        tx_.begin();
        const Amount before = LockLedgerAndReadBalance(tx_, last_);
        // Values in the order of insert_'s columns. The operator's caption is cut to its first
        // eight characters, as the check-in below does as well.
        QSqlQuery &i = insert_.run({CashKind::kTopUp, before.toSqlText(), amount.toSqlText(), (before + amount).toSqlText(),
                                    stamp.date, stamp.time, stamp.operatorCaption.left(8), order});
        if (!i.next())
            throw DbError(QStringLiteral("no ID returned"));
        const qint64 id = i.value(0).toLongLong();
        // The INSERT returns a row and so stays open after the first next(). SQLite refuses to
        // commit while a writing statement is unfinished, so this must come before the COMMIT.
        i.finish();
        tx_.commit();
        return id;
    }

private:
    QSqlDatabase db_;
    Transactions tx_;
    Prepared last_, insert_;
};

// Draws the next order number by raising the counter and returning the new value in a single
// statement. It opens no transaction: the statement is atomic by itself, so two callers cannot get
// the same number. A counter at 41 gives 42, and an empty one counts as 0 and gives 1.
class HandCounter {
public:
    explicit HandCounter(DbSession &session)
        : draw_(session.database(), QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 RETURNING %2")
                                        .arg(SqlTable("ywdbh"), col("ywdbh", "业务单编号")))
    {
    }
    // The UPDATE has no WHERE, so it touches whatever rows the table holds, and the counter makes
    // sense only if there is exactly one. The second next() checks that and at the same time takes
    // the result to its end, which is why no finish() follows.
    qint64 draw()
    {
        QSqlQuery &q = draw_.run();
        if (!q.next())
            throw DbError(QStringLiteral("no counter row"));
        const qint64 v = q.value(0).toLongLong();
        if (q.next())
            throw DbError(QStringLiteral("several counter rows"));
        return v;
    }

private:
    Prepared draw_;
};

// ConfirmCheckIn of a cash payment written by hand: in one transaction the
// order number drawn, the rooms turned occupied in room order (each only
// while this holder still holds it), the in-house and history rows, the
// guest file row unless on file, the order row and the prepayment posted
// under the ledger's lock, as HandPoster posts.
class HandCheckIn {
public:
    // The occupying UPDATE changes a room only where its number, the held state and the holder all
    // match, which is how confirmInside notices a lost hold. ON CONFLICT on name and document
    // number needs a unique index over those two columns. insertSql derives the placeholders from
    // the column lists, so the values bound later must follow the same lists.
    explicit HandCheckIn(DbSession &session)
        : db_(session.database()), tx_(db_, session.engine()),
          draw_(db_, QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 RETURNING %2")
                         .arg(SqlTable("ywdbh"), col("ywdbh", "业务单编号"))),
          occupy_(db_, QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = NULL, %5 = ? WHERE %6 = ? AND %2 = ? AND %3 = ?")
                           .arg(SqlTable("kfztk"), col("kfztk", "客房状态"), col("kfztk", "开房占用"),
                                col("kfztk", "开房占用期限"), col("kfztk", "长途开通"), col("kfztk", "客房号"))),
          stay_(db_, insertSql("krrzk", guestColumns() + stayColumns())),
          history_(db_, insertSql("rzjl", guestColumns() + stayColumns() + QStringList{QStringLiteral("打印位置")})),
          guest_(db_, insertSql("lskr", {"姓名", "证件类型", "证件号码", "性别", "籍贯", "地址"})
                          + QStringLiteral(" ON CONFLICT (%1, %2) DO NOTHING").arg(col("lskr", "姓名"), col("lskr", "证件号码"))),
          order_(db_, insertSql("zzkrk", guestColumns() + QStringList{QStringLiteral("业务单编号"), QStringLiteral("开房日期"),
                                                                      QStringLiteral("开房时间")})),
          last_(db_, QStringLiteral("SELECT \"ID\", %1 FROM %2 ORDER BY \"ID\" DESC LIMIT 1")
                         .arg(col("dqxjk", "当前现金"), SqlTable("dqxjk"))),
          post_(db_, insertSql("dqxjk", {"类别", "原现金数", "收支现金数", "当前现金", "日期", "时间", "操作员", "业务单编号"}))
    {
    }

    // Wraps confirmInside in a transaction and returns the drawn order number. If a step throws,
    // the rooms, rows, posting and drawn number are undone together and the exception goes on to
    // the caller.
    qint64 confirm(const CheckInInput &in, const QString &holder, const CashStamp &stamp)
    {
        tx_.begin();
        try {
            const qint64 order = confirmInside(in, holder, stamp);
            // Inside the try block, so that a COMMIT that fails is followed by the ROLLBACK too.
            tx_.commit();
            return order;
        } catch (...) {
            // Without this the connection would remain inside the failed transaction and the next
            // BEGIN on it could not start a fresh one.
            tx_.simple(QStringLiteral("ROLLBACK"));
            throw;
        }
    }

private:
    // The ten columns that the in-house, history and order tables have in common. Their order must
    // match the `guest` value list in confirmInside, which is bound to all three.
    static QStringList guestColumns()
    {
        return {QStringLiteral("客人姓名"), QStringLiteral("证件类型"), QStringLiteral("证件号码"), QStringLiteral("性别"),
                QStringLiteral("国籍"), QStringLiteral("性质"), QStringLiteral("付款方式"), QStringLiteral("地址"),
                QStringLiteral("预收款"), QStringLiteral("签单单位")};
    }
    // The ten columns that follow the guest's in the in-house and history rows, in the order of
    // the values added per room in confirmInside. An in-house row thus binds twenty values; a
    // history row binds one more, its print position.
    static QStringList stayColumns()
    {
        return {QStringLiteral("业务单编号"), QStringLiteral("开房备注"), QStringLiteral("开房操作员"), QStringLiteral("开房日期"),
                QStringLiteral("开房时间"), QStringLiteral("所开房间号"), QStringLiteral("房间类型"), QStringLiteral("开房价"),
                QStringLiteral("计费方式"), QStringLiteral("预住时间")};
    }
    // One question mark per column name, so three names give "?, ?, ?". The number of values
    // passed to run() must equal the length of the name list.
    static QString insertSql(const QString &table, const QStringList &names)
    {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(SqlTable(table), columns(table, names), QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }

    qint64 confirmInside(const CheckInInput &in, const QString &holder, const CashStamp &stamp)
    {
        // The number is drawn inside the transaction, so a check-in that fails gives it back. On
        // PostgreSQL the updated counter row stays locked until the end, which makes a second
        // check-in wait here rather than halfway through.
        QSqlQuery &d = draw_.run();
        if (!d.next())
            throw DbError(QStringLiteral("no counter row"));
        const qint64 order = d.value(0).toLongLong();
        // The draw is an UPDATE that returns a row; it is closed here so that it is no longer
        // pending when confirm() commits.
        d.finish();

        // A sorted copy is used for taking the rooms, so that check-ins with overlapping rooms
        // lock them in the same order and cannot block each other in a circle. The rows below
        // still follow the order given in the input.
        QStringList sorted;
        for (const CheckInRoom &r : in.rooms)
            sorted << r.room;
        sorted.sort();
        for (const QString &room : sorted) {
            // One changed row proves that the room was still held by this holder; zero means that
            // the hold has expired, been released or passed to someone else. The exception then
            // undoes the rooms already taken. The null string in second place clears the holder.
            if (occupy_.run({RoomState::kOccupied, QVariant(QMetaType::fromType<QString>()), StayValue::kNo, room,
                             RoomState::kHeld, holder})
                    .numRowsAffected()
                != 1)
                throw DbError(QStringLiteral("room %1 not held").arg(room));
        }

        // The same eight-character form goes into the stay rows and the ledger row.
        const QString operatorName = stamp.operatorCaption.left(8);
        // Parallel to guestColumns(): the tenth and last value, a single space, goes into the
        // signing unit's column.
        const QVariantList guest = {in.name, in.idType, in.idNumber, in.sex, in.origin, in.kind, in.paymentWay,
                                    in.address, in.prepayment.toSqlText(), QStringLiteral(" ")};
        // Counts the rooms of this check-in from 1, so seven rooms get the history positions 1 to
        // 7 in input order.
        int position = 0;
        for (const CheckInRoom &r : in.rooms) {
            // One list serves both tables: the in-house row takes it as it is, the history row
            // with the position appended. The copy in the history is what remains readable by
            // order number next to the live row.
            const QVariantList stay = guest
                + QVariantList{order, in.remark, operatorName, stamp.date, stamp.time, r.room, r.roomType,
                               r.agreedPrice.toSqlText(), r.hourly ? StayValue::kHourly : StayValue::kDaily, r.plannedStay};
            stay_.run(stay);
            history_.run(stay + QVariantList{++position});
        }
        // Once per check-in, however many rooms are taken. For a guest already on file the
        // statement inserts nothing and raises no error.
        guest_.run({in.name, in.idType, in.idNumber, in.sex, in.origin, in.address});
        order_.run(guest + QVariantList{order, stamp.date, stamp.time});

        // Left to the end so that on PostgreSQL the ledger is locked only for the posting and the
        // commit. Taken at the start, it would keep other postings waiting while the rooms and
        // rows are written.
        const Amount before = LockLedgerAndReadBalance(tx_, last_);
        post_.run({CashKind::kCheckIn, before.toSqlText(), in.prepayment.toSqlText(), (before + in.prepayment).toSqlText(),
                   stamp.date, stamp.time, operatorName, order});
        return order;
    }

    QSqlDatabase db_;
    Transactions tx_;
    Prepared draw_, occupy_, stay_, history_, guest_, order_, last_, post_;
};

// A table's rows where `key` = value, every column but `skip` as text, in
// ID order: what the check-in wrote, to hold ours against the hand-written.
QStringList writtenRows(DbSession &session, const QString &table, const QString &key, const QVariant &value,
                        const QStringList &skip)
{
    // Day keys follow their texts; the hand-written statements leave them out.
    const TableDef &def = RequireServerTable(table);
    // The ID is left out because the two check-ins cannot share it, and `skip` names the other
    // columns in which they must differ, such as the order number. A column added to the table
    // definition later enters the comparison by itself.
    QStringList names;
    for (const ColumnDef &c : def.columns)
        if (c.name != QLatin1String("ID") && !skip.contains(c.name) && !def.isDayKey(c.name))
            names << c.name;
    QSqlQuery q(session.database());
    // In ID order the rows come back as they were inserted, so the n-th room of one check-in is
    // set against the n-th room of the other.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY \"ID\"")
                            .arg(columns(table, names), SqlTable(table), col(table, key));
    q.prepare(sql);
    q.addBindValue(value);
    if (!q.exec())
        failed(q, sql);
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        // NULL is spelled out, so that a column left empty by one side and filled with an empty
        // text by the other shows up as a difference. The column name in front makes the error
        // message readable.
        for (int i = 0; i < names.size(); ++i)
            fields << names[i] + QLatin1Char('=') + (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// One fixed date, time and operator for the postings and check-ins of both sides, so that their
// rows can be equal and neither side spends time reading a clock.
const CashStamp kStamp{QStringLiteral("2026-12-17"), QStringLiteral("9:30:00"), QStringLiteral("前台一")};

// Eight workstations posting at once: total postings per second.
double concurrentRate(const DbTarget &target, bool ours, int perThread)
{
    // `ready` and `go` form a starting gate: threads connect and prepare first, report in, and
    // begin posting together once the main thread has started the clock. Connecting is therefore
    // not part of the rate.
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> errors{0};
    std::vector<std::unique_ptr<QThread>> threads;
    QElapsedTimer timer;
    for (int t = 0; t < kThreads; ++t) {
        // The locals are captured by reference, which holds because this function waits for the
        // threads before it returns. The index is copied, since the loop changes it while the
        // threads are starting.
        threads.emplace_back(QThread::create([&, t] {
            try {
                // Qt allows a database connection to be used only in the thread that opened it, so
                // each poster has a session of its own. The poster is declared after the session
                // and is therefore destroyed before it.
                DbSession session(target);
                std::unique_ptr<HandPoster> hand;
                if (!ours)
                    hand = std::make_unique<HandPoster>(session);
                ++ready;
                while (!go.load())
                    QThread::yieldCurrentThread();
                for (int i = 0; i < perThread; ++i) {
                    if (ours)
                        PostCashEntry(session, FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(1), 20000 + t, kStamp);
                    else
                        hand->post(Amount::fromInt(1), 20000 + t, kStamp);
                }
            } catch (const std::exception &e) {
                // An exception must not leave the thread function. It is printed and counted here,
                // and the main thread turns the count into an exception of its own after joining.
                std::fprintf(stderr, "poster %d: %s\n", t, e.what());
                ++errors;
                // A thread that could not connect must report in as well, or the main thread would
                // wait for eight forever. A thread failing after the start counts twice, which
                // does no harm since that wait is over by then.
                ++ready;
            }
        }));
        threads.back()->start();
    }
    while (ready.load() < kThreads)
        QThread::msleep(1);
    // The clock starts before the gate opens, so no posting can fall outside the measured time. It
    // is read after the last thread has ended, so the slowest poster determines the rate.
    timer.start();
    go = true;
    for (auto &t : threads)
        t->wait();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The rate assumes that the full number of postings was made; with a failed poster it would be
    // too high, so no figure is returned.
    if (errors.load())
        throw DbError(QStringLiteral("concurrent posters failed"));
    // Postings per second over all threads: eight posters with 100 each in 2 seconds give 400.
    return kThreads * perThread / seconds;
}

// Seven rooms checked in for one cash-paying guest, each round on fresh
// rooms held beforehand (untimed), ours and the hand-written in turn. The
// first round of each is compared row by row before anything is timed.
// On SQLite the commit's flush to disk takes anywhere from 0.1 to 8 ms on
// one machine, far more than the work itself: enough rounds that neither
// median rests on a few lucky flushes.
void runCheckIn(const QString &engineName, const BenchSize &size, DbSession &s, int reps)
{
    // At least 31 rounds whatever the caller asks for; an odd number also makes the median a
    // measured value.
    const int rounds = qMax(reps, 31);
    // Seven rooms for each side in each round, plus one round for the row comparison: 31 rounds
    // need 32 * 2 * 7 = 448 rooms. They are created up front so that no round reuses a room that
    // an earlier one has occupied.
    const QStringList rooms = AddBenchCleanRooms(s, (rounds + 1) * 2 * 7, 200000);
    // Separate holders for the two sides, so that a check-in can take only the rooms held for it.
    const QString oursHolder = RoomHolder(QStringLiteral("BENCH"), QStringLiteral("TForm5"));
    const QString handHolder = RoomHolder(QStringLiteral("BENCH"), QStringLiteral("hand"));
    qsizetype nextRoom = 0;
    int guestNumber = 0;
    // The next guest, new to the guest file, on seven freshly held rooms.
    const auto prepare = [&](const QString &holder) {
        // Name and document number contain a running number, so no guest is already on file and
        // both sides insert a guest row each time. Otherwise one of them could skip that write.
        CheckInInput in;
        ++guestNumber;
        in.name = QStringLiteral("入住客%1").arg(guestNumber);
        in.idType = StayValue::kResidentId;
        // The running number is padded with zeros to twelve digits, which keeps the length
        // constant: guest 7 gets 440199000000000007.
        in.idNumber = QStringLiteral("440199%1").arg(guestNumber, 12, 10, QLatin1Char('0'));
        in.sex = QStringLiteral("男");
        in.origin = QStringLiteral("广东");
        in.kind = QStringLiteral("散客");
        in.address = QStringLiteral("某省某市某路%1号").arg(guestNumber);
        in.remark = QStringLiteral("团队");
        in.paymentWay = StayValue::kCash;
        in.prepayment = Amount::fromInt(2000);
        // Takes the next seven unused rooms and holds them under the given holder, with a lease
        // counted from now. Confirming requires that hold, so a refused one stops the benchmark
        // here instead of showing up as a failed check-in.
        for (const QString &room : rooms.mid(nextRoom, 7)) {
            if (!HoldRoom(s, room, holder, HoldLeaseEnd(SystemClock().now())))
                throw DbError(QStringLiteral("bench: room %1 could not be held").arg(room));
            in.rooms.push_back({room, QStringLiteral("标准间"), Amount::fromInt(180), false, 2});
        }
        nextRoom += 7;
        return in;
    };
    // ConfirmCheckIn reports a refusal in its result rather than by throwing. Turning it into an
    // exception keeps a refused and therefore quick check-in out of the timings.
    const auto ours = [&](const CheckInInput &in) {
        const CheckInResult r = ConfirmCheckIn(s, in, oursHolder, kStamp);
        if (!r.confirmed)
            throw DbError(QStringLiteral("bench: ConfirmCheckIn said: %1").arg(r.message));
        return r.order;
    };
    // Built once, so its statements are prepared before the rounds and not within them.
    HandCheckIn hand(s);

    {
        // Both guests are prepared before either check-in runs. They differ in name, document
        // number, address and rooms, and these are the columns skipped in the comparison below.
        const CheckInInput oursIn = prepare(oursHolder);
        const CheckInInput handIn = prepare(handHolder);
        const qint64 o = ours(oursIn);
        const qint64 h = hand.confirm(handIn, handHolder, kStamp);
        const QStringList guestOnly = {QStringLiteral("业务单编号"), QStringLiteral("客人姓名"), QStringLiteral("证件号码"),
                                       QStringLiteral("地址")};
        // One comparison: the table, the column that finds the rows, its value for either side,
        // the columns expected to differ, and how many rows a check-in of seven rooms must have
        // left there.
        struct Written {
            const char *table;
            const char *key;
            QVariant ours, hand;
            QStringList skip;
            qsizetype rows;
        };
        // Seven rows in each of the two stay tables and one row each for the order, the guest and
        // the ledger.
        std::vector<Written> written = {
            {"krrzk", "业务单编号", o, h, guestOnly + QStringList{QStringLiteral("所开房间号")}, 7},
            {"rzjl", "业务单编号", o, h, guestOnly + QStringList{QStringLiteral("所开房间号")}, 7},
            {"zzkrk", "业务单编号", o, h, guestOnly, 1},
            {"lskr", "姓名", oursIn.name, handIn.name, {QStringLiteral("姓名"), QStringLiteral("证件号码"), QStringLiteral("地址")}, 1},
            // The balances go on from each other.
            {"dqxjk", "业务单编号", o, h, {QStringLiteral("业务单编号"), QStringLiteral("原现金数"), QStringLiteral("当前现金")}, 1}};
        // The rooms are compared pairwise, first with first, since they are found by room number
        // and not by order. This covers the state, the holder and the other columns that taking a
        // room changes.
        for (size_t i = 0; i < 7; ++i)
            written.push_back({"kfztk", "客房号", oursIn.rooms[i].room, handIn.rooms[i].room,
                               {QStringLiteral("客房号"), QStringLiteral("客房代码")}, 1});
        for (const Written &w : written) {
            // The row count is checked besides equality, because two empty lists would be equal
            // too and would hide a check-in that wrote nothing.
            const QStringList a = writtenRows(s, w.table, w.key, w.ours, w.skip);
            const QStringList b = writtenRows(s, w.table, w.key, w.hand, w.skip);
            if (a.size() != w.rows || a != b)
                throw DbError(QStringLiteral("bench: check-in rows of %1 differ:\n ours %2\n hand %3")
                                  .arg(QLatin1String(w.table), a.join(QStringLiteral("\n      ")),
                                       b.join(QStringLiteral("\n      "))));
        }
    }

    std::vector<double> o, h;
    for (int i = 0; i < rounds; ++i) {
        // The guest and the holds are made outside msOf, so only the confirmation is timed. The
        // sides alternate, so that both meet tables of nearly the same size as these grow from
        // round to round.
        const CheckInInput oursIn = prepare(oursHolder);
        o.push_back(msOf([&] { ours(oursIn); }));
        const CheckInInput handIn = prepare(handHolder);
        h.push_back(msOf([&] { hand.confirm(handIn, handHolder, kStamp); }));
    }
    // The recompute's goal: both are multi-table writes in one transaction
    // with a round trip per row, ours through the table layer.
    report(engineName, size.rooms, QStringLiteral("check-in of 7 rooms ms"), o, h, 2.0);
}

// Runs the operations of one hotel size on one database, one block after the other. The blocks
// share that database, so later ones work on what earlier ones left. The check-in comes last
// because it adds rooms and stays, which would alter the size the other blocks are reported under.
void runSize(DbEngine engine, const BenchSize &size, int reps)
{
    const QString engineName = engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    // The fixture below takes no arguments, so the engine can reach it only through the
    // environment; this line has to stay ahead of its construction.
    qputenv("HOTEL_TEST_DB", engine == DbEngine::Postgres ? "postgres" : "sqlite");
    QElapsedTimer build;
    build.start();
    ShellFixture f;
    DbSession &s = f.db.session();
    FillBenchHotel(s, size);
    std::printf("\n%s, %d rooms, %d in-house stays, %d ledger rows (built in %.1f s, %d repetitions)\n",
                qPrintable(engineName), size.rooms, size.stays(), size.ledgerRows(), build.elapsed() / 1000.0, reps);
    std::printf("  %-34s %12s %12s %8s  %s\n", "operation", "ours", "hand", "ratio", "goal");
    std::fflush(stdout);

    HandWritten hand(s);
    const QString month = BenchMonth();

    // The board data step; one untimed round each first.
    {
        // The round before timing also releases rooms left held in the data and warms the caches,
        // so that the first timed round does not carry that cost alone.
        const LiveHolds thisDesk{QStringLiteral("BENCH"), {}, SystemClock().now()};
        RefreshRoomBoard(s, thisDesk);
        LoadRoomBoard(s, month);
        hand.refresh();
        hand.load(month);
        std::vector<double> o, h;
        // Both sides take their turn in every round, so a slow spell of the machine falls on both
        // rather than on one.
        for (int i = 0; i < reps; ++i) {
            o.push_back(msOf([&] { RefreshRoomBoard(s, thisDesk); LoadRoomBoard(s, month); }));
            h.push_back(msOf([&] { hand.refresh(); hand.load(month); }));
        }
        report(engineName, size.rooms, QStringLiteral("board data (refresh + load) ms"), o, h, 2.0);
    }

    // The recompute, a day later each round so every order's charge changes.
    {
        QDateTime now(QDate(2026, 12, 17), QTime(9, 30, 0));
        std::vector<double> o, h;
        for (int i = 0; i < reps; ++i) {
            // The clock moves a day before each of the two calls, not once per round. At the same
            // time the second call would find the charges just stored by the first, write nothing
            // and look faster than it is. Nine rounds thus cover 18 days.
            now = now.addDays(1);
            o.push_back(msOf([&] { RecomputeStayCharges(s, ChargeMode::Current, now); }));
            now = now.addDays(1);
            h.push_back(msOf([&] { hand.recompute(now); }));
        }
        report(engineName, size.rooms, QStringLiteral("recompute ms"), o, h, 2.0);
    }

    // The main window's refresh command, against the plain board step, the
    // plain recompute at the same time and the short-order list.
    {
        // The command belongs to the main window, so an operator is created and logged in through
        // the form. A failed login is reported with the messages shown, since no one sees them on
        // an offscreen run.
        f.addOperator(QStringLiteral("bench"), QStringLiteral("基准"), QStringLiteral("pw"), OperatorRoles::kSystemAdmin);
        if (!f.login(QStringLiteral("bench"), QStringLiteral("pw"), LoginPath::Button))
            throw DbError(QStringLiteral("bench: login failed: %1").arg(f.messages.shown.join(QStringLiteral(" / "))));
        QAction *refresh = f.main->findChild<QAction *>(QStringLiteral("actRefresh"));
        if (!refresh || !refresh->isEnabled())
            throw DbError(QStringLiteral("bench: no refresh command"));
        // The hand-written recompute uses the fixture's clock rather than the system's. The time
        // is not moved between rounds, unlike in the block before.
        const QDateTime now = f.clock.now();
        // Events are processed after the trigger so that work the command leaves in the queue,
        // repainting included, is counted in its time.
        const auto command = [&] {
            refresh->trigger();
            QCoreApplication::processEvents();
        };
        const auto plain = [&] {
            // The short orders come from the board's own read, as ours do.
            hand.refresh();
            hand.recompute(now);
            hand.load(month);
        };
        // One untimed run of each before the messages are counted, so anything said during this
        // first run does not stop the benchmark.
        command();
        plain();
        // If a timed refresh shows a message, it may have stopped early and its time would mean
        // nothing, so a changed count ends the run with the texts shown.
        const int messagesBefore = int(f.messages.shown.size());
        std::vector<double> o, h;
        // Half the usual repetitions but at least three: 15 become 7, 9 become 4, and 3 stay 3.
        for (int i = 0; i < qMax(3, reps / 2); ++i) {
            o.push_back(msOf(command));
            h.push_back(msOf(plain));
        }
        if (f.messages.shown.size() != messagesBefore)
            throw DbError(QStringLiteral("bench: the refresh command said: %1").arg(f.messages.shown.join(QStringLiteral(" / "))));
        report(engineName, size.rooms, QStringLiteral("refresh command (offscreen) ms"), o, h, 3.0);
    }

    // One posting.
    {
        HandPoster poster(s);
        // The first posting of each side is not timed; for ours it includes whatever is set up on
        // first use, while the hand-written statements were prepared in the constructor.
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(100), 20000, kStamp);
        poster.post(Amount::fromInt(100), 20000, kStamp);
        std::vector<double> o, h;
        for (int i = 0; i < 200; ++i) {
            o.push_back(msOf([&] { PostCashEntry(s, FrontDeskCashLedger(), CashKind::kTopUp, Amount::fromInt(100), 20000, kStamp); }));
            h.push_back(msOf([&] { poster.post(Amount::fromInt(100), 20000, kStamp); }));
        }
        report(engineName, size.rooms, QStringLiteral("one posting ms"), o, h, 1.3);
    }

    // Eight concurrent posters; on SQLite a round's rate swings with the
    // disk's flushes, so five rounds each.
    {
        // The posters share one ledger, so a round adds eight times this number of rows: 800 on
        // PostgreSQL, 400 on SQLite.
        const int perThread = engine == DbEngine::Postgres ? 100 : 50;
        std::vector<double> o, h;
        for (int round = 0; round < 5; ++round) {
            // These are rates, so a larger figure is better and the ratio reads the other way
            // round from the timings above. Each call opens its own eight connections to the
            // fixture's database.
            o.push_back(concurrentRate(f.db.target(), true, perThread));
            h.push_back(concurrentRate(f.db.target(), false, perThread));
        }
        report(engineName, size.rooms, QStringLiteral("8 concurrent posters"), o, h, 0.8, true);
    }

    // A counter draw.
    {
        // The draws on both sides raise the same counter in the same table; numbers used up here
        // are simply skipped by the check-ins that follow.
        HandCounter counter(s);
        std::vector<double> o, h;
        for (int i = 0; i < 200; ++i) {
            o.push_back(msOf([&] { Counters::Draw(s, QStringLiteral("ywdbh"), QStringLiteral("业务单编号")); }));
            h.push_back(msOf([&] { counter.draw(); }));
        }
        report(engineName, size.rooms, QStringLiteral("counter draw ms"), o, h, 0);
    }

    runCheckIn(engineName, size, s, reps);
}

// A long time text ("H:mm:ss") as seconds of the day, in SQL.
QString secondsOf(DbEngine engine, const QString &time)
{
    // Times are stored without a leading zero in the hour, so as texts "10:00:00" would sort
    // before "9:00:00". SQLite's CAST reads the digits up to the first colon, and the minutes and
    // seconds are taken from the right end, where their place is fixed. "9:05:07" becomes 9 * 3600
    // + 5 * 60 + 7 = 32707 on both engines.
    return engine == DbEngine::Sqlite
        ? QStringLiteral("(CAST(%1 AS INTEGER) * 3600 + CAST(substr(%1, -5, 2) AS INTEGER) * 60 "
                         "+ CAST(substr(%1, -2) AS INTEGER))").arg(time)
        : QStringLiteral("(CAST(split_part(%1, ':', 1) AS INTEGER) * 3600 + CAST(split_part(%1, ':', 2) AS INTEGER) * 60 "
                         "+ CAST(split_part(%1, ':', 3) AS INTEGER))").arg(time);
}

// The record query written by hand: the month's day texts listed in the
// WHERE, the same columns read to the end in ID order. For the span of days
// and times, the seconds of a "H:mm:ss" text computed on the two end days.
class HandQuery {
public:
    // The number of day placeholders is fixed when the statements are prepared: 31 for the month,
    // and 29 for the span, whose two end days are bound separately with their time limits. The
    // loops in month() and span() must supply exactly that many values.
    explicit HandQuery(DbSession &session)
        : select_(session.database(), selectSql(QStringLiteral("%1 IN (%2)").arg(day(), marks(31)))),
          span_(session.database(),
                selectSql(QStringLiteral("%1 IN (%2) OR (%1 = ? AND %3 >= ?) OR (%1 = ? AND %3 <= ?)")
                              .arg(day(), marks(29), secondsOf(session.engine(), col("dljl", "登录时间")))))
    {
    }
    struct LogRow {
        qint64 id;
        QString date, time, name;
    };
    // A month of 31 days.
    size_t month(const QDate &first)
    {
        // The days are bound as texts in the stored short form. Equality in an IN list works on
        // such texts, whereas a text range would not, since "2026-3-10" sorts before "2026-3-2".
        QVariantList days;
        for (int d = 0; d < 31; ++d)
            days << TextFormats::shortDate(first.addDays(d));
        return read(select_.run(days));
    }
    // From the first day at noon to the 31st day at noon.
    size_t span(const QDate &first)
    {
        // From 1 March the loop gives 2 to 30 March, that is 29 full days. The end days follow
        // with their limit of 43200 seconds: 1 March from noon on and 31 March up to noon, both
        // limits included.
        QVariantList values;
        for (int d = 1; d < 30; ++d)
            values << TextFormats::shortDate(first.addDays(d));
        values << TextFormats::shortDate(first) << 12 * 3600 << TextFormats::shortDate(first.addDays(30)) << 12 * 3600;
        return read(span_.run(values));
    }

private:
    static QString day() { return col("dljl", "登录日期"); }
    static QString marks(int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }
    static QString selectSql(const QString &where)
    {
        return QStringLiteral("SELECT \"ID\", %1 FROM %2 WHERE %3 ORDER BY \"ID\"")
            .arg(columns("dljl", {"登录日期", "登录时间", "登录名"}), SqlTable("dljl"), where);
    }
    // Turns every row into a typed record, so the hand-written side pays for fetching and
    // converting as well and not just for the database's search. clear() keeps the vector's
    // memory, so repeated runs do not pay for its growth again.
    size_t read(QSqlQuery &q)
    {
        rows_.clear();
        while (q.next())
            rows_.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return rows_.size();
    }

    Prepared select_;
    Prepared span_;
    std::vector<LogRow> rows_;
};

// Times one query against its plain SELECT: once with the same range as the
// query before (the marks already in place), once with the other range each
// time (every mark of both moves). Both must read the same rows.
void compareQuery(const QString &engineName, const QString &label, int reps, const std::function<size_t(int)> &ours,
                  const std::function<size_t(int)> &hand)
{
    // An untimed pass over both ranges. Differing counts would mean that the two sides answer
    // different questions, and a count of zero would make the timing meaningless. The pass ends on
    // range 1, which the next loop builds on.
    for (int range = 0; range < 2; ++range) {
        const size_t o = ours(range);
        const size_t h = hand(range);
        if (o != h || o == 0)
            throw DbError(QStringLiteral("bench: %1 read %2 rows, the plain SELECT %3").arg(label).arg(o).arg(h));
    }
    // The "same" pass must come first: range 1 was the last one queried, so its marks are in place
    // from the first timed run.
    for (const bool same : {true, false}) {
        std::vector<double> o, h;
        for (int i = 0; i < reps; ++i) {
            // In the "other" pass the ranges alternate 0, 1, 0 and so on. The pass before ended on
            // range 1, so the very first run already moves the marks.
            const int range = same ? 1 : i % 2;
            o.push_back(msOf([&] { ours(range); }));
            h.push_back(msOf([&] { hand(range); }));
        }
        // Room count 0 says that the figure does not belong to a hotel size: the summary prints a
        // dash for it and the growth table leaves it out.
        report(engineName, 0, label + (same ? QStringLiteral("same ms") : QStringLiteral("other ms")), o, h, 2.0);
    }
}

// The record queries over a year's login log: a month of days, and a span
// of days and times, against the plain SELECT of the same rows.
void runQuery(DbEngine engine, int rows, int reps)
{
    const QString engineName = engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    // The test database below is created without arguments and learns the engine from this
    // variable, so the order matters.
    qputenv("HOTEL_TEST_DB", engine == DbEngine::Postgres ? "postgres" : "sqlite");
    QElapsedTimer build;
    build.start();
    TestDatabase db;
    DbSession &s = db.session();
    FillBenchLoginLog(s, rows);
    std::printf("\n%s, login log of %d rows (built in %.1f s, %d repetitions)\n", qPrintable(engineName), rows,
                build.elapsed() / 1000.0, reps);
    std::printf("  %-34s %12s %12s %8s  %s\n", "operation", "ours", "hand", "ratio", "goal");
    std::fflush(stdout);

    // The two empty places are the extra filter and the sort order, neither of which this query
    // uses. The columns are those the hand-written SELECT reads.
    const DateRangeQuery query{QStringLiteral("dljl"), QStringLiteral("登录日期"), {},
                               {QStringLiteral("登录日期"), QStringLiteral("登录时间"), QStringLiteral("登录名")}, {}};
    HandQuery hand(s);
    // March and May both have 31 days, so the first day plus 30 is the month's last day, and the
    // 31 day texts of the hand-written query cover the same month. A shorter month would run over
    // into the next one.
    const QDate months[] = {QDate(2026, 3, 1), QDate(2026, 5, 1)};
    const QString rowsLabel = QStringLiteral("query %1 rows, ").arg(rows);
    compareQuery(
        engineName, rowsLabel + QStringLiteral("month, "), reps,
        [&](int range) {
            return size_t(MarkRowsInDateRange(s, query, months[range], months[range].addDays(30)).rows.count());
        },
        [&](int range) { return hand.month(months[range]); });
    // Noon is built without a time zone, so that a change to or from summer time cannot shift the
    // bound against the stored texts.
    const auto noon = [](const QDate &day) { return TextFormats::naiveDateTime(day, QTime(12, 0)); };
    compareQuery(
        engineName, rowsLabel + QStringLiteral("times, "), reps,
        [&](int range) {
            const QDate first = months[range];
            return size_t(MarkRowsInDayTimeRange(s, query, QStringLiteral("登录时间"), noon(first), noon(first.addDays(30)))
                              .rows.count());
        },
        [&](int range) { return hand.span(months[range]); });
}

// The stay query's day and time kind by hand: the rows whose start lies
// within the bounds, in table order. One day compares the time both ways;
// a span of days lists the days between and compares the time on the first
// and last day only.
class HandStayQuery {
public:
    // Days of a span, both end days included.
    static constexpr int kSpanDays = 5;

    // The middle days of the span take kSpanDays - 2 placeholders, three for five days, because
    // the end days have conditions of their own. span() computes its values from the same
    // constant, so changing it keeps statement and values in step.
    explicit HandStayQuery(DbSession &session)
        : select_(session.database(), selectSql(QStringLiteral("%1 = ? AND %2 BETWEEN ? AND ?")
                                                    .arg(day(), secondsOf(session.engine(), time())))),
          span_(session.database(),
                selectSql(QStringLiteral("%1 IN (%2) OR (%1 = ? AND %3 >= ?) OR (%1 = ? AND %3 <= ?)")
                              .arg(day(), QStringList(kSpanDays - 2, QStringLiteral("?")).join(QStringLiteral(", ")),
                                   secondsOf(session.engine(), time()))))
    {
    }
    // Also handed to the DateRangeQuery in runStayQueryOver, so both sides read the same columns.
    // read() takes them by position, after the ID at index 0.
    static inline const QStringList kColumns = {QStringLiteral("业务单编号"), QStringLiteral("所开房间号"),
                                                QStringLiteral("客人姓名"), QStringLiteral("开房日期"),
                                                QStringLiteral("开房时间")};
    // Both limits are inclusive and bound as seconds of the day: 0:00:01 is 1 and 23:59:59 is
    // 86399.
    size_t day(const QDate &day, const QTime &from, const QTime &to)
    {
        return read(select_.run({TextFormats::shortDate(day), from.msecsSinceStartOfDay() / 1000,
                                 to.msecsSinceStartOfDay() / 1000}));
    }
    // From `last` - kSpanDays + 1 at `from` to `last` at `to`.
    size_t span(const QDate &last, const QTime &from, const QTime &to)
    {
        // With the last day on the 10th, the first is 10 + 1 - 5 = the 6th, and the loop binds the
        // 7th, 8th and 9th, matching the three placeholders. The first day's and then the last
        // day's limit follow in the order of the statement.
        const QDate first = last.addDays(1 - kSpanDays);
        QVariantList values;
        for (QDate d = first.addDays(1); d < last; d = d.addDays(1))
            values << TextFormats::shortDate(d);
        values << TextFormats::shortDate(first) << from.msecsSinceStartOfDay() / 1000 << TextFormats::shortDate(last)
               << to.msecsSinceStartOfDay() / 1000;
        return read(span_.run(values));
    }

private:
    struct StayRow {
        qint64 id, order;
        QString room, guest, date, time;
    };
    static QString day() { return col("rzjl", "开房日期"); }
    static QString time() { return col("rzjl", "开房时间"); }
    static QString selectSql(const QString &where)
    {
        return QStringLiteral("SELECT \"ID\", %1 FROM %2 WHERE %3 ORDER BY \"ID\"")
            .arg(columns("rzjl", kColumns), SqlTable("rzjl"), where);
    }
    // Copies the rows into typed records for the same reason as in the login log query: the
    // conversion belongs to the cost of showing the result.
    size_t read(QSqlQuery &q)
    {
        rows_.clear();
        while (q.next())
            rows_.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
        return rows_.size();
    }
    Prepared select_;
    Prepared span_;
    std::vector<StayRow> rows_;
};

// Builds one history of the given length and times two queries on it, a single day and a span of
// days. The history ends at the same day whatever its length, so runs of different length ask
// about the same dates.
void runStayQueryOver(DbEngine engine, int years, int reps)
{
    const QString engineName = engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    qputenv("HOTEL_TEST_DB", engine == DbEngine::Postgres ? "postgres" : "sqlite");
    constexpr int kRooms = 300;
    const QDate today = BenchAuditToday();
    // Index 1 is yesterday and index 0 the day before it. compareQuery passes these indices as its
    // two ranges.
    const QDate days[] = {today.addDays(-2), today.addDays(-1)};
    const QTime from(0, 0, 1);
    const QTime to(23, 59, 59);
    QElapsedTimer build;
    build.start();
    TestDatabase db;
    DbSession &s = db.session();
    const BenchHistory made = FillBenchStayHistory(s, kRooms, years, today);
    std::printf("\n%s, stay query over %d year(s) of check-ins, %d rooms: %d stays (built in %.1f s, %d repetitions)\n",
                qPrintable(engineName), years, kRooms, made.endedStays + made.openStays, build.elapsed() / 1000.0, reps);
    std::printf("  %-34s %12s %12s %8s  %s\n", "operation", "ours", "hand", "ratio", "goal");
    std::fflush(stdout);
    const DateRangeQuery query{QStringLiteral("rzjl"), QStringLiteral("开房日期"), {}, HandStayQuery::kColumns, {}};
    HandStayQuery hand(s);
    // Bounds the day by date-times, as the form does, while the hand-written query takes the day
    // and the two times apart. The bounds lie within one day, so both select the same rows.
    const auto ours = [&](int range) {
        const QDate day = days[range];
        return size_t(MarkRowsInDayTimeRange(s, query, QStringLiteral("开房时间"), TextFormats::naiveDateTime(day, from),
                                             TextFormats::naiveDateTime(day, to))
                          .rows.count());
    };
    std::printf("  the day: %zu stays listed\n", ours(1));
    // This has to remain the first comparison of the function: runStayQuery picks up its "same"
    // row as the first one added to the bench rows.
    compareQuery(engineName, QStringLiteral("stays %1y, ").arg(years), reps, ours,
                 [&](int range) { return hand.day(days[range], from, to); });

    // Several days from an afternoon to a noon: the times cut the first and last day.
    const QTime spanFrom(14, 0, 0);
    // Earlier than the starting time, which is fine because the two apply to different days: 14:00
    // limits the first day and 12:00 the last.
    const QTime spanTo(12, 0, 0);
    const auto oursSpan = [&](int range) {
        // `range` chooses the last day of the span, so the two spans overlap in four of their five
        // days and moving from one to the other changes the marks of the outer days only.
        const QDate last = days[range];
        return size_t(MarkRowsInDayTimeRange(s, query, QStringLiteral("开房时间"),
                                             TextFormats::naiveDateTime(last.addDays(1 - HandStayQuery::kSpanDays), spanFrom),
                                             TextFormats::naiveDateTime(last, spanTo))
                          .rows.count());
    };
    std::printf("  %d days: %zu stays listed\n", HandStayQuery::kSpanDays, oursSpan(1));
    compareQuery(engineName, QStringLiteral("stay span %1y, ").arg(years), reps, oursSpan,
                 [&](int range) { return hand.span(days[range], spanFrom, spanTo); });
}

// A one-day query's time against the history's length: the same day's rows
// whatever lies before them.
struct DayQueryGrowth {
    QString engine;
    int years;
    // "Short" is the one-year history, "long" the one of `years` years; medians in milliseconds.
    double oursShort, oursLong, handShort, handLong;
};
// Filled by runStayQuery and printed by printSummary, which also runs after a failure and then
// shows the engines finished so far.
std::vector<DayQueryGrowth> g_stayGrowth;

// The stay query's date-time kind over one and `years` years of a 300-room
// hotel's check-in history: one day from the default 0:00:01 to 23:59:59,
// and a span of days from an afternoon to a noon, as the form runs them
// (marks set in rzjl, rows read back) beside the plain SELECT of the same
// rows and bounds.
void runStayQuery(DbEngine engine, int years, int reps)
{
    std::map<int, std::pair<double, double>> byYears;
    for (const int length : {1, years}) {
        // With `years` equal to 1 the list holds the same length twice. It is measured once, and
        // both lookups at the end find the same entry, so the growth comes out as 1.
        if (byYears.count(length))
            continue;
        // The position is remembered rather than a row, because the rows are added only during the
        // call and several are added.
        const size_t before = BenchRows().size();
        runStayQueryOver(engine, length, reps);
        // The "same day" row: what a person querying again pays.
        byYears[length] = {BenchRows()[before].ours, BenchRows()[before].hand};
    }
    g_stayGrowth.push_back({engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"), years,
                            byYears.at(1).first, byYears.at(years).first, byYears.at(1).second,
                            byYears.at(years).second});
}

// The audit's room revenue of one date as one aggregate written by hand.
// It reads what the audit reads: the history rows whose stay ended on or
// after the date's midnight (open stays included) and began before the next
// day start, each with its settled line, and sums the date's room revenue
// by the same day factors and prices. It writes nothing: no revenue rows,
// no calendar marks or count, no extras booked, no lock taken. Its
// per-night price rounds half away from zero where ours rounds half to
// even; the benchmark's prices divide evenly, so the sums agree.
class HandAudit {
public:
    // Building total_ calls totalSql(), which reads pg_ and fills order_ on the way; see the order
    // of the members at the end of the class.
    explicit HandAudit(DbSession &session)
        : pg_(session.engine() == DbEngine::Postgres),
          rules_(session.database(), QStringLiteral("SELECT %1 FROM %2 ORDER BY \"ID\" LIMIT 1")
                                         .arg(columns("ywdbh", {"时间一", "时间二", "时间三"}), SqlTable("ywdbh"))),
          total_(session.database(), totalSql())
    {
    }
    struct Day {
        Amount revenue;
        int stays = 0;   // candidate rows of the date
    };
    // Reads the hours from the billing rules, turns them into the day's bounds and binds these to
    // the aggregate. A single result row comes back even when no stay qualifies, with revenue 0
    // and count 0.
    Day run(const QDate &date)
    {
        QSqlQuery &r = rules_.run();
        if (!r.next())
            throw DbError(QStringLiteral("no billing rules"));
        // In order: the hour at which the audit's day begins, the noon limit and the evening
        // limit.
        const int hours[] = {r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt()};
        r.finish();
        // The hours are added to midnight as seconds instead of being put into a QTime, so an hour
        // of 24 still gives a usable value, the next midnight, where QTime would be invalid.
        const auto at = [&](const QDate &day, int hour) {
            return TextFormats::storedDateTime(TextFormats::naiveDateTime(day, QTime(0, 0)).addSecs(hour * 3600));
        };
        const std::map<Bound, QString> values = {{Midnight, at(date, 0)},
                                                 {Start, at(date, hours[0])},
                                                 {NextStart, at(date.addDays(1), hours[0])},
                                                 {Noon, at(date, hours[1])},
                                                 {Evening, at(date, hours[2])},
                                                 {Open, TextFormats::kOpenStayMark}};
        // The same bound occurs several times in the statement, and positional placeholders need
        // its value each time, so the list follows order_ and is longer than the map.
        QVariantList bound;
        for (Bound b : order_)
            bound << values.at(b);
        QSqlQuery &q = total_.run(bound);
        if (!q.next())
            throw DbError(QStringLiteral("no audit total"));
        Day day{Amount::fromVariant(q.value(0)), q.value(1).toInt()};
        q.finish();
        return day;
    }

private:
    // The named moments the statement refers to. NextStart is the start hour of the following day,
    // and Open the mark stored as the end of a stay that is still running.
    enum Bound { Midnight, Start, NextStart, Noon, Evening, Open };

    // The statement with its bounds written as {S} and the like; each turns
    // into a placeholder, noted in text order for binding.
    QString bindBounds(QString sql)
    {
        // Matched as whole names with their braces, so "{S}" and "{S+}" cannot be mistaken for
        // each other.
        static const std::pair<const char *, Bound> names[] = {{"{MIDNIGHT}", Midnight}, {"{S}", Start}, {"{S+}", NextStart},
                                                               {"{N}", Noon}, {"{E}", Evening}, {"{OPEN}", Open}};
        // PostgreSQL gets the bound as a timestamp to compare with timestamps. On SQLite both
        // sides are texts padded to fixed width, whose alphabetical order is the order in time.
        const QString mark = pg_ ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
        // Works from left to right and goes on behind the inserted mark. "c.en > {S} AND c.en <=
        // {S+}" becomes two placeholders, and order_ gains Start and then NextStart. A name not in
        // the table stops the benchmark, which also catches a piece of the statement that was not
        // put in beforehand.
        for (qsizetype at = sql.indexOf(QLatin1Char('{')); at >= 0; at = sql.indexOf(QLatin1Char('{'), at)) {
            const qsizetype end = sql.indexOf(QLatin1Char('}'), at);
            const QString name = sql.mid(at, end - at + 1);
            const auto found = std::find_if(std::begin(names), std::end(names),
                                            [&](const auto &n) { return name == QLatin1String(n.first); });
            if (found == std::end(names))
                throw DbError(QStringLiteral("bench: unknown bound %1").arg(name));
            order_.push_back(found->second);
            sql.replace(at, name.size(), mark);
            at += mark.size();
        }
        return sql;
    }

    // Revenue is a price times a day factor, chosen by the first condition that holds. If the
    // rules gave hours 6, 12 and 18, a daily guest from an earlier day who leaves by 12:00 would
    // count 0, one leaving at 15:00 half, one staying past 18:00 full; a guest arriving at 15:00
    // and staying past 18:00 counts full as well. At 200 a night that is 0, 100, 200 and 200.
    QString totalSql()
    {
        // The SQLite form of the start cuts the unpadded texts apart. For "2026-3-5" the year is
        // read up to the first dash, the month from position 6 on, and the day behind the next
        // dash, found by instr at 2 + 6 = 8. With "8:05:00" this gives "2026-03-05 08:05:00".
        const QString day = QStringLiteral("r.") + col("rzjl", "开房日期");
        const QString time = QStringLiteral("r.") + col("rzjl", "开房时间");
        // The start as a comparable date-time: PostgreSQL reads "2026-3-5
        // 8:05:00" as it is; SQLite needs the padded text.
        const QString start = pg_
            ? QStringLiteral("CAST(%1 || ' ' || %2 AS TIMESTAMP)").arg(day, time)
            : QStringLiteral("printf('%04d-%02d-%02d %02d:%02d:%02d', CAST({D} AS INTEGER), CAST(substr({D}, 6) AS INTEGER), "
                             "CAST(substr({D}, instr(substr({D}, 6), '-') + 6) AS INTEGER), CAST({T} AS INTEGER), "
                             "CAST(substr({T}, -5, 2) AS INTEGER), CAST(substr({T}, -2) AS INTEGER))")
                  .replace(QStringLiteral("{D}"), day)
                  .replace(QStringLiteral("{T}"), time);
        // Both sides of the per-night division are cast to this type, since two whole numbers
        // would be divided as integers: 500 for 3 nights must give 166.67, not 166.
        const QString number = pg_ ? QStringLiteral("NUMERIC") : QStringLiteral("REAL");
        // An ended stay's settled amount per unit: the hourly charge in full,
        // the daily charge per night to the cent. A subquery per row rather
        // than a join, so the settled lines are read through their index and
        // not hashed whole (which PostgreSQL chooses for a join).
        const QString settled =
            QStringLiteral("(SELECT CASE WHEN r.%1 = '%2' THEN l.%3 WHEN l.%4 > 0 THEN ROUND(CAST(l.%3 AS %5) / "
                           "CAST(l.%6 AS %5), 2) ELSE 0 END FROM %7 l WHERE l.%8 = r.%9 AND l.%10 = r.%11 "
                           "ORDER BY l.\"ID\" DESC LIMIT 1)")
                .arg(col("rzjl", "计费方式"), StayValue::kHourly, col("tfzk", "房费"), col("tfzk", "在住时间"), number,
                     col("tfzk", "系统计时"), SqlTable("tfzk"), col("tfzk", "业务单编号"), col("rzjl", "业务单编号"))
                .arg(col("tfzk", "房间号"), col("rzjl", "所开房间号"));
        // Hourly: the settled charge, on the date whose window holds the end.
        // Daily: the price of a night (of the stay when open) times the day
        // factor, first matching line wins.
        const QString revenue =
            QStringLiteral("CASE WHEN c.mode = '%1' THEN (CASE WHEN c.en > {S} AND c.en <= {S+} THEN c.settled ELSE 0 END) "
                           "WHEN c.mode = '%2' THEN (CASE WHEN c.en = {OPEN} THEN c.price ELSE c.settled END) * "
                           "(CASE WHEN c.st >= {S+} THEN 0 WHEN c.en < {S} THEN 0 WHEN c.st < {S} AND c.en <= {N} THEN 0 "
                           "WHEN c.st <= {S} AND c.en <= {N} THEN 1.0 WHEN c.st <= {S} AND c.en < {E} THEN 0.5 "
                           "WHEN c.st <= {S} THEN 1.0 WHEN c.en <= {E} THEN 0.5 ELSE 1.0 END) ELSE 0 END")
                .arg(StayValue::kHourly, StayValue::kDaily);
        // The start is computed in this inner query because the outer WHERE filters on it by its
        // alias. Rows are limited by midnight, not by the day's start hour, so some get factor 0;
        // they add nothing to the sum but are counted. The long expressions must be in place
        // before bindBounds runs, which rejects names it does not know.
        const QString candidates =
            QStringLiteral("SELECT r.%1 AS mode, r.%2 AS price, r.%3 AS en, {START} AS st, {SETTLED} AS settled "
                           "FROM %4 r WHERE r.%3 >= {MIDNIGHT}")
                .arg(col("rzjl", "计费方式"), col("rzjl", "开房价"), col("rzjl", "退房时间"), SqlTable("rzjl"));
        // The start goes in last: arg() would take its printf format for markers.
        return bindBounds(QStringLiteral("SELECT COALESCE(SUM(%1), 0), COUNT(*) FROM (%2) c WHERE c.st < {S+}")
                              .arg(revenue, candidates)
                              .replace(QStringLiteral("{START}"), start)
                              .replace(QStringLiteral("{SETTLED}"), settled));
    }

    // The order of these members matters: total_ is prepared from a text that needs pg_ and fills
    // order_, so both must exist before it. With order_ declared after total_, the list would be
    // filled before it was constructed.
    bool pg_;
    std::vector<Bound> order_;
    Prepared rules_;
    Prepared total_;
};

// Ours against the hand-written aggregate, both with their history length.
struct AuditGrowth {
    QString engine;
    int years;
    double oursShort, oursLong, handShort, handLong;
    // Candidate stays of the audited day in either history. They are printed next to the times so
    // that one can see whether the day really was the same size in both.
    int staysShort, staysLong;
};
// One entry per engine, added when both lengths have been measured.
std::vector<AuditGrowth> g_auditGrowth;

// The audit of yesterday over a 300-room hotel's check-in history, on a
// one-year and a `years`-year history: the same last year, so the same day,
// and the time should follow the day's stays, not the history's length.
void runAudit(DbEngine engine, int years, int reps)
{
    const QString engineName = engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    qputenv("HOTEL_TEST_DB", engine == DbEngine::Postgres ? "postgres" : "sqlite");
    constexpr int kRooms = 300;
    const QDate today = BenchAuditToday();
    const QDate date = today.addDays(-1);
    struct Timed {
        double ours, hand;
        int stays;
    };
    std::map<int, Timed> byYears;
    for (const int length : {1, years}) {
        // With a `years` of 1 the second pass is dropped; the lookups after the loop then return
        // the same figures for both lengths.
        if (byYears.count(length))
            continue;
        QElapsedTimer build;
        build.start();
        TestDatabase db;
        DbSession &s = db.session();
        const BenchHistory made = FillBenchStayHistory(s, kRooms, length, today);
        std::printf("\n%s, %d rooms, %d year(s) of history: %d ended stays, %d open (built in %.1f s, %d repetitions)\n",
                    qPrintable(engineName), kRooms, length, made.endedStays, made.openStays, build.elapsed() / 1000.0, reps);
        std::printf("  %-34s %12s %12s %8s  %s\n", "operation", "ours", "hand", "ratio", "goal");
        std::fflush(stdout);

        HandAudit hand(s);
        // One untimed round each; the totals must agree before anything is timed.
        const DailyAuditResult ours = RunDailyAudit(s, date, today);
        const HandAudit::Day day = hand.run(date);
        // The audit's revenue is read back from the table it writes, not taken from its result, so
        // the comparison covers what was really stored.
        QSqlQuery written(s.database());
        const QString sumSql = QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 WHERE %3 = ?")
                                   .arg(col("ywk", "房费"), SqlTable("ywk"), col("ywk", "审核日期"));
        if (!written.prepare(sumSql))
            failed(written, sumSql);
        written.addBindValue(TextFormats::shortDate(date));
        if (!written.exec() || !written.next())
            failed(written, sumSql);
        const Amount oursRevenue = Amount::fromVariant(written.value(0));
        // The two sums are compared to the cent, because SQLite adds the hand-written one up in
        // floating point. Zero revenue rows are refused as well: an audit that booked nothing
        // would agree with an empty day.
        if (oursRevenue.roundedTo(2) != day.revenue.roundedTo(2) || ours.revenueRows == 0)
            throw DbError(QStringLiteral("bench: the audit of %1 booked %2 room revenue in %3 rows, the aggregate %4 over %5 stays")
                              .arg(TextFormats::shortDate(date), oursRevenue.toSqlText())
                              .arg(ours.revenueRows)
                              .arg(day.revenue.toSqlText())
                              .arg(day.stays));
        // The fixture has no calendar rows: every mark of the day is this audit's.
        const QString marksSql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = 1")
                                     .arg(SqlTable("fjsyb"), col("fjsyb", "年月"), SqlColumn("fjsyb", QString::number(date.day())));
        // A second check of the audit's writes: the number of rooms it says it charged must equal
        // the number of calendar cells set to 1 in the column named after the day, for example
        // column 16 on the 16th.
        QSqlQuery marks(s.database());
        if (!marks.prepare(marksSql))
            failed(marks, marksSql);
        marks.addBindValue(TextFormats::monthKey(date));
        if (!marks.exec() || !marks.next())
            failed(marks, marksSql);
        if (marks.value(0).toInt() != ours.chargedRooms)
            throw DbError(QStringLiteral("bench: the audit of %1 charged %2 rooms and marked %3")
                              .arg(TextFormats::shortDate(date))
                              .arg(ours.chargedRooms)
                              .arg(marks.value(0).toInt()));
        std::printf("  the day: %d candidate stays, %d revenue rows, %d charged rooms, room revenue %s\n", day.stays,
                    ours.revenueRows, ours.chargedRooms, qPrintable(oursRevenue.toSqlText()));

        std::vector<double> o, h;
        // The timed audits run for a date that the untimed round has already booked, so ours is
        // measured replacing its own earlier result, whereas the aggregate only reads.
        for (int i = 0; i < reps; ++i) {
            o.push_back(msOf([&] { RunDailyAudit(s, date, today); }));
            h.push_back(msOf([&] { hand.run(date); }));
        }
        report(engineName, kRooms, QStringLiteral("audit of a day, %1y history ms").arg(length), o, h, 2);
        byYears[length] = {medianOf(o), medianOf(h), day.stays};
    }
    // The references point into the map, which is not changed any more from here on.
    const Timed &a = byYears.at(1);
    const Timed &b = byYears.at(years);
    g_auditGrowth.push_back({engineName, years, a.ours, b.ours, a.hand, b.hand, a.stays, b.stays});
}

// The write-off statistics written by hand: the month's day texts and the
// six kinds listed in the WHERE, the grid's columns read in ledger order.
class HandWriteOffQuery {
public:
    // Prepared for 31 day texts followed by six kinds, 37 values in all. If the form's list of
    // kinds changes in number, the six here has to change with it, or the values will not fit the
    // placeholders.
    explicit HandWriteOffQuery(DbSession &session)
        : select_(session.database(),
                  QStringLiteral("SELECT \"ID\", %1 FROM %2 WHERE %3 IN (%4) AND %5 IN (%6) ORDER BY \"ID\"")
                      .arg(columns("dqxjk", {"业务单编号", "类别", "收支现金数", "日期", "操作员"}), SqlTable("dqxjk"),
                           col("dqxjk", "日期"), marks(31), col("dqxjk", "类别"), marks(6)))
    {
    }
    size_t month(const QDate &first)
    {
        QVariantList values;
        for (int d = 0; d < 31; ++d)
            values << TextFormats::shortDate(first.addDays(d));
        const Filter kinds = TForm47::Kinds();   // kept alive: the loop reads into it
        // The kinds come from the form itself. Each condition's value is a list and its members
        // are appended one by one, so they fill the second IN list after the days.
        for (const Filter::Condition &c : kinds.conditions())
            values += c.value.toList();
        QSqlQuery &q = select_.run(values);
        rows_.clear();
        while (q.next())
            rows_.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                             Amount::fromVariant(q.value(3)), q.value(4).toString(), q.value(5).toString()});
        return rows_.size();
    }

private:
    static QString marks(int n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }
    struct LedgerRow {
        qint64 id, order;
        QString kind;
        Amount movement;
        QString date, operatorName;
    };
    Prepared select_;
    std::vector<LedgerRow> rows_;
};

// The timings of the one-year and the long ledger on one engine. The row counts are those of the
// whole ledger, not of the listed month, and show how much longer the second one is.
struct LedgerGrowth {
    QString engine;
    int years;
    double oursShort, oursLong, handShort, handLong;
    int rowsShort, rowsLong;
};
std::vector<LedgerGrowth> g_ledgerGrowth;

// The write-off statistics of a month over a one-year and a `years`-year
// cash ledger of 150 rows a day: the same last year, so the same rows
// listed, as the form runs it (marks set in the ledger, rows read back)
// beside the plain SELECT of the same kinds and days.
void runWriteOffStatistics(DbEngine engine, int years, int reps)
{
    const QString engineName = engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    qputenv("HOTEL_TEST_DB", engine == DbEngine::Postgres ? "postgres" : "sqlite");
    constexpr int kPerDay = 150;
    // The two months below are each 31 days, counting the first day plus 30, and lie side by side:
    // the later covers today - 31 to today - 1, the earlier today - 62 to today - 32. They share
    // no row, so changing from one to the other moves every mark.
    const QDate today = BenchLedgerToday();
    // The last month, and the one before, of the history.
    const QDate months[] = {today.addDays(-62), today.addDays(-31)};
    // Table, date column, shown columns and sort order are taken from the form's own description,
    // so the benchmark follows the form when that changes.
    const RecordQueryDescription d = TForm47::Description();
    const DateRangeQuery query{d.table, d.dateColumn, TForm47::Kinds(), d.columns, d.sort};
    std::map<int, std::pair<double, double>> byYears;
    std::map<int, int> rowsByYears;
    for (const int length : {1, years}) {
        if (byYears.count(length))
            continue;
        QElapsedTimer build;
        build.start();
        TestDatabase db;
        DbSession &s = db.session();
        const int rows = FillBenchCashLedger(s, length, kPerDay, today);
        std::printf("\n%s, write-off statistics over %d year(s) of ledger: %d rows (built in %.1f s, %d repetitions)\n",
                    qPrintable(engineName), length, rows, build.elapsed() / 1000.0, reps);
        std::printf("  %-34s %12s %12s %8s  %s\n", "operation", "ours", "hand", "ratio", "goal");
        std::fflush(stdout);
        HandWriteOffQuery hand(s);
        const auto ours = [&](int range) {
            return size_t(MarkRowsInDateRange(s, query, months[range], months[range].addDays(30)).rows.count());
        };
        // An untimed query of the later month, made to print how many rows it lists. compareQuery
        // repeats both months before it times them.
        const size_t listed = ours(1);
        std::printf("  the month: %zu write-off rows listed\n", listed);
        // compareQuery adds its "same" row first, so this position will hold it after the call.
        const size_t before = BenchRows().size();
        compareQuery(engineName, QStringLiteral("write-offs %1y, ").arg(length), reps, ours,
                     [&](int range) { return hand.month(months[range]); });
        // The "same range" row: what a person querying again pays.
        const BenchRow &same = BenchRows()[before];
        byYears[length] = {same.ours, same.hand};
        rowsByYears[length] = rows;
    }
    g_ledgerGrowth.push_back({engineName, years, byYears.at(1).first, byYears.at(years).first, byYears.at(1).second,
                              byYears.at(years).second, rowsByYears.at(1), rowsByYears.at(years)});
}

// Prints what has been collected up to now, in run order. It is also called after an exception,
// when some tables may be empty, so the history sections appear only if they have entries.
void printSummary()
{
    std::printf("\nSummary (ratio = ours / hand-written; for posters, ours' throughput / hand-written's)\n");
    std::printf("%-9s %6s  %-34s %12s %12s %8s  %-8s\n", "engine", "rooms", "operation", "ours", "hand", "ratio", "goal");
    // Rows without a room count show a dash. "ok" or "MISSED" is information for the reader and
    // does not influence the exit code.
    for (const BenchRow &r : BenchRows())
        std::printf("%-9s %6s  %-34s %12.3f %12.3f %7.2fx  %-8s %s\n", qPrintable(r.engine),
                    r.rooms > 0 ? qPrintable(QString::number(r.rooms)) : "-",
                    qPrintable(r.operation), r.ours, r.hand, r.ratio, qPrintable(r.goal), r.met ? "ok" : "MISSED");
    if (!g_auditGrowth.empty()) {
        // The audit should cost what the day's stays cost: a longer history
        // within 1.2x of one year.
        std::printf("\nAudit against the history's length (ms; the day's stays in brackets)\n");
        std::printf("%-9s %-6s %10s %10s %8s  %-8s %10s %10s %8s\n", "engine", "years", "ours 1y", "ours Ny", "growth", "goal",
                    "hand 1y", "hand Ny", "growth");
        for (const AuditGrowth &g : g_auditGrowth) {
            // The long history's time divided by the one-year time; a one-year time of 0 gives
            // growth 0 instead of a division by zero. From 4.0 ms to 4.6 ms is 1.15x and within
            // the goal, to 5.0 ms is 1.25x and missed. Growth is judged for ours only, the
            // hand-written figure is there for comparison.
            const double growth = g.oursShort > 0 ? g.oursLong / g.oursShort : 0;
            std::printf("%-9s %-6d %10.3f %10.3f %7.2fx  %-8s %10.3f %10.3f %7.2fx  (%d / %d stays) %s\n",
                        qPrintable(g.engine), g.years, g.oursShort, g.oursLong, growth, "<= 1.2x", g.handShort, g.handLong,
                        g.handShort > 0 ? g.handLong / g.handShort : 0, g.staysShort, g.staysLong,
                        growth <= 1.2 ? "ok" : "MISSED");
        }
    }
    if (!g_stayGrowth.empty()) {
        // A day's stays cost what the day holds: 5 years within 1.2x of one.
        std::printf("\nStay query of one day against the history's length (ms, same day queried again)\n");
        std::printf("%-9s %-6s %10s %10s %8s  %-8s %10s %10s %8s\n", "engine", "years", "ours 1y", "ours Ny", "growth",
                    "goal", "hand 1y", "hand Ny", "growth");
        for (const DayQueryGrowth &g : g_stayGrowth) {
            const double growth = g.oursShort > 0 ? g.oursLong / g.oursShort : 0;
            std::printf("%-9s %-6d %10.3f %10.3f %7.2fx  %-8s %10.3f %10.3f %7.2fx  %s\n", qPrintable(g.engine), g.years,
                        g.oursShort, g.oursLong, growth, "<= 1.2x", g.handShort, g.handLong,
                        g.handShort > 0 ? g.handLong / g.handShort : 0, growth <= 1.2 ? "ok" : "MISSED");
        }
    }
    if (!g_ledgerGrowth.empty()) {
        // A month's statistics against the ledger's length; no goal is set.
        std::printf("\nWrite-off statistics against the ledger's length (ms, same month queried again)\n");
        std::printf("%-9s %-6s %10s %10s %8s  %10s %10s %8s\n", "engine", "years", "ours 1y", "ours Ny", "growth",
                    "hand 1y", "hand Ny", "growth");
        // Shown without a verdict; the sizes of both ledgers follow in brackets, so the growth in
        // time can be held against the growth in rows.
        for (const LedgerGrowth &g : g_ledgerGrowth)
            std::printf("%-9s %-6d %10.3f %10.3f %7.2fx  %10.3f %10.3f %7.2fx  (%d / %d rows)\n", qPrintable(g.engine),
                        g.years, g.oursShort, g.oursLong, g.oursShort > 0 ? g.oursLong / g.oursShort : 0, g.handShort,
                        g.handLong, g.handShort > 0 ? g.handLong / g.handShort : 0, g.rowsShort, g.rowsLong);
    }
    // Growth: time per room from 30 to 3,000 rooms, per engine and operation.
    std::printf("\nGrowth (ours, ms per 100 rooms; linear keeps it flat)\n");
    // Grouped by engine and operation, with the sizes sorted by room count inside, so a printed
    // line runs from the smallest hotel to the largest whatever order they were run in.
    std::map<std::pair<QString, QString>, std::map<int, double>> byOp;
    // Rates and rows without a room count do not fit a time per room, and a posting, a counter
    // draw, a check-in of seven rooms or the audit benchmark at its fixed 300 rooms do not vary
    // with the sizes tested here.
    for (const BenchRow &r : BenchRows())
        if (r.unit == QLatin1String("ms") && r.rooms > 0 && !r.operation.startsWith(QLatin1String("one posting"))
            && !r.operation.startsWith(QLatin1String("counter"))
            && !r.operation.startsWith(QLatin1String("check-in")) && !r.operation.startsWith(QLatin1String("audit")))
            byOp[{r.engine, r.operation}][r.rooms] = r.ours;
    for (const auto &[key, sizes] : byOp) {
        std::printf("%-9s %-34s", qPrintable(key.first), qPrintable(key.second));
        // Scaled to 100 rooms: 12 ms at 300 rooms prints as 4.000. A figure that rises with the
        // size means the time grows faster than the hotel.
        for (const auto &[rooms, ms] : sizes)
            std::printf("  %5d: %9.3f", rooms, ms * 100.0 / rooms);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is being constructed, so the default has
    // to be set before that. A platform already named in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Split in two around the construction of the application: this part runs before it exists,
    // and ApplyChineseLook needs the finished object.
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);

    // hotel_bench [sqlite] [postgres] [--sizes 30,300,3000 | --sizes none] [--query-rows N] [--audit-years N] [--ledger-years N] [--stay-years N] [--revenue-years N]
    QStringList engines;
    // The hotel sizes run by default. The counts below start at 0, which leaves their benchmarks
    // out unless an option asks for them.
    QList<int> sizes = {30, 300, 3000};
    int queryRows = 0;
    int auditYears = 0;
    int ledgerYears = 0;
    int stayYears = 0;
    int revenueYears = 0;
    // Read from the application after its construction, when Qt has taken out the options meant
    // for itself; the program's name is dropped.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            // Entries that are not positive numbers are skipped. That is how "none" works: it
            // converts to 0, the list stays empty and no hotel size is run, so the other
            // benchmarks can be run alone.
            for (const QString &n : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (n.toInt() > 0)
                    sizes << n.toInt();
        } else if (args[i] == QLatin1String("--query-rows") && i + 1 < args.size()) {
            queryRows = args[++i].toInt();
        } else if (args[i] == QLatin1String("--audit-years") && i + 1 < args.size()) {
            auditYears = args[++i].toInt();
        } else if (args[i] == QLatin1String("--ledger-years") && i + 1 < args.size()) {
            ledgerYears = args[++i].toInt();
        } else if (args[i] == QLatin1String("--stay-years") && i + 1 < args.size()) {
            stayYears = args[++i].toInt();
        } else if (args[i] == QLatin1String("--revenue-years") && i + 1 < args.size()) {
            revenueYears = args[++i].toInt();
        } else {
            engines << args[i];
        }
    }
    if (engines.isEmpty())
        engines = {QStringLiteral("sqlite"), QStringLiteral("postgres")};

    try {
        for (const QString &e : engines) {
            const DbEngine engine = e == QLatin1String("postgres") ? DbEngine::Postgres : DbEngine::Sqlite;
            // Without a PostgreSQL server to connect to the engine is passed over and not treated
            // as a failure, so a plain run still delivers the SQLite figures.
            if (engine == DbEngine::Postgres && qEnvironmentVariableIsEmpty("HOTEL_TEST_PG_PORT")) {
                std::printf("\npostgres skipped: no HOTEL_TEST_PG_PORT (bench/run.sh starts a cluster)\n");
                continue;
            }
            // Larger hotels take longer per round and get fewer repetitions: 15 at 30 rooms, 9
            // from 300 and 3 from 3000. The numbers are odd, so the median is one of the measured
            // values.
            for (int rooms : sizes)
                runSize(engine, BenchSize{rooms}, rooms >= 3000 ? 3 : rooms >= 300 ? 9 : 15);
            // From a million rows on, five repetitions instead of nine keep the run's length
            // bearable.
            if (queryRows > 0)
                runQuery(engine, queryRows, queryRows >= 1000000 ? 5 : 9);
            if (auditYears > 0)
                runAudit(engine, auditYears, 9);
            if (ledgerYears > 0)
                runWriteOffStatistics(engine, ledgerYears, 9);
            if (stayYears > 0)
                runStayQuery(engine, stayYears, 9);
            if (revenueYears > 0)
                RunRevenueBench(engine, revenueYears);
        }
    } catch (const std::exception &e) {
        // A failed check or statement ends the whole run, including engines still to come. The
        // results gathered before it are still printed, and the exit code tells a calling script
        // that the run is incomplete.
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        printSummary();
        return 1;
    }
    printSummary();
    // Zero means that the run finished and its checks agreed; a missed goal shows up only in the
    // printed summary.
    return 0;
}
