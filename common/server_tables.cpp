// Every server table, defined once and created identically on both engines.
#include "common/schema.h"

namespace {

// The fields are name, type, notNull and default; {} as the last one gives the column no default.
ColumnDef key() { return {QStringLiteral("ID"), ColumnType::Key, true, {}}; }
ColumnDef text(const char *name) { return {QString::fromUtf8(name), ColumnType::Text, false, {}}; }
ColumnDef requiredText(const char *name) { return {QString::fromUtf8(name), ColumnType::Text, true, {}}; }
// Required, with false as the default, so a flag is never NULL.
ColumnDef flag(const QString &name) { return {name, ColumnType::Flag, true, false}; }
ColumnDef queryMark() { return {QStringLiteral("查询标志"), ColumnType::Integer, true, 0}; }

// Operators: login, role and the 42 permission flags.
TableDef operatorTable()
{
    TableDef t{QStringLiteral("czyglk"), {key(), requiredText("用户名"), text("姓名"), text("密码"), text("权限")}, {}};
    // Both ends count: i = 1 names the first flag a1 and i = 42 the last one a42.
    for (int i = 1; i <= 42; ++i)
        t.columns.push_back(flag(QStringLiteral("a%1").arg(i)));
    // Two operators cannot share a 用户名.
    t.uniques.push_back({QStringLiteral("用户名")});
    return t;
}

// Front-desk login log.
TableDef loginLogTable()
{
    return {QStringLiteral("dljl"),
            {key(), text("登录日期"), text("登录时间"), text("登录名"), queryMark()},
            {}};
}

std::vector<TableDef> buildAll()
{
    return {operatorTable(), loginLogTable()};
}

} // namespace

const std::vector<TableDef> &ServerTables()
{
    // Built on the first call and kept until the program ends, so references callers hold into the
    // list stay valid.
    static const std::vector<TableDef> tables = buildAll();
    return tables;
}
