/*
 * Drives the reminder window TForm60 with mouse clicks against a test database and reads back its
 * tiles, detail panels and room-type grid. Each test writes its rows first and then shows the form
 * or picks a kind, since that is when the list is expected to be read. The clock stands at
 * 2024-3-5 14:30:00, so an arrival on 5 March counts as today and one on 6 March as tomorrow.
 */
#include "common/clock.h"
#include "common/message_service.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/detail_panel.h"
#include "common/ui/tile_grid.h"
#include "frontdesk/reservations/reminder_form.h"
#include "frontdesk/reservations/tests/reservation_rows.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so pass only literals that form a valid date and
// time.
QDateTime at(const char *text) { return *TextFormats::parseDateTime(QString::fromUtf8(text)); }

class ReminderForm : public ::testing::Test {
protected:
    // The address stays empty and the registration stamp is the same for each row, which is where
    // 张三 and 2024-3-1 9:05:00 in the expected details come from.
    void addReservation(qint64 number, const QString &name, const QString &phone, const QString &remark)
    {
        Reservation r;
        r.number = number;
        r.name = name;
        r.phone = phone;
        r.remark = remark;
        r.registered = at("2024-3-1 9:05:00");
        r.registeredBy = "张三";
        WriteReservationRow(db.session(), r);
    }

    void addType(qint64 number, const QString &type, const char *arrival)
    {
        // The departure is fixed at noon on 9 March, after the clock's time, so no row written
        // here can be listed as expired.
        WriteReservedRoomTypeRow(db.session(),
                                 {0, number, type, 1, *Amount::parse("168"), at(arrival), at("2024-3-9 12:00:00")});
    }

    // Joins the fields of both panels into one list of seven: number, name, phone, address and
    // remark, then the operator and time of registration.
    QStringList details() const
    {
        QStringList texts;
        for (const DetailPanel *panel : {form.detail(), form.registration()})
            for (int f = 0; f < panel->fieldCount(); ++f)
                texts << panel->fieldText(f);
        return texts;
    }

    QStringList listedTypes() const
    {
        const QAbstractItemModel *m = form.roomTypesView()->model();
        QStringList types;
        // The room type is in column 1 of the grid's model.
        for (int row = 0; row < m->rowCount(); ++row)
            types << m->index(row, 1).data().toString();
        return types;
    }

    // Sends a real click to the middle of the tile, so the path from the view to the details is
    // tested as well.
    void clickTile(int row)
    {
        TileGrid *grid = form.tiles();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->tileRect(row).center());
    }

    // The form is built from the session, messages and clock above it. It must stay declared last,
    // so that it is created after them and destroyed before them.
    TestDatabase db;
    ScriptedMessages messages;
    FixedClock clock{at("2024-3-5 14:30:00")};
    TForm60 form{db.session(), messages, clock};
};

TEST_F(ReminderForm, OpensOnTopWithTodaysReservationsAndTheFirstOnesDetails)
{
    addReservation(1, "王五", "13900000001", "靠窗");
    addType(1, "标准间", "2024-3-5 18:00:00");
    addType(1, "套房", "2024-3-6 10:00:00");
    addReservation(2, "赵六", "13900000002", "");
    addType(2, "标准间", "2024-3-6 18:00:00");

    form.show();
    EXPECT_EQ(form.objectName(), "Form60");
    EXPECT_EQ(form.windowTitle(), "预订提醒");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.windowType(), Qt::Tool);
    EXPECT_EQ(form.closeButton()->text(), "  关 闭   &C");
    EXPECT_EQ(form.kindButton(ReminderKind::Today)->text(), "今日预订抵店客人     ");
    EXPECT_EQ(form.kindButton(ReminderKind::Tomorrow)->text(), "明日预定抵店客人        ");
    EXPECT_EQ(form.kindButton(ReminderKind::Expired)->text(), "过期失效预订        ");
    EXPECT_TRUE(form.kindButton(ReminderKind::Today)->isChecked());
    EXPECT_EQ(form.tiles()->columns(), 5);
    EXPECT_EQ(form.tiles()->visibleRows(), 4);

    // 赵六 arrives on 6 March only, so today's list holds 王五 alone.
    ASSERT_EQ(form.tiles()->count(), 1);
    EXPECT_EQ(form.tiles()->captionFor(0), "王五");
    EXPECT_EQ(details(), (QStringList{"1", "王五", "13900000001", "", "靠窗", "张三", "2024-3-1 9:05:00"}));
    // Every room type of the reservation, the one arriving tomorrow too.
    EXPECT_EQ(listedTypes(), (QStringList{"标准间", "套房"}));
    EXPECT_TRUE(messages.shown.isEmpty());

    QTest::mouseClick(form.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ReminderForm, ChoosingAKindListsItAndAClickedTileShowsItsReservation)
{
    addReservation(1, "王五", "13900000001", "");
    addType(1, "标准间", "2024-3-6 9:00:00");
    addReservation(2, "赵六", "13900000002", "");
    addType(2, "套房", "2024-3-6 18:00:00");
    form.show();
    // Both reservations arrive on 6 March, so the window opens on an empty list for today.
    ASSERT_EQ(form.tiles()->count(), 0);

    QTest::mouseClick(form.kindButton(ReminderKind::Tomorrow), Qt::LeftButton);
    ASSERT_EQ(form.tiles()->count(), 2);
    // The first reservation listed becomes current without a click.
    EXPECT_EQ(details().mid(0, 3), (QStringList{"1", "王五", "13900000001"}));
    EXPECT_EQ(listedTypes(), QStringList{"标准间"});

    clickTile(1);
    EXPECT_EQ(form.tiles()->currentRow(), 1);
    EXPECT_EQ(details().mid(0, 3), (QStringList{"2", "赵六", "13900000002"}));
    EXPECT_EQ(listedTypes(), QStringList{"套房"});

    // Shown again, the window starts over with today's.
    form.hide();
    form.show();
    EXPECT_TRUE(form.kindButton(ReminderKind::Today)->isChecked());
    EXPECT_EQ(form.tiles()->count(), 0);
}

TEST_F(ReminderForm, AnEmptySelectionClearsTilesDetailsAndRoomTypes)
{
    addReservation(1, "王五", "13900000001", "靠窗");
    addType(1, "标准间", "2024-3-5 18:00:00");
    form.show();
    ASSERT_EQ(form.tiles()->count(), 1);

    // The room type leaves on 9 March, so the expired list is empty and must replace the tile
    // shown before.
    QTest::mouseClick(form.kindButton(ReminderKind::Expired), Qt::LeftButton);
    EXPECT_EQ(form.tiles()->count(), 0);
    // A current row of -1 means that no tile is current.
    EXPECT_EQ(form.tiles()->currentRow(), -1);
    EXPECT_EQ(details(), QStringList(7, QString()));
    EXPECT_TRUE(listedTypes().isEmpty());
}

TEST_F(ReminderForm, AFailedReadShowsItsErrorAndListsNothing)
{
    addReservation(1, "王五", "13900000001", "靠窗");
    addType(1, "标准间", "2024-3-6 18:00:00");
    form.show();
    // Tomorrow's list is filled first. Without a tile on screen, the empty checks below would pass
    // even if the failed read cleared nothing.
    QTest::mouseClick(form.kindButton(ReminderKind::Tomorrow), Qt::LeftButton);
    ASSERT_EQ(form.tiles()->count(), 1);

    // With the room-type table gone, the next listing fails. The form must report that once and
    // not leave the old reservation on show.
    db.session().exec("DROP TABLE \"ydfxk\"");
    QTest::mouseClick(form.kindButton(ReminderKind::Expired), Qt::LeftButton);
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(form.tiles()->count(), 0);
    EXPECT_EQ(details(), QStringList(7, QString()));
    EXPECT_TRUE(listedTypes().isEmpty());
}

} // namespace
