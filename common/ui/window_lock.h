#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Keeps a program's shown windows out of reach while one window (its login)
// is up: they stay shown, with what was typed in them, but disabled, and
// come back as they were when the lock is lifted.
class WindowLock {
public:
    // Disables every shown, enabled window of the program but `kept`.
    void lock(const QWidget *kept);
    // Enables again the windows lock() disabled that still exist.
    void lift();
    bool isLocked() const { return !locked_.isEmpty(); }

private:
    QList<QPointer<QWidget>> locked_;
};
