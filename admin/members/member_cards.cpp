/*
 * Reads and changes the tables of members and card types for the two windows. Broken input rules
 * come back as a message in an optional, with nullopt for success, while database failures are
 * left to the caller. AddMember checks the typed values before it touches the database, then does
 * its lookups and its insert in one unit of work. Searches and type lists are returned as opened
 * tables, which the windows move into their models.
 */
#include "admin/members/member_cards.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/unit_of_work.h"
#include "common/money/typed_values.h"
#include "common/text/text_formats.h"

#include <QSqlQuery>

namespace {

const QString kMembers = QStringLiteral("hyzl");
const QString kCardTypes = QStringLiteral("hyklx");
const QString kCard = QStringLiteral("会员卡号");
const QString kType = QStringLiteral("会员卡类型");
const QString kName = QStringLiteral("姓名");
const QString kIssuedAt = QStringLiteral("办卡时间");
const QString kTypeName = QStringLiteral("类型");

// The order decides the message: 0 is refused as not positive, 101 as out of range, and 12.5,
// inside the range, as not whole.
std::optional<QString> refusedDiscount(Amount discount)
{
    if (discount <= Amount())
        return MemberMessages::kDiscountNotPositive;
    if (auto refused = RefuseOutsideRange(discount, Amount(), Amount::fromInt(kMaxMemberDiscount), kDiscountField))
        return refused;
    if (discount.roundedTo(0) != discount)
        return MemberMessages::kDiscountFraction;
    return std::nullopt;
}

void deleteRow(DbSession &session, const QString &table, qint64 id)
{
    // Table and column names cannot be bound as parameters, so they go into the text through
    // SqlTable and SqlColumn, while the ID is bound.
    session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(table), SqlColumn(table, QStringLiteral("ID"))),
                 {id});
}

} // namespace

std::optional<QString> AddMember(DbSession &session, const MemberRecord &typed, Amount discount)
{
    // The checks and the insert below use this trimmed copy, so what is compared is what gets
    // stored. The values are given by position and must follow the order of MemberRecord's fields;
    // the two zeros stand where the ID and the discount go, neither of which is taken from the
    // record.
    const MemberRecord m{0,
                         typed.cardNumber.trimmed(),
                         typed.cardType.trimmed(),
                         0,
                         typed.name.trimmed(),
                         typed.sex.trimmed(),
                         typed.phone.trimmed(),
                         typed.address.trimmed(),
                         typed.idType.trimmed(),
                         typed.idNumber.trimmed(),
                         typed.employer.trimmed(),
                         typed.remark.trimmed(),
                         typed.issuedAt};
    if (m.cardNumber.isEmpty())
        return MemberMessages::kCardEmpty;
    if (m.cardType.isEmpty())
        return MemberMessages::kTypeEmpty;
    if (auto refused = refusedDiscount(discount))
        return refused;
    if (m.name.isEmpty())
        return MemberMessages::kNameEmpty;

    // The lookups and the insert share this unit; each return before commit() leaves it
    // uncommitted.
    UnitOfWork work(session);
    if (!MemberCardTypes(session).contains(m.cardType))
        return MemberMessages::kTypeUnknown.arg(m.cardType);
    if (FindMemberByCard(session, m.cardNumber))
        return MemberMessages::kCardTaken.arg(m.cardNumber);

    // Names and values are paired by position, so a column added here needs its value at the same
    // place in the list below.
    const QStringList columns = {kCard, kType, QStringLiteral("折扣"), kName, QStringLiteral("性别"),
                                 QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("证件类型"),
                                 QStringLiteral("证件号码"), QStringLiteral("工作单位"), QStringLiteral("备注"),
                                 kIssuedAt};
    // The division drops nothing, because refusedDiscount let only whole amounts through: a
    // discount of 85 is 85 * kUnit units and is stored as 85.
    const QVariantList values = {m.cardNumber, m.cardType, qlonglong(discount.units() / Amount::kUnit), m.name,
                                 m.sex, m.phone, m.address, m.idType, m.idNumber, m.employer, m.remark,
                                 SqlValue::toDatabase(ColumnType::DateTime, m.issuedAt, session.engine())};
    QStringList quoted;
    QStringList marks;
    for (const QString &column : columns) {
        quoted << SqlColumn(kMembers, column);
        marks << QStringLiteral("?");
    }
    // The unique card number decides when two desks issue it at once. An
    // older database whose rows still repeat a number has no key yet; the
    // check above holds for it.
    QSqlQuery query = session.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING RETURNING %4")
                                       .arg(SqlTable(kMembers), quoted.join(QStringLiteral(", ")),
                                            marks.join(QStringLiteral(", ")), SqlColumn(kMembers, QStringLiteral("ID"))),
                                   values);
    // On a conflict DO NOTHING inserts no row, so RETURNING yields none either; whether a row
    // comes back tells if the member was added.
    const bool added = session.next(query);
    // Ends the statement before the commit, so that no result is left open on the session.
    query.finish();
    if (!added)
        return MemberMessages::kCardTaken.arg(m.cardNumber);
    work.commit();
    return std::nullopt;
}

void DeleteMember(DbSession &session, qint64 id)
{
    deleteRow(session, kMembers, id);
}

FoundMembers FindMembers(DbSession &session, const MemberSearch &search)
{
    const QString text = search.text.trimmed();
    Filter filter;
    switch (search.by) {
    // No condition is added, so the empty filter lets through the whole table.
    case MemberSearchBy::All:
        break;
    case MemberSearchBy::CardType:
        if (text.isEmpty())
            return {MemberMessages::kSearchTypeEmpty, std::nullopt};
        filter.andEquals(kType, text);
        break;
    case MemberSearchBy::Name:
        if (text.isEmpty())
            return {MemberMessages::kSearchNameEmpty, std::nullopt};
        filter.andEquals(kName, text);
        break;
    case MemberSearchBy::CardNumber:
        if (text.isEmpty())
            return {MemberMessages::kSearchCardEmpty, std::nullopt};
        filter.andEquals(kCard, text);
        break;
    // From 3 to 5 March, for example, covers 3 March 00:00 up to, but not including, 6 March
    // 00:00. A first day more than one day after the last gives an empty list, not a refusal.
    case MemberSearchBy::IssueDate:
        // The first day from midnight on; the last day to its end, fractions
        // of its last second included.
        filter.andCompare(kIssuedAt, QStringLiteral(">="), TextFormats::naiveDateTime(search.from, QTime(0, 0)))
            .andCompare(kIssuedAt, QStringLiteral("<"), TextFormats::naiveDateTime(search.to.addDays(1), QTime(0, 0)));
        break;
    }
    Table members(session, kMembers);
    members.setFilter(filter);
    members.setSort({{QStringLiteral("ID"), true}});
    members.open();
    return {std::nullopt, std::move(members)};
}

// Gives a table and not just the names, since the card type window needs each row's ID to delete
// it.
Table OpenCardTypes(DbSession &session)
{
    Table types(session, kCardTypes);
    types.setSort({{QStringLiteral("ID"), true}});
    types.open();
    return types;
}

std::optional<QString> AddCardType(DbSession &session, const QString &type)
{
    const QString name = type.trimmed();
    if (name.isEmpty())
        return MemberMessages::kCardTypeEmpty;
    Table types(session, kCardTypes);
    // Only the name column is opened and set, so the ID is left to the database. The row is
    // started by append(), filled by set() and written by post(), in that order.
    types.openForAppend({kTypeName});
    types.append();
    types.set(kTypeName, name);
    types.post();
    return std::nullopt;
}

// AddMember stores the type's name in the member's row, not this ID, and the statement touches
// hyklx alone.
void DeleteCardType(DbSession &session, qint64 id)
{
    deleteRow(session, kCardTypes, id);
}
