/*
 * Drives a StayTimePage by choosing rows, typing into edits and clicking buttons, then checks what
 * the page shows and what the database holds. The fixture seeds settled stays in tfzk, in-house
 * stays in krrzk and a rzjl row for each, and opens pages on that same session. A correction is
 * judged by the changed row, its log row in sjgdjl and the message; a refused or failed one by an
 * unchanged snapshot of the four tables. Cases looped over inside one test share the database and
 * the message list, so they clear or restore what the next case relies on.
 */
#include "frontdesk/corrections/stay_time_page.h"

#include "common/db/table.h"
#include "common/message_service.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/ui/record_grid.h"
#include "common/ui/record_rows_model.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/tests/desk_form_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Group = StayTimePage::Group;

// Messages are compared whole, so the blanks at the end belong to the expected text.
const QString kBadDate = QStringLiteral("请输入正确的日期时间数据！       ");
// Expected when a write fails or no row is chosen, as opposed to kBadDate for texts that cannot be
// read.
const QString kFailed = QStringLiteral("数据有错,调整失败,请检查所进行的操作是否有误并重新选择数据调整!");

// Order and room together identify a stay, because one order can cover several rooms. The room
// carries two leading blanks that are stored as they stand: captions show it trimmed, while
// filters need it untrimmed.
struct Stay {
    int order;
    const char *room;
    const char *startDate, *startTime, *endDate, *endTime;   // no end: in house
};

// Added out of order, so the grids show their sorting. Order 71002 has two
// lines and 72002 two rooms: the locate takes the first listed.
const Stay kSettled[] = {
    {71003, "  7301", "2026-12-10", "14:00:00", "2026-12-12", "11:00:00"},
    {71002, "  7202", "2026-12-11", "10:00:00", "2026-12-13", "9:00:00"},
    {71001, "  7101", "2026-12-8", "15:00:00", "2026-12-9", "11:30:00"},
    {71002, "  7201", "2026-12-11", "10:05:00", "2026-12-13", "9:00:00"},
};
// Here 8201 (15:30) must be listed before 8202 (16:00) though it is added later, while in kSettled
// 7202 (10:00) must come before 7201 (10:05). Neither insertion order nor room number fits both
// groups; the start time within an order does.
const Stay kInHouse[] = {
    {72002, "  8202", "2026-12-15", "16:00:00", nullptr, nullptr},
    {72001, "  8102", "2026-12-14", "20:00:00", nullptr, nullptr},
    {72002, "  8201", "2026-12-15", "15:30:00", nullptr, nullptr},
};

// Dereferences the parsed value without a test, so it takes only texts known to be readable, such
// as the dates in this file's tables.
QDateTime at(const QString &text)
{
    return *TextFormats::parseDateTime(text);
}

// Both bases are constructed before the fixture's constructor body runs, so db, context and
// messages are ready for the seeding. googletest builds a new fixture for each TEST_F, so every
// test is seeded anew.
class StayTimePageTest : public ::testing::Test, public DeskFormContext {
protected:
    StayTimePageTest()
    {
        // Fixes these settings so that the tests do not depend on whatever values ywdbh starts
        // with.
        db.session().exec("UPDATE ywdbh SET \"时间一\" = 6, \"时间二\" = 12, \"时间三\" = 18, \"计费天数\" = 0.5");
        for (const Stay &s : kSettled)
            addSettled(s);
        for (const Stay &s : kInHouse)
            addInHouse(s);
    }

    // The end is one text holding date and time, while the start goes into two columns. An
    // in-house stay passes TextFormats::kOpenStayMark, so its 退房时间 is filled as well.
    void addHistory(const Stay &s, const QString &end)
    {
        AddRow(db.session(), "rzjl",
               {{"业务单编号", s.order}, {"所开房间号", QString::fromUtf8(s.room)}, {"客人姓名", guest(s)},
                {"开房日期", QString::fromUtf8(s.startDate)}, {"开房时间", QString::fromUtf8(s.startTime)},
                {"计费方式", "天"}, {"退房时间", at(end)}});
    }

    // 系统计时 is seeded as 1 whatever the dates are, so a correction that stores 4 can be told from
    // one that left the value alone. The end fields must be set, as they are joined for the
    // history row.
    void addSettled(const Stay &s)
    {
        AddRow(db.session(), "tfzk",
               {{"业务单编号", s.order}, {"房间号", QString::fromUtf8(s.room)}, {"客人姓名", guest(s)},
                {"计费方式", "天"}, {"开房价", "200"}, {"开房日期", QString::fromUtf8(s.startDate)},
                {"开房时间", QString::fromUtf8(s.startTime)}, {"退房日期", QString::fromUtf8(s.endDate)},
                {"退房时间", QString::fromUtf8(s.endTime)}, {"在住时间", "1"}, {"系统计时", "1"}, {"房费", "200"}});
        addHistory(s, QString::fromUtf8(s.endDate) + " " + QString::fromUtf8(s.endTime));
    }

    // Uses only the order, room and start, so the null end fields are not touched.
    void addInHouse(const Stay &s)
    {
        AddRow(db.session(), "krrzk",
               {{"业务单编号", s.order}, {"所开房间号", QString::fromUtf8(s.room)}, {"客人姓名", guest(s)},
                {"开房日期", QString::fromUtf8(s.startDate)}, {"开房时间", QString::fromUtf8(s.startTime)},
                {"计费方式", "天"}, {"开房价", "200"}, {"开房操作员", "王五"}});
        addHistory(s, TextFormats::kOpenStayMark);
    }

    static QString guest(const Stay &s) { return QStringLiteral("客人") + QString::fromUtf8(s.room).trimmed(); }

    // The two tables name their room column differently, so one query must ask table and
    // roomColumn for the same group.
    static const char *table(Group group) { return group == Group::Settled ? "tfzk" : "krrzk"; }
    static const char *roomColumn(Group group) { return group == Group::Settled ? "房间号" : "所开房间号"; }

    // The order alone can match two rows, so the room is part of the filter. A missing row is
    // reported without ending the test, and the caller still gets a number back; a test that
    // deletes a stay therefore reads its ID beforehand.
    qint64 idOf(Group group, int order, const char *room)
    {
        Table t(db.session(), table(group));
        t.setFilter(Filter::equals("业务单编号", order).andEquals(roomColumn(group), QString::fromUtf8(room)));
        t.open();
        EXPECT_TRUE(t.first()) << order << room;
        return t.id();
    }

    // The page is sized and shown first, so the grids have a layout before a test clicks at a
    // cell's position; reset then lists the rows and chooses the first ones. The caller owns the
    // page, which has to go before the fixture whose session and context it was given.
    std::unique_ptr<StayTimePage> open()
    {
        auto page = std::make_unique<StayTimePage>(db.session(), context);
        page->resize(1400, 700);
        page->show();
        page->reset();
        return page;
    }

    static QStringList listed(const StayTimePage &page, Group group)
    {
        QStringList rows;
        // Reads the model and not the grid, so rows scrolled out of view count too. Order 71002 in
        // room "  7202" comes out as 71002/7202.
        for (int row = 0; row < page.rows(group)->rowCount(); ++row)
            rows << page.rows(group)->index(row, 0).data().toString() + "/"
                        + page.rows(group)->index(row, 1).data().toString().trimmed();
        return rows;
    }

    // The caption line and the group's edits, as one text to compare.
    static QString shown(const StayTimePage &page, Group group)
    {
        QString text = page.captionLine(group)->text() + "|" + page.checkInDate(group)->text() + "|"
                       + page.checkInTime(group)->text();
        // Only the settled group has check-out edits, so its text holds four bars and the in-house
        // one two.
        if (group == Group::Settled)
            text += "|" + page.checkOutDate()->text() + "|" + page.checkOutTime()->text();
        return text;
    }

    static void click(const StayTimePage &page, const QString &button)
    {
        auto *b = page.findChild<QPushButton *>(button);
        // A failed ASSERT leaves this helper only, and the calling test goes on without a click.
        // Buttons are looked up by object name, so renaming one in the page ends here.
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
    }

    QStringList snapshot()
    {
        // The "--" entries part the tables, so rows of one table cannot pass for rows of the next
        // when two snapshots are compared.
        return TableRowsAsText(db.session(), "tfzk") + QStringList{"--"} + TableRowsAsText(db.session(), "krrzk")
               + QStringList{"--"} + TableRowsAsText(db.session(), "rzjl") + QStringList{"--"}
               + TableRowsAsText(db.session(), "sjgdjl");
    }
};

} // namespace

TEST_F(StayTimePageTest, ResetListsBothGroupsAndChoosesTheirFirstRows)
{
    auto page = open();
    EXPECT_EQ(listed(*page, Group::Settled), QStringList({"71001/7101", "71002/7202", "71002/7201", "71003/7301"}));
    EXPECT_EQ(listed(*page, Group::InHouse), QStringList({"72001/8102", "72002/8201", "72002/8202"}));
    EXPECT_EQ(page->rows(Group::Settled)->columns(),
              QStringList({"业务单编号", "房间号", "客人姓名", "开房日期", "开房时间", "退房日期", "退房时间", "房费"}));
    EXPECT_EQ(page->rows(Group::InHouse)->columns(),
              QStringList({"业务单编号", "所开房间号", "客人姓名", "开房日期", "开房时间", "开房操作员"}));

    // Leave everything changed, then show again with a new row of each kind.
    page->remarkEdit()->setText("停电");
    // The number is only typed and no query is clicked, so it does not matter that 71003 is no
    // in-house order. Choosing the third row makes the return to row 0 a visible change.
    for (Group group : {Group::Settled, Group::InHouse}) {
        page->locateNumber(group)->setValue(71003);
        page->grid(group)->selectRow(2);
    }
    // Both new orders are lower than the seeded ones, so they must come first: 70999 before 71001
    // and 70998 before 72001. They also raise the counts to 4 + 1 and 3 + 1.
    addSettled({70999, "  6001", "2026-12-1", "8:00:00", "2026-12-2", "12:00:00"});
    addInHouse({70998, "  6002", "2026-12-16", "7:45:00", nullptr, nullptr});
    page->reset();

    EXPECT_TRUE(page->remarkEdit()->text().isEmpty());
    struct Case {
        const char *name;
        Group group;
        const char *first;
        const char *shown;
        int count;
    };
    const Case cases[] = {
        {"settled", Group::Settled, "70999/6001",
         "业务单编号： 70999     房间号：6001         |2026-12-1|8:00:00|2026-12-2|12:00:00", 5},
        {"in house", Group::InHouse, "70998/6002", "业务单编号： 70998     房间号：6002         |2026-12-16|7:45:00",
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page->locateNumber(c.group)->value(), 10000);
        // An ASSERT, because first() in the next check must not run on an empty list.
        ASSERT_EQ(page->rows(c.group)->rowCount(), c.count);
        EXPECT_EQ(listed(*page, c.group).first(), c.first);
        EXPECT_EQ(page->grid(c.group)->currentIndex().row(), 0);
        EXPECT_EQ(shown(*page, c.group), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join("\n").toStdString();
}

TEST_F(StayTimePageTest, ChoosingARowByKeyboardOrMouseFillsItsGroup)
{
    auto page = open();
    page->grid(Group::Settled)->setFocus();
    // The page opens with row 0 current, so one key press leads to row 1, the 10:00 line of order
    // 71002.
    QTest::keyClick(page->grid(Group::Settled), Qt::Key_Down);
    EXPECT_EQ(shown(*page, Group::Settled),
              "业务单编号： 71002     房间号：7202         |2026-12-11|10:00:00|2026-12-13|9:00:00");

    RecordGridView *grid = page->grid(Group::InHouse);
    // visualRect gives viewport coordinates, which is why the click goes to the viewport and not
    // to the grid itself.
    const QRect cell = grid->visualRect(page->rows(Group::InHouse)->index(2, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(page->chosenRow(Group::InHouse), idOf(Group::InHouse, 72002, "  8202"));
    EXPECT_EQ(shown(*page, Group::InHouse), "业务单编号： 72002     房间号：8202         |2026-12-15|16:00:00");
    // The other group keeps its row.
    EXPECT_EQ(page->chosenRow(Group::Settled), idOf(Group::Settled, 71002, "  7202"));
}

TEST_F(StayTimePageTest, QueryChoosesTheFirstRowOfTheOrderOrSaysNotFound)
{
    struct Case {
        const char *name;
        Group group;
        int number;
        const char *room;    // the row found, or null
        const char *shown;   // caption line and edits after
        const char *message;
    };
    // The numbers that must not be found do exist in the other group, 72001 in krrzk and 71001 in
    // tfzk, so a query on the wrong table would find a row. The text expected then is still that
    // of the first row, chosen on opening.
    const Case cases[] = {
        {"settled, two lines", Group::Settled, 71002, "  7202",
         "业务单编号： 71002     房间号：7202         |2026-12-11|10:00:00|2026-12-13|9:00:00", nullptr},
        {"settled, last", Group::Settled, 71003, "  7301",
         "业务单编号： 71003     房间号：7301         |2026-12-10|14:00:00|2026-12-12|11:00:00", nullptr},
        {"settled, an in-house order", Group::Settled, 72001, nullptr,
         "业务单编号： 71001     房间号：7101         |2026-12-8|15:00:00|2026-12-9|11:30:00",
         "在已退房间中查无此业务单号,请查证后重新输入!          "},
        {"in house, two rooms", Group::InHouse, 72002, "  8201",
         "业务单编号： 72002     房间号：8201         |2026-12-15|15:30:00", nullptr},
        {"in house, a settled order", Group::InHouse, 71001, nullptr,
         "业务单编号： 72001     房间号：8102         |2026-12-14|20:00:00",
         "在住房间中查无此业务单号,请查证后重新输入!       "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new page puts the choice back on the first row. The message list belongs to the
        // fixture and outlives the page, hence the clearing.
        auto page = open();
        messages.shown.clear();
        page->locateNumber(c.group)->setValue(c.number);
        click(*page, c.group == Group::Settled ? "SettledQueryButton" : "InHouseQueryButton");
        EXPECT_EQ(shown(*page, c.group), QString::fromUtf8(c.shown));
        if (c.room) {
            EXPECT_EQ(page->chosenRow(c.group), idOf(c.group, c.number, c.room));
            EXPECT_TRUE(messages.shown.isEmpty());
        } else {
            EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        }
    }
}

// The page passes the chosen row, the typed texts, the remark and the
// captions' stamp; afterwards the row stays chosen with the stored texts.
TEST_F(StayTimePageTest, CorrectionsWriteTheChosenRowAndItsLog)
{
    struct Case {
        const char *name;
        Group group;
        int order;
        const char *room;
        const char *button;
        bool checkOut;
        const char *date, *time;
        const char *remark;
        QStringList stored;   // 开房日期, 开房时间[, 退房日期, 退房时间, 系统计时]
        const char *shown;
        const char *logStart, *logEnd;
        const char *logRemark, *kind, *message;
    };
    // Texts are typed in other forms than they are stored: 2026-12-09 becomes 2026-12-9, 14:00
    // becomes 14:00:00 and 08:30:00 becomes 8:30:00. An empty remark is logged as one blank, and
    // an in-house stay, having no check-out, is logged with the end 2049-12-31 23:59:59. Each case
    // corrects a different row, so an earlier case does not alter the start of a later one.
    const Case cases[] = {
        {"settled check-in", Group::Settled, 71002, "  7201", "SettledCheckInButton", false, "2026-12-09", "14:00",
         "停电补录", {"2026-12-9", "14:00:00", "2026-12-13", "9:00:00", "4"},
         "业务单编号： 71002     房间号：7201         |2026-12-9|14:00:00|2026-12-13|9:00:00", "2026-12-9 14:00:00",
         "2026-12-13 9:00:00", "停电补录", "已退房间", "入住日期时间调整成功并已记入时间调整历史记录库！       "},
        {"settled check-out", Group::Settled, 71003, "  7301", "SettledCheckOutButton", true, "2026-12-13", "19:00",
         "", {"2026-12-10", "14:00:00", "2026-12-13", "19:00:00", "4"},
         "业务单编号： 71003     房间号：7301         |2026-12-10|14:00:00|2026-12-13|19:00:00", "2026-12-10 14:00:00",
         "2026-12-13 19:00:00", " ", "已退房间", "退房日期时间调整成功并已记入时间调整历史记录库！       "},
        {"in-house check-in", Group::InHouse, 72002, "  8202", "InHouseCheckInButton", false, "2026-12-15",
         "08:30:00", "手工开房", {"2026-12-15", "8:30:00"},
         "业务单编号： 72002     房间号：8202         |2026-12-15|8:30:00", "2026-12-15 8:30:00",
         "2049-12-31 23:59:59", "手工开房", "在住房间", "入住日期时间调整成功并已记入时间调整历史记录库！       "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The check for exactly one log row needs the rows of earlier cases gone.
        db.session().exec("DELETE FROM sjgdjl");
        auto page = open();
        messages.shown.clear();
        // Read before the click, so the later checks follow the record and not its place in the
        // list. The first case moves 7201 to an earlier start than 7202, which it was listed
        // after.
        const qint64 id = idOf(c.group, c.order, c.room);
        // A stay that is not listed gives -1 here, and the assertion below then stops the test
        // before anything is typed.
        page->grid(c.group)->selectRow(int(listed(*page, c.group).indexOf(
            QString::number(c.order) + "/" + QString::fromUtf8(c.room).trimmed())));
        ASSERT_EQ(page->chosenRow(c.group), id);
        // Typing comes after the choice of a row, since choosing one fills the edits with its
        // stored texts.
        page->remarkEdit()->setText(QString::fromUtf8(c.remark));
        (c.checkOut ? page->checkOutDate() : page->checkInDate(c.group))->setText(QString::fromUtf8(c.date));
        (c.checkOut ? page->checkOutTime() : page->checkInTime(c.group))->setText(QString::fromUtf8(c.time));
        click(*page, c.button);

        EXPECT_EQ(messages.shown, QStringList{QString::fromUtf8(c.message)});
        const Table row = OneRowById(db.session(), table(c.group), id);
        ASSERT_FALSE(row.isEmpty());
        QStringList stored{row.text("开房日期"), row.text("开房时间")};
        // The end that was not corrected must stay as seeded: 2026-12-13 9:00:00 in the check-in
        // case, 2026-12-10 14:00:00 in the check-out case.
        if (c.group == Group::Settled)
            stored << row.text("退房日期") << row.text("退房时间") << row.text("系统计时");
        EXPECT_EQ(stored, c.stored);

        Table log(db.session(), "sjgdjl");
        log.open();
        ASSERT_EQ(log.count(), 1);
        log.first();
        EXPECT_EQ(log.integer("业务单编号"), c.order);
        // The log holds the room with its leading blanks, unlike the caption.
        EXPECT_EQ(log.text("客房号"), QString::fromUtf8(c.room));
        EXPECT_EQ(log.dateTime("现入住时间"), at(QString::fromUtf8(c.logStart)));
        EXPECT_EQ(log.dateTime("现退房时间"), at(QString::fromUtf8(c.logEnd)));
        EXPECT_EQ(log.text("修改备注"), QString::fromUtf8(c.logRemark));
        EXPECT_EQ(log.text("修改类别"), QString::fromUtf8(c.kind));
        EXPECT_EQ(log.text("修改人员"), "前台操作员甲乙丙");
        EXPECT_EQ(log.dateTime("修改时间"), at("2026-12-17 9:30:00"));

        EXPECT_EQ(page->chosenRow(c.group), id);
        EXPECT_EQ(shown(*page, c.group), QString::fromUtf8(c.shown));
    }
}

TEST_F(StayTimePageTest, UnreadableDatesAndTimesWriteNothing)
{
    struct Case {
        const char *name;
        const char *button;
        // The table is built before the page exists, so it holds functions that fetch an edit and
        // not the edits themselves. The lambdas capture nothing and therefore convert to plain
        // function pointers.
        QLineEdit *(*date)(const StayTimePage &);
        QLineEdit *(*time)(const StayTimePage &);
        const char *dateText, *timeText;
    };
    const auto settledIn = [](const StayTimePage &p) { return p.checkInDate(Group::Settled); };
    const auto settledInTime = [](const StayTimePage &p) { return p.checkInTime(Group::Settled); };
    const auto settledOut = [](const StayTimePage &p) { return p.checkOutDate(); };
    const auto settledOutTime = [](const StayTimePage &p) { return p.checkOutTime(); };
    const auto inHouse = [](const StayTimePage &p) { return p.checkInDate(Group::InHouse); };
    const auto inHouseTime = [](const StayTimePage &p) { return p.checkInTime(Group::InHouse); };
    // Each case spoils one text and leaves the other readable, so date and time are each shown to
    // be checked. 2026-2-30 has the right shape but is no day of the calendar.
    const Case cases[] = {
        {"settled check-in, no such month", "SettledCheckInButton", settledIn, settledInTime, "2026-13-1", "10:00"},
        {"settled check-out, no such hour", "SettledCheckOutButton", settledOut, settledOutTime, "2026-12-9", "25:00"},
        {"settled check-out, empty date", "SettledCheckOutButton", settledOut, settledOutTime, "", "10:00"},
        {"in house, words for a time", "InHouseCheckInButton", inHouse, inHouseTime, "2026-12-14", "晚上"},
        {"in house, 30 February", "InHouseCheckInButton", inHouse, inHouseTime, "2026-2-30", "10:00"},
    };
    auto page = open();
    // One snapshot serves all cases, since none of them may write.
    const QStringList before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // Puts the stored texts back, so a case is refused for its own bad text and not for one
        // left by the case before.
        page->reset();
        c.date(*page)->setText(QString::fromUtf8(c.dateText));
        c.time(*page)->setText(QString::fromUtf8(c.timeText));
        click(*page, c.button);
        EXPECT_EQ(messages.shown, QStringList{kBadDate});
        EXPECT_EQ(snapshot(), before);
    }
}

// A failed write is no date problem: the page says the adjustment failed.
TEST_F(StayTimePageTest, DatabaseFailureShowsTheFailureMessage)
{
    auto page = open();
    // Only the insert into the log fails, not the update of the stay itself. The unchanged
    // snapshot therefore demands that the two are saved together or not at all.
    FailEvery(db, "sjgdjl", "INSERT");
    const QStringList before = snapshot();
    for (const char *button : {"SettledCheckInButton", "SettledCheckOutButton", "InHouseCheckInButton"}) {
        SCOPED_TRACE(button);
        messages.shown.clear();
        // Nothing was typed, so the edits hold the readable stored texts of the first row. The
        // click must still reach the write, even though the times are unchanged.
        click(*page, button);
        EXPECT_EQ(messages.shown, QStringList{kFailed});
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(StayTimePageTest, EmptyGroupsChooseNothingAndCorrectNothing)
{
    db.session().exec("DELETE FROM tfzk");
    db.session().exec("DELETE FROM krrzk");
    auto page = open();
    EXPECT_EQ(shown(*page, Group::Settled), "||||");
    EXPECT_EQ(shown(*page, Group::InHouse), "||");
    // With readable texts here, only the lack of a row can make the in-house correction fail. The
    // settled edits stay empty and must give the same message, so a missing row counts before an
    // unreadable date.
    page->checkInDate(Group::InHouse)->setText("2026-12-15");
    page->checkInTime(Group::InHouse)->setText("8:00");
    const QStringList before = snapshot();
    for (const char *button : {"SettledCheckInButton", "SettledCheckOutButton", "InHouseCheckInButton"}) {
        SCOPED_TRACE(button);
        messages.shown.clear();
        click(*page, button);
        EXPECT_EQ(messages.shown, QStringList{kFailed});
    }
    EXPECT_EQ(snapshot(), before);
}

// Coming back to the page lists both groups again: a chosen row still
// listed keeps what was typed for it; one that is gone gives way to the
// first row, shown as stored.
TEST_F(StayTimePageTest, RefreshKeepsTheChosenRowsAndWhatWasTyped)
{
    struct Case {
        const char *name;
        bool removeChosen;
        const char *settled;   // the settled group's caption and edits after
        const char *inHouse;
    };
    // Rows removed last: the cases run on one database.
    const Case cases[] = {
        {"rows still listed", false, "业务单编号： 71003     房间号：7301         |2026-12-9|8:00|2026-12-14|12:00",
         "业务单编号： 72002     房间号：8202         |2026-12-15|7:00"},
        {"rows gone", true, "业务单编号： 70999     房间号：6001         |2026-12-1|8:00:00|2026-12-2|12:00:00",
         "业务单编号： 70998     房间号：6002         |2026-12-16|7:45:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open();
        messages.shown.clear();
        page->remarkEdit()->setText("停电");
        const qint64 settled = idOf(Group::Settled, 71003, "  7301");
        const qint64 inHouse = idOf(Group::InHouse, 72002, "  8202");
        // Both rows are the last of their lists, 3 and 2, and move to 4 and 3 once the new stays
        // are added.
        page->grid(Group::Settled)->selectRow(page->rows(Group::Settled)->rowWithId(settled));
        page->grid(Group::InHouse)->selectRow(page->rows(Group::InHouse)->rowWithId(inHouse));
        // Without seconds the text differs from the stored form, so finding 8:00 again after the
        // refresh shows that the edit was neither refilled nor reformatted.
        page->checkInDate(Group::Settled)->setText("2026-12-9");
        page->checkInTime(Group::Settled)->setText("8:00");
        page->checkOutDate()->setText("2026-12-14");
        page->checkOutTime()->setText("12:00");
        page->checkInDate(Group::InHouse)->setText("2026-12-15");
        page->checkInTime(Group::InHouse)->setText("7:00");
        page->locateNumber(Group::Settled)->setValue(71003);

        // New rows sort first, so a kept row moves down.
        addSettled({70999, "  6001", "2026-12-1", "8:00:00", "2026-12-2", "12:00:00"});
        addInHouse({70998, "  6002", "2026-12-16", "7:45:00", nullptr, nullptr});
        if (c.removeChosen) {
            db.session().exec(QStringLiteral("DELETE FROM tfzk WHERE \"ID\" = %1").arg(settled));
            db.session().exec(QStringLiteral("DELETE FROM krrzk WHERE \"ID\" = %1").arg(inHouse));
        }
        page->refresh();

        EXPECT_EQ(page->rows(Group::Settled)->rowCount(), c.removeChosen ? 4 : 5);
        // The ID of the 70999 row is looked up only in the case that expects it; a kept row is
        // compared with the ID read before the refresh.
        EXPECT_EQ(page->chosenRow(Group::Settled), c.removeChosen ? idOf(Group::Settled, 70999, "  6001") : settled);
        EXPECT_EQ(page->chosenRow(Group::InHouse), c.removeChosen ? idOf(Group::InHouse, 70998, "  6002") : inHouse);
        EXPECT_EQ(shown(*page, Group::Settled), QString::fromUtf8(c.settled));
        EXPECT_EQ(shown(*page, Group::InHouse), QString::fromUtf8(c.inHouse));
        EXPECT_EQ(page->remarkEdit()->text(), "停电");
        EXPECT_EQ(page->locateNumber(Group::Settled)->value(), 71003);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join("\n").toStdString();
        // Takes the new stays out again, history included, so the next case can add them afresh
        // and idOf finds a single match.
        db.session().exec("DELETE FROM tfzk WHERE \"业务单编号\" = 70999");
        db.session().exec("DELETE FROM krrzk WHERE \"业务单编号\" = 70998");
        db.session().exec("DELETE FROM rzjl WHERE \"业务单编号\" IN (70998, 70999)");
    }
}

// The server may have saved the correction when the connection went at its
// commit: as after one, the chosen row shows its times as the server holds
// them in place of what was typed.
TEST_F(StayTimePageTest, AConnectionLostAtCommitShowsTheRowAsStored)
{
    // Every correction writes its log row.
    if (!LoseConnectionAtCommit(db, "sjgdjl"))
        GTEST_SKIP() << "a server connection only";
    struct Case {
        const char *button;
        Group group;
        QLineEdit *(*date)(const StayTimePage &);
        QLineEdit *(*time)(const StayTimePage &);
        const char *dateText, *timeText;
    };
    // The typed times differ from those of each group's first row, so a return to the stored ones
    // is visible: 72001 is stored as 2026-12-14 20:00:00 and gets 2026-12-15 7:00.
    const Case cases[] = {
        {"SettledCheckInButton", Group::Settled, [](const StayTimePage &p) { return p.checkInDate(Group::Settled); },
         [](const StayTimePage &p) { return p.checkInTime(Group::Settled); }, "2026-12-9", "8:00"},
        {"SettledCheckOutButton", Group::Settled, [](const StayTimePage &p) { return p.checkOutDate(); },
         [](const StayTimePage &p) { return p.checkOutTime(); }, "2026-12-14", "12:00"},
        {"InHouseCheckInButton", Group::InHouse, [](const StayTimePage &p) { return p.checkInDate(Group::InHouse); },
         [](const StayTimePage &p) { return p.checkInTime(Group::InHouse); }, "2026-12-15", "7:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        auto page = open();
        const QString stored = shown(*page, c.group);
        const QStringList before = snapshot();
        messages.shown.clear();
        c.date(*page)->setText(QString::fromUtf8(c.dateText));
        c.time(*page)->setText(QString::fromUtf8(c.timeText));
        click(*page, c.button);
        EXPECT_TRUE(ShowsOnlyTheOutcomeUnknown(messages.shown));
        // A refresh keeps typed texts for a row that is still listed; here they must give way,
        // since the page cannot know whether they were saved.
        EXPECT_EQ(shown(*page, c.group), stored);
        EXPECT_EQ(snapshot(), before) << "the server rolled it back";
    }
}
