/*
 * Pins down the default permissions of the roles, the captions and columns of the flags, and which
 * roles count as managers. Default sets are compared through clearFlags, which lists the numbers
 * of the flags that are off, so a failure prints the numbers that differ.
 */
#include "common/security/operator_roles.h"

#include <gtest/gtest.h>

using namespace OperatorRoles;

namespace {

// Flags are indexed from 0 but numbered from 1, so a false flags[16] comes back as 17. The result
// is ascending, which the comparisons with literal lists rely on.
QList<int> clearFlags(const Flags &flags)
{
    QList<int> clear;
    for (int i = 0; i < kFlagCount; ++i) {
        if (!flags[i])
            clear << i + 1;
    }
    return clear;
}

} // namespace

TEST(OperatorRoles, DefaultSetsPerRole)
{
    EXPECT_EQ(clearFlags(*DefaultFlags(kOperator)),
              (QList<int>{17, 24, 25, 26, 29, 31, 32, 33, 34, 35, 36, 37, 39, 40, 41}));
    EXPECT_EQ(clearFlags(*DefaultFlags(kManager)), (QList<int>{1, 2, 3, 4, 5, 8, 9, 14, 15, 31}));
    EXPECT_TRUE(clearFlags(*DefaultFlags(kSystemAdmin)).isEmpty());
    // As many clear numbers as there are flags: a waiter has a default set, with nothing allowed
    // in it.
    EXPECT_EQ(clearFlags(*DefaultFlags(kWaiter)).size(), kFlagCount);
    // A cleaner has no set at all, which differs from the waiter's set of cleared flags.
    EXPECT_FALSE(DefaultFlags(kCleaner));
    EXPECT_FALSE(DefaultFlags(QStringLiteral("操作员 ")));
}

TEST(OperatorRoles, CaptionsKeepTheirBlanks)
{
    EXPECT_EQ(FlagCaption(1), QStringLiteral("入住"));
    EXPECT_EQ(FlagCaption(13), QStringLiteral("呆账、挂账、签单核销统计   "));
    EXPECT_EQ(FlagCaption(41), QStringLiteral("话费计费设置    "));
    EXPECT_EQ(FlagCaption(42), QStringLiteral("现金量提示窗口"));
    EXPECT_EQ(FlagColumn(42), QStringLiteral("a42"));
    // The order is compared too, and kCleaner is left out.
    EXPECT_EQ(EditableRoles(), (QStringList{kOperator, kManager, kSystemAdmin, kWaiter}));
}

TEST(OperatorRoles, OnlyTheTwoManagerRolesAreManagers)
{
    struct Case {
        const char *name;
        QString role;
        bool manager;
    };
    const Case cases[] = {
        {"manager", kManager, true},
        {"system administrator", kSystemAdmin, true},
        {"operator", kOperator, false},
        {"waiter", kWaiter, false},
        {"cleaner", kCleaner, false},
        {"empty", QString(), false},
        {"manager with a trailing blank", kManager + QStringLiteral(" "), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsManager(c.role), c.manager);
    }
}
