/*
 * Builds and starts the calls to the configured Ollama server. Each request is made by request(),
 * which returns nullopt when the server address is not usable, and the public calls turn that into
 * their own failure: a job that reports notRunning, a check that answers false, or no warm-up at
 * all. With a usable address, the prepared request goes to the class that carries it out.
 */
#include "OllamaClient.h"

#include "BackendError.h"
#include "Config.h"
#include "ConnectionCheck.h"
#include "HttpExchange.h"
#include "ModelListJob.h"
#include "NdjsonReader.h"
#include "StreamJob.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace OllamaClient {

namespace {

std::optional<QUrl> serverBase()
{
    // StrictMode rejects a malformed address instead of repairing it, so a typing slip counts as
    // having no server.
    const QUrl url(Config::serverURL(), QUrl::StrictMode);
    if (!WebAddress::isWebPage(url))
        return std::nullopt;
    return url;
}

QJsonArray messagesJson(const ChatMessages &messages)
{
    QJsonArray array;
    for (const ChatMessage &message : messages)
        array.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    return array;
}

QByteArray chatBody(const ChatMessages &messages, bool stream, const QJsonObject &options)
{
    QJsonObject body{
        {QStringLiteral("model"), Config::model()},
        {QStringLiteral("stream"), stream},
        {QStringLiteral("messages"), messagesJson(messages)},
        {QStringLiteral("options"), options},
    };
    // Asks the server to keep the model loaded for 15 minutes after the request. Other servers are
    // not sent this and follow their own setting.
    if (Config::isLocalServer())
        body.insert(QStringLiteral("keep_alive"), QStringLiteral("15m"));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<PreparedRequest> request(const QString &path, const QByteArray &method, std::chrono::milliseconds timeout)
{
    const auto base = serverBase();
    if (!base)
        return std::nullopt;
    PreparedRequest prepared;
    prepared.method = method;
    prepared.url = appendingPath(*base, path);
    prepared.timeout = timeout;
    return prepared;
}

std::optional<PreparedRequest> chatPost(const ChatMessages &messages, bool stream, const QJsonObject &options,
                                        std::chrono::milliseconds timeout)
{
    auto prepared = request(QStringLiteral("api/chat"), "POST", timeout);
    // Without a usable address the nullopt is passed on and no body is built.
    if (prepared) {
        prepared->setHeader("Content-Type", "application/json");
        prepared->body = chatBody(messages, stream, options);
    }
    return prepared;
}

} // namespace

std::optional<PreparedRequest> chatRequest(const ChatMessages &messages)
{
    // A local model may need tens of seconds to load.
    return chatPost(messages, true, {{QStringLiteral("temperature"), 0.3}}, 180s);
}

// Sends the messages with the same temperature as chatRequest() but asks for a single token in one
// piece: the server must load the model and read the prompt, yet generates almost nothing.
std::optional<PreparedRequest> warmUpRequest(const ChatMessages &messages)
{
    return chatPost(messages, false, {{QStringLiteral("temperature"), 0.3}, {QStringLiteral("num_predict"), 1}}, 60s);
}

std::optional<PreparedRequest> versionRequest()
{
    // Asking for the version needs no model to be loaded, so a short wait is enough.
    return request(QStringLiteral("api/version"), "GET", 3s);
}

std::optional<PreparedRequest> tagsRequest()
{
    return request(QStringLiteral("api/tags"), "GET", 60s);
}

BackendError sendFailure(const NetworkError &error)
{
    switch (error.kind()) {
    case NetworkError::Kind::cannotConnect:
    case NetworkError::Kind::cannotFindHost:
    case NetworkError::Kind::notConnected:
    case NetworkError::Kind::connectionLost:
        // These four kinds mean there was no working connection to the server. A timeout is passed
        // on unchanged, because a server busy loading a model is running all the same;
        // CloudClient::stream() does count it as offline.
        return OllamaError::notRunning();
    default:
        return error;
    }
}

StreamJob *stream(const ChatMessages &messages, QObject *parent)
{
    const auto prepared = chatRequest(messages);
    if (!prepared)
        return StreamJob::failing(OllamaError::notRunning(), parent);
    // The rules capture nothing, so they stay valid for as long as the job lives.
    StreamJob::Rules rules{
        .sendFailure = &OllamaClient::sendFailure,
        .statusFailure = [](int status, const QString &body) -> BackendError { return OllamaError::http(status, body); },
        .streamError = [](const QString &message) -> BackendError { return OllamaError::server(message); },
    };
    return new StreamJob(*prepared, std::make_unique<NdjsonReader>(), std::move(rules), parent);
}

void warmUp(const ChatMessages &messages)
{
    const auto prepared = warmUpRequest(messages);
    if (!prepared)
        return;
    // Fire and forget: the exchange deletes itself whatever happens, and the
    // application owns it meanwhile, so a program that ends first ends it too.
    auto *exchange = new HttpExchange(*prepared, QCoreApplication::instance());
    // The exchange is still emitting when this runs, so it must be deleted later from the event
    // loop, not on the spot.
    QObject::connect(exchange, &HttpExchange::completed, exchange, &QObject::deleteLater);
    QObject::connect(exchange, &HttpExchange::failed, exchange, &QObject::deleteLater);
}

ConnectionCheck *isRunning(QObject *parent)
{
    const auto prepared = versionRequest();
    if (!prepared)
        return ConnectionCheck::answering(false, parent);
    // A server that responds with a status other than 200 counts as not running.
    return new ConnectionCheck(*prepared, parent);
}

ModelListJob *installedModels(QObject *parent)
{
    const auto prepared = tagsRequest();
    if (!prepared)
        return ModelListJob::failing(OllamaError::notRunning(), parent);
    // Uses the same transport rule as stream(), so an unreachable server gives the same error in
    // both.
    return new ModelListJob(*prepared, &OllamaClient::sendFailure, parent);
}

} // namespace OllamaClient
