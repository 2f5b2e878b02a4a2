/*
 * Turns a stay's stored start, billing mode and planned length into the card's text and the end of
 * its validity window. The start is parsed first, the end is then worked out by billing mode, and
 * both go into the text. An unreadable start or an unknown mode throws, so no half-filled card is
 * ever returned.
 */
#include "frontdesk/cards/guest_card_data.h"

#include "common/text/text_formats.h"
#include "frontdesk/stay/stay_values.h"

#include <QDateTime>
#include <stdexcept>

namespace {

// The encoder's date-time: month-day-year-hour:minute, two digits each.
QString cardDateTime(const QDateTime &value)
{
    return value.toString(QStringLiteral("MM-dd-yy-HH:mm"));
}

} // namespace

GuestCardData BuildGuestCardData(const QString &startDate, const QString &startTime, const QString &billingMode,
                                 int plannedStay, const QString &cardParameter)
{
    const std::optional<QDateTime> start = TextFormats::parseDateTime(startDate, startTime);
    if (!start)
        throw std::invalid_argument(
            QStringLiteral("客人卡的开始时间无法识别: %1 %2").arg(startDate, startTime).toStdString());

    QDateTime end;
    GuestCardData card;
    if (billingMode == StayValue::kDaily) {
        const bool beforeSix = start->time() < QTime(6, 0);
        // One planned day from 2024-3-1 5:30 adds 0 days and ends at noon that day; from 6:00 it
        // adds 1 and ends at noon on 2024-3-2.
        const QDate endDate = start->date().addDays(beforeSix ? plannedStay - 1 : plannedStay);
        end = TextFormats::naiveDateTime(endDate, QTime(12, 0));
        card.endTime = QStringLiteral("12:00:00");
    } else if (billingMode == StayValue::kHourly) {
        end = start->addSecs(qint64(plannedStay) * 3600);
        card.endTime = TextFormats::longTime(end.time());
    } else {
        throw std::invalid_argument(QStringLiteral("未知的计费方式: %1").arg(billingMode).toStdString());
    }
    card.endDate = TextFormats::shortDate(end.date());
    // The card's times stop at the minute, while endTime keeps the seconds: an hourly end of
    // 0:15:42 is written as 00:15.
    card.text = QStringLiteral("11") + QStringLiteral("00000009") + cardDateTime(*start) + cardDateTime(end) +
                cardParameter + QStringLiteral("000");
    return card;
}
