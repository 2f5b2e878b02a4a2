#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

struct FrontDeskContext;

// The moment the clock passed the time of day `at` after the tick at
// `previous` and up to `now`, none if it did not: a jump forward over it
// counts once, at its last pass; a jump back counts nothing, and a first
// tick (no previous) only when it lands on that very second.
std::optional<QDateTime> ClockPassed(const std::optional<QDateTime> &previous, const QDateTime &now,
                                     const QTime &at);

// The second after a billing hour at which the clock recomputes the stay
// charges: h:00:02; an hour of 24 is the end of the day, so the next
// midnight's 0:00:02. None for an hour outside 0..24.
std::optional<QTime> BoundaryRecomputeTime(int hour);

// What the front desk's 1 s and 5 s ticks do, apart from the widgets they
// touch, which the main window lends through these steps.
struct DeskTimerSteps {
    std::function<void()> setClockCaptions;
    std::function<void()> refreshRoomBoard;
    std::function<void()> runShortfallCheck;
    std::function<void()> reloadMessageBoard;
    // The holders of this desk's open forms that hold rooms: each 5 s tick
    // renews their leases (see kHoldLeaseSeconds).
    std::function<QStringList()> openFormHolders;
    std::function<void()> tickCashPanel;
    std::function<bool()> mainWindowVisible;
    // The stored clock is ahead: the main window goes behind the login
    // window (disabled first, the login shown after the message).
    std::function<void()> disableMainWindow;
    std::function<void()> requestRelogin;
};

class DeskTimers : public QObject {
    Q_OBJECT
public:
    static inline const QString kClockTampered = QStringLiteral(
        "当前操作系统时间被人为改动与Tolvane酒店宾馆管理系统时间不符.请使用管理员口令登录,"
        "Tolvane酒店宾馆管理系统内部时间将自动调整为操作系统时间");

    DeskTimers(FrontDeskContext &context, DeskTimerSteps steps, QObject *parent = nullptr);

    // Every second from the first login: captions, the automatic audit of
    // the day before the audit time passed, the recompute at the second and
    // third billing hours.
    void clockTick();
    // Every 5 s from program start: the open forms' room holds, message
    // board, cash panel, clock guard.
    void fiveSecondTick();

private:
    struct ClockTriggers {
        std::optional<QTime> audit;
        std::optional<QTime> noon;
        std::optional<QTime> late;
    };
    ClockTriggers readTriggers() const;
    // Audits the day before `passedOn`, the date the audit time passed.
    void runAutomaticAudit(const QDate &passedOn);
    void renewRoomHolds();
    void guardStoredClock();

    FrontDeskContext &context_;
    DeskTimerSteps steps_;
    // The clock at the last tick whose triggers were looked at.
    std::optional<QDateTime> lastTick_;
    // A tick's message is open: the ticks meanwhile show none of their own.
    bool clockMessageOpen_ = false;
    bool fiveSecondMessageOpen_ = false;
};
