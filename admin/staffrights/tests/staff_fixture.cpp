/*
 * Puts rows into czyglk past the account checks, reads them back, and gives each test its own
 * database and secrets file, which the passwords objects it hands out share.
 */
#include "admin/staffrights/tests/staff_fixture.h"

#include "common/security/operator_account.h"
#include "common/tests/support/table_rows.h"

#include <gtest/gtest.h>

using namespace OperatorRoles;

void InsertOperatorRow(DbSession &session, const QString &user, const QString &name, const QString &role,
                       const Flags &flags, const QString &storedPassword)
{
    RowValues values{{"用户名", user}, {"姓名", name}, {"权限", role}, {"密码", storedPassword}};
    // Columns count from 1 and the array from 0, so flag 42 is flags[41].
    for (int i = 1; i <= kFlagCount; ++i)
        values.emplace_back(FlagColumn(i), flags[size_t(i - 1)]);
    AddRow(session, "czyglk", values);
}

QList<int> ClearFlags(const Flags &flags)
{
    QList<int> clear;
    for (int i = 0; i < kFlagCount; ++i) {
        if (!flags[size_t(i)])
            clear << i + 1;
    }
    return clear;
}

StaffFixture::StaffFixture() : secretsFile(db.directory() + "/secrets.json") {}

Flags StaffFixture::storedFlags(const QString &user)
{
    const std::optional<OperatorAccount> account = FindOperatorAccount(db.session(), user);
    EXPECT_TRUE(account) << user.toStdString();
    // EXPECT only records the failure, so a missing account still needs a value to return.
    return account ? account->flags : Flags{};
}

int StaffFixture::accounts()
{
    return db.session().scalar("SELECT COUNT(*) FROM czyglk").toInt();
}

// Each call builds a new object on the same file, so passwords set through one are found through
// the next.
InitialPasswords StaffFixture::passwords()
{
    return InitialPasswords(SecretStore(secretsFile), DeploymentOf(db.session()));
}

void StaffFixture::setInitialPasswords()
{
    InitialPasswords p = passwords();
    ASSERT_FALSE(p.set(InitialPasswordKind::Waiter, waiterPassword, waiterPassword));
    ASSERT_FALSE(p.set(InitialPasswordKind::OtherRoles, otherPassword, otherPassword));
}
