#pragma once

#include <QString>

class LocalSettings;

// The setup tool's own entry password (密码 of the settings row), stored as
// a hash; a clear value stored by an earlier version still opens the tool.

// False while none is set: the tool then asks for a first one.
bool EntryPasswordIsSet(const LocalSettings &settings);

// Whether `typed` opens the tool. Never true while none is set.
bool CheckEntryPassword(const LocalSettings &settings, const QString &typed);

// Stores a new entry password, hashed. Throws DbError with the text to show
// when the two differ ("两次输入的新口令不一致，请重新输入。"), when it is
// empty, or longer than the password box takes; nothing is written then.
void ChangeEntryPassword(LocalSettings &settings, const QString &newPassword, const QString &repeated);
