#pragma once

#include "common/db/table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class DbSession;

// Which of a settled line's times the period bounds.
enum class SettlementTime { CheckOut, CheckIn };

struct SettlementQuery {
    SettlementTime by = SettlementTime::CheckOut;
    QDateTime from;   // both ends included
    QDateTime to;
    QString way;      // a text outside the five ways reads as cash
};

// The report's print title for the rows a query listed: its way, its line
// and both bounds in the short formats.
QString SettlementReportTitle(const SettlementQuery &query);
// The print title of the list shown before any query: every settled line.
QString SettlementAllLinesTitle();

// The five payment ways the report offers, cash first (the default).
const QStringList &SettlementWays();
// The way a query runs with: the text itself when it is one of the five,
// else cash.
QString SettlementWay(const QString &text);
// The detail column by way: 地址, 签单单位, 信用卡号, 支票账号, 会员卡号;
// 地址 for any other text.
QString SettlementDetailColumn(const QString &way);
// The listed columns, left to right, with the way's detail column third
// (after 业务单编号 and 房间号).
QStringList SettlementColumns(const QString &way);
// What a listing reads: the listed columns with every way's detail, so the
// detail column can switch without reading the rows again.
QStringList SettlementReadColumns();

struct SettlementListing {
    QString way;             // the way the rows were selected by
    QString detailColumn;
    Table rows;              // sorted by 业务单编号
    // 业务单编号 of the lines whose day or time text does not read, in
    // order: never listed, named so the form can say so.
    QList<qint64> unreadableOrders;
};

// Every settled room line (tfzk) with the report's columns, by 业务单编号:
// the list before any query.
Table SettlementAllLines(DbSession &session);
// The settled room lines (tfzk) of one payment way whose check-out or
// check-in day and time lie in the period. Marks 查询标志 through the
// shell's day-time marking, so each workstation lists its own result; a
// line without a day is never listed. DbError on a failed statement.
SettlementListing SettlementReport(DbSession &session, const SettlementQuery &query);
