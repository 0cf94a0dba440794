#include "CloudError.h"
#include "Config.h"
#include "DisplayText.h"
#include "OllamaError.h"
#include "TestSettings.h"
#include "StreamEventPrinter.h"

#include <gtest/gtest.h>

TEST(CloudError, EveryTextIsTheUsersSentence)
{
    TestSettings settings;
    const QString body300 = QString(150, QLatin1Char('a')) + QString(150, QLatin1Char('b'));
    const struct {
        CloudError error;
        QString text;
    } cases[] = {
        {CloudError::noKey(QStringLiteral("Gemini")), QStringLiteral("No Gemini API key set. Add one in Settings.")},
        {CloudError::offline(QStringLiteral("Grok")), QStringLiteral("No internet connection. Can't reach Grok.")},
        {CloudError::badKey(QStringLiteral("Gemini")), QStringLiteral("The Gemini API key isn't working. Check it in Settings.")},
        {CloudError::noCredit(QStringLiteral("Grok")),
         QStringLiteral("Your Grok account has no credits. Add credits at console.x.ai, or choose another AI from the menu.")},
        {CloudError::rateLimited(QStringLiteral("Grok")),
         QStringLiteral("Grok rate limit reached. Try again in a minute, or choose another AI.")},
        {CloudError::http(QStringLiteral("Gemini"), 400, QStringLiteral("bad model")), QStringLiteral("Gemini error 400: bad model")},
        // Only the first 200 characters of the body.
        {CloudError::http(QStringLiteral("Gemini"), 503, body300),
         QStringLiteral("Gemini error 503: ") + QString(150, QLatin1Char('a')) + QString(50, QLatin1Char('b'))},
        {CloudError::server(QStringLiteral("Varnelo error 500. Try again.")), QStringLiteral("Varnelo error 500. Try again.")},
        {CloudError::needsPlan(QStringLiteral("Buy a plan to keep using Varnelo."), QUrl(QStringLiteral("https://x.example/buy"))),
         QStringLiteral("Buy a plan to keep using Varnelo.")},
        {CloudError::signedOut(), QStringLiteral("Sign in to your Varnelo account in Settings > AI.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.description(), c.text);
}

TEST(CloudError, HttpTextCutsAfterWholeCharacters)
{
    TestSettings settings;
    // 199 letters then an emoji (two UTF-16 units): the emoji is the 200th character.
    const QString body = QString(199, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    EXPECT_EQ(CloudError::http(QStringLiteral("Grok"), 500, body).description(),
              QStringLiteral("Grok error 500: ") + QString(199, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST(CloudError, SignedOutTextDependsOnTheBuildWhenShown)
{
    TestSettings settings;
    const CloudError error = CloudError::signedOut();
    EXPECT_EQ(error.description(), QStringLiteral("Sign in to your Varnelo account in Settings > AI."));
    settings.setBundle({{QStringLiteral("MorvantaCloudURL"), QStringLiteral("https://cloud.example")}});
    EXPECT_EQ(error.description(), QStringLiteral("You're signed out. Sign in to keep using Varnelo."));
}

TEST(OllamaError, TextsFollowTheSettingsAtTheTimeTheyAreRead)
{
    TestSettings settings;
    const OllamaError missing = OllamaError::http(404, QStringLiteral("{\"error\":\"model \\\"x\\\" not found, try pulling it first\"}"));
    const OllamaError other = OllamaError::http(500, QStringLiteral("boom Not Found"));
    const OllamaError notRunning = OllamaError::notRunning();

    EXPECT_EQ(missing.description(), QStringLiteral("Model 'gemma3:12b' isn't installed. Run: ollama pull gemma3:12b"));
    EXPECT_EQ(other.description(), QStringLiteral("Ollama error 500: boom Not Found"));
    EXPECT_EQ(OllamaError::server(QStringLiteral("out of memory")).description(), QStringLiteral("Ollama: out of memory"));
    EXPECT_EQ(notRunning.description(),
              QStringLiteral("Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` in a terminal."));

    // The same values, read after the settings changed.
    settings.store().setString(Config::Key::model, QStringLiteral("llama3.2:3b"));
    settings.store().setString(Config::Key::ollamaURL, QStringLiteral("http://10.0.0.5:11434"));
    EXPECT_EQ(missing.description(), QStringLiteral("Model 'llama3.2:3b' isn't installed. Run: ollama pull llama3.2:3b"));
    EXPECT_EQ(notRunning.description(), QStringLiteral("Can't reach the server (http://10.0.0.5:11434). Make sure it's "
                                                       "on and you're connected to the office network."));
}

TEST(DisplayText, AddressesAreShownWithoutTheirUserInfo)
{
    const struct {
        QString address;
        QString shown;
    } cases[] = {
        {QStringLiteral("http://alice:s3cretPW@host:11434/"), QStringLiteral("http://****@host:11434/")},
        {QStringLiteral("https://TOKEN@office.example/api"), QStringLiteral("https://****@office.example/api")},
        {QStringLiteral("http://al@ce:p@ss@host/x?y=a@b#c@d"), QStringLiteral("http://****@host/x?y=a@b#c@d")},
        {QStringLiteral("alice:pw@10.0.0.5:11434"), QStringLiteral("****@10.0.0.5:11434")},
        {QStringLiteral("http://host:11434/path@x"), QStringLiteral("http://host:11434/path@x")},
        {QStringLiteral("http://localhost:11434"), QStringLiteral("http://localhost:11434")},
        {QStringLiteral("http:///@"), QStringLiteral("http:///@")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayText::withoutUserInfo(c.address), c.shown) << c.address.toStdString();

    EXPECT_EQ(DisplayText::withoutUserInfoIn(QStringLiteral("Error transferring http://a:pw@h/api/chat - server replied: "
                                                            "see https://b:pw2@k/ and mail x@y.example")),
              QStringLiteral("Error transferring http://****@h/api/chat - server replied: see https://****@k/ and mail "
                             "x@y.example"));
}

TEST(OllamaError, ServerTextsAreShownUpToTwoHundredCharacters)
{
    TestSettings settings;
    const QString long900 = QString(900, QLatin1Char('x'));
    EXPECT_EQ(OllamaError::server(long900).description(), QStringLiteral("Ollama: ") + QString(200, QLatin1Char('x')));
    EXPECT_EQ(OllamaError::http(500, long900).description(), QStringLiteral("Ollama error 500: ") + QString(200, QLatin1Char('x')));
    EXPECT_EQ(CloudError::server(long900).description(), QString(200, QLatin1Char('x')));

    settings.store().setString(Config::Key::ollamaURL, QStringLiteral("http://alice:s3cretPW@10.0.0.5:11434"));
    EXPECT_EQ(OllamaError::notRunning().description(), QStringLiteral("Can't reach the server (http://****@10.0.0.5:11434). "
                                                                      "Make sure it's on and you're connected to the office "
                                                                      "network."));
}
