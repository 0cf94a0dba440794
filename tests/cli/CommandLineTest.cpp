// The command line as a user meets it: the real varnelo executable, run with
// its own settings folder, talking to a loopback server.
#include "HostileText.h"
#include "QtPrinters.h"
#include "SecretServiceSession.h"
#include "StreamBodies.h"
#include "TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

using Keyring = SecretServiceSession::Keyring;

// Every test runs twice: on a desktop whose keyring answers, and on one where
// no keyring does.
class CommandLineTest : public ::testing::TestWithParam<Keyring>
{
protected:
    void SetUp() override { ASSERT_TRUE(session.isReady()) << session.failure().toStdString(); }

    // Runs varnelo without blocking the event loop, so a test server in this
    // process can answer it.
    Outcome varnelo(const QStringList &args, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment env = session.environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VARNELO_EXECUTABLE), args);
        process.write(input);
        process.closeWriteChannel();
        const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
        EXPECT_TRUE(ended) << args.join(QLatin1Char(' ')).toStdString();
        if (!ended)
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Runs varnelo with standard output and standard error each on a
    // terminal of its own: a pseudo-terminal in raw mode, so what arrives is
    // exactly what varnelo wrote.
    Outcome onTerminals(const QStringList &args)
    {
        struct Terminal
        {
            int primary = -1;
            int secondary = -1;
            QByteArray received;
            Terminal()
            {
                termios raw{};
                ::cfmakeraw(&raw);
                if (::openpty(&primary, &secondary, nullptr, &raw, nullptr) != 0)
                    return;
                ::fcntl(primary, F_SETFL, O_NONBLOCK);
                ::fcntl(primary, F_SETFD, FD_CLOEXEC);
                ::fcntl(secondary, F_SETFD, FD_CLOEXEC);
            }
            ~Terminal()
            {
                ::close(primary);
                ::close(secondary);
            }
            void drain()
            {
                char buffer[4096];
                ssize_t n = 0;
                while ((n = ::read(primary, buffer, sizeof buffer)) > 0)
                    received.append(buffer, n);
            }
        };
        Terminal out;
        Terminal err;
        EXPECT_TRUE(out.primary >= 0 && err.primary >= 0) << "no pseudo-terminal";
        QProcess process;
        QProcessEnvironment env = session.environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([&] {
            ::dup2(out.secondary, STDOUT_FILENO);
            ::dup2(err.secondary, STDERR_FILENO);
        });
        process.start(QStringLiteral(VARNELO_EXECUTABLE), args);
        process.closeWriteChannel();
        const bool ended = QTest::qWaitFor([&] {
            out.drain();
            err.drain();
            return process.state() == QProcess::NotRunning;
        }, 20000);
        EXPECT_TRUE(ended) << args.join(QLatin1Char(' ')).toStdString();
        if (!ended)
            process.kill();
        out.drain();
        err.drain();
        return {process.exitCode(), QString::fromUtf8(out.received), QString::fromUtf8(err.received)};
    }

    // Every file under the settings folder, for looking for secrets in it.
    QByteArray everyConfigFile() const
    {
        QByteArray all;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    bool keyringAnswers() const { return GetParam() == Keyring::running; }

    SecretServiceSession session{GetParam()};
    QTemporaryDir home;
    QHash<QString, QString> extraEnvironment;
};

QJsonArray messagesOf(const Outcome &run)
{
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

} // namespace

TEST_P(CommandLineTest, DryRunPrintsTheMessageList)
{
    const Outcome bn = varnelo({QStringLiteral("rewrite"), QStringLiteral("--dry-run"), QStringLiteral("--language"),
                            QStringLiteral("bn"), QStringLiteral("--tone"), QStringLiteral("formal"),
                            QStringLiteral("ami kal office e ashte parbo na")});
    ASSERT_EQ(bn.status, 0) << bn.err.toStdString();
    const QJsonArray messages = messagesOf(bn);
    ASSERT_EQ(messages.size(), 16);
    EXPECT_EQ(messages.first().toObject().keys(), (QStringList{QStringLiteral("content"), QStringLiteral("role")}));
    EXPECT_TRUE(messages.first()[QStringLiteral("content")].toString().startsWith(
        QStringLiteral("OUTPUT LANGUAGE: Bangla, in Bengali script (বাংলা). Every answer")));
    const QString last = messages.last()[QStringLiteral("content")].toString();
    EXPECT_TRUE(last.startsWith(QStringLiteral("User input:\nami kal office e ashte parbo na\n\nTone: Make it formal")));
    EXPECT_TRUE(last.endsWith(QStringLiteral("never English letters: Bangla output is never Banglish.")));

    // Standard input, trimmed like the panel's idea; the language from the settings.
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("outputLanguage"),
                       QStringLiteral("bn")}).status, 0);
    const Outcome piped = varnelo({QStringLiteral("rewrite"), QStringLiteral("--dry-run")}, "  kal dekha hobe \n");
    ASSERT_EQ(piped.status, 0);
    EXPECT_TRUE(messagesOf(piped).last()[QStringLiteral("content")].toString().startsWith(
        QStringLiteral("User input:\nkal dekha hobe\n\nWrite the final text in Bangla")));

    const Outcome reply = varnelo({QStringLiteral("reply"), QStringLiteral("--dry-run"), QStringLiteral("--message"),
                               QStringLiteral("Lunch?")});
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(messagesOf(reply).size(), 6);
    EXPECT_TRUE(messagesOf(reply).last()[QStringLiteral("content")].toString().contains(
        QStringLiteral("My idea: (none, suggest a reply)")));

    const Outcome explain = varnelo({QStringLiteral("explain"), QStringLiteral("--dry-run")}, "Kal office bondho.\n");
    ASSERT_EQ(explain.status, 0);
    ASSERT_EQ(messagesOf(explain).size(), 2);
    EXPECT_EQ(messagesOf(explain).last()[QStringLiteral("content")].toString(), QStringLiteral("Kal office bondho."));
}

TEST_P(CommandLineTest, MistakesAreOneLineErrorsWithStatusTwo)
{
    const QList<QStringList> cases = {
        {QStringLiteral("translate")},
        {QStringLiteral("rewrite"), QStringLiteral("--loud"), QStringLiteral("x")},
        {QStringLiteral("rewrite"), QStringLiteral("--tone"), QStringLiteral("angry"), QStringLiteral("x")},
        {QStringLiteral("rewrite"), QStringLiteral("--language"), QStringLiteral("EN"), QStringLiteral("x")},
        {QStringLiteral("rewrite"), QStringLiteral("--dry-run"), QStringLiteral("   ")},
        {QStringLiteral("explain"), QStringLiteral("--tone"), QStringLiteral("formal"), QStringLiteral("x")},
        {QStringLiteral("reply"), QStringLiteral("idea without a message")},
        {QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("colour")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("provider"), QStringLiteral("Gemini")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("restoreClipboard"), QStringLiteral("yes")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("enabledLanguages"), QStringLiteral("en,xx")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("settingsTab"), QStringLiteral("9223372036854775807")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("settingsTab"), QStringLiteral("1e300")},
    };
    for (const QStringList &args : cases) {
        const Outcome run = varnelo(args);
        EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    const Outcome help = varnelo({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char *sub : {"rewrite", "reply", "explain", "config get", "config set", "config unset", "check", "models"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(sub))) << sub;
}

TEST_P(CommandLineTest, VersionIsTheOneTheBuildWasConfiguredWith)
{
    const Outcome version = varnelo({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("varnelo " VARNELO_BUILD_VERSION "\n"));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

TEST_P(CommandLineTest, ConfigReadsAndWritesSettingsAndNeverPrintsSecrets)
{
    const auto config = [this](const QStringList &args) { return varnelo(QStringList{QStringLiteral("config")} + args); };
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("provider")}).out, QStringLiteral("ollama\n"));
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("enabledLanguages")}).out, QStringLiteral("en,bn\n"));

    // A key read from standard input never stands on the command line.
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("geminiKey"), QStringLiteral("-")},
                      "  AIza-secret \n").status,
              0);
    const Outcome key = config({QStringLiteral("get"), QStringLiteral("geminiKey")});
    const QString inKeyring = QStringLiteral("Keys and the sign-in are kept in the desktop keyring.\n");
    const QString inFile = QStringLiteral("Keys and the sign-in are kept in the settings file, readable by you "
                                          "alone: no keyring answered.\n");
    EXPECT_EQ(key.out, QStringLiteral("set\n") + (keyringAnswers() ? inKeyring : inFile));
    if (keyringAnswers()) {
        EXPECT_FALSE(everyConfigFile().contains("AIza-secret"));
        EXPECT_EQ(session.lookup(QStringLiteral("geminiKey")), QStringLiteral("AIza-secret"));
        // The item carries Varnelo's own attributes.
        const auto found = session.secretTool({QStringLiteral("search"), QStringLiteral("--all"),
                                               QStringLiteral("server"), QStringLiteral("Varnelo")});
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->contains(QStringLiteral("attribute.user = geminiKey"))) << found->toStdString();
        EXPECT_TRUE(found->contains(QStringLiteral("secret = AIza-secret")));
    } else {
        QFile file(home.filePath(QStringLiteral("varnelo/settings.json")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("geminiKey")).toString(),
                  QStringLiteral("AIza-secret"));
        // Without any session bus at all it is the same.
        extraEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
        EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("geminiKey")}).out, QStringLiteral("set\n") + inFile);
        extraEnvironment.clear();
    }

    ASSERT_EQ(config({QStringLiteral("set"), QStringLiteral("accountURL"), QStringLiteral(" https://me.example/ ")}).status, 0);
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("accountURL")}).out, QStringLiteral("https://me.example\n"));
    ASSERT_EQ(config({QStringLiteral("set"), QStringLiteral("restoreClipboard"), QStringLiteral("false")}).status, 0);
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("restoreClipboard")}).out, QStringLiteral("false\n"));
    ASSERT_EQ(config({QStringLiteral("set"), QStringLiteral("enabledLanguages"), QStringLiteral("fr, ja")}).status, 0);
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("enabledLanguages")}).out, QStringLiteral("fr,ja\n"));

    ASSERT_EQ(config({QStringLiteral("unset"), QStringLiteral("restoreClipboard")}).status, 0);
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("restoreClipboard")}).out, QStringLiteral("true\n"));
    ASSERT_EQ(config({QStringLiteral("set"), QStringLiteral("geminiKey"), QStringLiteral("  ")}).status, 0);
    EXPECT_EQ(config({QStringLiteral("get"), QStringLiteral("geminiKey")}).out,
              QStringLiteral("not set\n") + (keyringAnswers() ? inKeyring : inFile));
    EXPECT_EQ(session.lookup(QStringLiteral("geminiKey")), std::nullopt);
    EXPECT_FALSE(everyConfigFile().contains("AIza-secret"));
}

TEST_P(CommandLineTest, ASettingThatCannotBeSavedEndsWithASentenceAndStatusOne)
{
    const QString path = home.filePath(QStringLiteral("varnelo/settings.json"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file belongs
    const QString sentence = QStringLiteral("The settings file %1 could not be read (a folder stands in its place), so "
                                            "it was left as it is and nothing was saved.\n")
                                 .arg(path);
    const QList<QStringList> changes = {
        {QStringLiteral("set"), QStringLiteral("provider"), QStringLiteral("gemini")},
        {QStringLiteral("set"), QStringLiteral("geminiKey"), QStringLiteral("AIza-key")},
        {QStringLiteral("set"), QStringLiteral("settingsTab"), QStringLiteral("2")},
        {QStringLiteral("set"), QStringLiteral("enabledLanguages"), QStringLiteral("en,fr")},
        {QStringLiteral("unset"), QStringLiteral("model")},
    };
    for (const QStringList &change : changes) {
        const Outcome run = varnelo(QStringList{QStringLiteral("config")} + change);
        // A key that goes to the keyring does not need the file.
        if (keyringAnswers() && change.at(1) == QStringLiteral("geminiKey")) {
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_EQ(session.lookup(QStringLiteral("geminiKey")), QStringLiteral("AIza-key"));
            continue;
        }
        EXPECT_EQ(run.status, 1) << change.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.err, sentence);
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_P(CommandLineTest, ANumberTooLargeInTheFileReadsAsTheDefault)
{
    const QString path = home.filePath(QStringLiteral("varnelo/settings.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"settingsTab": 1e300})");
    file.close();
    const Outcome run = varnelo({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("settingsTab")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("0\n"));
}

TEST_P(CommandLineTest, SendsThroughTheOllamaServerAndReportsItsAbsence)
{
    TestHttpServer server(std::chrono::seconds(60));
    ASSERT_TRUE(server.listen());
    server.route("POST", "/api/chat", [](const RecordedRequest &) {
        return ScriptedResponse::stream({StreamBodies::ndjsonLine(QStringLiteral("\"Do you have ")),
                                         StreamBodies::ndjsonLine(QStringLiteral("any update?\"")),
                                         QByteArray(R"({"done":true})" "\n")},
                                        10, "application/x-ndjson");
    });
    const QString address = server.url(QString()).toString();
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"), address}).status, 0);

    const Outcome run = varnelo({QStringLiteral("rewrite"), QStringLiteral("tomar ki kono update ache?")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Do you have any update?\n"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().json().value(QStringLiteral("messages")).toArray().size(), 16);

    server.stop();
    const Outcome down = varnelo({QStringLiteral("rewrite"), QStringLiteral("tomar ki kono update ache?")});
    EXPECT_EQ(down.status, 1);
    EXPECT_EQ(down.err, QStringLiteral("Ollama isn't running. Start it with `systemctl start ollama`, or run `ollama serve` in a terminal.\n"));
    const Outcome check = varnelo({QStringLiteral("check")});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, QStringLiteral("\u25CB Office server: not connected\n"));
}

TEST_P(CommandLineTest, APasswordInTheServerAddressIsNeverShown)
{
    // 127.0.0.2 is this computer but not one of the loopback names, so the
    // error names the address; nothing listens on port 9.
    const QString address = QStringLiteral("http://alice:s3cretPW@127.0.0.2:9/");
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"), address}).status, 0);

    const Outcome shown = varnelo({QStringLiteral("rewrite"), QStringLiteral("--show-request"), QStringLiteral("hi")});
    EXPECT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.out.startsWith(QStringLiteral("POST http://****@127.0.0.2:9/api/chat\n"))) << shown.out.toStdString();

    const Outcome unreachable = varnelo({QStringLiteral("rewrite"), QStringLiteral("hi")});
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_EQ(unreachable.err, QStringLiteral("Can't reach the server (http://****@127.0.0.2:9/). Make sure it's on and "
                                              "you're connected to the office network.\n"));

    const Outcome setting = varnelo({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("ollamaURL")});
    EXPECT_EQ(setting.out, QStringLiteral("http://****@127.0.0.2:9/\n"));
    for (const Outcome &run : {shown, unreachable, setting})
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("s3cretPW")));
}

TEST_P(CommandLineTest, AnAnswerWithoutTextOrWithAHugeErrorEndsClearly)
{
    TestHttpServer server(std::chrono::seconds(60));
    ASSERT_TRUE(server.listen());
    const QString address = server.url(QString()).toString();
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"), address}).status, 0);

    const QByteArray hugeError = "{\"error\":\"" + QByteArray(900 * 1024, 'e') + "\"}\n";
    const struct {
        QByteArray body;
        QString err;
    } cases[] = {
        // Every line unreadable, then the end of the body.
        {"not json\n{\"message\":{\"content\":7}}\n[1,2]\n\n", QStringLiteral("The server sent no text.\n")},
        // Readable lines that hold only blanks.
        {StreamBodies::ndjsonReply({QStringLiteral(" "), QStringLiteral("\n")}), QStringLiteral("The server sent no text.\n")},
        // An error event of 900 KB is shown as far as an error text goes.
        {StreamBodies::ndjsonLine(QStringLiteral("Hello ")) + hugeError,
         QStringLiteral("Ollama: ") + QString(200, QLatin1Char('e')) + QLatin1Char('\n')},
    };
    for (const auto &c : cases) {
        server.enqueue(ScriptedResponse::stream({c.body}, 0, "application/x-ndjson"));
        const Outcome run = varnelo({QStringLiteral("rewrite"), QStringLiteral("hello")});
        EXPECT_EQ(run.status, 1) << c.body.left(60).toStdString();
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.left(200).toStdString();
    }
}

TEST_P(CommandLineTest, ALongAnswerIsPrintedByteForByte)
{
    TestHttpServer server(std::chrono::seconds(60));
    ASSERT_TRUE(server.listen());
    const QString address = server.url(QString()).toString();
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"), address}).status, 0);

    // The answer is written in slices; a character outside the basic plane
    // sits across the first slice's end, and others are scattered about.
    const QString grin = QStringLiteral("\U0001F600");
    const QString answer = QString(16383, QLatin1Char('a')) + grin + QStringLiteral("b\u00e9") + grin
                           + QString(40000, QLatin1Char('c')) + grin;
    const struct {
        const char *name;
        QStringList pieces;
    } cases[] = {
        {"plain", {answer.left(16383), answer.mid(16383, 4), answer.mid(16387)}},
        {"with reasoning, blanks and quotes",
         {QStringLiteral("<think>some reasoning</think>\n  \""), answer, QStringLiteral("\"  \n")}},
    };
    for (const auto &c : cases) {
        server.enqueue(ScriptedResponse::stream({StreamBodies::ndjsonReply(c.pieces)}, 0, "application/x-ndjson"));
        const Outcome run = varnelo({QStringLiteral("rewrite"), QStringLiteral("hello")});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, answer + QLatin1Char('\n')) << c.name;
    }
}

// A server's text may carry terminal controls: setting the window title
// (OSC 0), writing the clipboard (OSC 52), clearing the screen, a C1 CSI, a
// carriage return overwriting the line. On a terminal they are dropped; into
// a pipe the text goes byte for byte.
TEST_P(CommandLineTest, ServerTextReachesATerminalWithoutControlCharacters)
{
    TestHttpServer server(std::chrono::seconds(60));
    ASSERT_TRUE(server.listen());
    const QString address = server.url(QString()).toString();
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"), address}).status, 0);

    const QString &hostile = HostileText::terminalControls;
    const QString &shown = HostileText::terminalControlsShown;
    const QString &hostileName = HostileText::terminalControlsName;
    const QString &shownName = HostileText::terminalControlsNameShown;
    const auto json = [](const QString &text) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1).toUtf8();
    };
    const struct {
        const char *name;
        QStringList args;
        ScriptedResponse response;
        int status;
        QString pipedOut, pipedErr, shownOut, shownErr;
    } cases[] = {
        {"model output", {QStringLiteral("rewrite"), QStringLiteral("hello")},
         ScriptedResponse::stream({StreamBodies::ndjsonReply({hostile})}, 0, "application/x-ndjson"), 0,
         hostile + QLatin1Char('\n'), QString(), shown + QLatin1Char('\n'), QString()},
        {"model names", {QStringLiteral("models")},
         ScriptedResponse::body(200, "{\"models\":[{\"name\":" + json(hostileName) + "}]}"), 0,
         hostileName + QLatin1Char('\n'), QString(), shownName + QLatin1Char('\n'), QString()},
        {"error text", {QStringLiteral("rewrite"), QStringLiteral("hello")},
         ScriptedResponse::stream({"{\"error\":" + json(hostile) + "}\n"}, 0, "application/x-ndjson"), 1,
         QString(), QStringLiteral("Ollama: ") + hostile + QLatin1Char('\n'), QString(),
         QStringLiteral("Ollama: ") + shown + QLatin1Char('\n')},
    };
    for (const auto &c : cases) {
        server.enqueue(c.response);
        const Outcome piped = varnelo(c.args);
        EXPECT_EQ(piped.status, c.status) << c.name;
        EXPECT_EQ(piped.out, c.pipedOut) << c.name;
        EXPECT_EQ(piped.err, c.pipedErr) << c.name;

        server.enqueue(c.response);
        const Outcome terminal = onTerminals(c.args);
        EXPECT_EQ(terminal.status, c.status) << c.name;
        EXPECT_EQ(terminal.out, c.shownOut) << c.name;
        EXPECT_EQ(terminal.err, c.shownErr) << c.name;
    }
}

TEST_P(CommandLineTest, GeminiWithoutAKeySendsNothing)
{
    // Any request would reach this server; none may.
    TestHttpServer server(std::chrono::seconds(30));
    ASSERT_TRUE(server.listen());
    qputenv("VARNELO_GEMINI_BASE_URL", server.url(QStringLiteral("/v1beta/")).toString().toUtf8());
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("provider"), QStringLiteral("gemini")}).status, 0);
    const Outcome run = varnelo({QStringLiteral("rewrite"), QStringLiteral("hello")});
    qunsetenv("VARNELO_GEMINI_BASE_URL");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("No Gemini API key set. Add one in Settings.\n"));
    EXPECT_TRUE(server.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Secrets, CommandLineTest, ::testing::Values(Keyring::running, Keyring::none),
                         [](const ::testing::TestParamInfo<Keyring> &info) {
                             return info.param == Keyring::running ? "InTheKeyring" : "InTheSettingsFile";
                         });

// A keyring the user does not unlock stops the command with a sentence; no
// secret is read from or written to the settings file instead.
TEST(CommandLineKeyring, ALockedKeyringStopsTheCommandWithASentence)
{
    SecretServiceSession session(SecretServiceSession::Keyring::running);
    ASSERT_TRUE(session.isReady()) << session.failure().toStdString();
    QTemporaryDir home;
    const auto varnelo = [&](const QStringList &args, const QByteArray &input = {}) {
        QProcess process;
        QProcessEnvironment env = session.environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VARNELO_EXECUTABLE), args);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        return Outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
    };
    ASSERT_EQ(varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("geminiKey"), QStringLiteral("-")},
                      "AIza-locked\n").status,
              0);
    ASSERT_TRUE(session.lockKeyring());

    const QString locked = QStringLiteral("The desktop keyring is locked, so Varnelo can't use your keys or your "
                                          "sign-in. Unlock it when asked and try again.\n");
    const Outcome get = varnelo({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("geminiKey")});
    EXPECT_EQ(get.status, 1);
    EXPECT_EQ(get.err, locked);
    EXPECT_TRUE(get.out.isEmpty());
    const Outcome set = varnelo({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("grokKey"),
                                 QStringLiteral("-")},
                                "xai-locked\n");
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.err, locked);
    QFile file(home.filePath(QStringLiteral("varnelo/settings.json")));
    EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("locked"));
}
