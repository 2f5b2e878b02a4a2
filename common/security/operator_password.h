#pragma once

#include <QString>

// Operator and entry passwords: Argon2id hashes in libsodium's string form.
// A value stored before hashing was introduced is compared as clear text.

// The most characters a password may have: what the login box takes.
constexpr int kMaxPasswordLength = 100;

QString HashOperatorPassword(const QString &password);
// False whenever the stored value is empty (or NULL, read as empty).
bool VerifyOperatorPassword(const QString &stored, const QString &typed);
bool IsHashedPassword(const QString &stored);
// True for a clear value or a hash made with weaker settings than today's:
// after a good login it is replaced by HashOperatorPassword of the typed one.
bool PasswordNeedsRehash(const QString &stored);
