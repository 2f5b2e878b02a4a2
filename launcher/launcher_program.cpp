/*
 * Joins the single-copy guard to the launcher window, so that a later start raises the window
 * already open and shows none of its own.
 */
#include "launcher/launcher_program.h"

#include "common/message_service.h"

LauncherProgram::LauncherProgram(const ProgramStarter &starter, MessageService &messages,
                                 const QString &instanceName)
    : guard_(instanceName), window_(starter, messages)
{
    // Connected before start() claims the name, so a request that follows the claim at once
    // already finds its receiver.
    QObject::connect(&guard_, &SingleInstance::activationRequested, &window_, &LauncherWindow::bringToFront);
}

bool LauncherProgram::start(MessageService &refusal)
{
    if (!ClaimSingleInstance(guard_, refusal, kLauncherAlreadyRunning, RefusalBox::Plain))
        return false;
    window_.show();
    return true;
}
