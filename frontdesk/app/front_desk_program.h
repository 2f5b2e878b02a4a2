#pragma once

#include "common/clock.h"
#include "common/db/local_settings.h"
#include "common/db/server_clock.h"
#include "common/db/server_connection.h"
#include "common/ui/login_window.h"
#include "common/ui/widget_messages.h"
#include "frontdesk/desk/front_desk_context.h"

#include <memory>

class SecretStore;
class TForm1;
class TForm3;

inline const QString kAlreadyRunning = QStringLiteral("酒店客房管理系统已经在运行,不能同时启动两次!");

// The front desk's login window: "admin" offered, logins logged in dljl.
LoginTexts FrontDeskLoginTexts();

// The settings file and the server database of a working directory, and
// the server's clock read through the connected context's session.
struct FrontDeskConnections {
    std::unique_ptr<LocalSettings> settings;
    ServerConnection server;
    std::unique_ptr<ServerClock> serverClock;
};

// Opens sj.mdb and the server of `directory`. A failure is shown as
// kNotConnected followed by its cause and leaves what failed null.
FrontDeskConnections ConnectFrontDesk(MessageService &messages, const SecretStore &secrets,
                                      const QString &directory = QStringLiteral("."));

// Connects `context` (its settings and server, kept in `connections`, its
// messages showing a failure) and gives it the directory's workstation
// identity and the server's clock for room-hold leases (kept in
// `connections` too). After a failure start-up goes on, and the
// next step that needs the server connects again (ConnectedServer), so a
// desk started while the server was down needs no restart.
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
