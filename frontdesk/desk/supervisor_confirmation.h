#pragma once

#include <QString>

class DbSession;

// Shown by the confirmation window once a supervisor has approved a change.
inline const QString kSupervisorConfirmed = QStringLiteral("权限确认完毕，请修改数据!    ");

struct SupervisorCheck {
    bool approved = false;
    // Why the change is refused; empty when approved.
    QString refusal;
    // The supervisor's 姓名 when approved.
    QString name;
};

// Checks that user and password belong to an operator of role 管理员 or
// 系统管理员, the password as at login. Reads czyglk only; throws DbError
// when it cannot be read.
SupervisorCheck ConfirmSupervisor(DbSession &session, const QString &userName, const QString &password);
