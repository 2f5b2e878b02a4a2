/*
 * Turns a program name into a path, checks that a file is there and hands it to the start step, a
 * detached QProcess unless the constructor was given another.
 */
#include "launcher/program_starter.h"

#include "common/message_service.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

ProgramStarter::ProgramStarter(QString programFolder, QString workingDirectory, MessageService &messages,
                               StartStep start)
    : programFolder_(QDir(programFolder).absolutePath()), workingDirectory_(QDir(workingDirectory).absolutePath()),
      messages_(messages), start_(std::move(start))
{
}

QString ProgramStarter::programPath(const QString &name) const
{
    return QDir(programFolder_).filePath(name);
}

bool ProgramStarter::start(const QString &name) const
{
    const QString path = programPath(name);
    // isFile() is also false for a folder of that name. Checking first lets a missing file get its
    // own message, apart from a start that failed.
    if (!QFileInfo(path).isFile()) {
        messages_.information(kMissingProgram.arg(path));
        return false;
    }
    if (!start_(path, {}, workingDirectory_)) {
        messages_.information(kProgramNotStarted.arg(path));
        return false;
    }
    return true;
}

bool ProgramStarter::StartDetached(const QString &program, const QStringList &arguments,
                                   const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}
