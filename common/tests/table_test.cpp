/*
 * Exercises table access against a test database: filters, sorting, appending, editing, deleting,
 * and the values and edits that are refused. Small helpers add operators and orders through the
 * same class the tests check. Where workstations compete, a second session or a second Table reads
 * the same rows, one copy goes stale while the other writes, and the stale copy's post or remove
 * has to fail with a fixed message. DbErrorText turns such a failure into a text to compare, empty
 * on success. The databases are created inside the tests, so the row counts rest only on what a
 * test itself added.
 */
#include "common/db/db_error.h"
#include "common/db/table.h"
#include "common/tests/support/test_database.h"
#include "common/tests/support/test_steps.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Of the flags only a1 is set; the tests count on the others, such as a2, taking the column's
// default.
void addOperator(DbSession &s, const QString &user, const QString &name, bool a1 = false)
{
    Table t(s, "czyglk");
    t.open();
    t.append();
    t.set("用户名", user);
    t.set("姓名", name);
    t.set("权限", "操作员");
    t.set("a1", a1);
    t.post();
}

// The amount is a QVariant so that a test can hand in text, an integer or a double as it is. An
// amount out of range ends in a DbError and leaves no row.
void addOrder(DbSession &s, qint64 number, const QVariant &prepaid)
{
    Table t(s, "zzkrk");
    t.open();
    t.append();
    t.set("业务单编号", number);
    t.set("预收款", prepaid);
    t.post();
}

// Reads through a new Table, so the result is what the database holds and not a copy that a test
// has open. The order has to exist, because amount() reads the current row, which is the first one
// after open().
Amount prepaidOf(DbSession &s, qint64 number)
{
    Table t(s, "zzkrk");
    t.setFilter(Filter::equals("业务单编号", number));
    t.open();
    return t.amount("预收款");
}

// The first two messages are compared whole; the third is searched for inside a longer error text.
const std::string kChanged = "记录已被其他工作站修改，请刷新后重试";
const std::string kDeleted = "记录已被其他工作站删除，请刷新后重试";
const std::string kOutOfRange = "超出可保存的范围";

} // namespace

TEST(Table, AppendsFiltersSortsAndReadsBack)
{
    TestDatabase db;
    addOperator(db.session(), "wang", "王五", true);
    addOperator(db.session(), "li", "李四");
    addOperator(db.session(), "zhang", "张三");

    Table t(db.session(), "czyglk");
    // With true the order is ascending: li, wang, zhang. The row current after open() is therefore
    // li.
    t.setSort({{"用户名", true}});
    t.open();
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.text("用户名"), "li");
    EXPECT_FALSE(t.flag("a2"));          // default applies
    // Moves the current row to wang, so the two reads after it are of that row.
    ASSERT_TRUE(t.locate("用户名", "wang"));
    EXPECT_TRUE(t.flag("a1"));
    EXPECT_EQ(t.text("姓名"), "王五");

    // The filter is replaced and the rows are read again. a1 = false leaves li and zhang, and only
    // "zhang" lies after "m", so one row remains.
    t.setFilter(Filter::equals("a1", false).andCompare("用户名", ">", "m"));
    t.open();
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.text("用户名"), "zhang");
}

TEST(Table, AFilterOnAListOfValuesReadsOnlyTheListedRows)
{
    TestDatabase db;
    addOperator(db.session(), "wang", "王五", true);
    addOperator(db.session(), "li", "李四");
    addOperator(db.session(), "zhang", "张三");
    addOperator(db.session(), "x' OR '1'='1", "O'Brien");

    struct Case {
        const char *name;
        Filter filter;
        QStringList users;
    };
    // A listed name without a row, such as zhao, is simply not found, and the sort puts li before
    // zhang whatever the order of the list. An empty list has to match no row at all; dropping the
    // condition instead would return everybody.
    const std::vector<Case> cases = {
        {"two of them", Filter().andIn("用户名", {"zhang", "li", "zhao"}), {"li", "zhang"}},
        {"with another condition", Filter::equals("a1", false).andIn("用户名", {"wang", "li"}), {"li"}},
        {"typed text", Filter().andIn("用户名", {"x' OR '1'='1"}), {"x' OR '1'='1"}},
        {"no value", Filter().andIn("用户名", {}), {}},
        {"copied condition by condition",
         [] {
             // Takes a list condition apart and builds it again. For that, the operator andIn
             // leaves in a condition must be one that andCompare accepts, while a LIKE is refused
             // there.
             Filter listed;
             listed.andIn("用户名", {"wang"});
             Filter copy;
             for (const Filter::Condition &c : listed.conditions())
                 copy.andCompare(c.column, c.op, c.value);
             return copy;
         }(),
         {"wang"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table t(db.session(), "czyglk");
        t.setFilter(c.filter);
        t.setSort({{"用户名", true}});
        t.open();
        QStringList users;
        // first() gives false when nothing was read, so the loop body is skipped and the list
        // stays empty.
        for (bool more = t.first(); more; more = t.next())
            users << t.text("用户名");
        EXPECT_EQ(users, c.users);
    }
    Table t(db.session(), "czyglk");
    // An unknown column is reported by open() and not while the filter is built; a throw here
    // would escape the check on the next line.
    t.setFilter(Filter().andIn("no_such_column", {"a"}));
    EXPECT_THROW(t.open(), DbError);
}

TEST(Table, TypedTextIsNeverSql)
{
    TestDatabase db;
    // Holds both kinds of quote, the end of a statement and a comment mark. Taken as a plain value
    // it matches the one row with exactly this name, and the table is still there for the reads
    // that follow.
    const QString nasty = "x' OR '1'='1\"; DROP TABLE czyglk; --";
    addOperator(db.session(), nasty, "O'Brien");
    addOperator(db.session(), "other", "其他");

    Table t(db.session(), "czyglk");
    t.setFilter(Filter::equals("用户名", nasty));
    t.open();
    ASSERT_EQ(t.count(), 1);
    EXPECT_EQ(t.text("姓名"), "O'Brien");
    // The first name closes the quoted identifier early and adds a condition of its own; like the
    // plainly unknown one, it must be refused as no column of the table.
    for (const char *column : {"用户名\" = '' OR 1=1 --", "no_such_column"}) {
        t.setFilter(Filter::equals(QString::fromUtf8(column), "a"));
        EXPECT_THROW(t.open(), DbError) << column;
    }
    // The operator is checked by the call itself, before any table is opened.
    EXPECT_THROW(Filter().andCompare("用户名", "LIKE", "%"), DbError);
}

TEST(Table, EditPostAndRemove)
{
    TestDatabase db;
    addOperator(db.session(), "li", "李四");
    Table t(db.session(), "czyglk");
    t.open();
    // open() has made the first row current, here the only one, so no locate() is needed before
    // the edit.
    t.edit();
    t.set("姓名", "李小四");
    t.set("a42", true);
    t.post();

    // A second Table reads the row for itself, which shows that the new values reached the
    // database and not only t's own copy.
    Table again(db.session(), "czyglk");
    again.open();
    EXPECT_EQ(again.text("姓名"), "李小四");
    EXPECT_TRUE(again.flag("a42"));

    again.remove();
    EXPECT_TRUE(again.isEmpty());
    // The first copy still shows the row; posting to it reports the loss.
    t.edit();
    t.set("姓名", "x");
    EXPECT_THROW(t.post(), DbError);
}

TEST(Table, OpenedForAppendingItHoldsNoRowAndReadsBackTheColumnsAsked)
{
    const struct {
        const char *name;
        QStringList columns;
        bool wholeRow;   // every column read back, so the row can be edited
    } cases[] = {
        {"the name only", {"姓名"}, false},
        {"every column", {}, true},
    };
    TestDatabase db;
    addOperator(db.session(), "li", "李四");
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Table t(db.session(), "czyglk");
        t.open();
        ASSERT_FALSE(t.isEmpty());
        // Names the columns that post() will read back; an empty list stands for all of them.
        t.openForAppend(c.columns);
        EXPECT_TRUE(t.isOpen());
        EXPECT_TRUE(t.isEmpty()) << "rows read before are gone";
        t.append();
        t.set("用户名", QStringLiteral("wang%1").arg(++added));
        t.set("姓名", "王五");
        t.post();
        ASSERT_EQ(t.count(), 1);
        EXPECT_GT(t.id(), 0);
        EXPECT_EQ(t.text("姓名"), "王五");
        // Reading a column that was not read back is an error, so the text is empty only in the
        // case with every column.
        EXPECT_EQ(DbErrorText([&] { t.text("权限"); }).empty(), c.wholeRow);
        // All three calls run inside one step, so the test leaves open which of them refuses the
        // edit after a partial read-back.
        EXPECT_EQ(DbErrorText([&] {
                      t.edit();
                      t.set("姓名", "王小五");
                      t.post();
                  }).empty(),
                  c.wholeRow);
    }
    // The operator li and one append for each of the two cases make 3; the edits add no row.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt(), 3);
}

TEST(Table, UniqueLoginIsEnforcedByTheDatabase)
{
    TestDatabase db;
    addOperator(db.session(), "li", "李四");
    EXPECT_THROW(addOperator(db.session(), "li", "另一个"), DbError);
    // A second session sees only what was really stored: one row, so the refused append left
    // nothing behind.
    auto other = db.openSession();
    Table t(*other, "czyglk");
    t.open();
    EXPECT_EQ(t.count(), 1);
}

TEST(Table, AnotherWorkstationSeesPostedRows)
{
    TestDatabase db;
    auto second = db.openSession();
    Table log(db.session(), "dljl");
    log.open();
    log.append();
    log.set("登录日期", "2026-12-17");
    log.set("登录名", "王五    ");
    log.post();
    // post() has brought the stored row back: it has its id, and a column that was never set reads
    // as null.
    EXPECT_GT(log.id(), 0);
    EXPECT_TRUE(log.value("查询标志").isNull());

    Table seen(*second, "dljl");
    seen.open();
    ASSERT_EQ(seen.count(), 1);
    EXPECT_EQ(seen.text("登录名"), "王五    ");   // blanks kept
}

TEST(Table, AnEditFromAnOldReadDoesNotOverwriteAnotherWorkstation)
{
    TestDatabase db;
    auto other = db.openSession();
    addOrder(db.session(), 1, "100");
    Table a(db.session(), "zzkrk");
    a.open();
    Table b(*other, "zzkrk");
    b.open();

    // Both copies hold 100. A posts 150; B would post 130, worked out from the old 100, and A's 50
    // would be lost. B is refused and 150 stays.
    a.edit();
    a.set("预收款", a.amount("预收款") + Amount::fromInt(50));
    a.post();
    b.edit();
    b.set("预收款", b.amount("预收款") + Amount::fromInt(30));
    EXPECT_EQ(DbErrorText([&] { b.post(); }), kChanged);
    EXPECT_EQ(prepaidOf(db.session(), 1), Amount::fromInt(150));

    // A's post read the row back, so A edits on; B does after a refresh.
    a.edit();
    a.set("付款方式", "现金");
    a.post();
    // Reading again drops B's refused edit and brings in A's 150, so adding 30 now gives 180.
    b.open();
    b.edit();
    b.set("预收款", b.amount("预收款") + Amount::fromInt(30));
    b.post();
    EXPECT_EQ(prepaidOf(db.session(), 1), Amount::fromInt(180));
}

TEST(Table, DeletingARowTwiceOrAfterAChangeFails)
{
    TestDatabase db;
    auto other = db.openSession();
    addOrder(db.session(), 1, "100");
    addOrder(db.session(), 2, "200");
    Table a(db.session(), "zzkrk");
    a.open();
    Table b(*other, "zzkrk");
    b.open();

    a.remove();
    // B still holds the row that A has just deleted; its remove() must report the deletion and not
    // a change.
    EXPECT_EQ(DbErrorText([&] { b.remove(); }), kDeleted);

    ASSERT_TRUE(a.locate("业务单编号", 2));
    a.edit();
    a.set("付款方式", "签单");
    a.post();
    // B finds order 2 among the rows it read before A changed the payment column. Its copy is
    // stale, so the delete is refused and the order keeps its 200.
    ASSERT_TRUE(b.locate("业务单编号", 2));
    EXPECT_EQ(DbErrorText([&] { b.remove(); }), kChanged);
    EXPECT_EQ(prepaidOf(db.session(), 2), Amount::fromInt(200));
}

// Rows as other code or older versions leave them: an edit that nobody
// raced must still find the row as read, on both engines.
TEST(Table, AnUnchangedRowMatchesWhateverFormItIsStoredIn)
{
    const struct {
        const char *name;
        const char *table;
        const char *sql;   // run after the row is added, if any
        bool postgresOnly;
    } cases[] = {
        // SQLite: the double 0.30000000000000004, not the one "0.3" gives.
        {"amount from SQL arithmetic", "rzjl", "UPDATE rzjl SET \"预收款\" = \"预收款\" + 0.2", false},
        {"whole amount", "rzjl", "UPDATE rzjl SET \"开房价\" = 150", false},
        {"date-time written with a T", "rzjl", "UPDATE rzjl SET \"退房时间\" = '2026-01-05T08:00:00'", false},
        {"nulls and blanks", "rzjl", "UPDATE rzjl SET \"客人姓名\" = NULL, \"地址\" = '', \"开房备注\" = '  '", false},
        {"flags", "czyglk", "UPDATE czyglk SET \"a3\" = TRUE", false},
        {"session in another time zone", "rzjl", "SET TIME ZONE 'Asia/Shanghai'", true},
        // SQLite reads a zero-length BLOB back as a null QByteArray.
        {"empty picture", "kfztk", nullptr, false},
    };
    // Adds a row, rewrites it by SQL where the case asks for it, then reads, edits and posts it
    // while nobody else writes. A refusal could only come from a stored form that no longer
    // matches the value as read.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        // The engine is asked of the database, so the skip has to come after creating it.
        if (c.postgresOnly && db.engine() != DbEngine::Postgres)
            continue;
        if (QString(c.table) == "czyglk") {
            addOperator(db.session(), "li", "李四", true);
        } else if (QString(c.table) == "kfztk") {
            Table t(db.session(), c.table);
            t.open();
            t.append();
            t.set("客房号", "101");
            t.set("客房状态图", QByteArray(""));
            t.post();
            // Makes sure the zero-length picture was stored as an empty value and not as NULL;
            // otherwise this case would prove nothing.
            ASSERT_EQ(db.session().scalar("SELECT COUNT(*) FROM kfztk WHERE \"客房状态图\" IS NOT NULL").toInt(), 1);
        } else {
            Table t(db.session(), c.table);
            t.open();
            t.append();
            t.set("业务单编号", 1);
            t.set("所开房间号", "101");
            // The starting amount for the case that adds 0.2 in SQL.
            t.set("预收款", "0.1");
            t.set("开房价", "88.8");
            t.post();
        }
        if (c.sql)
            db.session().exec(c.sql);

        // A text column that can take the new value. In the case with nulls and blanks it is also
        // one of the columns rewritten by SQL.
        const QString column = QString(c.table) == "czyglk" ? "姓名" : QString(c.table) == "kfztk" ? "客房状态" : "开房备注";
        Table t(db.session(), c.table);
        t.open();
        t.edit();
        t.set(column, "已改");
        EXPECT_EQ(DbErrorText([&] { t.post(); }), "");
        Table again(db.session(), c.table);
        again.open();
        EXPECT_EQ(again.text(column), "已改");
        // A delete compares the row as well, so the stored form must not get in its way either.
        EXPECT_EQ(DbErrorText([&] { again.remove(); }), "");
    }
}

TEST(Table, AClearedAmountIsStoredAsNoAmount)
{
    TestDatabase db;
    // Nothing typed and blanks alone both have to end as NULL, not as an amount of 0.
    for (const char *typed : {"", "   "}) {
        SCOPED_TRACE(typed);
        Table t(db.session(), "zzkrk");
        t.open();
        t.append();
        t.set("业务单编号", 7);
        t.set("预收款", QString::fromUtf8(typed));
        t.post();
        EXPECT_TRUE(db.session().scalar("SELECT \"预收款\" IS NULL FROM zzkrk WHERE \"业务单编号\" = 7").toBool());
        // Clears the table so that the query for number 7 meets only the next round's row.
        db.session().exec("DELETE FROM zzkrk");
    }
}

TEST(Table, AmountsKeepEveryDigitUpToTheLimitAndBeyondItAreRefused)
{
    TestDatabase db;
    // The largest amount kept is 99999999999.9999 on either side of zero, and 0.0001 is the
    // smallest step. Each text must come back equal to its parsed Amount, so no digit may be
    // rounded away between writing and reading.
    const char *kept[] = {"99999999999.9999", "-99999999999.9999", "12345678901.2345", "0.0001"};
    qint64 number = 0;
    for (const char *text : kept) {
        SCOPED_TRACE(text);
        addOrder(db.session(), ++number, text);
        EXPECT_EQ(prepaidOf(db.session(), number), *Amount::parse(text));
    }

    // 100000000000 is just 0.0001 above the largest amount kept. The other three are 10^15 as
    // text, integer and double, so that no type of value slips past the range check.
    const struct {
        const char *name;
        QVariant prepaid;
    } refused[] = {
        {"typed text of 10^15", QStringLiteral("1000000000000000")},
        {"text one unit over", QStringLiteral("100000000000")},
        {"a number", qlonglong(1000000000000000)},
        {"a double", 1e15},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(DbErrorText([&] { addOrder(db.session(), ++number, c.prepaid); }).find(kOutOfRange), std::string::npos);
    }
    Table t(db.session(), "zzkrk");
    t.open();
    t.edit();
    // An Amount itself can hold one unit more than may be stored; it is set() that refuses it,
    // before any post.
    EXPECT_NE(DbErrorText([&] { t.set("预收款", Amount::fromUnits(Amount::kMaxStoredUnits + 1)); }).find(kOutOfRange),
              std::string::npos);
    t.cancel();
    // The four amounts kept above have their rows; the refused ones left none.
    EXPECT_EQ(db.session().scalar("SELECT COUNT(*) FROM zzkrk").toInt(), 4);

    // Past the check by hand: PostgreSQL's column refuses it; what SQLite
    // stores is read as an error, never as some other amount.
    const char *byHand = "UPDATE zzkrk SET \"预收款\" = 100000000000000 WHERE \"业务单编号\" = 1";
    if (db.session().engine() == DbEngine::Postgres) {
        EXPECT_THROW(db.session().exec(byHand), DbError);
    } else {
        db.session().exec(byHand);
        EXPECT_THROW(prepaidOf(db.session(), 1), DbError);
    }
}

// Any desk's stay-charge recompute rewrites these columns at any time: an
// edit read before it still holds, unless the edit sets them itself.
TEST(Table, RecomputedColumnsStopOnlyAnEditThatSetsThem)
{
    const struct {
        const char *name;
        const char *table;
        const char *computed;
        const char *rewrites[2];
        const char *edited;   // another column
    } cases[] = {
        {"order charge", "zzkrk", "当前房费", {"80", "90"}, "付款方式"},
        {"order balance", "zzkrk", "剩余款", {"20", "10"}, "付款方式"},
        {"order flag", "zzkrk", "费用不足", {"是", "否"}, "付款方式"},
        {"room flag", "kfztk", "费用不足", {"是", "否"}, "客房状态"},
        {"in-house flag", "krrzk", "费用不足", {"是", "否"}, "开房备注"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        auto other = db.openSession();
        {
            Table t(db.session(), c.table);
            t.open();
            t.append();
            if (QString(c.table) == "kfztk") {
                t.set("客房号", "101");
            } else {
                t.set("业务单编号", 1);
                if (QString(c.table) == "krrzk")
                    t.set("所开房间号", "101");
            }
            t.post();
        }
        // Writes through the other session by plain SQL, so t's copy of the row knows nothing of
        // it.
        const auto rewrite = [&](const char *value) {
            other->exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(SqlTable(c.table), SqlColumn(c.table, c.computed)),
                        {QString::fromUtf8(value)});
        };
        // As the program reads it: amounts through Amount, flags as text.
        const bool isAmount = RequireServerTable(c.table).column(c.computed)->type == ColumnType::Decimal;
        // Brings a typed text and a value read from the table into one form: "80" and a stored
        // amount of 80 compare equal once both went through Amount.
        const auto shown = [&](const QVariant &value) {
            return isAmount ? Amount::fromVariant(value).toSqlText() : value.toString();
        };
        // Uses a Table of its own, so that looking at the stored value does not refresh t.
        const auto stored = [&] {
            Table t(db.session(), c.table);
            t.open();
            return shown(t.value(c.computed));
        };

        Table t(db.session(), c.table);
        t.open();
        // Falls between t's read and its edit. The post still succeeds, since the edit sets
        // another column, and it must not write back the old computed value that t holds.
        rewrite(c.rewrites[0]);
        t.edit();
        t.set(c.edited, "已改");
        EXPECT_EQ(DbErrorText([&] { t.post(); }), "");
        EXPECT_EQ(stored(), shown(QString::fromUtf8(c.rewrites[0])));   // the edit left the rewrite alone

        // The same race, but now the edit sets the computed column itself and would put the first
        // rewrite back over the second, so it is refused.
        rewrite(c.rewrites[1]);
        t.edit();
        t.set(c.computed, c.rewrites[0]);
        EXPECT_EQ(DbErrorText([&] { t.post(); }), kChanged);
        EXPECT_EQ(stored(), shown(QString::fromUtf8(c.rewrites[1])));
        // Gives up the refused edit before the row is removed.
        t.cancel();

        // The second rewrite does not stop the delete either, although t was not opened again
        // after it.
        EXPECT_EQ(DbErrorText([&] { t.remove(); }), "");
        EXPECT_EQ(db.session().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlTable(c.table))).toInt(), 0);
    }
}
