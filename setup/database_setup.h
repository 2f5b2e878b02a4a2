#pragma once

#include <QString>

class DbSession;

// Makes a server database ready for use: every table with its initial rows,
// and the administrator account "admin" with all permissions, whose password
// is the deployment's (stored hashed). Existing tables and rows are kept.
void InitialiseServerDatabase(DbSession &session, const QString &adminPassword);
