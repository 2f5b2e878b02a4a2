#pragma once

#include "common/ui/login_first_program.h"

#include <memory>

class MemberWindow;
class SecretStore;

// The application's title, in the task bar and on its message boxes.
inline const QString kMembersTitle = QStringLiteral("会员管理  N5");
// What a second start says before it ends.
inline const QString kMembersAlreadyRunning = QStringLiteral("会员管理已经在运行,不能同时启动两次!");

// The member program's login: any role, no log, no stored clock.
ProgramLogin MembersLogin();

// The member program: its connections and login, and the member window
// hidden behind the login until a good one.
class MemberProgram {
public:
    MemberProgram();
    ~MemberProgram();

    // Context of the program's windows: connections, clock, messages.
    ProgramContext &context() { return program_.context(); }
    // Opens the settings and server of `directory`; a failure is shown.
    void connect(const SecretStore &secrets, const QString &directory = QStringLiteral("."));
    // Creates the member window, hidden, and shows the login.
    void start();
    // A second start asked for this one: its shown window to the front.
    void bringToFront();

    MemberWindow *memberWindow() const { return window_.get(); }
    TForm21 *loginWindow() const { return program_.loginWindow(); }

private:
    LoginFirstProgram program_;
    std::unique_ptr<MemberWindow> window_;
};
