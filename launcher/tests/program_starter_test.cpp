/*
 * Tests how ProgramStarter::start() launches a program and what it shows when it cannot. The first
 * test runs a real probe program and learns about it only from the file it leaves in the working
 * directory, since a detached program hands nothing back. The second swaps the start step for a
 * callback that refuses, so it reaches the failure messages without launching anything. Both look
 * at the boxes through ScriptedMessages.
 */
#include "common/message_service.h"
#include "common/tests/support/process_events.h"
#include "launcher/program_starter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The real start: the program runs detached, in the working directory given,
// with no arguments.
TEST(ProgramStarter, StartsTheProgramDetachedInTheWorkingDirectoryWithoutArguments)
{
    const QFileInfo probe(QStringLiteral(START_PROBE_PATH));
    QTemporaryDir workdir;
    ScriptedMessages messages;
    const ProgramStarter starter(probe.absolutePath(), workdir.path(), messages);

    ASSERT_TRUE(starter.start(probe.fileName()));
    const QString noted = QDir(workdir.path()).filePath(QStringLiteral("started.txt"));
    // The probe writes under a temporary name and renames at the end, so once started.txt exists
    // both of its lines are there.
    ProcessEventsFor(10000, [&] { return QFile::exists(noted); });
    QFile file(noted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(QFileInfo(lines[0]).canonicalFilePath(), QFileInfo(workdir.path()).canonicalFilePath());
    EXPECT_EQ(lines[1], "0");
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A program file that is missing, or one that will not start, is named in a box.
TEST(ProgramStarter, AProgramThatCannotStartIsNamed)
{
    QTemporaryDir folder;
    // This file exists, so it gets past the check for a missing program; "dining" is not created
    // at all.
    QFile notRunnable(QDir(folder.path()).filePath(QStringLiteral("members")));
    ASSERT_TRUE(notRunnable.open(QIODevice::WriteOnly));
    notRunnable.close();

    const struct {
        const char *name;
        const char *program;
        bool startStepRuns;
        QString message;
    } cases[] = {
        {"missing file", "dining", false, kMissingProgram},
        {"start refused", "members", true, kProgramNotStarted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        int starts = 0;
        const ProgramStarter starter(folder.path(), folder.path(), messages, [&](auto &, auto &, auto &) {
            ++starts;
            return false;
        });
        EXPECT_FALSE(starter.start(QString::fromLatin1(c.program)));
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(c.program));
        EXPECT_EQ(messages.shown, QStringList{c.message.arg(path)});
        // A missing program has to be caught before the start step: "dining" expects 0 calls,
        // "members" expects 1.
        EXPECT_EQ(starts, c.startStepRuns ? 1 : 0);
    }
}
