#pragma once

#include "RecordedRequest.h"
#include "ScriptedResponse.h"

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QTcpSocket;

// A loopback HTTP/1.1 server for tests (127.0.0.1, a free port). Each request
// is answered by the route matching its method and path, else by the next
// queued response, else by the fallback handler, else with 404. Every request
// is recorded. The server stops by itself when its lifetime ends.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    explicit TestHttpServer(std::chrono::milliseconds lifetime = std::chrono::seconds(30), QObject *parent = nullptr);
    ~TestHttpServer() override;

    // Listens on 127.0.0.1 at `port` (0: any free port); false when that fails.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/")) const;

    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void route(const QByteArray &method, const QByteArray &path, const ScriptedResponse &response);
    void enqueue(const ScriptedResponse &response);
    void setFallback(Handler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }

    // Closes the listener and every connection.
    void stop();

signals:
    void requestReceived();

private:
    struct Route
    {
        QByteArray method;
        QByteArray path;
        Handler handler;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    ScriptedResponse answerFor(const RecordedRequest &request);
    void respond(QTcpSocket *socket, const ScriptedResponse &response);
    void sendPiece(QTcpSocket *socket, const ScriptedResponse &response, int index);
    void finishResponse(QTcpSocket *socket, const ScriptedResponse &response);

    QTcpServer m_server;
    QTimer m_lifetime;
    QList<Route> m_routes;
    QList<ScriptedResponse> m_queue;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
};
