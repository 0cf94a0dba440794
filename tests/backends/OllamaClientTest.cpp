#include "Config.h"
#include "LoopbackFixture.h"
#include "ModelListJob.h"
#include "OllamaClient.h"
#include "StreamBodies.h"
#include "StreamRecorder.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;
namespace Key = Config::Key;

namespace {

const ChatMessages messages{{QStringLiteral("system"), QStringLiteral("Be brief.")},
                            {QStringLiteral("user"), QStringLiteral("tumi kemon acho")}};

} // namespace

class OllamaClientTest : public LoopbackFixture
{
protected:
    std::unique_ptr<StreamRecorder> run(int timeoutMs = 5000)
    {
        auto recorder = std::make_unique<StreamRecorder>(OllamaClient::stream(messages, &owner));
        EXPECT_TRUE(recorder->wait(timeoutMs));
        return recorder;
    }

    // Lists the installed models; the error instead when the job failed.
    std::variant<QStringList, BackendError> models()
    {
        auto *job = OllamaClient::installedModels(&owner);
        std::optional<std::variant<QStringList, BackendError>> result;
        QObject::connect(job, &ModelListJob::finished, job, [&](const QStringList &names) { result = names; });
        QObject::connect(job, &ModelListJob::failed, job, [&](const BackendError &error) { result = error; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        return result.value_or(BackendError());
    }

    QObject owner;
};

TEST_F(OllamaClientTest, SendsTheChatRequest)
{
    settings.store().setString(Key::model, QStringLiteral("llama3.2:3b"));
    server.enqueue(ScriptedResponse::stream({StreamBodies::ndjsonReply({"ok"})}, 0, "application/x-ndjson"));
    const auto recorder = run();
    EXPECT_EQ(recorder->text(), QStringLiteral("ok"));

    const RecordedRequest &request = server.requests().last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/chat");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.hasHeader("Authorization"));
    const QJsonObject body = request.json();
    EXPECT_EQ(body.value("model").toString(), "llama3.2:3b");
    EXPECT_EQ(body.value("stream"), QJsonValue(true));
    EXPECT_EQ(body.value("options").toObject(), (QJsonObject{{"temperature", 0.3}}));
    EXPECT_EQ(body.value("keep_alive").toString(), "15m"); // 127.0.0.1 is this computer
    EXPECT_EQ(body.value("messages").toArray().at(0).toObject(),
              (QJsonObject{{"role", "system"}, {"content", "Be brief."}}));
    EXPECT_EQ(OllamaClient::chatRequest(messages)->timeout, 180s);
}

TEST_F(OllamaClientTest, AddressesKeepTheirPathAndKeepAliveIsOnlyForThisComputer)
{
    const struct {
        QString address;
        QString chatURL;
        bool keepAlive;
    } cases[] = {
        {"http://localhost:11434", "http://localhost:11434/api/chat", true},
        {"http://127.0.0.1:11434/", "http://127.0.0.1:11434/api/chat", true},
        {"http://[::1]:11434", "http://[::1]:11434/api/chat", true},
        {"http://office.lan/ollama", "http://office.lan/ollama/api/chat", false},
        {"https://gpu.example.com/base/", "https://gpu.example.com/base/api/chat", false},
        {"http://LOCALHOST:11434", "http://localhost:11434/api/chat", false},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::ollamaURL, c.address);
        const auto request = OllamaClient::chatRequest(messages);
        ASSERT_TRUE(request) << c.address.toStdString();
        EXPECT_EQ(request->url.toString(), c.chatURL);
        EXPECT_EQ(QJsonDocument::fromJson(request->body).object().contains("keep_alive"), c.keepAlive)
            << c.address.toStdString();
    }
    settings.store().setString(Key::ollamaURL, "http://office.lan/base");
    EXPECT_EQ(OllamaClient::versionRequest()->timeout, 3s);
    EXPECT_EQ(OllamaClient::versionRequest()->url.path(), "/base/api/version");
    EXPECT_EQ(OllamaClient::tagsRequest()->url.path(), "/base/api/tags");
}

TEST_F(OllamaClientTest, StreamsTextUntilDone)
{
    // Cut inside a UTF-8 sequence and inside a JSON string; junk lines are
    // skipped; "message" and "done" on one line hand the text on first.
    const QByteArray body = "{\"message\":{\"content\":\"\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF \"},\"done\":false}\n"
                            "not json\n"
                            "[\"array\"]\n"
                            "\n"
                            "{\"message\":{\"content\":\"\"},\"done\":false}\r\n"
                            "{\"message\":{\"content\":\"bhalo\"},\"done\":true}\n"
                            "{\"message\":{\"content\":\"never\"}}\n";
    const qsizetype inSequence = body.indexOf("\xA6\xAE");
    const qsizetype inString = body.indexOf("bha") + 2;
    server.enqueue(ScriptedResponse::stream({body.left(inSequence), body.mid(inSequence, inString - inSequence),
                                             body.mid(inString)},
                                            15, "application/x-ndjson"));
    const auto recorder = run();
    EXPECT_EQ(recorder->pieces, (QStringList{QString::fromUtf8("\xE0\xA6\x86\xE0\xA6\xAE\xE0\xA6\xBF "), "", "bhalo"}));
    EXPECT_EQ(recorder->finishedCount, 1);
}

TEST_F(OllamaClientTest, Failures)
{
    auto cutOff = ScriptedResponse::stream({StreamBodies::ndjsonLine("half ")}, 0, "application/x-ndjson");
    cutOff.closeMidBody = true;
    auto multiLine = ScriptedResponse::stream({"first\n", "second\r\nthird"}, 10, "text/plain");
    multiLine.status = 500;
    const struct {
        const char *name;
        ScriptedResponse response;
        QStringList pieces;
        QString description;
    } cases[] = {
        {"error line", ScriptedResponse::stream({StreamBodies::ndjsonLine("Hi "), "{\"error\":\"model runner crashed\"}\n",
                                                 StreamBodies::ndjsonLine("never")}),
         {"Hi "}, "Ollama: model runner crashed"},
        {"missing model", ScriptedResponse::body(404, "{\"error\":\"model \\\"gemma3:12b\\\" not found, try pulling it first\"}"),
         {}, "Model 'gemma3:12b' isn't installed. Run: ollama pull gemma3:12b"},
        {"other status", ScriptedResponse::body(500, "{\"error\":\"boom\"}"), {}, "Ollama error 500: {\"error\":\"boom\"}"},
        {"multi-line body", multiLine, {}, "Ollama error 500: firstsecondthird"},
        {"cut off", cutOff, {"half "}, "The network connection was lost."},
    };
    for (const auto &c : cases) {
        server.enqueue(c.response);
        const auto recorder = run();
        EXPECT_EQ(recorder->pieces, c.pieces) << c.name;
        ASSERT_TRUE(recorder->error) << c.name;
        EXPECT_EQ(recorder->error->description(), c.description) << c.name;
        EXPECT_EQ(recorder->finishedCount, 0) << c.name;
    }
}

TEST_F(OllamaClientTest, RefusedConnectionsSayTheServerIsNotRunning)
{
    const QString port = QString::number(closedPort());
    const struct {
        QString address;
        QString description;
    } cases[] = {
        {"http://127.0.0.1:" + port, "Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` in a terminal."},
        // Another address (on this machine's loopback network, so nothing leaves it).
        {"http://127.0.0.2:" + port, "Can't reach the server (http://127.0.0.2:" + port
                                         + "). Make sure it's on and you're connected to the office network."},
        // No host counts as this computer.
        {"not an address", "Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` in a terminal."},
    };
    for (const auto &c : cases) {
        settings.store().setString(Key::ollamaURL, c.address);
        const auto recorder = run();
        ASSERT_TRUE(recorder->error && recorder->error->ollama()) << c.address.toStdString();
        EXPECT_EQ(recorder->error->description(), c.description);
        EXPECT_EQ(waitForCheck(OllamaClient::isRunning(&owner)), std::optional<bool>(false));
        const auto listed = models();
        ASSERT_TRUE(std::holds_alternative<BackendError>(listed));
        EXPECT_EQ(std::get<BackendError>(listed).description(), c.description);
    }
}

TEST_F(OllamaClientTest, ASilentServerTimesOutUnchanged)
{
    Timeouts::setScaleForTesting(0.002); // 180 s -> 360 ms
    server.enqueue(ScriptedResponse::silence());
    const auto recorder = run();
    ASSERT_TRUE(recorder->error && recorder->error->network());
    EXPECT_EQ(recorder->error->network()->kind(), NetworkError::Kind::timedOut);
}

TEST_F(OllamaClientTest, IsRunningNeedsA200WithinThreeSeconds)
{
    server.enqueue(ScriptedResponse::body(200, "{\"version\":\"0.6.0\"}"));
    EXPECT_EQ(waitForCheck(OllamaClient::isRunning(&owner)), std::optional<bool>(true));
    EXPECT_EQ(server.requests().last().method, "GET");
    EXPECT_EQ(server.requests().last().path, "/api/version");

    server.enqueue(ScriptedResponse::body(404, "404 page not found", "text/plain"));
    EXPECT_EQ(waitForCheck(OllamaClient::isRunning(&owner)), std::optional<bool>(false));

    Timeouts::setScaleForTesting(0.05); // 3 s -> 150 ms
    server.enqueue(ScriptedResponse::silence());
    EXPECT_EQ(waitForCheck(OllamaClient::isRunning(&owner)), std::optional<bool>(false));
}

TEST_F(OllamaClientTest, WarmUpLoadsTheModelWithOneToken)
{
    ChatMessages sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append({i == 0 ? "system" : (i % 2 ? "user" : "assistant"), QString::number(i)});
    server.enqueue(ScriptedResponse::body(200, "{\"done\":true}"));
    OllamaClient::warmUp(sixteen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));

    const RecordedRequest &request = server.requests().last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/chat");
    const QJsonObject body = request.json();
    EXPECT_EQ(body.value("stream"), QJsonValue(false));
    EXPECT_EQ(body.value("options").toObject(), (QJsonObject{{"temperature", 0.3}, {"num_predict", 1}}));
    EXPECT_EQ(body.value("messages").toArray().size(), 16);
    EXPECT_EQ(body.value("keep_alive").toString(), "15m");
    EXPECT_EQ(OllamaClient::warmUpRequest(sixteen)->timeout, 60s);
}

TEST_F(OllamaClientTest, InstalledModelsComeSorted)
{
    server.route("GET", "/api/tags",
                 ScriptedResponse::body(200, "{\"models\":[{\"name\":\"mistral:7b\",\"size\":1},{\"name\":\"Zephyr\"},"
                                             "{\"name\":\"gemma3:12b\"},{\"name\":\"gemma3:12b\"},{\"size\":2}]}"));
    EXPECT_EQ(std::get<QStringList>(models()), (QStringList{"", "Zephyr", "gemma3:12b", "gemma3:12b", "mistral:7b"}));

    const struct {
        QByteArray body;
        std::optional<QStringList> expected;
    } cases[] = {
        {"{\"models\":[]}", QStringList{}},
        {"{}", QStringList{}},
        {"<html>not json</html>", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModelListJob::decode(c.body), c.expected) << c.body.constData();
}
