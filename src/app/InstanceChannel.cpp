#include "InstanceChannel.h"

#include "FileWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Requests are one short line; anything longer is not ours.
constexpr qint64 maxRequestLength = 64;
constexpr int requestTimeoutMs = 3000;

bool fromSameUser(const QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString InstanceChannel::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/varnelo.socket");
}

QString InstanceChannel::requestName(Request request)
{
    switch (request) {
    case Request::reopen:
        return QStringLiteral("reopen");
    case Request::toggle:
        return QStringLiteral("toggle");
    case Request::settings:
        return QStringLiteral("settings");
    case Request::tap:
        return QStringLiteral("tap");
    }
    return {};
}

std::optional<InstanceChannel::Request> InstanceChannel::requestFromName(const QString &name)
{
    for (Request request : {Request::reopen, Request::toggle, Request::settings, Request::tap}) {
        if (requestName(request) == name)
            return request;
    }
    return std::nullopt;
}

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_socketFile(new FileWatch(this)), m_retry(new QTimer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Connections beyond the ones being served wait in Qt's queue (and then
    // in the kernel's); Qt stops accepting once its queue holds this many.
    m_server->setMaxPendingConnections(maxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    connect(m_socketFile, &FileWatch::gone, this, &InstanceChannel::listenAgain);
    m_retry->setInterval(retryIntervalMs);
    connect(m_retry, &QTimer::timeout, this, &InstanceChannel::check);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(const QString &path)
{
    m_path = path;
    return listenAgain();
}

bool InstanceChannel::listenAgain()
{
    m_socketFile->stop();
    m_server->close();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Only the lock holder gets here, so a socket file already there belongs
    // to a copy that is gone (or to this one, lost).
    QLocalServer::removeServer(m_path);
    const bool listening = m_server->listen(m_path);
    // Nothing wakes the channel while its socket file stays; without the
    // watch it looks now and then.
    if (listening && m_socketFile->watch(m_path))
        m_retry->stop();
    else
        m_retry->start();
    return listening;
}

void InstanceChannel::check()
{
    if (!m_server->isListening() || !QFileInfo::exists(m_path))
        listenAgain();
}

bool InstanceChannel::isListening() const
{
    return m_server->isListening();
}

QString InstanceChannel::errorString() const
{
    return m_server->errorString();
}

void InstanceChannel::accept()
{
    while (m_connections < maxConnections) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        if (!fromSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        // A connection that is done makes room for the next one waiting.
        connect(socket, &QObject::destroyed, this, [this] {
            --m_connections;
            QTimer::singleShot(0, this, &InstanceChannel::accept);
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its line (or never reads the answer)
        // is dropped, and its place goes to the next.
        QTimer *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        timeout->start(requestTimeoutMs);
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceChannel::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestLength) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    const QString line = QString::fromUtf8(socket->readLine(maxRequestLength)).trimmed();
    const auto request = requestFromName(line);
    socket->write(request ? "ok\n" : "unknown\n");
    socket->disconnectFromServer();
    if (request)
        emit requested(*request);
}

bool InstanceChannel::send(Request request, const QString &path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write((requestName(request) + QLatin1Char('\n')).toUtf8());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}
