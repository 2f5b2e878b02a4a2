/*
 * Starts the client setup tool: look and focus handling are installed first, then one window runs
 * until the event loop ends.
 */
#include "common/db/local_settings.h"
#include "common/security/secret_store.h"
#include "common/ui/chinese_look.h"
#include "common/ui/value_box_focus.h"
#include "common/ui/widget_messages.h"
#include "setup/clientsetup/clientsetup_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    SelectValuesOnFocus(app);
    app.setApplicationDisplayName(kClientSetupTitle);

    // No single-instance check; sj.mdb is the working directory's.
    WidgetMessages messages;
    ClientSetupWindow window(QString::fromLatin1(LocalSettings::kFileName), SecretStore(), messages);
    // The window's constructor needs messages, so messages gets its parent only afterwards.
    messages.setParent(&window);
    window.show();
    return app.exec();
}
