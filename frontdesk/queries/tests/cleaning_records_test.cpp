/*
 * Tests reading, correcting and listing for cleaning records directly on database sessions,
 * without a form. A correction carries the row as it was read together with the new values, and it
 * is written only if the stored row still matches that reading. Refusals come back as a result
 * with a message, while a failing database throws DbError. The fixture puts two rows into "bj", so
 * most tests can change one and use the table's text or the other row to show that nothing else
 * moved.
 */
#include "frontdesk/queries/cleaning_records.h"

#include "common/db/db_error.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "common/text/text_formats.h"
#include "frontdesk/settings/tests/room_values.h"

#include <gtest/gtest.h>

using namespace CleaningRecordMessages;

namespace {

QDateTime at(int day, int hour, int minute, int second)
{
    return TextFormats::naiveDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// Returns the ID of the row just added, which is the highest as long as IDs grow and nobody else
// inserts in between.
qint64 addCleaning(DbSession &session, const QString &cleaner, const QString &room, const QDateTime &when,
                   const char *fee, const QString &remark)
{
    AddRow(session, QStringLiteral("bj"),
           {{QStringLiteral("保洁员"), cleaner},
            {QStringLiteral("房间号"), room},
            {QStringLiteral("清洁时间"), when},
            {QStringLiteral("保洁工费"), QString::fromLatin1(fee)},
            {QStringLiteral("备注"), remark}});
    return session.scalar(QStringLiteral("SELECT MAX(\"ID\") FROM \"bj\"")).toLongLong();
}

// The two rows differ in every field, so a value written to or read from the wrong row is noticed.
class CleaningRecordsTest : public ::testing::Test {
protected:
    CleaningRecordsTest()
    {
        // The remark has blanks at both ends; a correction of the other row must leave them as
        // they are.
        first = addCleaning(db.session(), QStringLiteral("张三"), blanks(6) + "101", at(16, 10, 0, 0), "5",
                            QStringLiteral("  登记人员：前台    "));
        second = addCleaning(db.session(), QStringLiteral("李四"), blanks(6) + "102", at(17, 8, 30, 0), "6.5",
                             QStringLiteral("床单更换"));
    }

    // The row as a panel is filled from it; a row that is gone by its ID alone.
    CleaningRecord asRead(qint64 id, DbSession *session = nullptr)
    {
        if (auto record = ReadCleaningRecord(session ? *session : db.session(), id))
            return *record;
        // Carries the ID and otherwise default values, so a correction can be tried on a record
        // that does not exist.
        CleaningRecord gone;
        gone.id = id;
        return gone;
    }

    // Reads the row at the moment of the call, through the given session if there is one. The new
    // values differ from both fixture rows, and the fee is left to the test.
    CleaningCorrection correction(qint64 id, const char *fee, DbSession *session = nullptr)
    {
        return {asRead(id, session), QStringLiteral("王五"), QStringLiteral("103"),
                QStringLiteral("2026-12-17 9:05:07"), yuan(fee), QStringLiteral("改正")};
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
    const CleaningRecord row = asRead(second);
    // No row has this ID, since the fixture adds only two.
    const CleaningRecord gone = asRead(second + 100);
    // Each input has a single fault and is otherwise acceptable, so the message can only come from
    // that fault.
    const Case cases[] = {
        {"no cleaner picked", {row, "", "103", "2026-12-17 9:05:07", yuan("7"), "x"}, kNoCleaner},
        {"time out of range", {row, "王五", "103", "2026-12-17 25:00:00", yuan("7"), "x"}, kUnreadableTime},
        {"time in words", {row, "王五", "103", "昨天下午", yuan("7"), "x"}, kUnreadableTime},
        {"time emptied", {row, "王五", "103", "", yuan("7"), "x"}, kUnreadableTime},
        {"row deleted elsewhere", {gone, "王五", "103", "2026-12-17 9:05:07", yuan("7"), "x"}, kRecordGone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a write by one case is reported under its own name.
        const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));
        const CorrectionResult result = CorrectCleaningRecord(db.session(), c.input);
        EXPECT_FALSE(result.corrected);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
    }

    // The row read at the start still serves, because the refused cases wrote nothing. The room
    // typed as " 103 " is trimmed and then stored with six blanks before it.
    const CorrectionResult done = CorrectCleaningRecord(
        db.session(), {row, QStringLiteral("王五"), QStringLiteral(" 103 "), QStringLiteral("2026-12-18 9:05:07"),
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
    FailEvery(db, QStringLiteral("bj"), QStringLiteral("UPDATE"));
    // A failing write is thrown, not returned as a refusal, so a caller has to handle both ways of
    // failing.
    EXPECT_THROW(CorrectCleaningRecord(db.session(), correction(first, "7")), DbError);
    EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
}

// The fee is typed: it may be 0 (nothing paid for the room) but never
// negative, and no more than an amount box holds.
TEST_F(CleaningRecordsTest, TheFeeIsRefusedBelowZeroAndBeyondTheLargestAmount)
{
    struct Case {
        const char *name;
        const char *fee;
        QString refusal;   // empty: corrected
    };
    // Both sides of each limit: -0.01 is refused and 0 accepted, 99999999.99 is accepted and one
    // cent more, 100000000, refused.
    const Case cases[] = {
        {"minus one", "-1", QStringLiteral("保洁工费不能为负数!")},
        {"minus one cent", "-0.01", QStringLiteral("保洁工费不能为负数!")},
        {"zero", "0", {}},
        {"the largest", "99999999.99", {}},
        {"one cent beyond", "100000000", QStringLiteral("保洁工费不能大于99999999.99!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = TableRowsAsText(db.session(), QStringLiteral("bj"));
        // The row is read anew for each case. After "zero" has landed, the next correction starts
        // from fee 0 and is not refused as outdated.
        const CorrectionResult result = CorrectCleaningRecord(db.session(), correction(second, c.fee));
        EXPECT_EQ(result.corrected, c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(result.message, kCorrected);
            EXPECT_EQ(ReadCleaningRecord(db.session(), second)->fee, yuan(c.fee));
        } else {
            EXPECT_EQ(result.message, c.refusal);
            EXPECT_EQ(TableRowsAsText(db.session(), QStringLiteral("bj")), before);
        }
    }
}

// Two desks fill their panels from one row: the first correction lands, the
// second is refused with the row as the first left it, and lands only when
// made from that.
TEST_F(CleaningRecordsTest, TwoDesksCorrectingOneRowLoseNoCorrection)
{
    auto deskA = db.openSession();
    auto deskB = db.openSession();
    // Both corrections are read before either is written, so whichever comes second is based on an
    // outdated row.
    CleaningCorrection a = correction(second, "8", deskA.get());
    CleaningCorrection b = correction(second, "9", deskB.get());
    b.remark = QStringLiteral("B 的改正");

    EXPECT_TRUE(CorrectCleaningRecord(*deskB, b).corrected);
    const CorrectionResult refused = CorrectCleaningRecord(*deskA, a);
    EXPECT_FALSE(refused.corrected);
    EXPECT_EQ(refused.message, kRecordChanged);
    // The refusal brings the stored row along, so a panel can show it without another read. ASSERT
    // guards the access to the optional below.
    ASSERT_TRUE(refused.current);
    EXPECT_EQ(refused.current->fee, yuan("9"));
    EXPECT_EQ(refused.current->remark, QStringLiteral("B 的改正"));
    EXPECT_EQ(ReadCleaningRecord(db.session(), second), refused.current);

    // Only the reading is replaced; the new values stay those of desk A. The stored row now
    // matches, so the fee goes from 9 to 8.
    a.asRead = *refused.current;
    EXPECT_TRUE(CorrectCleaningRecord(*deskA, a).corrected);
    EXPECT_EQ(ReadCleaningRecord(db.session(), second)->fee, yuan("8"));

    // Both at once, from the same row: one lands, the other is refused.
    const CleaningRecord row = asRead(second);
    // Each desk writes only its own element, so the two runs share no result.
    CorrectionResult results[2];
    const auto errors = RunTwoDesksAtOnce(db, [&](int desk, DbSession &session) {
        CleaningCorrection mine{row, QStringLiteral("王五"), QStringLiteral("103"),
                                QStringLiteral("2026-12-17 9:05:07"), yuan(desk == 0 ? "10" : "11"), QString()};
        results[desk] = CorrectCleaningRecord(session, mine);
    });
    int corrected = 0;
    for (int desk = 0; desk < 2; ++desk) {
        SCOPED_TRACE(desk);
        if (results[desk].corrected) {
            // The fee names the winner: 10 for desk 0, 11 for desk 1.
            ++corrected;
            EXPECT_EQ(ReadCleaningRecord(db.session(), second)->fee, yuan(desk == 0 ? "10" : "11"));
        } else if (errors[desk].empty()) {
            // Without an error this desk read the row after the other had written, so the
            // comparison with its own reading refused it.
            EXPECT_EQ(results[desk].message, kRecordChanged);
        } else {
            // Both read the row before either wrote: the table's own check.
            EXPECT_EQ(errors[desk], "记录已被其他工作站修改，请刷新后重试");
        }
    }
    // Exactly one: 0 would mean that both were turned away, 2 that one correction had overwritten
    // the other.
    EXPECT_EQ(corrected, 1);
}

TEST_F(CleaningRecordsTest, CleanersAreTheWaitersAndCleanersInTableOrder)
{
    struct Operator {
        const char *user;
        const char *name;
        QString role;
    };
    // A waiter stands first and last with a cleaner between them, so sorting by role would give a
    // different order from the table's.
    const Operator operators[] = {
        {"a", "服务员甲", OperatorRoles::kWaiter},  {"b", "操作员乙", OperatorRoles::kOperator},
        {"c", "保洁员丙", OperatorRoles::kCleaner}, {"d", "管理员丁", OperatorRoles::kManager},
        {"e", "系统戊", OperatorRoles::kSystemAdmin}, {"f", "服务员己", OperatorRoles::kWaiter},
    };
    // The fixture's records already name two cleaners, yet the list is empty: names come from the
    // operators, not from the records.
    EXPECT_TRUE(CleanerNames(db.session()).isEmpty());
    for (const Operator &o : operators) {
        AddRow(db.session(), QStringLiteral("czyglk"),
               {{QStringLiteral("用户名"), QString::fromUtf8(o.user)},
                {QStringLiteral("姓名"), QString::fromUtf8(o.name)},
                {QStringLiteral("权限"), o.role}});
    }
    EXPECT_EQ(CleanerNames(db.session()),
              (QStringList{QStringLiteral("服务员甲"), QStringLiteral("保洁员丙"), QStringLiteral("服务员己")}));
}
