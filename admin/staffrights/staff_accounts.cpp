/*
 * Lists, adds, deletes and re-flags the operator accounts in the czyglk table, addressing an
 * account by its 用户名. Adding, saving flags and restoring defaults each open a UnitOfWork and
 * commit it after their write succeeds; an early return leaves without a commit. Refusals travel
 * back as message texts for the caller to show. Flag columns are numbered from 1 and Flags arrays
 * from 0, hence the recurring i - 1.
 */
#include "admin/staffrights/staff_accounts.h"

#include "common/db/db_session.h"
#include "common/db/schema.h"
#include "common/db/table.h"
#include "common/db/unit_of_work.h"

#include <QSqlQuery>

using namespace OperatorRoles;

namespace {

const QString kTable = QStringLiteral("czyglk");
const QString kUserName = QStringLiteral("用户名");
const QString kName = QStringLiteral("姓名");
const QString kRole = QStringLiteral("权限");
const QString kPassword = QStringLiteral("密码");
// Has to stay in lower case: administratorExists compares it with LOWER(用户名).
const QString kAdministrator = QStringLiteral("admin");

// Runs from flag 1 upwards, the same order as flagValues, because the INSERT in AddOperator pairs
// columns and values by position.
QStringList flagColumns()
{
    QStringList columns;
    for (int i = 1; i <= kFlagCount; ++i)
        columns << SqlColumn(kTable, FlagColumn(i));
    return columns;
}

QVariantList flagValues(DbSession &session, const Flags &flags)
{
    QVariantList values;
    for (bool set : flags)
        values << SqlValue::toDatabase(ColumnType::Flag, set, session.engine());
    return values;
}

// Sets the flags of the account of that 用户名 where `wanted` differs from
// `asShown`, leaving the others as another workstation may have set them;
// false when the account is gone.
bool writeFlags(DbSession &session, const QString &userName, const Flags &asShown, const Flags &wanted)
{
    QStringList assignments;
    QVariantList values;
    for (int i = 1; i <= kFlagCount; ++i) {
        // With flags 3 and 5 shown as set and 3 and 7 wanted, only columns 5 and 7 are assigned,
        // to false and true.
        if (asShown[size_t(i - 1)] == wanted[size_t(i - 1)])
            continue;
        assignments << SqlColumn(kTable, FlagColumn(i)) + QStringLiteral(" = ?");
        values << SqlValue::toDatabase(ColumnType::Flag, wanted[size_t(i - 1)], session.engine());
    }
    // Without a changed flag the SET list would be empty and the UPDATE invalid SQL, so a lookup
    // answers whether the account still exists.
    if (assignments.isEmpty())
        return FindOperatorAccount(session, userName).has_value();
    // The name is appended after the flag values because its placeholder in the WHERE clause comes
    // after those of the SET list.
    QSqlQuery query = session.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                       .arg(SqlTable(kTable), assignments.join(QStringLiteral(", ")),
                                            SqlColumn(kTable, kUserName)),
                                   values << userName);
    // SQLite and PostgreSQL count matched rows even if the value was already the same, so zero
    // means that no such account is left.
    return query.numRowsAffected() > 0;
}

bool administratorExists(DbSession &session)
{
    return session
               .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LOWER(%2) = ?")
                           .arg(SqlTable(kTable), SqlColumn(kTable, kUserName)),
                       {kAdministrator})
               .toInt() > 0;
}

} // namespace

bool IsAdministratorAccount(const QString &userName)
{
    return userName.compare(kAdministrator, Qt::CaseInsensitive) == 0;
}

std::vector<OperatorAccount> ListOperatorAccounts(DbSession &session)
{
    Table t(session, kTable);
    QStringList columns{kUserName, kName, kRole};
    for (int i = 1; i <= kFlagCount; ++i)
        columns << FlagColumn(i);
    t.setColumns(columns);
    t.setSort({{QStringLiteral("ID"), true}});
    t.open();
    std::vector<OperatorAccount> accounts;
    // With an empty table first() gives false, and the list stays empty.
    for (bool more = t.first(); more; more = t.next()) {
        OperatorAccount account;
        account.id = t.id();
        account.userName = t.text(kUserName);
        account.name = t.text(kName);
        account.role = t.text(kRole);
        for (int i = 1; i <= kFlagCount; ++i)
            account.flags[i - 1] = t.flag(FlagColumn(i));
        accounts.push_back(account);
    }
    return accounts;
}

AddOperatorResult AddOperator(DbSession &session, const InitialPasswords &passwords, const NewOperator &typed)
{
    // Trimmed before the checks, so blanks around a name do not count towards its length limit.
    const QString userName = typed.userName.trimmed();
    const QString name = typed.name.trimmed();
    if (userName.isEmpty())
        return {StaffAccountMessages::kUserNameEmpty, std::nullopt};
    if (userName.size() > kMaxOperatorUserName)
        return {StaffAccountMessages::kUserNameTooLong, std::nullopt};

    UnitOfWork work(session);
    // The second half matters only for the administrator's name: with "admin" stored, "Admin"
    // passes an exact lookup but is still refused here.
    if (FindOperatorAccount(session, userName) || (IsAdministratorAccount(userName) && administratorExists(session)))
        return {StaffAccountMessages::kUserNameTaken, std::nullopt};
    if (name.isEmpty())
        return {StaffAccountMessages::kNameEmpty, std::nullopt};
    // Doubles as the role check, since a role without a default set is unknown. It has to come
    // before InitialPasswordKindOf, which would file an unknown role under OtherRoles.
    const std::optional<Flags> flags = DefaultFlags(typed.role);
    if (!flags)
        return {StaffAccountMessages::kRoleUnknown, std::nullopt};
    const InitialPasswordKind kind = InitialPasswordKindOf(typed.role);
    // A missing hash is reported as the kind rather than as a message, so the caller can ask for
    // that password and try again.
    const std::optional<QString> password = passwords.hash(kind);
    if (!password)
        return {std::nullopt, kind};

    // The unique name decides when two workstations add the same account at once.
    QStringList columns{SqlColumn(kTable, kUserName), SqlColumn(kTable, kName), SqlColumn(kTable, kRole),
                        SqlColumn(kTable, kPassword)};
    // The flag columns follow the four named ones, and the value list below keeps the same order;
    // 42 flags make 46 columns and 46 marks.
    columns << flagColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery inserted = session.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO NOTHING "
                                                     "RETURNING %5")
                                          .arg(SqlTable(kTable), columns.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", ")), SqlColumn(kTable, kUserName),
                                               SqlColumn(kTable, QStringLiteral("ID"))),
                                      QVariantList{userName, name, typed.role, *password} + flagValues(session, *flags));
    // RETURNING yields a row only if the insert took place; after a conflict there is none, which
    // is how a name taken in the meantime shows.
    const bool added = session.next(inserted);
    // Ends the statement's open result before the commit.
    inserted.finish();
    if (!added)
        return {StaffAccountMessages::kUserNameTaken, std::nullopt};
    work.commit();
    return {};
}

std::optional<QString> DeleteOperator(DbSession &session, const QString &userName)
{
    if (IsAdministratorAccount(userName))
        return StaffAccountMessages::kAdminKept;
    session.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(SqlTable(kTable), SqlColumn(kTable, kUserName)),
                 {userName});
    return std::nullopt;
}

std::optional<QString> SaveOperatorFlags(DbSession &session, const QString &userName, const Flags &asShown,
                                         const Flags &wanted)
{
    UnitOfWork work(session);
    if (!writeFlags(session, userName, asShown, wanted))
        return StaffAccountMessages::kSaveGone;
    work.commit();
    return std::nullopt;
}

std::optional<QString> RestoreDefaultFlags(DbSession &session, const QString &userName)
{
    UnitOfWork work(session);
    const std::optional<OperatorAccount> account = FindOperatorAccount(session, userName);
    if (!account)
        return StaffAccountMessages::kRestoreGone;
    // A role without a default set ends here before anything is written, and the caller gets no
    // message.
    const std::optional<Flags> defaults = DefaultFlags(account->role);
    if (!defaults)
        return std::nullopt;
    // Compares with the flags just read, so only columns that differ from the defaults are
    // written.
    if (!writeFlags(session, userName, account->flags, *defaults))
        return StaffAccountMessages::kRestoreGone;
    work.commit();
    return std::nullopt;
}
