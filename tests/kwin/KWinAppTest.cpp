// Varnelo on KWin as a person meets it: Varnelo as installed (run-kwin-session
// --install: the program and the menu entry the package ships) in a Plasma
// session (a headless KWin with its permission check on), a selection in
// Mousepad (GTK 3 on Wayland), a double tap of Control, the panel next to the
// caret, a streamed result, and Ctrl+Return putting it in place of the
// selection with the user's clipboard (three types, one of them binary)
// coming back; the keys typed with a person's timing (double taps 80 to 250
// ms apart, Control let go 0 to 150 ms after Return); the tap reaching
// Varnelo the way this KWin offers (kwinrc's [ModifierOnlyShortcuts] on KWin
// 5, a kglobalaccel shortcut on KWin 6), named so by `varnelo diagnose`, and
// gone again once Varnelo quit; Escape, shortcuts typed quickly, a second
// double tap and `varnelo toggle`; Reply mode from a read-only selection in
// the project's Qt editor; fake input for programs KWin knows a desktop file
// of, and none for others; and Varnelo's KWin script running after another
// script was unloaded. Keys come from the session's test keyboard (fake
// input); windows are watched through a KWin script bridge of the test's own.
#include "ChatPanel.h"
#include "DataControlPasteboard.h"
#include "KGlobalAccelShortcut.h"
#include "KWinBridge.h"
#include "KWinConfigText.h"
#include "KWinTapMechanism.h"
#include "KWinTapSource.h"
#include "KWinWorkspace.h"
#include "PanelPlacement.h"
#include "VarneloUnderTest.h"
#include "WaylandConnection.h"
#include "WaylandSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace VarneloUnderTest;

namespace {

const QString sentence = QStringLiteral("ami kal ashbo");
const QString noteText = sentence + QStringLiteral("\nSecond line of the note\n");
// What the user has in kwinrc besides KWin's own entries: Meta opens
// nothing, the group Varnelo adds to is there, and the last line has no line
// break.
const QByteArray usersEntries = "\n[ModifierOnlyShortcuts]\nMeta=";

std::optional<QString> whyUnavailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")).isEmpty())
        return QStringLiteral("kwin_wayland is not installed");
    if (!qEnvironmentVariableIsSet("VARNELO_E2E_CONFIG_HOME")
        || qEnvironmentVariable("XDG_CURRENT_DESKTOP") != QLatin1String("KDE"))
        return QStringLiteral("not inside tests/e2e/run-kwin-session");
    if (!qEnvironmentVariableIsSet("VARNELO_E2E_PROGRAM"))
        return QStringLiteral("run-kwin-session was not asked to --install Varnelo");
    return std::nullopt;
}

// How this KWin reports a lone Control tap.
KWinTapMechanism::Kind tapMechanism()
{
    return KWinTapMechanism::choose(KWinTapMechanism::discover(QDBusConnection::sessionBus()));
}

// The capability `name` in `varnelo diagnose --json`'s output.
QJsonObject capability(const QJsonObject &diagnosis, const QString &name)
{
    for (const QJsonValue &value : diagnosis.value(QStringLiteral("capabilities")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return value.toObject();
    }
    return {};
}

// Whether Varnelo's way of hearing taps is in place in KWin: its kwinrc
// entry, or its kglobalaccel shortcut on Control alone.
bool tapHookInPlace(KWinTapMechanism::Kind mechanism)
{
    if (mechanism == KWinTapMechanism::Kind::globalShortcut)
        return KGlobalAccelShortcut::registeredKeys(QDBusConnection::sessionBus())
            == std::optional<QList<int>>(QList<int>{KGlobalAccelShortcut::controlAlone});
    QFile file(QDir(qEnvironmentVariable("VARNELO_E2E_CONFIG_HOME")).filePath(QStringLiteral("kwinrc")));
    return file.open(QIODevice::ReadOnly)
        && KWinConfigText::entry(file.readAll(), QStringLiteral("ModifierOnlyShortcuts"), QStringLiteral("Control"))
        == QString::fromLatin1(KWinTapSource::value);
}

// The session's configuration folder, where KWin reads kwinrc.
QString sessionConfigHome()
{
    return qEnvironmentVariable("VARNELO_E2E_CONFIG_HOME");
}

QString kwinrcPath()
{
    return QDir(sessionConfigHome()).filePath(QStringLiteral("kwinrc"));
}

std::optional<QByteArray> kwinrc()
{
    QFile file(kwinrcPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The screen as KWin shows it, through its screenshot interface (which the
// session's relaxed permission checks open to the test), saved as NAME.png
// in the output folder.
void screenshot(const QString &name)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"),
                                                       QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                       QStringLiteral("org.kde.KWin.ScreenShot2"),
                                                       QStringLiteral("CaptureArea"));
    call << 0 << 0 << 1280u << 800u << QVariantMap()
         << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
    // KWin writes the pixels until it closes its end, which may be before it
    // answers: they are read meanwhile.
    QByteArray pixels;
    std::thread reader([&pixels, readEnd = pipe[0]] {
        char buffer[65536];
        pollfd readable{readEnd, POLLIN, 0};
        // Ten seconds at most, should KWin never close its end.
        for (int waits = 0; waits < 100 && ::poll(&readable, 1, 100) >= 0; ++waits) {
            if (!(readable.revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            pixels.append(buffer, n);
        }
    });
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    ::close(pipe[1]); // the call carried a copy
    reader.join();
    ::close(pipe[0]);
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) {
        // KWin 6 takes screenshots only when it composites with OpenGL, which
        // a headless KWin on a machine without a render node does not.
        std::cerr << "no screenshot " << name.toStdString() << ": this KWin has no screenshot interface ("
                  << reply.errorMessage().toStdString() << ")\n";
        return;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << "no screenshot: " << reply.errorMessage().toStdString();
        return;
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().first());
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || qsizetype(stride) * height > pixels.size()) {
        ADD_FAILURE() << "a screenshot of " << width << "x" << height << " came with " << pixels.size() << " bytes";
        return;
    }
    const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), width, height, stride, format);
    image.save(QDir(qEnvironmentVariable("VARNELO_E2E_OUTPUT")).filePath(name + QStringLiteral(".png")));
}

class KWinAppE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = whyUnavailable())
            GTEST_SKIP() << why->toStdString();
        ASSERT_FALSE(server.url().isEmpty()) << "the model server did not start";
        ASSERT_TRUE(varnelo.run({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"),
                                 server.url()}));
        ASSERT_TRUE(bridge.start()) << "KWin did not run the test's script";
    }

    void TearDown() override
    {
        stop(mousepad);
        stop(editor);
    }

    // The window of process `pid` as KWin last reported it; empty when it has none.
    QJsonObject windowOf(qint64 pid) const
    {
        for (const QJsonValue &window : bridge.windows()) {
            if (window.toObject().value(QStringLiteral("pid")).toInteger() == pid)
                return window.toObject();
        }
        return {};
    }

    bool isActive(qint64 pid) const
    {
        return bridge.activeWindow().value(QStringLiteral("pid")).toInteger() == pid;
    }

    // Mousepad with the note open and its first line selected.
    bool openMousepad()
    {
        QFile note(notes.filePath(QStringLiteral("note.txt")));
        if (!note.open(QIODevice::WriteOnly) || note.write(noteText.toUtf8()) < 0)
            return false;
        note.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        mousepad.setProcessEnvironment(environment);
        mousepad.start(QStringLiteral("mousepad"), {note.fileName()});
        if (!waitFor([&] { return isActive(mousepad.processId()); }, 15000))
            return false;
        QTest::qWait(500);
        return WaylandSession::keyboard("chord ctrl+Home") && WaylandSession::keyboard("chord shift+End");
    }

    // The note as Mousepad saves it once it has changed: Ctrl+S is typed
    // until the file on disk is no longer the one the test wrote (the paste
    // comes a moment after the panel closed).
    QByteArray savedNote()
    {
        QByteArray text;
        waitFor([&] {
            WaylandSession::keyboard("chord ctrl+s");
            QTest::qWait(500);
            QFile note(notes.filePath(QStringLiteral("note.txt")));
            return note.open(QIODevice::ReadOnly) && (text = note.readAll()) != noteText.toUtf8();
        }, 15000);
        return text;
    }

    // Two taps of Control as a person makes them: each held a moment, the
    // second `gapMs` after the first was let go.
    void doubleTapControl(int gapMs = 150)
    {
        for (const QByteArray &command : {QByteArray("press Control_L"), QByteArray("sleep 60"),
                                          QByteArray("release Control_L"), "sleep " + QByteArray::number(gapMs),
                                          QByteArray("press Control_L"), QByteArray("sleep 60"),
                                          QByteArray("release Control_L")})
            WaylandSession::keyboard(command);
    }

    // Ctrl+Return as a person types it: Control down, Return down and up,
    // Control let go `releaseMs` later.
    void controlReturn(int releaseMs)
    {
        WaylandSession::keyboard("press Control_L");
        WaylandSession::keyboard("sleep 40");
        WaylandSession::keyboard("tap Return");
        if (releaseMs > 0)
            WaylandSession::keyboard("sleep " + QByteArray::number(releaseMs));
        WaylandSession::keyboard("release Control_L");
    }

    // The panel's window once it is on screen; empty when it did not come.
    QJsonObject waitForPanel(int timeoutMs = 5000)
    {
        QJsonObject panel;
        waitFor([&] { return !(panel = windowOf(varnelo.pid())).isEmpty(); }, timeoutMs);
        return panel;
    }

    // The panel after a double tap of Control. KWin takes Varnelo's kwinrc
    // entry a moment after Varnelo starts, so the taps are repeated until the
    // panel comes; empty when it never does.
    QJsonObject openPanelByDoubleTap(int gapMs = 150)
    {
        QJsonObject panel;
        waitFor([&] {
            doubleTapControl(gapMs);
            return !(panel = waitForPanel(2000)).isEmpty();
        }, 15000);
        return panel;
    }

    bool panelClosed()
    {
        return waitFor([&] { return windowOf(varnelo.pid()).isEmpty(); });
    }

    ModelServer server;
    QProcess editor;
    // Varnelo edits the session's kwinrc, so it shares the session's configuration folder.
    Varnelo varnelo{sessionConfigHome()};
    KWinBridge bridge;
    QTemporaryDir notes;
    QProcess mousepad;
};

// A person's timing: how long after letting go of Control the second tap
// comes, and how long after Return Control is let go.
struct Timing
{
    int tapGapMs;
    int controlReleaseMs;
};

class KWinRewrite : public KWinAppE2E, public ::testing::WithParamInterface<Timing>
{
};

// What the clipboard holds, as another client sees each new selection
// announced, without reading it (a read would count as the application's).
enum class Held { users, result, empty, other };

Held held(const QStringList &types)
{
    if (types.contains(QStringLiteral("application/x-varnelo-test")))
        return Held::users;
    if (types.isEmpty())
        return Held::empty;
    return types.contains(QStringLiteral("text/plain")) ? Held::result : Held::other;
}

std::string describe(const QList<std::pair<qint64, Held>> &seen)
{
    static const char *names[] = {"the user's", "the result", "nothing", "something else"};
    std::string text;
    for (const auto &[ms, what] : seen)
        text += std::to_string(ms) + " ms: " + names[int(what)] + "; ";
    return text;
}

TEST_P(KWinRewrite, RewritesTheSelectionInMousepadGivesTheClipboardBackAndLeavesNothingInKWin)
{
    const Timing timing = GetParam();
    const KWinTapMechanism::Kind mechanism = tapMechanism();
    // KWin keeps its desktops and tiles in kwinrc (run-kwin-session waits
    // until it has written them): the user's entries go after KWin's.
    const QByteArray usersKwinrc = kwinrc().value_or(QByteArray()) + usersEntries;
    QFile rc(kwinrcPath());
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly) && rc.write(usersKwinrc) == usersKwinrc.size());
    rc.close();

    auto userConnection = WaylandConnection::open();
    ASSERT_TRUE(userConnection);
    DataControlPasteboard user(*userConnection);
    user.clearContents();
    user.writeItems({usersClipboard()});

    ASSERT_TRUE(openMousepad()) << "Mousepad did not become the active window";
    const QJsonObject before = varnelo.diagnose();
    EXPECT_EQ(before.value(QStringLiteral("compositor")).toString(), QStringLiteral("kwin"));
    EXPECT_EQ(before.value(QStringLiteral("selectedText")).toString(), sentence);
    EXPECT_TRUE(before.value(QStringLiteral("selectionEditable")).toBool());
    EXPECT_TRUE(capability(before, QStringLiteral("sending keys")).value(QStringLiteral("available")).toBool())
        << "KWin gave the installed Varnelo no fake input";
    const QJsonObject caret = before.value(QStringLiteral("caretRect")).toObject();
    const QRectF anchor(caret.value(QStringLiteral("x")).toDouble(), caret.value(QStringLiteral("y")).toDouble(),
                        caret.value(QStringLiteral("width")).toDouble(), caret.value(QStringLiteral("height")).toDouble());
    // The caret rectangle counts from the bottom-left corner of the 1280×800 screen.
    const QRectF editor = KWinWorkspace::rectOf(windowOf(mousepad.processId()), "frame");
    const double caretTop = 800 - anchor.bottom();
    EXPECT_TRUE(editor.contains(QPointF(anchor.x(), caretTop))) << caretTop;
    EXPECT_LT(caretTop - editor.top(), 80) << "the first line lies below Mousepad's menu bar";

    ASSERT_TRUE(varnelo.start());
    // While Varnelo runs, a lone Control tap reaches it the way this KWin
    // offers, and `varnelo diagnose` names that way.
    EXPECT_TRUE(waitFor([&] { return tapHookInPlace(mechanism); })) << "Varnelo's tap entry or shortcut is not in KWin";
    const QString tapLine = capability(varnelo.diagnose(), QStringLiteral("double tap of Control"))
                                .value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(tapLine.contains(mechanism == KWinTapMechanism::Kind::globalShortcut
                                     ? QStringLiteral("global shortcut")
                                     : QStringLiteral("entry in [ModifierOnlyShortcuts]")))
        << tapLine.toStdString();

    QJsonObject panel = openPanelByDoubleTap(timing.tapGapMs);
    ASSERT_FALSE(panel.isEmpty()) << "no panel after the double tap";
    const QRectF screen(0, 0, 1280, 800);
    const QSizeF size(ChatPanel::width, ChatPanel::heightFor(false));
    const QPointF expected = desktopTopLeft(panelOrigin({ScreenFrame{screen, screen}}, anchor, size), size, screen);
    EXPECT_TRUE(waitFor([&] {
        panel = windowOf(varnelo.pid());
        return (KWinWorkspace::rectOf(panel, "frame").topLeft() - expected).manhattanLength() <= 4;
    })) << "panel at " << KWinWorkspace::rectOf(panel, "frame").x() << "," << KWinWorkspace::rectOf(panel, "frame").y()
        << ", expected " << expected.x() << "," << expected.y();
    EXPECT_TRUE(panel.value(QStringLiteral("keepAbove")).toBool()) << "the panel is not kept above Mousepad";
    EXPECT_TRUE(waitFor([&] { return isActive(varnelo.pid()); })) << "the keyboard is not in the panel";
    QTest::qWait(300);
    screenshot(QStringLiteral("kwin-1-panel"));

    WaylandSession::keyboard("type  please"); // " please", after the selected text
    WaylandSession::keyboard("tap Return");
    QTest::qWait(3000); // the answer streams in and its reveal ends
    screenshot(QStringLiteral("kwin-2-result"));

    // From Ctrl+Return on, every selection announced is noted, unread.
    QList<std::pair<qint64, Held>> seen;
    QElapsedTimer clock;
    QObject::connect(&user, &DataControlPasteboard::changed, &user,
                     [&] { seen.append({clock.elapsed(), held(user.types(0))}); });
    clock.start();
    controlReturn(timing.controlReleaseMs);
    ASSERT_TRUE(waitFor([&] { return windowOf(varnelo.pid()).isEmpty(); })) << "the panel stayed open";
    EXPECT_TRUE(waitFor([&] { return isActive(mousepad.processId()); })) << "the keyboard did not go back to Mousepad";

    // The rewritten sentence in place of the selection, then the user's
    // clipboard back, every type byte for byte, while Varnelo still runs.
    EXPECT_EQ(savedNote().toStdString(), (reply + QStringLiteral("\nSecond line of the note\n")).toStdString());
    const auto holdsUsersClipboard = [&] {
        std::optional<std::optional<QList<PasteboardItem>>> read;
        user.readSnapshot(2s, nullptr, [&](std::optional<QList<PasteboardItem>> items) { read = items; });
        waitFor([&] { return read.has_value(); }, 3000);
        return read && *read && **read == QList<PasteboardItem>{usersClipboard()};
    };
    EXPECT_TRUE(waitFor([&] { return !seen.isEmpty() && seen.last().second == Held::users; }, 8000))
        << "the clipboard did not come back: " << describe(seen);
    EXPECT_TRUE(holdsUsersClipboard()) << "the user's clipboard came back changed";
    // The clipboard went from the user's to the result and back, with no
    // moment in between where it held neither, and the user's came back
    // once Mousepad had read the result, not when the wait for that gave up
    // (five seconds).
    QList<Held> steps;
    for (const auto &[ms, what] : std::as_const(seen)) {
        if (steps.isEmpty() || steps.last() != what)
            steps << what;
    }
    EXPECT_EQ(steps, (QList<Held>{Held::result, Held::users})) << describe(seen);
    const auto result = std::find_if(seen.cbegin(), seen.cend(), [](const auto &s) { return s.second == Held::result; });
    if (result != seen.cend() && seen.last().second == Held::users) {
        const qint64 back = seen.last().first - result->first;
        std::printf("the user's clipboard came back %lld ms after the result went on it\n", (long long)back);
        EXPECT_LT(back, 4000) << describe(seen);
    }
    screenshot(QStringLiteral("kwin-3-pasted"));

    varnelo.terminate();
    EXPECT_EQ(varnelo.waitForExit(), 0);
    EXPECT_EQ(kwinrc(), std::optional<QByteArray>(usersKwinrc)) << "kwinrc changed";
    EXPECT_FALSE(tapHookInPlace(mechanism)) << "Varnelo left its tap entry or shortcut in KWin";
    if (mechanism == KWinTapMechanism::Kind::globalShortcut) {
        EXPECT_EQ(KGlobalAccelShortcut::registeredKeys(QDBusConnection::sessionBus()),
                  std::optional<QList<int>>(QList<int>()))
            << "Varnelo's shortcut stayed registered in kglobalaccel";
    }
}

// Double taps 80 to 250 ms apart; Control let go with Return, 30 ms after
// it, and 150 ms after it (later than Varnelo closes the panel).
INSTANTIATE_TEST_SUITE_P(PersonsTiming, KWinRewrite,
                         ::testing::Values(Timing{80, 0}, Timing{150, 30}, Timing{250, 150}),
                         [](const ::testing::TestParamInfo<Timing> &info) {
                             return "Gap" + std::to_string(info.param.tapGapMs) + "msRelease"
                                 + std::to_string(info.param.controlReleaseMs) + "ms";
                         });

TEST_F(KWinAppE2E, KWinOffersFakeInputOnlyToProgramsItKnowsADesktopFileOf)
{
    // This test program has no desktop file.
    auto connection = WaylandConnection::open();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->fakeInput(), nullptr) << "KWin offered fake input to a program without a desktop file";
    // The test keyboard has one in the session's applications folder, and
    // says "ready" only once KWin gave it a keyboard.
    QFile keyboardLog(QDir(qEnvironmentVariable("VARNELO_E2E_SESSION")).filePath(QStringLiteral("keyboard.log")));
    ASSERT_TRUE(keyboardLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(keyboardLog.readAll().startsWith("ready")) << "KWin gave the test keyboard no fake input";

    // Varnelo as installed types; the build's own program, which no desktop
    // file names, does not, and says why and what to do, not to turn on
    // accessibility.
    EXPECT_TRUE(capability(varnelo.diagnose(), QStringLiteral("sending keys")).value(QStringLiteral("available")).toBool());
    const QJsonObject build = capability(varnelo.diagnose(QStringLiteral(VARNELO_EXECUTABLE)), QStringLiteral("sending keys"));
    EXPECT_FALSE(build.value(QStringLiteral("available")).toBool(true));
    const QString advice = build.value(QStringLiteral("detail")).toString();
    for (const QString &words : {QStringLiteral("X-KDE-Wayland-Interfaces"), QStringLiteral("Exec="),
                                 QFileInfo(QStringLiteral(VARNELO_EXECUTABLE)).canonicalFilePath()})
        EXPECT_TRUE(advice.contains(words)) << advice.toStdString();
    EXPECT_FALSE(advice.contains(QStringLiteral("ccessibility"))) << advice.toStdString();
}

TEST_F(KWinAppE2E, VarnelosScriptRunsAfterAnotherScriptWasUnloaded)
{
    // KWin numbers a script by how many are loaded: with two scripts of
    // someone else's loaded and the first unloaded, the next script gets the
    // second one's number.
    bridge.stop();
    QTemporaryDir scripts;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto scripting = [](const QString &method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                              QStringLiteral("org.kde.kwin.Scripting"), method);
    };
    QList<int> ids;
    for (const QString &name : {QStringLiteral("someone-elses-first"), QStringLiteral("someone-elses-second")}) {
        QFile file(scripts.filePath(name + QStringLiteral(".js")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("print('" + name.toUtf8() + "');\n") > 0);
        file.close();
        QDBusMessage load = scripting(QStringLiteral("loadScript"));
        load << file.fileName() << name;
        const QDBusMessage reply = bus.call(load, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ids << reply.arguments().value(0).toInt();
    }
    ASSERT_EQ(bus.call(scripting(QStringLiteral("start")), QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
    QDBusMessage unload = scripting(QStringLiteral("unloadScript"));
    unload << QStringLiteral("someone-elses-first");
    ASSERT_TRUE(bus.call(unload, QDBus::Block, 5000).arguments().value(0).toBool());

    // Varnelo's script runs all the same and reports to Varnelo.
    // (start() is true once the script reported the active window.)
    EXPECT_TRUE(bridge.start()) << "Varnelo's script did not run after a load numbered " << ids.value(1);
    unload.setArguments({QStringLiteral("someone-elses-second")});
    bus.call(unload, QDBus::Block, 5000);
}

TEST_F(KWinAppE2E, ChordsOpenNothingAndEscapeASecondDoubleTapAndToggleClose)
{
    ASSERT_TRUE(openMousepad()) << "Mousepad did not become the active window";
    ASSERT_TRUE(varnelo.start());
    ASSERT_FALSE(openPanelByDoubleTap().isEmpty()) << "no panel after the double tap";
    WaylandSession::keyboard("tap Escape");
    ASSERT_TRUE(panelClosed()) << "Escape left the panel open";
    EXPECT_TRUE(waitFor([&] { return isActive(mousepad.processId()); })) << "the keyboard did not go back to Mousepad";

    // Shortcuts typed quickly are no taps: Control goes down and up around
    // another key, or together with another modifier.
    for (const char *command : {"press Control_L", "tap c", "release Control_L", "press Control_L", "tap c",
                                "release Control_L", "press Shift_L", "press Control_L", "release Control_L",
                                "release Shift_L", "press Control_R", "tap Home", "release Control_R"})
        WaylandSession::keyboard(command);
    EXPECT_TRUE(waitForPanel(1500).isEmpty()) << "a shortcut opened the panel";

    // A second double tap closes the panel.
    ASSERT_FALSE(openPanelByDoubleTap().isEmpty()) << "no panel after the double tap";
    QTest::qWait(500); // the taps that opened it are over
    doubleTapControl();
    EXPECT_TRUE(panelClosed()) << "a second double tap left the panel open";

    // `varnelo toggle` opens the panel for the window in front and closes it again.
    ASSERT_TRUE(varnelo.run({QStringLiteral("toggle")}));
    EXPECT_FALSE(waitForPanel().isEmpty()) << "toggle opened no panel";
    ASSERT_TRUE(varnelo.run({QStringLiteral("toggle")}));
    EXPECT_TRUE(panelClosed()) << "toggle left the panel open";
}

TEST_F(KWinAppE2E, AReadOnlySelectionInAQtWindowOpensReplyMode)
{
    const QString message = QStringLiteral("Can you send the report by Friday?");
    editor.setProcessEnvironment(qtWaylandEnvironment());
    editor.start(QStringLiteral(VARNELO_E2E_EDITOR),
                 {QStringLiteral("--title"), QStringLiteral("Message"), QStringLiteral("--text"), message,
                  QStringLiteral("--select"), QStringLiteral("0,%1").arg(message.size()),
                  QStringLiteral("--read-only")});
    ASSERT_TRUE(waitFor([&] { return isActive(editor.processId()); }, 15000));
    QTest::qWait(500);

    const QJsonObject read = varnelo.diagnose();
    EXPECT_EQ(read.value(QStringLiteral("selectedText")).toString(), message);
    EXPECT_FALSE(read.value(QStringLiteral("selectionEditable")).toBool(true));

    ASSERT_TRUE(varnelo.start());
    QJsonObject panel = openPanelByDoubleTap();
    ASSERT_FALSE(panel.isEmpty()) << "no panel after the double tap";
    // Reply mode shows the message above the reply: the taller panel.
    EXPECT_TRUE(waitFor([&] {
        panel = windowOf(varnelo.pid());
        return KWinWorkspace::rectOf(panel, "frame").height() == ChatPanel::heightFor(true);
    })) << "panel height " << KWinWorkspace::rectOf(panel, "frame").height();
    QTest::qWait(300);
    screenshot(QStringLiteral("kwin-4-reply"));
}

} // namespace
