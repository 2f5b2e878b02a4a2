#pragma once

#include "common/clock.h"
#include "common/db/server_clock.h"
#include "common/program_connection.h"
#include "common/ui/login_window.h"
#include "common/ui/widget_messages.h"
#include "frontdesk/desk/front_desk_context.h"

#include <memory>

class SecretStore;
class TForm1;
class TForm3;

inline const QString kAlreadyRunning = QStringLiteral("酒店客房管理系统已经在运行,不能同时启动两次!");

// The front desk's login window: "admin" offered, the stored clock checked,
// logins logged in dljl.
ProgramLogin FrontDeskLogin();

// A program's connections and the server's clock read through the
// connected context's session.
struct FrontDeskConnections : ProgramConnections {
    std::unique_ptr<ServerClock> serverClock;
};

// Connects `context` as ConnectProgramContext does and gives it the
// directory's workstation identity and the server's clock for room-hold
// leases (kept in `connections` too).
void ConnectFrontDeskContext(FrontDeskContext &context, FrontDeskConnections &connections,
                             const SecretStore &secrets, const QString &directory = QStringLiteral("."));

// The main window's call for a login (the re-login command, the clock
// guard) shows the login window over the disabled desk.
void ConnectLoginRequests(TForm1 &mainWindow, TForm21 &loginWindow);

// The running front desk: its connections, shared state and every window,
// created once at start and kept until the end.
class FrontDeskProgram {
public:
    FrontDeskProgram();
    ~FrontDeskProgram();

    // Opens the settings and the server, creates the windows and shows the
    // cover; six seconds later the login window replaces it.
    void start();
    void bringToFront();

    TForm1 *mainWindow() const { return main_.get(); }
    TForm21 *loginWindow() const { return login_.get(); }

private:
    SystemClock clock_;
    WidgetMessages messages_;
    StatusCaptions captions_;
    FrontDeskConnections connections_;
    FrontDeskContext context_;
    std::unique_ptr<TForm1> main_;
    std::unique_ptr<TForm21> login_;
    std::unique_ptr<TForm3> cover_;
};
