#pragma once

#include "common/clock.h"

#include <functional>

class DbSession;

// The database server's clock, for times that several desks write and
// compare (the lease of a held room): the desks' own clocks may disagree by
// minutes, or be set back, but they share one server. Read in UTC, so a
// session's time zone does not matter; the embedded database reads the
// computer's clock, the only one its desks share. Kept to the second.
class ServerClock : public Clock {
public:
    // `session` gives the session of now (the desk reconnects after a loss).
    explicit ServerClock(std::function<DbSession *()> session);
    // Throws DbError without a session or when the server cannot be read.
    QDateTime now() const override;

private:
    std::function<DbSession *()> session_;
};
