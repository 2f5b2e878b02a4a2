/*
 * Tests corrections of a stay's check-in or check-out time, both for settled lines in tfzk and for
 * guests still in house in krrzk. Helpers seed the stay, its history row in rzjl and some
 * bystander rows. A test then calls CorrectSettledStayTime or CorrectInHouseCheckIn with the row's
 * ID and reads back the stay row, the history row and the log row in sjgdjl. Bystanders are
 * compared as text before and after. Rows are often picked by index, so the order in which the
 * helpers insert them matters. Each case runs on its own TestDatabase, which keeps the row counts
 * and indexes predictable.
 */
#include "frontdesk/corrections/stay_time_corrections.h"

#include "common/db/table.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"
#include "common/text/text_formats.h"

#include <gtest/gtest.h>

namespace {

using Outcome = StayTimeCorrectionResult::Outcome;

// The result is dereferenced unchecked, here and in at(), so both helpers may only be given text
// that parses.
Amount money(const char *text) { return *Amount::parse(QString::fromUtf8(text)); }
QDateTime at(const char *text) { return *TextFormats::parseDateTime(QString::fromUtf8(text)); }

// The operator name has nine characters on purpose: the log is expected to keep the first eight,
// 王小明前台一号夜.
const CashStamp kStamp{"2026-3-9", "17:30:02", "王小明前台一号夜班"};
// End time that marks a history row as still open. It is a real date-time, so an open stay still
// has an end that a new check-in can be compared with.
const char *const kOpen = "2049-12-31 23:59:59";

// Sets the limits from which the expected quantities are worked out. The UPDATE has no WHERE and
// inserts nothing, so it relies on ywdbh already holding its row.
void setRules(DbSession &s)
{
    s.exec("UPDATE ywdbh SET \"时间一\" = 6, \"时间二\" = 12, \"时间三\" = 18, \"计费天数\" = 0.5, "
           "\"取舍时数\" = 0.5, \"最低时数\" = 3");
}

// Seed data for one stay. Dates and times are separate texts, as the tables store them, and the
// end stays empty for a guest in house. Leading spaces in room belong to the key and must come
// back unchanged in the log.
struct Stay {
    qint64 order;
    QString room;
    QString mode;
    QString startDate, startTime, endDate, endTime;
};

// The end is passed on its own because an in-house stay has none in st. rzjl keeps the start as
// two texts but the end as one date-time, hence the parsing through at().
void addHistory(DbSession &s, const Stay &st, const QString &end)
{
    AddRow(s, "rzjl",
           {{"业务单编号", st.order}, {"所开房间号", st.room}, {"客人姓名", QStringLiteral("张三")},
            {"开房日期", st.startDate}, {"开房时间", st.startTime}, {"计费方式", st.mode},
            {"退房时间", at(end.toUtf8().constData())}});
}

// The settled line, its history row, and a neighbour of the same order
// whose rows must stay as they are.
qint64 addSettled(DbSession &s, const Stay &st)
{
    // The neighbour goes in first, so it is row 0 of both tfzk and rzjl, and the stay under test
    // is row 1. Tests that compare the neighbour with mid(0, 1) depend on this order.
    for (const Stay &line : {Stay{st.order, "  9999", "天", "2006-5-9", "8:00:00", "2006-5-12", "13:00:00"}, st}) {
        AddRow(s, "tfzk",
               {{"业务单编号", line.order}, {"房间号", line.room}, {"客人姓名", QStringLiteral("张三")},
                {"计费方式", line.mode}, {"开房价", "200"}, {"开房日期", line.startDate},
                {"开房时间", line.startTime}, {"退房日期", line.endDate}, {"退房时间", line.endTime},
                {"在住时间", "1"}, {"系统计时", QStringLiteral("1")}, {"房费", "200"}});
        addHistory(s, line, line.endDate + " " + line.endTime);
    }
    Table t(s, "tfzk");
    // Both lines share the order number, so only the room tells them apart. A test stay must
    // therefore not use room 9999.
    t.setFilter(Filter::equals("房间号", st.room));
    t.open();
    t.first();
    return t.id();
}

// Seeds the room row, its open history row and then a closed one, and returns the room's ID. The
// ID is read from the first row of krrzk without a filter, so call this once per database.
qint64 addInHouse(DbSession &s, const Stay &st)
{
    AddRow(s, "krrzk",
           {{"业务单编号", st.order}, {"所开房间号", st.room}, {"客人姓名", QStringLiteral("李四")},
            {"开房日期", st.startDate}, {"开房时间", st.startTime}, {"计费方式", st.mode},
            {"开房价", "200"}});
    // The open row is written before the closed one; with nothing else seeded, they are rows 0 and
    // 1 of rzjl.
    addHistory(s, st, kOpen);
    // The room's earlier, closed stay of the same order.
    addHistory(s, {st.order, st.room, st.mode, "2026-3-1", "10:00:00", {}, {}}, "2026-3-2 11:00:00");
    Table t(s, "krrzk");
    t.open();
    t.first();
    return t.id();
}

// Joins the rows of four tables into one list, so a single comparison shows whether a call wrote
// to any of them. The "--" entries keep the tables apart, so a row cannot be mistaken for one of
// the next table.
QStringList snapshot(DbSession &s)
{
    return TableRowsAsText(s, "tfzk") + QStringList{"--"} + TableRowsAsText(s, "krrzk") + QStringList{"--"}
           + TableRowsAsText(s, "rzjl") + QStringList{"--"} + TableRowsAsText(s, "sjgdjl");
}

struct LogRow {
    qint64 order;
    QString room, guest;
    QDateTime oldStart, oldEnd, newStart, newEnd, changedAt;
    QString operatorName, remark, kind;
};

// Reads the log row and checks that there is exactly one. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value. The returned values are matched
// to LogRow by position, so a new field must be added at the same place in both.
LogRow onlyLogRow(DbSession &s)
{
    Table t(s, "sjgdjl");
    t.open();
    EXPECT_EQ(t.count(), 1);
    t.first();
    return {t.integer("业务单编号"), t.text("客房号"), t.text("客人姓名"), t.dateTime("原入住时间"),
            t.dateTime("原退房时间"), t.dateTime("现入住时间"), t.dateTime("现退房时间"), t.dateTime("修改时间"),
            t.text("修改人员"), t.text("修改备注"), t.text("修改类别")};
}

// Sorted by ID so that first() lands on the row inserted first, which for an in-house stay is the
// open one.
Table historyOf(DbSession &s, qint64 order, const QString &room)
{
    Table t(s, "rzjl");
    t.setFilter(Filter::equals("业务单编号", order).andEquals("所开房间号", room));
    t.setSort({{"ID", true}});
    t.open();
    return t;
}

} // namespace

// The billed quantity comes from the stay-charge rule with the new times;
// the other end stays as stored, and the texts are stored in the system's
// formats whatever leading zeros were typed.
TEST(StayTimeCorrections, SettledLineGetsTheNewTimeAndQuantity)
{
    struct Case {
        const char *label;
        Stay stay;
        SettledTime which;
        const char *date, *time;
        const char *remark;
        const char *quantity;
        const char *start, *end;   // after the correction
        QString message;
    };
    // In the first case the stay becomes 5-10 5:30 to 5-12 13:00. The expected 3.5 is two nights,
    // one more day for arriving before 6 o'clock, and 0.5 for leaving between 12 and 18. In the
    // third case one night plus a full day for leaving after 18 gives 2. By the hour, 2 h 20 min
    // is lifted to the minimum of 3, and 5 h 40 min becomes 6 because the 40 minutes exceed the
    // half-hour limit.
    const Case cases[] = {
        {"daily, check-in moved to before 时间一", {81001, "  8101", "天", "2006-5-11", "14:00:00", "2006-5-12", "13:00:00"},
         SettledTime::CheckIn, "2006-05-10", "05:30", "停电补录", "3.5", "2006-5-10 5:30:00", "2006-5-12 13:00:00",
         "入住日期时间调整成功并已记入时间调整历史记录库！       "},
        {"daily, check-out moved into the half day", {81002, "  8102", "天", "2006-5-10", "5:30:00", "2006-5-11", "9:00:00"},
         SettledTime::CheckOut, "2006-5-12", "13:00:00", "停电补录", "3.5", "2006-5-10 5:30:00", "2006-5-12 13:00:00",
         "退房日期时间调整成功并已记入时间调整历史记录库！       "},
        {"daily, check-out after 时间三", {81003, "  8103", "天", "2006-5-10", "14:00:00", "2006-5-11", "9:00:00"},
         SettledTime::CheckOut, "2006-5-11", "19:00", "", "2", "2006-5-10 14:00:00", "2006-5-11 19:00:00",
         "退房日期时间调整成功并已记入时间调整历史记录库！       "},
        {"hourly, 2 h 20 min is the minimum 3", {81004, "  8104", "小时", "2006-5-10", "10:00:00", "2006-5-10", "18:00:00"},
         SettledTime::CheckOut, "2006-5-10", "12:20", "", "3", "2006-5-10 10:00:00", "2006-5-10 12:20:00",
         "退房日期时间调整成功并已记入时间调整历史记录库！       "},
        {"hourly, 5 h 40 min rounds up", {81005, "  8105", "小时", "2006-5-10", "12:00:00", "2006-5-10", "15:40:00"},
         SettledTime::CheckIn, "2006-5-10", "10:00", "", "6", "2006-5-10 10:00:00", "2006-5-10 15:40:00",
         "入住日期时间调整成功并已记入时间调整历史记录库！       "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        // The limits must be in place before the correction runs, since the billed quantity is
        // worked out during that call.
        setRules(s);
        const qint64 id = addSettled(s, c.stay);
        // Row 0 of each table is the neighbour from addSettled. It shares the order number, so a
        // correction that matched on the order alone would change it.
        const QStringList neighbour = TableRowsAsText(s, "tfzk").mid(0, 1) + TableRowsAsText(s, "rzjl").mid(0, 1);
        const QDateTime oldEnd = at((c.stay.endDate + " " + c.stay.endTime).toUtf8().constData());

        const StayTimeCorrectionResult r = CorrectSettledStayTime(s, id, c.which, c.date, c.time, c.remark, kStamp);
        EXPECT_EQ(r.outcome, Outcome::Done);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.quantity, money(c.quantity));

        // The expected texts are already in stored form, so splitting at the space gives the date
        // and time columns directly: a typed 05:30 must read back as 5:30:00.
        const QStringList start = QString(c.start).split(' ');
        const QStringList end = QString(c.end).split(' ');
        Table line(s, "tfzk");
        line.setFilter(Filter::equals("ID", id));
        line.open();
        ASSERT_TRUE(line.first());
        EXPECT_EQ(line.text("开房日期"), start[0]);
        EXPECT_EQ(line.text("开房时间"), start[1]);
        EXPECT_EQ(line.text("退房日期"), end[0]);
        EXPECT_EQ(line.text("退房时间"), end[1]);
        // The new quantity goes into two columns, 系统计时 as text and 在住时间 as an amount. 房费 keeps the
        // seeded 200 even where the quantity rises from 1 to 3.5: a correction does not reprice
        // the line.
        EXPECT_EQ(line.text("系统计时"), c.quantity);
        EXPECT_EQ(line.amount("在住时间"), money(c.quantity));
        EXPECT_EQ(line.amount("房费"), money("200"));

        Table history = historyOf(s, c.stay.order, c.stay.room);
        ASSERT_EQ(history.count(), 1);
        history.first();
        EXPECT_EQ(history.text("开房日期"), start[0]);
        EXPECT_EQ(history.text("开房时间"), start[1]);
        EXPECT_EQ(history.dateTime("退房时间"), at(c.end));

        const LogRow log = onlyLogRow(s);
        EXPECT_EQ(log.order, c.stay.order);
        EXPECT_EQ(log.room, c.stay.room);
        EXPECT_EQ(log.guest, "张三");
        EXPECT_EQ(log.oldStart, at((c.stay.startDate + " " + c.stay.startTime).toUtf8().constData()));
        EXPECT_EQ(log.oldEnd, oldEnd);
        EXPECT_EQ(log.newStart, at(c.start));
        EXPECT_EQ(log.newEnd, at(c.end));
        EXPECT_EQ(log.changedAt, at("2026-3-9 17:30:02"));
        EXPECT_EQ(log.operatorName, "王小明前台一号夜");
        // An empty remark is logged as a single space, not as an empty text.
        EXPECT_EQ(log.remark, *c.remark ? QString(c.remark) : QString(" "));
        EXPECT_EQ(log.kind, "已退房间");

        EXPECT_EQ(TableRowsAsText(s, "tfzk").mid(0, 1) + TableRowsAsText(s, "rzjl").mid(0, 1), neighbour);
    }
}

TEST(StayTimeCorrections, InHouseCheckInMovesRoomAndOpenHistoryRow)
{
    TestDatabase db;
    DbSession &s = db.session();
    const qint64 id = addInHouse(s, {82001, "  8201", "天", "2026-3-5", "14:00:00", {}, {}});
    // Row 1 is the closed stay, which has the same order and room as the open one. Only its end
    // and start tell it apart.
    const QStringList closedStay = TableRowsAsText(s, "rzjl").mid(1, 1);

    const StayTimeCorrectionResult r = CorrectInHouseCheckIn(s, id, "2026-03-05", "13:00", "", kStamp);
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.message, "入住日期时间调整成功并已记入时间调整历史记录库！       ");

    Table room(s, "krrzk");
    room.open();
    room.first();
    EXPECT_EQ(room.text("开房日期"), "2026-3-5");
    EXPECT_EQ(room.text("开房时间"), "13:00:00");
    Table history = historyOf(s, 82001, "  8201");
    // Both stays match this order and room. The count also shows that the correction changed the
    // open row in place and did not add another.
    ASSERT_EQ(history.count(), 2);
    history.first();
    EXPECT_EQ(history.text("开房日期"), "2026-3-5");
    EXPECT_EQ(history.text("开房时间"), "13:00:00");
    EXPECT_EQ(history.dateTime("退房时间"), at(kOpen));
    EXPECT_EQ(TableRowsAsText(s, "rzjl").mid(1, 1), closedStay);

    const LogRow log = onlyLogRow(s);
    EXPECT_EQ(log.order, 82001);
    EXPECT_EQ(log.room, "  8201");
    EXPECT_EQ(log.guest, "李四");
    EXPECT_EQ(log.oldStart, at("2026-3-5 14:00:00"));
    // An in-house correction moves only the start, so the log carries the open end as both the old
    // and the new end.
    EXPECT_EQ(log.oldEnd, at(kOpen));
    EXPECT_EQ(log.newStart, at("2026-3-5 13:00:00"));
    EXPECT_EQ(log.newEnd, at(kOpen));
    EXPECT_EQ(log.remark, " ");
    EXPECT_EQ(log.kind, "在住房间");
}

// The order's earlier stay of the room, its row left open by an earlier
// version, keeps its row and its lines; the stay's own lines, found by its
// start, follow the correction.
TEST(StayTimeCorrections, InHouseCheckInMovesOnlyItsOwnStaysRowAndLines)
{
    TestDatabase db;
    DbSession &s = db.session();
    const Stay earlier{82001, "  8201", "天", "2026-3-1", "10:00:00", {}, {}};
    addHistory(s, earlier, kOpen);
    // Taken while rzjl holds just this row, so it can later be compared with row 0. Two open rows
    // of the same order and room now exist, and only the start separates them.
    const QStringList leftOpen = TableRowsAsText(s, "rzjl");
    const qint64 id = addInHouse(s, {82001, "  8201", "天", "2026-3-5", "14:00:00", {}, {}});
    // Each table gets one line with the start of the current stay and one with that of the earlier
    // stay. Order and room are equal, so a match without the start would move both.
    for (const char *table : {"splsk", "shlsk"}) {
        for (const char *time : {"14:00:00", "10:00:00"}) {
            AddRow(s, table, {{"业务单编号", 82001}, {"房间号", "  8201"},
                              {"开房日期", QString(time) == "10:00:00" ? earlier.startDate : "2026-3-5"},
                              {"开房时间", time}, {"合计", 5}});
        }
    }

    ASSERT_EQ(CorrectInHouseCheckIn(s, id, "2026-3-5", "13:00", "", kStamp).outcome, Outcome::Done);

    EXPECT_EQ(TableRowsAsText(s, "rzjl").mid(0, 1), leftOpen);
    // Lists the starts of a table in insertion order, so that the expected lists can be compared
    // position by position.
    const auto starts = [&](const QString &table) {
        QSqlQuery q = s.exec(QString("SELECT \"开房日期\", \"开房时间\" FROM %1 ORDER BY \"ID\"").arg(table));
        QStringList texts;
        while (s.next(q))
            texts << q.value(0).toString() + " " + q.value(1).toString();
        return texts;
    };
    // The rows are, in order, the earlier stay left open, the current stay and the closed stay
    // from addInHouse. Only the middle one may move from 14:00 to 13:00.
    EXPECT_EQ(starts("rzjl"), QStringList({"2026-3-1 10:00:00", "2026-3-5 13:00:00", "2026-3-1 10:00:00"}));
    for (const char *table : {"splsk", "shlsk"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(starts(table), QStringList({"2026-3-5 13:00:00", "2026-3-1 10:00:00"}));
    }
}

// The order held the room twice with one start: 202 was moved into 201
// after 201's own stay was settled. A correction of a settled line changes
// its own stay's row only.
TEST(StayTimeCorrections, ASettledLineCorrectsItsOwnStaysRowOnly)
{
    struct Case {
        const char *label;
        const char *ends[2];   // of the rows at print positions 1 (202, listed first) and 2 (201)
        int linePosition;      // of the settled line corrected
        bool earlierLine;      // an earlier line of the room carries that position too
        int rowPosition;       // of the row it corrects
    };
    // Both rows share order, room and start, and the line's stored check-out is 11:00 throughout.
    // The end alone is no guide: in the third case neither row ends at 11:00, and in the last the
    // row that does is the wrong one. There the position also points to row 1, and only the
    // earlier line with that same position shows that the later line belongs to row 2.
    const Case cases[] = {
        {"201's line while the stay moved in is still open", {kOpen, "2026-3-6 11:00:00"}, 2, false, 2},
        {"201's line after the stay moved in was settled", {"2026-3-6 11:30:00", "2026-3-6 11:00:00"}, 2, false, 2},
        {"the moved stay's line whose row an earlier version left open", {kOpen, "2026-3-6 11:30:00"}, 1, false, 1},
        // An earlier version closed the first stay's row again and copied its
        // position into the moved stay's line, leaving that stay's row open.
        {"the moved stay's line carrying a copied position", {"2026-3-6 11:00:00", kOpen}, 1, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        setRules(s);
        for (int position : {1, 2}) {
            AddRow(s, "rzjl",
                   {{"业务单编号", 85001}, {"所开房间号", "201"}, {"客人姓名", QStringLiteral("张三")},
                    {"开房日期", "2026-3-5"}, {"开房时间", "14:00:00"}, {"计费方式", "天"}, {"打印位置", position},
                    {"退房时间", at(c.ends[position - 1])}});
        }
        // The earlier line is inserted first, and only where the case asks for it. The line to
        // correct is therefore the last one in and has the highest ID, which the MAX query below
        // relies on.
        for (bool earlier : {true, false}) {
            if (earlier && !c.earlierLine)
                continue;
            AddRow(s, "tfzk",
                   {{"业务单编号", 85001}, {"房间号", "201"}, {"客人姓名", QStringLiteral("张三")}, {"计费方式", "天"},
                    {"开房价", "200"}, {"开房日期", "2026-3-5"}, {"开房时间", "14:00:00"}, {"退房日期", "2026-3-6"},
                    {"退房时间", "11:00:00"}, {"在住时间", "1"}, {"系统计时", QStringLiteral("1")}, {"房费", "200"},
                    {"打印位置", c.linePosition}});
        }
        const qint64 line = s.scalar("SELECT MAX(\"ID\") FROM tfzk").toLongLong();
        // Positions 1 and 2 sit at indexes 0 and 1, so correcting position 1 leaves index 1 as the
        // bystander, and correcting position 2 leaves index 0.
        const int other = c.rowPosition == 1 ? 1 : 0;   // row index of the other stay
        const QString otherStay = TableRowsAsText(s, "rzjl").at(other);

        const StayTimeCorrectionResult r =
            CorrectSettledStayTime(s, line, SettledTime::CheckOut, "2026-3-6", "12:30", "", kStamp);
        ASSERT_EQ(r.outcome, Outcome::Done);

        Table history = historyOf(s, 85001, "201");
        // Moves the cursor to the row that should have changed; the end is then read from that
        // row.
        ASSERT_TRUE(history.locate("打印位置", c.rowPosition));
        EXPECT_EQ(history.dateTime("退房时间"), at("2026-3-6 12:30:00"));
        EXPECT_EQ(TableRowsAsText(s, "rzjl").at(other), otherStay);
    }
}

// Unreadable input gets the date message, an end before the start names
// both ends; neither writes anything.
TEST(StayTimeCorrections, UnreadableOrReversedDatesWriteNothing)
{
    struct Case {
        const char *label;
        bool inHouse;
        SettledTime which;
        const char *date, *time;
        const char *reversed = nullptr;   // the refusal of an end before the start
    };
    const char *kReversed = "退房时间不能早于入住时间!";
    // The reversed cases miss the limit by one second: 5:29:59 against a check-in at 5:30:00,
    // 13:00:01 against a check-out at 13:00:00, and midnight of 2050-1-1 against the open end of
    // 23:59:59 the day before. The in-house cases fill in a SettledTime only to complete the
    // struct, as that call does not take one.
    const Case cases[] = {
        {"no such month", false, SettledTime::CheckIn, "2006-13-1", "10:00"},
        {"no such hour", false, SettledTime::CheckOut, "2006-5-12", "25:00"},
        {"empty date", false, SettledTime::CheckOut, "", "10:00"},
        {"check-out before the stored check-in", false, SettledTime::CheckOut, "2006-5-10", "5:29:59", kReversed},
        {"check-in after the stored check-out", false, SettledTime::CheckIn, "2006-5-12", "13:00:01", kReversed},
        {"in house: text for a time", true, SettledTime::CheckIn, "2026-3-5", "下午"},
        {"in house: day 30 of February", true, SettledTime::CheckIn, "2026-2-30", "10:00"},
        {"in house: after the open stay's end", true, SettledTime::CheckIn, "2050-1-1", "0:00:00", kReversed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = addSettled(s, {83001, "  8301", "天", "2006-5-10", "5:30:00", "2006-5-12", "13:00:00"});
        const qint64 room = addInHouse(s, {83002, "  8302", "天", "2026-3-5", "14:00:00", {}, {}});
        // Taken after both stays are seeded, so that any difference later comes from the call
        // under test.
        const QStringList before = snapshot(s);
        const StayTimeCorrectionResult r = c.inHouse
                                               ? CorrectInHouseCheckIn(s, room, c.date, c.time, "", kStamp)
                                               : CorrectSettledStayTime(s, line, c.which, c.date, c.time, "", kStamp);
        // A null reversed text means the input could not be read, so that one field selects both
        // the outcome and the message expected.
        EXPECT_EQ(r.outcome, c.reversed ? Outcome::Refused : Outcome::BadDateTime);
        EXPECT_EQ(r.message, c.reversed ? c.reversed : "请输入正确的日期时间数据！       ");
        EXPECT_EQ(snapshot(s), before);
    }
}

TEST(StayTimeCorrections, FailureAtAnyStepLeavesEveryTableAsBefore)
{
    struct Case {
        const char *label;
        bool inHouse;
        const char *table;
        const char *event;
    };
    // Names each write of the two corrections in turn: the log insert, the update of the stay row
    // and the update of the history row. Whatever was written before the failing step has to be
    // undone as well. A correction that gains another write needs a case here.
    const Case cases[] = {
        {"settled: log", false, "sjgdjl", "INSERT"},
        {"settled: line", false, "tfzk", "UPDATE"},
        {"settled: history", false, "rzjl", "UPDATE"},
        {"in house: log", true, "sjgdjl", "INSERT"},
        {"in house: room", true, "krrzk", "UPDATE"},
        {"in house: history", true, "rzjl", "UPDATE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        DbSession &s = db.session();
        const qint64 line = addSettled(s, {84001, "  8401", "天", "2006-5-10", "5:30:00", "2006-5-12", "13:00:00"});
        const qint64 room = addInHouse(s, {84002, "  8402", "天", "2026-3-5", "14:00:00", {}, {}});
        // Set up after seeding, so the forced failure meets only the statements of the correction
        // itself.
        FailEvery(db, c.table, c.event);
        const QStringList before = snapshot(s);
        // The error must reach the caller as a database error and not be turned into an outcome;
        // an empty text would mean that nothing was thrown. Both inputs are readable and leave the
        // start before the end, so neither is turned away before the writes begin.
        EXPECT_NE(DbErrorText([&] {
                      if (c.inHouse)
                          CorrectInHouseCheckIn(s, room, "2026-3-5", "13:00", "", kStamp);
                      else
                          CorrectSettledStayTime(s, line, SettledTime::CheckIn, "2006-5-10", "4:00", "", kStamp);
                  }),
                  "");
        EXPECT_EQ(snapshot(s), before);
    }
}
