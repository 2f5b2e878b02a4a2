#include "common/clock.h"

#include "common/text/text_formats.h"

QDateTime SystemClock::now() const
{
    const QDateTime t = QDateTime::currentDateTime();
    // Business times are naive wall-clock values, kept to the second.
    return TextFormats::naiveDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
