#pragma once

#include <vector>

// The main window's menu bar as data: every entry is one command (a QAction
// named `action`); `flag` is the operator permission that governs it, 0 for
// none. Toolbar, side buttons and pop-ups reuse the same actions.
struct MenuEntry {
    const char *menu;      // top menu caption
    const char *caption;   // entry caption; nullptr for a separator
    const char *action;
    int flag;
    int key = 0;           // Qt::Key of a function key, 0 for none
};

const std::vector<MenuEntry> &MainMenuEntries();
