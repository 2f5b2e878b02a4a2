#pragma once

#include "common/operator_login.h"

// What the login window does to the program around it. The program wires its
// main window in, so the login window knows no window of the program.
class LoginHost {
public:
    virtual ~LoginHost() = default;
    // While the login window is up: nothing of the program to work on.
    virtual void prepareForLogin() = 0;
    // The business date and time captions, before the login is logged.
    virtual void setClockCaptions() = 0;
    // The operator's rights and role, once the login is logged.
    virtual void applyOperator(const OperatorRecord &op) = 0;
    // After a good login: the program open for work, with its reminders.
    virtual void openForWork() = 0;
    // The login window's exit button.
    virtual void exitProgram() = 0;
};
