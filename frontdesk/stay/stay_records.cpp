/*
 * Builds the filters that pick a stay's open row, each function narrowing the one before: order,
 * room and open mark, then the start texts, then all of these from a table's current row.
 */
#include "frontdesk/stay/stay_records.h"

#include "common/text/text_formats.h"

Filter OpenStayFilter(qint64 order, const QString &room)
{
    // Dereferenced unchecked, so the mark must be a text parseDateTime can read.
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

Filter OpenStayFilterOf(const Table &inHouse)
{
    return OpenStayFilter(inHouse.integer(QStringLiteral("业务单编号")), inHouse.text(QStringLiteral("所开房间号")),
                          inHouse.text(QStringLiteral("开房日期")), inHouse.text(QStringLiteral("开房时间")));
}
