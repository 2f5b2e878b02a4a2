/*
 * Tests the panel that lists cash orders whose prepayment is below their room charge. The fixture
 * stores five orders around that limit, and a test calls check or clicks a button, then compares
 * the listed orders, the detail fields and the values stored in zzkrk. Charges are worked out
 * either up to now or for the next period, and the result is written to the database, so closing
 * the panel has to compute the current charges again.
 */
#include "common/amount.h"
#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/test_database.h"
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/shell/shortfall_panel.h"
#include "frontdesk/shell/tests/board_mouse.h"
#include "frontdesk/shell/tests/board_rooms.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Orders = std::vector<qint64>;

// Five orders seen on 2026-12-17 09:30, each room billed one day (100) so
// far and two days (200) in the next period.
struct PanelFixture {
    PanelFixture()
    {
        DbSession &s = db.session();
        AddInHouseOrder(s, 501, "张伟", "现金", "50", {"101"});           // short now
        AddInHouseOrder(s, 502, "王芳", "现金", "100", {"102"});          // exactly covered, short next period
        AddInHouseOrder(s, 503, "李娜", "签单", "0", {"103"});            // not cash: never flagged
        AddInHouseOrder(s, 504, "刘洋", "现金", "300", {"104"});          // covered in both
        AddInHouseOrder(s, 505, "陈静", "现金", "150", {"105", "106"});   // two rooms, 200 now
        area.resize(1016, 460);
        // A child widget counts as visible only while its parent is shown, so without this
        // isVisible() on the panel would stay false.
        area.show();
    }

    QString orderColumn(qint64 order, const char *column)
    {
        // A column name cannot be bound as a value, so it is put into the SQL text, while the
        // order number is bound.
        return db.session()
            .scalar(QString("SELECT \"%1\" FROM \"zzkrk\" WHERE \"业务单编号\" = ?").arg(column), {order})
            .toString();
    }
    // Parsed so that tests compare amounts and not the way the database writes them; the column
    // must hold a valid amount.
    Amount currentCharge(qint64 order) { return *Amount::parse(orderColumn(order, "当前房费")); }

    TestDatabase db;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    QWidget area;
    // Declared last because it uses the members above. It is also destroyed first, before its
    // parent area, which would otherwise try to delete it as a child.
    ShortfallPanel panel{db.session(), messages, clock, &area};
};

} // namespace

TEST(ShortfallPanel, ListsTheShortCashOrdersWithTheirDetailsAndCoversItsArea)
{
    PanelFixture f;
    EXPECT_FALSE(f.panel.isVisible());

    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    EXPECT_TRUE(f.panel.isVisible());
    // 501 paid 50 of 100 and 505 paid 150 of 200. 502 paid exactly its 100, which is not short.
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 505}));
    EXPECT_EQ(f.panel.tiles()->captionFor(1), "陈静");
    EXPECT_EQ(f.panel.geometry(), f.area.rect());

    const QStringList first = {"501", "张伟", "身份证", "330106198501010501", "浙江省杭州市西湖区", "现金", "50", "100"};
    for (int field = 0; field < first.size(); ++field)
        EXPECT_EQ(f.panel.detail()->fieldText(field), first[field]) << field;
    // The detail follows the tile: row 1 is order 505, whose two rooms at 100 each make a charge
    // of 200.
    f.panel.tiles()->setCurrentRow(1);
    EXPECT_EQ(f.panel.detail()->fieldText(0), "505");
    EXPECT_EQ(f.panel.detail()->fieldText(7), "200");

    // The panel must keep covering its area when the area changes size later, not just when it
    // opens.
    f.area.resize(900, 420);
    EXPECT_EQ(f.panel.geometry(), f.area.rect());
    EXPECT_TRUE(f.messages.shown.isEmpty());
}

TEST(ShortfallPanel, WithNoShortOrderItAppearsOnlyWhenAskedToAlways)
{
    PanelFixture f;
    // 1000 is above any charge in the fixture, so no order is short.
    f.db.session().exec("UPDATE \"zzkrk\" SET \"预收款\" = 1000");

    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    EXPECT_FALSE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.listedOrders().empty());
    // 0 stands for no current order when the list is empty.
    EXPECT_EQ(f.panel.currentOrder(), 0);

    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::Always));
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.listedOrders().empty());
    EXPECT_EQ(f.panel.detail()->fieldText(0), "");
}

TEST(ShortfallPanel, NextPeriodButtonWarnsEarlyAndTheCloseButtonUndoesIt)
{
    PanelFixture f;
    QSignalSpy recomputed(&f.panel, &ShortfallPanel::chargesRecomputed);
    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    // A direct call of check does not send the signal; the two button clicks below send it once
    // each.
    EXPECT_EQ(recomputed.count(), 0);
    EXPECT_EQ(f.panel.closeButton()->text(), "  关 闭 审 核 窗 口  &C");
    EXPECT_EQ(f.panel.nextPeriodButton()->text(), "    即将费用不足客人预审提醒");

    f.panel.nextPeriodButton()->click();
    EXPECT_TRUE(f.panel.isVisible());
    // With 200 for each room, 502 is now short with its 100 and 505 with 150 of 400, while 504
    // still covers 200 with 300.
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 502, 505}));
    EXPECT_EQ(f.currentCharge(502), Amount::fromInt(200));   // the projection is stored
    EXPECT_EQ(f.orderColumn(503, "费用不足"), "否");
    EXPECT_EQ(recomputed.count(), 1);

    // Closing computes the current charges again: 502 drops back from 200 to 100 and loses its
    // flag, while 501 is short either way and keeps it.
    f.panel.closeButton()->click();
    EXPECT_FALSE(f.panel.isVisible());
    EXPECT_TRUE(f.panel.listedOrders().empty());
    EXPECT_EQ(f.panel.detail()->fieldText(1), "");
    EXPECT_EQ(f.currentCharge(502), Amount::fromInt(100));
    EXPECT_EQ(f.orderColumn(502, "费用不足"), "否");
    EXPECT_EQ(f.orderColumn(501, "费用不足"), "是");
    EXPECT_EQ(recomputed.count(), 2);
}

TEST(ShortfallPanel, DoubleClicksRunTheirCommandOnlyWhenItIsEnabled)
{
    struct Case {
        bool topUpEnabled, addRoomEnabled;
    };
    // Covers the four combinations, each with a new fixture so that the signal counts start at
    // zero. The mixed cases show that each double click depends on its own command alone.
    for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}, Case{false, true}}) {
        PanelFixture f;
        QAction topUp, addRoom;
        topUp.setEnabled(c.topUpEnabled);
        addRoom.setEnabled(c.addRoomEnabled);
        QSignalSpy toppedUp(&topUp, &QAction::triggered), roomAdded(&addRoom, &QAction::triggered);
        f.panel.setCommands(&topUp, &addRoom);
        ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
        // Attached after the check, so it records only selections made by the double clicks.
        QSignalSpy selected(&f.panel, &ShortfallPanel::orderSelected);

        DoubleClickTile(f.panel.tiles(), 1);
        EXPECT_EQ(f.panel.currentOrder(), 505);
        EXPECT_EQ(toppedUp.count(), c.topUpEnabled ? 1 : 0);
        EXPECT_EQ(roomAdded.count(), 0);
        // The in-house list follows the tile before a form opens on it.
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(selected.last().first().toLongLong(), 505);

        // The first and the last of the eight detail fields. Each double click should run the
        // add-room command once, hence the 2 below, and leave the top-up count alone.
        for (int field : {0, 7}) {
            QLineEdit *text = f.panel.detail()->fieldEdit(field);
            DoubleClickAt(text, text->rect().center());
        }
        EXPECT_EQ(roomAdded.count(), c.addRoomEnabled ? 2 : 0);
        EXPECT_EQ(toppedUp.count(), c.topUpEnabled ? 1 : 0);
    }
}

TEST(ShortfallPanel, AFailedRecomputeShowsItsErrorAndLeavesThePanelAsItWas)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel.check(ChargeMode::Current, ShortfallPanel::Reveal::WhenAny));
    // Month 13 makes the date of room 104 unreadable. It belongs to 504, an order that is not
    // listed, so one bad order is enough to fail the whole computation.
    f.db.session().exec("UPDATE \"krrzk\" SET \"开房日期\" = '2026-13-40' WHERE \"所开房间号\" = '104'");

    EXPECT_FALSE(f.panel.check(ChargeMode::NextPeriod, ShortfallPanel::Reveal::Always));
    EXPECT_EQ(f.messages.shown.size(), 1);
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 505}));

    // Closing needs a computation as well, which fails on the same date: a second message appears,
    // and the panel stays open with its earlier list.
    f.panel.closeButton()->click();
    EXPECT_EQ(f.messages.shown.size(), 2);
    EXPECT_TRUE(f.panel.isVisible());
    EXPECT_EQ(f.panel.listedOrders(), (Orders{501, 505}));
}
