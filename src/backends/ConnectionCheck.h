#pragma once

#include "PreparedRequest.h"

#include <QObject>

#include <memory>

class HttpExchange;

// Asks whether a backend answers: sends one request and reports true exactly
// when a whole response with status 200 arrives in time. It never fails;
// every error is false. Cancelling (or destroying) it aborts the request and
// nothing is reported.
class ConnectionCheck : public QObject
{
    Q_OBJECT

public:
    ConnectionCheck(const PreparedRequest &request, QObject *parent = nullptr);
    ~ConnectionCheck() override;

    // A check that reports `answer` from the event loop without a request.
    static ConnectionCheck *answering(bool answer, QObject *parent = nullptr);

    void cancel();

signals:
    void finished(bool reachable);

private:
    explicit ConnectionCheck(QObject *parent);
    void report(bool reachable);

    std::unique_ptr<HttpExchange> m_exchange;
    int m_status = 0;
    bool m_ended = false;
};
