/*
 * Uses a local socket as the sign that a copy of the program is running. claim() first tries to
 * connect to the socket name; if nobody answers, it listens there itself and turns incoming
 * messages into activationRequested(). ClaimSingleInstance() wraps this with the message to the
 * user.
 */
#include "common/ui/single_instance.h"

#include "common/message_service.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
const QByteArray kActivate = "activate\n";
}

SingleInstance::SingleInstance(const QString &title, QObject *parent) : QObject(parent)
{
    // Sixteen hex digits of the hash give a short plain ASCII name whatever the title contains,
    // and the user ID keeps different users' copies apart.
    const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    name_ = QStringLiteral("hotel-%1-%2").arg(QString::fromLatin1(digest)).arg(getuid());
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

bool SingleInstance::contactRunning(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(1000))
        return false;
    // An empty message only tests whether someone listens. claim() uses that, so its probe does
    // not bring the other copy forward.
    if (!message.isEmpty()) {
        socket.write(message);
        // The socket is destroyed when this function returns, so the bytes are pushed out here
        // rather than left to the event loop.
        socket.waitForBytesWritten(1000);
    }
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::activateRunning()
{
    return contactRunning(kActivate);
}

bool SingleInstance::claim()
{
    if (contactRunning({}))
        return false;
    // Nobody answers: any socket file left is from a crashed run.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_))
        return true;   // cannot guard; better to run than to refuse to start
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith(kActivate.trimmed()))
                    emit activationRequested();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}

bool ClaimSingleInstance(SingleInstance &guard, MessageService &messages, const QString &alreadyRunning,
                         RefusalBox box)
{
    if (guard.claim())
        return true;
    if (box == RefusalBox::Plain)
        messages.plainInformation(alreadyRunning);
    else
        messages.information(alreadyRunning);
    // Only once the message is answered: the running copy's windows keep
    // themselves on top and, brought forward, would cover it.
    guard.activateRunning();
    return false;
}
