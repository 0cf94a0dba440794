#include "HttpExchange.h"

#include "Redirects.h"
#include "Timeouts.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr qint64 readBufferSize = 64 * 1024;

QPointer<QNetworkAccessManager> &managerSlot()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

void deleteSharedManager()
{
    delete managerSlot().data();
}

// The network access manager every request shares. It ends as the
// application object begins to end, before that object lets go of itself:
// Qt's network thread may still be delivering a request's events then, and
// would meet an application object already half gone (a crash at exit) if the
// manager were only deleted with the application's children.
QNetworkAccessManager &sharedManager()
{
    QPointer<QNetworkAccessManager> &manager = managerSlot();
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(deleteSharedManager);
    }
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
    , m_request(request)
    , m_idle(new QTimer(this))
{
    m_idle->setSingleShot(true);
    m_idle->setInterval(Timeouts::effective(request.timeout));
    connect(m_idle, &QTimer::timeout, this, &HttpExchange::onTimeout);
    send();
}

void HttpExchange::send()
{
    QNetworkRequest networkRequest(m_request.url);
    for (const auto &[name, value] : m_request.headers)
        networkRequest.setRawHeader(name, value);
    // Timeouts are ours (an idle timer), so they report timedOut rather than a cancellation.
    networkRequest.setTransferTimeout(0);
    // Redirects are ours too: Qt would turn a POST into a GET after 301 and 302.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    m_reply = sharedManager().sendCustomRequest(networkRequest, m_request.method, m_request.body);
    // Qt's network thread stops reading from the socket while this much is
    // waiting for us, so a server faster than our parsing cannot fill memory.
    // Qt 6.4 checks the limit only between HTTP chunks: inside one chunk it
    // reads on while the socket has data, so what it holds is bounded by the
    // largest chunk. Servers send a stream one chunk per line or event.
    m_reply->setReadBufferSize(readBufferSize);
    // Qt hands the limit on to the socket only once the request is under way
    // in its network thread, so it is said again as soon as it was sent.
    connect(m_reply, &QNetworkReply::requestSent, this, [reply = m_reply] {
        if (reply)
            reply->setReadBufferSize(readBufferSize);
    });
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
    dropReply();
}

void HttpExchange::dropReply()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Sends the next hop when this head is a redirect Varnelo follows; the
// redirect's own body is never read.
bool HttpExchange::followRedirect(int status)
{
    if (m_hops >= Redirects::maxHops)
        return false;
    std::optional<PreparedRequest> next = Redirects::follow(m_request, status, m_reply->rawHeader("Location"));
    if (!next)
        return false;
    ++m_hops;
    m_request = std::move(*next);
    dropReply();
    send();
    return true;
}

void HttpExchange::noteHead()
{
    if (!m_reply)
        return;
    m_idle->start();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_headArrived || !status.isValid())
        return;
    if (followRedirect(status.toInt()))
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
    QNetworkReply *reply = m_reply;
    noteHead();
    if (!self || m_reply != reply)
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
    QNetworkReply *reply = m_reply;
    readBody();
    // Reading may have found a redirect and moved on to the next hop.
    if (!self || m_reply != reply)
        return;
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
