/*
 * Checks that only one SingleInstance can hold a title and that a refused start can wake the
 * holder or show a message. Both copies live in one process, so the first one gets its wake-up
 * only while the test processes events.
 */
#include "common/message_service.h"
#include "common/tests/support/process_events.h"
#include "common/ui/single_instance.h"

#include <QUuid>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondStartIsRefusedAndWakesTheFirstWhenAsked)
{
    // A fresh UUID keeps the title apart from other test runs on the same computer.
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
    // Nobody holds this title, so there is nothing to wake, and the failed attempt must leave it
    // free for claim().
    EXPECT_FALSE(other.activateRunning());
    EXPECT_TRUE(other.claim());
}

TEST(SingleInstance, TheRefusalShowsInTheBoxTheProgramChose)
{
    const struct {
        const char *name;
        RefusalBox box;
        bool plain;
    } cases[] = {{"information box", RefusalBox::Information, false}, {"plain box", RefusalBox::Plain, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("测试 %1").arg(QUuid::createUuid().toString());
        // This object has to stay alive while the second one tries, since it holds the title.
        SingleInstance first(title);
        ScriptedMessages firstMessages;
        ASSERT_TRUE(ClaimSingleInstance(first, firstMessages, "已经在运行", c.box));
        EXPECT_TRUE(firstMessages.shown.isEmpty() && firstMessages.plain.isEmpty());

        SingleInstance second(title);
        ScriptedMessages messages;
        EXPECT_FALSE(ClaimSingleInstance(second, messages, "已经在运行", c.box));
        // Both lists are compared, so the text must appear once in the chosen box and not at all
        // in the other.
        EXPECT_EQ(messages.plain, c.plain ? QStringList{"已经在运行"} : QStringList{});
        EXPECT_EQ(messages.shown, c.plain ? QStringList{} : QStringList{"已经在运行"});
    }
}
