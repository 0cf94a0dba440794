// Choosing Gemini the way a person does: `varnelo settings`, the AI picker,
// the key typed into its field, "Check Connection" answered by the loopback
// stand-in for Google's API, then `varnelo toggle`, an idea typed into the
// panel and Return, the result streamed back through the same server.
#include "AppSession.h"
#include "Desktop.h"
#include "SessionFixture.h"
#include "Subject.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <atspi/atspi.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <optional>

namespace {

const QString apiKey = QStringLiteral("e2e-gemini-key-7f3a");
const QString reply = QStringLiteral("Thanks for waiting, the report goes out on Friday.");
const QString idea = QStringLiteral("tell them report friday");

// The condition is polled until it holds or the time runs out, and this process's Qt events are
// handled in between, so objects living here keep working during the wait.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Puts every element on one line for a failure message, hidden ones included and marked, so that a
// failed search shows what was there instead.
QString describe(const QList<ShownElement> &elements)
{
    QStringList lines;
    for (const ShownElement &element : elements)
        lines << QStringLiteral("%1 \"%2\" %3,%4 %5x%6%7")
                     .arg(element.role)
                     .arg(element.name)
                     .arg(element.frame.x())
                     .arg(element.frame.y())
                     .arg(element.frame.width())
                     .arg(element.frame.height())
                     .arg(element.showing ? QString() : QStringLiteral(" hidden"));
    return lines.join(QLatin1Char('|'));
}

void clickAt(const QRect &frame)
{
    Desktop::xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()),
                      QString::number(frame.center().y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Asks the bus itself whether the secrets service has an owner, which does not start the service.
// A query that takes over five seconds counts as no, so this can be polled.
bool keyringAnswers()
{
    QProcess query;
    query.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                 QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("string:org.freedesktop.secrets")});
    return query.waitForFinished(5000) && query.readAllStandardOutput().contains("boolean true");
}

// What the session's keyring holds for Varnelo under `key`.
QString secretToolLookup(const QString &key)
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Varnelo"), QStringLiteral("user"), key});
    // An empty result stands both for a missing entry and for a lookup that did not finish in
    // time. The output is not trimmed, so the caller's comparison is exact.
    return lookup.waitForFinished(5000) ? QString::fromUtf8(lookup.readAllStandardOutput()) : QString();
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own server,
// application object and keyring process.
class SettingsE2E : public SessionFixture
{
protected:
    // A person's desktop has its keyring unlocked at login: a fresh one,
    // unlocked with a known password, answers on this session's bus.
    void SetUp() override
    {
        // Starting from the inherited environment keeps the session bus address, which the daemon
        // needs to be found by keyringAnswers. Only the folders are replaced.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const std::pair<const char *, const char *> folders[] = {
            {"HOME", "keyring-home"}, {"XDG_DATA_HOME", "keyring-data"}, {"XDG_CONFIG_HOME", "keyring-config"}};
        // All three folders lie under the application's test folder, so the daemon neither reads
        // nor changes the keyrings of the user who runs the tests.
        for (const auto &[variable, folder] : folders) {
            const QString path = app.folder() + QLatin1Char('/') + QString::fromLatin1(folder);
            QDir().mkpath(path);
            environment.insert(QString::fromLatin1(variable), path);
        }
        keyring.setProcessEnvironment(environment);
        // `timeout` ends the daemon after 150 seconds even if this process dies before TearDown.
        // `--foreground` keeps the daemon from detaching, so it stays within reach of the process
        // started here.
        keyring.start(QStringLiteral("timeout"),
                      {QStringLiteral("150"), QStringLiteral("gnome-keyring-daemon"), QStringLiteral("--foreground"),
                       QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        ASSERT_TRUE(keyring.waitForStarted(5000)) << "gnome-keyring-daemon did not start";
        keyring.write("e2e-keyring-password");
        // The daemon reads the unlock password from its standard input up to the end of the
        // stream, so the channel must be closed after writing or it would go on waiting.
        keyring.closeWriteChannel();
        // A started process is not yet a service: the daemon still has to unlock and claim its
        // name on the bus before a test may store a key.
        ASSERT_TRUE(waitFor(keyringAnswers, 15000)) << "the keyring did not answer";
    }

    void TearDown() override
    {
        // The signal goes to `timeout`, which passes it on to the daemon. Killing is kept for the
        // case that three seconds are not enough.
        keyring.terminate();
        if (!keyring.waitForFinished(3000)) {
            keyring.kill();
            keyring.waitForFinished(3000);
        }
    }

    // The first element on screen with one of `roles` whose name contains
    // `name`, once there is one.
    std::optional<ShownElement> waitForElement(std::initializer_list<AtspiRole> roles, const QString &name = {})
    {
        // Stays empty when the wait runs out, so callers assert on the result before using its
        // frame.
        std::optional<ShownElement> found;
        waitFor([&] {
            // Each attempt takes a new list, because elements appear and move while a window
            // opens. The match is copied out of it.
            for (const ShownElement &element : app.shownElements()) {
                const bool roleMatches =
                    std::any_of(roles.begin(), roles.end(), [&](AtspiRole role) { return int(role) == element.role; });
                // An element with an empty frame is passed over, since callers click the centre of
                // the frame. With no name given, role and visibility alone decide.
                if (roleMatches && element.showing && element.name.contains(name) && !element.frame.isEmpty()) {
                    found = element;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    bool shows(const QString &text)
    {
        // The newline between texts keeps a phrase from matching across the end of one element and
        // the start of the next.
        return waitFor([&] { return app.shownTexts().join(QLatin1Char('\n')).contains(text); });
    }

    // Whether the server took a request to a path starting with `path`
    // with the key it expects.
    bool serverAccepted(const QString &method, const QString &path)
    {
        return waitFor([&] {
            const QStringList requests = gemini.requests();
            // With "GET" and "/v1beta/models/", a line that starts "GET /v1beta/models/" and ends
            // " accepted" matches, whatever model name stands between. A request logged with
            // another ending does not count.
            return std::any_of(requests.cbegin(), requests.cend(), [&](const QString &line) {
                return line.startsWith(method + QLatin1Char(' ') + path) && line.endsWith(QStringLiteral(" accepted"));
            });
        });
    }

    // The AI picker starts on the office server; Gemini is chosen from its list.
    void chooseGemini()
    {
        const auto picker = waitForElement({ATSPI_ROLE_COMBO_BOX}, QStringLiteral("Office server"));
        ASSERT_TRUE(picker) << describe(app.shownElements()).toStdString();
        clickAt(picker->frame);
        // The option may be exposed under one of several roles, so all of these are tried. The
        // combo box role is left out so that the picker itself cannot be taken for the option.
        const auto geminiOption = waitForElement({ATSPI_ROLE_LIST_ITEM, ATSPI_ROLE_MENU_ITEM, ATSPI_ROLE_PUSH_BUTTON,
                                                  ATSPI_ROLE_CHECK_BOX, ATSPI_ROLE_RADIO_BUTTON},
                                                 QStringLiteral("Google Gemini (internet)"));
        ASSERT_TRUE(geminiOption) << describe(app.shownElements()).toStdString();
        clickAt(geminiOption->frame);
        // Seeing the new name on the picker proves that the click took effect, before a test
        // starts typing into the fields that depend on it.
        ASSERT_TRUE(waitForElement({ATSPI_ROLE_COMBO_BOX}, QStringLiteral("Google Gemini (internet)")))
            << describe(app.shownElements()).toStdString();
    }

    // Varnelo against the Gemini stand-in, its settings open on Gemini.
    void openSettingsOnGemini()
    {
        ASSERT_FALSE(gemini.baseURL().isEmpty()) << "the Gemini stand-in did not start";
        // A process gets its environment when it is launched, so the address has to be set before
        // start.
        app.setEnvironmentVariable(QStringLiteral("VARNELO_GEMINI_BASE_URL"), gemini.baseURL().toString());
        ASSERT_TRUE(app.start());
        ASSERT_EQ(app.run({QStringLiteral("settings")}), 0) << app.lastOutput().toStdString();
        // The command can return before its window is mapped, so success alone is not enough. A
        // window id of 0 means there is none yet.
        ASSERT_TRUE(waitFor([&] { return app.visibleWindow(QStringLiteral("AI")) != 0; })) << "no settings window";
        chooseGemini();
    }

    // The server is declared first and so destroyed last: it outlives the application object that
    // talks to it.
    GeminiServer gemini{reply, apiKey};
    VarneloApp app;
    QProcess keyring;
};

TEST_F(SettingsE2E, GeminiChosenInSettingsAnswersTheCheckAndThePanel)
{
    openSettingsOnGemini();
    // A failed ASSERT inside a helper leaves only that helper, so the test has to check for it and
    // stop by itself.
    if (HasFatalFailure())
        return;
    // Without a key the check asks for one.
    EXPECT_TRUE(shows(QStringLiteral("Enter an API key"))) << app.shownTexts().join(QLatin1Char('|')).toStdString();

    // The key field follows the picker.
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    // xdotool types into whatever has the focus, so the Tab before this line is what brings the
    // key into its field.
    Desktop::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), apiKey});

    const auto check = waitForElement({ATSPI_ROLE_PUSH_BUTTON}, QStringLiteral("Check Connection"));
    ASSERT_TRUE(check) << describe(app.shownElements()).toStdString();
    clickAt(check->frame);
    EXPECT_TRUE(shows(QStringLiteral("\u2713 Gemini connected")))
        << app.shownTexts().join(QLatin1Char('|')).toStdString();
    // The message on screen is matched with the server's own log, which shows that the typed key
    // really arrived with the request.
    EXPECT_TRUE(serverAccepted(QStringLiteral("GET"), QStringLiteral("/v1beta/models/")))
        << gemini.requests().join(QLatin1Char('|')).toStdString();
    // Gives the window time to finish drawing before the picture is taken; no check depends on it.
    QTest::qWait(300);
    Desktop::screenshot(QStringLiteral("settings-gemini-connected"));

    // The panel writes with Gemini now.
    auto editor = Subject::editor(QStringLiteral("Note"), QString());
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(editor->activate());
    ASSERT_EQ(app.run({QStringLiteral("toggle")}), 0) << app.lastOutput().toStdString();
    quint64 panel = 0;
    // The assignment inside the condition keeps the id, which the focus check below compares with
    // the active window.
    ASSERT_TRUE(waitFor([&] { return (panel = app.visibleWindow(QStringLiteral("Varnelo"))) != 0; }))
        << "varnelo toggle did not open the panel";
    // Without this wait the idea could be typed into the editor, which was in front until the
    // panel opened. Unreadable output converts to 0, which never equals the panel's id.
    ASSERT_TRUE(waitFor([&] {
        return Desktop::xdotoolOutput({QStringLiteral("getactivewindow")}).trimmed().toULongLong() == panel;
    })) << "the panel did not take the keyboard";
    Desktop::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), idea});
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    EXPECT_TRUE(serverAccepted(QStringLiteral("POST"), QStringLiteral("/v1beta/openai/chat/completions")))
        << gemini.requests().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shows(reply)) << app.shownTexts().join(QLatin1Char('|')).toStdString();
    QTest::qWait(500);
    Desktop::screenshot(QStringLiteral("settings-gemini-panel-result"));
}

TEST_F(SettingsE2E, AKeptKeyCannotBeReadThroughTheAccessibilityBus)
{
    openSettingsOnGemini();
    if (HasFatalFailure())
        return;
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    Desktop::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), apiKey});
    // Return takes the place of the button here: the key is submitted from within its field.
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(shows(QStringLiteral("\u2713 Gemini connected")))
        << app.shownTexts().join(QLatin1Char('|')).toStdString();
    // The connected message need not mean that the key is stored already. Waiting for the keyring
    // makes sure the elements below are read after the key was kept.
    ASSERT_TRUE(waitFor([] { return secretToolLookup(QStringLiteral("geminiKey")) == apiKey; }))
        << "the keyring does not hold the typed key";

    // Once kept, the key is nowhere an accessibility client can read: the
    // field is empty again.
    const QList<ShownElement> elements = app.shownElements();
    // The password field has to be in the list, otherwise the checks below would also pass on a
    // window that is closed or exposes nothing.
    ASSERT_TRUE(std::any_of(elements.cbegin(), elements.cend(), [](const ShownElement &element) {
        return element.role == int(ATSPI_ROLE_PASSWORD_TEXT);
    })) << describe(elements).toStdString();
    const QString everything = app.shownTexts().join(QLatin1Char('\n'));
    EXPECT_FALSE(everything.contains(apiKey)) << everything.toStdString();
    // A masked display that leaves the last characters readable would pass the check for the whole
    // key, but it fails this one.
    EXPECT_FALSE(everything.contains(apiKey.right(6))) << everything.toStdString();
    for (const ShownElement &element : elements)
        EXPECT_FALSE(element.name.contains(apiKey)) << element.name.toStdString();
}

} // namespace
