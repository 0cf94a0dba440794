// A scripted stand-in for an Ollama server and an OpenAI-compatible API on
// 127.0.0.1, for trying Varnelo by hand and for end-to-end tests. It streams
// the given reply word by word and stops by itself after its lifetime.
//
//   varnelo-test-server --ollama-port 11434 --reply "Hello there." --lifetime 120
//   varnelo-test-server --openai-port 0 --reply "Hi" --piece-delay-ms 50
//   varnelo-test-server --ollama-port 0 --reply "Hi" --repeat 1000 --piece-delay-ms 0
//   varnelo-test-server --ollama-port 0 --moved-from /old --moved-status 302
//   varnelo-test-server --openai-port 0 --key test-key --log-requests
#include "StreamBodies.h"
#include "TestHttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The command line's settings in the form the answers need. main fills one Script before any
// server starts, and each server's handler keeps its own copy, which the functions below only
// read.
struct Script
{
    QString reply;
    // The reply's bodies, built once (a long reply is expensive to encode).
    QByteArray sseBody;
    QByteArray ndjsonBody;
    // One piece (one HTTP chunk) per line, as real servers send a stream,
    // with this pause between pieces; without it the whole stream is one chunk.
    bool piecePerLine = false;
    // Has an effect only when `piecePerLine` is set.
    int pieceDelayMs = 0;
    // Any value but 200 makes chat requests answer with `errorBody` instead of the reply; the
    // other endpoints ignore it.
    int status = 200;
    QByteArray errorBody;
    QStringList models;
    // Paths below this prefix answer with a redirect to the path without it.
    QByteArray movedFrom;
    int movedStatus = 301;
    // When set, OpenAI-compatible requests must carry this key (as a bearer
    // token or in x-goog-api-key, the way Gemini takes it).
    QByteArray key;
    // Print "METHOD PATH accepted|refused" for every request answered.
    bool logRequests = false;
    // When set, each chat request's body is appended to this file, one line
    // each (what reached the model).
    QString bodyLog;
};

// Appends the request's body as one line. The body is parsed and written again in compact form, so
// line breaks in the original layout do not split the entry; a body that is not a JSON object is
// logged as "{}". When the file cannot be opened, the request is still answered.
void logBody(const RecordedRequest &request, const Script &script)
{
    if (script.bodyLog.isEmpty())
        return;
    QFile file(script.bodyLog);
    if (file.open(QIODevice::Append))
        file.write(QJsonDocument(request.json()).toJson(QJsonDocument::Compact) + '\n');
}

// The server moved: "/old/api/chat" answers with a redirect to "/api/chat".
std::optional<ScriptedResponse> moved(const RecordedRequest &request, const Script &script)
{
    // The added slash makes the prefix end at a whole path segment: with "/old", "/old/api/chat"
    // is redirected but "/older/api/chat" is not.
    if (script.movedFrom.isEmpty() || !request.path.startsWith(script.movedFrom + '/'))
        return std::nullopt;
    ScriptedResponse response = ScriptedResponse::body(script.movedStatus, "Moved", "text/plain");
    // Cutting off only the prefix keeps the slash after it: "/old/api/chat" less the 4 characters
    // of "/old" is "/api/chat". Without a host in it, the location leads back to this same server.
    QByteArray location = request.path.mid(script.movedFrom.size());
    // The recorded path has no query, so it is put back here or the redirected request would lose
    // it.
    if (!request.query.isEmpty())
        location += '?' + request.query;
    response.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return response;
}

// Turns a prebuilt body into a response, either as one piece without a pause or as one piece per
// line with the script's pause. The bytes sent are the same both ways.
ScriptedResponse streamed(const QByteArray &body, const Script &script, const QByteArray &contentType)
{
    if (!script.piecePerLine)
        return ScriptedResponse::stream({body}, 0, contentType);
    // One piece per line so the pauses fall between text pieces.
    QList<QByteArray> lines;
    QList<QByteArray> split = body.split('\n');
    // "a\nb\n" splits into "a", "b" and an empty last part; keeping that part would add a line
    // feed the body does not have.
    split.removeLast(); // the body ends with a line feed
    // The line feed that split() removed is put back. The blank line closing a server-sent event
    // thus becomes a piece of its own, with its own pause.
    for (const QByteArray &line : split)
        lines.append(line + '\n');
    return ScriptedResponse::stream(lines, script.pieceDelayMs, contentType);
}

// Answers as Ollama does. Endpoints are matched by the end of the path, so they also work below a
// prefix. The key and the request log play no part here.
ScriptedResponse ollama(const RecordedRequest &request, const Script &script)
{
    if (auto redirect = moved(request, script))
        return *redirect;
    if (request.method == "GET" && request.path.endsWith("/api/version"))
        return ScriptedResponse::body(200, "{\"version\":\"0.0.0-test\"}");
    if (request.method == "GET" && request.path.endsWith("/api/tags")) {
        QJsonArray models;
        for (const QString &name : script.models)
            models.append(QJsonObject{{QStringLiteral("name"), name}});
        return ScriptedResponse::body(200, QJsonDocument(QJsonObject{{QStringLiteral("models"), models}}).toJson());
    }
    if (request.method == "POST" && request.path.endsWith("/api/chat")) {
        logBody(request, script);
        // Comes before the look at "stream", so an error status applies to streamed and unstreamed
        // chats alike.
        if (script.status != 200)
            return ScriptedResponse::body(script.status, script.errorBody);
        // A request without "stream" counts as a streaming one; only an explicit false gets this
        // single, empty, finished message.
        if (!request.json().value(QLatin1String("stream")).toBool(true))
            return ScriptedResponse::body(200, "{\"message\":{\"role\":\"assistant\",\"content\":\"\"},\"done\":true}");
        return streamed(script.ndjsonBody, script, "application/x-ndjson");
    }
    return ScriptedResponse::body(404, "404 page not found", "text/plain");
}

// Either header will do, but its whole value must match exactly: for the key "test-key", "Bearer
// test-key" in Authorization or plain "test-key" in x-goog-api-key.
bool carriesKey(const RecordedRequest &request, const QByteArray &key)
{
    return request.header("Authorization") == "Bearer " + key || request.header("x-goog-api-key") == key;
}

// Answers as an OpenAI-compatible API does. The order matters: a redirect goes out before the key
// is looked at and before anything is printed, and the key is checked before any endpoint.
ScriptedResponse openAI(const RecordedRequest &request, const Script &script)
{
    if (auto redirect = moved(request, script))
        return *redirect;
    const bool accepted = script.key.isEmpty() || carriesKey(request, script.key);
    if (script.logRequests) {
        std::printf("%s %s %s\n", request.method.constData(), request.path.constData(),
                    accepted ? "accepted" : "refused");
        // Output to a pipe or file is buffered, so without the flush a script reading along would
        // see the line late.
        std::fflush(stdout);
    }
    // Refused requests end here, so the body log holds only chats that carried the key.
    if (!accepted)
        return ScriptedResponse::body(401, "{\"error\":{\"message\":\"API key not valid.\"}}");
    if (request.method == "POST" && request.path.endsWith("/chat/completions")) {
        logBody(request, script);
        if (script.status != 200)
            return ScriptedResponse::body(script.status, script.errorBody);
        return streamed(script.sseBody, script, "text/event-stream");
    }
    // Any GET succeeds once the key has passed, which lets a client check its key without starting
    // a chat.
    if (request.method == "GET")
        return ScriptedResponse::body(200, "{}");
    return ScriptedResponse::body(404, "{\"error\":{\"message\":\"Not found.\"}}");
}

// Starts one server that hands every request to `handler`, as no routes or queued responses are
// set. The caller owns the result and must keep it alive while it serves; null means the port
// could not be opened.
std::unique_ptr<TestHttpServer> start(const char *label, quint16 port, std::chrono::milliseconds lifetime,
                                      TestHttpServer::Handler handler)
{
    auto server = std::make_unique<TestHttpServer>(lifetime);
    server->setFallback(std::move(handler));
    if (!server->listen(port)) {
        std::fprintf(stderr, "Could not listen on 127.0.0.1:%u.\n", unsigned(port));
        return nullptr;
    }
    // Prints the port really in use, since a requested port of 0 lets the system choose. The flush
    // lets a script waiting on this line read the address at once.
    std::printf("%s http://127.0.0.1:%u/\n", label, unsigned(server->port()));
    std::fflush(stdout);
    return server;
}

} // namespace

// Exits with 2 when no port option is given and 1 when a server cannot listen; otherwise it runs
// until the lifetime is over.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scripted Ollama / OpenAI-compatible server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption ollamaPort(QStringLiteral("ollama-port"), QStringLiteral("Serve the Ollama API on this port (0: any)."), QStringLiteral("port"));
    const QCommandLineOption openAIPort(QStringLiteral("openai-port"), QStringLiteral("Serve chat completions on this port (0: any)."), QStringLiteral("port"));
    const QCommandLineOption reply(QStringLiteral("reply"), QStringLiteral("The text every chat request streams."), QStringLiteral("text"), QStringLiteral("Hello from the test server."));
    const QCommandLineOption repeat(QStringLiteral("repeat"), QStringLiteral("Stream the reply this many times over (for throughput tests)."), QStringLiteral("count"), QStringLiteral("1"));
    const QCommandLineOption delay(QStringLiteral("piece-delay-ms"), QStringLiteral("Stream one piece per line with this pause between them (0: none); without it, the stream is one piece."), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("Answer chat requests with this status instead."), QStringLiteral("code"), QStringLiteral("200"));
    const QCommandLineOption errorBody(QStringLiteral("error-body"), QStringLiteral("Body sent with --status."), QStringLiteral("text"), QString());
    const QCommandLineOption models(QStringLiteral("models"), QStringLiteral("Comma-separated installed models."), QStringLiteral("names"), QStringLiteral("gemma3:12b"));
    const QCommandLineOption lifetime(QStringLiteral("lifetime"), QStringLiteral("Seconds before the server stops by itself."), QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption movedFrom(QStringLiteral("moved-from"), QStringLiteral("Answer paths below this prefix with a redirect to the path without it."), QStringLiteral("prefix"));
    const QCommandLineOption movedStatus(QStringLiteral("moved-status"), QStringLiteral("The status of those redirects (301, 302, 307, 308)."), QStringLiteral("code"), QStringLiteral("301"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Refuse chat completions and checks without this API key."), QStringLiteral("key"));
    const QCommandLineOption logRequests(QStringLiteral("log-requests"), QStringLiteral("Print a line for every chat completion or check answered."));
    const QCommandLineOption logBodies(QStringLiteral("log-bodies"), QStringLiteral("Append each chat request's JSON body to this file, a line each."), QStringLiteral("file"));
    parser.addOptions({ollamaPort, openAIPort, reply, repeat, delay, status, errorBody, models, lifetime, movedFrom,
                       movedStatus, key, logRequests, logBodies});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    Script script;
    script.reply = parser.value(reply);
    // Text that is not a number converts to 0 and is raised to 1, so the reply is there at least
    // once. Copies are joined without a space: "Hi" three times is "HiHiHi".
    script.reply = script.reply.repeated(qBound(1, parser.value(repeat).toInt(), 1'000'000));
    const QStringList pieces = StreamBodies::words(script.reply);
    script.sseBody = StreamBodies::sseReply(pieces);
    script.ndjsonBody = StreamBodies::ndjsonReply(pieces);
    // Asks whether the option was given, not for its value: "--piece-delay-ms 0" sends a piece per
    // line without pauses, while leaving it out sends one chunk, though the delay is 0 in both
    // cases.
    script.piecePerLine = parser.isSet(delay);
    script.pieceDelayMs = parser.value(delay).toInt();
    script.status = parser.value(status).toInt();
    script.errorBody = parser.value(errorBody).toUtf8();
    script.models = parser.value(models).split(QLatin1Char(','), Qt::SkipEmptyParts);
    script.movedFrom = parser.value(movedFrom).toUtf8();
    // moved() adds the slash itself, so "/old/" must become "/old" to match. A bare "/" ends up
    // empty, which turns redirects off.
    while (script.movedFrom.endsWith('/'))
        script.movedFrom.chop(1);
    script.movedStatus = parser.value(movedStatus).toInt();
    script.key = parser.value(key).toUtf8();
    script.logRequests = parser.isSet(logRequests);
    script.bodyLog = parser.value(logBodies);
    // Keeps the lifetime between one second and one hour; text that is not a number gives one
    // second.
    const auto life = std::chrono::seconds(qBound(1, parser.value(lifetime).toInt(), 3600));

    if (!parser.isSet(ollamaPort) && !parser.isSet(openAIPort)) {
        std::fprintf(stderr, "Give --ollama-port and/or --openai-port.\n");
        return 2;
    }
    // Declared here so that both servers outlive the event loop below and are destroyed before
    // `app`.
    std::unique_ptr<TestHttpServer> ollamaServer;
    std::unique_ptr<TestHttpServer> openAIServer;
    if (parser.isSet(ollamaPort)) {
        // The handler captures the script by value, so it must be complete by now; later changes
        // would not reach the server.
        ollamaServer = start("ollama", quint16(parser.value(ollamaPort).toUInt()), life,
                             [script](const RecordedRequest &request) { return ollama(request, script); });
        if (!ollamaServer)
            return 1;
    }
    if (parser.isSet(openAIPort)) {
        openAIServer = start("openai", quint16(parser.value(openAIPort).toUInt()), life,
                             [script](const RecordedRequest &request) { return openAI(request, script); });
        if (!openAIServer)
            return 1;
    }
    // Each server stops after the same time, but that alone would not end the event loop; this
    // timer ends the process.
    QTimer::singleShot(life, &app, &QCoreApplication::quit);
    return app.exec();
}
