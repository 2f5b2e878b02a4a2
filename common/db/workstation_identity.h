#pragma once

#include <QString>

// The name a working directory's desk goes by in shared rows (the rooms its
// forms hold). A host name does not tell desks apart: PCs cloned from one
// image share it, and so do two working directories on one PC. The identity
// is made once, at random, and kept in a small owner-only file beside sj.mdb.
namespace WorkstationIdentity {

inline constexpr const char *kFileName = "workstation.id";

// The identity kept in `directory`, made first when there is none; the file
// is kept owner-only. A file made on another machine (the directory was
// copied there) gets a new one. A desk started there at the same moment
// gets the identity of the desk that made the file first. Throws DbError
// when the file can be neither read nor made.
QString Load(const QString &directory);

// A new identity for this run only, where none can be kept.
QString ForThisRun();

} // namespace WorkstationIdentity
