/*
 * Speaks sway's IPC over two sockets, one for requests and one, opened on demand, for events. Each
 * request queues its callback in m_pending and each reply takes the front one, so the queue must
 * keep the order in which the frames are written. Both sockets feed readMessages, which cuts whole
 * messages out of the buffer. A broken connection or unreadable data ends in fail, which sets
 * m_lost for good; the other methods test that flag before they go on.
 */
#include "SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;
constexpr int subscribeTimeoutMs = 2000;

} // namespace

QString SwayIpc::defaultSocketPath()
{
    return qEnvironmentVariable("SWAYSOCK");
}

SwayIpc::SwayIpc(const QString &socketPath, QObject *parent)
    : QObject(parent), m_path(socketPath), m_requests(new QLocalSocket(this))
{
    connect(m_requests, &QLocalSocket::readyRead, this, &SwayIpc::onRequestData);
    connect(m_requests, &QLocalSocket::disconnected, this, &SwayIpc::fail);
    connect(m_requests, &QLocalSocket::errorOccurred, this, &SwayIpc::fail);
    // Frames of requests made while the socket was still connecting wait in m_unsent. They go out
    // here in the order of m_pending, before any later request is written directly.
    connect(m_requests, &QLocalSocket::connected, this, [this] {
        m_requests->write(m_unsent);
        m_requests->flush();
        m_unsent.clear();
    });
    // No `lost` signal here, since nobody can be connected to it during construction; requests are
    // still answered with nothing.
    if (m_path.isEmpty()) {
        m_lost = true;
        return;
    }
    m_requests->connectToServer(m_path);
}

SwayIpc::~SwayIpc()
{
    // Nobody is told of the end of a connection that is being dropped.
    m_lost = true;
    m_pending.clear();
}

QByteArray SwayIpc::frame(quint32 type, const QByteArray &payload)
{
    QByteArray message(magic, magicSize);
    char numbers[8];
    // A 4-byte payload of type 0 becomes the 6 bytes of magic, 04 00 00 00, 00 00 00 00 and the
    // payload: 18 bytes, of which headerSize counts the first 14.
    qToLittleEndian(quint32(payload.size()), numbers);
    qToLittleEndian(type, numbers + 4);
    message.append(numbers, 8);
    message.append(payload);
    return message;
}

void SwayIpc::request(Message type, const QByteArray &payload, QObject *context, Reply reply)
{
    // hasContext remembers that a context was given: once that object dies, its QPointer is null
    // and would look the same as no context at all.
    Pending pending{context, context != nullptr, std::move(reply)};
    if (m_lost) {
        // Deferred so that the callback does not run inside the caller's own call to request.
        QTimer::singleShot(0, this, [this, pending] { answer(pending, std::nullopt); });
        return;
    }
    // Queued before the write, so that a failure during the write finds this request and answers
    // it.
    m_pending.push_back(std::move(pending));
    const QByteArray message = frame(quint32(type), payload);
    if (m_requests->state() == QLocalSocket::ConnectedState) {
        m_requests->write(message);
        // Sent now, so sway sees it before anything this process sends later
        // on another connection.
        m_requests->flush();
    } else
        m_unsent += message;
}

void SwayIpc::command(const QString &commands, QObject *context, Reply reply)
{
    request(Message::runCommand, commands.toUtf8(), context, std::move(reply));
}

void SwayIpc::subscribe(const QStringList &events)
{
    QStringList added;
    for (const QString &name : events) {
        if (!m_subscribed.contains(name))
            added << name;
    }
    if (added.isEmpty() || m_lost)
        return;
    m_subscribed << added;
    if (!m_events)
        openEvents();
    const QByteArray message = frame(quint32(Message::subscribe),
                                     QJsonDocument(QJsonArray::fromStringList(added)).toJson(QJsonDocument::Compact));
    // Waits for sway to take the subscription, so that whatever happens from
    // now on is reported.
    QDeadlineTimer deadline(subscribeTimeoutMs);
    // Connecting and waiting for the answer share one deadline, so the whole call takes about
    // subscribeTimeoutMs at most.
    if (m_events->state() != QLocalSocket::ConnectedState
        && !m_events->waitForConnected(int(deadline.remainingTime()))) {
        fail();
        return;
    }
    m_events->write(message);
    m_events->flush();
    ++m_subscriptionsUnanswered;
    while (m_subscriptionsUnanswered > 0 && !m_lost) {
        // The wait may already have run onEventData through readyRead, and the call below then
        // finds little or nothing to read. Qt does not emit readyRead recursively, so when
        // subscribe is called from a handler of that signal, only the direct call reads the
        // answer.
        if (!m_events->waitForReadyRead(int(deadline.remainingTime()))) {
            fail();
            return;
        }
        onEventData();
    }
}

void SwayIpc::openEvents()
{
    m_events = new QLocalSocket(this);
    connect(m_events, &QLocalSocket::readyRead, this, &SwayIpc::onEventData);
    connect(m_events, &QLocalSocket::disconnected, this, &SwayIpc::fail);
    connect(m_events, &QLocalSocket::errorOccurred, this, &SwayIpc::fail);
    m_events->connectToServer(m_path);
}

bool SwayIpc::readMessages(QLocalSocket &socket, const std::function<void(quint32, const QByteArray &)> &handle)
{
    while (socket.bytesAvailable() >= headerSize) {
        // Only peeked at, so that a message whose payload has not fully arrived stays in the
        // buffer with its header.
        const QByteArray header = socket.peek(headerSize);
        if (!header.startsWith(QByteArray::fromRawData(magic, magicSize)))
            return false;
        const quint32 length = qFromLittleEndian<quint32>(header.constData() + magicSize);
        const quint32 type = qFromLittleEndian<quint32>(header.constData() + magicSize + 4);
        if (length > maxPayload)
            return false;
        // For example, a header announcing 100 bytes with 60 of them here makes 74 of 114: nothing
        // is consumed, and the next readyRead tries again.
        if (socket.bytesAvailable() < headerSize + qint64(length))
            return true;
        socket.skip(headerSize);
        const QByteArray payload = socket.read(length);
        handle(type, payload);
        // A handler may have closed the connection.
        if (socket.state() != QLocalSocket::ConnectedState)
            return true;
    }
    return true;
}

void SwayIpc::onRequestData()
{
    bool garbage = false;
    const bool framed = readMessages(*m_requests, [&](quint32 type, const QByteArray &payload) {
        // The handler cannot stop readMessages, so after a bad message it ignores the remaining
        // ones, and fail runs once the loop is over.
        if (garbage || m_lost)
            return;
        QJsonParseError error{};
        const QJsonDocument json = QJsonDocument::fromJson(payload, &error);
        // Only replies travel on this connection, each to the oldest request.
        if (m_pending.empty() || (type & 0x80000000u) || error.error != QJsonParseError::NoError) {
            garbage = true;
            return;
        }
        // Taken off the queue before its callback runs: the callback may make new requests or
        // bring about fail, which would otherwise answer this one twice.
        Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        answer(std::move(pending), json);
    });
    if (!framed || garbage)
        fail();
}

void SwayIpc::onEventData()
{
    bool garbage = false;
    const bool framed = readMessages(*m_events, [&](quint32 type, const QByteArray &payload) {
        if (garbage || m_lost)
            return;
        QJsonParseError error{};
        const QJsonDocument json = QJsonDocument::fromJson(payload, &error);
        if (error.error != QJsonParseError::NoError) {
            garbage = true;
            return;
        }
        // Events and subscription replies share this connection and the high bit tells them apart.
        // A reply lowers the count that subscribe is waiting on.
        if (type & 0x80000000u)
            emit event(Event(type), json.object());
        else if (type == quint32(Message::subscribe) && m_subscriptionsUnanswered > 0)
            --m_subscriptionsUnanswered;
    });
    if (!framed || garbage)
        fail();
}

void SwayIpc::answer(Pending pending, const std::optional<QJsonDocument> &reply)
{
    // A callback whose context has been destroyed is dropped, since it may refer to that object.
    if (!pending.reply || (pending.hasContext && !pending.context))
        return;
    pending.reply(reply);
}

void SwayIpc::fail()
{
    if (m_lost)
        return;
    // Set before the aborts, because closing a socket can emit `disconnected` and enter this
    // method again.
    m_lost = true;
    m_requests->abort();
    if (m_events)
        m_events->abort();
    m_unsent.clear();
    std::deque<Pending> waiting;
    // Swapped out so that a callback making a new request does not change the queue being walked;
    // with m_lost set, that request is answered later from the event loop.
    waiting.swap(m_pending);
    for (Pending &pending : waiting)
        answer(std::move(pending), std::nullopt);
    emit lost();
}

std::optional<QJsonDocument> SwayIpc::blocking(Message type, const QByteArray &payload, int timeoutMs) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    // A socket of its own keeps this reply out of the m_pending order and leaves the shared
    // connections unread during the wait.
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    socket.write(frame(quint32(type), payload));
    std::optional<QJsonDocument> result;
    bool done = false;
    while (!done) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        const bool framed = readMessages(socket, [&](quint32 replyType, const QByteArray &body) {
            if (done || replyType != quint32(type))
                return;
            // Ends the wait even if the body does not parse; the result is then empty.
            done = true;
            QJsonParseError error{};
            QJsonDocument json = QJsonDocument::fromJson(body, &error);
            if (error.error == QJsonParseError::NoError)
                result = json;
        });
        if (!framed)
            return std::nullopt;
    }
    return result;
}

bool SwayIpc::blockingCommand(const QString &commands, int timeoutMs) const
{
    const auto reply = blocking(Message::runCommand, commands.toUtf8(), timeoutMs);
    if (!reply || !reply->isArray())
        return false;
    // One failed command makes the whole call false; an empty array of results counts as success.
    for (const QJsonValue &result : reply->array()) {
        if (!result.toObject().value(QStringLiteral("success")).toBool())
            return false;
    }
    return true;
}
