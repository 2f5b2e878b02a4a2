/*
 * Keeps the setup tool's entry password in the settings row: the two queries read the row anew,
 * and a change passes its checks before the hash is written.
 */
#include "setup/entry_password.h"

#include "common/db/db_error.h"
#include "common/db/local_settings.h"
#include "common/security/operator_password.h"

bool EntryPasswordIsSet(const LocalSettings &settings)
{
    return !settings.read().setupPassword.isEmpty();
}

bool CheckEntryPassword(const LocalSettings &settings, const QString &typed)
{
    return VerifyOperatorPassword(settings.read().setupPassword, typed);
}

void ChangeEntryPassword(LocalSettings &settings, const QString &newPassword, const QString &repeated)
{
    if (newPassword != repeated)
        throw DbError(QStringLiteral("两次输入的新口令不一致，请重新输入。"));
    // An empty one would let anyone at this workstation initialise the database.
    if (newPassword.isEmpty())
        throw DbError(QStringLiteral("新口令不能为空，请重新输入。"));
    // QString counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (newPassword.size() > kMaxPasswordLength)
        throw DbError(QStringLiteral("新口令不能超过 %1 个字符，请重新输入。").arg(kMaxPasswordLength));
    settings.writeSetupPassword(HashOperatorPassword(newPassword));
}
