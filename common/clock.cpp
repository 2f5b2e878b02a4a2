#include "common/clock.h"

QDateTime SystemClock::now() const
{
    QDateTime t = QDateTime::currentDateTime();
    // Business times are kept to the second.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}
