/*
 * Opens a program's settings and server connection and wires them into its context, now and on
 * each later reconnect.
 */
#include "common/program_connection.h"

#include "common/message_service.h"
#include "common/program_context.h"
#include "common/security/secret_store.h"

#include <QDir>

ProgramConnections ConnectProgram(MessageService &messages, const SecretStore &secrets, const QString &directory)
{
    ProgramConnections connections;
    try {
        // The settings come first because the server connection is opened from them. If the server
        // fails, the settings stay usable; if the settings fail, the server is never tried.
        connections.settings =
            std::make_unique<LocalSettings>(QDir(directory).filePath(QString::fromLatin1(LocalSettings::kFileName)));
        connections.server = OpenServerConnection(*connections.settings, secrets, directory);
    } catch (const std::exception &error) {
        messages.information(kNotConnected + QLatin1Char('\n') + QString::fromUtf8(error.what()));
    }
    return connections;
}

void ConnectProgramContext(ProgramContext &context, ProgramConnections &connections, const SecretStore &secrets,
                           const QString &directory)
{
    // Held by reference, context and connections must outlive context.reconnect; secrets and
    // directory are copied. Each run destroys the previous settings and session, even when
    // connecting fails, so pointers taken earlier must not be kept.
    const auto connect = [&context, &connections, secrets, directory] {
        ProgramConnections fresh = ConnectProgram(*context.messages, secrets, directory);
        connections.settings = std::move(fresh.settings);
        connections.server = std::move(fresh.server);
        context.localSettings = connections.settings.get();
        context.server = connections.server.session.get();
    };
    connect();
    context.reconnect = connect;
}
