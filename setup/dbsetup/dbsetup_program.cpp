/*
 * Ties the two windows together by signals: the right password unlocks the main window, a refusal
 * closes it, and its closing takes the entry window along.
 */
#include "setup/dbsetup/dbsetup_program.h"

DbSetupProgram::DbSetupProgram(const SetupWorkplace &place, const SecretStore &secrets, MessageService &messages,
                               FileChooser &files)
    : window_(place, secrets, messages, files), entry_(place.settingsPath, messages)
{
    QObject::connect(&entry_, &EntryPasswordWindow::opened, &window_, &DbSetupWindow::unlock);
    QObject::connect(&entry_, &EntryPasswordWindow::refused, &window_, &QWidget::close);
    QObject::connect(&window_, &DbSetupWindow::closed, &entry_, &QWidget::close);
}

bool DbSetupProgram::start()
{
    window_.show();
    if (entry_.open())
        return true;
    // The closed signal closes entry_ too.
    window_.close();
    return false;
}
