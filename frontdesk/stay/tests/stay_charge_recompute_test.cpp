/*
 * Runs RecomputeStayCharges against a test database and checks what it leaves in three tables:
 * totals and flag of the order in zzkrk, the flag of the stay in krrzk and the flag of the board
 * in kfztk. The fixture fills these tables, each test runs the recompute at a fixed time, and the
 * readers fetch the stored values afterwards. Later tests cover rollback on unreadable data and
 * runs that overlap with another desk's session. The last test checks separately that the billing
 * rules come from the parameter row.
 */
#include "common/db/db_session.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/stay/room_charge.h"
#include "frontdesk/stay/stay_charge_recompute.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// For a stay begun on 1 March at 14:00 this end is past noon, so it counts 1.5 days; the 11:00 one
// below counts 1.
const QDateTime kDay2At13(QDate(2024, 3, 2), QTime(13, 0));
const QDateTime kDay2At11(QDate(2024, 3, 2), QTime(11, 0));

class Recompute : public ::testing::Test {
protected:
    // Adds the board row only. A room added this way without a stay shows what a run does to a
    // flag that no order stands behind.
    void addRoom(const QString &room, const QString &flag = "否")
    {
        Table t(db.session(), "kfztk");
        t.open();
        t.append();
        t.set("客房号", room);
        t.set("客房状态", "有客");
        t.set("费用不足", flag);
        t.post();
    }

    // Leaves the totals and the flag unset, so what the tests read there later is either the
    // column's initial value or the recompute's work.
    void addOrder(qint64 order, const QString &payment, const char *prepaid)
    {
        Table t(db.session(), "zzkrk");
        t.open();
        t.append();
        t.set("业务单编号", order);
        t.set("付款方式", payment);
        t.set("预收款", *Amount::parse(prepaid));
        t.post();
    }

    // Adds the board row as well, so a test must not call addRoom for the same room. The order row
    // may follow later, as it does in these tests.
    void addStay(qint64 order, const QString &room, const QString &mode, const char *price, const QString &date,
                 const QString &time)
    {
        addRoom(room);
        Table t(db.session(), "krrzk");
        t.open();
        t.append();
        t.set("业务单编号", order);
        t.set("所开房间号", room);
        t.set("计费方式", mode);
        t.set("开房价", *Amount::parse(price));
        t.set("开房日期", date);
        t.set("开房时间", time);
        t.post();
    }

    // Reads the first match only. "(none)" keeps a missing row apart from a stored 否.
    QString flag(const QString &table, const QString &keyColumn, const QVariant &key)
    {
        Table t(db.session(), table);
        t.setFilter(Filter::equals(keyColumn, key));
        t.open();
        return t.first() ? t.text("费用不足") : QStringLiteral("(none)");
    }
    QString orderFlag(qint64 order) { return flag("zzkrk", "业务单编号", order); }
    QString stayFlag(const QString &room) { return flag("krrzk", "所开房间号", room); }
    QString boardFlag(const QString &room) { return flag("kfztk", "客房号", room); }

    // Returns charge and remainder, in that order. It has no answer for a missing order, so ask
    // only for one that was added.
    std::pair<Amount, Amount> totals(qint64 order)
    {
        Table t(db.session(), "zzkrk");
        t.setFilter(Filter::equals("业务单编号", order));
        t.open();
        return {t.amount("当前房费"), t.amount("剩余款")};
    }

    // Plays the top-up: the prepayment is stored with the order and with each of its room rows, so
    // both tables are changed.
    void setPrepaid(qint64 order, const char *amount)
    {
        for (const char *table : {"zzkrk", "krrzk"}) {
            Table t(db.session(), table);
            t.setFilter(Filter::equals("业务单编号", order));
            t.open();
            for (t.first(); !t.atEnd(); t.next()) {
                t.edit();
                t.set("预收款", *Amount::parse(amount));
                t.post();
            }
        }
    }

    TestDatabase db;
};

} // namespace

TEST_F(Recompute, FlagsCashOrdersTheirPrepaymentNoLongerCovers)
{
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");   // 1.5 days: 150
    addOrder(30001, "现金", "100");
    addStay(30002, "102", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30002, "现金", "150");                                  // exactly covered
    addStay(30003, "103", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30003, "签单", "0");                                    // never flagged
    addStay(30004, "104", "天", "100", "2024-3-1", "14:00:00");
    addStay(30004, "105", "小时", "30", "2024-3-2", "10:00:00");    // 3 hours: 90
    addOrder(30004, "现金", "200");
    // No stay uses this room, so the run has to clear the flag although no order leads to it.
    addRoom("106", "是");                                           // left over from an earlier run

    const RecomputeResult result = RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
    // The vector comparison also fixes the order of the numbers. 30004 is short only as a sum: 150
    // for room 104 and 90 for room 105 make 240 against 200 prepaid.
    EXPECT_EQ(result.shortOrders, (std::vector<qint64>{30001, 30004}));

    struct Expect { qint64 order; const char *flag; const char *charge; const char *left; };
    // Short means a remainder below zero: 150 - 150 = 0 is still covered. The signed bill reaches
    // -150 and keeps 否, because its payment way is not cash.
    for (const Expect &e : {Expect{30001, "是", "150", "-50"}, Expect{30002, "否", "150", "0"},
                            Expect{30003, "否", "150", "-150"}, Expect{30004, "是", "240", "-40"}}) {
        SCOPED_TRACE(e.order);
        EXPECT_EQ(orderFlag(e.order), e.flag);
        EXPECT_EQ(totals(e.order), std::make_pair(*Amount::parse(e.charge), *Amount::parse(e.left)));
    }
    for (const char *room : {"101", "104", "105"}) {
        EXPECT_EQ(stayFlag(room), "是") << room;
        EXPECT_EQ(boardFlag(room), "是") << room;
    }
    // Room 106 has a board row but no krrzk row, hence "(none)".
    for (const char *room : {"102", "103", "106"}) {
        EXPECT_EQ(stayFlag(room), QString(room) == "106" ? "(none)" : "否") << room;
        EXPECT_EQ(boardFlag(room), "否") << room;
    }
}

// A row rewritten with the values it had still costs a write, and on a
// shared server every desk's recompute would churn every in-house row.
TEST_F(Recompute, RewritesOnlyTheRowsWhoseValuesChanged)
{
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30001, "现金", "100");                                  // short
    addStay(30002, "102", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30002, "现金", "1000");
    addOrder(30003, "现金", "0");                                    // no rooms: charge 0
    // The first run brings the rows to their final values; only the second run, at the same time,
    // is measured.
    RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);

    // A row's version: PostgreSQL's xmin moves with every write; on SQLite
    // the session counts the rows it changed.
    const bool pg = db.session().engine() == DbEngine::Postgres;
    // On SQLite the three lists all hold the same counter, which belongs to one connection, so the
    // measured run must use this same session. On PostgreSQL the rows are sorted by key because an
    // unsorted read promises no order. A row lock leaves xmin alone, so locking does not count as
    // a rewrite.
    auto versions = [&](const char *table, const char *key) {
        if (!pg)
            return QStringList{db.session().scalar("SELECT total_changes()").toString()};
        QSqlQuery q = db.session().exec(
            QStringLiteral("SELECT CAST(xmin AS TEXT) FROM %1 ORDER BY \"%2\"").arg(table, key));
        QStringList out;
        while (db.session().next(q))
            out << q.value(0).toString();
        return out;
    };
    const QStringList rooms = versions("kfztk", "客房号");
    const QStringList orders = versions("zzkrk", "业务单编号");
    const QStringList stays = versions("krrzk", "所开房间号");
    RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
    EXPECT_EQ(versions("kfztk", "客房号"), rooms);
    EXPECT_EQ(versions("zzkrk", "业务单编号"), orders);
    EXPECT_EQ(versions("krrzk", "所开房间号"), stays);

    // An emptied total is not a 0 already in place.
    db.session().exec("UPDATE zzkrk SET \"当前房费\" = NULL WHERE \"业务单编号\" = 30003");
    RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
    // Counted in SQL, so the check does not depend on how a NULL reads through amount().
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM zzkrk WHERE \"当前房费\" IS NULL").toInt(), 0);
    EXPECT_EQ(totals(30003), std::make_pair(Amount(), Amount()));
    EXPECT_EQ(totals(30001), std::make_pair(*Amount::parse("150"), *Amount::parse("-50")));
    EXPECT_EQ(orderFlag(30001), "是");
    EXPECT_EQ(stayFlag("101"), "是");
    EXPECT_EQ(boardFlag("101"), "是");
    EXPECT_EQ(boardFlag("102"), "否");
}

TEST_F(Recompute, TopUpClearsOrderAndBoardButNotTheRooms)
{
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30001, "现金", "100");
    RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
    ASSERT_EQ(orderFlag(30001), "是");

    // 500 prepaid against a charge of 150 leaves 350, so the order is no longer short.
    setPrepaid(30001, "500");
    const RecomputeResult result = RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
    EXPECT_TRUE(result.shortOrders.empty());
    EXPECT_EQ(orderFlag(30001), "否");
    EXPECT_EQ(boardFlag("101"), "否");
    // The stay row keeps its 是 after the top-up. Whoever reads krrzk must not take that flag as
    // the order's present state; zzkrk has it.
    EXPECT_EQ(stayFlag("101"), "是");
    EXPECT_EQ(totals(30001), std::make_pair(Amount::fromInt(150), Amount::fromInt(350)));
}

TEST_F(Recompute, NextPeriodProjectsOneMoreDayOrHourWithoutTheHourlyMinimum)
{
    // High enough to make order 30002 short if the projection applied it: 500 against 130 prepaid.
    // The expected 120 shows that it does not.
    db.session().exec("UPDATE ywdbh SET \"钟点最低房费\" = 500");
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");   // 1 day now, 2 next
    addOrder(30001, "现金", "150");
    addStay(30002, "102", "小时", "30", "2024-3-2", "9:00:00");    // 2 hours: 3 billed, 4 next = 120
    addOrder(30002, "现金", "130");

    // At 11:00 the current charges are 100 against 150, and 3 × 30 = 90 against 130, so neither
    // order is short yet.
    EXPECT_TRUE(RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At11).shortOrders.empty());
    EXPECT_EQ(totals(30001).first, Amount::fromInt(100));

    // One period ahead, order 30001 owes 2 × 100 = 200 against 150, and order 30002 owes 4 × 30 =
    // 120 against 130.
    const RecomputeResult ahead = RecomputeStayCharges(db.session(), ChargeMode::NextPeriod, kDay2At11);
    EXPECT_EQ(ahead.shortOrders, std::vector<qint64>{30001});
    EXPECT_EQ(orderFlag(30001), "是");
    EXPECT_EQ(boardFlag("101"), "是");
    EXPECT_EQ(totals(30001), std::make_pair(Amount::fromInt(200), Amount::fromInt(-50)));
    EXPECT_EQ(orderFlag(30002), "否");
    EXPECT_EQ(totals(30002), std::make_pair(Amount::fromInt(120), Amount::fromInt(10)));
}

TEST_F(Recompute, UnreadableStayChangesNothingAndNamesOrderAndRoom)
{
    // A bystander with no stay: a completed run would clear this flag, so finding it still set
    // shows that the board was rolled back too.
    addRoom("109", "是");
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30001, "现金", "100");
    // Hour 25 cannot be read. The order before it is readable and short, 150 against 100, so a
    // partial run would leave traces there.
    addStay(30002, "102", "天", "100", "2024-3-1", "25:00:00");
    addOrder(30002, "现金", "100");

    try {
        RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
        // Without this a run that throws nothing would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const StayDataError &e) {
        EXPECT_EQ(e.text().toStdString(), "业务单编号 30002 所开房间号 102: 开房时间无法识别: 2024-3-1 25:00:00");
    }
    EXPECT_EQ(boardFlag("109"), "是");
    EXPECT_EQ(orderFlag(30001), "否");
    EXPECT_EQ(totals(30001).first, Amount());
    // The exception must also have closed the run's own transaction, or later work on this session
    // would join it.
    EXPECT_EQ(db.session().transactionDepth(), 0);

    // Mended, the next order's room with an unknown billing mode is named.
    db.session().exec("UPDATE krrzk SET \"开房时间\" = '14:00:00' WHERE \"所开房间号\" = '102'");
    // Order 30002 can be read again, so the run gets as far as this one.
    addStay(30003, "203", "月", "100", "2024-3-1", "14:00:00");
    addOrder(30003, "现金", "100");
    try {
        RecomputeStayCharges(db.session(), ChargeMode::Current, kDay2At13);
        ADD_FAILURE() << "no error";
    } catch (const StayDataError &e) {
        EXPECT_EQ(e.text().toStdString(), "业务单编号 30003 所开房间号 203: 未知的计费方式: 月");
    }
}

TEST_F(Recompute, InvalidNowIsSaidOnceAndBlamesNoStay)
{
    // The cases share one database and run in this order: the first needs it empty, the second
    // adds the stay.
    const struct {
        const char *name;
        bool withStay;
    } cases[] = {{"without any stay", false}, {"with a stay", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withStay) {
            addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");
            addOrder(30001, "现金", "100");
        }
        try {
            RecomputeStayCharges(db.session(), ChargeMode::Current, QDateTime());
            ADD_FAILURE() << "no error";
        } catch (const StayDataError &e) {
            // The whole text is compared: no order or room may stand in front, since the fault
            // lies in the time passed in.
            EXPECT_EQ(e.text().toStdString(), "计费截止时间无效");
        }
    }
}

// Room 101 is checked out and in again while a recompute that read the old
// stay waits for the room's row: the new guest's stay must not get the old
// stay's flag.
TEST_F(Recompute, FlagsOnlyTheStayItRead)
{
    // The test needs two sessions writing at once.
    if (db.engine() == DbEngine::Sqlite)
        GTEST_SKIP() << "SQLite lets no other desk write while a recompute runs";
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30001, "现金", "0");   // short: the recompute flags room 101

    // The other desk's check-out and check-in, room row first.
    auto desk = db.openSession();
    auto work = std::make_unique<UnitOfWork>(*desk);
    // The open transaction now holds the lock on the room's row, which the recompute needs for its
    // board flag.
    desk->exec("UPDATE kfztk SET \"客房状态\" = '有客' WHERE \"客房号\" = '101'");

    // The recompute runs in a session of its own, against the old stay. The second function then
    // swaps that stay, within the desk's transaction, for order 30002 in the same room with a
    // later start and 1000 prepaid.
    const OtherDeskRun recompute = RunOtherDeskWhileHeld(
        db, work, [](DbSession &s) { RecomputeStayCharges(s, ChargeMode::Current, kDay2At13); },
        [&] {
            desk->exec("DELETE FROM zzkrk WHERE \"业务单编号\" = 30001");
            desk->exec("INSERT INTO zzkrk (\"业务单编号\", \"付款方式\", \"预收款\") VALUES (30002, '现金', 1000)");
            desk->exec("DELETE FROM krrzk WHERE \"业务单编号\" = 30001");
            desk->exec("INSERT INTO krrzk (\"业务单编号\", \"所开房间号\", \"计费方式\", \"开房价\", \"开房日期\", "
                       "\"开房时间\", \"费用不足\") VALUES (30002, '101', '天', 100, '2024-3-2', '12:00:00', '否')");
        });
    ASSERT_TRUE(recompute.finished);
    // Had the recompute not waited, the two would not have overlapped and the flag check below
    // would prove nothing.
    EXPECT_TRUE(recompute.waited);
    EXPECT_EQ(recompute.error, "");
    // The new row was inserted with 否. A write that matched the room number alone would have
    // turned it to 是.
    EXPECT_EQ(stayFlag("101").toStdString(), "否");
}

// A check-in locks its room and then adds its order, while any desk may be
// rewriting room flags and order totals: neither side may end in a deadlock.
TEST_F(Recompute, RacesCheckInsWithoutDeadlock)
{
    addStay(30001, "101", "天", "100", "2024-3-1", "14:00:00");
    addOrder(30001, "现金", "0");   // short: every recompute flags room 101 again
    constexpr int kRounds = 80;
    // Set by whichever thread fails, so the other ends after its current round.
    std::atomic<bool> stop{false};
    // Each text is written by one thread and read here only after both have ended, so it needs no
    // lock.
    QString checkInError;
    QString recomputeError;

    std::unique_ptr<QThread> checkIns(QThread::create([&] {
        try {
            // Opened inside the thread, because a Qt SQL connection belongs to the thread that
            // created it.
            auto s = db.openSession();
            for (int i = 0; i < kRounds && !stop; ++i) {
                UnitOfWork work(*s);
                // Takes the room's lock first and clears the flag, so the next recompute has to
                // write this row again and meets the lock.
                s->exec("UPDATE kfztk SET \"费用不足\" = '否', \"客房状态\" = '有客' WHERE \"客房号\" = '101'");
                QThread::msleep(2);   // the guest file and the stay rows are written in between
                // Order numbers run from 40000 to 40079, one for each round. These orders get no
                // room rows, so only 30001 is ever short.
                s->exec("INSERT INTO zzkrk (\"业务单编号\", \"付款方式\", \"预收款\") VALUES (?, '现金', 500)", {40000 + i});
                work.commit();
            }
        } catch (const std::exception &e) {
            checkInError = QString::fromStdString(e.what());
            stop = true;
        }
    }));
    std::unique_ptr<QThread> recomputes(QThread::create([&] {
        try {
            auto s = db.openSession();
            for (int i = 0; i < kRounds && !stop; ++i)
                RecomputeStayCharges(*s, ChargeMode::Current, kDay2At13);
        } catch (const std::exception &e) {
            recomputeError = QString::fromStdString(e.what());
            stop = true;
        }
    }));
    checkIns->start();
    recomputes->start();
    // The flag is read between rounds only. A thread stuck waiting in the database would never see
    // it, so its session is ended as well.
    const auto stopBoth = [&] {
        stop = true;
        db.endOtherSessions();
    };
    // Kept in a variable and asserted only after the second wait: a failed ASSERT leaves the test
    // at once, and destroying a QThread that still runs aborts the program.
    const bool checkInsEnded = FinishesOrIsStopped(*checkIns, 120000, stopBoth);
    ASSERT_TRUE(FinishesOrIsStopped(*recomputes, 120000, stopBoth));
    ASSERT_TRUE(checkInsEnded);
    EXPECT_EQ(checkInError.toStdString(), "");
    EXPECT_EQ(recomputeError.toStdString(), "");
    // The first order plus 80 check-ins makes 81, so no round was lost without an error.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM zzkrk").toInt(), 1 + kRounds);
}

TEST(BillingRules, ReadFromTheParameterRow)
{
    TestDatabase db;
    // Each value checked below differs from its default (6, 12, 18, 0.5, 0.5, 3, 1) and from the
    // other values, so a column left unread or swapped with another fails.
    db.session().exec("UPDATE ywdbh SET \"时间一\" = 5, \"时间二\" = 11, \"时间三\" = 17, \"计费天数\" = 0.7, "
                      "\"取舍时数\" = 0.2, \"最低时数\" = 2, \"最高时数\" = 9, \"钟点最低房费\" = 40");
    const BillingRules r = LoadBillingRules(db.session());
    EXPECT_EQ(std::make_tuple(r.earlyHour, r.noonHour, r.lateHour), std::make_tuple(5, 11, 17));
    EXPECT_EQ(r.dayFraction, *Amount::parse("0.7"));
    EXPECT_EQ(r.roundingHours, *Amount::parse("0.2"));
    EXPECT_EQ(r.minimumHours, Amount::fromInt(2));
    EXPECT_EQ(r.hourlyMinimumNext, Amount::fromInt(40));
}
