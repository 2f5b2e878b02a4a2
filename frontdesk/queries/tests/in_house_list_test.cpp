/*
 * Checks the recomputation that writes the charge so far, the money left and the shortage flag
 * into each order in zzkrk. Tests seed orders, their stays in krrzk and the room board in kfztk,
 * then call RecomputeInHouseList with a fixed moment, so the amounts do not depend on the clock.
 * The room tables must stay untouched, and a failure part way must undo the whole run. The seeding
 * functions stand outside the fixture because the failure test builds its own databases.
 */
#include "frontdesk/queries/in_house_list.h"

#include "common/db/db_error.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/stay/room_charge.h"

#include <gtest/gtest.h>

namespace {

// The captions' moment: day 2 at 13:00, so a daily stay from day 1 14:00 at
// 100 has run 1.5 days, 150 (the defaults of ywdbh).
const QDateTime kNow(QDate(2026, 3, 2), QTime(13, 0));

// The charge and the money left start at 1, a value no case expects, so a row the run skipped
// cannot pass for a computed one.
void addOrder(DbSession &session, qint64 order, const QString &payment, const char *prepaid)
{
    AddRow(session, QStringLiteral("zzkrk"),
           {{QStringLiteral("业务单编号"), order},
            {QStringLiteral("付款方式"), payment},
            {QStringLiteral("预收款"), QString::fromLatin1(prepaid)},
            {QStringLiteral("当前房费"), QStringLiteral("1")},
            {QStringLiteral("剩余款"), QStringLiteral("1")},
            {QStringLiteral("费用不足"), QStringLiteral("否")}});
}

// A daily room of the order from day 1, its own flag and the board's as given.
void addStay(DbSession &session, qint64 order, const QString &room, const QString &flag,
             const QString &time = QStringLiteral("14:00:00"))
{
    // The room is written twice, as a board row and as the stay the charge is computed from, both
    // with the same flag. A bad time goes in through the last argument.
    AddRow(session, QStringLiteral("kfztk"),
           {{QStringLiteral("客房号"), room}, {QStringLiteral("客房状态"), QStringLiteral("有客")},
            {QStringLiteral("费用不足"), flag}});
    AddRow(session, QStringLiteral("krrzk"),
           {{QStringLiteral("业务单编号"), order},
            {QStringLiteral("所开房间号"), room},
            {QStringLiteral("计费方式"), QStringLiteral("天")},
            {QStringLiteral("开房价"), QStringLiteral("100")},
            {QStringLiteral("开房日期"), QStringLiteral("2026-3-1")},
            {QStringLiteral("开房时间"), time},
            {QStringLiteral("费用不足"), flag}});
}

class InHouseListTest : public ::testing::Test {
protected:
    // This member hides the free function of the same name, so the call inside needs the leading
    // :: to reach it.
    void addOrder(qint64 order, const QString &payment, const char *prepaid)
    {
        ::addOrder(db.session(), order, payment, prepaid);
    }
    void addStay(qint64 order, const QString &room, const QString &flag) { ::addStay(db.session(), order, room, flag); }

    // Holds the rows of both tables as text, not just their flags, so another change to these rows
    // would show as well.
    QStringList roomFlags()
    {
        return TableRowsAsText(db.session(), QStringLiteral("kfztk")) + TableRowsAsText(db.session(), QStringLiteral("krrzk"));
    }

    TestDatabase db;
};

} // namespace

TEST_F(InHouseListTest, WritesEachOrdersChargeLeftAndFlag)
{
    // Each room costs 150 at kNow, and what is left is the prepayment minus the charge: 149 - 150
    // = -1 raises the flag, 150 - 150 = 0 does not. Two rooms make 300. Only the cash order is
    // flagged when short; the signed bill at -300 and the credit card at -140 stay 否.
    const struct {
        const char *name;
        qint64 order;
        QString payment;
        const char *prepaid;
        int rooms;
        const char *charge;
        const char *left;
        const char *flag;
    } cases[] = {
        {"cash, short by one yuan", 30001, QStringLiteral("现金"), "149", 1, "150", "-1", "是"},
        {"cash, exactly covered", 30002, QStringLiteral("现金"), "150", 1, "150", "0", "否"},
        {"signed bill far over its prepayment", 30003, QStringLiteral("签单"), "0", 2, "300", "-300", "否"},
        {"credit card over its prepayment", 30004, QStringLiteral("信用卡"), "10", 1, "150", "-140", "否"},
        {"cash, no room left", 30005, QStringLiteral("现金"), "80", 0, "0", "80", "否"},
    };
    // The number runs on across the orders, so no two stays share a room: 30003 gets 103 and 104,
    // and 30004 gets 105.
    int room = 101;
    for (const auto &c : cases) {
        addOrder(c.order, c.payment, c.prepaid);
        for (int r = 0; r < c.rooms; ++r)
            addStay(c.order, QString::number(room++), QStringLiteral("否"));
    }

    // Twice at one moment: the same values.
    for (int run = 0; run < 2; ++run) {
        RecomputeInHouseList(db.session(), kNow);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", run " << run);
            Table t = OneRowWhere(db.session(), QStringLiteral("zzkrk"), QStringLiteral("业务单编号"), c.order);
            // The amounts are plain digits, so Latin-1 is enough for them, while the flag is
            // Chinese text and has to be read as UTF-8.
            EXPECT_EQ(t.amount(QStringLiteral("当前房费")), *Amount::parse(QString::fromLatin1(c.charge)));
            EXPECT_EQ(t.amount(QStringLiteral("剩余款")), *Amount::parse(QString::fromLatin1(c.left)));
            EXPECT_EQ(t.text(QStringLiteral("费用不足")), QString::fromUtf8(c.flag));
        }
    }
    EXPECT_EQ(db.session().transactionDepth(), 0);
}

// The board keeps its colours: a short order's rooms are not raised, a
// covered order's raised rooms are not cleared.
TEST_F(InHouseListTest, LeavesEveryRoomFlagAsItIs)
{
    // Nothing prepaid against a charge of 150 leaves -150, so this order is flagged while its room
    // keeps 否.
    addOrder(30001, QStringLiteral("现金"), "0");      // short now
    addStay(30001, QStringLiteral("101"), QStringLiteral("否"));
    // 1000 - 150 leaves 850, so the order is covered although its room still carries 是.
    addOrder(30002, QStringLiteral("现金"), "1000");   // covered since a top-up
    addStay(30002, QStringLiteral("102"), QStringLiteral("是"));
    // A raised room without any stay, which must not be cleared either.
    AddRow(db.session(), QStringLiteral("kfztk"),
           {{QStringLiteral("客房号"), QStringLiteral("103")}, {QStringLiteral("费用不足"), QStringLiteral("是")}});
    const QStringList before = roomFlags();

    RecomputeInHouseList(db.session(), kNow);
    // Shows that the run did its work: without this check, a call that did nothing would pass the
    // comparison of the rooms.
    EXPECT_EQ(OneRowWhere(db.session(), QStringLiteral("zzkrk"), QStringLiteral("业务单编号"), 30001)
                  .text(QStringLiteral("费用不足")),
              QStringLiteral("是"));
    EXPECT_EQ(roomFlags(), before);
}

// The first order's new values are written before the second one fails:
// the whole run goes back.
TEST(InHouseList, AFailureLeavesEveryOrderAsItWas)
{
    const struct {
        const char *name;
        QString secondStart;   // the second order's check-in time
        bool failWrite;        // the second order's row refuses the write
        std::string error;     // what the caller is told
    } cases[] = {
        {"unreadable stay", QStringLiteral("25:00:00"), false,
         "业务单编号 30002 所开房间号 102: 开房时间无法识别: 2026-3-1 25:00:00"},
        {"failed write", QStringLiteral("14:00:00"), true, "forced failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, since both use the same order numbers and the forced
        // failure must not reach into another case.
        TestDatabase db;
        DbSession &s = db.session();
        addOrder(s, 30001, QStringLiteral("现金"), "0");
        addStay(s, 30001, QStringLiteral("101"), QStringLiteral("否"));
        addOrder(s, 30002, QStringLiteral("现金"), "0");
        addStay(s, 30002, QStringLiteral("102"), QStringLiteral("否"), c.secondStart);
        // The condition limits the failure to the second order's row, so the update of the first
        // order goes through and there is something to take back.
        if (c.failWrite)
            FailEvery(db, QStringLiteral("zzkrk"), QStringLiteral("UPDATE"), QStringLiteral("NEW.\"业务单编号\" = 30002"));
        const QStringList before = TableRowsAsText(s, QStringLiteral("zzkrk"));

        // Stays empty if nothing is thrown, and then the search for the expected text below fails,
        // so a run that wrongly succeeds is caught too.
        std::string error;
        try {
            RecomputeInHouseList(s, kNow);
        } catch (const std::exception &e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The first order had nothing prepaid and would read 150 and -150 if its update had
        // survived. It must still hold the 1 and 1 it was seeded with.
        EXPECT_EQ(TableRowsAsText(s, QStringLiteral("zzkrk")), before);
        EXPECT_EQ(s.transactionDepth(), 0);
    }
}
