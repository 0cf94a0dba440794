#include "InstanceChannel.h"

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
    }
    return {};
}

std::optional<InstanceChannel::Request> InstanceChannel::requestFromName(const QString &name)
{
    for (Request request : {Request::reopen, Request::toggle, Request::settings}) {
        if (requestName(request) == name)
            return request;
    }
    return std::nullopt;
}

InstanceChannel::InstanceChannel(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Only the lock holder gets here, so a socket file already there belongs
    // to a copy that is gone.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString InstanceChannel::errorString() const
{
    return m_server->errorString();
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!fromSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its line is dropped.
        QTimer *timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timeout->start(requestTimeoutMs);
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceChannel::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestLength)
            socket->abort();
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
