/*
 * Records each window it disables, so lifting leaves alone those disabled before.
 */
#include "common/ui/window_lock.h"

#include <QApplication>
#include <utility>

void WindowLock::lock(const QWidget *kept)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == kept || !window->isVisible() || !window->isEnabled())
            continue;
        window->setEnabled(false);
        locked_ << window;
    }
}

void WindowLock::lift()
{
    // Emptying the list first makes isLocked() false before any window is enabled.
    for (const QPointer<QWidget> &window : std::exchange(locked_, {})) {
        if (window)
            window->setEnabled(true);
    }
}
