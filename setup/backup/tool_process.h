#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// How a database tool ended: its exit code (-1 when it crashed) and what it
// wrote to standard output and standard error.
struct ToolResult {
    int exitCode = -1;
    QByteArray output;
    QString errorText;
    bool succeeded() const { return exitCode == 0; }
};

// A program and the arguments it was started with, as the operating system
// passed them on.
struct StartedTool {
    QString program;
    QStringList arguments;
};

// Runs `program` with an argument list (no shell) and `environment`, and
// waits for it to end, passing each line it writes to standard error to
// `onErrorLine` while it runs. `started` hears of it once it is running.
// Throws DbError when the program cannot be started.
ToolResult RunTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                   const std::function<void(const QString &line)> &onErrorLine,
                   const std::function<void(const StartedTool &)> &started);

// The full path of a PostgreSQL client program: on the PATH, else in the
// newest /usr/lib/postgresql/<version>/bin. Throws DbError naming it when
// there is none.
QString PostgresToolPath(const QString &name);
