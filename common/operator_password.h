#pragma once

#include <QString>

// Operator and entry passwords: Argon2id hashes in libsodium's string form.
// A value stored before hashing was introduced is compared as clear text.
QString HashOperatorPassword(const QString &password);
bool VerifyOperatorPassword(const QString &stored, const QString &typed);
bool IsHashedPassword(const QString &stored);
