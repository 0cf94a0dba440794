/*
 * Answers HTTP requests over loopback TCP with scripted replies. accept() ties each socket to
 * readFrom(), which collects bytes until takeRequest() finds a whole request, records it, picks an
 * answer with answerFor() and hands it to respond(). The head goes out first, then sendPiece()
 * works through the body, with timers for the pauses, and finishResponse() ends it. All of this is
 * driven by signals and timers, so the event loop of the server's thread has to run while a client
 * waits.
 */
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// Codes outside the list still get a well-formed status line: 418 is sent as "HTTP/1.1 418
// Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    default: return "Status";
    }
}

// Parses a complete request from the front of `buffer`; false while it is incomplete.
bool takeRequest(QByteArray &buffer, RecordedRequest &request)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // value() gives an empty array for a missing field, so a short request line yields an empty
    // method or path instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // "/a?x=1" becomes path "/a" and query "x=1".
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    request.headers.clear();
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With a head of 100 bytes and a Content-Length of 20,
    // the buffer must hold 124 bytes. Without that header the body counts as empty.
    if (buffer.size() < headEnd + 4 + length)
        return false;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    return true;
}

// With chunked framing a piece of 26 bytes is preceded by its size in hex, "1a". An empty piece is
// skipped, because a chunk of size zero would end the body early.
void writePiece(QTcpSocket *socket, const ScriptedResponse &response, int index)
{
    const QByteArray &bytes = response.pieces.at(index).bytes;
    if (response.framing == ScriptedResponse::Framing::contentLength)
        socket->write(bytes);
    else if (!bytes.isEmpty())
        socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

} // namespace

TestHttpServer::TestHttpServer(std::chrono::milliseconds lifetime, QObject *parent)
    : QObject(parent)
{
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetime);
    connect(&m_lifetime, &QTimer::timeout, this, &TestHttpServer::stop);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

TestHttpServer::~TestHttpServer()
{
    // Has to happen here: the QObject destructor deletes child sockets only after this class's
    // members are gone.
    stop();
}

bool TestHttpServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // The lifetime counts from a successful listen, not from construction.
    m_lifetime.start();
    return true;
}

quint16 TestHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    // Routes are searched in the order added, so the first one for a method and path hides later
    // ones.
    m_routes.append({method, path, std::move(handler)});
}

void TestHttpServer::route(const QByteArray &method, const QByteArray &path, const ScriptedResponse &response)
{
    // The response is captured by value and returned for every match, while a queued response is
    // used up by one request.
    route(method, path, [response](const RecordedRequest &) { return response; });
}

void TestHttpServer::enqueue(const ScriptedResponse &response)
{
    m_queue.append(response);
}

void TestHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void TestHttpServer::stop()
{
    m_lifetime.stop();
    m_server.close();
    // accept() made the sockets children of this object, so this also finds connections left open
    // by noAnswer.
    const auto sockets = findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void TestHttpServer::accept()
{
    // One signal may stand for several waiting connections, so drain them all.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::readFrom(QTcpSocket *socket)
{
    // An unfinished request waits in a property of its socket, which gives each connection its own
    // buffer that goes away with it.
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    RecordedRequest request;
    if (!takeRequest(buffer, request)) {
        socket->setProperty("pending", buffer);
        return;
    }
    socket->setProperty("pending", QByteArray());
    // One request per connection: the answer closes it.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    m_requests.append(request);
    // The request is already recorded and its answer chosen when the signal fires, so a slot can
    // read it from requests(), but a response it enqueues serves a later request.
    const ScriptedResponse response = answerFor(request);
    emit requestReceived();
    respond(socket, response);
}

ScriptedResponse TestHttpServer::answerFor(const RecordedRequest &request)
{
    for (const Route &route : std::as_const(m_routes)) {
        if (route.method == request.method && route.path == request.path)
            return route.handler(request);
    }
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    if (m_fallback)
        return m_fallback(request);
    return ScriptedResponse::body(404, "{\"error\":\"not found\"}");
}

void TestHttpServer::respond(QTcpSocket *socket, const ScriptedResponse &response)
{
    if (response.noAnswer)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.framing == ScriptedResponse::Framing::chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        // Pieces of 12 and 8 bytes announce 20, or 1020 with closeMidBody, so the client notices
        // that the body is incomplete.
        qsizetype length = 0;
        for (const auto &piece : response.pieces)
            length += piece.bytes.size();
        // A body cut short announces more than it sends.
        head += "Content-Length: " + QByteArray::number(length + (response.closeMidBody ? 1000 : 0)) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    sendPiece(socket, response, 0);
}

void TestHttpServer::sendPiece(QTcpSocket *socket, const ScriptedResponse &response, int index)
{
    for (; index < response.pieces.size(); ++index) {
        if (const int delay = response.pieces.at(index).delayMs; delay > 0) {
            // The lambda holds its own copy of the response, and the socket as context cancels the
            // timer if the socket is destroyed. The state check covers a client that left during
            // the pause. Sending then resumes at the next index.
            QTimer::singleShot(delay, socket, [this, socket, response, index] {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return;
                writePiece(socket, response, index);
                sendPiece(socket, response, index + 1);
            });
            return;
        }
        writePiece(socket, response, index);
    }
    finishResponse(socket, response);
}

void TestHttpServer::finishResponse(QTcpSocket *socket, const ScriptedResponse &response)
{
    // The zero-size chunk marks a chunked body as complete; leaving it out is how closeMidBody
    // shows with this framing.
    if (response.framing == ScriptedResponse::Framing::chunked && !response.closeMidBody)
        socket->write("0\r\n\r\n");
    // Bytes still waiting to be written go out before the connection closes, unlike with the
    // abort() in stop().
    socket->disconnectFromHost();
}
