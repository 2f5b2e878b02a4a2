/*
 * Reads member cards from hyzl and card types from hyklx, both sorted by ID so that the row added
 * first comes first.
 */
#include "common/records/members.h"

#include "common/db/db_session.h"
#include "common/db/table.h"

std::optional<MemberRecord> FindMemberByCard(DbSession &session, const QString &cardNumber)
{
    // Without this exit the filter would look for rows whose card number is itself empty and could
    // return a member without a card.
    if (cardNumber.isEmpty())
        return std::nullopt;
    Table t(session, QStringLiteral("hyzl"));
    t.setFilter(Filter::equals(QStringLiteral("会员卡号"), cardNumber));
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
    if (t.isEmpty())
        return std::nullopt;
    t.first();
    MemberRecord m;
    m.id = t.id();
    m.cardNumber = t.text(QStringLiteral("会员卡号"));
    m.cardType = t.text(QStringLiteral("会员卡类型"));
    // Fetched as a raw value so that NULL can be told from 0: a NULL discount becomes 100 percent,
    // while a stored 0 stays 0.
    const QVariant discount = t.value(QStringLiteral("折扣"));
    m.discount = discount.isNull() ? 100 : discount.toInt();
    m.name = t.text(QStringLiteral("姓名"));
    m.sex = t.text(QStringLiteral("性别"));
    m.phone = t.text(QStringLiteral("电话"));
    m.address = t.text(QStringLiteral("地址"));
    m.idType = t.text(QStringLiteral("证件类型"));
    m.idNumber = t.text(QStringLiteral("证件号码"));
    m.employer = t.text(QStringLiteral("工作单位"));
    m.remark = t.text(QStringLiteral("备注"));
    m.issuedAt = t.dateTime(QStringLiteral("办卡时间"));
    return m;
}

QStringList MemberCardTypes(DbSession &session)
{
    Table t(session, QStringLiteral("hyklx"));
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
    QStringList types;
    for (t.first(); !t.atEnd(); t.next())
        types << t.text(QStringLiteral("类型"));
    return types;
}
