/*
 * Owns what a program needs around its login and opens or shuts its main window as the login
 * window asks. start() has to come before the LoginHost calls that use the main window.
 */
#include "common/ui/login_first_program.h"

#include "common/security/secret_store.h"

#include <QCoreApplication>
#include <QWidget>

LoginFirstProgram::LoginFirstProgram(ProgramLogin login) : login_(std::move(login))
{
    context_.clock = &clock_;
    context_.messages = &messages_;
    context_.captions = &captions_;
}

LoginFirstProgram::~LoginFirstProgram() = default;

void LoginFirstProgram::connect(const SecretStore &secrets, const QString &directory)
{
    ConnectProgramContext(context_, connections_, secrets, directory);
}

void LoginFirstProgram::start(QWidget &mainWindow)
{
    // Stored before the login window is shown, because its showEvent calls prepareForLogin(),
    // which uses this pointer.
    mainWindow_ = &mainWindow;
    messages_.setParent(&mainWindow);
    mainWindow.setEnabled(false);
    loginWindow_ = std::make_unique<TForm21>(context_, *this, login_);
    loginWindow_->show();
}

void LoginFirstProgram::prepareForLogin()
{
    mainWindow_->hide();
    mainWindow_->setEnabled(false);
}

void LoginFirstProgram::openForWork()
{
    mainWindow_->setEnabled(true);
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void LoginFirstProgram::exitProgram()
{
    loginWindow_->close();
    mainWindow_->close();
    QCoreApplication::quit();
}
