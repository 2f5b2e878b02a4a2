/*
 * Drives the desk's clock tick and five-second tick by hand, with a set clock, scripted messages
 * and a test database, and checks what each tick leaves behind: audit rows, captions, the
 * shortfall panel, the stored clock and which windows can be used. A clock tick acts on times of
 * day that lie between the previous tick and this one, so these tests tick once for a starting
 * moment, move the clock and tick again. Two message services run code from inside an open
 * message, which shows how ticks behave when they nest. The tables of cases build a new fixture
 * for each desk scenario, so no rows, messages or tick state carry over.
 */
#include "common/db/table.h"
#include "common/money/cash_ledger.h"
#include "common/tests/support/process_events.h"
#include "common/text/text_formats.h"
#include "common/ui/message_board.h"
#include "frontdesk/app/desk_timers.h"
#include "frontdesk/app/tests/shell_fixture.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/board/room_board.h"
#include "frontdesk/board/shortfall_panel.h"
#include "frontdesk/desk/room_states.h"
#include "frontdesk/desk/tests/board_rooms.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

using namespace OperatorRoles;

namespace {

// The month is fixed at December 2026, so cases differ just by day and time, and a later day
// number is a later moment.
QDateTime at(int day, int h, int m, int s, int ms = 0)
{
    return TextFormats::naiveDateTime(QDate(2026, 12, day), QTime(h, m, s, ms));
}

// A front desk with an operator logged in, its ticks driven by hand.
struct DeskFixture : ShellFixture {
    // The role and the login moment are parameters because both matter to later ticks: the role
    // decides what a login may do about the stored clock, and the login moment is where the clock
    // stands at the first tick.
    explicit DeskFixture(const QString &role = kSystemAdmin, const QDateTime &loginAt = at(17, 9, 30, 0))
    {
        // Set before the login, so the login already runs at the test's moment and the first
        // hand-driven tick does not see a jump from some other time.
        clock.set(loginAt);
        addOperator("u", "某人", "pw", role);
        loggedIn = login("u", "pw", LoginPath::Button);
        // The real timers would tick at their own pace beside the test's.
        main->clockTimer()->stop();
        // Whatever the login showed is dropped, so a test can compare the whole list with just the
        // messages its ticks should produce.
        messages.shown.clear();
    }
    DeskTimers &timers() { return *main->deskTimers(); }
    void setCounterColumn(const char *column, const QVariant &value)
    {
        // A column name cannot be a bound parameter, so it is put into the statement text, while
        // the value is bound. There is no WHERE clause: each row of the table gets the value.
        db.session().exec(QStringLiteral("UPDATE \"ywdbh\" SET \"%1\" = ?").arg(QString::fromUtf8(column)), {value});
    }
    // The label is looked up by its object name and used unchecked. Renaming the label in the form
    // makes findChild return null here, and the test crashes instead of failing.
    QString cashCaption() const { return main->findChild<QLabel *>("cashLabel1")->text(); }
    QString cashAmount() const { return main->findChild<QLabel *>("cashLabel2")->text(); }
    int shownCount(const QString &text) const { return int(messages.shown.count(text)); }

    // Kept as a field because a fatal gtest assertion cannot be used in a constructor. Each test
    // asserts it first, before it touches a desk that may not be open.
    bool loggedIn = false;
};

// Runs `whileOpen` once, from inside the first message shown, as the event
// loop does behind a real box.
class ReentrantMessages : public ScriptedMessages {
public:
    std::function<void()> whileOpen;
    void information(const QString &text) override
    {
        // Recorded before the callback runs, so the outer message stands ahead of one shown from
        // inside it.
        ScriptedMessages::information(text);
        // The callback is taken out of the field before it is called. A message shown by the
        // callback itself then finds the field empty and does not start it again.
        if (whileOpen)
            std::exchange(whileOpen, {})();
    }
};

// Runs the next tick from inside every message, as the event loop does
// behind a real box, and notes the most boxes open at once.
class TickingMessages : public ScriptedMessages {
public:
    // Unlike a callback that runs once, this stays set, so each message starts another tick until
    // the test clears it.
    std::function<void()> nextTick;
    int mostOpen = 0;
    void information(const QString &text) override
    {
        ScriptedMessages::information(text);
        ++open_;
        // Taken after the count goes up and before the nested tick. One box after another leaves
        // this at 1; a box opened from inside another raises it to 2 or more.
        mostOpen = std::max(mostOpen, open_);
        // Bounded, so a tick that stacks its boxes ends.
        if (nextTick && open_ < 3)
            nextTick();
        --open_;
    }

private:
    // How many calls are nested right now; it is back at 0 once the outermost message returns.
    int open_ = 0;
};

} // namespace

// The interval leaves out the previous tick and takes in the present one. A tick at 3:00:00
// therefore counts 3:00, and the next, from 3:00:00 to 3:00:01, does not count it again. When
// several days are crossed the latest pass is returned: from the 14th at 2:00 to the 17th at 9:00
// the time is passed four times, and the answer is the 17th at 3:00. A clock that stands still or
// goes back passes nothing.
TEST(DeskTimers, ClockPassedCountsATimeOfDayOnceBetweenTwoTicks)
{
    struct Case {
        const char *name;
        // Empty for the first tick, which has no interval to look at. It counts the time only
        // within that very second: 3:00:00.400 passes 3:00:00, while 3:00:01 does not.
        std::optional<QDateTime> previous;
        QDateTime now;
        QTime time;
        std::optional<QDateTime> passedAt;   // the last moment passed, none: not passed
    };
    const QTime three(3, 0, 0);
    const Case cases[] = {
        {"tick lands on the second", at(17, 2, 59, 59), at(17, 3, 0, 0), three, at(17, 3, 0, 0)},
        {"tick one second short", at(17, 2, 59, 58), at(17, 2, 59, 59), three, std::nullopt},
        {"tick the second after", at(17, 3, 0, 0), at(17, 3, 0, 1), three, std::nullopt},
        {"jump forward over it", at(17, 2, 59, 58), at(17, 3, 0, 5), three, at(17, 3, 0, 0)},
        {"jump over a whole day", at(15, 9, 0, 0), at(17, 1, 0, 0), three, at(16, 3, 0, 0)},
        {"jump over several passes", at(14, 2, 0, 0), at(17, 9, 0, 0), three, at(17, 3, 0, 0)},
        {"across midnight after it", at(17, 2, 59, 59), at(19, 0, 10, 0), three, at(18, 3, 0, 0)},
        {"jump back over it", at(17, 3, 0, 5), at(17, 2, 59, 0), three, std::nullopt},
        {"clock stands still on it", at(17, 3, 0, 0), at(17, 3, 0, 0), three, std::nullopt},
        {"across midnight", at(17, 23, 59, 58), at(18, 0, 0, 3), QTime(0, 0, 2), at(18, 0, 0, 2)},
        {"across midnight, not yet", at(17, 23, 59, 58), at(18, 0, 0, 1), QTime(0, 0, 2), std::nullopt},
        {"milliseconds past the second", at(17, 2, 59, 59, 600), at(17, 3, 0, 0, 600), three, at(17, 3, 0, 0)},
        {"first tick on the second", std::nullopt, at(17, 3, 0, 0, 400), three, at(17, 3, 0, 0)},
        {"first tick past the second", std::nullopt, at(17, 3, 0, 1), three, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockPassed(c.previous, c.now, c.time), c.passedAt);
    }
}

// Hours 0 to 24 give a time, others none. QTime cannot hold 24:00:02, so 24 has to wrap to
// 0:00:02, which falls on the following day; 0 and 24 thus give the same time.
TEST(DeskTimers, BoundaryRecomputeTimeIsTwoSecondsPastTheHour)
{
    struct Case {
        const char *name;
        int hour;
        std::optional<QTime> time;
    };
    const Case cases[] = {
        {"single digit hour", 9, QTime(9, 0, 2)},
        {"noon", 12, QTime(12, 0, 2)},
        {"midnight", 0, QTime(0, 0, 2)},
        {"24 is the next midnight", 24, QTime(0, 0, 2)},
        {"past the day", 25, std::nullopt},
        {"negative", -1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoundaryRecomputeTime(c.hour), c.time);
    }
}

TEST(DeskTimers, TheAutomaticAuditRunsOnceWhenTheClockJumpsOverItsTime)
{
    DeskFixture f(kSystemAdmin, at(17, 2, 59, 58));
    ASSERT_TRUE(f.loggedIn);
    f.setCounterColumn("自动审核时间", "3:00:00");
    // A daily stay from the day before yesterday, still open.
    Table stay(f.db.session(), "rzjl");
    stay.open();
    stay.append();
    // The check-out time lies in 2049, far beyond the test's clock, so the stay is still running
    // on the day that is audited.
    const std::pair<const char *, QVariant> values[] = {
        {"业务单编号", 7001}, {"所开房间号", "101"}, {"客人姓名", "李四"}, {"付款方式", "现金"},
        {"开房日期", "2026-12-15"}, {"开房时间", "14:00:00"}, {"计费方式", "天"}, {"开房价", "100"},
        {"退房时间", TextFormats::naiveDateTime(QDate(2049, 12, 31), QTime(23, 59, 59))},
    };
    for (const auto &[column, value] : values)
        stay.set(QString::fromUtf8(column), value);
    stay.post();
    // The audit covers the day before the moment passed: 3:00 on the 17th is passed, so the
    // message names the 16th.
    const QString done = TextFormats::shortDate(QDate(2026, 12, 16)) + DailyAuditMessages::kAutomaticDone;
    const auto auditedRows = [&](const char *date) {
        return f.db.session().scalar("SELECT COUNT(*) FROM \"ywk\" WHERE \"审核日期\" = ?", {date}).toInt();
    };

    // Gives the next tick its starting moment, 2:59:58. Were the tick at 3:00:05 the first one, it
    // would have no interval and would miss 3:00:00.
    f.timers().clockTick();
    f.clock.set(at(17, 3, 0, 5));   // the second itself was never ticked
    f.timers().clockTick();
    EXPECT_EQ(f.messages.shown, QStringList{done});
    // Yesterday's stay was audited, not today's.
    EXPECT_EQ(auditedRows("2026-12-16"), 1);
    EXPECT_EQ(auditedRows("2026-12-17"), 0);
    // The captions are written first, as every tick does.
    EXPECT_EQ(f.captions.time(), "3:00:05");

    // Ticks at 3:00:06, 3:00:07 and 3:00:08. Their intervals start after 3:00:00, so the audit
    // must not run a second time.
    for (int i = 0; i < 3; ++i) {
        f.clock.advanceSeconds(1);
        f.timers().clockTick();
    }
    EXPECT_EQ(f.messages.shown, QStringList{done});
}

// The audited day follows from the moment passed and not from the clock at the tick. When a block
// ends on the 19th at 0:10, the last 3:00 passed was on the 18th, so the 17th is audited; counting
// back from the clock would wrongly give the 18th.
TEST(DeskTimers, TheAutomaticAuditTakesTheDayBeforeTheClockPassedItsTime)
{
    struct Case {
        const char *name;
        QDateTime previous;
        QDateTime now;
        QDate audited;
    };
    const Case cases[] = {
        {"tick on the time", at(17, 2, 59, 59), at(17, 3, 0, 0), QDate(2026, 12, 16)},
        {"a block across midnight past the time", at(17, 2, 59, 59), at(19, 0, 10, 0), QDate(2026, 12, 17)},
        {"a jump over several days", at(14, 2, 59, 59), at(19, 4, 0, 0), QDate(2026, 12, 18)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new desk for each case: the count of audited dates below would otherwise include the
        // rows of the cases before it.
        DeskFixture f(kSystemAdmin, c.previous);
        ASSERT_TRUE(f.loggedIn);
        f.setCounterColumn("自动审核时间", "3:00:00");
        // Open since before every audited date, so each audit writes a row.
        Table stay(f.db.session(), "rzjl");
        stay.open();
        stay.append();
        const std::pair<const char *, QVariant> values[] = {
            {"业务单编号", 7001}, {"所开房间号", "101"}, {"客人姓名", "李四"}, {"付款方式", "现金"},
            {"开房日期", "2026-12-01"}, {"开房时间", "14:00:00"}, {"计费方式", "天"}, {"开房价", "100"},
            {"退房时间", TextFormats::naiveDateTime(QDate(2049, 12, 31), QTime(23, 59, 59))},
        };
        for (const auto &[column, value] : values)
            stay.set(QString::fromUtf8(column), value);
        stay.post();

        f.timers().clockTick();
        f.clock.set(c.now);
        f.timers().clockTick();
        EXPECT_EQ(f.messages.shown, QStringList{TextFormats::shortDate(c.audited) + DailyAuditMessages::kAutomaticDone});
        // However many days were skipped, one date is audited. The jump from the 14th to the 19th
        // passes 3:00 six times and still leaves rows for the 18th alone.
        EXPECT_EQ(f.db.session().scalar("SELECT COUNT(DISTINCT \"审核日期\") FROM \"ywk\"").toInt(), 1);
        EXPECT_EQ(f.db.session()
                      .scalar("SELECT COUNT(*) FROM \"ywk\" WHERE \"审核日期\" = ?", {TextFormats::shortDate(c.audited)})
                      .toInt(),
                  1);
    }
}

// The clock makes the same jump over 3:00 that starts an audit when the setting reads 3:00:00, so
// the silence here comes from the text that is not a time.
TEST(DeskTimers, AnUnreadableAuditTimeRunsNoAudit)
{
    DeskFixture f(kSystemAdmin, at(17, 2, 59, 58));
    ASSERT_TRUE(f.loggedIn);
    f.setCounterColumn("自动审核时间", "三点");
    f.timers().clockTick();
    f.clock.set(at(17, 3, 0, 5));
    f.timers().clockTick();
    EXPECT_EQ(f.messages.shown, QStringList{});
}

// A billing hour takes effect at two seconds past it, so a tick at 18:00:00 does nothing and one
// at 18:00:02 recomputes. A tick need not hit that second: going from 9:00:00 to 9:00:03 crosses
// 9:00:02 and counts.
TEST(DeskTimers, TheClockRecomputesTheChargesAtTheBillingBoundaries)
{
    struct Case {
        const char *name;
        const char *column;
        int hour;
        // Also the moment of the login. It must lie before the boundary second, or the interval
        // between the two ticks could not contain it.
        QDateTime before;
        QDateTime after;
        bool recomputed;
    };
    const Case cases[] = {
        {"second hour", "时间二", 12, at(17, 12, 0, 1), at(17, 12, 0, 2), true},
        {"second hour, a single digit", "时间二", 9, at(17, 9, 0, 0), at(17, 9, 0, 3), true},
        {"third hour", "时间三", 18, at(17, 17, 59, 59), at(17, 18, 0, 2), true},
        {"third hour 24 is the next midnight", "时间三", 24, at(17, 23, 59, 59), at(18, 0, 0, 2), true},
        {"one second early", "时间二", 12, at(17, 12, 0, 0), at(17, 12, 0, 1), false},
        {"the hour itself", "时间三", 18, at(17, 17, 59, 59), at(17, 18, 0, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeskFixture f(kSystemAdmin, c.before);
        ASSERT_TRUE(f.loggedIn);
        f.setCounterColumn(c.column, c.hour);
        // The panel serves as the sign that the check ran: it is hidden after the login and a
        // recompute brings it up, even with nobody short.
        ShortfallPanel *panel = f.main->shortfallPanel();
        ASSERT_FALSE(panel->isVisible());   // nobody is short at the login
        f.timers().clockTick();
        f.clock.set(c.after);
        f.timers().clockTick();
        EXPECT_EQ(panel->isVisible(), c.recomputed);
    }
}

TEST(DeskTimers, ACheckDueBehindAnOpenMessageRunsOnceItIsAnswered)
{
    // Declared ahead of the fixture, so it is destroyed after it; the fixture's context holds a
    // pointer to it until the end.
    ReentrantMessages messages;
    // Neither the audit time nor the billing hours are set here, so the test rests on the values
    // the test database starts with.
    DeskFixture f(kSystemAdmin, at(18, 2, 59, 59));
    ASSERT_TRUE(f.loggedIn);
    // Swapped in after the login, so what the login shows does not use up the callback meant for
    // the audit's message.
    f.context.messages = &messages;
    ShortfallPanel *panel = f.main->shortfallPanel();
    // The audit's message is still open when the second hour's check is due.
    messages.whileOpen = [&] {
        // Nine hours go by while the audit's message waits. The nested tick still writes the
        // captions but must leave the check alone.
        f.clock.set(at(18, 12, 0, 2));
        f.timers().clockTick();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(f.captions.time(), "12:00:02");
    };
    f.timers().clockTick();
    f.clock.set(at(18, 3, 0, 0));
    f.timers().clockTick();
    ASSERT_EQ(messages.shown.size(), 1);
    // The check is not made up for at the end of the outer tick either; it waits for the next
    // tick.
    EXPECT_FALSE(panel->isVisible());

    // The check can still run only if the nested tick did not count 12:00:02 as dealt with. Had
    // that tick become the starting moment, the interval from 12:00:02 to 12:00:03 would leave the
    // boundary out and the check would be lost.
    f.clock.set(at(18, 12, 0, 3));
    f.timers().clockTick();
    EXPECT_TRUE(panel->isVisible());
    // The audit's own time is behind it as well: the late check must not bring a second audit
    // message.
    EXPECT_EQ(messages.shown.size(), 1);
}

// The first tick after a login shows the last operation, the second the cash in the drawer, and so
// on in turn. In the first case 300 and then 150.5 are posted: the last operation shows 150.5 and
// the drawer the sum, 450.5. The units are ten-thousandths, so 1505000 is 150.5.
TEST(DeskTimers, TheCashPanelAlternatesFromTheLastOperationAfterEachLogin)
{
    struct Tick {
        QString caption;
        QString amount;
    };
    struct Case {
        const char *name;
        std::vector<std::pair<QString, Amount>> postings;
        Tick lastOperation;
        Tick currentCash;
    };
    const Case cases[] = {
        {"the newest row counts",
         {{CashKind::kCheckIn, Amount::fromInt(300)}, {CashKind::kTopUp, Amount::fromUnits(1505000)}},
         {"上一次操作:  续费收款", "￥150.5"},
         {"当前总台现金:  ", "￥450.5"}},
        {"a refund", {{CashKind::kCheckIn, Amount::fromInt(300)}, {CashKind::kCheckOutRefund, Amount::fromInt(-120)}},
         {"上一次操作:  退房退款", "￥-120"},
         {"当前总台现金:  ", "￥180"}},
        {"empty ledger", {}, {"上一次操作:  无", "￥0"}, {"当前总台现金:  ", "￥0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeskFixture f;
        ASSERT_TRUE(f.loggedIn);
        // The entries share one date and time, so the newest row cannot be told by its stamp; the
        // order of posting has to decide.
        for (const auto &[kind, amount] : c.postings)
            PostCashEntry(f.db.session(), FrontDeskCashLedger(), kind, amount, std::nullopt,
                          CashStamp{"2026-12-17", "9:30:00", "某人"});
        // Three ticks, to see the panel change over and come back.
        const Tick expected[] = {c.lastOperation, c.currentCash, c.lastOperation};
        for (const Tick &tick : expected) {
            f.timers().fiveSecondTick();
            EXPECT_EQ(f.cashCaption(), tick.caption);
            EXPECT_EQ(f.cashAmount(), tick.amount);
        }
        // Logging in again starts with the last operation.
        ASSERT_TRUE(f.login("u", "pw", LoginPath::Button));
        f.timers().fiveSecondTick();
        EXPECT_EQ(f.cashCaption(), c.lastOperation.caption);
    }
}

// One second ahead is enough to lock, while an equal stored clock is not. With the login window up
// the guard rests: it neither asks nor writes, even though the stored clock is ahead.
TEST(DeskTimers, TheClockGuardLocksTheDeskWhileTheStoredClockIsAhead)
{
    struct Case {
        const char *name;
        qint64 storedOffset;   // seconds from the clock
        bool windowShown;
        bool locked;
    };
    const Case cases[] = {
        {"stored clock ahead", 60, true, true},
        {"stored clock a second ahead", 1, true, true},
        {"stored clock equal", 0, true, false},
        {"stored clock behind", -300, true, false},
        {"ahead, but the login window is up", 60, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeskFixture f;
        ASSERT_TRUE(f.loggedIn);
        if (!c.windowShown)
            f.loginWindow->show();
        // Worked out before the tick and kept, because a tick on a usable desk overwrites the
        // stored value. The test's clock stands still, so reading it again later gives the same
        // moment.
        const QDateTime stored = f.clock.now().addSecs(c.storedOffset);
        f.settings->writeSystemTime(stored);
        QSignalSpy relogin(f.main.get(), &TForm1::reloginRequested);

        f.timers().fiveSecondTick();
        EXPECT_EQ(f.messages.shown, c.locked ? QStringList{DeskTimers::kClockTampered} : QStringList{});
        EXPECT_EQ(relogin.count(), c.locked ? 1 : 0);
        // Not checked with the login window up, since that case is about the guard doing nothing.
        if (c.windowShown) {
            EXPECT_EQ(f.main->isEnabled(), !c.locked);
        }
        // Written only while the desk is in use and the clock is not behind.
        const bool written = c.windowShown && !c.locked;
        // The case 300 seconds behind is the one that shows a write, as the stored value moves up
        // to the clock. In the equal case both values are the same.
        EXPECT_EQ(f.settings->read().systemTime, written ? f.clock.now() : stored);
    }
}

TEST(DeskTimers, OnlyTheAdministratorsResetAtLoginKeepsTheDeskOpen)
{
    struct Case {
        const char *name;
        QString role;
        int answer;
        bool locked;
    };
    const Case cases[] = {
        {"operator", kOperator, MessageService::kNo, true},
        {"manager", kManager, MessageService::kNo, true},
        {"administrator says yes", kSystemAdmin, MessageService::kYes, false},
        {"administrator says no", kSystemAdmin, MessageService::kNo, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The plain shell is used because the stored clock must be ahead before the login takes
        // place, and the desk fixture has already logged in when its constructor ends.
        ShellFixture f;
        f.addOperator("u", "某人", "pw", c.role);
        f.settings->writeSystemTime(f.clock.now().addSecs(3600));
        f.messages.answers = {c.answer};
        ASSERT_TRUE(f.login("u", "pw", LoginPath::EnterKey));
        f.main->clockTimer()->stop();
        QSignalSpy relogin(f.main.get(), &TForm1::reloginRequested);

        f.main->deskTimers()->fiveSecondTick();
        // Looks for the one text instead of comparing the list, because messages from the login
        // are still in it.
        EXPECT_EQ(f.messages.shown.contains(DeskTimers::kClockTampered), c.locked);
        EXPECT_EQ(relogin.count(), c.locked ? 1 : 0);
        EXPECT_EQ(f.main->isEnabled(), !c.locked);
    }
}

// The guard finds a check-out open, waiting for the damage form it opened:
// both stay as they are behind the login window, out of reach, until a
// login gives them back as they were.
TEST(DeskTimers, TheClockGuardLocksEveryOpenFormUntilTheNextLogin)
{
    DeskFixture f;
    ASSERT_TRUE(f.loggedIn);
    AddInHouseOrder(f.db.session(), 10001, QStringLiteral("王五"), QStringLiteral("现金"), QStringLiteral("300"),
                    {QStringLiteral("101")});
    // The order went straight into the database, so the board has to read it before the room can
    // be chosen as occupied.
    f.main->roomBoard()->reload();
    ASSERT_TRUE(f.main->roomBoard()->selectRoom(RoomState::kOccupied, QStringLiteral("101")));
    f.main->command("actCheckOut")->trigger();
    QWidget *checkOut = ShownForm("Form6");
    ASSERT_NE(checkOut, nullptr);
    QTest::mouseClick(checkOut->findChild<QPushButton *>("DamageButton"), Qt::LeftButton);
    QWidget *damage = ShownForm("Form10");
    ASSERT_NE(damage, nullptr);
    // One form is enabled and the other is not. This difference is what the lock has to remember,
    // as both are disabled while it lasts.
    ASSERT_TRUE(damage->isEnabled());
    ASSERT_FALSE(checkOut->isEnabled()) << "it waits for the damage form";

    f.settings->writeSystemTime(f.clock.now().addSecs(60));
    f.timers().fiveSecondTick();
    ASSERT_EQ(f.messages.shown, QStringList{DeskTimers::kClockTampered});
    EXPECT_TRUE(f.loginWindow->isVisible());
    EXPECT_TRUE(f.loginWindow->isEnabled());
    EXPECT_FALSE(f.main->isVisible());
    EXPECT_TRUE(damage->isVisible()) << "kept with what was typed";
    EXPECT_FALSE(damage->isEnabled());
    EXPECT_TRUE(checkOut->isVisible());
    EXPECT_FALSE(checkOut->isEnabled());

    // A yes puts the stored clock right, so the login does not leave the desk to be locked again
    // by the next tick.
    f.messages.answers = {MessageService::kYes};   // the administrator sets the clock right
    f.login("u", "pw", LoginPath::Button);
    EXPECT_FALSE(f.loginWindow->isVisible());
    // The login restores each window's earlier state instead of enabling them all. Enabling the
    // check-out here would let it be used while its damage form is still open.
    EXPECT_TRUE(damage->isEnabled());
    EXPECT_FALSE(checkOut->isEnabled()) << "still waiting for the damage form";
    EXPECT_TRUE(f.main->isVisible());
    EXPECT_FALSE(f.main->isEnabled()) << "the check-out is still open";

    // The waits come undone from the inside out: closing the damage form frees the check-out, and
    // closing that frees the main window. The event loop gets a turn after each close, before the
    // state is checked.
    damage->close();
    ProcessEventsFor(200, [&] { return checkOut->isEnabled(); });
    EXPECT_TRUE(checkOut->isEnabled());
    checkOut->close();
    ProcessEventsFor(200, [&] { return f.main->isEnabled(); });
    EXPECT_TRUE(f.main->isEnabled());
}

// The guard fires while a form waits in a window that holds the whole
// program (a question, a print preview): the login window comes up over it
// and takes the keys; after a good login the waiting window works again.
// Keys and clicks go through the windows, as a person's do, so a window the
// waiting one blocks gets none of them.
TEST(DeskTimers, TheClockGuardOverAWaitingDialogLogsInAndGivesTheDialogBack)
{
    DeskFixture f;
    ASSERT_TRUE(f.loggedIn);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    bool lockedOut = false;
    bool loggedInAgain = false;
    // Queued before exec() and run by the dialog's own event loop, so the tick fires while the
    // dialog really holds the program.
    QTimer::singleShot(0, &dialog, [&] {
        f.settings->writeSystemTime(f.clock.now().addSecs(60));
        f.messages.answers = {MessageService::kYes};   // the administrator sets the clock right
        f.timers().fiveSecondTick();
        // Stored in a variable and checked after the dialog ends, since the login and the click
        // that follow change both states.
        lockedOut = f.loginWindow->isVisible() && !dialog.isEnabled();

        QWindow *login = f.loginWindow->windowHandle();
        ASSERT_NE(login, nullptr);
        // Selects what the field already holds, so the typed name replaces it and is not added to
        // it.
        QTest::keyClick(login, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(login, 'u');
        QTest::keyClick(login, Qt::Key_Tab);
        QTest::keyClick(login, 'p');
        QTest::keyClick(login, 'w');
        QTest::keyClick(login, Qt::Key_Return);
        loggedInAgain = !f.loginWindow->isVisible();

        // The window takes positions in its own coordinates, so the button's centre is mapped to
        // the dialog first.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, ok->mapTo(&dialog, ok->rect().center()));
        // Without this a click that got lost would leave exec() waiting for good. The result -1 is
        // not Accepted, so the test then fails instead of hanging.
        if (dialog.isVisible())
            dialog.done(-1);   // nothing reached it: end the test's wait
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(lockedOut);
    EXPECT_TRUE(loggedInAgain) << qPrintable(f.messages.shown.join('|'));
    EXPECT_TRUE(f.main->isVisible());
    EXPECT_TRUE(f.main->isEnabled());
}

TEST(DeskTimers, TheGuardShowsOneMessageWhileItsMessageIsOpen)
{
    ReentrantMessages messages;
    DeskFixture f;
    ASSERT_TRUE(f.loggedIn);
    f.context.messages = &messages;
    f.settings->writeSystemTime(f.clock.now().addSecs(60));
    QSignalSpy relogin(f.main.get(), &TForm1::reloginRequested);
    // Shows that the callback ran at all; if no message had opened, the expectation inside it
    // would never have been checked.
    int ticksWhileOpen = 0;
    messages.whileOpen = [&] {
        f.timers().fiveSecondTick();
        f.timers().fiveSecondTick();
        ticksWhileOpen = 2;
        EXPECT_EQ(relogin.count(), 0);   // the login comes only after the answer
    };
    f.timers().fiveSecondTick();
    EXPECT_EQ(ticksWhileOpen, 2);
    EXPECT_EQ(messages.shown, QStringList{DeskTimers::kClockTampered});
    EXPECT_EQ(relogin.count(), 1);

    // Answered, the login window is up over the hidden desk: no tick asks.
    f.timers().fiveSecondTick();
    EXPECT_EQ(messages.shown.size(), 1);
    // Logged in again with the clock still ahead (the administrator keeps
    // it): the next tick asks again.
    ASSERT_TRUE(f.login("u", "pw", LoginPath::Button));
    f.timers().fiveSecondTick();
    EXPECT_EQ(messages.shown.size(), 2);
}

// Each message starts another five-second tick while it is open. Those inner ticks must show
// nothing, whereas two separate troubles in one tick still give two boxes, the second after the
// first is answered.
TEST(DeskTimers, TheFiveSecondTickNeverStacksItsMessages)
{
    struct Case {
        const char *name;
        bool serverLost;
        bool clockAhead;
        int shown;   // boxes, one after the other
    };
    const Case cases[] = {
        {"server lost", true, false, 1},
        {"server lost and the stored clock ahead", true, true, 2},
        {"stored clock ahead", false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeskFixture f;
        ASSERT_TRUE(f.loggedIn);
        TickingMessages messages;
        f.context.messages = &messages;
        // Reports through the same counting service as the guard, so a box from the board and one
        // from the guard would be seen overlapping.
        MessageBoard board(*f.context.server, messages, f.clock, [] { return QString(); }, [] { return QString(); });
        // Only the message board is real here; the other steps do nothing, so the boxes counted
        // come from the board and the guard.
        DeskTimerSteps steps;
        steps.setClockCaptions = [] {};
        steps.refreshRoomBoard = [] {};
        steps.runShortfallCheck = [] {};
        steps.reloadMessageBoard = [&] { board.reload(); };
        steps.tickCashPanel = [] {};
        // The window counts as visible throughout and the lock steps change nothing, so the guard
        // still finds the desk in use on the next outer tick and asks again.
        steps.mainWindowVisible = [] { return true; };
        steps.disableMainWindow = [] {};
        steps.requestRelogin = [] {};
        DeskTimers timers(f.context, steps);
        // Dropping the table makes the board's reload fail, which stands in for the lost server.
        if (c.serverLost)
            f.db.session().exec("DROP TABLE \"lyb\"");
        if (c.clockAhead)
            f.settings->writeSystemTime(f.clock.now().addSecs(60));
        messages.nextTick = [&] { timers.fiveSecondTick(); };

        timers.fiveSecondTick();
        EXPECT_EQ(messages.mostOpen, 1);
        EXPECT_EQ(messages.shown.size(), c.shown);
        EXPECT_EQ(messages.shown.contains(DeskTimers::kClockTampered), c.clockAhead);
        // Once answered, the next tick may show its message again.
        messages.nextTick = {};
        timers.fiveSecondTick();
        EXPECT_EQ(messages.shown.size(), 2 * c.shown);
    }
}
