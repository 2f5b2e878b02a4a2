/*
 * Guards against a second running copy, connects to the server and builds the program's windows
 * around one shared context. The order in start() matters: connecting fills in the context before
 * the windows receive it, and the main window is built before the login window, which takes a
 * reference to it. The main window's timer then replaces the cover with the login window.
 */
#include "frontdesk/shell/front_desk_program.h"

#include "common/secret_store.h"
#include "common/ui/single_instance.h"
#include "frontdesk/shell/login_window.h"
#include "frontdesk/shell/main_window.h"
#include "frontdesk/shell/startup_cover.h"

#include <QTimer>

bool ClaimSingleInstance(SingleInstance &guard, MessageService &messages)
{
    if (guard.claim())
        return true;
    messages.information(kAlreadyRunning);
    return false;
}

FrontDeskProgram::FrontDeskProgram()
{
    context_.clock = &clock_;
    context_.messages = &messages_;
    context_.captions = &captions_;
}

FrontDeskProgram::~FrontDeskProgram() = default;

void FrontDeskProgram::connectServer()
{
    try {
        settings_ = std::make_unique<LocalSettings>();
        context_.localSettings = settings_.get();
        // The settings are put into the context before this call, so they stay available when
        // opening the connection throws.
        server_ = OpenServerConnection(*settings_, SecretStore());
        context_.server = server_.session.get();
    } catch (const std::exception &error) {
        // Start-up goes on; every later use reports the missing connection.
        messages_.information(QString::fromUtf8(error.what()));
    }
}

void FrontDeskProgram::start()
{
    connectServer();
    main_ = std::make_unique<TForm1>(context_);
    messages_.setParent(main_.get());
    login_ = std::make_unique<TForm21>(context_, *main_);
    cover_ = std::make_unique<TForm3>();
    login_->setFormsHiddenAtLogin({cover_.get()});

    QObject::connect(main_.get(), &TForm1::reloginRequested, login_.get(), [this] {
        login_->setEnabled(true);
        login_->show();
        main_->setEnabled(false);
    });
    QObject::connect(main_->startupTimer(), &QTimer::timeout, login_.get(), [this] {
        login_->show();
        cover_->close();
    });
    cover_->show();
    main_->startupTimer()->start();
}

void FrontDeskProgram::bringToFront()
{
    // Needs start() to have built the windows. The cover is the fallback when neither the main nor
    // the login window is visible.
    QWidget *front = main_->isVisible() ? static_cast<QWidget *>(main_.get())
                   : login_->isVisible() ? static_cast<QWidget *>(login_.get())
                                         : static_cast<QWidget *>(cover_.get());
    front->raise();
    front->activateWindow();
}
