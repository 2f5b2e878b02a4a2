#pragma once

#include "common/ui/single_instance.h"
#include "launcher/launcher_window.h"

class MessageService;
class ProgramStarter;

// The launcher: one copy per user, its window shown.
class LauncherProgram {
public:
    // `instanceName` is the key of the single copy, the title but in tests.
    LauncherProgram(const ProgramStarter &starter, MessageService &messages,
                    const QString &instanceName = kLauncherTitle);

    // Shows the window; false, after a plain box saying so, when another
    // launcher runs: that one comes to the front instead.
    bool start(MessageService &refusal);
    LauncherWindow &window() { return window_; }

private:
    SingleInstance guard_;
    LauncherWindow window_;
};
