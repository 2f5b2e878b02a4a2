#include "common/ui/chinese_look.h"
#include "common/ui/value_box_focus.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows under test look and behave as the programs do.
    PrepareChineseLook();
    QApplication app(argc, argv);
    ApplyChineseLook(app);
    SelectValuesOnFocus(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
