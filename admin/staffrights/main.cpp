/*
 * Starts the program: sets up the look, connects the database side, makes the main window and
 * hands it to the login-first start before the event loop runs.
 */
#include "admin/staffrights/staff_rights_login.h"
#include "admin/staffrights/staff_rights_window.h"
#include "common/security/secret_store.h"
#include "common/ui/chinese_look.h"
#include "common/ui/login_first_program.h"
#include "common/ui/value_box_focus.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    SelectValuesOnFocus(app);
    app.setApplicationDisplayName(StaffRightsWindow::kTitle);

    // No single-instance check: two administrators' windows do no harm.
    const SecretStore secrets;
    LoginFirstProgram program(StaffRightsLogin());
    program.connect(secrets);
    // The window keeps a reference to the context, so the program object is declared first and
    // outlives it.
    StaffRightsWindow window(program.context(), secrets);
    program.start(window);
    return app.exec();
}
