#include "common/operator_password.h"

#include <gtest/gtest.h>

TEST(OperatorPassword, HashVerifiesOnlyItsPassword)
{
    const QString stored = HashOperatorPassword(QStringLiteral("前台2024"));
    EXPECT_TRUE(IsHashedPassword(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("前台2024")));
    EXPECT_TRUE(VerifyOperatorPassword(stored, QStringLiteral("前台2024")));
    EXPECT_FALSE(VerifyOperatorPassword(stored, QStringLiteral("前台2025")));
    EXPECT_FALSE(VerifyOperatorPassword(stored, QString()));
    // The stored form itself is not a password.
    EXPECT_FALSE(VerifyOperatorPassword(stored, stored));
    // Salted: the same password hashes differently each time.
    EXPECT_NE(HashOperatorPassword(QStringLiteral("x")), HashOperatorPassword(QStringLiteral("x")));
}

TEST(OperatorPassword, ClearValueFromOlderDataStillLogsIn)
{
    EXPECT_FALSE(IsHashedPassword(QStringLiteral("1234")));
    EXPECT_TRUE(VerifyOperatorPassword(QStringLiteral("1234"), QStringLiteral("1234")));
    EXPECT_FALSE(VerifyOperatorPassword(QStringLiteral("1234"), QStringLiteral("12345")));
    EXPECT_TRUE(VerifyOperatorPassword(QString(), QString()));
}
