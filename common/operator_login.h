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

// Checks user and password against czyglk and the stored clock against the
// computer clock, showing the login window's messages. Returns the operator
// when the login may go on. Throws DbError when the tables cannot be read.
std::optional<OperatorRecord> CheckOperatorLogin(ProgramContext &context, const QString &userName,
                                                 const QString &password, LoginPath path);

// The operator caption: the name followed by four blanks.
QString OperatorCaption(const QString &name);

// Appends the row of a login from the status captions to the program's
// login log (the front desk's dljl).
void RecordLogin(ProgramContext &context, const QString &logTable);

// The 姓名 of every operator whose 权限 is `role`, in table order.
QStringList OperatorNamesWithRole(DbSession &session, const QString &role);
// The same for any of these roles, in table order.
QStringList OperatorNamesWithRoles(DbSession &session, const QStringList &roles);
