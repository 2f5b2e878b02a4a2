#include "admin/members/member_program.h"
#include "admin/members/member_window.h"
#include "common/security/secret_store.h"
#include "common/ui/chinese_look.h"
#include "common/ui/single_instance.h"
#include "common/ui/value_box_focus.h"
#include "common/ui/widget_messages.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    SelectValuesOnFocus(app);
    app.setApplicationDisplayName(kMembersTitle);

    SingleInstance guard(MemberWindow::kTitle);
    WidgetMessages refusal;
    if (!ClaimSingleInstance(guard, refusal, kMembersAlreadyRunning, RefusalBox::Plain))
        return 0;

    MemberProgram program;
    QObject::connect(&guard, &SingleInstance::activationRequested, &app, [&program] { program.bringToFront(); });
    program.connect(SecretStore());
    program.start();
    // The program ends when its last window closes: the member window, or
    // the login window before anyone logged in.
    return app.exec();
}
