#include "common/security/secret_store.h"
#include "common/ui/chinese_look.h"
#include "common/ui/value_box_focus.h"
#include "common/ui/widget_messages.h"
#include "setup/dbsetup/dbsetup_program.h"
#include "setup/dbsetup/file_chooser.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    SelectValuesOnFocus(app);
    app.setApplicationDisplayName(kDbSetupTitle);

    // No single-instance check. sj.mdb and the embedded database are found
    // in the working directory, where the launcher starts the tool.
    WidgetMessages messages;
    DialogFileChooser files;
    DbSetupProgram program(SetupWorkplace(), SecretStore(), messages, files);
    messages.setParent(&program.window());
    if (!program.start())
        return 1;
    return app.exec();
}
