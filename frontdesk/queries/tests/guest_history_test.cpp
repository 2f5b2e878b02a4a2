/*
 * Checks the lookup of filed guests by name and the writing of their marks, straight against a
 * database and without a form. The fixture's constructor files the same guests and stays for each
 * test and keeps the IDs of three guests, which the tests pass to MarkGuest. Results are judged by
 * reading lskr again, and the marking tests also require that no transaction is left open.
 */
#include "frontdesk/queries/guest_history.h"

#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"

#include <gtest/gtest.h>

using namespace GuestHistoryMessages;

namespace {

// Two guests share a name and differ by ID number; one name holds a quote;
// 王五 has stayed but was never filed.
class GuestHistoryTest : public ::testing::Test {
protected:
    GuestHistoryTest()
    {
        // The two guests named 张三 are given different marks, so a write that reaches the wrong one
        // is visible.
        first = addGuest("张三", "110101199001010011", "尊贵", "无烟房");
        second = addGuest("张三", "220202198502020022", "普通", "");
        quoted = addGuest("O'Neil \"小李\"", "G1234567", "", "");
        addGuest("张三丰", "330303197003030033", "", "");
        addStay(30001, "101", "张三", "110101199001010011");
        addStay(30002, "102", "张三", "220202198502020022");
        addStay(30003, "103", "张三", "110101199001010011");
        addStay(30004, "104", "O'Neil \"小李\"", "G1234567");
        // Only rzjl knows 王五, so a name lookup that finds this person must have read the stays.
        addStay(30005, "105", "王五", "440404196004040044");
        addStay(30006, "106", "李四", "110101199001010011");   // same ID number, other name
    }

    qint64 addGuest(const QString &name, const QString &idNumber, const QString &category, const QString &habit)
    {
        AddRow(db.session(), QStringLiteral("lskr"),
               {{QStringLiteral("姓名"), name},
                {QStringLiteral("证件号码"), idNumber},
                {QStringLiteral("籍贯"), QStringLiteral("北京")},
                {QStringLiteral("类别"), category},
                {QStringLiteral("习惯"), habit}});
        // The row just added has the highest ID, because IDs grow with each insert and nothing
        // else writes in between.
        return db.session().scalar(QStringLiteral("SELECT MAX(\"ID\") FROM lskr")).toLongLong();
    }

    void addStay(qint64 order, const QString &room, const QString &name, const QString &idNumber)
    {
        AddRow(db.session(), QStringLiteral("rzjl"),
               {{QStringLiteral("业务单编号"), order},
                {QStringLiteral("所开房间号"), room},
                {QStringLiteral("客人姓名"), name},
                {QStringLiteral("证件号码"), idNumber},
                {QStringLiteral("开房日期"), QStringLiteral("2026-3-1")},
                {QStringLiteral("开房时间"), QStringLiteral("14:00:00")}});
    }

    // One column of every row, in the order read.
    static QStringList column(Table t, const QString &name)
    {
        QStringList out;
        for (t.first(); !t.atEnd(); t.next())
            out << t.text(name);
        return out;
    }

    // Reads the row afresh on each call, so the result is the stored state at that moment,
    // category first and habit second.
    QStringList marksOf(qint64 id)
    {
        Table t = OneRowById(db.session(), QStringLiteral("lskr"), id);
        return {t.text(QStringLiteral("类别")), t.text(QStringLiteral("习惯"))};
    }

    TestDatabase db;
    qint64 first = 0;
    qint64 second = 0;
    qint64 quoted = 0;
};

} // namespace

TEST_F(GuestHistoryTest, FindsGuestsByTheWholeNameOnly)
{
    // The name must match as a whole and as typed: 张 does not find 张三, and a trailing blank is not
    // trimmed away. The cases with quotes also show that such a name is handled as plain data.
    const struct {
        const char *name;
        QString typed;
        QStringList idNumbers;
    } cases[] = {
        {"two guests of one name, in table order", QStringLiteral("张三"),
         {QStringLiteral("110101199001010011"), QStringLiteral("220202198502020022")}},
        {"quotes of both kinds", QStringLiteral("O'Neil \"小李\""), {QStringLiteral("G1234567")}},
        {"a longer name is not a match", QStringLiteral("张三丰"), {QStringLiteral("330303197003030033")}},
        {"the start of a name is not a match", QStringLiteral("张"), {}},
        {"a trailing blank is not a match", QStringLiteral("张三 "), {}},
        {"stayed but never filed", QStringLiteral("王五"), {}},
        {"a quote alone matches nobody", QStringLiteral("'"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Table guests = GuestsNamed(db.session(), c.typed);
        EXPECT_EQ(column(guests, QStringLiteral("证件号码")), c.idNumbers);
        // first() needs a non-empty list, and several cases find nobody. The native place is
        // checked to show that the result carries more of the row than the name and ID number.
        if (!guests.isEmpty()) {
            EXPECT_EQ(column(guests, QStringLiteral("籍贯")).first(), QStringLiteral("北京"));
        }
    }
}

TEST_F(GuestHistoryTest, MarksOnlyTheGuestOfThatRow)
{
    // The cases run in turn on the same guest. The second one therefore has a habit to clear, the
    // one written by the first.
    const struct {
        const char *name;
        QString category;
        QString habit;
    } cases[] = {
        {"blacklisted with a habit", QStringLiteral("黑名单"), QStringLiteral("要求高楼层")},
        {"back to ordinary, habit cleared", QStringLiteral("普通"), QString()},
        {"quotes kept as typed", QStringLiteral("尊贵"), QStringLiteral("O'Neil's \"双床\"")},
    };
    // This guest has the same name as the one being marked, so an update that picked its row by
    // name would change these values.
    const QStringList firstBefore = marksOf(first);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const GuestMarkResult result = MarkGuest(db.session(), second, c.category, c.habit);
        EXPECT_TRUE(result.marked);
        EXPECT_EQ(result.message, kMarked);
        // A null QString equals an empty one, so a cleared habit matches whichever of the two is
        // read back.
        EXPECT_EQ(marksOf(second), (QStringList{c.category, c.habit}));
        EXPECT_EQ(marksOf(first), firstBefore);
        Table row = OneRowById(db.session(), QStringLiteral("lskr"), second);
        // Marking may touch only the two mark columns, so the name and ID number must read as they
        // were filed.
        EXPECT_EQ(row.text(QStringLiteral("姓名")), QStringLiteral("张三"));
        EXPECT_EQ(row.text(QStringLiteral("证件号码")), QStringLiteral("220202198502020022"));
        EXPECT_EQ(db.session().transactionDepth(), 0);
    }
}

TEST_F(GuestHistoryTest, AGuestDeletedMeanwhileIsSaidAndNothingIsWritten)
{
    // The fixture still holds the ID of the deleted row, just as a form would after someone else
    // removed the guest it lists.
    db.session().exec(QStringLiteral("DELETE FROM lskr WHERE \"ID\" = ?"), {quoted});
    // Taken after the delete, so the comparison below covers only what MarkGuest does. It would
    // also catch the guest being inserted again.
    const QStringList before = TableRowsAsText(db.session(), QStringLiteral("lskr"));

    const GuestMarkResult result = MarkGuest(db.session(), quoted, QStringLiteral("黑名单"), QStringLiteral("x"));
    EXPECT_FALSE(result.marked);
    EXPECT_EQ(result.message, kGuestGone);
    EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("lskr")), before);
    EXPECT_EQ(db.session().transactionDepth(), 0);
}
