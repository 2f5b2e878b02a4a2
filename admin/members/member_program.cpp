/*
 * Joins the shared login-first program to the member window: MembersLogin supplies the texts of
 * the login, and MemberProgram passes connecting and starting on to program_. The window has to
 * exist before program_.start, which takes it by reference.
 */
#include "admin/members/member_program.h"

#include "admin/members/member_window.h"
#include "common/records/cash_desk.h"
#include "common/security/secret_store.h"

ProgramLogin MembersLogin()
{
    ProgramLogin login;
    login.title = QStringLiteral("登录窗口");
    login.hint = QStringLiteral("系统管理员:   admin      ");
    login.userLabel = QStringLiteral("用户名:    ");
    login.passwordLabel = QStringLiteral("密    码:     ");
    login.initialUser = QStringLiteral("admin");
    // Both ways of logging in say the same, without trailing blanks.
    login.rules.noSuchUser = {CashDeskMessage::kNoSuchUser, CashDeskMessage::kNoSuchUser};
    login.rules.wrongPassword = {CashDeskMessage::kWrongPassword, CashDeskMessage::kWrongPassword};
    return login;
}

MemberProgram::MemberProgram() : program_(MembersLogin()) {}

// Defaulted here, where MemberWindow is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
MemberProgram::~MemberProgram() = default;

void MemberProgram::connect(const SecretStore &secrets, const QString &directory)
{
    program_.connect(secrets, directory);
}

void MemberProgram::start()
{
    window_ = std::make_unique<MemberWindow>(program_.context());
    program_.start(*window_);
}

void MemberProgram::bringToFront()
{
    // Before a login the member window exists but is hidden, so the login window is the one
    // raised.
    QWidget *front = window_ && window_->isVisible() ? static_cast<QWidget *>(window_.get()) : loginWindow();
    if (!front)
        return;
    front->raise();
    front->activateWindow();
}
