/*
 * Runs the account functions against a real database: adding, deleting, restoring defaults, saving
 * flags, and setting the initial passwords that new accounts start with. Rows reach czyglk through
 * AddOperator or, past its checks, through InsertOperatorRow, and are read back with
 * FindOperatorAccount or storedFlags. A refusal comes back as an optional message, so an empty
 * optional means the call was not refused. AddOperator can also stop without a refusal and name
 * the kind of initial password that is missing, so tests that expect an add set the passwords
 * first. Where a fixture is built outside the loop over the cases, its rows pile up from one case
 * to the next.
 */
#include "admin/staffrights/staff_accounts.h"
#include "admin/staffrights/tests/staff_fixture.h"

#include "common/security/operator_password.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace OperatorRoles;
namespace Msg = StaffAccountMessages;

namespace {

// A Flags{} has every flag clear, so a row with all rights has to be filled.
Flags allSet()
{
    Flags flags;
    flags.fill(true);
    return flags;
}

// Works on a copy, so the caller's flags stay as they were.
Flags inverted(Flags flags)
{
    for (bool &f : flags)
        f = !f;
    return flags;
}

// Flags 1, 3, 5, …: set where no role's default set has exactly them.
Flags oddFlags()
{
    // The braces clear every flag; the loop below only sets.
    Flags flags{};
    // Index 0 is flag 1, so steps of two set flags 1, 3, 5 up to 41 and leave 2, 4, 6 up to 42
    // clear.
    for (int i = 0; i < kFlagCount; i += 2)
        flags[size_t(i)] = true;
    return flags;
}

// The expected clear list of a role whose defaults grant nothing. The numbers start at 1, as
// ClearFlags reports them.
const QList<int> kEveryFlag = [] {
    QList<int> all;
    for (int i = 1; i <= kFlagCount; ++i)
        all << i;
    return all;
}();

} // namespace

// Takes each role through an add, an inversion of all its flags and a restore. Since the inversion
// makes every flag differ from its default, a restore that only sets or only clears flags would
// fail here.
TEST(StaffAccounts, EachRoleGetsItsDefaultsOnAddAndOnRestore)
{
    struct Case {
        const char *label;
        QString role;
        QList<int> defaultClear;   // nothing added, flags kept, for a role outside the four
        // True for the roles AddOperator accepts. A row with another role can only be inserted
        // directly, and a restore must leave its flags alone.
        bool editable;
    };
    const Case cases[] = {
        {"operator", kOperator, {17, 24, 25, 26, 29, 31, 32, 33, 34, 35, 36, 37, 39, 40, 41}, true},
        {"manager", kManager, {1, 2, 3, 4, 5, 8, 9, 14, 15, 31}, true},
        {"system administrator", kSystemAdmin, {}, true},
        {"waiter", kWaiter, kEveryFlag, true},
        {"cleaner, from older data", kCleaner, ClearFlags(oddFlags()), false},
        {"operator with a trailing blank", kOperator + " ", ClearFlags(oddFlags()), false},
    };
    StaffFixture f;
    // Without this the accepted roles would come back with a missing initial password and added()
    // would be false.
    f.setInitialPasswords();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one database, so each needs a user name of its own or it would be
        // refused as taken.
        const QString user = QStringLiteral("user%1").arg(++n);
        const AddOperatorResult added = AddOperator(f.db.session(), f.passwords(), {user, "某人", c.role});
        if (c.editable) {
            ASSERT_TRUE(added.added());
            EXPECT_EQ(ClearFlags(f.storedFlags(user)), c.defaultClear);
            // Ticked and cleared against the defaults, then restored.
            ASSERT_FALSE(SaveOperatorFlags(f.db.session(), user, f.storedFlags(user), inverted(f.storedFlags(user))));
        } else {
            EXPECT_EQ(added.refused, Msg::kRoleUnknown);
            // The odd pattern works as a marker: flags 2, 4, 6 and so on must still be the clear
            // ones after the restore.
            InsertOperatorRow(f.db.session(), user, "某人", c.role, oddFlags());
        }
        // Read just before the restore, to show below that it rewrites neither the password nor
        // the role.
        const QString storedPassword = FindOperatorAccount(f.db.session(), user)->storedPassword;
        // A role without defaults is no error either: the call reports success and changes
        // nothing.
        EXPECT_EQ(RestoreDefaultFlags(f.db.session(), user), std::nullopt);
        EXPECT_EQ(ClearFlags(f.storedFlags(user)), c.defaultClear);
        const std::optional<OperatorAccount> after = FindOperatorAccount(f.db.session(), user);
        EXPECT_EQ(after->role, c.role);
        EXPECT_EQ(after->storedPassword, storedPassword);
    }
}

// The account may have gone since it was listed, and its name must match exactly: "Li" does not
// reach li. Both calls must report this instead of succeeding on no row.
TEST(StaffAccounts, RestoreFindsTheAccountAgainByName)
{
    StaffFixture f;
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, allSet());
    InsertOperatorRow(f.db.session(), "li", "李", kOperator, allSet());
    f.db.session().exec("DELETE FROM czyglk WHERE \"用户名\" = 'wang'");
    EXPECT_EQ(RestoreDefaultFlags(f.db.session(), "wang"), Msg::kRestoreGone);
    EXPECT_EQ(RestoreDefaultFlags(f.db.session(), "Li"), Msg::kRestoreGone);
    // Had a call reached li, the operator defaults would have cleared flags 17, 24 and others.
    EXPECT_TRUE(ClearFlags(f.storedFlags("li")).isEmpty());
}

// Cases with two faults fix the order of the checks: an empty user name is reported before an
// empty name, and so is a taken one. User names compare exactly, so Wang may stand beside wang,
// except that admin is taken in any mix of capitals.
TEST(StaffAccounts, AddChecksInTheirOrder)
{
    struct Case {
        const char *label;
        NewOperator account;
        std::optional<QString> refused;   // nothing: added
    };
    // One character over the limit; the last case has exactly the limit and is added.
    const QString tooLong(kMaxOperatorUserName + 1, QLatin1Char('u'));
    const Case cases[] = {
        {"empty user name", {"", "张三", kOperator}, Msg::kUserNameEmpty},
        {"blanks only", {"   ", "张三", kOperator}, Msg::kUserNameEmpty},
        {"empty user name before empty name", {"", "", kOperator}, Msg::kUserNameEmpty},
        {"too long for the login box", {tooLong, "张三", kOperator}, Msg::kUserNameTooLong},
        {"same name", {"wang", "王五", kOperator}, Msg::kUserNameTaken},
        {"same name with blanks around", {" wang ", "王五", kOperator}, Msg::kUserNameTaken},
        {"same name before empty name", {"wang", "", kOperator}, Msg::kUserNameTaken},
        {"Admin against admin", {"Admin", "管理", kSystemAdmin}, Msg::kUserNameTaken},
        {"ADMIN against admin", {"ADMIN", "管理", kOperator}, Msg::kUserNameTaken},
        {"empty name", {"zhang", "", kOperator}, Msg::kNameEmpty},
        {"name of blanks", {"zhang", "  ", kOperator}, Msg::kNameEmpty},
        {"role outside the four", {"zhang", "张三", kCleaner}, Msg::kRoleUnknown},
        {"no role", {"zhang", "张三", ""}, Msg::kRoleUnknown},
        {"other names compare exactly", {"Wang", "王大", kOperator}, std::nullopt},
        {"a name like admin", {"admin2", "管理二", kSystemAdmin}, std::nullopt},
        {"quotes are kept as typed", {"o'neil\"; --", "欧尼尔", kWaiter}, std::nullopt},
        {"longest user name", {QString(kMaxOperatorUserName, QLatin1Char('u')), "张三", kOperator}, std::nullopt},
    };
    StaffFixture f;
    f.setInitialPasswords();
    InsertOperatorRow(f.db.session(), "admin", "管理员甲", kSystemAdmin, allSet());
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, allSet());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Counted afresh for each case, because the accepted ones stay in the table.
        const int before = f.accounts();
        const AddOperatorResult result = AddOperator(f.db.session(), f.passwords(), c.account);
        EXPECT_EQ(result.refused, c.refused);
        // Both passwords are set, so a failed add can only be a refusal with a message.
        EXPECT_FALSE(result.initialPasswordMissing);
        EXPECT_EQ(f.accounts(), before + (c.refused ? 0 : 1));
        if (!c.refused) {
            // Looks the account up by the name as typed. For the case with quotes this shows that
            // they reached the database as data and not as part of the statement.
            const std::optional<OperatorAccount> added = FindOperatorAccount(f.db.session(), c.account.userName);
            ASSERT_TRUE(added);
            EXPECT_EQ(added->name, c.account.name);
            EXPECT_EQ(added->role, c.account.role);
        }
    }
    // Stored without the blanks typed around them.
    ASSERT_TRUE(AddOperator(f.db.session(), f.passwords(), {" zhao ", " 赵六 ", kOperator}).added());
    EXPECT_EQ(FindOperatorAccount(f.db.session(), "zhao")->name, "赵六");
}

// The reverse of the Admin cases above: here the stored name has the capitals and the new one is
// plain. An exact comparison would find no match and let in a second admin.
TEST(StaffAccounts, AdminInOtherLettersFromOlderDataBlocksAdmin)
{
    StaffFixture f;
    f.setInitialPasswords();
    InsertOperatorRow(f.db.session(), "ADMIN", "管理员甲", kSystemAdmin, allSet());
    EXPECT_EQ(AddOperator(f.db.session(), f.passwords(), {"admin", "管理", kSystemAdmin}).refused, Msg::kUserNameTaken);
    EXPECT_EQ(f.accounts(), 1);
}

// Both desks can find the name free before either has written, so a check ahead of the insert is
// not enough. One add must win and the other must end as an ordinary refusal.
TEST(StaffAccounts, TwoDesksAddingOneNameAtOnceAddItOnce)
{
    StaffFixture f;
    f.setInitialPasswords();
    // Taken before the desks start, because f.passwords() goes through the fixture's own session,
    // while each desk works on the session it is given.
    const InitialPasswords passwords = f.passwords();
    std::array<AddOperatorResult, 2> results;
    const std::array<std::string, 2> errors = RunTwoDesksAtOnce(f.db, [&](int desk, DbSession &session) {
        // Each desk writes only its own slot, so the results need no lock.
        results[size_t(desk)] = AddOperator(session, passwords, {"wang", desk ? "王乙" : "王甲", kOperator});
    });
    // The desk that loses must not see a database error.
    EXPECT_EQ(errors, (std::array<std::string, 2>{}));
    EXPECT_EQ(int(results[0].added()) + int(results[1].added()), 1);
    // Which desk comes first is not fixed, so either may hold the refusal.
    EXPECT_TRUE(results[0].refused == Msg::kUserNameTaken || results[1].refused == Msg::kUserNameTaken);
    EXPECT_EQ(f.accounts(), 1);
}

// Waiters start with one initial password and the three other roles share the second. Each case
// also tries the password of the other kind, so a mix-up between the two would show.
TEST(StaffAccounts, NewAccountsLogInWithTheInitialPasswordOfTheirRole)
{
    struct Case {
        const char *label;
        QString role;
        QString password;
        QString otherPassword;
    };
    const Case cases[] = {
        {"waiter", kWaiter, StaffFixture::waiterPassword, StaffFixture::otherPassword},
        {"operator", kOperator, StaffFixture::otherPassword, StaffFixture::waiterPassword},
        {"manager", kManager, StaffFixture::otherPassword, StaffFixture::waiterPassword},
        {"system administrator", kSystemAdmin, StaffFixture::otherPassword, StaffFixture::waiterPassword},
    };
    StaffFixture f;
    f.setInitialPasswords();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString user = QStringLiteral("new%1").arg(++n);
        ASSERT_TRUE(AddOperator(f.db.session(), f.passwords(), {user, "新人", c.role}).added());
        const QString stored = FindOperatorAccount(f.db.session(), user)->storedPassword;
        EXPECT_TRUE(IsHashedPassword(stored));
        // The clear password must not be part of the stored text either.
        EXPECT_FALSE(stored.contains(c.password));
        EXPECT_TRUE(VerifyOperatorPassword(stored, c.password));
        EXPECT_FALSE(VerifyOperatorPassword(stored, c.otherPassword));
        EXPECT_FALSE(VerifyOperatorPassword(stored, ""));
    }
}

// The password of the other kind is set in each case, to show that AddOperator does not fall back
// on it.
TEST(StaffAccounts, AMissingInitialPasswordAddsNothingUntilItIsSet)
{
    struct Case {
        const char *label;
        QString role;
        InitialPasswordKind needed;
        InitialPasswordKind alreadySet;
    };
    const Case cases[] = {
        {"waiter, only the others' set", kWaiter, InitialPasswordKind::Waiter, InitialPasswordKind::OtherRoles},
        {"operator, only the waiters' set", kOperator, InitialPasswordKind::OtherRoles, InitialPasswordKind::Waiter},
        {"system administrator, only the waiters' set", kSystemAdmin, InitialPasswordKind::OtherRoles,
         InitialPasswordKind::Waiter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new fixture for each case: the passwords set and the account added by the last one
        // would spoil the checks for nothing set and no rows.
        StaffFixture f;
        InitialPasswords passwords = f.passwords();
        ASSERT_FALSE(passwords.set(c.alreadySet, "set-one", "set-one"));
        const AddOperatorResult missing = AddOperator(f.db.session(), passwords, {"new", "新人", c.role});
        // The answer names the kind to ask for, which lets the caller ask and then add again.
        EXPECT_EQ(missing.initialPasswordMissing, c.needed);
        EXPECT_FALSE(missing.refused);
        EXPECT_EQ(f.accounts(), 0);
        // The checks come first: nobody is asked for a password for a refused add.
        EXPECT_EQ(AddOperator(f.db.session(), passwords, {"", "新人", c.role}).refused, Msg::kUserNameEmpty);

        // The same object is used again, so the second add must see a password set after the first
        // one failed.
        ASSERT_FALSE(passwords.set(c.needed, "now-set", "now-set"));
        ASSERT_TRUE(AddOperator(f.db.session(), passwords, {"new", "新人", c.role}).added());
        EXPECT_TRUE(VerifyOperatorPassword(FindOperatorAccount(f.db.session(), "new")->storedPassword, "now-set"));
    }
}

// Looks into the secrets file itself, since hash() alone could not show that the clear text was
// left out of it.
TEST(StaffAccounts, InitialPasswordsAreStoredAsHashesOnly)
{
    StaffFixture f;
    InitialPasswords passwords = f.passwords();
    const QString clear = QStringLiteral("Clear-Text-7");
    ASSERT_FALSE(passwords.set(InitialPasswordKind::Waiter, clear, clear));
    // Contains the first password, so one search of the file finds either of them in clear, yet
    // differs from it, so the two hashes can be told apart below.
    ASSERT_FALSE(passwords.set(InitialPasswordKind::OtherRoles, clear + "x", clear + "x"));

    QFile file(f.secretsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_FALSE(content.contains(clear.toUtf8()));
    for (InitialPasswordKind kind : {InitialPasswordKind::Waiter, InitialPasswordKind::OtherRoles}) {
        const std::optional<QString> hash = passwords.hash(kind);
        ASSERT_TRUE(hash);
        EXPECT_TRUE(IsHashedPassword(*hash));
        // The hash stands in the file exactly as hash() returns it.
        EXPECT_TRUE(content.contains(hash->toUtf8()));
    }
    EXPECT_TRUE(VerifyOperatorPassword(*passwords.hash(InitialPasswordKind::Waiter), clear));
    EXPECT_FALSE(VerifyOperatorPassword(*passwords.hash(InitialPasswordKind::OtherRoles), clear));
    // Masks out the read rights of group and others; neither may be there.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A clear value put there by hand is no setting: it would land in 密码 as it is.
    SecretStore(f.secretsFile).put(passwords.key(InitialPasswordKind::Waiter), clear);
    // This object returned a hash a moment ago, so hash() must look at the store again and reject
    // what is not a hash.
    EXPECT_FALSE(passwords.hash(InitialPasswordKind::Waiter));
}

// Passwords are not trimmed as user names are: "abc123" and "abc123 " do not match, and " a b "
// keeps its blanks.
TEST(StaffAccounts, AnInitialPasswordIsSetOnlyWhenTypedTwiceAlike)
{
    struct Case {
        const char *label;
        QString typed;
        QString repeated;
        std::optional<QString> refused;
    };
    const QString longest(kMaxPasswordLength, QLatin1Char('p'));
    const Case cases[] = {
        {"empty", "", "", InitialPasswordMessages::kEmpty},
        {"different", "abc123", "abc124", InitialPasswordMessages::kMismatch},
        {"differ by a blank", "abc123", "abc123 ", InitialPasswordMessages::kMismatch},
        {"too long", longest + "p", longest + "p", InitialPasswordMessages::kTooLong},
        {"longest", longest, longest, std::nullopt},
        {"blanks count", " a b ", " a b ", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        StaffFixture f;
        InitialPasswords passwords = f.passwords();
        // Something to lose: a refused set must leave this password in force.
        ASSERT_FALSE(passwords.set(InitialPasswordKind::OtherRoles, "before", "before"));
        EXPECT_EQ(passwords.set(InitialPasswordKind::OtherRoles, c.typed, c.repeated), c.refused);
        // After a refusal the old password counts, otherwise the one just typed.
        const QString kept = c.refused ? QStringLiteral("before") : c.typed;
        EXPECT_TRUE(VerifyOperatorPassword(*passwords.hash(InitialPasswordKind::OtherRoles), kept));
        // Setting one kind must not set the other.
        EXPECT_FALSE(passwords.hash(InitialPasswordKind::Waiter));
    }
}

// The deployment text keeps the passwords of different databases apart in one store, so it has to
// be the same for every session on the same database.
TEST(StaffAccounts, InitialPasswordsBelongToTheDatabaseFileOrServer)
{
    TestDatabase db;
    const QString deployment = DeploymentOf(db.session());
    if (db.engine() == DbEngine::Sqlite) {
        // The canonical path has links and relative parts resolved, so one file reached in two
        // ways gives one text.
        EXPECT_EQ(deployment, "sqlite:" + QFileInfo(db.target().sqliteFile).canonicalFilePath());
    } else {
        EXPECT_TRUE(deployment.startsWith("postgres:" + db.target().host + ":")) << deployment.toStdString();
        EXPECT_TRUE(deployment.endsWith("/" + db.target().databaseName)) << deployment.toStdString();
    }
    // Another desk's session on the same database finds the same passwords.
    EXPECT_EQ(DeploymentOf(*db.openSession()), deployment);
}

// Both objects share one secrets file, so only the deployment text separates their entries.
TEST(StaffAccounts, EachDatabaseKeepsItsOwnInitialPasswords)
{
    StaffFixture first;
    TestDatabase second;
    const SecretStore store(first.secretsFile);
    InitialPasswords mine(store, DeploymentOf(first.db.session()));
    const InitialPasswords theirs(store, DeploymentOf(second.session()));
    ASSERT_FALSE(mine.set(InitialPasswordKind::Waiter, "mine", "mine"));
    EXPECT_TRUE(mine.hash(InitialPasswordKind::Waiter));
    EXPECT_FALSE(theirs.hash(InitialPasswordKind::Waiter));
}

// The name protects the account, not the role: Admin is kept though it is an operator, and boss
// goes though a system administrator. Deleting an account that is already gone counts as done.
TEST(StaffAccounts, AdminIsNeverDeletedOtherAccountsAtOnce)
{
    struct Case {
        const char *label;
        QString user;
        std::optional<QString> refused;
        bool remains;
    };
    const Case cases[] = {
        {"admin", "admin", Msg::kAdminKept, true},
        {"Admin from older data", "Admin", Msg::kAdminKept, true},
        {"another system administrator", "boss", std::nullopt, false},
        {"an operator", "wang", std::nullopt, false},
        {"gone already", "nobody", std::nullopt, false},
    };
    StaffFixture f;
    InsertOperatorRow(f.db.session(), "admin", "管理员甲", kSystemAdmin, allSet());
    InsertOperatorRow(f.db.session(), "Admin", "管理员乙", kOperator, allSet());
    InsertOperatorRow(f.db.session(), "boss", "老板", kSystemAdmin, allSet());
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, allSet());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DeleteOperator(f.db.session(), c.user), c.refused);
        EXPECT_EQ(FindOperatorAccount(f.db.session(), c.user).has_value(), c.remains);
    }
    // Four rows were inserted; boss and wang are gone, the two spellings of admin remain.
    EXPECT_EQ(f.accounts(), 2);
}

// SaveOperatorFlags gets the flags as shown and as wanted, and writes only where they differ. That
// keeps two desks from undoing each other's changes.
TEST(StaffAccounts, FlagsAreSavedForOneAccountOnly)
{
    StaffFixture f;
    InsertOperatorRow(f.db.session(), "admin", "管理员甲", kSystemAdmin, allSet());
    InsertOperatorRow(f.db.session(), "wang", "王", kOperator, allSet());
    Flags flags = allSet();
    flags[1] = false;    // a2
    flags[41] = false;   // a42
    ASSERT_EQ(SaveOperatorFlags(f.db.session(), "wang", allSet(), flags), std::nullopt);
    EXPECT_EQ(ClearFlags(f.storedFlags("wang")), (QList<int>{2, 42}));
    EXPECT_TRUE(ClearFlags(f.storedFlags("admin")).isEmpty());

    // Flags{} would clear everything, so a save that matched wang in spite of the capital would
    // show in the next check.
    EXPECT_EQ(SaveOperatorFlags(f.db.session(), "Wang", allSet(), Flags{}), Msg::kSaveGone);
    EXPECT_EQ(ClearFlags(f.storedFlags("wang")), (QList<int>{2, 42}));

    // Another desk clears a5 meanwhile; this one, still showing it set,
    // clears a3: both stay cleared.
    Flags otherDesk = f.storedFlags("wang");
    otherDesk[4] = false;
    ASSERT_EQ(SaveOperatorFlags(f.db.session(), "wang", f.storedFlags("wang"), otherDesk), std::nullopt);
    // This desk still shows only 2 and 42 clear and now wants 2, 3 and 42, so a3 is the one
    // difference. Writing all the wanted flags would set a5 again.
    Flags wanted = flags;
    wanted[2] = false;
    ASSERT_EQ(SaveOperatorFlags(f.db.session(), "wang", flags, wanted), std::nullopt);
    EXPECT_EQ(ClearFlags(f.storedFlags("wang")), (QList<int>{2, 3, 5, 42}));
}
