#pragma once

#include "admin/staffrights/initial_passwords.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/test_database.h"

#include <QString>

// An operator row as older data or another program may hold it, written
// past the checks of the rights editor.
void InsertOperatorRow(DbSession &session, const QString &user, const QString &name, const QString &role,
                       const OperatorRoles::Flags &flags, const QString &storedPassword = QStringLiteral("x"));

// The numbers of the flags that are clear.
QList<int> ClearFlags(const OperatorRoles::Flags &flags);

// A fresh database with a secret store of its own beside it.
struct StaffFixture {
    StaffFixture();
    // The stored flags of the account, failing the test when it is gone.
    OperatorRoles::Flags storedFlags(const QString &user);
    int accounts();
    InitialPasswords passwords();
    // Both initial passwords set: waiterPassword and otherPassword.
    void setInitialPasswords();

    static inline const QString waiterPassword = QStringLiteral("Wait-pass1");
    static inline const QString otherPassword = QStringLiteral("Other-pass1");

    TestDatabase db;
    QString secretsFile;
};
