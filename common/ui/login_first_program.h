#pragma once

#include "common/clock.h"
#include "common/program_connection.h"
#include "common/program_context.h"
#include "common/ui/login_host.h"
#include "common/ui/login_window.h"
#include "common/ui/widget_messages.h"

#include <memory>

class SecretStore;

// A program whose main window waits hidden behind its login window, which
// is all it shows at start (the member and staff-rights programs): its
// context and connections, and the login that opens the main window. The
// login window's exit button ends the program.
class LoginFirstProgram : public LoginHost {
public:
    explicit LoginFirstProgram(ProgramLogin login);
    ~LoginFirstProgram() override;

    // Opens the settings and the server of `directory`; a failure is shown
    // and the login connects again.
    void connect(const SecretStore &secrets, const QString &directory = QStringLiteral("."));
    ProgramContext &context() { return context_; }
    // Shows the login window in front of `mainWindow`, which stays hidden
    // and disabled until a good login.
    void start(QWidget &mainWindow);
    TForm21 *loginWindow() const { return loginWindow_.get(); }

    void prepareForLogin() override;
    void setClockCaptions() override {}
    void applyOperator(const OperatorRecord &) override {}
    void openForWork() override;
    void exitProgram() override;

private:
    SystemClock clock_;
    WidgetMessages messages_;
    StatusCaptions captions_;
    ProgramConnections connections_;
    ProgramContext context_;
    ProgramLogin login_;
    QWidget *mainWindow_ = nullptr;
    std::unique_ptr<TForm21> loginWindow_;
};
