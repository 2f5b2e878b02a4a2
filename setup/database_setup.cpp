#include "setup/database_setup.h"

#include "common/db/db_error.h"
#include "common/security/operator_password.h"
#include "common/security/operator_roles.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"
#include "common/text/text_formats.h"

void CheckInitialAdminPassword(const QString &password)
{
    if (password.isEmpty())
        throw DbError(QStringLiteral("系统管理员的初始密码不能为空"));
    // A longer one could never be typed into the login box.
    if (password.size() > kMaxPasswordLength)
        throw DbError(QStringLiteral("系统管理员的初始密码不能超过 %1 个字符").arg(kMaxPasswordLength));
}

void InitialiseServerDatabase(DbSession &session, const QString &adminPassword)
{
    CheckInitialAdminPassword(adminPassword);
    UnitOfWork work(session);
    CreateServerSchema(session);
    // An older database may keep ledger rows without a balance; postings
    // cannot go on from them, so they are reported rather than carried on.
    ApplyRequiredColumns(session, QStringLiteral("dqxjk"));
    Table operators(session, QStringLiteral("czyglk"));
    operators.setFilter(Filter::equals(QStringLiteral("用户名"), QStringLiteral("admin")));
    operators.open();
    if (operators.isEmpty()) {
        operators.append();
        operators.set(QStringLiteral("用户名"), QStringLiteral("admin"));
        operators.set(QStringLiteral("姓名"), QStringLiteral("admin"));
        operators.set(QStringLiteral("密码"), HashOperatorPassword(adminPassword));
        operators.set(QStringLiteral("权限"), OperatorRoles::kSystemAdmin);
        const OperatorRoles::Flags flags = *OperatorRoles::DefaultFlags(OperatorRoles::kSystemAdmin);
        for (int i = 1; i <= OperatorRoles::kFlagCount; ++i)
            operators.set(OperatorRoles::FlagColumn(i), flags[i - 1]);
        operators.post();
    }
    work.commit();
}

std::vector<StayLeftOpen> StaysLeftOpen(DbSession &session)
{
    const QString order = QStringLiteral("业务单编号");
    const QString room = QStringLiteral("所开房间号");
    Table history(session, QStringLiteral("rzjl"));
    history.setColumns({order, room, QStringLiteral("开房日期"), QStringLiteral("开房时间")});
    history.setFilter(Filter::equals(QStringLiteral("退房时间"), *TextFormats::parseDateTime(TextFormats::kOpenStayMark)));
    history.setSort({{QStringLiteral("ID"), true}});
    history.open();
    std::vector<StayLeftOpen> left;
    for (bool more = history.first(); more; more = history.next()) {
        Table inHouse(session, QStringLiteral("krrzk"));
        inHouse.setColumns({order});
        inHouse.setFilter(Filter::equals(order, history.integer(order)).andEquals(room, history.text(room)));
        inHouse.open();
        if (inHouse.isEmpty())
            left.push_back({history.id(), history.integer(order), history.text(room),
                            history.text(QStringLiteral("开房日期")), history.text(QStringLiteral("开房时间"))});
    }
    return left;
}
