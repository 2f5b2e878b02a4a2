#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class MessageService;

// Starts the suite's programs as the launcher does: the file of that name in
// the launcher's own folder, with no arguments, in the working directory
// where the settings lie, without waiting for it.
class ProgramStarter {
public:
    // Starts `program` in `workingDirectory`; false when it could not.
    using StartStep =
        std::function<bool(const QString &program, const QStringList &arguments, const QString &workingDirectory)>;

    ProgramStarter(QString programFolder, QString workingDirectory, MessageService &messages,
                   StartStep start = StartDetached);

    // False, after a box naming the file, when it is missing or would not start.
    bool start(const QString &name) const;

    static bool StartDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory);

private:
    QString programPath(const QString &name) const;

    QString programFolder_;
    QString workingDirectory_;
    MessageService &messages_;
    StartStep start_;
};

inline const QString kMissingProgram = QStringLiteral("找不到程序文件 %1，无法启动。");
inline const QString kProgramNotStarted = QStringLiteral("程序 %1 无法启动。");
