#include "common/tests/support/process_events.h"
#include "common/ui/single_instance.h"

#include <QUuid>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondStartIsRefusedAndWakesTheFirstWhenAsked)
{
    const QString title = QStringLiteral("测试 %1").arg(QUuid::createUuid().toString());
    SingleInstance first(title);
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(title);
    EXPECT_FALSE(second.claim());
    // Finding the first copy does not yet bring it forward.
    ProcessEventsFor(300);
    EXPECT_EQ(activations, 0);

    EXPECT_TRUE(second.activateRunning());
    ProcessEventsFor(3000, [&] { return activations > 0; });
    EXPECT_EQ(activations, 1);

    // Another title is another program.
    SingleInstance other(title + QStringLiteral("x"));
    EXPECT_FALSE(other.activateRunning());
    EXPECT_TRUE(other.claim());
}
