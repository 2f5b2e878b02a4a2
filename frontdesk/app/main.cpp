/*
 * Starts the Qt application, turns away a second launch while one is running, and otherwise runs
 * the front desk until it quits.
 */
#include "common/ui/chinese_look.h"
#include "common/ui/single_instance.h"
#include "common/ui/value_box_focus.h"
#include "frontdesk/app/front_desk_program.h"
#include "frontdesk/app/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    SelectValuesOnFocus(app);
    app.setApplicationDisplayName(TForm1::kTitle);
    // Hiding windows for the tray or the login must not end the program; TForm1::closeEvent quits
    // explicitly.
    app.setQuitOnLastWindowClosed(false);

    SingleInstance guard(TForm1::kTitle);
    WidgetMessages refusal;
    if (!ClaimSingleInstance(guard, refusal, kAlreadyRunning))
        return 0;

    FrontDeskProgram program;
    QObject::connect(&guard, &SingleInstance::activationRequested, &app, [&program] { program.bringToFront(); });
    program.start();
    return app.exec();
}
