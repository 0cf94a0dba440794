#include "CloudClient.h"
#include "Config.h"
#include "LoopbackFixture.h"
#include "OllamaClient.h"
#include "Redirects.h"
#include "StreamBodies.h"
#include "StreamRecorder.h"

namespace Key = Config::Key;

namespace {

const ChatMessages messages{{QStringLiteral("system"), QStringLiteral("Be brief.")},
                            {QStringLiteral("user"), QStringLiteral("tumi kemon acho")}};

ScriptedResponse moved(int status, const QByteArray &location)
{
    ScriptedResponse response = ScriptedResponse::body(status, "moved", "text/plain");
    if (!location.isEmpty())
        response.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return response;
}

} // namespace

TEST(Redirects, WhichRedirectsAreFollowedAndHow)
{
    PreparedRequest post;
    post.method = "POST";
    post.url = QUrl(QStringLiteral("http://office.lan:11434/api/chat"));
    post.headers = {{"Content-Type", "application/json"}};
    post.body = "{\"model\":\"m\"}";
    PreparedRequest keyed = post;
    keyed.url = QUrl(QStringLiteral("https://api.example.com/v1/chat/completions"));
    keyed.headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer secret"));
    PreparedRequest googleKeyed = keyed;
    googleKeyed.headers = {{"x-goog-api-key", "secret"}};

    const struct {
        const char *name;
        const PreparedRequest &from;
        int status;
        QByteArray location;
        QString to;     // empty: not followed
        QByteArray method;
    } cases[] = {
        {"301 keeps the POST", post, 301, "https://office.lan/api/chat", "https://office.lan/api/chat", "POST"},
        {"302 keeps the POST", post, 302, "/new/api/chat", "http://office.lan:11434/new/api/chat", "POST"},
        {"307 keeps the POST", post, 307, "new/chat", "http://office.lan:11434/api/new/chat", "POST"},
        {"308 keeps the POST", post, 308, "http://other.lan/api/chat", "http://other.lan/api/chat", "POST"},
        {"303 fetches with GET", post, 303, "/done", "http://office.lan:11434/done", "GET"},
        {"a key stays on its host", keyed, 308, "/v2/chat/completions", "https://api.example.com/v2/chat/completions", "POST"},
        {"no Location", post, 302, "", "", ""},
        {"blank Location", post, 307, "  ", "", ""},
        {"not a redirect status", post, 300, "/elsewhere", "", ""},
        {"not modified", post, 304, "/elsewhere", "", ""},
        {"https never steps down to http", keyed, 301, "http://api.example.com/v1/chat/completions", "", ""},
        {"only web addresses", post, 302, "ftp://office.lan/api/chat", "", ""},
        {"no token to another host", keyed, 307, "https://collector.example.net/v1/chat", "", ""},
        {"no API key to another host", googleKeyed, 302, "https://collector.example.net/v1/chat", "", ""},
    };
    for (const auto &c : cases) {
        const std::optional<PreparedRequest> next = Redirects::follow(c.from, c.status, c.location);
        if (c.to.isEmpty()) {
            EXPECT_FALSE(next) << c.name;
            continue;
        }
        ASSERT_TRUE(next) << c.name;
        EXPECT_EQ(next->url.toString(), c.to) << c.name;
        EXPECT_EQ(next->method, c.method) << c.name;
        if (c.method == "GET") {
            EXPECT_TRUE(next->body.isEmpty()) << c.name;
            EXPECT_TRUE(next->header("Content-Type").isEmpty()) << c.name;
        } else {
            EXPECT_EQ(next->body, c.from.body) << c.name;
            EXPECT_EQ(next->headers, c.from.headers) << c.name;
        }
    }
}

// Every backend lives under "/old/", which answers with a redirect to the
// same path under "/new/", where the real API answers.
class RedirectTest : public LoopbackFixture
{
protected:
    void SetUp() override
    {
        LoopbackFixture::SetUp();
        qputenv("VARNELO_GEMINI_BASE_URL", server.url(QStringLiteral("/old/v1beta/")).toEncoded());
        qputenv("VARNELO_XAI_BASE_URL", server.url(QStringLiteral("/old/v1/")).toEncoded());
        settings.store().setString(Key::ollamaURL, server.url(QStringLiteral("/old")).toString());
        settings.store().setString(Key::geminiKey, QStringLiteral("gemini-secret-key-0001"));
        server.setFallback([this](const RecordedRequest &request) { return answer(request); });
    }

    ScriptedResponse answer(const RecordedRequest &request) const
    {
        if (request.path.startsWith("/old/"))
            return moved(status, withLocation ? "/new/" + request.path.mid(5) : QByteArray());
        if (request.method == "GET" && (request.path == "/new/api/version" || request.path.startsWith("/new/v1beta/models/")))
            return ScriptedResponse::body(200, "{}");
        if (request.method == "POST" && request.path == "/new/api/chat")
            return ScriptedResponse::stream({StreamBodies::ndjsonReply({"ready"})}, 0, "application/x-ndjson");
        if (request.method == "POST" && request.path == "/new/v1beta/openai/chat/completions")
            return ScriptedResponse::stream({StreamBodies::sseReply({"ready"})});
        return ScriptedResponse::body(405, "method not allowed", "text/plain");
    }

    // The requests the server saw since the last call.
    QList<RecordedRequest> takeRequests()
    {
        const QList<RecordedRequest> all = server.requests();
        const QList<RecordedRequest> fresh = all.mid(seen);
        seen = all.size();
        return fresh;
    }

    int status = 302;
    bool withLocation = true;
    qsizetype seen = 0;
    QObject owner;
};

TEST_F(RedirectTest, EveryClientFollowsToTheNewAddressWithItsBody)
{
    const struct {
        const char *name;
        std::function<StreamJob *(QObject *)> stream;
        QByteArray newPath;
    } clients[] = {
        {"Ollama", [](QObject *owner) { return OllamaClient::stream(messages, owner); }, "/new/api/chat"},
        {"Gemini", [](QObject *owner) { return CloudClient::gemini().stream(messages, QStringLiteral("rewrite"), owner); },
         "/new/v1beta/openai/chat/completions"},
    };
    for (int code : {301, 302, 307, 308}) {
        status = code;
        for (const auto &client : clients) {
            StreamRecorder recorder(client.stream(&owner));
            ASSERT_TRUE(recorder.wait()) << client.name << " " << code;
            EXPECT_EQ(recorder.text(), QStringLiteral("ready"))
                << client.name << " " << code << ": " << (recorder.error ? recorder.error->description().toStdString() : "");
            EXPECT_EQ(recorder.finishedCount, 1) << client.name << " " << code;
            const QList<RecordedRequest> requests = takeRequests();
            ASSERT_EQ(requests.size(), 2) << client.name << " " << code;
            EXPECT_EQ(requests.at(1).path, client.newPath) << client.name << " " << code;
            EXPECT_EQ(requests.at(1).method, "POST") << client.name << " " << code;
            EXPECT_EQ(requests.at(1).body, requests.at(0).body) << client.name << " " << code;
            EXPECT_EQ(requests.at(1).header("Authorization"), requests.at(0).header("Authorization"));
        }

        EXPECT_EQ(waitForCheck(OllamaClient::isRunning(&owner)), std::optional<bool>(true)) << code;
        EXPECT_EQ(waitForCheck(CloudClient::gemini().checkConnection(&owner)), std::optional<bool>(true)) << code;
        const QList<RecordedRequest> checks = takeRequests();
        ASSERT_EQ(checks.size(), 4) << code;
        EXPECT_EQ(checks.at(1).path, "/new/api/version");
        EXPECT_EQ(checks.at(3).path, "/new/v1beta/models/gemini-3.5-flash-lite");
        EXPECT_EQ(checks.at(3).header("x-goog-api-key"), "gemini-secret-key-0001");
    }
}

TEST_F(RedirectTest, ARedirectWithoutLocationIsTheServersStatus)
{
    withLocation = false;
    status = 302;
    StreamRecorder gemini(CloudClient::gemini().stream(messages, QStringLiteral("rewrite"), &owner));
    ASSERT_TRUE(gemini.wait());
    ASSERT_TRUE(gemini.error);
    EXPECT_EQ(gemini.error->description(), QStringLiteral("Gemini error 302: moved"));

    status = 307;
    StreamRecorder ollama(OllamaClient::stream(messages, &owner));
    ASSERT_TRUE(ollama.wait());
    ASSERT_TRUE(ollama.error);
    EXPECT_EQ(ollama.error->description(), QStringLiteral("Ollama error 307: moved"));
    EXPECT_EQ(waitForCheck(OllamaClient::isRunning(&owner)), std::optional<bool>(false));
    EXPECT_EQ(takeRequests().size(), 3);
}

TEST_F(RedirectTest, ARedirectLoopEndsWithItsLastAnswer)
{
    server.setFallback([](const RecordedRequest &request) {
        return moved(308, request.path == "/old/api/chat" ? "/again/api/chat" : "/old/api/chat");
    });
    StreamRecorder recorder(OllamaClient::stream(messages, &owner));
    ASSERT_TRUE(recorder.wait());
    ASSERT_TRUE(recorder.error);
    EXPECT_EQ(recorder.error->description(), QStringLiteral("Ollama error 308: moved"));
    EXPECT_EQ(takeRequests().size(), Redirects::maxHops + 1);
}
