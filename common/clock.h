#pragma once

#include <QDateTime>

// The computer clock, read in one place so tests can set it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

class FixedClock : public Clock {
public:
    // Kept naive like SystemClock's, whatever zone the caller built it in.
    explicit FixedClock(const QDateTime &time) : time_(naive(time)) {}
    QDateTime now() const override { return time_; }
    void set(const QDateTime &time) { time_ = naive(time); }
    void advanceSeconds(qint64 seconds) { time_ = time_.addSecs(seconds); }

private:
    static QDateTime naive(const QDateTime &time) { return QDateTime(time.date(), time.time(), Qt::UTC); }
    QDateTime time_;
};
