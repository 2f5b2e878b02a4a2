/*
 * Lets a settlement report test describe a tfzk row by the few values it cares about and fills the
 * remaining columns from the fee and the order number, so a listed row can be recognised by its
 * texts.
 */
#pragma once

#include "common/tests/support/table_rows.h"

#include <QString>

// A settled room line (tfzk) for the settlement report tests: one fee in
// every fee column, and each way's detail column named after the order.
struct SettledLine {
    qint64 order;
    QString way;
    const char *outDay;
    const char *outTime;
    const char *inDay;
    const char *inTime;
    // Goes unchanged into four fee columns, so each of them sums to the same figure.
    const char *fee = "0";
    // Stored as given, not worked out from the fees.
    const char *receivable = "0";
};

// Order 3 gets room 83 and unit 单位3. Detail columns are filled whatever the way.
inline void AddSettledLine(DbSession &s, const SettledLine &l)
{
    AddRow(s, QStringLiteral("tfzk"),
           {{QStringLiteral("业务单编号"), l.order},
            {QStringLiteral("房间号"), QStringLiteral("8%1").arg(l.order)},
            {QStringLiteral("付款方式"), l.way},
            {QStringLiteral("退房日期"), QString::fromUtf8(l.outDay)},
            {QStringLiteral("退房时间"), QString::fromUtf8(l.outTime)},
            {QStringLiteral("开房日期"), QString::fromUtf8(l.inDay)},
            {QStringLiteral("开房时间"), QString::fromUtf8(l.inTime)},
            {QStringLiteral("房费"), QString::fromLatin1(l.fee)},
            {QStringLiteral("房间消费商品价"), QString::fromLatin1(l.fee)},
            {QStringLiteral("电话费"), QString::fromLatin1(l.fee)},
            {QStringLiteral("房间设施损坏赔偿"), QString::fromLatin1(l.fee)},
            {QStringLiteral("应收款"), QString::fromLatin1(l.receivable)},
            {QStringLiteral("地址"), QStringLiteral("地址%1").arg(l.order)},
            {QStringLiteral("签单单位"), QStringLiteral("单位%1").arg(l.order)},
            {QStringLiteral("信用卡号"), QStringLiteral("信用卡%1").arg(l.order)},
            {QStringLiteral("支票账号"), QStringLiteral("支票%1").arg(l.order)},
            {QStringLiteral("会员卡号"), QStringLiteral("会员%1").arg(l.order)}});
}
