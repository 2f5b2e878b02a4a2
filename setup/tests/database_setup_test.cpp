/*
 * Runs the database setup functions against a real test database: first initialisation, the
 * tightening of an older ledger, the search for stays left open, the filling of links in older
 * rows, and replacement by an initial database. Each test, and each case of a table-driven one,
 * makes a TestDatabase of its own, so no rows carry over. A new one already has the server tables
 * but no operator, which is why rows can be added without initialising first. The tests then query
 * the tables again, and after a refusal they often check that the earlier rows are still there.
 */
#include "common/money/amount.h"
#include "common/db/db_error.h"
#include "common/security/operator_password.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "common/db/server_connection.h"
#include "setup/database_setup.h"

#include <gtest/gtest.h>

TEST(InitialiseServerDatabase, CreatesTheAdministratorOnce)
{
    TestDatabase db;
    // The one account found below verifies against "first", so this refused call cannot have left
    // an account with an empty password behind.
    EXPECT_THROW(InitialiseServerDatabase(db.session(), QString()), DbError);
    InitialiseServerDatabase(db.session(), "first");
    InitialiseServerDatabase(db.session(), "second");   // keeps the existing account

    Table operators(db.session(), "czyglk");
    operators.open();
    ASSERT_EQ(operators.count(), 1);
    EXPECT_EQ(operators.text("用户名"), "admin");
    EXPECT_EQ(operators.text("权限"), "系统管理员");
    EXPECT_TRUE(IsHashedPassword(operators.text("密码")));
    EXPECT_TRUE(VerifyOperatorPassword(operators.text("密码"), "first"));
    // Columns a1 to a42 must each be true for the administrator; a failure prints the number of
    // the column that is not.
    for (int i = 1; i <= 42; ++i)
        EXPECT_TRUE(operators.flag(QStringLiteral("a%1").arg(i))) << i;
}

TEST(InitialiseServerDatabase, TakesTheAdministratorPasswordAsGivenUpToWhatTheLoginBoxTakes)
{
    struct Case {
        const char *name;
        QString password;
        bool accepted;
        QString alsoTyped;   // a neighbour that must not log in
    };
    // The limit is tried from both sides: kMaxPasswordLength characters pass, one more is refused.
    // The neighbours show that nothing is trimmed or cut before hashing: with "  pw  " stored,
    // "pw" must fail, and so must the longest password less its last character.
    const Case cases[] = {
        {"blanks around it", QStringLiteral("  pw  "), true, QStringLiteral("pw")},
        {"as long as the box takes", QString(kMaxPasswordLength, QLatin1Char('x')), true,
         QString(kMaxPasswordLength - 1, QLatin1Char('x'))},
        {"one character too long", QString(kMaxPasswordLength + 1, QLatin1Char('x')), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        if (!c.accepted) {
            EXPECT_THROW(InitialiseServerDatabase(db.session(), c.password), DbError);
            // A refusal must leave no account row, because a later call would keep an existing
            // account instead of making one with the acceptable password.
            EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt(), 0);
            continue;
        }
        InitialiseServerDatabase(db.session(), c.password);
        const QString stored = db.session().scalar("SELECT \"密码\" FROM czyglk").toString();
        EXPECT_TRUE(VerifyOperatorPassword(stored, c.password));
        EXPECT_FALSE(VerifyOperatorPassword(stored, c.alsoTyped));
    }
}

namespace {

// dqxjk as databases made before its balances were required hold it, with
// two postings; `missing` names a balance column the second row lacks.
// Returns the second row's ID.
qint64 oldLedger(DbSession &s, const QString &missing = {})
{
    // Starting from the current definition and loosening only the decimal columns gives a table
    // that differs from today's in nothing but the missing NOT NULL.
    TableDef table = RequireServerTable(QStringLiteral("dqxjk"));
    for (ColumnDef &c : table.columns) {
        if (c.type == ColumnType::Decimal)
            c.notNull = false;
    }
    RecreateTable(s, table);
    const QString insert = "INSERT INTO dqxjk (\"类别\", \"原现金数\", \"收支现金数\", \"当前现金\") "
                           "VALUES (?, ?, ?, ?) RETURNING \"ID\"";
    // The two postings form a chain: 0 + 100 = 100, then 100 + 50 = 150, so the second starts from
    // the balance the first one left.
    s.scalar(insert, {"入住收款", 0, 100, 100});
    const qint64 second = s.scalar(insert, {"续费收款", 100, 50, 150}).toLongLong();
    // A column name cannot be bound as a parameter, so it is quoted into the text, while the ID is
    // bound.
    if (!missing.isEmpty())
        s.exec(QStringLiteral("UPDATE dqxjk SET %1 = NULL WHERE \"ID\" = ?").arg(QuoteIdentifier(missing)), {second});
    return second;
}

// Whether a row without 当前现金 can be added (it is removed again).
bool acceptsMissingBalance(DbSession &s)
{
    // The insert leaves out 当前现金 and so succeeds only while that column takes NULL. A DbError from
    // any other cause also reads as false here.
    try {
        const QVariant id = s.scalar("INSERT INTO dqxjk (\"类别\", \"原现金数\", \"收支现金数\") "
                                     "VALUES ('现金调整', 150, 0) RETURNING \"ID\"");
        s.exec("DELETE FROM dqxjk WHERE \"ID\" = ?", {id});
        return true;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace

TEST(InitialiseServerDatabase, RefusesAnExistingLedgerRowWithoutABalance)
{
    for (const char *column : {"原现金数", "收支现金数", "当前现金"}) {
        SCOPED_TRACE(column);
        TestDatabase db;
        const qint64 broken = oldLedger(db.session(), column);
        try {
            InitialiseServerDatabase(db.session(), "first");
            ADD_FAILURE() << "initialised over a ledger row without a balance";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.text().contains("dqxjk")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("ID %1").arg(broken))) << e.text().toStdString();
            // The broken row was inserted straight after the intact one, so broken - 1 is the
            // intact row's ID, and the message must not send the user there.
            EXPECT_FALSE(e.text().contains(QStringLiteral("ID %1").arg(broken - 1))) << e.text().toStdString();
        }
        // Nothing changed: the row is there to be mended, no account was added.
        EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM dqxjk").toInt(), 2);
        EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt(), 0);
        // That a NULL still gets in shows the column was not tightened before the refusal.
        EXPECT_TRUE(acceptsMissingBalance(db.session()));
    }
}

TEST(InitialiseServerDatabase, RequiresLedgerBalancesOnAnExistingDatabase)
{
    TestDatabase db;
    const qint64 last = oldLedger(db.session());
    // Without this the check after initialising would prove nothing: the old table has to take the
    // NULL first.
    ASSERT_TRUE(acceptsMissingBalance(db.session()));

    InitialiseServerDatabase(db.session(), "first");
    EXPECT_FALSE(acceptsMissingBalance(db.session()));
    // 100 + 150 = 250, so both older rows kept their balance when the column became required.
    EXPECT_EQ(Amount::fromVariant(db.session().scalar("SELECT SUM(\"当前现金\") FROM dqxjk")), Amount::fromInt(250));
    // The ledger goes on after its last row.
    const qint64 next = db.session()
                            .scalar("INSERT INTO dqxjk (\"类别\", \"原现金数\", \"收支现金数\", \"当前现金\") "
                                    "VALUES ('现金调整', 150, 0, 150) RETURNING \"ID\"")
                            .toLongLong();
    // Numbering must continue behind the rows that were kept; starting again at 1 would put new
    // postings before old ones or collide with them.
    EXPECT_GT(next, last);
}

// A history row is reported when it has no end and krrzk holds no stay that matches it. Order and
// start count as well as the room: 10003 is reported although 301 is occupied, since 10002 is the
// one in it, and 10004's 8:00:00 row is reported although the same order is in 401 from 16:00:00.
// Of the six rows, three are left.
TEST(StaysLeftOpen, NamesOpenHistoryRowsWithoutTheirInHouseRowAndChangesNothing)
{
    TestDatabase db;
    DbSession &s = db.session();
    const QDateTime ended = *TextFormats::parseDateTime("2026-3-6 11:00:00");
    // Passing std::nullopt leaves 退房时间 out of the row altogether instead of writing a null into
    // it.
    const auto history = [&](qint64 order, const char *room, const char *start, std::optional<QDateTime> end) {
        RowValues row{{"业务单编号", order}, {"所开房间号", room}, {"开房日期", "2026-3-5"}, {"开房时间", start}};
        if (end)
            row.push_back({"退房时间", *end});   // else the column's open-stay mark
        AddRow(s, "rzjl", row);
    };
    history(10001, "201", "14:00:00", ended);          // settled
    // Order, room and start are the same as in the settled row above, so the settled row must not
    // hide this open one.
    history(10001, "201", "14:00:00", std::nullopt);   // moved in from 202, never closed
    history(10002, "301", "9:00:00", std::nullopt);    // in house
    history(10003, "301", "8:00:00", std::nullopt);    // the room in house is another order's
    history(10004, "401", "8:00:00", std::nullopt);    // never closed; the order took the room again
    history(10004, "401", "16:00:00", std::nullopt);   // in house, added back later
    AddRow(s, "krrzk", {{"业务单编号", 10002}, {"所开房间号", "301"}, {"开房日期", "2026-3-5"}, {"开房时间", "9:00:00"}});
    AddRow(s, "krrzk", {{"业务单编号", 10004}, {"所开房间号", "401"}, {"开房日期", "2026-3-5"}, {"开房时间", "16:00:00"}});
    const QStringList before = TableRowsAsText(s, "rzjl");

    const std::vector<StayLeftOpen> left = StaysLeftOpen(s);

    QStringList named;
    for (const StayLeftOpen &stay : left)
        named << QStringLiteral("%1 %2 %3 %4").arg(stay.order).arg(stay.room, stay.startDate, stay.startTime);
    EXPECT_EQ(named, QStringList({"10001 201 2026-3-5 14:00:00", "10003 301 2026-3-5 8:00:00",
                                  "10004 401 2026-3-5 8:00:00"}));
    ASSERT_EQ(left.size(), 3u);
    // The results are expected in ID order, which is the order the rows were added in.
    EXPECT_LT(left[0].id, left[1].id);
    EXPECT_EQ(TableRowsAsText(s, "rzjl"), before);
}

// Links an earlier version did not store are filled only where the rows
// give one answer.
TEST(FillStayLinks, SettledGoodsTakeTheOrdersOnlySettledLineOfTheirRoom)
{
    struct Case {
        const char *name;
        std::vector<const char *> settledRooms;   // the order's tfzk lines
        const char *goodsRoom;
        // Both positions count from zero, so 1 means the second entry of settledRooms;
        // std::nullopt means that the link is NULL.
        std::optional<int> storedLine;            // 结算房间ID as stored: the nth line
        std::optional<int> filledLine;            // expected after: the nth line
    };
    // In the first case the order has one settled line for 202, at position 1, and the goods take
    // it. Where 201 was settled twice there are two candidates, and where 202 was never settled
    // there is none, so both links stay empty. A link already stored is kept even though it points
    // at the line of 201.
    const Case cases[] = {
        {"the room settled once", {"201", "202"}, "202", std::nullopt, 1},
        {"the room settled twice", {"201", "201"}, "201", std::nullopt, std::nullopt},
        {"no settled line of the room", {"201"}, "202", std::nullopt, std::nullopt},
        {"already linked", {"201", "202"}, "202", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        DbSession &s = db.session();
        std::vector<qint64> lines;
        for (const char *room : c.settledRooms) {
            AddRow(s, "tfzk", {{"业务单编号", 10001}, {"房间号", room}});
            // Reading the highest ID right after each insert lets lines turn a position from the
            // case into the ID the database gave that row.
            lines.push_back(s.scalar("SELECT MAX(\"ID\") FROM tfzk").toLongLong());
        }
        // This line has the goods' room but another order. Matching by room alone would find two
        // candidates in the first case and a wrong one in the third.
        AddRow(s, "tfzk", {{"业务单编号", 10002}, {"房间号", c.goodsRoom}});   // another order's
        RowValues row{{"业务单编号", 10001}, {"消费房间号", c.goodsRoom}, {"消费金额", 5}};
        if (c.storedLine)
            row.push_back({"结算房间ID", lines[*c.storedLine]});
        AddRow(s, "spxfzk", row);

        // The condition groups as (filledLine && !storedLine) ? 1 : 0, so the return value counts
        // newly filled links only: 1 for the first case and 0 for the other three.
        EXPECT_EQ(FillStayLinks(s), c.filledLine && !c.storedLine ? 1 : 0);

        const QVariant linked = s.scalar("SELECT \"结算房间ID\" FROM spxfzk");
        if (c.filledLine)
            EXPECT_EQ(linked.toLongLong(), lines[*c.filledLine]);
        else
            EXPECT_TRUE(linked.isNull()) << linked.toLongLong();
    }
}

// A stay's goods and damage lines whose start an in-house correction left
// behind follow the stay; lines of other stays stay as they are.
TEST(FillStayLinks, StayLinesTakeTheStartOfTheOrdersOnlyStayInTheRoom)
{
    struct Case {
        const char *name;
        qint64 inHouseOrder;       // whose stay is in room 201 now
        const char *inHouseStart;  // nullptr: nobody's
        const char *lineStart;     // of order 10001's lines of 201
        const char *startAfter;
    };
    // Only the first case changes anything: order 10001 is in 201 from 13:00:00 while its line
    // says 14:00:00, so the line moves to 13:00:00. In the third case the stay in 201 is 10003's,
    // and in the fourth there is none, so the line has nothing to follow.
    const Case cases[] = {
        {"the stay's start was corrected", 10001, "2026-3-5 13:00:00", "2026-3-5 14:00:00", "2026-3-5 13:00:00"},
        {"the line is the stay's", 10001, "2026-3-5 14:00:00", "2026-3-5 14:00:00", "2026-3-5 14:00:00"},
        {"another order's stay in the room", 10003, "2026-3-5 13:00:00", "2026-3-5 14:00:00",
         "2026-3-5 14:00:00"},
        {"no stay in house", 10001, nullptr, "2026-3-5 14:00:00", "2026-3-5 14:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        DbSession &s = db.session();
        // Splits "2026-3-5 13:00:00" at the blank into the date, at[0], and the time, at[1], which
        // are separate columns.
        const auto dateAndTime = [](const char *text) { return QString::fromUtf8(text).split(' '); };
        if (c.inHouseStart) {
            const QStringList at = dateAndTime(c.inHouseStart);
            AddRow(s, "krrzk",
                   {{"业务单编号", c.inHouseOrder}, {"所开房间号", "201"}, {"开房日期", at[0]}, {"开房时间", at[1]}});
        }
        // This stay already agrees with its own lines, so an update that reaches beyond order
        // 10001 would show up in the second row of each table.
        AddRow(s, "krrzk", {{"业务单编号", 10002}, {"所开房间号", "202"}, {"开房日期", "2026-3-1"}, {"开房时间", "8:00:00"}});
        const QStringList at = dateAndTime(c.lineStart);
        for (const char *table : {"splsk", "shlsk"}) {
            AddRow(s, table, {{"业务单编号", 10001}, {"房间号", "201"}, {"开房日期", at[0]}, {"开房时间", at[1]}});
            // A line of another order's stay in 202, as its stay.
            AddRow(s, table, {{"业务单编号", 10002}, {"房间号", "202"}, {"开房日期", "2026-3-1"}, {"开房时间", "8:00:00"}});
        }

        FillStayLinks(s);

        for (const char *table : {"splsk", "shlsk"}) {
            SCOPED_TRACE(table);
            // ID order puts the line of order 10001 first and that of 10002 second, as in the
            // expected pair.
            QSqlQuery q = s.exec(QString("SELECT \"开房日期\", \"开房时间\" FROM %1 ORDER BY \"ID\"").arg(table));
            QStringList starts;
            while (s.next(q))
                starts << q.value(0).toString() + " " + q.value(1).toString();
            EXPECT_EQ(starts, QStringList({c.startAfter, "2026-3-1 8:00:00"}));
        }
    }
}

TEST(ReplaceWithInitialDatabase, EmptiesEveryTableAndMakesTheAdministratorAfresh)
{
    TestDatabase db;
    InitialiseServerDatabase(db.session(), "first");
    db.session().exec("INSERT INTO czyglk (\"用户名\", \"姓名\", \"密码\", \"权限\") VALUES ('clerk', 'c', 'x', '前台')");
    // The changed 姓名 tells a kept account from a new one: after the replacement it must read
    // "admin" again.
    db.session().exec("UPDATE czyglk SET \"姓名\" = 'renamed' WHERE \"用户名\" = 'admin'");

    EXPECT_THROW(ReplaceWithInitialDatabase(db.session(), QString()), DbError);
    // The administrator and the clerk both survive, so the empty password must be refused without
    // losing any operator.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt(), 2);

    ReplaceWithInitialDatabase(db.session(), "fresh");
    Table operators(db.session(), "czyglk");
    operators.open();
    ASSERT_EQ(operators.count(), 1);
    EXPECT_EQ(operators.text("姓名"), "admin");
    EXPECT_TRUE(VerifyOperatorPassword(operators.text("密码"), "fresh"));
}

TEST(ReplaceWithInitialDatabase, AFailureHalfWayLeavesEveryEarlierRow)
{
    TestDatabase db;
    InitialiseServerDatabase(db.session(), "first");
    db.session().exec("INSERT INTO czyglk (\"用户名\", \"姓名\", \"密码\", \"权限\") VALUES ('clerk', 'c', 'x', '前台')");
    // Something of another system's in the way of the last indexed table,
    // so the failure comes after earlier tables were dropped.
    const TableDef *last = nullptr;
    // The loop runs to the end and overwrites the pointer each time, which leaves the last table
    // that has an index.
    for (const TableDef &table : ServerTables()) {
        if (!table.indexes.empty())
            last = &table;
    }
    ASSERT_TRUE(last);
    if (db.engine() == DbEngine::Sqlite) {
        // The index is named after its table and columns, joined by underscores: columns a and b
        // of table t give t_a_b. SQLite does not let an index share a name with a view, so once
        // the real index has made way for the view, creating the index again fails.
        const QString indexName = last->name + "_" + last->indexes.front().join("_");
        db.session().exec(QStringLiteral("DROP INDEX %1").arg(QuoteIdentifier(indexName)));
        db.session().exec(QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS x").arg(QuoteIdentifier(indexName)));
    } else {
        // PostgreSQL refuses a plain DROP TABLE while a view depends on the table, so here the
        // drop itself fails.
        db.session().exec(QStringLiteral("CREATE VIEW blocker AS SELECT * FROM %1").arg(QuoteIdentifier(last->name)));
    }
    EXPECT_THROW(ReplaceWithInitialDatabase(db.session(), "fresh"), DbError);
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt(), 2);
    // With both operators present and no table missing, the drops made before the failure must
    // have been undone as well.
    EXPECT_TRUE(MissingServerTables(ReachableTables(db.session())).isEmpty());
}

TEST(ReplaceWithInitialDatabase, LeavesAnotherSystemsDatabaseAlone)
{
    TestDatabase db;
    // With the hotel's own tables gone, the single table created next makes the database look like
    // one that belongs to another system.
    for (const TableDef &table : ServerTables())
        db.session().exec(QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(table.name)));
    db.session().exec("CREATE TABLE ledger (id INTEGER)");
    db.session().exec("INSERT INTO ledger VALUES (7)");
    EXPECT_THROW(ReplaceWithInitialDatabase(db.session(), "fresh"), DbError);
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM ledger").toInt(), 1);
    // The list must hold ledger alone: the refusal may not leave any newly created hotel table
    // beside it.
    EXPECT_EQ(ReachableTables(db.session()), QStringList{"ledger"});
}
