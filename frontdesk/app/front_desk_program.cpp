/*
 * Creates the front desk's connections, shared context and windows, and decides which window
 * shows. start() connects the context, builds the main, login and cover windows on top of it,
 * shows the cover and starts two of the main window's timers; the startup timer later swaps the
 * cover for the login window. The windows share one context for clock, messages, captions and
 * server, and ConnectLoginRequests brings the login back whenever the main window asks for it.
 */
#include "frontdesk/app/front_desk_program.h"

#include "common/db/db_error.h"
#include "common/db/workstation_identity.h"
#include "common/records/cash_desk.h"
#include "common/security/secret_store.h"
#include "frontdesk/app/main_window.h"
#include "frontdesk/app/startup_cover.h"

#include <QDebug>
#include <QTimer>

ProgramLogin FrontDeskLogin()
{
    // The button's messages end in four blanks, the Enter key's in none.
    const QString blanks = QStringLiteral("    ");
    ProgramLogin login;
    login.title = QStringLiteral("登录窗口");
    login.hint = QStringLiteral("系统管理员:   admin      ");
    login.userLabel = QStringLiteral("用户名：    ");
    login.passwordLabel = QStringLiteral("密    码：     ");
    login.initialUser = QStringLiteral("admin");
    login.logTable = QStringLiteral("dljl");
    login.rules.noSuchUser = {CashDeskMessage::kNoSuchUser + blanks, CashDeskMessage::kNoSuchUser};
    login.rules.wrongPassword = {CashDeskMessage::kWrongPassword + blanks, CashDeskMessage::kWrongPassword};
    login.rules.checksStoredClock = true;
    return login;
}

FrontDeskProgram::FrontDeskProgram()
{
    context_.clock = &clock_;
    context_.messages = &messages_;
    context_.captions = &captions_;
}

// The windows are the last members, so they are destroyed before the context and connections they
// refer to. The definition stands here because the header only forward-declares some of the window
// types.
FrontDeskProgram::~FrontDeskProgram() = default;

void ConnectFrontDeskContext(FrontDeskContext &context, FrontDeskConnections &connections,
                             const SecretStore &secrets, const QString &directory)
{
    ConnectProgramContext(context, connections, secrets, directory);
    // Desks' own clocks may disagree; every desk of a server shares its clock.
    connections.serverClock = std::make_unique<ServerClock>([&context] { return context.server; });
    // A bare pointer: `connections` owns the clock and has to live as long as the context is used.
    context.leaseClock = connections.serverClock.get();
    try {
        context.workstation = WorkstationIdentity::Load(directory);
    } catch (const DbError &error) {
        // Holds still work; after a restart the old ones wait for their lease.
        qWarning() << "ConnectFrontDeskContext:" << error.text();
        context.workstation = WorkstationIdentity::ForThisRun();
    }
}

void ConnectLoginRequests(TForm1 &mainWindow, TForm21 &loginWindow)
{
    QObject::connect(&mainWindow, &TForm1::reloginRequested, &loginWindow, [&mainWindow, &loginWindow] {
        loginWindow.setEnabled(true);
        loginWindow.show();
        mainWindow.setEnabled(false);
    });
}

void FrontDeskProgram::start()
{
    // Has to come before the windows: TForm1's constructor builds the room board only if the
    // context already has a server.
    ConnectFrontDeskContext(context_, connections_, SecretStore());
    main_ = std::make_unique<TForm1>(context_);
    messages_.setParent(main_.get());
    login_ = std::make_unique<TForm21>(context_, *main_, FrontDeskLogin());
    cover_ = std::make_unique<TForm3>();
    login_->setFormsHiddenAtLogin({cover_.get()});

    ConnectLoginRequests(*main_, *login_);
    QObject::connect(main_->startupTimer(), &QTimer::timeout, login_.get(), [this] {
        login_->show();
        cover_->close();
    });
    cover_->show();
    main_->startupTimer()->start();
    main_->fiveSecondTimer()->start();
}

void FrontDeskProgram::bringToFront()
{
    // Tried in order: the main window, then the login, and the cover when neither is visible, as
    // in the first seconds.
    QWidget *front = main_->isVisible() ? static_cast<QWidget *>(main_.get())
                   : login_->isVisible() ? static_cast<QWidget *>(login_.get())
                                         : static_cast<QWidget *>(cover_.get());
    front->raise();
    front->activateWindow();
}
