#pragma once

#include "common/db/table.h"
#include "common/money/amount.h"
#include "common/records/members.h"

#include <QDate>
#include <QString>
#include <optional>

class DbSession;

namespace MemberMessages {
inline const QString kCardEmpty = QStringLiteral("会员卡号输入不能为空!");
inline const QString kTypeEmpty = QStringLiteral("会员卡类型输入不能为空!");
inline const QString kDiscountNotPositive = QStringLiteral("折扣必须大于 0 !");
inline const QString kNameEmpty = QStringLiteral("会员姓名输入不能为空!");
// Check-in applies 折扣 as a whole percent of the price.
inline const QString kDiscountFraction = QStringLiteral("会员卡折扣必须是整数!");
// %1 is the card number or the type.
inline const QString kCardTaken = QStringLiteral("会员卡号 %1 已经存在，不能重复办卡!");
inline const QString kTypeUnknown = QStringLiteral("会员卡类型“%1”不存在，请先在会员卡类型设置中增加!");

inline const QString kSearchTypeEmpty = QStringLiteral("请选择需查询的会员卡类型！     ");
inline const QString kSearchNameEmpty = QStringLiteral("请输入需查询的持卡人姓名！     ");
inline const QString kSearchCardEmpty = QStringLiteral("请输入需查询的卡号！     ");

inline const QString kCardTypeEmpty = QStringLiteral("请输入会员卡类型！   ");
inline QString CardTypeAdded(const QString &type)
{
    return QStringLiteral("新增会员卡类型：") + type + QStringLiteral("成功!   ");
}
} // namespace MemberMessages

// The discount's name in refusals.
inline const QString kDiscountField = QStringLiteral("会员卡折扣");
// 折扣 is the percent of the price a member pays.
constexpr int kMaxMemberDiscount = 100;

// Adds the member `typed` (its ID and 折扣 are not read: the discount is
// `discount` as typed), issued at its 办卡时间. Texts are stored without the
// blanks typed around them, so a card number or name of blanks counts as
// empty. The message of the first check it fails, or nothing when the row
// was added: card number, type, discount (above 0, at most 100, whole),
// name, then a type hyklx does not list and a card number already issued,
// also by another desk at the same moment.
std::optional<QString> AddMember(DbSession &session, const MemberRecord &typed, Amount discount);
// Deletes the member at once; nothing happens for one gone already.
void DeleteMember(DbSession &session, qint64 id);

enum class MemberSearchBy { All, CardType, Name, CardNumber, IssueDate };

struct MemberSearch {
    MemberSearchBy by = MemberSearchBy::All;
    // The type, name or card number, matched exactly (blanks around it aside).
    QString text;
    // Issue dates, both days whole.
    QDate from;
    QDate to;
};

struct FoundMembers {
    // The search's message for a missing value; no rows then.
    std::optional<QString> refused;
    // Every column of the members found, in the order they were added.
    std::optional<Table> rows;
};

// The members the search asks for. A query of its own: two desks searching
// at once each get their own list, and nothing is written.
FoundMembers FindMembers(DbSession &session, const MemberSearch &search);

// The card types of hyklx, in the order they were added.
Table OpenCardTypes(DbSession &session);
// Adds a card type (without the blanks around it); the message for an
// empty one, or nothing when it was added.
std::optional<QString> AddCardType(DbSession &session, const QString &type);
// Deletes the card type at once; the members of that type keep it.
void DeleteCardType(DbSession &session, qint64 id);
