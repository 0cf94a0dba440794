/*
 * Turns one HTTP exchange into a single yes or no. The status is noted when the head arrives but
 * judged only when the exchange completes. Answers pass through report(), where m_ended lets out
 * the first one, or none after cancel().
 */
#include "ConnectionCheck.h"

#include "HttpExchange.h"

#include <QTimer>

ConnectionCheck::ConnectionCheck(QObject *parent)
    : QObject(parent)
{
}

ConnectionCheck::ConnectionCheck(const PreparedRequest &request, QObject *parent)
    : QObject(parent)
    , m_exchange(std::make_unique<HttpExchange>(request))
{
    connect(m_exchange.get(), &HttpExchange::headReceived, this, [this](int status) { m_status = status; });
    connect(m_exchange.get(), &HttpExchange::completed, this, [this] { report(m_status == 200); });
    connect(m_exchange.get(), &HttpExchange::failed, this, [this] { report(false); });
}

ConnectionCheck::~ConnectionCheck() = default;

ConnectionCheck *ConnectionCheck::answering(bool answer, QObject *parent)
{
    auto *check = new ConnectionCheck(parent);
    // Waiting for the event loop lets the caller connect to finished() first; with the check as
    // context, destroying it drops the call.
    QTimer::singleShot(0, check, [check, answer] { check->report(answer); });
    return check;
}

void ConnectionCheck::cancel()
{
    m_ended = true;
    if (m_exchange)
        m_exchange->abort();
}

void ConnectionCheck::report(bool reachable)
{
    if (m_ended)
        return;
    m_ended = true;
    emit finished(reachable);
}
