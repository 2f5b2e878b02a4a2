/*
 * Runs LoadBasicData and SaveBasicData against the single row of the counter table, which holds
 * the billing settings together with the order counter. A typical case loads the row, changes a
 * copy, saves it and reads it back. The save also takes the order number the form started from, so
 * that a number typed by the user can be told from one left alone. Refused saves are checked by
 * comparing the whole table as text before and after.
 */
#include "frontdesk/settings/basic_data.h"

#include "common/db/counters.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/tests/support/forced_failure.h"
#include "common/tests/support/table_rows.h"
#include "common/tests/support/test_database.h"
#include "frontdesk/checkin/check_in_draft.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kCounterTable = QStringLiteral("ywdbh");
const QString kOrder = QStringLiteral("业务单编号");

// Dereferences the parse result unchecked, so the text must be a valid decimal; the callers here
// pass literals.
Amount number(const char *text)
{
    return *Amount::parse(QString::fromUtf8(text));
}

// Reads the raw cell without going through LoadBasicData. If load and save both swapped the same
// two columns, a round trip would still look right; this read would show the swap. An empty table
// gives an invalid QVariant.
QVariant storedValue(DbSession &session, const QString &column)
{
    Table t(session, kCounterTable);
    t.open();
    return t.first() ? t.value(column) : QVariant();
}

// Puts an order number into the history table. The counter rules below compare a typed number with
// the highest one found there.
void addHistory(DbSession &session, qint64 order, const QString &room)
{
    AddRow(session, QStringLiteral("rzjl"), {{kOrder, order}, {QStringLiteral("所开房间号"), room}});
}

} // namespace

// Compares the whole struct, so the member defaults of BasicData and the values of a new row have
// to be changed together.
TEST(BasicData, AFreshDatabaseHoldsTheDesignDefaults)
{
    TestDatabase db;
    EXPECT_EQ(LoadBasicData(db.session()), BasicData{});
}

// Each field saved alone comes back alone: no two fields are crossed, and
// the decimals and the time keep their exact values.
TEST(BasicData, EachFieldRoundTrips)
{
    // One changed field per case: change edits the struct, while column and stored say which raw
    // cell must then hold what.
    struct Case {
        const char *label;
        std::function<void(BasicData &)> change;
        const char *column;    // as stored; numbers compare as numbers (PostgreSQL keeps a scale: 1.0000)
        const char *stored;
    };
    const Case cases[] = {
        {"时间一", [](BasicData &d) { d.earlyHour = 1; }, "时间一", "1"},
        {"时间二 at the end of the day", [](BasicData &d) { d.noonHour = 24; }, "时间二", "24"},
        {"时间三", [](BasicData &d) { d.lateHour = 20; }, "时间三", "20"},
        {"计费天数 a whole day", [](BasicData &d) { d.dayFraction = number("1"); }, "计费天数", "1"},
        {"计费天数 a tenth", [](BasicData &d) { d.dayFraction = number("0.1"); }, "计费天数", "0.1"},
        {"取舍时数", [](BasicData &d) { d.roundingHours = number("0.3"); }, "取舍时数", "0.3"},
        {"最低时数 typed with a fraction", [](BasicData &d) { d.minimumHours = number("2.5"); }, "最低时数", "2.5"},
        {"最高时数", [](BasicData &d) { d.maximumHours = number("24"); }, "最高时数", "24"},
        {"钟点最低房费", [](BasicData &d) { d.hourlyMinimumCharge = 30; }, "钟点最低房费", "30"},
        {"默认押金", [](BasicData &d) { d.defaultDeposit = 500; }, "默认押金", "500"},
        {"业务单编号", [](BasicData &d) { d.orderNumber = 30000; }, "业务单编号", "30000"},
        {"跳单 off", [](BasicData &d) { d.skipsNumbers = false; }, "跳单", "否"},
        {"自动审核时间", [](BasicData &d) { d.auditTime = QTime(23, 30, 0); }, "自动审核时间", "23:30:00"},
        {"自动审核时间 before ten", [](BasicData &d) { d.auditTime = QTime(4, 5, 6); }, "自动审核时间", "4:05:06"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        const BasicData loaded = LoadBasicData(db.session());
        BasicData changed = loaded;
        c.change(changed);
        // A change that happened to equal the default would make the rest of the case prove
        // nothing, so the case stops here.
        ASSERT_NE(changed, loaded);
        // The number as loaded goes in as the starting point. Only the 业务单编号 case differs from it,
        // with 30000 typed; in the others the counter counts as untouched.
        const BasicDataSaveResult result = SaveBasicData(db.session(), changed, loaded.orderNumber);
        EXPECT_TRUE(result.saved);
        EXPECT_EQ(result.message, QStringLiteral("基础运行数据修改成功!"));
        // Comparing everything, not just the changed field, also shows that the save left the
        // other settings alone.
        EXPECT_EQ(LoadBasicData(db.session()), changed);
        const QVariant stored = storedValue(db.session(), QString::fromUtf8(c.column));
        // The expected text decides the kind of comparison. "0.1" parses and is compared as an
        // amount, so a stored 0.1000 matches; "否" does not parse and is compared as text. The time
        // is text too, with no leading zero on the hour: 4:05:06.
        if (const auto expected = Amount::parse(QString::fromUtf8(c.stored)))
            EXPECT_EQ(Amount::fromVariant(stored), *expected);
        else
            EXPECT_EQ(stored.toString(), QString::fromUtf8(c.stored));
        // The reservation counter is not the form's.
        EXPECT_EQ(Counters::Current(db.session(), kCounterTable, QStringLiteral("预订单号")), 0);
    }
}

// The form and check-in read 跳单 alike: only "否" turns skipping off, and a
// save that changes nothing leaves the rule as check-in saw it.
TEST(BasicData, SkipRuleReadsAsCheckInReadsIt)
{
    // The stored value is spliced into the UPDATE as it stands, which is why the texts carry their
    // own quotes and NULL does not.
    const struct {
        const char *label;
        const char *stored;   // SQL literal
        bool skips;
    } cases[] = {
        {"NULL", "NULL", true},
        {"empty", "''", true},
        {"是", "'是'", true},
        {"否", "'否'", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        db.session().exec(QStringLiteral("UPDATE ywdbh SET \"跳单\" = %1").arg(QString::fromUtf8(c.stored)));
        const BasicData loaded = LoadBasicData(db.session());
        EXPECT_EQ(loaded.skipsNumbers, c.skips);
        // Saves the struct exactly as loaded. A row that held NULL may be written back in another
        // form, but it must still read as skipping, both for check-in and for the form.
        ASSERT_TRUE(SaveBasicData(db.session(), loaded, loaded.orderNumber).saved);
        EXPECT_EQ(ReadCheckInCounter(db.session()).skipsNumbers, c.skips);
        EXPECT_EQ(LoadBasicData(db.session()).skipsNumbers, c.skips);
    }
}

// The history holds orders up to 10005; the counter stands at 10010.
TEST(BasicData, OrderCounterRules)
{
    // The default refusal is the one for a number already passed by the history; the two rows
    // outside the box's range override it. After a refusal counterAfter is 10010, the value set up
    // beforehand.
    struct Case {
        const char *label;
        qint64 typed;
        bool saved;
        qint64 counterAfter;
        QString refusal = QStringLiteral("业务单号不能小于数据库中已有的业务单号!");
    };
    const QString outside = QStringLiteral("业务单号必须在0到2147483647之间!");
    // The limit from the history is inclusive: with 10005 as the highest order, 10005 is accepted
    // and 10004 refused. Lowering the counter as such is therefore allowed, as long as it does not
    // fall below a used number.
    const Case cases[] = {
        {"unchanged", 10010, true, 10010},
        {"raised", 30000, true, 30000},
        {"raised to the largest the box holds", 2147483647, true, 2147483647},
        {"one beyond", 2147483648, false, 10010, outside},
        {"lowered to the highest in use", 10005, true, 10005},
        {"lowered below one in use", 10004, false, 10010},
        {"far below", 1, false, 10010},
        {"negative", -1, false, 10010, outside},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        addHistory(db.session(), 10005, QStringLiteral("101"));
        // The lower number is added last, so taking the latest row instead of the highest number
        // would give 10002 and let 10004 through.
        addHistory(db.session(), 10002, QStringLiteral("102"));
        BasicData start = LoadBasicData(db.session());
        start.orderNumber = 10010;
        // Brings the counter from the 10000 of a new row to 10010. Passing 10000 as the starting
        // number makes this a typed raise; with 10010 there it would count as unchanged.
        ASSERT_TRUE(SaveBasicData(db.session(), start, 10000).saved);
        const QStringList before = TableRowsAsText(db.session(), kCounterTable);

        BasicData data = LoadBasicData(db.session());
        data.orderNumber = c.typed;
        // A valid change travels along with the typed number. On a refusal it must be dropped too,
        // which the table comparison below checks.
        data.defaultDeposit = 300;
        const BasicDataSaveResult result = SaveBasicData(db.session(), data, 10010);
        EXPECT_EQ(result.saved, c.saved);
        EXPECT_EQ(Counters::Current(db.session(), kCounterTable, kOrder), c.counterAfter);
        if (c.saved) {
            EXPECT_EQ(result.message, BasicDataMessage::kSaved);
            EXPECT_EQ(LoadBasicData(db.session()).defaultDeposit, 300);
        } else {
            EXPECT_EQ(result.message, c.refusal);
            EXPECT_EQ(TableRowsAsText(db.session(), kCounterTable), before);
        }
    }
}

// A check-in on another workstation draws an order number after this form
// loaded the row: saving without touching the number keeps the draw.
TEST(BasicData, AnUnchangedSaveKeepsANumberDrawnMeanwhile)
{
    struct Case {
        const char *label;
        bool drawWhileSaving;   // the draw waits for the save's lock, else it came before the save
    };
    const Case cases[] = {{"drawn before the save", false}, {"drawn while the save holds the row", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        // A second session plays the desk with the form open, while db.session() plays the other
        // workstation and later reads the result.
        auto desk = db.openSession();
        BasicData data = LoadBasicData(*desk);
        ASSERT_EQ(data.orderNumber, 10000);
        data.lateHour = 20;
        // Takes the next order number as a check-in does, moving the counter from 10000 to 10001.
        const auto draw = [](DbSession &s) { Counters::Draw(s, QStringLiteral("ywdbh"), QStringLiteral("业务单编号")); };
        if (c.drawWhileSaving) {
            // The outer unit of work keeps the save uncommitted after SaveBasicData returns, so
            // the row is still locked when the other desk tries to draw. The draw has to wait and
            // then go on from the committed row.
            auto work = std::make_unique<UnitOfWork>(*desk);
            ASSERT_TRUE(SaveBasicData(*desk, data, data.orderNumber).saved);
            const OtherDeskRun checkIn = RunOtherDeskWhileHeld(db, work, draw);
            ASSERT_TRUE(checkIn.finished);
            EXPECT_TRUE(checkIn.waited);
            EXPECT_EQ(checkIn.error, "");
        } else {
            draw(db.session());
            // The form still holds 10000 although the row now says 10001. Since the typed number
            // equals the loaded one, the save must not write it; putting 10000 back would let the
            // same number be drawn twice.
            ASSERT_TRUE(SaveBasicData(*desk, data, data.orderNumber).saved);
        }
        const BasicData after = LoadBasicData(db.session());
        // Both orders end alike: one draw from 10000 gives 10001, and the form's own change is
        // kept.
        EXPECT_EQ(after.orderNumber, 10001);
        EXPECT_EQ(after.lateHour, 20);
    }
}

TEST(BasicData, AFailedWriteLeavesTheRowAsItWas)
{
    TestDatabase db;
    const QStringList before = TableRowsAsText(db.session(), kCounterTable);
    // Set up after the snapshot and limited to UPDATE, so the load below still works and the
    // failure comes at the write.
    FailEvery(db, kCounterTable, QStringLiteral("UPDATE"));
    BasicData data = LoadBasicData(db.session());
    // Both values are acceptable, a raise and an hour within 1 to 24, so the save passes its
    // checks and reaches the failing statement.
    data.orderNumber = 20000;
    data.earlyHour = 5;
    EXPECT_ANY_THROW(SaveBasicData(db.session(), data, 10000));
    EXPECT_EQ(TableRowsAsText(db.session(), kCounterTable), before);
    // Depth 0 shows that the exception also ended the transaction; a session left inside one would
    // carry later work into it.
    EXPECT_EQ(db.session().transactionDepth(), 0);
}

// Each setting within its range, at both ends and one step beyond; a value
// outside is refused with its caption and nothing is written.
TEST(BasicData, SettingsOutsideTheirRangesAreRefused)
{
    struct Case {
        const char *label;
        std::function<void(BasicData &)> change;
        const char *refusal;   // nullptr: saved
    };
    // These three build the setters for the table: each takes a pointer to the member and a value
    // and captures both by copy, so the setter outlives the call.
    const auto hours = [](int BasicData::*field, int value) {
        return [field, value](BasicData &d) { d.*field = value; };
    };
    const auto decimal = [](Amount BasicData::*field, const char *value) {
        return [field, value](BasicData &d) { d.*field = number(value); };
    };
    const auto yuan = [](qint64 BasicData::*field, qint64 value) {
        return [field, value](BasicData &d) { d.*field = value; };
    };
    // Both ends are inclusive. 24.5 hours is refused, so the limit applies to the decimal itself;
    // cut to a whole 24 it would pass. The amounts in yuan may be 0, the hours and fractions may
    // not.
    const Case cases[] = {
        {"时间一 -1", hours(&BasicData::earlyHour, -1), "凌晨开房时间必须在1到24之间!"},
        {"时间一 0", hours(&BasicData::earlyHour, 0), "凌晨开房时间必须在1到24之间!"},
        {"时间一 1", hours(&BasicData::earlyHour, 1), nullptr},
        {"时间二 24", hours(&BasicData::noonHour, 24), nullptr},
        {"时间二 25", hours(&BasicData::noonHour, 25), "中午退房时间必须在1到24之间!"},
        {"时间三 0", hours(&BasicData::lateHour, 0), "下午退房时间必须在1到24之间!"},
        {"计费天数 -1", decimal(&BasicData::dayFraction, "-1"), "加收天数必须在0.1到1之间!"},
        {"计费天数 0", decimal(&BasicData::dayFraction, "0"), "加收天数必须在0.1到1之间!"},
        {"计费天数 1", decimal(&BasicData::dayFraction, "1"), nullptr},
        {"计费天数 1.1", decimal(&BasicData::dayFraction, "1.1"), "加收天数必须在0.1到1之间!"},
        {"取舍时数 0", decimal(&BasicData::roundingHours, "0"), "取舍界限必须在0.1到1之间!"},
        {"取舍时数 0.1", decimal(&BasicData::roundingHours, "0.1"), nullptr},
        {"取舍时数 1.1", decimal(&BasicData::roundingHours, "1.1"), "取舍界限必须在0.1到1之间!"},
        {"最低时数 -3", decimal(&BasicData::minimumHours, "-3"), "最低计时必须在1到24之间!"},
        {"最低时数 0", decimal(&BasicData::minimumHours, "0"), "最低计时必须在1到24之间!"},
        {"最低时数 24", decimal(&BasicData::minimumHours, "24"), nullptr},
        {"最低时数 24.5", decimal(&BasicData::minimumHours, "24.5"), "最低计时必须在1到24之间!"},
        {"最高时数 -1", decimal(&BasicData::maximumHours, "-1"), "按天结算时数必须在1到24之间!"},
        {"最高时数 25", decimal(&BasicData::maximumHours, "25"), "按天结算时数必须在1到24之间!"},
        {"钟点最低房费 -1", yuan(&BasicData::hourlyMinimumCharge, -1), "最低房费必须在0到99999999之间!"},
        {"钟点最低房费 0", yuan(&BasicData::hourlyMinimumCharge, 0), nullptr},
        {"钟点最低房费 largest", yuan(&BasicData::hourlyMinimumCharge, 99999999), nullptr},
        {"钟点最低房费 beyond", yuan(&BasicData::hourlyMinimumCharge, 100000000), "最低房费必须在0到99999999之间!"},
        {"默认押金 -1", yuan(&BasicData::defaultDeposit, -1), "默认押金必须在0到99999999之间!"},
        {"默认押金 0", yuan(&BasicData::defaultDeposit, 0), nullptr},
        {"默认押金 largest", yuan(&BasicData::defaultDeposit, 99999999), nullptr},
        {"默认押金 beyond", yuan(&BasicData::defaultDeposit, 100000000), "默认押金必须在0到99999999之间!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TestDatabase db;
        // Starts from the valid defaults, so the changed field is the only one that can be refused
        // and the message must carry its caption.
        BasicData data = LoadBasicData(db.session());
        c.change(data);
        const QStringList before = TableRowsAsText(db.session(), kCounterTable);
        const BasicDataSaveResult result = SaveBasicData(db.session(), data, data.orderNumber);
        if (c.refusal) {
            EXPECT_FALSE(result.saved);
            EXPECT_EQ(result.message, QString::fromUtf8(c.refusal));
            EXPECT_EQ(TableRowsAsText(db.session(), kCounterTable), before);
        } else {
            // Prints the refusal if a value at the edge of its range is unexpectedly turned down.
            EXPECT_TRUE(result.saved) << result.message.toStdString();
            EXPECT_EQ(LoadBasicData(db.session()), data);
        }
    }
}
