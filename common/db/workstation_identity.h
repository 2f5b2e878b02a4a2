#pragma once

#include <QString>

// The name a working directory's desk goes by in shared rows (the rooms its
// forms hold). A host name does not tell desks apart: PCs cloned from one
// image share it, and so do two working directories on one PC. The identity
// is made once, at random, and kept in a small owner-only file beside sj.mdb.
namespace WorkstationIdentity {

inline constexpr const char *kFileName = "workstation.id";

// The identity kept in `directory`, made first when there is none. A file
// made on another machine (the directory was copied there) gets a new one.
// Throws DbError when the file can be neither read nor made.
QString Load(const QString &directory);

// A new identity for this run only, where none can be kept.
QString ForThisRun();

} // namespace WorkstationIdentity
