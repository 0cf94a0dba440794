/*
 * Prepares requests for the OpenAI-compatible backends and turns their failures into errors for
 * the user. A factory fills a client with addresses, key, model and a ready check request;
 * stream() then joins the chat request, an SSE reader and three error rules in a StreamJob. The
 * account service takes the same path but has its own timeout, an extra header and its own error
 * format. isAccount() tells it apart by the name alone, so no other client may carry that name.
 */
#include "CloudClient.h"

#include "BackendError.h"
#include "Config.h"
#include "ConnectionCheck.h"
#include "SseReader.h"
#include "StreamJob.h"
#include "WebAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

QUrl baseFromEnvironment(const char *variable, const char *fallback)
{
    // A variable that is set but empty counts as unset.
    const QString value = qEnvironmentVariable(variable);
    return QUrl(value.isEmpty() ? QString::fromLatin1(fallback) : value);
}

PreparedRequest checkGet(const QUrl &url, const QByteArray &header, const QByteArray &value)
{
    PreparedRequest request;
    request.method = "GET";
    request.url = url;
    request.setHeader(header, value);
    request.timeout = 5s;
    return request;
}

QByteArray bearer(const QString &key)
{
    return "Bearer " + key.toUtf8();
}

QJsonObject jsonObject(const QString &text)
{
    // Text that is not a JSON object gives an empty object, so later lookups find undefined values
    // and need no check of their own.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

CloudClient CloudClient::gemini()
{
    const QUrl base = baseFromEnvironment("VARNELO_GEMINI_BASE_URL", geminiBaseURL);
    CloudClient client;
    client.name = QStringLiteral("Gemini");
    client.chatURL = appendingPath(base, QStringLiteral("openai/chat/completions"));
    client.key = Config::geminiKey();
    client.model = Config::geminiModel();
    // The check asks for the chosen model itself, so an unknown model name fails it just as a
    // refused key does. This endpoint takes the key in its own header, while the chat address
    // takes it as a bearer token.
    client.checkRequest = checkGet(appendingPath(base, QStringLiteral("models/") + client.model), "x-goog-api-key",
                                   client.key.toUtf8());
    return client;
}

CloudClient CloudClient::grok()
{
    const QUrl base = baseFromEnvironment("VARNELO_XAI_BASE_URL", xaiBaseURL);
    CloudClient client;
    client.name = QStringLiteral("Grok");
    client.chatURL = appendingPath(base, QStringLiteral("chat/completions"));
    client.key = Config::grokKey();
    client.model = Config::grokModel();
    client.checkRequest = checkGet(appendingPath(base, QStringLiteral("models")), "Authorization", bearer(client.key));
    return client;
}

CloudClient CloudClient::account()
{
    QUrl base(Config::accountURL() + QLatin1Char('/'), QUrl::StrictMode);
    // An empty setting has become "/" by now, which QUrl accepts as a relative address; the scheme
    // and host tests are what send it to the placeholder.
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        base = QUrl(QString::fromLatin1(placeholderAccountBaseURL));
    CloudClient client;
    client.name = QString::fromLatin1(accountName);
    client.chatURL = appendingPath(base, QStringLiteral("v1/chat/completions"));
    client.key = Config::accountToken();
    client.model = QStringLiteral("morvanta");
    client.checkRequest = checkGet(appendingPath(base, QStringLiteral("api/v1/me")), "Authorization", bearer(client.key));
    return client;
}

PreparedRequest CloudClient::streamRequest(const ChatMessages &messages, const QString &kind) const
{
    PreparedRequest request;
    request.method = "POST";
    request.url = chatURL;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", bearer(key));
    request.timeout = isAccount() ? 240s : 60s;
    if (isAccount())
        request.setHeader("X-Morvanta-Kind", kind.toUtf8());
    QJsonArray array;
    for (const ChatMessage &message : messages)
        array.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    // QJsonObject keeps its keys sorted, so the body is written as messages, model, stream,
    // temperature, whatever the order here.
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("stream"), true},
        {QStringLiteral("temperature"), 0.3},
        {QStringLiteral("messages"), array},
    };
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

StreamJob *CloudClient::stream(const ChatMessages &messages, const QString &kind, QObject *parent) const
{
    // Returns a job even without a key, so callers receive this failure the same way as one from
    // the network.
    if (key.isEmpty())
        return StreamJob::failing(isAccount() ? CloudError::signedOut() : CloudError::noKey(name), parent);
    // The job outlives this client, which may be a temporary as in Backends::generate(), so the
    // rules hold copies and must not capture this.
    const QString clientName = name;
    StreamJob::Rules rules{
        .sendFailure = [clientName](const NetworkError &error) -> BackendError {
            switch (error.kind()) {
            case NetworkError::Kind::notConnected:
            case NetworkError::Kind::cannotFindHost:
            case NetworkError::Kind::cannotConnect:
            case NetworkError::Kind::connectionLost:
            case NetworkError::Kind::timedOut:
                // These five kinds mean the service was not reached or went silent, and the user
                // reads one offline sentence for them; other transport errors keep their own text.
                return CloudError::offline(clientName);
            default:
                return error;
            }
        },
        .statusFailure = [client = *this](int status, const QString &body) { return client.statusFailure(status, body); },
        .streamError = [name = name](const QString &message) -> BackendError {
            // An error event may come without a message; the user then gets a general sentence
            // that names the backend.
            return CloudError::server(message.isEmpty()
                                          ? name + QStringLiteral(" stopped with an error before the answer was complete. "
                                                                  "Try again.")
                                          : message);
        },
    };
    return new StreamJob(streamRequest(messages, kind), std::make_unique<SseReader>(), std::move(rules), parent);
}

ConnectionCheck *CloudClient::checkConnection(QObject *parent) const
{
    if (key.isEmpty())
        return ConnectionCheck::answering(false, parent);
    return new ConnectionCheck(checkRequest, parent);
}

namespace {

// A message the website sent that has something to show: an empty or blank
// one would leave the user with no sentence at all.
bool isSentence(const QJsonValue &message)
{
    return message.isString() && !message.toString().trimmed().isEmpty();
}

} // namespace

// Account errors are read from the "error" object in the JSON body, so the server can word them
// itself. For the other backends the status decides, with a search in the body where one status
// has two meanings: a 403 whose body contains "credits" becomes noCredit, and a 403 without it
// becomes badKey.
BackendError CloudClient::statusFailure(int status, const QString &body) const
{
    if (isAccount()) {
        // Tested before the body is parsed, so a 401 means signed out whatever message came with
        // it.
        if (status == 401)
            return CloudError::signedOut();
        const QJsonObject error = jsonObject(body).value(QLatin1String("error")).toObject();
        // Status and code must both match; a 402 with another code is treated below like any other
        // account error.
        if (status == 402 && error.value(QLatin1String("code")).toString() == QLatin1String("no_plan")) {
            const QJsonValue message = error.value(QLatin1String("message"));
            const QJsonValue buyURL = error.value(QLatin1String("buy_url"));
            // Only a web page becomes the "Buy a plan" button: a file or a
            // custom scheme would start some other program on a click.
            std::optional<QUrl> address;
            if (buyURL.isString()) {
                // StrictMode makes a malformed address invalid instead of repairing it. The plan
                // error is still reported then, only without an address.
                const QUrl parsed(buyURL.toString(), QUrl::StrictMode);
                if (WebAddress::isWebPage(parsed))
                    address = parsed;
            }
            return CloudError::needsPlan(
                isSentence(message) ? message.toString() : QStringLiteral("Buy a plan to keep using Varnelo."), address);
        }
        const QJsonValue message = error.value(QLatin1String("message"));
        // A missing, blank or non-string message falls through to a sentence with the status, such
        // as "Varnelo error 503. Try again."
        if (isSentence(message))
            return CloudError::server(message.toString());
        return CloudError::server(QStringLiteral("Varnelo error ") + QString::number(status) + QStringLiteral(". Try again."));
    }
    switch (status) {
    case 400:
        // The search is case-sensitive: a 400 body with "API key" means a bad key, while one with
        // "api key" is shown as a plain HTTP error.
        return body.contains(QLatin1String("API key")) ? CloudError::badKey(name) : CloudError::http(name, 400, body);
    case 401:
        return CloudError::badKey(name);
    case 403:
        return body.contains(QLatin1String("credits")) ? CloudError::noCredit(name) : CloudError::badKey(name);
    case 429:
        return CloudError::rateLimited(name);
    default:
        return CloudError::http(name, status, body);
    }
}
