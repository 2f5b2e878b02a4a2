/*
 * Checks the queries that mark the rows of a log lying in a date or time range and return them
 * together with the IDs of rows whose texts cannot be read. Each test appends rows, keeps their
 * IDs in order of insertion, and names the expected rows by index into that list. Results are
 * checked on the returned rows and, in the table-driven tests, also against the marks on the
 * server. The ranges run over day texts, stored date-times, and a day text paired with a time
 * text; one test lets two desks query the same log at once.
 */
#include "common/db/date_range_marks.h"
#include "common/db/db_error.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so the text must be a readable day.
QDate day(const char *text) { return *TextFormats::parseShortDate(QString::fromUtf8(text)); }

// Appends rows to a log and returns their IDs, in order.
QList<qint64> addRows(DbSession &session, const QString &table, const QString &column, const QVariantList &values,
                      const QString &nameColumn = {}, const QStringList &names = {})
{
    QList<qint64> ids;
    // All rows go in under one unit of work, so a failure halfway leaves none of them behind.
    UnitOfWork work(session);
    Table log(session, table);
    log.open();
    for (int i = 0; i < values.size(); ++i) {
        log.append();
        log.set(column, values[i]);
        if (!nameColumn.isEmpty())
            log.set(nameColumn, names.value(i));
        log.post();
        // The ID is read only after the post, and its place in the list matches the index of the
        // value, which the expected lists rely on.
        ids << log.id();
    }
    work.commit();
    return ids;
}

// Walking the rows leaves the cursor at the end, so a caller that wants to read a row afterwards
// must call first() again.
QList<qint64> idsOf(Table &rows)
{
    QList<qint64> ids;
    for (rows.first(); !rows.atEnd(); rows.next())
        ids << rows.id();
    return ids;
}

// The marks as the server holds them: the IDs marked 1.
QList<qint64> markedOnServer(DbSession &session, const QString &table)
{
    QList<qint64> ids;
    QSqlQuery query = session.exec(
        QStringLiteral("SELECT \"ID\" FROM %1 WHERE \"查询标志\" = 1 ORDER BY \"ID\"").arg(SqlTable(table)));
    while (session.next(query))
        ids << query.value(0).toLongLong();
    return ids;
}

// The IDs at these indexes, in ID order.
QList<qint64> picked(const QList<qint64> &ids, const std::vector<int> &indexes)
{
    QList<qint64> out;
    for (int index : indexes)
        out << ids[index];
    // Cases may name their indexes in another order, as {2, 0} does, while the expected rows are
    // compared in ID order.
    std::sort(out.begin(), out.end());
    return out;
}

// The same queries run over a log whose day texts have sortable keys beside
// them and over one that keeps the texts alone: both must list the same rows.
struct Log {
    const char *table;
    const char *day;
    const char *time;
    const char *name;
};
// The first entry is also the default shape for addLogins.
const Log kLogs[] = {{"dljl", "登录日期", "登录时间", "登录名"}, {"jjb", "交接班日期", "交接班时间", "交班人员"}};

struct DayCase {
    const char *name;
    const char *from;
    const char *to;
    const char *operatorName;   // extra condition on 登录名; empty: none
    std::vector<int> listed;    // indexes into the rows below
};

} // namespace

TEST(MarkRowsInDateRange, DayRangesOfTextDates)
{
    for (const Log &log : kLogs) {
    SCOPED_TRACE(log.table);
    // A new database for each log keeps the rows and marks of one round out of the next.
    TestDatabase db;
    // Indexes 4, 5 and 11 hold a 30 February, a word and a month 13, which cannot be read as days.
    // Index 3 is blank and index 9 NULL, which count as no date. Index 8 has a leading blank and
    // is still read as 10 December.
    const QVariantList dates = {
        QStringLiteral("2026-12-9"),  QStringLiteral("2026-12-10"), QStringLiteral("2026-12-1"),
        QStringLiteral(" "),          QStringLiteral("2026-2-30"),  QStringLiteral("昨天"),
        QStringLiteral("2026-12-31"), QStringLiteral("2027-01-05"), QStringLiteral(" 2026-12-10"),
        QVariant(),                   QStringLiteral("2024-2-29"),  QStringLiteral("2026-13-1"),
    };
    // Row 11 is the one unreadable row under 李四, so it stays in the report when the extra
    // condition asks for that name, while rows 4 and 5 drop out.
    const QStringList names = {"张三", "张三", "李四", "张三", "张三", "张三",
                               "张三", "张三", "李四", "张三", "张三", "李四"};
    const QList<qint64> ids = addRows(db.session(), log.table, log.day, dates, log.name, names);

    // A text comparison would fail here: "2026-12-5" sorts after "2026-12-20", so the range from
    // the 5th to the 20th would be empty, yet rows 0, 1 and 8 must be listed.
    const std::vector<DayCase> cases = {
        {"today only", "2026-12-10", "2026-12-10", "", {1, 8}},
        {"reversed range marks nothing", "2026-12-10", "2026-12-9", "", {}},
        {"both end days", "2026-12-1", "2026-12-9", "", {2, 0}},
        {"day 9 and 10 compared as days", "2026-12-5", "2026-12-20", "", {0, 1, 8}},
        {"every readable day, leading zeros too", "2020-1-1", "2030-1-1", "", {0, 1, 2, 6, 7, 8, 10}},
        {"leap day", "2024-2-29", "2024-2-29", "", {10}},
        {"extra condition", "2026-12-1", "2026-12-31", "李四", {2, 8}},
        {"nothing in range clears earlier marks", "2030-1-1", "2030-12-31", "", {}},
    };
    for (const DayCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are the table, the day column, the extra condition, the columns to return and
        // the sort order.
        DateRangeQuery query{log.table, log.day, {}, {log.day, log.name}, {}};
        if (*c.operatorName)
            query.extra = Filter::equals(log.name, QString::fromUtf8(c.operatorName));
        // The cases share one database, so the marks of the case before are still on the server.
        // The last case follows one that marked rows 2 and 8 and must leave no mark at all.
        MarkedRows marked = MarkRowsInDateRange(db.session(), query, day(c.from), day(c.to));
        const QList<qint64> expected = picked(ids, c.listed);
        EXPECT_EQ(idsOf(marked.rows), expected);
        EXPECT_EQ(markedOnServer(db.session(), log.table), expected);
        // Unreadable texts are reported, never marked; " " and NULL mean no
        // date. A row the extra condition leaves out is not reported.
        const QList<qint64> unreadable =
            *c.operatorName ? QList<qint64>{ids[11]} : QList<qint64>{ids[4], ids[5], ids[11]};
        // The range does not narrow this list: even the reversed range is expected to report the
        // same IDs.
        EXPECT_EQ(marked.unreadableIds, unreadable);
    }
    }
}

TEST(MarkRowsInDateRange, ResultHasTheAskedColumnsAndOrder)
{
    TestDatabase db;
    const QList<qint64> ids = addRows(db.session(), "dljl", "登录日期",
                                      {QStringLiteral("2026-3-2"), QStringLiteral("2026-3-10"), QStringLiteral("2026-3-1")});
    // The false asks for descending order, so the row added last, 2026-3-1, comes first.
    DateRangeQuery query{"dljl", "登录日期", {}, {"登录日期"}, {{"ID", false}}};
    MarkedRows marked = MarkRowsInDateRange(db.session(), query, day("2026-3-1"), day("2026-3-31"));
    EXPECT_EQ(idsOf(marked.rows), (QList<qint64>{ids[2], ids[1], ids[0]}));
    // idsOf has run the cursor to the end, so it is put back before a value is read.
    marked.rows.first();
    EXPECT_EQ(marked.rows.text("登录日期"), "2026-3-1");
    // The table has this column, but the query did not ask for it, so reading it throws.
    EXPECT_THROW(marked.rows.value("登录名"), DbError);
}

TEST(MarkRowsInDateRange, NamesOutsideTheSchemaAreRefused)
{
    TestDatabase db;
    const QDate d = day("2026-1-1");
    EXPECT_THROW(MarkRowsInDateRange(db.session(), {"dljl", "没有的列", {}, {}, {}}, d, d), DbError);
    // A column name inside the extra condition is held to the schema too, not just the day column.
    EXPECT_THROW(MarkRowsInDateRange(db.session(), {"dljl", "登录日期", Filter::equals("x\" OR 1=1 --", 1), {}, {}}, d, d),
                 DbError);
    // A table without the query mark, and a day column that is no text.
    EXPECT_THROW(MarkRowsInDateRange(db.session(), {"kflsk", "客房号", {}, {}, {}}, d, d), DbError);
    EXPECT_THROW(MarkRowsInDateRange(db.session(), {"ydk", "预订登记时间", {}, {}, {}}, d, d), DbError);
}

TEST(MarkRowsInTimeRange, StoredDateTimesBothEndsIncluded)
{
    TestDatabase db;
    const auto at = [](const char *text) { return *TextFormats::parseDateTime(QString::fromUtf8(text)); };
    // Index 3 lies one second after the end of the whole-day case and must stay out of it. The
    // NULL in index 4 belongs to no range.
    const QList<qint64> ids = addRows(db.session(), "ydk", "预订登记时间",
                                      {at("2026-12-9 23:59:59"), at("2026-12-10 0:00:00"), at("2026-12-10 12:00:00"),
                                       at("2026-12-11 0:00:00"), QVariant()});
    struct TimeCase {
        const char *name;
        const char *from;
        const char *to;
        QList<qint64> listed;
    };
    // Both bounds count, so a whole day has to end at 23:59:59; ending it at the next midnight
    // would list ids[3] as well.
    const std::vector<TimeCase> cases = {
        {"one whole day", "2026-12-10 0:00:00", "2026-12-10 23:59:59", {ids[1], ids[2]}},
        {"both ends to the second", "2026-12-9 23:59:59", "2026-12-10 0:00:00", {ids[0], ids[1]}},
        {"reversed range marks nothing", "2026-12-11 0:00:00", "2026-12-9 0:00:00", {}},
    };
    for (const TimeCase &c : cases) {
        SCOPED_TRACE(c.name);
        MarkedRows marked =
            MarkRowsInTimeRange(db.session(), {"ydk", "预订登记时间", {}, {}, {}}, at(c.from), at(c.to));
        EXPECT_EQ(idsOf(marked.rows), c.listed);
        EXPECT_EQ(markedOnServer(db.session(), "ydk"), c.listed);
    }
}

// Two workstations query one log at once: each lists the rows of its own
// range, whatever marks the other leaves on the server.
TEST(MarkRowsInDateRange, TwoWorkstationsAtOnceEachListTheirOwnRows)
{
    TestDatabase db;
    QVariantList dates;
    // The 600 rows repeat 60 days, ten rows to a day. The first range covers 20 days or 200 rows,
    // the second 37 days or 370 rows, and they share 15 to 20 January, 60 rows that both desks
    // mark.
    for (int i = 0; i < 600; ++i)
        dates << TextFormats::shortDate(QDate(2026, 1, 1).addDays(i % 60));
    const QList<qint64> ids = addRows(db.session(), "dljl", "登录日期", dates);
    const QDate ranges[2][2] = {{QDate(2026, 1, 1), QDate(2026, 1, 20)}, {QDate(2026, 1, 15), QDate(2026, 2, 20)}};
    QList<qint64> expected[2];
    for (int n = 0; n < 2; ++n) {
        // The expected rows are worked out from the dates alone, in ID order, without asking the
        // code under test.
        for (int i = 0; i < dates.size(); ++i) {
            const QDate d = QDate(2026, 1, 1).addDays(i % 60);
            if (d >= ranges[n][0] && d <= ranges[n][1])
                expected[n] << ids[i];
        }
    }

    // Each desk repeats its query eight times to give the two many chances to overlap. Results are
    // only stored during the run and compared once both desks have finished.
    QList<qint64> listed[2][8];
    const auto failure = RunTwoDesksAtOnce(db, [&](int n, DbSession &session) {
        for (auto &result : listed[n]) {
            MarkedRows marked =
                MarkRowsInDateRange(session, {"dljl", "登录日期", {}, {"登录日期"}, {}}, ranges[n][0], ranges[n][1]);
            result = idsOf(marked.rows);
        }
    });
    ASSERT_EQ(failure[0], "");
    ASSERT_EQ(failure[1], "");
    for (int n = 0; n < 2; ++n) {
        for (const auto &result : listed[n]) {
            SCOPED_TRACE(n);
            EXPECT_EQ(result, expected[n]);
        }
    }
}

namespace {

// Day and time are variants so that a row can hold NULL; the default name lets only rows of
// another operator state one.
struct Login {
    QVariant day;
    QVariant time;
    const char *name = "张三";
};

// The shape supplies the table and column names, so the same logins can be written to either log.
// The IDs come back in the order of the list.
QList<qint64> addLogins(DbSession &session, const std::vector<Login> &logins, const Log &shape = kLogs[0])
{
    QList<qint64> ids;
    UnitOfWork work(session);
    Table log(session, shape.table);
    log.open();
    for (const Login &login : logins) {
        log.append();
        log.set(shape.day, login.day);
        log.set(shape.time, login.time);
        log.set(shape.name, QString::fromUtf8(login.name));
        log.post();
        ids << log.id();
    }
    work.commit();
    return ids;
}

// Like day(), this needs a text that parses, since the result is dereferenced unchecked.
QDateTime at(const char *text) { return *TextFormats::parseDateTime(QString::fromUtf8(text)); }

} // namespace

TEST(MarkRowsInDayTimeRange, DayTextAndTimeTextReadAsOneDateTime)
{
    for (const Log &log : kLogs) {
    SCOPED_TRACE(log.table);
    TestDatabase db;
    const QString noDate = TextFormats::kNoDate;
    // A row with a day is reported when its day or its time cannot be read, and a NULL time (11)
    // counts as unreadable. A row without a day is passed over before its time matters, so 16 is
    // not reported despite its text.
    const QList<qint64> ids = addLogins(db.session(), {
        {"2026-3-4", "23:59:59"},     // 0
        {"2026-3-5", "0:00:00"},      // 1
        {"2026-3-5", "0:00:01"},      // 2
        {"2026-3-5", "9:05:07"},      // 3
        {"2026-3-5", "10:00:00"},     // 4
        {"2026-03-05", "09:05:07"},   // 5 padded
        {"2026-3-6", "12:00:00"},     // 6
        {"2026-3-7", "23:59:59"},     // 7
        {"2026-3-8", "0:00:00"},      // 8
        {noDate, "10:00:00"},         // 9 no date
        {"2026-3-6", "24:00:00"},     // 10 unreadable time
        {"2026-3-6", QVariant()},     // 11 no time
        {"2026-2-29", "10:00:00"},    // 12 unreadable day
        {"2026-3-6", "10:00:00", "李四"},
        {" 2026-3-6 ", "9:5:7"},      // 14 other shapes the date-text module reads
        {QVariant(), "10:00:00"},     // 15 no date
        {noDate, "不知"},             // 16 no date, whatever the time
        {"2026-3-6", " "},            // 17 unreadable time
        {"2026-3-6", "25:00:00", "李四"},   // 18 unreadable time
        {"2026-3-5", "12:00:00.5"},   // 19 unreadable time
    }, log);
    struct Case {
        const char *name;
        const char *from;
        const char *to;
        const char *operatorName;   // extra condition on 登录名; empty: none
        std::vector<int> listed;
    };
    // As texts, "10:00:00" sorts between "0:00:00" and "9:59:59", so a text comparison would
    // wrongly list row 4 in the third case. Rows 3 and 5 are the same moment written without and
    // with padding and must appear together. Row 14 reads as 9:05:07 on 6 March.
    const std::vector<Case> cases = {
        {"midnight of the first day before the lower bound", "2026-3-5 0:00:01", "2026-3-7 23:59:59", "",
         {2, 3, 4, 5, 6, 7, 13, 14}},
        {"both bounds included, padded texts too", "2026-3-5 9:05:07", "2026-3-5 10:00:00", "", {3, 4, 5}},
        {"times compared as times, not as texts", "2026-3-5 0:00:00", "2026-3-5 9:59:59", "", {1, 2, 3, 5}},
        {"one second", "2026-3-7 23:59:59", "2026-3-7 23:59:59", "", {7}},
        {"last second of the day before", "2026-3-4 23:59:59", "2026-3-5 0:00:00", "", {0, 1}},
        {"reversed days mark nothing", "2026-3-7 0:00:00", "2026-3-5 0:00:00", "", {}},
        {"reversed times of one day mark nothing", "2026-3-5 10:00:00", "2026-3-5 9:00:00", "", {}},
        {"whole month", "2026-3-1 0:00:00", "2026-3-31 23:59:59", "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14}},
        {"extra condition", "2026-3-1 0:00:00", "2026-3-31 23:59:59", "李四", {13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DateRangeQuery query{log.table, log.day, {}, {log.day, log.time}, {}};
        if (*c.operatorName)
            query.extra = Filter::equals(log.name, QString::fromUtf8(c.operatorName));
        MarkedRows marked = MarkRowsInDayTimeRange(db.session(), query, log.time, at(c.from), at(c.to));
        const QList<qint64> expected = picked(ids, c.listed);
        EXPECT_EQ(idsOf(marked.rows), expected);
        EXPECT_EQ(markedOnServer(db.session(), log.table), expected);
        // Row 18 is the only unreadable one under 李四. The lists are the same for every range, so
        // the report does not depend on the bounds, reversed ones included.
        const QList<qint64> unreadable = *c.operatorName
            ? QList<qint64>{ids[18]}
            : QList<qint64>{ids[10], ids[11], ids[12], ids[17], ids[18], ids[19]};
        EXPECT_EQ(marked.unreadableIds, unreadable);
    }
    // Bounds between whole seconds, the lower one half a second before midnight.
    const DateRangeQuery all{log.table, log.day, {}, {}, {}};
    // The lower bound is 9:05:06.5 and the upper 10:00:00.5, so the rows at 9:05:07 and at
    // 10:00:00 both lie inside.
    MarkedRows between = MarkRowsInDayTimeRange(db.session(), all, log.time, at("2026-3-5 9:05:06").addMSecs(500),
                                                at("2026-3-5 10:00:00").addMSecs(500));
    EXPECT_EQ(idsOf(between.rows), picked(ids, {3, 4, 5}));
    // From 23:59:59.5 to 0:00:00.999 only midnight fits. Cutting the lower bound down to its whole
    // second would let in row 0, and rounding the upper one up would let in row 2.
    MarkedRows overMidnight = MarkRowsInDayTimeRange(db.session(), all, log.time, at("2026-3-4 23:59:59").addMSecs(500),
                                                     at("2026-3-5 0:00:00").addMSecs(999));
    EXPECT_EQ(idsOf(overMidnight.rows), picked(ids, {1}));
    }
}

TEST(MarkRowsInDayTimeRange, NamesOutsideTheSchemaAreRefused)
{
    TestDatabase db;
    const QDateTime t = at("2026-1-1 0:00:00");
    EXPECT_THROW(MarkRowsInDayTimeRange(db.session(), {"dljl", "登录日期", {}, {}, {}}, "没有的列", t, t), DbError);
    // The mark column exists in the table but is not accepted as a time column.
    EXPECT_THROW(MarkRowsInDayTimeRange(db.session(), {"dljl", "登录日期", {}, {}, {}}, "查询标志", t, t), DbError);
    // A null QDateTime as a bound is refused with an error instead of giving an empty result.
    EXPECT_THROW(MarkRowsInDayTimeRange(db.session(), {"dljl", "登录日期", {}, {}, {}}, "登录时间", t, QDateTime()),
                 DbError);
}

// Texts travel to the server as one list: blanks of every kind, quotes and
// backslashes must arrive as they are stored.
TEST(MarkRowsInDateRange, TextsWithBlanksQuotesAndBackslashes)
{
    TestDatabase db;
    // Tab, newline and the wide blank U+3000 around a day are ignored, so the first two rows
    // match. A quote, backslashes or brackets make the text unreadable, and the text must not be
    // unwrapped on its way even where it looks like a list itself. The last row is readable but a
    // day late, so it is neither listed nor reported.
    const QList<qint64> ids = addRows(db.session(), "dljl", "登录日期",
                                      {QStringLiteral("\t2026-3-5\n"), QStringLiteral("2026-3-5\u3000"),
                                       QStringLiteral("2026-3-5\""), QStringLiteral("2026\\3\\5"),
                                       QStringLiteral("[\"2026-3-5\"]"), QStringLiteral("2026-3-6")});
    MarkedRows marked = MarkRowsInDateRange(db.session(), {"dljl", "登录日期", {}, {}, {}}, day("2026-3-5"), day("2026-3-5"));
    EXPECT_EQ(idsOf(marked.rows), (QList<qint64>{ids[0], ids[1]}));
    EXPECT_EQ(marked.unreadableIds, (QList<qint64>{ids[2], ids[3], ids[4]}));
}
