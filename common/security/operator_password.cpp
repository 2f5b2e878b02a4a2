/*
 * Hashes and checks operator passwords with libsodium, and also accepts stored clear text.
 * IsHashedPassword tells the two forms apart by prefix, and the other functions branch on it.
 */
#include "common/security/operator_password.h"

#include "common/db/db_error.h"

#include <sodium.h>

namespace {

void ensureSodium()
{
    // Runs once, on first use, and the result is kept. sodium_init gives 1 when the library is
    // already initialised, so only a negative value is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DbError(QStringLiteral("密码模块初始化失败"));
}

} // namespace

bool IsHashedPassword(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

QString HashOperatorPassword(const QString &password)
{
    ensureSodium();
    const QByteArray clear = password.toUtf8();
    // The size includes the closing zero. The string carries its own salt and settings in plain
    // ASCII, so Latin-1 loses nothing and no salt is stored separately.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clear.constData(), static_cast<unsigned long long>(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("密码加密失败"));
    return QString::fromLatin1(out);
}

bool PasswordNeedsRehash(const QString &stored)
{
    if (!IsHashedPassword(stored))
        return true;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // These limits must stay the same as in HashOperatorPassword, or a fresh hash would count as
    // outdated at every login.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

bool VerifyOperatorPassword(const QString &stored, const QString &typed)
{
    // An account without a password is locked, not open to an empty box.
    if (stored.isEmpty())
        return false;
    if (!IsHashedPassword(stored))
        return stored == typed;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // Must be the encoding used when hashing, or passwords with non-ASCII characters would stop
    // matching.
    const QByteArray clear = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), clear.constData(),
                                    static_cast<unsigned long long>(clear.size())) == 0;
}
