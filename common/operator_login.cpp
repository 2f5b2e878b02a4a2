/*
 * Decides whether an operator may log in, records logins and lists operator names by role.
 * CheckOperatorLogin looks up the account, verifies the password, applies the required role and
 * then compares the stored clock, stopping at the first refusal after showing its message. It
 * writes no log row itself: RecordLogin is a separate call that takes its values from the status
 * captions.
 */
#include "common/operator_login.h"

#include "common/clock.h"
#include "common/db/local_settings.h"
#include "common/db/table.h"
#include "common/message_service.h"
#include "common/program_context.h"
#include "common/security/operator_account.h"


namespace {

const QString kUseAdministrator = QStringLiteral("请使用系统管理员账号登录!        ");
const QString kResetClockQuestion = QStringLiteral(
    "系统管理员,您好!Tolvane酒店宾馆管理系统的时间与操作系统当前时间有误，可能是人为改动操作系统时间所致。"
    "是否更新Tolvane酒店管理系统时间为当前操作系统时间? ");

// A stored time later than the computer's suggests that the computer clock was set back. The
// outcome never blocks the login: three roles get a message, and only when the button was used, a
// system administrator may reset the stored time, and any other role passes silently. An invalid
// stored time skips the check.
void checkStoredClock(ProgramContext &context, const QString &role, LoginPath path)
{
    const QDateTime stored = context.localSettings->read().systemTime;
    const QDateTime now = context.clock->now();
    if (!stored.isValid() || stored <= now)
        return;
    if (role == OperatorRoles::kOperator || role == OperatorRoles::kManager || role == OperatorRoles::kCleaner) {
        if (path == LoginPath::Button)
            context.messages->information(kUseAdministrator);
    } else if (role == OperatorRoles::kSystemAdmin) {
        if (context.messages->question(kResetClockQuestion) == MessageService::kYes)
            context.localSettings->writeSystemTime(now);
    }
}

} // namespace

QString OperatorCaption(const QString &name)
{
    return name + QStringLiteral("    ");
}

std::optional<OperatorRecord> CheckOperatorLogin(ProgramContext &context, const QString &userName,
                                                 const QString &password, LoginPath path, const LoginRules &rules)
{
    const std::optional<OperatorAccount> account = FindOperatorAccount(*context.server, userName);
    if (!account) {
        context.messages->information(rules.noSuchUser.on(path));
        return std::nullopt;
    }
    // A clear password from older data is hashed now, not at its next change.
    if (!VerifyAndRehashOperatorPassword(*context.server, *account, password)) {
        context.messages->information(rules.wrongPassword.on(path));
        return std::nullopt;
    }
    // The role is tested after the password, so roleRefused appears only once the password was
    // right. By then a clear password may already have been rehashed, even though this login is
    // refused.
    if (!rules.requiredRole.isEmpty() && account->role != rules.requiredRole) {
        context.messages->information(rules.roleRefused);
        return std::nullopt;
    }

    OperatorRecord record;
    record.userName = account->userName;
    record.name = account->name;
    record.role = account->role;
    record.flags = account->flags;

    // Runs last, so the question about resetting the clock reaches only an operator who has passed
    // every other check.
    if (rules.checksStoredClock)
        checkStoredClock(context, record.role, path);
    return record;
}

void RecordLogin(ProgramContext &context, const QString &logTable)
{
    Table log(*context.server, logTable);
    log.setFilter(Filter::equals(QStringLiteral("ID"), 0));   // only appending
    log.open();
    log.append();
    // The captions supply date, time and operator, so they must describe the new login before
    // RecordLogin is called.
    log.set(QStringLiteral("登录日期"), context.captions->date());
    log.set(QStringLiteral("登录时间"), context.captions->time());
    log.set(QStringLiteral("登录名"), context.captions->operatorStamp());
    log.post();
}

QStringList OperatorNamesWithRole(DbSession &session, const QString &role)
{
    return OperatorNamesWithRoles(session, {role});
}

QStringList OperatorNamesWithRoles(DbSession &session, const QStringList &roles)
{
    // No roles means no names, and the table is not opened.
    if (roles.isEmpty())
        return {};
    Table operators(session, QStringLiteral("czyglk"));
    operators.setColumns({QStringLiteral("姓名")});
    operators.setFilter(Filter().andIn(QStringLiteral("权限"), QVariantList(roles.begin(), roles.end())));
    operators.setSort({{QStringLiteral("ID"), true}});
    operators.open();
    QStringList names;
    for (bool more = operators.first(); more; more = operators.next())
        names << operators.text(QStringLiteral("姓名"));
    return names;
}
