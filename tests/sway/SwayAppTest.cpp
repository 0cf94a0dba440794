// Varnelo on sway as a person meets it: the tray application running in a
// sway session, a selection in Mousepad (GTK 3 on Wayland), a double tap of
// Control, the panel next to the caret, a streamed result, and Ctrl+Return
// putting it in place of the selection with the user's clipboard (three
// types, one of them binary) coming back. Keys come from the session's test
// keyboard; screenshots of each step go to the output folder.
#include "DataControlPasteboard.h"
#include "PanelPlacement.h"
#include "ChatPanel.h"
#include "SwayIpc.h"
#include "SwayWorkspace.h"
#include "WaylandConnection.h"
#include "VarneloUnderTest.h"
#include "WaylandSession.h"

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
        if (!waitFor([&] { return !viewOf(ipc, mousepad.processId()).isEmpty(); }, 15000))
            return false;
        QTest::qWait(500);
        return WaylandSession::keyboard("chord ctrl+Home") && WaylandSession::keyboard("chord shift+End");
    }

    // Mousepad's whole text, as Varnelo reads it once it is all selected.
    QString mousepadText()
    {
        WaylandSession::keyboard("chord ctrl+a");
        QTest::qWait(200);
        return varnelo.diagnose().value(QStringLiteral("selectedText")).toString();
    }

    ModelServer server;
    Varnelo varnelo;
    SwayIpc ipc;
    QTemporaryDir notes;
    QProcess mousepad;

    void TearDown() override { stop(mousepad); }
};

TEST_F(SwayAppE2E, RewritesTheSelectionInMousepadAndGivesTheClipboardBack)
{
    auto userConnection = WaylandConnection::open();
    ASSERT_TRUE(userConnection);
    DataControlPasteboard user(*userConnection);
    user.clearContents();
    user.writeItems({usersClipboard()});

    ASSERT_TRUE(openMousepad());
    // What Varnelo reads there: the selection, editable, and the caret on the
    // screen where Mousepad shows its first line.
    const QJsonObject before = varnelo.diagnose();
    EXPECT_EQ(before.value(QStringLiteral("compositor")).toString(), QStringLiteral("sway"));
    EXPECT_EQ(before.value(QStringLiteral("selectedText")).toString(), sentence);
    EXPECT_TRUE(before.value(QStringLiteral("selectionEditable")).toBool());
    const QJsonObject caret = before.value(QStringLiteral("caretRect")).toObject();
    const QRectF anchor(caret.value(QStringLiteral("x")).toDouble(), caret.value(QStringLiteral("y")).toDouble(),
                        caret.value(QStringLiteral("width")).toDouble(), caret.value(QStringLiteral("height")).toDouble());
    // The caret rectangle counts from the bottom-left corner of the 1280×800 screen.
    const QRect editor = rectOf(viewOf(ipc, mousepad.processId()));
    const double caretTop = 800 - anchor.bottom();
    EXPECT_TRUE(editor.contains(QPoint(int(anchor.x()), int(caretTop)))) << caretTop;
    EXPECT_LT(caretTop - editor.top(), 80) << "the first line lies below Mousepad's menu bar";

    ASSERT_TRUE(varnelo.start());
    ASSERT_TRUE(ipc.blockingCommand(QStringLiteral("[pid=%1] focus").arg(mousepad.processId())));
    screenshot(QStringLiteral("sway-app-1-started"));

    // Two taps, as sway's Control release bindings see them.
    QJsonObject panel;
    ASSERT_TRUE(waitFor([&] {
        WaylandSession::keyboard("tap Control_L");
        WaylandSession::keyboard("sleep 120");
        WaylandSession::keyboard("tap Control_L");
        return waitFor([&] { return !(panel = viewOf(ipc, varnelo.pid())).isEmpty(); }, 2000);
    }, 15000)) << "no panel after the double tap";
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
    screenshot(QStringLiteral("sway-app-2-panel"));

    WaylandSession::keyboard("type please");
    WaylandSession::keyboard("tap Return");
    QTest::qWait(3000); // the answer streams in and its reveal ends
    screenshot(QStringLiteral("sway-app-3-result"));
    WaylandSession::keyboard("chord ctrl+Return");
    ASSERT_TRUE(waitFor([&] { return viewOf(ipc, varnelo.pid()).isEmpty(); })) << "the panel stayed open";
    EXPECT_TRUE(waitFor([&] { return viewOf(ipc, mousepad.processId()).value(QStringLiteral("focused")).toBool(); }))
        << "the keyboard did not go back to Mousepad";

    // The user's clipboard comes back, every type byte for byte, while
    // Varnelo still runs.
    const auto holdsUsersClipboard = [&] {
        std::optional<std::optional<QList<PasteboardItem>>> read;
        user.readSnapshot(2s, nullptr, [&](std::optional<QList<PasteboardItem>> items) { read = items; });
        waitFor([&] { return read.has_value(); }, 3000);
        return read && *read && **read == QList<PasteboardItem>{usersClipboard()};
    };
    EXPECT_TRUE(waitFor(holdsUsersClipboard, 8000)) << "the clipboard did not come back";
    QTest::qWait(300);
    screenshot(QStringLiteral("sway-app-4-pasted"));
    // Mousepad keeps the file's last line break out of its text.
    EXPECT_EQ(mousepadText().toStdString(), (reply + QStringLiteral("\nSecond line of the note")).toStdString());

    varnelo.terminate();
    EXPECT_EQ(varnelo.waitForExit(), 0);
}

} // namespace
