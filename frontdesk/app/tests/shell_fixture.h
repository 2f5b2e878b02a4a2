#pragma once

#include "common/clock.h"
#include "common/db/local_settings.h"
#include "common/message_service.h"
#include "common/security/operator_roles.h"
#include "common/tests/support/test_database.h"
#include "common/ui/login_window.h"
#include "frontdesk/app/main_window.h"
#include "frontdesk/desk/front_desk_context.h"

#include <memory>

// An operator row with the stored password and rights given.
void AddOperator(DbSession &session, const QString &user, const QString &name, const QString &storedPassword,
                 const QString &role, const OperatorRoles::Flags &flags);
// Types into the login boxes and logs in by the button or by Enter; true
// when the main window is open for work.
bool LogIn(TForm21 &loginWindow, TForm1 &main, const QString &user, const QString &password, LoginPath path);

// The shown top-level window of that object name (a form), or null.
QWidget *ShownForm(const char *objectName);

// A front desk on a fresh database: settings file, fixed clock, scripted
// messages, workstation WS01, the main window and the login window.
class ShellFixture {
public:
    ShellFixture();

    void addOperator(const QString &user, const QString &name, const QString &storedPassword, const QString &role,
                     const OperatorRoles::Flags &flags);
    void addOperator(const QString &user, const QString &name, const QString &password, const QString &role);
    // Types into the login boxes and logs in by the button or by Enter.
    bool login(const QString &user, const QString &password, LoginPath path);
    int loginRows();

    TestDatabase db;
    std::unique_ptr<LocalSettings> settings;
    FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 30, 0))};
    ScriptedMessages messages;
    StatusCaptions captions;
    FrontDeskContext context;
    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm21> loginWindow;
};
