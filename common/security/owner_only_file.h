#pragma once

#include <QString>

// Creates an empty file that only its owner may read and write (0600), with
// the permissions set when the file comes into being, so it is never readable
// by others for a moment. False when the file exists already (it is left as it
// is). Throws DbError when it cannot be created.
bool CreateOwnerOnlyFile(const QString &path);
