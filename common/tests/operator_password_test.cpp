/*
 * Exercises hashing and checking of operator passwords. A password goes through
 * HashOperatorPassword, and the stored text is then handed with a typed one to
 * VerifyOperatorPassword, which accepts a hash as well as a clear value. PasswordNeedsRehash tells
 * which stored values should be replaced. The tests share no state, so their order does not
 * matter.
 */
#include "common/security/operator_password.h"

#include <gtest/gtest.h>

TEST(OperatorPassword, HashVerifiesOnlyItsPassword)
{
    const QString stored = HashOperatorPassword(QStringLiteral("前台2024"));
    EXPECT_TRUE(IsHashedPassword(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("前台2024")));
    EXPECT_TRUE(VerifyOperatorPassword(stored, QStringLiteral("前台2024")));
    EXPECT_FALSE(VerifyOperatorPassword(stored, QStringLiteral("前台2025")));
    // Nothing typed has to fail just like a wrong password.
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
    // 12345 begins with the stored 1234, so a comparison that stopped at the stored length would
    // let it in.
    EXPECT_FALSE(VerifyOperatorPassword(QStringLiteral("1234"), QStringLiteral("12345")));
}

TEST(OperatorPassword, AnEmptyStoredPasswordNeverMatches)
{
    struct Case {
        const char *name;
        QString stored;
        QString typed;
    };
    // QString's == treats null and empty as equal, so a plain comparison would match the first
    // three pairs.
    const Case cases[] = {
        {"empty against empty", QStringLiteral(""), QStringLiteral("")},
        {"null against empty", QString(), QStringLiteral("")},
        {"null against null", QString(), QString()},
        {"empty against text", QStringLiteral(""), QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VerifyOperatorPassword(c.stored, c.typed));
    }
}

TEST(OperatorPassword, ClearValuesAndWeakerHashesAreToBeHashedAgain)
{
    // Made with libsodium's least work and memory.
    const QString weak = QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$lbItqqhJhKH6TzXJsXRhEQ$p9pwI6UdEYe9vIXxZdm0AXmsyyDjTUsRahxGKJ0lJbc");
    // An Argon2 string carries its own salt and cost settings, so it verifies whatever cost new
    // hashes use.
    EXPECT_TRUE(VerifyOperatorPassword(weak, QStringLiteral("1234")));
    EXPECT_TRUE(PasswordNeedsRehash(weak));
    EXPECT_TRUE(PasswordNeedsRehash(QStringLiteral("1234")));
    // A fresh hash must not ask for another, or a caller acting on the answer would rehash at each
    // login.
    EXPECT_FALSE(PasswordNeedsRehash(HashOperatorPassword(QStringLiteral("1234"))));
}
