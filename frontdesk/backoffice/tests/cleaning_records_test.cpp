/*
 * Checks the correction of cleaning records and the list of cleaners against a test database. The
 * fixture stores two records and keeps their IDs for the tests. Refused and failed corrections are
 * checked by comparing the whole table as text before and after, and the successful one by reading
 * both records back. The last test does not use the records: it adds operators and checks which of
 * them are offered as cleaners.
 */
#include "frontdesk/backoffice/cleaning_records.h"

#include "common/db/db_error.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/backoffice/tests/room_values.h"

#include <gtest/gtest.h>

using namespace CleaningRecordMessages;

namespace {

QDateTime at(int day, int hour, int minute, int second)
{
    return TextFormats::naiveDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

qint64 addCleaning(DbSession &session, const QString &cleaner, const QString &room, const QDateTime &when,
                   const char *fee, const QString &remark)
{
    AddRow(session, QStringLiteral("bj"),
           {{QStringLiteral("保洁员"), cleaner},
            {QStringLiteral("房间号"), room},
            {QStringLiteral("清洁时间"), when},
            {QStringLiteral("保洁工费"), QString::fromLatin1(fee)},
            {QStringLiteral("备注"), remark}});
    // The highest ID is that of the row just added, as long as IDs rise and nothing else writes to
    // this database in between.
    return session.scalar(QStringLiteral("SELECT MAX(\"ID\") FROM \"bj\"")).toLongLong();
}

// googletest builds a new fixture for each test, so every test starts from these two rows. The
// rooms are padded with six blanks and the first remark has blanks at both ends, so a comparison
// also notices lost padding.
class CleaningRecordsTest : public ::testing::Test {
protected:
    CleaningRecordsTest()
    {
        first = addCleaning(db.session(), QStringLiteral("张三"), blanks(6) + "101", at(16, 10, 0, 0), "5",
                            QStringLiteral("  登记人员：前台    "));
        second = addCleaning(db.session(), QStringLiteral("李四"), blanks(6) + "102", at(17, 8, 30, 0), "6.5",
                             QStringLiteral("床单更换"));
    }

    TestDatabase db;
    qint64 first = 0;
    qint64 second = 0;
};

} // namespace

TEST_F(CleaningRecordsTest, CorrectionWritesOnlyItsRowOrNothing)
{
    struct Case {
        const char *name;
        CleaningCorrection input;
        QString message;
    };
    // second is the later of the two rows, so an ID 100 above it belongs to no record.
    const qint64 gone = second + 100;
    // Each case spoils one input and keeps the others usable, so the expected message can only
    // come from that input. In the second case, for example, the date is good and only the hour,
    // 25, is out of range.
    const Case cases[] = {
        {"no cleaner picked", {second, "", "103", "2026-12-17 9:05:07", yuan("7"), "x"}, kNoCleaner},
        {"time out of range", {second, "王五", "103", "2026-12-17 25:00:00", yuan("7"), "x"}, kUnreadableTime},
        {"time in words", {second, "王五", "103", "昨天下午", yuan("7"), "x"}, kUnreadableTime},
        {"time emptied", {second, "王五", "103", "", yuan("7"), "x"}, kUnreadableTime},
        {"row deleted elsewhere", {gone, "王五", "103", "2026-12-17 9:05:07", yuan("7"), "x"}, kRecordGone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so that a change to the table is reported under the case that
        // made it.
        const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));
        const CorrectionResult result = CorrectCleaningRecord(db.session(), c.input);
        EXPECT_FALSE(result.corrected);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
    }

    // The valid correction changes every field. The room comes with one blank on each side and
    // must be stored with six in front, and the one-digit hour must be read: 2026-12-18 9:05:07
    // becomes day 18, 09:05:07.
    const CorrectionResult done = CorrectCleaningRecord(
        db.session(), {second, QStringLiteral("王五"), QStringLiteral(" 103 "), QStringLiteral("2026-12-18 9:05:07"),
                       yuan("7.25"), QStringLiteral("改正")});
    EXPECT_TRUE(done.corrected);
    EXPECT_EQ(done.message, kCorrected);
    const std::optional<CleaningRecord> changed = ReadCleaningRecord(db.session(), second);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->cleaner, QStringLiteral("王五"));
    EXPECT_EQ(changed->room, blanks(6) + "103") << "stored as the rooms are numbered";
    EXPECT_EQ(changed->cleanedAt, at(18, 9, 5, 7));
    EXPECT_EQ(changed->fee, yuan("7.25"));
    EXPECT_EQ(changed->remark, QStringLiteral("改正"));

    // The other record must still hold all its fixture values, which shows that the update was
    // limited to one ID.
    const std::optional<CleaningRecord> other = ReadCleaningRecord(db.session(), first);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->cleaner, QStringLiteral("张三"));
    EXPECT_EQ(other->room, blanks(6) + "101");
    EXPECT_EQ(other->cleanedAt, at(16, 10, 0, 0));
    EXPECT_EQ(other->fee, yuan("5"));
    EXPECT_EQ(other->remark, QStringLiteral("  登记人员：前台    "));
}

TEST_F(CleaningRecordsTest, FailedWriteLeavesTheRow)
{
    const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));
    // From here on an UPDATE of bj fails. The input is valid, so the correction gets as far as the
    // write and the error comes from there.
    FailEvery(db, QStringLiteral("bj"), QStringLiteral("UPDATE"));
    EXPECT_THROW(CorrectCleaningRecord(db.session(), {first, QStringLiteral("王五"), QStringLiteral("103"),
                                                      QStringLiteral("2026-12-17 9:05:07"), yuan("7"), QString()}),
                 DbError);
    EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
}

TEST_F(CleaningRecordsTest, CleanersAreTheWaitersAndCleanersInTableOrder)
{
    struct Operator {
        const char *user;
        const char *name;
        QString role;
    };
    const Operator operators[] = {
        {"a", "服务员甲", OperatorRoles::kWaiter},  {"b", "操作员乙", OperatorRoles::kOperator},
        {"c", "保洁员丙", OperatorRoles::kCleaner}, {"d", "管理员丁", OperatorRoles::kManager},
        {"e", "系统戊", OperatorRoles::kSystemAdmin}, {"f", "服务员己", OperatorRoles::kWaiter},
    };
    // Nobody is listed before operators are added, so the names expected below come from the rows
    // of this test.
    EXPECT_TRUE(CleanerNames(db.session()).isEmpty());
    for (const Operator &o : operators) {
        AddRow(db.session(), QStringLiteral("czyglk"),
               {{QStringLiteral("用户名"), QString::fromUtf8(o.user)},
                {QStringLiteral("姓名"), QString::fromUtf8(o.name)},
                {QStringLiteral("权限"), o.role}});
    }
    // The waiters are the first and last rows, with the cleaner between them. A list grouped by
    // role or sorted by name would give another order and fail.
    EXPECT_EQ(CleanerNames(db.session()),
              (QStringList{QStringLiteral("服务员甲"), QStringLiteral("保洁员丙"), QStringLiteral("服务员己")}));
}
