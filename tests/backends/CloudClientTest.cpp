#include "Backends.h"
#include "CloudClient.h"
#include "Config.h"
#include "HostileText.h"
#include "LoopbackFixture.h"
#include "StreamBodies.h"
#include "StreamRecorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using namespace std::chrono_literals;
namespace Key = Config::Key;

namespace {

const ChatMessages messages{{QStringLiteral("system"), QStringLiteral("Be brief.")},
                            {QStringLiteral("user"), QStringLiteral("ami kal ashbo na")}};

struct ClientCase
{
    const char *name;
    std::function<CloudClient()> make;
    QByteArray chatPath;
    QByteArray model;
};

const ClientCase clients[] = {
    {"Gemini", &CloudClient::gemini, "/v1beta/openai/chat/completions", "gemini-3.5-flash-lite"},
    {"Grok", &CloudClient::grok, "/v1/chat/completions", "grok-4-fast-non-reasoning"},
    {"Varnelo", &CloudClient::account, "/svc/v1/chat/completions", "morvanta"},
};

} // namespace

class CloudClientTest : public LoopbackFixture
{
protected:
    void SetUp() override
    {
        LoopbackFixture::SetUp();
        settings.store().setString(Key::geminiKey, QStringLiteral("gemini-secret-key-0001"));
        settings.store().setString(Key::grokKey, QStringLiteral("grok-secret-key-0002"));
        settings.store().setString(Key::accountToken, QStringLiteral("account-token-0003"));
    }

    // Runs one streamed request against whatever the server was told to answer.
    std::unique_ptr<StreamRecorder> run(const CloudClient &client, int timeoutMs = 5000)
    {
        auto *job = client.stream(messages, QStringLiteral("rewrite"), &owner);
        auto recorder = std::make_unique<StreamRecorder>(job);
        EXPECT_TRUE(recorder->wait(timeoutMs));
        return recorder;
    }

    QObject owner;
};

TEST_F(CloudClientTest, SendsTheExactRequestOfEachClient)
{
    for (const auto &c : clients) {
        server.enqueue(ScriptedResponse::stream({StreamBodies::sseReply({QStringLiteral("ok")})}));
        const auto recorder = run(c.make());
        EXPECT_EQ(recorder->text(), QStringLiteral("ok")) << c.name;

        const RecordedRequest &request = server.requests().last();
        EXPECT_EQ(request.method, "POST") << c.name;
        EXPECT_EQ(request.path, c.chatPath) << c.name;
        EXPECT_EQ(request.header("Content-Type"), "application/json") << c.name;
        const QByteArray key = c.name == QByteArray("Gemini")  ? "gemini-secret-key-0001"
                               : c.name == QByteArray("Grok") ? "grok-secret-key-0002"
                                                                : "account-token-0003";
        EXPECT_EQ(request.header("Authorization"), "Bearer " + key) << c.name;
        EXPECT_EQ(request.hasHeader("X-Morvanta-Kind"), c.name == QByteArray("Varnelo")) << c.name;
        if (c.name == QByteArray("Varnelo")) {
            EXPECT_EQ(request.header("X-Morvanta-Kind"), "rewrite");
        }

        const QJsonObject body = request.json();
        EXPECT_EQ(body.keys(), (QStringList{"messages", "model", "stream", "temperature"})) << c.name;
        EXPECT_EQ(body.value("model").toString().toUtf8(), c.model) << c.name;
        EXPECT_EQ(body.value("stream"), QJsonValue(true)) << c.name;
        EXPECT_DOUBLE_EQ(body.value("temperature").toDouble(), 0.3) << c.name;
        const QJsonArray sent = body.value("messages").toArray();
        ASSERT_EQ(sent.size(), 2) << c.name;
        EXPECT_EQ(sent.at(1).toObject(), (QJsonObject{{"role", "user"}, {"content", "ami kal ashbo na"}})) << c.name;
    }
}

TEST_F(CloudClientTest, TimeoutsAndCheckRequests)
{
    EXPECT_EQ(CloudClient::gemini().streamRequest(messages, "rewrite").timeout, 60s);
    EXPECT_EQ(CloudClient::grok().streamRequest(messages, "rewrite").timeout, 60s);
    EXPECT_EQ(CloudClient::account().streamRequest(messages, "rewrite").timeout, 240s);

    const CloudClient gemini = CloudClient::gemini();
    EXPECT_EQ(gemini.checkRequest.url, server.url("/v1beta/models/gemini-3.5-flash-lite"));
    EXPECT_EQ(gemini.checkRequest.header("x-goog-api-key"), "gemini-secret-key-0001");
    EXPECT_EQ(gemini.checkRequest.timeout, 5s);
    EXPECT_EQ(CloudClient::grok().checkRequest.url, server.url("/v1/models"));
    EXPECT_EQ(CloudClient::account().checkRequest.url, server.url("/svc/api/v1/me"));
    EXPECT_EQ(CloudClient::account().checkRequest.header("Authorization"), "Bearer account-token-0003");
}

TEST_F(CloudClientTest, DefaultAndPlaceholderAddresses)
{
    qunsetenv("VARNELO_GEMINI_BASE_URL");
    qunsetenv("VARNELO_XAI_BASE_URL");
    EXPECT_EQ(CloudClient::gemini().chatURL.toString(),
              "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions");
    EXPECT_EQ(CloudClient::grok().chatURL.toString(), "https://api.x.ai/v1/chat/completions");

    settings.store().setString(Key::accountURL, QStringLiteral("not an address"));
    EXPECT_TRUE(CloudClient::account().chatURL.host().endsWith(".invalid"));
    settings.store().remove(Key::accountURL);
    EXPECT_TRUE(CloudClient::account().chatURL.host().endsWith(".invalid"));
}

TEST_F(CloudClientTest, StatusRules)
{
    const struct {
        const char *client;
        int status;
        QByteArray body;
        CloudError expected;
    } cases[] = {
        {"Gemini", 400, "{\"error\":{\"message\":\"API key not valid. Please pass a valid API key.\"}}", CloudError::badKey("Gemini")},
        {"Gemini", 400, "{\"error\":{\"message\":\"bad model\"}}", CloudError::http("Gemini", 400, "{\"error\":{\"message\":\"bad model\"}}")},
        {"Gemini", 401, "nope", CloudError::badKey("Gemini")},
        {"Grok", 403, "{\"error\":\"Your team has no credits\"}", CloudError::noCredit("Grok")},
        {"Grok", 403, "{\"error\":\"forbidden\"}", CloudError::badKey("Grok")},
        {"Grok", 429, "slow down", CloudError::rateLimited("Grok")},
        {"Grok", 500, "<html>oops</html>", CloudError::http("Grok", 500, "<html>oops</html>")},
        {"Varnelo", 401, "{}", CloudError::signedOut()},
        {"Varnelo", 402, "{\"error\":{\"code\":\"no_plan\",\"message\":\"Your trial ended.\",\"buy_url\":\"https://shop.example/buy\"}}",
         CloudError::needsPlan("Your trial ended.", QUrl("https://shop.example/buy"))},
        {"Varnelo", 402, "{\"error\":{\"code\":\"no_plan\"}}", CloudError::needsPlan("Buy a plan to keep using Varnelo.", std::nullopt)},
        {"Varnelo", 402, "{\"error\":{\"code\":\"card_declined\",\"message\":\"Card declined.\"}}", CloudError::server("Card declined.")},
        {"Varnelo", 429, "{\"error\":{\"message\":\"Five-hour limit reached.\"}}", CloudError::server("Five-hour limit reached.")},
        {"Varnelo", 500, "Bad Gateway", CloudError::server("Varnelo error 500. Try again.")},
        // An empty or blank message leaves the user a sentence all the same.
        {"Varnelo", 400, "{\"error\":{\"code\":400,\"message\":\"\"}}", CloudError::server("Varnelo error 400. Try again.")},
        {"Varnelo", 429, "{\"error\":{\"message\":\" \\n \"}}", CloudError::server("Varnelo error 429. Try again.")},
        {"Varnelo", 402, "{\"error\":{\"code\":\"no_plan\",\"message\":\"\"}}", CloudError::needsPlan("Buy a plan to keep using Varnelo.", std::nullopt)},
        {"Varnelo", 402, "{\"error\":{\"code\":\"no_plan\",\"buy_url\":\"http://shop.example/buy\"}}", CloudError::needsPlan("Buy a plan to keep using Varnelo.", QUrl("http://shop.example/buy"))},
    };
    for (const auto &c : cases) {
        server.enqueue(ScriptedResponse::body(c.status, c.body));
        const CloudClient client = c.client == QByteArray("Gemini") ? CloudClient::gemini()
                                   : c.client == QByteArray("Grok") ? CloudClient::grok()
                                                                    : CloudClient::account();
        const auto recorder = run(client);
        ASSERT_TRUE(recorder->error) << c.client << " " << c.status;
        ASSERT_TRUE(recorder->error->cloud()) << c.client << " " << c.status;
        EXPECT_EQ(*recorder->error->cloud(), c.expected) << c.client << " " << c.status << " " << c.body.constData();
        EXPECT_EQ(recorder->finishedCount, 0);
    }

    // A purchase link that is not a web page is no link at all: a click on
    // it would hand a file or a custom scheme to another program.
    for (const QString &address : HostileText::oddSchemes) {
        const QJsonObject error{{QStringLiteral("code"), QStringLiteral("no_plan")}, {QStringLiteral("buy_url"), address}};
        server.enqueue(ScriptedResponse::body(402, QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson()));
        const auto recorder = run(CloudClient::account());
        ASSERT_TRUE(recorder->error && recorder->error->cloud()) << address.toStdString();
        EXPECT_EQ(*recorder->error->cloud(), CloudError::needsPlan("Buy a plan to keep using Varnelo.", std::nullopt))
            << address.toStdString();
    }
}

TEST_F(CloudClientTest, AMultiLineErrorBodyIsJoinedWithoutLineBreaks)
{
    auto response = ScriptedResponse::stream({"line one\r\n", "line two\nline", " three"}, 10, "text/plain");
    response.status = 500;
    server.enqueue(response);
    const auto recorder = run(CloudClient::grok());
    ASSERT_TRUE(recorder->error && recorder->error->cloud());
    EXPECT_EQ(*recorder->error->cloud(), CloudError::http("Grok", 500, "line oneline twoline three"));

    // An error page of one enormous line is still the server's error, not a
    // reading failure; only its beginning is kept.
    server.enqueue(ScriptedResponse::body(502, QByteArray(3 * 1024 * 1024, 'x'), "text/html"));
    const auto huge = run(CloudClient::grok());
    ASSERT_TRUE(huge->error && huge->error->cloud()) << huge->error->description().toStdString();
    EXPECT_EQ(huge->error->description(), QStringLiteral("Grok error 502: ") + QString(200, QLatin1Char('x')));
}

TEST_F(CloudClientTest, StreamsPiecesThatArriveCutAnywhere)
{
    // Cut inside "data:", inside a two- and a four-byte UTF-8 sequence and
    // inside a JSON string; a role-only chunk; empty content; "[DONE]" with
    // spaces; a line after it that is never read.
    const QByteArray body = "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n"
                            "data: {\"choices\":[{\"delta\":{\"content\":\"caf\xC3\xA9 \"}}]}\n\n"
                            "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n\n"
                            "data: {\"choices\":[{\"delta\":{\"content\":\"\xF0\x9F\x91\x8D done\"}}]}\n\n"
                            "data:  [DONE] \n\n"
                            "data: {\"choices\":[{\"delta\":{\"content\":\"never\"}}]}\n\n";
    const QList<qsizetype> cuts{3, body.indexOf("caf") + 4, body.indexOf("\xF0") + 2, body.indexOf(" done") + 3,
                                body.indexOf("[DO") + 2};
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        pieces.append(body.mid(from, cut - from));
        from = cut;
    }
    pieces.append(body.mid(from));
    server.enqueue(ScriptedResponse::stream(pieces, 15));

    const auto recorder = run(CloudClient::gemini());
    EXPECT_EQ(recorder->pieces, (QStringList{QString::fromUtf8("caf\xC3\xA9 "), QString(), QString::fromUtf8("\xF0\x9F\x91\x8D done")}));
    EXPECT_EQ(recorder->finishedCount, 1);
    EXPECT_EQ(recorder->failedCount, 0);
}

TEST_F(CloudClientTest, AnErrorEventInTheStreamFailsTheRequest)
{
    server.enqueue(ScriptedResponse::stream(
        {StreamBodies::sseChunk("Partial "),
         "data: {\"error\": {\"message\": \"The server had an error while processing your request. Sorry about that!\", "
         "\"type\": \"server_error\"}}\n\n"},
        10));
    const auto recorder = run(CloudClient::grok());
    EXPECT_EQ(recorder->pieces, QStringList{"Partial "});
    ASSERT_TRUE(recorder->error && recorder->error->cloud());
    EXPECT_EQ(*recorder->error->cloud(),
              CloudError::server("The server had an error while processing your request. Sorry about that!"));
    EXPECT_EQ(recorder->finishedCount, 0);

    // An error that gives no reason still fails, with a sentence of our own.
    server.enqueue(ScriptedResponse::stream({StreamBodies::sseChunk("Partial "), "data: {\"error\": {\"code\": 500}}\n\n"}, 10));
    const auto silent = run(CloudClient::grok());
    ASSERT_TRUE(silent->error && silent->error->cloud());
    EXPECT_EQ(silent->error->description(),
              QStringLiteral("Grok stopped with an error before the answer was complete. Try again."));
    EXPECT_EQ(silent->finishedCount, 0);
}

TEST_F(CloudClientTest, ABodyCutOffAfterTheHeadIsPassedOnUnchanged)
{
    auto response = ScriptedResponse::stream({StreamBodies::sseChunk("Hello "), "data: {\"choi"}, 10);
    response.closeMidBody = true;
    server.enqueue(response);
    const auto recorder = run(CloudClient::gemini());
    EXPECT_EQ(recorder->pieces, QStringList{"Hello "});
    ASSERT_TRUE(recorder->error && recorder->error->network()) << recorder->error->description().toStdString();
    EXPECT_EQ(recorder->error->network()->kind(), NetworkError::Kind::connectionLost);
}

TEST_F(CloudClientTest, ALineOverOneMebibyteFailsTheRequest)
{
    server.enqueue(ScriptedResponse::stream({StreamBodies::sseChunk("a"), "data: " + QByteArray(1100 * 1024, 'x')}));
    const auto recorder = run(CloudClient::gemini());
    EXPECT_EQ(recorder->pieces, QStringList{"a"});
    ASSERT_TRUE(recorder->error && recorder->error->network());
    EXPECT_EQ(recorder->error->network()->kind(), NetworkError::Kind::lineTooLong);
}

TEST_F(CloudClientTest, CancellingInTheMiddleAbortsAndReportsNothing)
{
    server.enqueue(ScriptedResponse::stream(
        {StreamBodies::sseChunk("first "), StreamBodies::sseChunk("second "), "data: [DONE]\n\n"}, 300));
    auto *job = CloudClient::grok().stream(messages, "rewrite", &owner);
    StreamRecorder recorder(job);
    QObject::connect(job, &StreamJob::piece, job, [job] { job->cancel(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.pieces.isEmpty(); }, 5000));
    // Long enough for the rest of the stream to have arrived had it not been aborted.
    QTest::qWait(800);
    EXPECT_EQ(recorder.pieces, QStringList{"first "});
    EXPECT_EQ(recorder.finishedCount, 0);
    EXPECT_EQ(recorder.failedCount, 0);
}

TEST_F(CloudClientTest, WithoutCredentialsNothingIsSent)
{
    settings.store().remove(Key::geminiKey);
    settings.store().remove(Key::accountToken);
    const auto gemini = run(CloudClient::gemini());
    ASSERT_TRUE(gemini->error && gemini->error->cloud());
    EXPECT_EQ(*gemini->error->cloud(), CloudError::noKey("Gemini"));
    const auto account = run(CloudClient::account());
    ASSERT_TRUE(account->error && account->error->cloud());
    EXPECT_EQ(*account->error->cloud(), CloudError::signedOut());
    EXPECT_EQ(waitForCheck(CloudClient::gemini().checkConnection(&owner)), std::optional<bool>(false));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CloudClientTest, UnreachableServersAreOfflineWithTheirOwnName)
{
    const QByteArray closed = "http://127.0.0.1:" + QByteArray::number(closedPort());
    qputenv("VARNELO_GEMINI_BASE_URL", closed + "/v1beta/");
    qputenv("VARNELO_XAI_BASE_URL", closed + "/v1/");
    settings.store().setString(Key::accountURL, QString::fromLatin1(closed));
    for (const auto &c : clients) {
        const auto recorder = run(c.make());
        ASSERT_TRUE(recorder->error && recorder->error->cloud()) << c.name;
        EXPECT_EQ(*recorder->error->cloud(), CloudError::offline(c.name));
    }
}

TEST_F(CloudClientTest, NoAnswerBeforeTheTimeoutIsOffline)
{
    Timeouts::setScaleForTesting(0.005); // 60 s -> 300 ms
    server.enqueue(ScriptedResponse::silence());
    const auto recorder = run(CloudClient::grok());
    ASSERT_TRUE(recorder->error && recorder->error->cloud());
    EXPECT_EQ(*recorder->error->cloud(), CloudError::offline("Grok"));
}

TEST_F(CloudClientTest, ConnectionCheck)
{
    server.route("GET", "/v1beta/models/gemini-3.5-flash-lite", ScriptedResponse::body(200, "{}"));
    server.route("GET", "/v1/models", ScriptedResponse::body(401, "{}"));
    EXPECT_EQ(waitForCheck(CloudClient::gemini().checkConnection(&owner)), std::optional<bool>(true));
    EXPECT_EQ(server.requests().last().header("x-goog-api-key"), "gemini-secret-key-0001");
    EXPECT_EQ(waitForCheck(CloudClient::grok().checkConnection(&owner)), std::optional<bool>(false));
    EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer grok-secret-key-0002");

    // A server that never answers: false once the 5 seconds (here 5 s x 0.02) are over.
    Timeouts::setScaleForTesting(0.02);
    server.route("GET", "/svc/api/v1/me", ScriptedResponse::silence());
    EXPECT_EQ(waitForCheck(CloudClient::account().checkConnection(&owner)), std::optional<bool>(false));
}

TEST_F(CloudClientTest, BackendsRouteToTheCurrentProvider)
{
    const struct {
        const char *provider;
        QByteArray path;
    } cases[] = {
        {"gemini", "/v1beta/openai/chat/completions"},
        {"grok", "/v1/chat/completions"},
        {"account", "/svc/v1/chat/completions"},
        {"ollama", "/api/chat"},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::provider, QString::fromLatin1(c.provider));
        server.enqueue(ScriptedResponse::stream({c.path == "/api/chat" ? StreamBodies::ndjsonReply({"hi"})
                                                                       : StreamBodies::sseReply({"hi"})}));
        StreamRecorder recorder(Backends::generate(messages, "reply", &owner));
        ASSERT_TRUE(recorder.wait()) << c.provider;
        EXPECT_EQ(recorder.text(), QStringLiteral("hi")) << c.provider;
        EXPECT_EQ(server.requests().last().path, c.path) << c.provider;

        server.enqueue(ScriptedResponse::body(200, "{}"));
        EXPECT_EQ(waitForCheck(Backends::checkCurrent(&owner)), std::optional<bool>(true)) << c.provider;
    }
}

TEST_F(CloudClientTest, DescribedRequestMasksTheKey)
{
    settings.store().setString(Key::provider, QStringLiteral("grok"));
    const QString text = Backends::describeRequest(messages, "rewrite");
    EXPECT_TRUE(text.startsWith("POST " + server.url("/v1/chat/completions").toString())) << text.toStdString();
    EXPECT_FALSE(text.contains("grok-secret-key")) << text.toStdString();
    EXPECT_TRUE(text.contains("Authorization: Bearer ****0002")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"temperature\": 0.3")) << text.toStdString();
    EXPECT_TRUE(text.contains("ami kal ashbo na")) << text.toStdString();
}
