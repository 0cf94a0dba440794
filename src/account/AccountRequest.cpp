/*
 * Runs one HTTP exchange and turns its end into a job result. The exchange's signals first record
 * the status and collect the body; completion then parses the body and chooses between a status
 * error, the raw object and the reader's verdict. A transport failure skips all that and reports
 * the connection sentence.
 */
#include "AccountRequest.h"

#include "Config.h"
#include "HttpExchange.h"
#include "JsonRead.h"

AccountRequest::AccountRequest(const PreparedRequest &request, Reader reader, QObject *parent)
    : AccountJob(parent)
    , m_exchange(std::make_unique<HttpExchange>(request))
    , m_reader(std::move(reader))
    , m_authorized(!request.header("Authorization").isEmpty())
{
    connect(m_exchange.get(), &HttpExchange::headReceived, this, [this](int status) { m_status = status; });
    // The body may arrive in pieces, so it is gathered here and parsed only on completion.
    connect(m_exchange.get(), &HttpExchange::bodyReceived, this, [this](const QByteArray &bytes) { m_body += bytes; });
    connect(m_exchange.get(), &HttpExchange::completed, this, &AccountRequest::onCompleted);
    connect(m_exchange.get(), &HttpExchange::failed, this, [this] { fail(connectionFailure()); });
}

// Defined here because destroying the unique_ptr needs the full HttpExchange type, which the
// header only forward-declares.
AccountRequest::~AccountRequest() = default;

CloudError AccountRequest::connectionFailure()
{
    return CloudError::server(
        Config::accountOnly()
            ? QStringLiteral("Can't connect to Varnelo. Check your internet or office network connection.")
            : QStringLiteral("Can't reach the Varnelo website. Check the address and your internet connection."));
}

CloudError AccountRequest::statusFailure(int status, const QJsonObject &body, bool authorized)
{
    // Tested before the website's message, so an authorized 401 is signedOut even when the body
    // has its own text. Without the header, a 401 is treated like other statuses.
    if (status == 401 && authorized)
        return CloudError::signedOut();
    if (const auto message = JsonRead::errorMessage(body))
        return CloudError::server(*message);
    return CloudError::server(QStringLiteral("Varnelo website error %1.").arg(status));
}

void AccountRequest::stop()
{
    m_exchange->abort();
}

void AccountRequest::onCompleted()
{
    const QJsonObject body = JsonRead::parseObject(m_body);
    m_body.clear();
    if (m_status != 200) {
        fail(statusFailure(m_status, body, m_authorized));
        return;
    }
    // The reader may store what it reads, so it must not run for a cancelled job; succeed() would
    // drop the result too late.
    if (isCancelled())
        return;
    if (!m_reader) {
        succeed(QVariant::fromValue(body));
        return;
    }
    std::variant<QVariant, CloudError> result = m_reader(body);
    if (const CloudError *error = std::get_if<CloudError>(&result))
        fail(*error);
    else
        succeed(std::get<QVariant>(result));
}
