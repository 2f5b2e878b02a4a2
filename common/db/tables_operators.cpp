/*
 * Builds the table definitions for operator accounts and for the login log, and returns both as
 * one list.
 */
#include "common/db/server_tables.h"

namespace ServerTableGroups {

std::vector<TableDef> OperatorTables()
{
    // Operators: login, role and the 42 permission flags.
    TableDef operators{QStringLiteral("czyglk"),
                       {key(), requiredText(QStringLiteral("用户名")), text(QStringLiteral("姓名")),
                        text(QStringLiteral("密码")), text(QStringLiteral("权限"))},
                       {{QStringLiteral("用户名")}},
                       {}};
    // Both bounds count: the flags become a1 to a42, appended in that order after the five columns
    // above.
    for (int i = 1; i <= 42; ++i)
        operators.columns.push_back(flag(QStringLiteral("a%1").arg(i)));

    // Front-desk login log.
    TableDef loginLog{QStringLiteral("dljl"),
                      {key(), text(QStringLiteral("登录日期")), text(QStringLiteral("登录时间")),
                       text(QStringLiteral("登录名")), queryMark()},
                      {},
                      {}};
    // The extended definition comes back as the result, so it must be assigned; one pair names the
    // date alone, the other date and time.
    loginLog = withDayKeys(loginLog, {{QStringLiteral("登录日期"), {}},
                                      {QStringLiteral("登录日期"), QStringLiteral("登录时间")}});
    return {operators, loginLog};
}

} // namespace ServerTableGroups
