#include "frontdesk/stay/stay_records.h"

#include "common/text/text_formats.h"

Filter OpenStayFilter(qint64 order, const QString &room)
{
    return Filter::equals(QStringLiteral("业务单编号"), order)
        .andEquals(QStringLiteral("所开房间号"), room)
        .andEquals(QStringLiteral("退房时间"), *TextFormats::parseDateTime(TextFormats::kOpenStayMark));
}

Filter OpenStayFilter(qint64 order, const QString &room, const QString &startDate, const QString &startTime)
{
    return OpenStayFilter(order, room)
        .andEquals(QStringLiteral("开房日期"), startDate)
        .andEquals(QStringLiteral("开房时间"), startTime);
}
