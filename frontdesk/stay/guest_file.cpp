#include "frontdesk/stay/guest_file.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"

#include <QSqlQuery>

std::vector<GuestRecord> FindGuestsByName(DbSession &session, const QString &name)
{
    Table t(session, QStringLiteral("lskr"));
    t.setFilter(Filter::equals(QStringLiteral("姓名"), name));
    t.open();
    std::vector<GuestRecord> guests;
    for (t.first(); !t.atEnd(); t.next()) {
        guests.push_back({t.text(QStringLiteral("姓名")), t.text(QStringLiteral("证件类型")),
                          t.text(QStringLiteral("证件号码")), t.text(QStringLiteral("性别")),
                          t.text(QStringLiteral("籍贯")), t.text(QStringLiteral("地址")),
                          t.text(QStringLiteral("类别")), t.text(QStringLiteral("习惯"))});
    }
    return guests;
}

bool FileGuestIfMissing(DbSession &session, const GuestRecord &guest)
{
    const QStringList columns = {QStringLiteral("姓名"), QStringLiteral("证件类型"), QStringLiteral("证件号码"),
                                 QStringLiteral("性别"), QStringLiteral("籍贯"), QStringLiteral("地址")};
    // A missing ID number is stored empty, so the name-and-number rule
    // still holds for it.
    const QVariantList values = {guest.name, guest.idType, guest.idNumber.isNull() ? QStringLiteral("") : guest.idNumber,
                                 guest.sex, guest.origin, guest.address};
    QStringList quoted;
    QStringList marks;
    for (const QString &c : columns) {
        quoted << QuoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    // Both engines skip the row when the unique rule would be broken, also
    // when another workstation's insert is still open.
    QSqlQuery query = session.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4, %5) DO NOTHING RETURNING \"ID\"")
                                       .arg(QuoteIdentifier(QStringLiteral("lskr")), quoted.join(QStringLiteral(", ")),
                                            marks.join(QStringLiteral(", ")), QuoteIdentifier(QStringLiteral("姓名")),
                                            QuoteIdentifier(QStringLiteral("证件号码"))),
                                   values);
    const bool filed = session.next(query);
    query.finish();   // its insert is done; nothing holds it open
    return filed;
}
