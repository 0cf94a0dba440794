#pragma once

#include "NetworkError.h"
#include "PreparedRequest.h"

#include <QObject>
#include <QPointer>

class QNetworkReply;
class QTimer;

// One HTTP request in flight on Varnelo's shared network access manager. It
// follows redirects (see Redirects), then reports the final response's head,
// each piece of its body as it arrives, and exactly one of completed or
// failed. When no data arrives for the request's timeout it fails with
// timedOut. abort() (or destruction) stops it silently.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    HttpExchange(const PreparedRequest &request, QObject *parent = nullptr);
    ~HttpExchange() override;

    // Stops the request; nothing more is reported.
    void abort();
    bool headArrived() const { return m_headArrived; }

signals:
    // The final response's head: its HTTP status.
    void headReceived(int status);
    void bodyReceived(const QByteArray &bytes);
    void completed();
    // `duringBody` tells whether the head had already arrived.
    void failed(const NetworkError &error, bool duringBody);

private:
    void send();
    bool followRedirect(int status);
    void dropReply();
    void noteHead();
    void readBody();
    void onFinished();
    void onTimeout();
    void stop();

    PreparedRequest m_request; // the request of the current hop
    int m_hops = 0;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_idle = nullptr;
    bool m_headArrived = false;
};
