#pragma once

#include "common/ui/login_window.h"

// The staff-rights program's login: the member program's window, and only
// a 系统管理员 gets in.
ProgramLogin StaffRightsLogin();
