#pragma once

#include "common/security/operator_roles.h"

#include <QString>
#include <QStringList>
#include <optional>

class DbSession;
struct ProgramContext;

enum class LoginPath { Button, EnterKey };

struct OperatorRecord {
    QString userName;
    QString name;
    QString role;
    OperatorRoles::Flags flags{};
};

// A login message whose blanks differ by the way the login was asked for.
struct LoginPathTexts {
    QString button;
    QString enterKey;
    const QString &on(LoginPath path) const { return path == LoginPath::Button ? button : enterKey; }
};

// What a program's login says and checks beyond user and password.
struct LoginRules {
    LoginPathTexts noSuchUser;
    LoginPathTexts wrongPassword;
    // Only this role gets in, others are refused with roleRefused; empty
    // admits any role.
    QString requiredRole;
    QString roleRefused;
    // The stored clock against the computer clock (the programs that keep one).
    bool checksStoredClock = false;
};

// Checks user and password against czyglk, then the rules' role and stored
// clock, showing the rules' messages. Returns the operator when the login
// may go on. Throws DbError when the tables cannot be read.
std::optional<OperatorRecord> CheckOperatorLogin(ProgramContext &context, const QString &userName,
                                                 const QString &password, LoginPath path, const LoginRules &rules);

// The operator caption: the name followed by four blanks.
QString OperatorCaption(const QString &name);

// Appends the row of a login from the status captions to the program's
// login log (the front desk's dljl).
void RecordLogin(ProgramContext &context, const QString &logTable);

// The 姓名 of every operator whose 权限 is `role`, in table order.
QStringList OperatorNamesWithRole(DbSession &session, const QString &role);
// The same for any of these roles, in table order.
QStringList OperatorNamesWithRoles(DbSession &session, const QStringList &roles);
