#include "common/ui/single_instance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondStartIsRefusedAndWakesTheFirst)
{
    const QString title = QStringLiteral("测试 %1").arg(QUuid::createUuid().toString());
    SingleInstance first(title);
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(title);
    EXPECT_FALSE(second.claim());

    QElapsedTimer timer;
    timer.start();
    while (activations == 0 && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(activations, 1);

    // Another title is another program.
    SingleInstance other(title + QStringLiteral("x"));
    EXPECT_TRUE(other.claim());
}
