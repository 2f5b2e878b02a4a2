#include "frontdesk/app/desk_timers.h"

#include "common/clock.h"
#include "common/db/db_session.h"
#include "common/db/local_settings.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/text/text_formats.h"
#include "frontdesk/audit/daily_audit.h"
#include "frontdesk/desk/front_desk_context.h"
#include "frontdesk/desk/room_holds.h"

#include <QDebug>

namespace {

QTime wholeSecond(const QTime &time)
{
    return QTime(time.hour(), time.minute(), time.second());
}

// Marks a tick's message as open until the step ends, however it ends.
class OpenMessage {
public:
    explicit OpenMessage(bool &flag) : flag_(flag) { flag_ = true; }
    ~OpenMessage() { flag_ = false; }
    OpenMessage(const OpenMessage &) = delete;
    OpenMessage &operator=(const OpenMessage &) = delete;

private:
    bool &flag_;
};

} // namespace

std::optional<QDateTime> ClockPassed(const std::optional<QDateTime> &previous, const QDateTime &now,
                                     const QTime &at)
{
    if (!at.isValid() || !now.isValid())
        return std::nullopt;
    // The last moment at that time of day up to now.
    QDateTime last = now;
    last.setTime(wholeSecond(at));
    if (last > now)
        last = last.addDays(-1);
    if (!previous || !previous->isValid()) {
        if (wholeSecond(now.time()) != wholeSecond(at))
            return std::nullopt;
        return last;
    }
    if (last <= *previous)
        return std::nullopt;
    return last;
}

std::optional<QTime> BoundaryRecomputeTime(int hour)
{
    if (hour < 0 || hour > 24)
        return std::nullopt;
    return QTime(hour % 24, 0, 2);
}

DeskTimers::DeskTimers(FrontDeskContext &context, DeskTimerSteps steps, QObject *parent)
    : QObject(parent), context_(context), steps_(std::move(steps))
{
}

DeskTimers::ClockTriggers DeskTimers::readTriggers() const
{
    Table settings(*context_.server, QStringLiteral("ywdbh"));
    settings.setColumns({QStringLiteral("自动审核时间"), QStringLiteral("时间二"), QStringLiteral("时间三")});
    settings.open();
    ClockTriggers triggers;
    if (!settings.first())
        return triggers;
    // An unreadable audit time runs no audit.
    triggers.audit = TextFormats::parseLongTime(settings.text(QStringLiteral("自动审核时间")));
    triggers.noon = BoundaryRecomputeTime(int(settings.integer(QStringLiteral("时间二"))));
    triggers.late = BoundaryRecomputeTime(int(settings.integer(QStringLiteral("时间三"))));
    return triggers;
}

void DeskTimers::clockTick()
{
    steps_.setClockCaptions();
    if (!context_.server || clockMessageOpen_)
        return;
    // Ticks skipped behind an open message leave the last tick where it
    // was, so a time passed meanwhile still runs its step once.
    const QDateTime now = context_.clock->now();
    const std::optional<QDateTime> previous = lastTick_;
    lastTick_ = now;
    OpenMessage open(clockMessageOpen_);
    ShowingErrors(*context_.messages, [&] {
        const ClockTriggers triggers = readTriggers();
        // A tick held back past midnight still audits the day before the pass.
        if (triggers.audit) {
            if (const std::optional<QDateTime> passed = ClockPassed(previous, now, *triggers.audit))
                runAutomaticAudit(passed->date());
        }
        const bool boundary = (triggers.noon && ClockPassed(previous, now, *triggers.noon))
                              || (triggers.late && ClockPassed(previous, now, *triggers.late));
        if (boundary)
            steps_.runShortfallCheck();
    });
}

void DeskTimers::runAutomaticAudit(const QDate &passedOn)
{
    const QDate yesterday = passedOn.addDays(-1);
    bool done = false;
    try {
        RunDailyAudit(*context_.server, yesterday, context_.clock->now().date());
        done = true;
    } catch (const std::exception &error) {
        qWarning() << "DeskTimers::runAutomaticAudit:" << error.what();
    }
    context_.messages->information(done ? TextFormats::shortDate(yesterday) + DailyAuditMessages::kAutomaticDone
                                         : DailyAuditMessages::kFailed);
    steps_.refreshRoomBoard();
}

void DeskTimers::fiveSecondTick()
{
    // While a box of this timer is open, the ticks run only the cash panel,
    // which shows none: a lost server would otherwise stack a box every 5 s.
    const bool mayShow = !fiveSecondMessageOpen_;
    std::optional<OpenMessage> open;
    if (mayShow)
        open.emplace(fiveSecondMessageOpen_);
    if (context_.server) {
        renewRoomHolds();
        if (mayShow)
            steps_.reloadMessageBoard();
        steps_.tickCashPanel();
    }
    if (mayShow && steps_.mainWindowVisible())
        guardStoredClock();
}

void DeskTimers::renewRoomHolds()
{
    const QStringList holders = steps_.openFormHolders ? steps_.openFormHolders() : QStringList();
    if (holders.isEmpty())
        return;
    try {
        RenewHolds(*context_.server, holders, HoldLeaseEnd(context_.leaseClock->now()));
    } catch (const std::exception &error) {
        // Shows nothing: the form's own steps report a lost server, and a
        // lease that ran out meanwhile only costs the form its rooms.
        qWarning() << "DeskTimers::renewRoomHolds:" << error.what();
    }
}

void DeskTimers::guardStoredClock()
{
    if (!context_.localSettings)
        return;
    ShowingErrors(*context_.messages, [&] {
        const QDateTime stored = context_.localSettings->read().systemTime;
        const QDateTime now = context_.clock->now();
        if (stored.isValid() && stored > now) {
            steps_.disableMainWindow();
            context_.messages->information(kClockTampered);
            steps_.requestRelogin();
            return;
        }
        context_.localSettings->writeSystemTime(now);
    });
}
