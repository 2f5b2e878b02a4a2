#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class DbSession;

// A row of hyzl: what check-in and add room take from a member card.
struct MemberRecord {
    qint64 id = 0;
    QString cardNumber;   // 会员卡号
    QString cardType;     // 会员卡类型
    int discount = 100;   // 折扣, percent
    QString name;         // 姓名
    QString sex;          // 性别
    QString phone;        // 电话
    QString address;      // 地址
    QString idType;       // 证件类型
    QString idNumber;     // 证件号码
    QString employer;     // 工作单位
    QString remark;       // 备注
    QDateTime issuedAt;   // 办卡时间
};

// The member whose card number is exactly this text; where several rows
// carry it, the one added first. An empty number finds nobody.
std::optional<MemberRecord> FindMemberByCard(DbSession &session, const QString &cardNumber);
// The card types of hyklx in the order they were added.
QStringList MemberCardTypes(DbSession &session);
