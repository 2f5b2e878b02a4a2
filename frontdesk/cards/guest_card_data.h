#pragma once

#include <QString>

// The text written to a guest card and the end of its validity window.
struct GuestCardData {
    QString text;      // "11" "00000009" from to 刷卡参数 "000", no separators
    QString endDate;   // short date
    QString endTime;   // "12:00:00" for daily billing, else the long time
};

// The card for a stay starting at `startDate` `startTime` (stored texts),
// billed `billingMode` ("天" or "小时") for `plannedStay` days or hours.
// Daily cards end at noon; a start before 6:00 counts that morning as the
// first day. Throws std::invalid_argument for an unreadable start or mode.
GuestCardData BuildGuestCardData(const QString &startDate, const QString &startTime, const QString &billingMode,
                                 int plannedStay, const QString &cardParameter);
