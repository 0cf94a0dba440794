// Varnelo as a person meets it: started without a subcommand on a desktop
// with a tray, a double tap of Control in an editor, the panel next to the
// caret, a streamed result, and Ctrl+Return putting it in place of the
// selection with the clipboard coming back. Screenshots of each step go to
// the build folder.
#include "Accessibility.h"
#include "AppSession.h"
#include "Desktop.h"
#include "SessionFixture.h"
#include "Subject.h"

#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

const QString reply = QStringLiteral("Dear team, I will be there tomorrow.");
const QString sentence = QStringLiteral("ami kal ashbo");
const QString noteText = sentence + QStringLiteral("\nSecond line of the note\n");

void doubleTapControl()
{
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120"),
                      QStringLiteral("Control_L"), QStringLiteral("Control_L")});
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

class AppE2E : public SessionFixture
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.url().isEmpty()) << "the model server did not start";
        ASSERT_EQ(app.run({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ollamaURL"),
                           server.url().toString()}),
                  0)
            << app.lastOutput().toStdString();
    }

    // The panel's window once it is on screen; 0 when it did not come.
    quint64 waitForPanel()
    {
        quint64 window = 0;
        waitFor([&] { return (window = app.visibleWindow()) != 0; });
        return window;
    }

    bool panelShows(const QString &text)
    {
        return waitFor([&] { return app.shownTexts().join(QLatin1Char('\n')).contains(text); });
    }

    ModelServer server{reply};
    VarneloApp app;
};

struct EditorCase
{
    const char *name;
    bool mousepad;
};

class AppEditorsE2E : public AppE2E, public ::testing::WithParamInterface<EditorCase>
{
protected:
    std::unique_ptr<Subject> openEditorWithSentenceSelected()
    {
        std::unique_ptr<Subject> subject;
        if (GetParam().mousepad)
            subject = Subject::mousepad(noteText);
        else
            subject = Subject::editor(QStringLiteral("Note"), noteText,
                                      {QStringLiteral("--select"), QStringLiteral("0,%1").arg(sentence.size())});
        if (!subject->waitForWindow() || !subject->activate())
            return nullptr;
        if (GetParam().mousepad)
            Desktop::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                              QStringLiteral("ctrl+Home"), QStringLiteral("shift+End")});
        return subject;
    }

    QString editorText(const Subject &subject)
    {
        if (!GetParam().mousepad)
            return subject.report().value(QStringLiteral("text")).toString();
        const auto focused = platform().accessibility().systemWide()->attribute(QStringLiteral("AXFocusedUIElement"));
        const AXElementPtr element = focused ? focused->element() : nullptr;
        const auto value = element ? element->attribute(QStringLiteral("AXValue")) : std::nullopt;
        return value ? value->text().value_or(QString()) : QString();
    }
};

TEST_P(AppEditorsE2E, RewritesTheSelectionAndGivesTheClipboardBack)
{
    const QString name = QString::fromLatin1(GetParam().name);
    Desktop::ClipboardManager manager;
    ASSERT_TRUE(manager.isReady());
    const Desktop::Formats userClipboard = Desktop::sampleClipboard();
    auto owner = Desktop::ClipboardOwner::clipboard(userClipboard);
    ASSERT_TRUE(owner->isReady());
    const std::unique_ptr<Subject> editor = openEditorWithSentenceSelected();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(app.start());
    Desktop::screenshot(QStringLiteral("app-%1-1-started").arg(name));
    ASSERT_TRUE(editor->activate());

    doubleTapControl();
    const quint64 panel = waitForPanel();
    ASSERT_NE(panel, 0u) << "no panel after the double tap";
    EXPECT_TRUE(panelShows(sentence)) << app.shownTexts().join(QLatin1Char('|')).toStdString();
    // Next to the caret: the panel's top is just below the first line of
    // the editor, whose window stands at (120, 140).
    const QRect frame = Desktop::windowGeometry(panel);
    const QRect editorFrame = Desktop::windowGeometry(editor->window());
    EXPECT_LT(std::abs(frame.top() - editorFrame.top()), 120) << "panel at " << frame.top();
    EXPECT_LT(std::abs(frame.left() - editorFrame.left()), 160) << "panel at " << frame.left();
    QTest::qWait(300);
    Desktop::screenshot(QStringLiteral("app-%1-2-panel").arg(name));

    Desktop::xdotool({QStringLiteral("type"), QStringLiteral(" please")});
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(panelShows(reply)) << app.shownTexts().join(QLatin1Char('|')).toStdString();
    QTest::qWait(500); // the reveal ends and the Use button becomes active
    Desktop::screenshot(QStringLiteral("app-%1-3-result").arg(name));

    const QString expected = reply + QStringLiteral("\nSecond line of the note\n");
    EXPECT_TRUE(waitFor([&] {
        if (editorText(*editor) == expected)
            return true;
        if (app.visibleWindow() != 0)
            Desktop::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
        QTest::qWait(400);
        return editorText(*editor) == expected;
    }, 15000)) << "editor text: " << editorText(*editor).toStdString();
    QTest::qWait(300);
    Desktop::screenshot(QStringLiteral("app-%1-4-pasted").arg(name));
    EXPECT_EQ(app.visibleWindow(), 0u) << "the panel stayed open";

    // The clipboard comes back (0.6 s after the paste) while Varnelo still runs.
    Desktop::Formats after;
    const auto holdsEveryFormat = [&] {
        for (auto it = userClipboard.cbegin(); it != userClipboard.cend(); ++it) {
            if (after.value(it.key()) != it.value())
                return false;
        }
        return true;
    };
    waitFor([&] {
        after = Desktop::readClipboardElsewhere();
        return holdsEveryFormat();
    });
    for (auto it = userClipboard.cbegin(); it != userClipboard.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    // Varnelo holds the user's clipboard now. When it quits, the clipboard
    // manager takes the contents over and the clipboard outlives Varnelo.
    owner.reset();
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0);
    EXPECT_GE(manager.waitForSave(5000), int(userClipboard.size())) << "nothing was handed to the clipboard manager";
    after = Desktop::readClipboardElsewhere();
    for (auto it = userClipboard.cbegin(); it != userClipboard.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << "after quitting: " << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editors, AppEditorsE2E,
                         ::testing::Values(EditorCase{"qt-editor", false}, EditorCase{"mousepad", true}),
                         [](const auto &info) { return std::string(info.param.name) == "mousepad" ? "Mousepad" : "QtEditor"; });

TEST_F(AppE2E, AReadOnlySelectionOpensReplyMode)
{
    auto editor = Subject::editor(QStringLiteral("Message"), QStringLiteral("Kal meeting ta cancel hoye geche"),
                                  {QStringLiteral("--select"), QStringLiteral("0,32"), QStringLiteral("--read-only")});
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(editor->activate());
    doubleTapControl();
    const quint64 panel = waitForPanel();
    ASSERT_NE(panel, 0u);
    // Reply mode: the taller panel, a reply to suggest and a reply to copy
    // rather than paste. (The explanation shows in the screenshot.)
    EXPECT_TRUE(panelShows(QStringLiteral("Suggest a reply"))) << app.shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(panelShows(QStringLiteral("Copy  Ctrl+\u21A9")));
    EXPECT_EQ(Desktop::windowGeometry(panel).height(), 505);
    QTest::qWait(1500); // the explanation streams in
    Desktop::screenshot(QStringLiteral("app-reply-explained"));
}

TEST_F(AppE2E, EscapeElsewhereAndASecondDoubleTapClose)
{
    auto editor = Subject::editor(QStringLiteral("Note"), noteText);
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(editor->activate());

    // The panel has the keyboard: the double tap closes it.
    doubleTapControl();
    const quint64 panel = waitForPanel();
    ASSERT_NE(panel, 0u);
    ASSERT_TRUE(waitFor([&] {
        return Desktop::xdotoolOutput({QStringLiteral("getactivewindow")}).trimmed().toULongLong() == panel;
    })) << "the panel did not take the keyboard";
    doubleTapControl();
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow() == 0; })) << "a double tap did not close the key panel";

    // Open again, go back to the editor, press Escape there.
    doubleTapControl();
    ASSERT_NE(waitForPanel(), 0u);
    ASSERT_TRUE(editor->activate());
    Desktop::screenshot(QStringLiteral("app-panel-behind-editor"));
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow() == 0; })) << "Escape elsewhere did not close the panel";
}

TEST_F(AppE2E, OneCopyOnlyAndTheRunningCopyTakesRequests)
{
    // Nothing runs yet: the requests say so.
    EXPECT_EQ(app.run({QStringLiteral("toggle")}), 1);
    EXPECT_TRUE(app.lastOutput().contains(QStringLiteral("Varnelo is not running."))) << app.lastOutput().toStdString();

    ASSERT_TRUE(app.start());
    // A second start ends at once and the first opens its help.
    EXPECT_EQ(app.run({}), 0);
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow(QStringLiteral("Help")) != 0; }))
        << "no help window after a second start";
    QTest::qWait(300);
    Desktop::screenshot(QStringLiteral("app-second-start-help"));

    EXPECT_EQ(app.run({QStringLiteral("settings")}), 0);
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow(QStringLiteral("AI")) != 0; }));

    // A copy that hangs cannot take over; a second start says so instead of
    // ending silently as if it had.
    ::kill(pid_t(app.pid()), SIGSTOP);
    const int hungStart = app.run({});
    ::kill(pid_t(app.pid()), SIGCONT);
    EXPECT_EQ(hungStart, 1);
    EXPECT_TRUE(app.lastOutput().contains(QStringLiteral("Varnelo is already running but does not answer.")))
        << app.lastOutput().toStdString();
    // Running again, the copy serves what waited for it in order (the hung
    // start's request raises the help window) before it answers this one;
    // its windows may still take the keyboard after that, so the editor is
    // brought to the front until it stays there.
    EXPECT_EQ(app.run({QStringLiteral("settings")}), 0);

    auto editor = Subject::editor(QStringLiteral("Note"), noteText);
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(waitFor([&] { return editor->activate(); }, 20000));
    EXPECT_EQ(app.run({QStringLiteral("toggle")}), 0);
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow(QStringLiteral("Varnelo")) != 0; }))
        << "varnelo toggle did not open the panel";

    // A copy that crashed leaves its lock file and socket behind; the next
    // start is not blocked by them.
    app.crash();
    EXPECT_EQ(app.run({QStringLiteral("settings")}), 1);
    ASSERT_TRUE(app.start()) << "a crashed copy blocked the next start";
    EXPECT_EQ(app.run({QStringLiteral("settings")}), 0);
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow(QStringLiteral("AI")) != 0; }));
}

void setAccessibilityBus(bool enabled)
{
    QProcess::execute(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
                       QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                       QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
                       QStringLiteral("variant:boolean:%1").arg(enabled ? QStringLiteral("true")
                                                                        : QStringLiteral("false"))});
}

// Without the accessibility bus Varnelo may not read or paste: it asks for
// the bus, explains in its permission window, and notices the grant by itself.
TEST_F(AppE2E, ThePermissionWindowGoesByItselfOnceGranted)
{
    setAccessibilityBus(false);
    ASSERT_TRUE(app.start());
    quint64 window = 0;
    const bool shown =
        waitFor([&] { return (window = app.visibleWindow(QStringLiteral("Varnelo needs permission"))) != 0; });
    if (shown)
        Desktop::screenshot(QStringLiteral("app-permission-window"));
    setAccessibilityBus(true);
    ASSERT_TRUE(shown) << "no permission window without the accessibility bus";
    EXPECT_EQ(Desktop::windowGeometry(window).size(), QSize(460, 260));
    EXPECT_TRUE(waitFor([&] { return app.visibleWindow(QStringLiteral("Varnelo needs permission")) == 0; }))
        << "the permission window stayed after the grant";
}

// A left click opens the tray menu as a right click does; Quit ends Varnelo.
TEST_F(AppE2E, EitherClickOnTheTrayIconOpensTheMenuAndItQuitsVarnelo)
{
    ASSERT_TRUE(app.start());
    // The tray icon: Varnelo's small window docked in the tray at the top.
    quint64 icon = 0;
    ASSERT_TRUE(waitFor([&] {
        const QString found = Desktop::xdotoolOutput(
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(app.pid())});
        for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRect frame = Desktop::windowGeometry(line.trimmed().toULongLong());
            if (frame.top() >= 0 && frame.top() < 28 && frame.width() >= 16 && frame.width() <= 40) {
                icon = line.trimmed().toULongLong();
                return true;
            }
        }
        return false;
    })) << "no tray icon";
    QTest::qWait(500);
    Desktop::screenshot(QStringLiteral("app-tray"));

    const auto click = [&](const char *button) {
        Desktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(icon),
                          QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"), QString::fromLatin1(button)});
    };
    click("1");
    ASSERT_TRUE(waitFor([&] { return app.visibleWindow() != 0; })) << "no menu after a left click";
    QTest::qWait(300);
    Desktop::screenshot(QStringLiteral("app-tray-menu-left-click"));
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return app.visibleWindow() == 0; })) << "Escape did not close the menu";

    click("3");
    ASSERT_TRUE(waitFor([&] { return app.visibleWindow() != 0; })) << "no menu after a right click";
    QTest::qWait(300);
    Desktop::screenshot(QStringLiteral("app-tray-menu"));

    // The last item is Quit.
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Up"),
                      QStringLiteral("Return")});
    EXPECT_EQ(app.waitForExit(), 0);
}

} // namespace
