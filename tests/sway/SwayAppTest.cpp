// Varnelo on sway as a person meets it: the tray application running in a
// sway session, a selection in Mousepad (GTK 3 on Wayland or through XWayland),
// a double tap of Control, the panel next to the caret, a streamed result, and
// Ctrl+Return putting it in place of the selection with the user's clipboard
// (three types, one of them binary) coming back. Keys come from the session's
// test keyboard; screenshots of each step go to the output folder.
#include "AXElement.h"
#include "AXValue.h"
#include "AtspiAccessibility.h"
#include "AtspiDesktop.h"
#include "DataControlPasteboard.h"
#include "PanelPlacement.h"
#include "ChatPanel.h"
#include "SelectionMemory.h"
#include "SwayIpc.h"
#include "SwayWorkspace.h"
#include "WaylandConnection.h"
#include "VarneloUnderTest.h"
#include "WaylandSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusVariant>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace VarneloUnderTest;

namespace {

const QString sentence = QStringLiteral("ami kal ashbo");
const QString noteText = sentence + QStringLiteral("\nSecond line of the note\n");

// The visible view of process `pid` in sway's tree; empty when there is none.
QJsonObject viewOf(const SwayIpc &ipc, qint64 pid)
{
    const auto tree = ipc.blocking(SwayIpc::Message::getTree, {});
    if (!tree)
        return {};
    for (const QJsonObject &view : SwayWorkspace::views(tree->object())) {
        if (view.value(QStringLiteral("pid")).toInteger() == pid && view.value(QStringLiteral("visible")).toBool())
            return view;
    }
    return {};
}

QRect rectOf(const QJsonObject &view)
{
    const QJsonObject rect = view.value(QStringLiteral("rect")).toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

void screenshot(const QString &name)
{
    WaylandSession::run(QStringLiteral("grim"),
                        {QDir(qEnvironmentVariable("VARNELO_E2E_OUTPUT")).filePath(name + QStringLiteral(".png"))});
}

class SwayAppE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = WaylandSession::whyUnavailable())
            GTEST_SKIP() << why->toStdString();
        ASSERT_FALSE(server.url().isEmpty()) << "the model server did not start";
        ASSERT_TRUE(varnelo.run({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"),
                                 server.url()}));
    }

    // Mousepad with the note open and its first line selected, as a Wayland
    // client or through XWayland.
    bool openMousepad(bool xwayland = false)
    {
        QFile note(notes.filePath(QStringLiteral("note.txt")));
        if (!note.open(QIODevice::WriteOnly) || note.write(noteText.toUtf8()) < 0)
            return false;
        note.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), xwayland ? QStringLiteral("x11") : QStringLiteral("wayland"));
        mousepad.setProcessEnvironment(environment);
        mousepad.start(QStringLiteral("mousepad"), {note.fileName()});
        if (!waitFor([&] { return !viewOf(ipc, mousepad.processId()).isEmpty(); }, 15000))
            return false;
        QTest::qWait(500);
        return WaylandSession::keyboard("chord ctrl+Home") && WaylandSession::keyboard("chord shift+End");
    }

    // The text of the field that has the keyboard in process `pid`, read
    // over the accessibility bus; reading it changes nothing there.
    static QString focusedFieldText(qint64 pid)
    {
        struct Identity : ScreenMapping
        {
            QRectF toScreen(const QRectF &reported) const override { return reported; }
            QPoint toReported(const QPointF &screen) const override { return screen.toPoint(); }
        };
        struct Focused : AtspiDesktop
        {
            explicit Focused(qint64 pid) : pid(qint32(pid)) {}
            Window focusedWindow() const override { return {pid, std::make_shared<Identity>()}; }
            Window windowAt(const QPointF &) const override { return {}; }
            qint32 pid;
        };
        const Focused desktop(pid);
        SelectionMemory selection;
        AtspiAccessibility accessibility(desktop, selection);
        const auto focused = accessibility.systemWide()->attribute(QStringLiteral("AXFocusedUIElement"));
        const AXElementPtr field = focused ? focused->element() : nullptr;
        const auto value = field ? field->attribute(QStringLiteral("AXValue")) : std::nullopt;
        return value ? value->text().value_or(QString()) : QString();
    }

    // Varnelo running with the keyboard in `pid`'s window.
    bool startAndFocus(qint64 pid)
    {
        return varnelo.start() && ipc.blockingCommand(QStringLiteral("[pid=%1] focus").arg(pid));
    }

    void doubleTapControl()
    {
        WaylandSession::keyboard("tap Control_L");
        WaylandSession::keyboard("sleep 120");
        WaylandSession::keyboard("tap Control_L");
    }

    // The panel's view after a double tap of Control. Varnelo adds its key
    // bindings to sway a moment after it starts, so the taps are repeated
    // until the panel comes; empty when it never does.
    QJsonObject openPanelByDoubleTap()
    {
        QJsonObject panel;
        waitFor([&] {
            doubleTapControl();
            return !(panel = waitForPanel(2000)).isEmpty();
        }, 15000);
        return panel;
    }

    // The panel's view once it is on screen; empty when it did not come.
    QJsonObject waitForPanel(int timeoutMs = 5000)
    {
        QJsonObject panel;
        waitFor([&] { return !(panel = viewOf(ipc, varnelo.pid())).isEmpty(); }, timeoutMs);
        return panel;
    }

    bool focused(qint64 pid) { return viewOf(ipc, pid).value(QStringLiteral("focused")).toBool(); }

    ModelServer server;
    Varnelo varnelo;
    SwayIpc ipc;
    QTemporaryDir notes;
    QProcess mousepad;
    QProcess editor;

    void TearDown() override
    {
        stop(mousepad);
        stop(editor);
    }
};

struct EditorCase
{
    const char *name;
    bool mousepad;
    bool xwayland;
};

// The whole flow in Mousepad (GTK 3) and in the project's own Qt editor, both
// Wayland clients.
class SwayEditorsE2E : public SwayAppE2E, public ::testing::WithParamInterface<EditorCase>
{
protected:
    // The editor with the note open and its first line selected.
    bool openEditor()
    {
        if (GetParam().mousepad)
            return openMousepad(GetParam().xwayland);
        editor.setProcessEnvironment(qtWaylandEnvironment());
        editor.start(QStringLiteral(VARNELO_E2E_EDITOR),
                     {QStringLiteral("--title"), QStringLiteral("Note"), QStringLiteral("--text"), noteText,
                      QStringLiteral("--select"), QStringLiteral("0,%1").arg(sentence.size()),
                      QStringLiteral("--report"), notes.filePath(QStringLiteral("report.json"))});
        return waitFor([&] { return !viewOf(ipc, editor.processId()).isEmpty(); }, 15000);
    }

    // The editor's whole text: Mousepad's over the accessibility bus, the
    // Qt editor's from its own report.
    QString editorText()
    {
        if (GetParam().mousepad)
            return focusedFieldText(mousepad.processId());
        QFile report(notes.filePath(QStringLiteral("report.json")));
        if (!report.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(report.readAll()).object().value(QStringLiteral("text")).toString();
    }
};

TEST_P(SwayEditorsE2E, RewritesTheSelectionAndGivesTheClipboardBack)
{
    auto userConnection = WaylandConnection::open();
    ASSERT_TRUE(userConnection);
    DataControlPasteboard user(*userConnection);
    user.clearContents();
    user.writeItems({usersClipboard()});

    ASSERT_TRUE(openEditor());
    QProcess &editor = GetParam().mousepad ? mousepad : this->editor;
    const QString name = QString::fromLatin1(GetParam().name);
    // What Varnelo reads there: the selection, editable, and the caret on the
    // screen where the editor shows its first line.
    const QJsonObject before = varnelo.diagnose();
    EXPECT_EQ(before.value(QStringLiteral("compositor")).toString(), QStringLiteral("sway"));
    EXPECT_EQ(before.value(QStringLiteral("selectedText")).toString(), sentence);
    EXPECT_TRUE(before.value(QStringLiteral("selectionEditable")).toBool());
    const QJsonObject caret = before.value(QStringLiteral("caretRect")).toObject();
    const QRectF anchor(caret.value(QStringLiteral("x")).toDouble(), caret.value(QStringLiteral("y")).toDouble(),
                        caret.value(QStringLiteral("width")).toDouble(), caret.value(QStringLiteral("height")).toDouble());
    // The caret rectangle counts from the bottom-left corner of the 1280×800 screen.
    const QRect frame = rectOf(viewOf(ipc, editor.processId()));
    const double caretTop = 800 - anchor.bottom();
    EXPECT_TRUE(frame.contains(QPoint(int(anchor.x()), int(caretTop)))) << caretTop;
    EXPECT_LT(caretTop - frame.top(), 80) << "the first line lies below the editor's menu bar, if any";

    ASSERT_TRUE(varnelo.start());
    ASSERT_TRUE(ipc.blockingCommand(QStringLiteral("[pid=%1] focus").arg(editor.processId())));
    screenshot(QStringLiteral("sway-%1-1-started").arg(name));

    // Two taps, as sway's Control release bindings see them.
    QJsonObject panel = openPanelByDoubleTap();
    ASSERT_FALSE(panel.isEmpty()) << "no panel after the double tap";
    // Next to the caret, as on every desktop, floating above Mousepad.
    const QRectF screen(0, 0, 1280, 800);
    const QSizeF size(ChatPanel::width, ChatPanel::heightFor(false));
    const QPointF expected = desktopTopLeft(panelOrigin({ScreenFrame{screen, screen}}, anchor, size), size, screen);
    EXPECT_TRUE(waitFor([&] {
        panel = viewOf(ipc, varnelo.pid());
        return (rectOf(panel).topLeft() - expected.toPoint()).manhattanLength() <= 4;
    })) << "panel at " << rectOf(panel).x() << "," << rectOf(panel).y() << ", expected " << expected.x() << ","
        << expected.y();
    EXPECT_EQ(panel.value(QStringLiteral("type")).toString(), QStringLiteral("floating_con"));
    EXPECT_TRUE(panel.value(QStringLiteral("focused")).toBool()) << "the keyboard is not in the panel";
    QTest::qWait(300);
    screenshot(QStringLiteral("sway-%1-2-panel").arg(name));

    WaylandSession::keyboard("type  please"); // " please", after the selected text
    WaylandSession::keyboard("tap Return");
    QTest::qWait(3000); // the answer streams in and its reveal ends
    screenshot(QStringLiteral("sway-%1-3-result").arg(name));
    WaylandSession::keyboard("chord ctrl+Return");
    ASSERT_TRUE(waitFor([&] { return viewOf(ipc, varnelo.pid()).isEmpty(); })) << "the panel stayed open";
    EXPECT_TRUE(waitFor([&] { return viewOf(ipc, editor.processId()).value(QStringLiteral("focused")).toBool(); }))
        << "the keyboard did not go back to the editor";

    // The reply in place of the selection. The clipboard is left alone until
    // then: Varnelo waits for the editor to read the reply before it puts the
    // user's clipboard back, and a read by this test would count.
    const QString expectedText = reply + QStringLiteral("\nSecond line of the note\n");
    EXPECT_TRUE(waitFor([&] { return editorText() == expectedText; }, 10000))
        << "the editor holds: " << editorText().toStdString();
    screenshot(QStringLiteral("sway-%1-4-pasted").arg(name));
    // Then the user's clipboard comes back, every type byte for byte, while
    // Varnelo still runs.
    const auto holdsUsersClipboard = [&] {
        std::optional<std::optional<QList<PasteboardItem>>> read;
        user.readSnapshot(2s, nullptr, [&](std::optional<QList<PasteboardItem>> items) { read = items; });
        waitFor([&] { return read.has_value(); }, 3000);
        return read && *read && **read == QList<PasteboardItem>{usersClipboard()};
    };
    EXPECT_TRUE(waitFor(holdsUsersClipboard, 8000)) << "the clipboard did not come back";

    varnelo.terminate();
    EXPECT_EQ(varnelo.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Editors, SwayEditorsE2E,
                         ::testing::Values(EditorCase{"mousepad", true, false}, EditorCase{"qt-editor", false, false},
                                           EditorCase{"mousepad-xwayland", true, true}),
                         [](const auto &info) {
                             return std::string(info.param.xwayland ? "MousepadOnXWayland"
                                                    : info.param.mousepad ? "Mousepad" : "QtEditor");
                         });

TEST_F(SwayAppE2E, ChordsOpenNothingAndEscapeASecondDoubleTapAndToggleClose)
{
    ASSERT_TRUE(openMousepad());
    ASSERT_TRUE(startAndFocus(mousepad.processId()));
    ASSERT_FALSE(openPanelByDoubleTap().isEmpty()) << "no panel after the double tap";
    WaylandSession::keyboard("tap Escape");
    ASSERT_TRUE(waitFor([&] { return viewOf(ipc, varnelo.pid()).isEmpty(); })) << "Escape left the panel open";

    // Shortcuts typed quickly are no taps: Control goes down and up around
    // another key, or together with another modifier.
    for (const char *command : {"press Control_L", "tap c", "release Control_L", "press Control_L", "tap c",
                                "release Control_L", "press Shift_L", "press Control_L", "release Control_L",
                                "release Shift_L", "press Control_R", "tap Home", "release Control_R"})
        WaylandSession::keyboard(command);
    EXPECT_TRUE(waitForPanel(1500).isEmpty()) << "a shortcut opened the panel";
    EXPECT_TRUE(waitFor([&] { return focused(mousepad.processId()); })) << "the keyboard did not go back to Mousepad";

    // A second double tap closes the panel.
    ASSERT_FALSE(openPanelByDoubleTap().isEmpty()) << "no panel after the double tap";
    QTest::qWait(500); // the taps that opened it are over
    doubleTapControl();
    EXPECT_TRUE(waitFor([&] { return viewOf(ipc, varnelo.pid()).isEmpty(); }))
        << "a second double tap left the panel open";

    // `varnelo toggle` opens the panel for the window in front and closes it again.
    ASSERT_TRUE(varnelo.run({QStringLiteral("toggle")}));
    EXPECT_FALSE(waitForPanel().isEmpty()) << "toggle opened no panel";
    ASSERT_TRUE(varnelo.run({QStringLiteral("toggle")}));
    EXPECT_TRUE(waitFor([&] { return viewOf(ipc, varnelo.pid()).isEmpty(); })) << "toggle left the panel open";
}

// The settings and the help open as ordinary windows that sway gives the
// keyboard, never kept on every workspace as the panel is.
TEST_F(SwayAppE2E, SettingsAndHelpOpenAsOrdinaryWindows)
{
    ASSERT_TRUE(varnelo.start());
    const auto windowTitled = [&](const QString &part) {
        const QJsonObject view = viewOf(ipc, varnelo.pid());
        return view.value(QStringLiteral("name")).toString().contains(part) ? view : QJsonObject();
    };
    // Right after it starts Varnelo is still building its windows, which
    // under the sanitizers takes longer than a command waits for an answer:
    // the command is repeated until one is answered (it only raises the
    // settings window again).
    ASSERT_TRUE(waitFor([&] { return varnelo.run({QStringLiteral("settings")}).has_value(); }, 30000))
        << "varnelo settings was never answered";
    QJsonObject settings;
    ASSERT_TRUE(waitFor([&] { return !(settings = windowTitled(QStringLiteral("AI"))).isEmpty(); }))
        << "no settings window";
    // sway floats a window of fixed size by itself; only the panel is made
    // sticky.
    EXPECT_FALSE(settings.value(QStringLiteral("sticky")).toBool());
    EXPECT_TRUE(waitFor([&] { return windowTitled(QStringLiteral("AI")).value(QStringLiteral("focused")).toBool(); }))
        << "the settings window did not get the keyboard";
    QTest::qWait(500);
    screenshot(QStringLiteral("sway-settings"));

    // A second start opens the help in the running copy.
    ASSERT_TRUE(varnelo.run({}));
    EXPECT_TRUE(waitFor([&] { return !windowTitled(QStringLiteral("Help")).isEmpty(); })) << "no help window";
    QTest::qWait(500);
    screenshot(QStringLiteral("sway-help"));
}

// Varnelo's icon in swaybar's tray (the session runs with the bar): the item
// is registered with the bar's StatusNotifierWatcher and offers its menu.
TEST_F(SwayAppE2E, TheTrayIconIsInSwaybar)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")))
        GTEST_SKIP() << "the session runs without swaybar";
    ASSERT_TRUE(varnelo.start());
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    // Items are listed as "service/path"; Varnelo's service is its own connection.
    QString item;
    ASSERT_TRUE(waitFor([&] {
        for (const QString &entry : watcher.property("RegisteredStatusNotifierItems").toStringList()) {
            const QString service = entry.section(QLatin1Char('/'), 0, 0);
            if (bus.interface()->servicePid(service).value() == uint(varnelo.pid()))
                item = entry;
        }
        return !item.isEmpty();
    })) << "Varnelo registered no tray item";
    const QString service = item.section(QLatin1Char('/'), 0, 0);
    const QString path = QLatin1Char('/') + item.section(QLatin1Char('/'), 1);
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const auto get = [&](const char *name) {
        const QDBusMessage reply = properties.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierItem"),
                                                   QString::fromLatin1(name));
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    };
    EXPECT_EQ(get("Status").toString(), QStringLiteral("Active"));
    EXPECT_FALSE(get("Menu").isNull()) << "the item offers no menu";
    QTest::qWait(1000);
    screenshot(QStringLiteral("sway-tray"));
}

// A message someone sent, selected in a window where it cannot be edited:
// the project's Qt editor made read-only, and zenity's text view (GTK 3).
class SwayReplyE2E : public SwayAppE2E, public ::testing::WithParamInterface<bool>
{
protected:
    // The window showing `message` with all of it selected.
    bool openMessage(const QString &message)
    {
        if (!GetParam()) {
            editor.setProcessEnvironment(qtWaylandEnvironment());
            editor.start(QStringLiteral(VARNELO_E2E_EDITOR),
                         {QStringLiteral("--title"), QStringLiteral("Message"), QStringLiteral("--text"), message,
                          QStringLiteral("--select"), QStringLiteral("0,%1").arg(message.size()),
                          QStringLiteral("--read-only")});
            return waitFor([&] { return !viewOf(ipc, editor.processId()).isEmpty(); }, 15000);
        }
        QFile file(notes.filePath(QStringLiteral("message.txt")));
        if (!file.open(QIODevice::WriteOnly) || file.write(message.toUtf8()) < 0)
            return false;
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        editor.setProcessEnvironment(environment);
        editor.start(QStringLiteral("zenity"), {QStringLiteral("--text-info"), QStringLiteral("--title=Message"),
                                                QStringLiteral("--filename=%1").arg(file.fileName())});
        if (!waitFor([&] { return !viewOf(ipc, editor.processId()).isEmpty(); }, 15000))
            return false;
        QTest::qWait(500);
        return WaylandSession::keyboard("chord ctrl+Home") && WaylandSession::keyboard("chord ctrl+shift+End");
    }
};

TEST_P(SwayReplyE2E, AReadOnlySelectionOpensReplyMode)
{
    const QString message = QStringLiteral("Can you send the report by Friday?");
    ASSERT_TRUE(openMessage(message));
    QTest::qWait(500);

    const QJsonObject read = varnelo.diagnose();
    EXPECT_EQ(read.value(QStringLiteral("selectedText")).toString(), message);
    EXPECT_FALSE(read.value(QStringLiteral("selectionEditable")).toBool(true));

    ASSERT_TRUE(startAndFocus(editor.processId()));
    QJsonObject panel = openPanelByDoubleTap();
    ASSERT_FALSE(panel.isEmpty()) << "no panel after the double tap";
    // Reply mode shows the message above the reply: the taller panel.
    EXPECT_TRUE(waitFor([&] {
        panel = viewOf(ipc, varnelo.pid());
        return rectOf(panel).height() == ChatPanel::heightFor(true);
    })) << "panel height " << rectOf(panel).height();
    QTest::qWait(300);
    screenshot(QStringLiteral("sway-reply-%1").arg(GetParam() ? QStringLiteral("gtk") : QStringLiteral("qt")));
}

INSTANTIATE_TEST_SUITE_P(Windows, SwayReplyE2E, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "GtkTextView" : "QtEditor"); });

} // namespace
