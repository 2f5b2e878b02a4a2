#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DbSession;

namespace DailyAuditMessages {
// After the automatic run, behind the audited date's short date text.
inline const QString kAutomaticDone = QStringLiteral("日营业数据自动审核完成！         ");
inline const QString kFailed =
    QStringLiteral("数据有错,审核失败,请检查所进行的操作是否有误并重新选择审核!         ");
} // namespace DailyAuditMessages

// The revenue rows' (ywk) columns, left to right, as the audit and the
// revenue statistics list them; RevenueColumn names their places.
const QStringList &RevenueRowColumns();
namespace RevenueColumn {
enum Column { Order, Room, Guest, CheckIn, CheckOut, Way, RoomFee, Goods, Phone, Damage, Total, AuditDate };
}

struct DailyAuditResult {
    int revenueRows = 0;     // ywk rows written for the date
    int chargedRooms = 0;    // distinct rooms that earned room revenue on it
};

// The business audit of one date, in one transaction: replaces the date's
// revenue rows (ywk), marks the rooms charged on it in the usage calendar
// (fjsyb, marks are never cleared) and, when the date lies in the month of
// `today` (the month the occupancy chart shows), writes the date's count of
// charged rooms into yzytj. Room revenue per date follows the billing hours
// of ywdbh. A stay's goods, phone and damage amounts are booked once, on the
// calendar date its stay ended: on its revenue row of that date, or on a row
// of their own with no room revenue when the stay earned none that day.
// Audits of one date from several desks wait for each other. Any error
// rolls everything back and throws (DbError, StayDataError).
DailyAuditResult RunDailyAudit(DbSession &session, const QDate &date, const QDate &today);
