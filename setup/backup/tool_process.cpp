/*
 * Runs an external program to its end while handing on its error output line by line, and finds
 * the PostgreSQL client programs. RunTool polls the process, collects both output channels and
 * uses passLines to cut standard error into lines, so a caller can follow progress during the run.
 * A non-zero exit is returned in the result, not thrown; only a failed start throws.
 */
#include "setup/backup/tool_process.h"

#include "common/db/db_error.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Whole lines of `buffer` go to `onLine`; an incomplete line stays for the next read.
void passLines(QByteArray &buffer, QString &all, const std::function<void(const QString &)> &onLine)
{
    // With "ab\ncd" in the buffer, "ab" is passed on and "cd" waits. Decoding whole lines only
    // keeps a UTF-8 character split between two reads intact. Blank lines are kept in `all` but
    // not reported.
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
        const QString line = QString::fromUtf8(buffer.left(end)).trimmed();
        buffer.remove(0, end + 1);
        all += line + QLatin1Char('\n');
        if (onLine && !line.isEmpty())
            onLine(line);
    }
}

} // namespace

ToolResult RunTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                   const std::function<void(const QString &line)> &onErrorLine,
                   const std::function<void(const StartedTool &)> &started)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());   // a tool that asks for a password gets none
    process.start();
    if (!process.waitForStarted(30000))
        throw DbError(QStringLiteral("无法启动 %1: %2").arg(program, process.errorString()));
    if (started)
        started({process.program(), process.arguments()});

    ToolResult result;
    QByteArray pending;
    const auto readErrors = [&] {
        pending += process.readAllStandardError();
        passLines(pending, result.errorText, onErrorLine);
    };
    // Both channels are emptied on every turn, whichever has data. The 100 ms limit lets the loop
    // notice the end of a silent program.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        result.output += process.readAllStandardOutput();
        readErrors();
    }
    process.waitForFinished(-1);
    // Output written just before the exit may still be buffered, so both channels are read once
    // more.
    result.output += process.readAllStandardOutput();
    readErrors();
    // A last line without a line break would otherwise be lost, and it may hold the error message.
    if (!pending.isEmpty()) {
        pending += '\n';
        passLines(pending, result.errorText, onErrorLine);
    }
    result.errorText = result.errorText.trimmed();
    // The exit code means nothing after a crash, so -1 keeps succeeded() false.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString PostgresToolPath(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Compares digits as numbers, so "9.6" sorts before "16"; plain text order would put "16"
    // first. The loop then walks backwards from the newest and skips versions that lack the
    // program.
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(*v, name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    throw DbError(QStringLiteral("找不到 PostgreSQL 程序 %1 (请安装 postgresql-client)").arg(name));
}
