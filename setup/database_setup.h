#pragma once

#include <QString>

class DbSession;

// A DbError when the administrator's initial password is empty or longer
// than the login box takes. Blanks count as typed: nothing is trimmed.
void CheckInitialAdminPassword(const QString &password);

// Makes a server database ready for use: every table with its initial rows,
// and the administrator account "admin" with all permissions, whose password
// is the deployment's (stored hashed). Existing tables and rows are kept;
// a cash-ledger row without a balance is a DbError naming it, and then
// nothing is changed.
void InitialiseServerDatabase(DbSession &session, const QString &adminPassword);
