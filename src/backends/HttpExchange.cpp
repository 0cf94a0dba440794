#include "HttpExchange.h"

#include "Timeouts.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// The network access manager every request shares; it lives as long as the
// application object.
QNetworkAccessManager &sharedManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Errors Qt raises only because of the HTTP status of a response that did
// arrive (400 and 418 become ProtocolInvalidOperationError, 407 a proxy
// error, other 4xx content errors, 5xx server errors); the status rules of
// each client handle those.
bool isStatusReport(QNetworkReply::NetworkError code)
{
    const int value = int(code);
    return (value >= 201 && value <= 299) || (value >= 401 && value <= 499)
           || code == QNetworkReply::ProtocolInvalidOperationError
           || code == QNetworkReply::ProxyAuthenticationRequiredError;
}

} // namespace

HttpExchange::HttpExchange(const PreparedRequest &request, QObject *parent)
    : QObject(parent)
    , m_idle(new QTimer(this))
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Timeouts are ours (an idle timer), so they report timedOut rather than a cancellation.
    networkRequest.setTransferTimeout(0);

    m_idle->setSingleShot(true);
    m_idle->setInterval(Timeouts::effective(request.timeout));
    connect(m_idle, &QTimer::timeout, this, &HttpExchange::onTimeout);

    m_reply = sharedManager().sendCustomRequest(networkRequest, request.method, request.body);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::noteHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpExchange::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    m_idle->start();
}

HttpExchange::~HttpExchange()
{
    stop();
}

void HttpExchange::abort()
{
    stop();
}

void HttpExchange::stop()
{
    m_idle->stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpExchange::noteHead()
{
    if (!m_reply)
        return;
    m_idle->start();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_headArrived || !status.isValid())
        return;
    m_headArrived = true;
    emit headReceived(status.toInt());
}

void HttpExchange::readBody()
{
    if (!m_reply)
        return;
    m_idle->start();
    QPointer<HttpExchange> self(this);
    noteHead();
    if (!self || !m_reply)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (!bytes.isEmpty())
        emit bodyReceived(bytes);
}

void HttpExchange::onFinished()
{
    if (!m_reply)
        return;
    QPointer<HttpExchange> self(this);
    readBody();
    if (!self || !m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const QNetworkReply::NetworkError code = reply->error();
    const bool headArrived = m_headArrived;
    const QString text = reply->errorString();
    m_idle->stop();
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (code == QNetworkReply::NoError || (headArrived && isStatusReport(code)))
        emit completed();
    else
        emit failed(NetworkError::fromReply(code, text), headArrived);
}

void HttpExchange::onTimeout()
{
    const bool headArrived = m_headArrived;
    stop();
    emit failed(NetworkError(NetworkError::Kind::timedOut), headArrived);
}
