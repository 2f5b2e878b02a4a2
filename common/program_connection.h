#pragma once

#include "common/db/local_settings.h"
#include "common/db/server_connection.h"

#include <QString>
#include <memory>

class MessageService;
class SecretStore;
struct ProgramContext;

// The settings file and the server database of a working directory.
struct ProgramConnections {
    std::unique_ptr<LocalSettings> settings;
    ServerConnection server;
};

// Opens sj.mdb and the server of `directory`. A failure is shown as
// kNotConnected followed by its cause and leaves what failed null.
ProgramConnections ConnectProgram(MessageService &messages, const SecretStore &secrets,
                                  const QString &directory = QStringLiteral("."));

// Connects `context` (its settings and server, kept in `connections`, its
// messages showing a failure) and makes that its way to connect again:
// after a failure start-up goes on, and the next step that needs the server
// connects again (ConnectedServer), so a program started while the server
// was down needs no restart.
void ConnectProgramContext(ProgramContext &context, ProgramConnections &connections, const SecretStore &secrets,
                           const QString &directory = QStringLiteral("."));
