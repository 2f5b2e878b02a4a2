/*
 * Checks the rules that the stay tables enforce on a fresh test database: which rows are refused
 * as duplicates, what a left-out column reads as, and which row the open-stay filter picks. Rows
 * go in through AddRow, and a refused one shows up as DbError.
 */
#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/stay/stay_records.h"

#include <gtest/gtest.h>

namespace {

qint64 rowCount(DbSession &s, const QString &table)
{
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteIdentifier(table))).toLongLong();
}

} // namespace

TEST(StayTables, ARoomIsInAtMostOneInHouseRow)
{
    TestDatabase db;
    AddRow(db.session(), "krrzk", {{"业务单编号", 30001}, {"所开房间号", "101"}});
    {
        // Another workstation checks the same room into another order.
        auto other = db.openSession();
        // Nothing commits this unit of work, so leaving the block drops order 30002 along with the
        // refused room. The zzkrk count of 0 below rests on that.
        UnitOfWork work(*other);
        AddRow(*other, "zzkrk", {{"业务单编号", 30002}});
        EXPECT_THROW(AddRow(*other, "krrzk", {{"业务单编号", 30002}, {"所开房间号", "101"}}), DbError);
    }
    EXPECT_EQ(rowCount(db.session(), "krrzk"), 1);
    EXPECT_EQ(rowCount(db.session(), "zzkrk"), 0);

    // One order may hold several rooms: 30001 repeats here and only the room differs. In zzkrk, by
    // contrast, the order number alone may not repeat.
    AddRow(db.session(), "krrzk", {{"业务单编号", 30001}, {"所开房间号", "102"}});
    EXPECT_EQ(rowCount(db.session(), "krrzk"), 2);
    AddRow(db.session(), "zzkrk", {{"业务单编号", 30001}});
    EXPECT_THROW(AddRow(db.session(), "zzkrk", {{"业务单编号", 30001}}), DbError);

    Table rooms(db.session(), "krrzk");
    rooms.open();
    // Neither row supplied this column, so 否 is filled in without the caller's help.
    EXPECT_EQ(rooms.text("费用不足"), "否");
}

TEST(StayTables, OpenStayIsFoundByItsMark)
{
    TestDatabase db;
    const RowValues stay = {{"业务单编号", 30001}, {"所开房间号", "101"}, {"开房日期", "2024-3-1"}, {"开房时间", "14:00:00"}};
    AddRow(db.session(), "rzjl", stay);
    {
        Table t(db.session(), "rzjl");
        t.open();
        t.edit();
        t.set("退房时间", QDateTime(QDate(2024, 3, 2), QTime(11, 5, 0)));
        t.post();
    }
    RowValues again = stay;
    // Index 3 is 开房时间 in the list above, so reordering that list would change the wrong column. A
    // new time alone makes this a separate stay.
    again[3].second = "20:00:00";
    AddRow(db.session(), "rzjl", again);
    // The same stay twice would leave check-out unable to tell them apart.
    EXPECT_THROW(AddRow(db.session(), "rzjl", again), DbError);

    Table open(db.session(), "rzjl");
    open.setFilter(OpenStayFilter(30001, "101"));
    open.open();
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.text("开房时间"), "20:00:00");
    // The second row was added without a check-out time, and that reads back as the open mark
    // rather than as null.
    EXPECT_EQ(TextFormats::dateTime(open.dateTime("退房时间")), TextFormats::kOpenStayMark);
    EXPECT_TRUE(open.value("查询标志").isNull());   // only the record queries mark rows

    open.setFilter(OpenStayFilter(30001, "102"));
    open.open();
    EXPECT_TRUE(open.isEmpty());
}
