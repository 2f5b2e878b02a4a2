#pragma once

#include "setup/dbsetup/dbsetup_window.h"
#include "setup/dbsetup/entry_password_window.h"

// The setup tool: its main window, disabled until the entry password is
// right, and the entry-password window over it. A wrong password, or the
// entry window closed, ends the tool.
class DbSetupProgram {
public:
    DbSetupProgram(const SetupWorkplace &place, const SecretStore &secrets, MessageService &messages,
                   FileChooser &files);

    // Shows both windows; false, after the message, when the settings
    // cannot be read (then nothing stays open).
    bool start();

    DbSetupWindow &window() { return window_; }
    EntryPasswordWindow &entryWindow() { return entry_; }

private:
    DbSetupWindow window_;
    EntryPasswordWindow entry_;
};
