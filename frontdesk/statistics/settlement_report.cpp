/*
 * Lists settled orders from tfzk for one payment way and a span of time, and supplies the titles
 * and column lists that go with them. The way is first brought to a known one, which then decides
 * both the filter and the detail column. The full listing and the report share one description of
 * the read, so they have the same columns and order. The report hands that description to the
 * range marking, then looks up the order numbers of rows whose date or time could not be read.
 */
#include "frontdesk/statistics/settlement_report.h"

#include "common/db/date_range_marks.h"
#include "common/text/text_formats.h"
#include "frontdesk/stay/stay_values.h"

#include <utility>

namespace {

const QString kTable = QStringLiteral("tfzk");

} // namespace

// The way passes through SettlementWay just as in SettlementReport, so the title names the way the
// rows are filtered by.
QString SettlementReportTitle(const SettlementQuery &query)
{
    return QStringLiteral("〖 ") + SettlementWay(query.way) + QStringLiteral(" 〗 客 户 结 算 报 表  ")
        + (query.by == SettlementTime::CheckIn ? QStringLiteral("(按入住时间)") : QStringLiteral("(按退房时间)"))
        + QStringLiteral("    ") + TextFormats::dateTime(query.from) + QStringLiteral("----")
        + TextFormats::dateTime(query.to);
}

QString SettlementAllLinesTitle() { return QStringLiteral("〖 全部 〗 客 户 结 算 报 表"); }

const QStringList &SettlementWays() { return StayValue::kPaymentWays; }

// A text outside the list counts as cash instead of being refused, so a report runs whatever the
// way's text is.
QString SettlementWay(const QString &text) { return SettlementWays().contains(text) ? text : StayValue::kCash; }

QString SettlementDetailColumn(const QString &way)
{
    if (way == StayValue::kSigned)
        return QStringLiteral("签单单位");
    if (way == StayValue::kCreditCard)
        return QStringLiteral("信用卡号");
    if (way == StayValue::kCheque)
        return QStringLiteral("支票账号");
    if (way == StayValue::kMemberCard)
        return QStringLiteral("会员卡号");
    // Cash ends here, and so does a way with no detail column of its own.
    return QStringLiteral("地址");
}

// Only the third of the 16 columns depends on the way; the others keep their places.
QStringList SettlementColumns(const QString &way)
{
    return {QStringLiteral("业务单编号"), QStringLiteral("房间号"), SettlementDetailColumn(way),
            QStringLiteral("退房日期"), QStringLiteral("退房时间"), QStringLiteral("开房日期"),
            QStringLiteral("开房时间"), QStringLiteral("开房价"), QStringLiteral("计费方式"),
            QStringLiteral("在住时间"), QStringLiteral("房费"), QStringLiteral("房间消费商品价"),
            QStringLiteral("电话费"), QStringLiteral("房间设施损坏赔偿"), QStringLiteral("费用改动"),
            QStringLiteral("应收款")};
}

QStringList SettlementReadColumns()
{
    // Starts from the cash set and adds the detail columns it lacks, so one read serves each way.
    // The contains test keeps a column from being listed twice, as 地址 would be for a way that
    // falls back to it.
    QStringList columns = SettlementColumns(StayValue::kCash);
    for (const QString &way : SettlementWays())
        if (!columns.contains(SettlementDetailColumn(way)))
            columns << SettlementDetailColumn(way);
    return columns;
}

namespace {

// The report's reading of tfzk: its columns in order number order, over the
// lines the extra condition leaves.
DateRangeQuery settledLines(const QString &dayColumn, const Filter &extra)
{
    return {kTable, dayColumn, extra, SettlementReadColumns(), {{QStringLiteral("业务单编号"), true}}};
}

} // namespace

Table SettlementAllLines(DbSession &session)
{
    return ListQueryRows(session, settledLines(QStringLiteral("退房日期"), {}));
}

SettlementListing SettlementReport(DbSession &session, const SettlementQuery &query)
{
    const QString way = SettlementWay(query.way);
    const bool byCheckIn = query.by == SettlementTime::CheckIn;
    // Day and time must come from the same event: 开房日期 goes with 开房时间 below, 退房日期 with 退房时间.
    const DateRangeQuery marking = settledLines(byCheckIn ? QStringLiteral("开房日期") : QStringLiteral("退房日期"),
                                                Filter::equals(QStringLiteral("付款方式"), way));
    MarkedRows marked = MarkRowsInDayTimeRange(session, marking,
                                               byCheckIn ? QStringLiteral("开房时间") : QStringLiteral("退房时间"),
                                               query.from, query.to);

    QList<qint64> unreadableOrders;
    // The marking names these rows by ID, but the listing gives order numbers, so a second read
    // translates them; with no such rows it is skipped.
    if (!marked.unreadableIds.isEmpty()) {
        QVariantList ids;
        for (qint64 id : marked.unreadableIds)
            ids << id;
        Table unreadable(session, kTable);
        unreadable.setColumns({QStringLiteral("业务单编号")});
        unreadable.setFilter(Filter().andIn(QStringLiteral("ID"), ids));
        unreadable.setSort({{QStringLiteral("业务单编号"), true}});
        unreadable.open();
        for (bool more = unreadable.first(); more; more = unreadable.next())
            unreadableOrders << unreadable.integer(QStringLiteral("业务单编号"));
    }
    // The way returned is the one used, which differs from query.way when that fell back to cash.
    return {way, SettlementDetailColumn(way), std::move(marked.rows), std::move(unreadableOrders)};
}
