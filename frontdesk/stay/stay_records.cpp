#include "frontdesk/stay/stay_records.h"

#include "common/text/text_formats.h"

Filter OpenStayFilter(qint64 order, const QString &room)
{
    return Filter::equals(QStringLiteral("业务单编号"), order)
        .andEquals(QStringLiteral("所开房间号"), room)
        .andEquals(QStringLiteral("退房时间"), *TextFormats::parseDateTime(TextFormats::kOpenStayMark));
}
