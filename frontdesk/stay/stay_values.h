#pragma once

#include <QString>
#include <QStringList>

// Stored texts of the stay tables.
namespace StayValue {
inline const QString kDaily = QStringLiteral("天");
inline const QString kHourly = QStringLiteral("小时");
inline const QString kYes = QStringLiteral("是");
inline const QString kNo = QStringLiteral("否");
// Payment ways.
inline const QString kCash = QStringLiteral("现金");
inline const QString kSigned = QStringLiteral("签单");
inline const QString kCreditCard = QStringLiteral("信用卡");
inline const QString kCheque = QStringLiteral("支票");
inline const QString kMemberCard = QStringLiteral("会员卡");
inline const QString kResidentId = QStringLiteral("身份证");
// The five ways, in the order the desk offers them.
inline const QStringList kPaymentWays = {kCash, kMemberCard, kSigned, kCreditCard, kCheque};
// The ways paid in advance at the desk: every way but the signed bill.
inline const QStringList kPrepaidWays = {kCash, kCreditCard, kCheque, kMemberCard};
// 跳单 of ywdbh: only a stored "否" turns number skipping off, so an empty or
// missing value leaves it on for every reader.
inline bool SkipsOrderNumbers(const QString &stored) { return stored != kNo; }
inline QString SkipOrderNumbersText(bool skips) { return skips ? kYes : kNo; }
} // namespace StayValue
