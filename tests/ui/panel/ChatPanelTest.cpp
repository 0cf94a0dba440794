/*
 * Drives the chat panel in a real window and checks its place, size, keyboard focus, closing and
 * editing keys. PanelFixture supplies the panel, its model and counters for the cancel and close
 * callbacks. Most tests first call openAndWaitForKeyboard, because input sent before the window is
 * active and the editor focused would not arrive. A table of selection methods then reuses the
 * same setup, and the last test builds a panel on the X11 platform to see what the window manager
 * is told.
 */
#include "PanelFixture.h"

#include "ChatPanel.h"
#include "Platform.h"
#include "QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The item of the panel's view with that object name, searched through the
// visual tree (items made by repeaters are no QObject children).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // Depth first, starting with the root itself; the first match wins, and null means no item has
    // the name.
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *item(const PanelFixture &fixture, const char *name)
{
    return findItem(fixture.view(), QString::fromLatin1(name));
}

// QTest's mouse functions take window coordinates, so the item's centre is mapped to the scene.
QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The real panel on the session's X server (run under run-session).
class ChatPanelTest : public ::testing::Test
{
protected:
    QWindow *window() { return fixture.panel().window(); }
    // Looked up in two steps: the field through the visual tree, then the editor among its QObject
    // descendants. The field's result is used unchecked, so "inputField" must exist in the view.
    QQuickItem *editor() { return item(fixture, "inputField")->findChild<QQuickItem *>(QStringLiteral("editor")); }

    // The waits go in the order in which things happen: the window is exposed, becomes active, and
    // then the editor takes the focus. Tests that send keys or clicks rely on the last step.
    void openAndWaitForKeyboard(const QString &selection = QString(), bool editable = true)
    {
        ASSERT_TRUE(fixture.open(selection, editable));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window(), 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.panel().isKeyWindow(); }, 10000))
            << "the panel never became the active window";
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor()->hasActiveFocus(); }, 5000));
    }

    // GoogleTest makes a new fixture for each test, so the counters start afresh and no panel is
    // shared.
    PanelFixture fixture;
};

TEST_F(ChatPanelTest, IsCreatedHiddenAndOpensBelowTheCaretWithTheKeyboard)
{
    EXPECT_FALSE(fixture.panel().isVisible());
    openAndWaitForKeyboard();
    // The caret's bottom is 120 pixels below the top of the display; the
    // panel's top edge is 6 pixels lower.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->position() == QPoint(40, 126); }, 5000))
        << window()->position().x() << "," << window()->position().y();
    EXPECT_EQ(window()->size(), QSize(480, 375));

    // What is typed must reach the model through the focused field.
    fixture.type(QStringLiteral("kal dekha hobe"));
    EXPECT_EQ(fixture.model().command(), QStringLiteral("kal dekha hobe"));

    fixture.panel().hide();
    EXPECT_FALSE(fixture.panel().isVisible());
    EXPECT_FALSE(fixture.panel().isKeyWindow());
}

TEST_F(ChatPanelTest, HeightFollowsTheModeAndKeepsTheTopEdge)
{
    // Set before opening, so the answer is ready when the panel asks for it.
    fixture.scriptExplanation({QStringLiteral("Meeting bondho.")});
    openAndWaitForKeyboard(QStringLiteral("The meeting is cancelled."), false);
    // The panel knows its new height at once, while the window follows through the X server; hence
    // a plain check here and a wait below.
    EXPECT_EQ(fixture.panel().panelHeight(), 505);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->height() == 505; }, 5000));
    // Taken once the height has settled, to compare after the panel shrinks from 505 to 375.
    const int top = window()->y();

    fixture.model().toggleMode();
    EXPECT_EQ(fixture.panel().panelHeight(), 375);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->height() == 375; }, 5000));
    EXPECT_EQ(window()->y(), top);
    EXPECT_EQ(fixture.view()->height(), 375);
}

TEST_F(ChatPanelTest, CloseButtonAndCloseRequestCallOnCancelAndNeverClose)
{
    openAndWaitForKeyboard();
    QQuickItem *close = item(fixture, "closeButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, {}, centreOf(close));
    EXPECT_EQ(fixture.cancelCount, 1);

    // A close request from outside, as from the window manager, counts as a second cancel. The
    // panel stays visible: hiding it is left to whoever receives the callback.
    window()->close();
    EXPECT_EQ(fixture.cancelCount, 2);
    EXPECT_TRUE(fixture.panel().isVisible());
    EXPECT_EQ(fixture.closeCount, 0);
}

TEST_F(ChatPanelTest, EscapeClosesThroughTheModel)
{
    openAndWaitForKeyboard();
    // Unlike the close button, Escape raises closeCount.
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_EQ(fixture.closeCount, 1);
}

TEST_F(ChatPanelTest, EditingShortcutsReachTheFocusedField)
{
    openAndWaitForKeyboard(QStringLiteral("Hello"));
    // Starts with a space, so pasting at the end of "Hello" gives "Hello world".
    QGuiApplication::clipboard()->setText(QStringLiteral(" world"));

    // The result says whether the key was used, which is separate from whether the text changed.
    EXPECT_TRUE(fixture.sendKeyPress(Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(fixture.model().command(), QStringLiteral("Hello world"));

    EXPECT_TRUE(fixture.sendKeyPress(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(fixture.model().command(), QStringLiteral("Hello"));
    EXPECT_TRUE(fixture.sendKeyPress(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(fixture.model().command(), QStringLiteral("Hello world"));
    // Nothing left to redo: the key is still used, and nothing changes.
    EXPECT_TRUE(fixture.sendKeyPress(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(fixture.model().command(), QStringLiteral("Hello world"));

    EXPECT_TRUE(fixture.sendKeyPress(Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(fixture.sendKeyPress(Qt::Key_X, Qt::ControlModifier));
    // Cut must empty the field and also leave the text on the clipboard.
    EXPECT_EQ(fixture.model().command(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello world"));

    // Control+Alt+C is no editing shortcut and nothing else uses it.
    EXPECT_FALSE(fixture.sendKeyPress(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier));
}

// Each way of selecting text in the panel's fields, from the input with the
// cursor at the end.
struct SelectionCase
{
    const char *name;
    // Receives the window, the editor and the fixture; an entry uses those it needs.
    std::function<void(QWindow *, QQuickItem *, PanelFixture &)> select;
};

// GoogleTest finds this by the argument's type and prints the name; otherwise it would print the
// raw bytes of the struct.
void PrintTo(const SelectionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Adds the parameter to ChatPanelTest, whose helpers and fixture the selection tests use
// unchanged.
class PanelSelectionTest : public ChatPanelTest, public ::testing::WithParamInterface<SelectionCase>
{
};

// On X11 the primary selection is what a middle click pastes. Selecting text in the panel must not
// take it from the program that holds it.
TEST_P(PanelSelectionTest, LeavesThePrimarySelectionAlone)
{
    openAndWaitForKeyboard(QStringLiteral("Select some of these words"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Without a primary selection the final check would pass with nothing tested.
    ASSERT_TRUE(clipboard->supportsSelection());
    // Another program's selection, as when the user comes from an editor.
    clipboard->clear(QClipboard::Selection);
    // Makes sure the application starts without the selection, so owning it at the end could only
    // come from the step under test.
    ASSERT_FALSE(clipboard->ownsSelection());

    // At the end of the text, so that Shift with Home or Left has something to its left to select.
    editor()->setProperty("cursorPosition", fixture.model().command().size());
    GetParam().select(window(), editor(), fixture);
    // Guards against a pass in which the selection step did nothing.
    EXPECT_FALSE(editor()->property("selectedText").toString().isEmpty()) << "nothing was selected";
    EXPECT_FALSE(clipboard->ownsSelection());
}

// A point x pixels from the field's left edge, at half its height, in window coordinates.
QPoint inField(QQuickItem *field, qreal x)
{
    return field->mapToScene(QPointF(x, field->height() / 2)).toPoint();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PanelSelectionTest,
    ::testing::Values(
        SelectionCase{"MouseDrag",
                      [](QWindow *window, QQuickItem *field, PanelFixture &) {
                          // Selects by dragging from x 2 to x 90, with a move in between.
                          QTest::mousePress(window, Qt::LeftButton, {}, inField(field, 2));
                          QTest::mouseMove(window, inField(field, 40));
                          QTest::mouseMove(window, inField(field, 90));
                          QTest::mouseRelease(window, Qt::LeftButton, {}, inField(field, 90));
                      }},
        SelectionCase{"DoubleClick",
                      [](QWindow *window, QQuickItem *field, PanelFixture &) {
                          QTest::mouseDClick(window, Qt::LeftButton, {}, inField(field, 20));
                      }},
        SelectionCase{"ShiftHome",
                      [](QWindow *window, QQuickItem *, PanelFixture &) {
                          QTest::keyClick(window, Qt::Key_Home, Qt::ShiftModifier);
                      }},
        SelectionCase{"ShiftLeft",
                      [](QWindow *window, QQuickItem *, PanelFixture &) {
                          QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
                      }},
        SelectionCase{"ControlShiftLeft",
                      [](QWindow *window, QQuickItem *, PanelFixture &) {
                          QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
                      }},
        SelectionCase{"SelectAll",
                      [](QWindow *, QQuickItem *, PanelFixture &fixture) {
                          // Sent the way the editing shortcuts test sends its keys.
                          fixture.sendKeyPress(Qt::Key_A, Qt::ControlModifier);
                      }}),
    [](const ::testing::TestParamInfo<SelectionCase> &info) { return std::string(info.param.name); });

// With the desktop's own platform the window manager is told to keep the
// panel above other windows, on every workspace (desktop 0xFFFFFFFF) and out
// of the taskbar.
TEST(ChatPanelDesktopTest, TellsTheWindowManagerItIsAFloatingPanel)
{
    // Null when X11 cannot be used; the failure then prints the reason.
    std::unique_ptr<Platform> platform = createX11Platform();
    ASSERT_NE(platform, nullptr) << x11UnavailableReason().toStdString();
    ChatViewModel model(platform->pasteboard());
    // Declared last and so destroyed first, before the model and the platform it was built with.
    ChatPanel panel(model, *platform);
    panel.place(QRectF(100, 500, 2, 16));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.window(), 10000));

    // Outside the lambda, so a failure can print what the last run of xprop said.
    QString states;
    // The window manager may apply the states some time after the window appears, so xprop is run
    // again until one output holds all four entries or 10 seconds pass.
    const bool complete = QTest::qWaitFor(
        [&] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panel.window()->winId()),
                                                  QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_DESKTOP")});
            xprop.waitForFinished(5000);
            states = QString::fromUtf8(xprop.readAllStandardOutput());
            return states.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"))
                && states.contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"))
                && states.contains(QLatin1String("_NET_WM_STATE_ABOVE"))
                && states.contains(QLatin1String("_NET_WM_DESKTOP(CARDINAL) = 4294967295"));
        },
        10000);
    EXPECT_TRUE(complete) << states.toStdString();
}

} // namespace
