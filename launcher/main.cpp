#include "common/ui/chinese_look.h"
#include "common/ui/widget_messages.h"
#include "launcher/launcher_program.h"
#include "launcher/program_starter.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    app.setApplicationDisplayName(kLauncherTitle);

    WidgetMessages messages;
    // The programs lie beside the launcher; they run where it runs, where
    // the settings lie.
    const ProgramStarter starter(QCoreApplication::applicationDirPath(), QDir::currentPath(), messages);
    LauncherProgram program(starter, messages);
    WidgetMessages refusal;
    if (!program.start(refusal))
        return 0;
    messages.setParent(&program.window());
    return app.exec();
}
