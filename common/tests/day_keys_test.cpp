/*
 * Checks that the numeric keys kept beside textual date and time columns always agree with those
 * texts, whichever way a row reaches the table. Rows go in through the table layer, through SQL
 * written out in the test, or through the cash posting functions, and the keys are then read back
 * by plain SQL and compared with numbers worked out by hand. The range reads are checked from the
 * other side: the ids they list must match ids picked from the dates themselves. Each test works
 * on a TestDatabase of its own, so no rows carry over between tests.
 */
#include "common/db/date_range_marks.h"
#include "common/db/day_keys.h"
#include "common/db/db_error.h"
#include "common/db/unit_of_work.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Holds the day as one number, year * 10000 + month * 100 + day, so 2026-3-5 becomes 20260305. It
// is null when the date text gives no real day.
const QString kDayKey = QStringLiteral("登录日期_日序");
// Appends six digits of time to the day, so 9:05:07 on 2026-3-5 becomes 20260305090507. Fourteen
// digits need a 64-bit integer. It is null when either text is unreadable.
const QString kTimeKey = QStringLiteral("登录日期_登录时间_序");

struct Keys {
    QVariant day;
    QVariant time;
};

// The keys as the server holds them.
Keys storedKeys(DbSession &session, qint64 id)
{
    QSqlQuery row = session.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE \"ID\" = ?")
                                     .arg(SqlColumn("dljl", kDayKey), SqlColumn("dljl", kTimeKey), SqlTable("dljl")),
                                 {id});
    // An id with no row gives two null keys, which compare the same as a row whose keys are null.
    if (!session.next(row))
        return {};
    return {row.value(0), row.value(1)};
}

void expectKeys(const Keys &stored, const QVariant &day, const QVariant &time)
{
    // Nullness is compared on its own because toLongLong() turns a null into 0, which would blur a
    // missing key with a number.
    EXPECT_EQ(stored.day.isNull(), day.isNull());
    EXPECT_EQ(stored.time.isNull(), time.isNull());
    if (!day.isNull()) {
        EXPECT_EQ(stored.day.toLongLong(), day.toLongLong());
    }
    if (!time.isNull()) {
        EXPECT_EQ(stored.time.toLongLong(), time.toLongLong());
    }
}

const QVariant kNull;

} // namespace

TEST(DayKeys, FollowTheirTextsOnInsertAndOnEveryEdit)
{
    TestDatabase db;
    DbSession &s = db.session();
    struct Case {
        const char *name;
        QVariant day;
        QVariant time;
        QVariant dayKey;
        QVariant timeKey;
    };
    // A bad date empties both keys, while a bad time empties only the time key. Midnight is a real
    // time: its key ends in 000000 and is not null.
    const Case inserts[] = {
        {"as the program writes them", "2026-3-5", "9:05:07", 20260305LL, 20260305090507LL},
        {"padded texts", "2026-03-05", "09:05:07", 20260305LL, 20260305090507LL},
        {"last second of a year", "2025-12-31", "23:59:59", 20251231LL, 20251231235959LL},
        {"leap day", "2024-2-29", "0:00:00", 20240229LL, 20240229000000LL},
        {"no date", TextFormats::kNoDate, "10:00:00", kNull, kNull},
        {"date never written", kNull, "10:00:00", kNull, kNull},
        {"no such day", "2026-2-29", "10:00:00", kNull, kNull},
        {"unreadable time", "2026-3-5", "24:00:00", 20260305LL, kNull},
        {"time never written", "2026-3-5", kNull, 20260305LL, kNull},
    };
    for (const Case &c : inserts) {
        SCOPED_TRACE(c.name);
        Table log(s, "dljl");
        log.openForAppend({});
        log.append();
        log.set("登录日期", c.day);
        log.set("登录时间", c.time);
        log.post();
        expectKeys(storedKeys(s, log.id()), c.dayKey, c.timeKey);
    }

    // Each edit sets one column only, yet the time key depends on two. Moving the day to 2027-1-9
    // must keep the stored 9:05:07 and give 20270109090507.
    struct Edit {
        const char *name;
        const char *column;
        QVariant value;
        QVariant dayKey;
        QVariant timeKey;
    };
    // Each edit starts from a row of 2026-3-5 9:05:07.
    const Edit edits[] = {
        {"another day", "登录日期", "2027-1-9", 20270109LL, 20270109090507LL},
        {"another time", "登录时间", "18:30:00", 20260305LL, 20260305183000LL},
        {"the date taken away", "登录日期", TextFormats::kNoDate, kNull, kNull},
        {"an unreadable time", "登录时间", "9点", 20260305LL, kNull},
        {"another column", "登录名", "李四", 20260305LL, 20260305090507LL},
    };
    for (const Edit &c : edits) {
        SCOPED_TRACE(c.name);
        Table log(s, "dljl");
        log.openForAppend({});
        log.append();
        log.set("登录日期", "2026-3-5");
        log.set("登录时间", "9:05:07");
        log.post();
        const qint64 id = log.id();
        // A second Table loads the row by its ID, so the edit starts from stored values and not
        // from those still held by the appending one.
        Table row(s, "dljl");
        row.setFilter(Filter::equals("ID", id));
        row.open();
        row.edit();
        row.set(c.column, c.value);
        row.post();
        expectKeys(storedKeys(s, id), c.dayKey, c.timeKey);
        // The row as posted carries the key the server holds.
        expectKeys({row.value(kDayKey), row.value(kTimeKey)}, c.dayKey, c.timeKey);
    }

    // Back from no date to a date.
    Table row(s, "dljl");
    row.openForAppend({});
    row.append();
    row.set("登录日期", TextFormats::kNoDate);
    row.set("登录时间", "7:00:00");
    row.post();
    // The same Table goes on editing the row it has just posted. Only the date is set, so the
    // 070000 in the new time key has to come from the time given before the first post.
    row.edit();
    row.set("登录日期", "2026-3-6");
    row.post();
    expectKeys(storedKeys(s, row.id()), 20260306LL, 20260306070000LL);

    // A key is never set on its own.
    row.edit();
    // The row is already in edit, so the refusal concerns the key columns themselves.
    EXPECT_THROW(row.set(kDayKey, 20990101LL), DbError);
    EXPECT_THROW(row.set(kTimeKey, 20990101000000LL), DbError);
}

// A log written before it had day keys: bringing the schema up to date
// gives every row its keys (more rows than one batch of the fill), and the
// record queries list what the texts say.
TEST(DayKeys, ALogMadeBeforeItsKeysGetsThemWhenTheSchemaIsBroughtUpToDate)
{
    TestDatabase db;
    DbSession &s = db.session();
    // Without the key columns, the rows inserted below cannot receive keys as they are written.
    RecreateTable(s, WithoutDayKeys(RequireServerTable("dljl")));

    constexpr int kRows = 6000;
    const QDate first(2026, 1, 1);
    // Days cycle through 2026-1-1 to 2026-2-9, 150 rows each. Times rise by 7 seconds a row up to
    // 11:39:53, so neighbouring ids lie on different days.
    const auto dayOf = [&](int i) { return first.addDays(i % 40); };
    const auto timeOf = [](int i) { return QTime(0, 0).addSecs(i * 7 % 86400); };
    QList<qint64> inMonth, inSpan, unreadable;
    {
        UnitOfWork work(s);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                   .arg(SqlTable("dljl"), SqlColumn("dljl", "登录日期"), SqlColumn("dljl", "登录时间"));
        const QDateTime spanFrom = TextFormats::naiveDateTime(QDate(2026, 1, 10), QTime(12, 0));
        const QDateTime spanTo = TextFormats::naiveDateTime(QDate(2026, 1, 12), QTime(6, 0));
        for (int i = 0; i < kRows; ++i) {
            QVariant day = TextFormats::shortDate(dayOf(i));
            // Six rows (1, 1001, ... 5001) get no date and the six after them a day that doesn't
            // exist.
            if (i % 1000 == 1)
                day = TextFormats::kNoDate;
            else if (i % 1000 == 2)
                day = QStringLiteral("2026-2-30");
            s.exec(insert, {day, TextFormats::longTime(timeOf(i))});
        }
        work.commit();
        // Reading by rising ID lets i count the rows as the insert loop did, so dayOf(i) and
        // timeOf(i) give back what was written.
        QSqlQuery ids = s.exec(QStringLiteral("SELECT \"ID\" FROM %1 ORDER BY \"ID\"").arg(SqlTable("dljl")));
        int i = 0;
        while (s.next(ids)) {
            const qint64 id = ids.value(0).toLongLong();
            // Rows without a date go into no list: a missing date is not an unreadable one.
            if (i % 1000 == 2)
                unreadable << id;
            else if (i % 1000 != 1) {
                if (dayOf(i).month() == 1 && dayOf(i).day() >= 20)
                    inMonth << id;
                const QDateTime at = TextFormats::naiveDateTime(dayOf(i), timeOf(i));
                // All rows of January 10 fall before noon and drop out. January 11 counts whole,
                // and January 12 up to 6:00:00.
                if (at >= spanFrom && at <= spanTo)
                    inSpan << id;
            }
            ++i;
        }
    }
    // Guards against two empty lists comparing equal further down.
    ASSERT_FALSE(inMonth.isEmpty());
    ASSERT_FALSE(inSpan.isEmpty());

    CreateServerSchema(s);
    CreateServerSchema(s);   // a second start changes nothing

    const DateRangeQuery query{"dljl", "登录日期", {}, {"登录日期"}, {}};
    MarkedRows month = MarkRowsInDateRange(s, query, QDate(2026, 1, 20), QDate(2026, 1, 31));
    QList<qint64> listed;
    for (bool more = month.rows.first(); more; more = month.rows.next())
        listed << month.rows.id();
    // QList equality includes order, so the rows must come back by rising id, not grouped by day.
    EXPECT_EQ(listed, inMonth);
    EXPECT_EQ(month.unreadableIds, unreadable);

    MarkedRows span = MarkRowsInDayTimeRange(s, query, "登录时间",
                                             TextFormats::naiveDateTime(QDate(2026, 1, 10), QTime(12, 0)),
                                             TextFormats::naiveDateTime(QDate(2026, 1, 12), QTime(6, 0)));
    listed.clear();
    for (bool more = span.rows.first(); more; more = span.rows.next())
        listed << span.rows.id();
    EXPECT_EQ(listed, inSpan);
    // Rows with an unreadable date are reported whatever the range, since they can't be placed
    // inside or outside it.
    EXPECT_EQ(span.unreadableIds, unreadable);
    // Marks left over from the January read would push this count above the size of the span.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1").arg(SqlTable("dljl"),
                                                                                 SqlColumn("dljl", "查询标志")))
                  .toInt(),
              inSpan.size());
}

// The cash ledger's postings append by a statement of their own, which
// writes the key with the row, on either engine's way of posting.
TEST(DayKeys, ACashPostingCarriesItsKey)
{
    TestDatabase db;
    DbSession &s = db.session();
    const QString key = QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                            .arg(SqlColumn("dqxjk", "日期_日序"), SqlTable("dqxjk"));
    const CashPosting first =
        PostCashEntry(s, FrontDeskCashLedger(), CashKind::kCheckIn, Amount::fromInt(100), 10001,
                      CashStamp{"2026-3-5", "9:00:00", "前台"});
    // The handover goes through a different function from the check-in, so its key is checked
    // separately.
    const CashPosting handover = PostCashHandover(s, FrontDeskCashLedger(), Amount::fromInt(100),
                                                  CashStamp{"2026-12-31", "23:59:59", "前台"});
    EXPECT_EQ(s.scalar(key, {first.id}).toLongLong(), 20260305);
    EXPECT_EQ(s.scalar(key, {handover.id}).toLongLong(), 20261231);
}

// Rows appended by a statement written by hand (an older build's
// postings) have no key: the next range read gives them theirs.
TEST(DayKeys, RowsAppendedPastTheTableLayerAreFoundByTheNextRead)
{
    TestDatabase db;
    DbSession &s = db.session();
    const DateRangeQuery ledger{"dqxjk", "日期", {}, {"日期"}, {}};
    // This read runs before the four rows exist, so filling keys once at the first read would not
    // be enough to pass.
    MarkRowsInDateRange(s, ledger, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QList<qint64> ids;
    // The texts are a day inside the later range, one outside it, one that can't be read, and a
    // blank.
    for (const char *day : {"2026-3-5", "2026-3-6", "三月五日", " "}) {
        QSqlQuery row = s.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, 0, 0, 0) RETURNING \"ID\"")
                                   .arg(SqlTable("dqxjk"), SqlColumn("dqxjk", "日期"), SqlColumn("dqxjk", "原现金数"),
                                        SqlColumn("dqxjk", "收支现金数"), SqlColumn("dqxjk", "当前现金")),
                               {QString::fromUtf8(day)});
        // Stops at a failed insert, because the checks below pair ids with texts by position.
        ASSERT_TRUE(s.next(row));
        ids << row.value(0).toLongLong();
    }
    MarkedRows marked = MarkRowsInDateRange(s, ledger, QDate(2026, 3, 5), QDate(2026, 3, 5));
    QList<qint64> listed;
    for (bool more = marked.rows.first(); more; more = marked.rows.next())
        listed << marked.rows.id();
    EXPECT_EQ(listed, QList<qint64>{ids[0]});
    // The blank text counts as no date, so only the third row is reported.
    EXPECT_EQ(marked.unreadableIds, QList<qint64>{ids[2]});
    // The other day's row got its key too, the rows without a day none.
    const QString key = QStringLiteral("SELECT %1 FROM %2 WHERE \"ID\" = ?")
                            .arg(SqlColumn("dqxjk", "日期_日序"), SqlTable("dqxjk"));
    EXPECT_EQ(s.scalar(key, {ids[0]}).toLongLong(), 20260305);
    EXPECT_EQ(s.scalar(key, {ids[1]}).toLongLong(), 20260306);
    // Tested with isNull(), as a conversion to a number would show 0 for a null key.
    EXPECT_TRUE(s.scalar(key, {ids[2]}).isNull());
    EXPECT_TRUE(s.scalar(key, {ids[3]}).isNull());
}
