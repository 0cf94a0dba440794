#pragma once

#include "AccountJob.h"
#include "PreparedRequest.h"

#include <QJsonObject>

#include <functional>
#include <memory>
#include <variant>

class HttpExchange;
class NetworkError;

// The shared request step of every account-service call: sends one request,
// waits for the whole body and turns the outcome into the response object or
// a CloudError:
//   - no answer (any transport failure): the connection sentence of the build;
//   - 200: the body as a JSON object (an empty one when it is not an object),
//     handed to the reader, whose value is the job's result;
//   - 401 to a request that carried "Authorization": signedOut;
//   - anything else: the website's "error"."message", else
//     "Varnelo website error N.".
class AccountRequest : public AccountJob
{
    Q_OBJECT

public:
    // Turns the response object of a 200 answer into the job's result, or
    // into the job's failure when the answer lacks what the operation needs.
    // It may store what the response carries; it runs only when the job is
    // not cancelled.
    using Reader = std::function<std::variant<QVariant, CloudError>(const QJsonObject &)>;

    AccountRequest(const PreparedRequest &request, Reader reader, QObject *parent = nullptr);
    ~AccountRequest() override;

    // The sentence for a request that got no answer: one for account-only
    // builds, one for the others.
    static CloudError connectionFailure();
    // The error for a non-200 answer with its parsed body.
    static CloudError statusFailure(int status, const QJsonObject &body, bool authorized);

protected:
    void stop() override;

private:
    void onCompleted();

    std::unique_ptr<HttpExchange> m_exchange;
    Reader m_reader;
    bool m_authorized = false;
    int m_status = 0;
    QByteArray m_body;
};
