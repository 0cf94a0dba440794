/*
 * Drives the real coordinator and panel on the fake platform and checks what a user would notice:
 * which window is up, where, in which mode, and what reaches the clipboard and the keyboard. A
 * test shapes the fakes first where the starting conditions matter, then calls launch(), which
 * builds the delegate and sets `panel`; `panel`, vm() and tray() are unusable before that. Input
 * enters as posted events, as requests from other launches or as direct calls on the delegate, and
 * results are read from the windows, the view model and the fakes' records. Clipboard and focus
 * changes may need the event loop, hence the waits.
 */
#include "CoordinatorFixture.h"

#include "Bundle.h"
#include "Config.h"
#include "HotkeyMonitor.h"
#include "Notifications.h"
#include "Paster.h"
#include "PermissionModel.h"
#include "PermissionWindow.h"
#include "QtPrinters.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QQuickItem>
#include <QtMath>
#include <QQuickView>
#include <QSignalSpy>
#include <QSystemTrayIcon>

namespace {

// The double tap of Control as the hotkey monitor sees it.
void doubleTap(FakePlatform &platform)
{
    // The clock moves before each event, so the press and release of the two taps fall 0.05, 0.10,
    // 0.15 and 0.20 seconds after the start. No real time passes. Flags of 0 on the second event
    // of a tap mean that the modifier is up again.
    for (int tap = 0; tap < 2; ++tap) {
        platform.clock().advance(0.05);
        platform.events().post(InputEvent::flagsChanged(KeyCode::leftCommand, ModifierFlag::command));
        platform.clock().advance(0.05);
        platform.events().post(InputEvent::flagsChanged(KeyCode::leftCommand, 0));
    }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AppDelegateTest : public CoordinatorFixture
{
};

TEST_F(AppDelegateTest, ADoubleTapOpensThePanelAtTheCaretWithTheSelection)
{
    launch();
    // The taps go through the fake event source, so this covers the path from the monitor to the
    // panel, which a direct hotkeyPressed() would skip.
    doubleTap(platform);
    ASSERT_TRUE(panel->isVisible());
    // The fixture's caret is at x 300 with its bottom 300 points above the screen's lower edge...
    // in Qt's coordinates the panel belongs at (300, 306), 6 below the caret's bottom edge at 300.
    EXPECT_EQ(panel->window()->position(), belowAnchor(caret));
    EXPECT_EQ(vm().command(), QStringLiteral("Hello"));
    // Rewrite mode follows from the fixture's focused field, whose AXValue is settable.
    EXPECT_EQ(vm().mode(), ChatViewModel::Mode::rewrite);
    EXPECT_EQ(vm().sourceAppName(), QStringLiteral("Mousepad"));
    EXPECT_EQ(panel->panelHeight(), AppDelegate::rewriteHeight);
    EXPECT_EQ(delegate->context()->app->processId, editor.processId);
    // Activation is reported through the event loop, so being the key window has to be waited for,
    // unlike visibility.
    EXPECT_TRUE(waitForKey());
}

TEST_F(AppDelegateTest, TheHotkeyMovesThePanelBetweenItsStates)
{
    launch();
    delegate->hotkeyPressed();
    ASSERT_TRUE(waitForKey());
    // The token is a counter that rises when the input is to take focus. This value serves to show
    // at the end that the second opening raised it too.
    const int focusBefore = vm().focusToken();

    // Key: the double tap closes it.
    delegate->hotkeyPressed();
    EXPECT_FALSE(panel->isVisible());

    // Visible but another window has the keyboard: back to the front, input focused.
    delegate->hotkeyPressed();
    ASSERT_TRUE(waitForKey());
    vm().setCommand(QStringLiteral("an idea in progress"));
    // A second window of this process takes the keyboard, which leaves the panel visible but not
    // key. The loss must be complete before the next press, because a press while the panel is
    // still key closes it.
    QWindow elsewhere;
    elsewhere.show();
    elsewhere.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isKeyWindow(); }, 5000));
    // Read after the keyboard has moved away, so that the +1 below measures this one press and not
    // the opening before it.
    const int focus = vm().focusToken();
    delegate->hotkeyPressed();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(waitForKey());
    EXPECT_EQ(vm().command(), QStringLiteral("an idea in progress")) << "the panel was opened anew";
    EXPECT_EQ(vm().focusToken(), focus + 1);
    EXPECT_GT(focus, focusBefore);
}

TEST_F(AppDelegateTest, SourceApplicationName)
{
    // Its identifier equals the own identifier in the table, which is what marks the front
    // application as Varnelo itself.
    const RunningApp own{1, QStringLiteral("org.varnelo.Varnelo"), QStringLiteral("Varnelo"), {}, false, 5};
    RunningApp unnamed = editor;
    unnamed.localizedName.reset();
    RunningApp noIdentifier = editor;
    noIdentifier.identifier.reset();
    // The two optional identifiers are compared as a whole, so two missing ones count as equal:
    // the front application is then taken for Varnelo and gets no name. With one missing they
    // differ, and "Mousepad" is shown.
    const struct
    {
        const char *name;
        std::optional<RunningApp> front;
        std::optional<QString> ownIdentifier;
        QString expected;
    } cases[] = {
        {"another application", editor, QStringLiteral("org.varnelo.Varnelo"), QStringLiteral("Mousepad")},
        {"Varnelo itself", own, QStringLiteral("org.varnelo.Varnelo"), QString()},
        {"no application", std::nullopt, QStringLiteral("org.varnelo.Varnelo"), QString()},
        {"an application without a name", unnamed, QStringLiteral("org.varnelo.Varnelo"), QString()},
        {"both without identifier", noIdentifier, std::nullopt, QString()},
        {"only the application without identifier", noIdentifier, QStringLiteral("org.varnelo.Varnelo"),
         QStringLiteral("Mousepad")},
    };
    launch();
    for (const auto &c : cases) {
        // Front application and own identifier have to be in place before menuOpen(), which reads
        // them. Closing at the end of the turn lets the next case start from a closed panel.
        platform.workspace().setFrontmost(c.front);
        platform.workspace().setOwnIdentifier(c.ownIdentifier);
        delegate->menuOpen();
        EXPECT_EQ(vm().sourceAppName(), c.expected) << c.name;
        delegate->closePanel();
    }
}

TEST_F(AppDelegateTest, WithoutACaretThePanelOpensAtTheMouse)
{
    // Replaces the fixture's answer for the caret's bounds while the selection and its range stay,
    // so the missing position is the one difference.
    focused->answer(QStringLiteral("AXBoundsForRange"), [](const AXValue &) { return std::nullopt; });
    launch();
    delegate->menuOpen();
    ASSERT_TRUE(panel->isVisible());
    // The mouse counts as an anchor without size. At x 100 and 100 points above the lower edge,
    // that gives (100, 106) in Qt's coordinates.
    EXPECT_EQ(panel->window()->position(), belowAnchor(QRectF(platform.screens().mouse, QSizeF(0, 0))));
}

TEST_F(AppDelegateTest, AReadOnlySelectionOpensReplyModeTallerWithItsTopEdgeKept)
{
    // Text that cannot be written back cannot be rewritten in place, so the opening picks reply
    // mode. The attribute is changed before menuOpen() because the mode is settled there.
    focused->setSettable(QStringLiteral("AXValue"), false);
    launch();
    delegate->menuOpen();
    EXPECT_EQ(vm().mode(), ChatViewModel::Mode::reply);
    EXPECT_EQ(panel->panelHeight(), AppDelegate::replyHeight);
    delegate->closePanel();

    // Switching modes in the open panel keeps its top edge.
    focused->setSettable(QStringLiteral("AXValue"), true);
    delegate->menuOpen();
    ASSERT_EQ(panel->panelHeight(), AppDelegate::rewriteHeight);
    // Moves the top edge away from the opening position of 306. If the resize placed the panel at
    // its anchor again, or kept the bottom edge instead, y would no longer be 120.
    panel->window()->setY(120);
    vm().toggleMode();
    EXPECT_EQ(vm().mode(), ChatViewModel::Mode::reply);
    EXPECT_EQ(panel->panelHeight(), AppDelegate::replyHeight);
    EXPECT_EQ(panel->window()->y(), 120);
}

TEST_F(AppDelegateTest, EscapeInAnotherApplicationClosesThePanel)
{
    launch();
    platform.events().post(InputEvent::keyDown(KeyCode::escape)); // nothing open: nothing happens
    delegate->menuOpen();
    vm().setCommand(QStringLiteral("an idea"));
    // An ordinary key typed elsewhere must leave the panel open; otherwise the Escape below would
    // prove nothing.
    platform.events().post(InputEvent::keyDown(KeyCode::c));
    EXPECT_TRUE(panel->isVisible());
    platform.events().post(InputEvent::keyDown(KeyCode::escape));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AppDelegateTest, TheCancelOfThePanelClosesIt)
{
    launch();
    delegate->menuOpen();
    // The callback has to be set before it can be called, so an empty one ends the test here.
    ASSERT_TRUE(panel->onCancel);
    panel->onCancel();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AppDelegateTest, UsePastesIntoTheApplicationCapturedWhenThePanelOpened)
{
    launch();
    delegate->menuOpen();
    // The user clicks into another application before pressing Use.
    const RunningApp other{99, QStringLiteral("Terminal"), QStringLiteral("Terminal"), {}, false, 9};
    // Process 99 is now in front, but the paste belongs to process 4242, which the panel's context
    // has held since the opening.
    platform.workspace().switchTo(other);
    platform.pasteboard().setString(QStringLiteral("the user's clipboard"));

    delegate->useResult(QStringLiteral("Polished text"));
    // Closing the panel, activating the editor and filling the clipboard are all expected by the
    // time useResult() returns, so these checks do not wait.
    EXPECT_FALSE(panel->isVisible());
    ASSERT_FALSE(platform.workspace().activated().isEmpty());
    EXPECT_EQ(platform.workspace().activated().last().processId, editor.processId);
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("Polished text"));
    // The keystroke comes after a delay that gives the target time to come forward. The user's
    // clipboard returns later still, since restoring it before the target has read it would paste
    // the wrong text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform.keys().chords().isEmpty(); }, 3000));
    EXPECT_EQ(platform.keys().chords().last().keyCode, KeyCode::v);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return platform.pasteboard().string() == QStringLiteral("the user's clipboard"); }, 3000));
}

TEST_F(AppDelegateTest, QuitWaitsForTheClipboardToComeBack)
{
    launch();
    delegate->menuOpen();
    platform.pasteboard().setString(QStringLiteral("the user's clipboard"));
    // Connected before quit() so that a signal sent too early would be counted as well.
    QSignalSpy terminated(delegate.get(), &AppDelegate::terminated);
    delegate->useResult(QStringLiteral("Polished text"));
    delegate->quit();
    // The restore is still pending at this point. Ending now would leave "Polished text" on the
    // user's clipboard.
    EXPECT_EQ(terminated.count(), 0);
    ASSERT_TRUE(terminated.wait(5000));
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("the user's clipboard"));

    // With nothing in flight Quit is immediate.
    QSignalSpy again(delegate.get(), &AppDelegate::terminated);
    // The new spy starts at zero, and its count is checked without running the event loop, so the
    // signal must come from within this call.
    delegate->quit();
    EXPECT_EQ(again.count(), 1);
}

TEST_F(AppDelegateTest, UseWithoutPermissionLeavesTheTextAndShowsThePermissionWindow)
{
    launch();
    delegate->menuOpen();
    // Permission goes after launch and after the opening, so it is useResult() that has to notice
    // the loss and bring up the window.
    platform.trust().trusted = false;
    delegate->useResult(QStringLiteral("Polished text"));
    // The result stays on the clipboard, where the user can still paste it by hand.
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("Polished text"));
    ASSERT_TRUE(delegate->permissionWindow());
    EXPECT_TRUE(delegate->permissionWindow()->isVisible());
    // Watching is what lets a later grant be noticed without a restart.
    EXPECT_TRUE(delegate->permissionModel().isWatching());
}

TEST_F(AppDelegateTest, UseWhereVarneloCannotTypeCopiesAndSaysSo)
{
    launch();
    delegate->menuOpen();
    platform.trust().trusted = false;
    platform.trust().byHand = true;
    // The open panel keeps the answer it got when it opened; the changed trust takes effect at the
    // next opening.
    EXPECT_FALSE(delegate->vm().pastesByHand());
    delegate->closePanel();
    delegate->menuOpen();
    EXPECT_TRUE(delegate->vm().pastesByHand());
    platform.pasteboard().setString(QStringLiteral("the user's clipboard"));
    const auto chordsBefore = platform.keys().chords().size();
    delegate->useResult(QStringLiteral("Polished text"));
    // The panel stays up here, unlike after a normal Use, because the notice is shown in it.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(delegate->vm().notice(),
              QStringLiteral("Copied \u2014 press ") + platform.terms().pasteShortcut);
    // The window may not have been built at all, so a null pointer is accepted as well as a hidden
    // window.
    EXPECT_FALSE(delegate->permissionWindow() && delegate->permissionWindow()->isVisible());
    // Nothing is typed and the result stays.
    QTest::qWait(Paster::pasteDelayMs + Paster::restoreDelayMs + 200);
    // The wait outlasts both of the paster's delays by 200 ms, so a late keystroke or a restored
    // clipboard would show up here.
    EXPECT_EQ(platform.keys().chords().size(), chordsBefore);
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("Polished text"));

    // The next opening starts without the notice.
    delegate->closePanel();
    delegate->menuOpen();
    EXPECT_TRUE(delegate->vm().notice().isEmpty());
}

TEST_F(AppDelegateTest, TheMenusGrantItemOpensThePaneOrTheWindowThatActsInPlace)
{
    platform.trust().trusted = true;
    launch();
    delegate->openAXSettings();
    // With the texts as they are by default, the item goes straight to the system's pane and shows
    // no window.
    EXPECT_EQ(platform.trust().paneOpenings, 1);
    EXPECT_FALSE(delegate->permissionWindow() && delegate->permissionWindow()->isVisible());

    // GNOME: the window's button turns the extension on; the item shows the window.
    platform.trust().texts.defaultStaysOpen = true;
    // The flag changes after launch and still counts, so the texts are asked for on use. The count
    // of 1 below shows that the pane was not opened a second time.
    delegate->openAXSettings();
    EXPECT_EQ(platform.trust().paneOpenings, 1);
    ASSERT_TRUE(delegate->permissionWindow());
    EXPECT_TRUE(delegate->permissionWindow()->isVisible());
}

// GNOME's words are longer than macOS's, and an outcome may follow: the
// window grows so that nothing is cut off, in the light and the dark palette.
TEST_F(AppDelegateTest, ThePermissionWindowGrowsToItsWords)
{
    PermissionTexts texts = PermissionTexts::systemSettings();
    texts.heading = QStringLiteral("Turn on Varnelo's GNOME Shell extension");
    texts.message = QStringLiteral(
        "GNOME lets no app watch the keyboard or type into other apps. Varnelo's extension does both for it: it "
        "notices your double tap of Ctrl, puts the panel next to your text and pastes the result when you press Use. "
        "Turn On Extension adds it to your enabled extensions. If Varnelo was installed since you logged in, log out "
        "and back in once afterwards: GNOME Shell loads a newly installed extension only when it starts.");
    texts.hint = QStringLiteral("Rather go without it? Add Shortcut makes Ctrl+Alt+W open Varnelo for the app you "
                                "are typing in; Use then copies the result, and you paste it with Ctrl+V.");
    // An empty label removes its button, which is checked for each palette below.
    texts.resetLabel.clear();
    texts.alternativeLabel = QStringLiteral("Add Shortcut");
    texts.openSettingsLabel = QStringLiteral("Turn On Extension");
    texts.defaultStaysOpen = true;
    // Texts, trust and outcome are set before launch(), which brings up the permission window when
    // trust is missing.
    platform.trust().texts = texts;
    platform.trust().trusted = false;
    platform.trust().outcome = QStringLiteral(
        "Varnelo's extension is turned on. If the double tap of Ctrl does nothing yet, log out and back in once.");
    launch();
    ASSERT_TRUE(delegate->permissionWindow());
    QQuickView *window = delegate->permissionWindow()->view();
    // Produces the outcome, the fourth text the window has to make room for. The window remains
    // visible because defaultStaysOpen is set.
    delegate->permissionModel().openSettings();
    EXPECT_TRUE(window->isVisible());

    const QDir folder(QStringLiteral(VARNELO_SCREENSHOT_DIR));
    // Saving an image does not create missing folders.
    folder.mkpath(QStringLiteral("."));
    for (const bool dark : {false, true}) {
        // The first turn uses the palette unchanged; the second overrides the roles for the dark
        // one.
        QPalette palette;
        if (dark) {
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            palette.setColor(QPalette::WindowText, Qt::white);
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        QGuiApplication::setPalette(palette);
        // Lets the palette change reach the scene and the layout settle before anything is
        // measured.
        QTest::qWait(50);
        QQuickItem *root = window->rootObject();
        ASSERT_TRUE(root);
        EXPECT_GT(window->height(), PermissionWindow::height);
        // The implicit height can be fractional while the window's is whole: content of 500.2
        // needs 501, so the value is rounded up.
        EXPECT_GE(window->height(), qCeil(root->implicitHeight()));
        for (const char *name : {"heading", "message", "hint", "outcome"}) {
            // Items are found by objectName, so renaming one in the QML ends the test at the
            // assertion below.
            auto *label = root->findChild<QQuickItem *>(QLatin1String(name));
            ASSERT_TRUE(label) << name;
            EXPECT_TRUE(label->isVisible()) << name;
            // Inside the window, with nothing elided or cut.
            const QRectF inWindow = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
            // The label's rectangle was mapped to scene coordinates, so it can be compared with
            // the window's size however deeply the label is nested.
            EXPECT_LE(inWindow.bottom(), window->height()) << name;
            EXPECT_LE(inWindow.right(), window->width()) << name;
            // Catches text that was elided to fit, which the geometry alone would not reveal. The
            // item has to expose `truncated`, as an unknown property reads as false.
            EXPECT_FALSE(label->property("truncated").toBool()) << name;
        }
        for (const char *name : {"alternativeButton", "defaultButton"}) {
            auto *button = root->findChild<QQuickItem *>(QLatin1String(name));
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_LE(button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).bottom(),
                      window->height()) << name;
        }
        EXPECT_FALSE(root->findChild<QQuickItem *>(QStringLiteral("resetButton"))->isVisible());
        EXPECT_TRUE(window->grabWindow().save(
            folder.filePath(dark ? QStringLiteral("permission-gnome-dark.png") : QStringLiteral("permission-gnome.png"))));
    }
    // The palette belongs to the whole application and would otherwise carry over into the tests
    // that follow.
    QGuiApplication::setPalette(QPalette());
}

TEST_F(AppDelegateTest, LaunchWithoutPermissionShowsTheWindowUntilTheGrant)
{
    platform.trust().trusted = false;
    launch();
    ASSERT_TRUE(delegate->permissionWindow());
    // The view is kept for the checks after the grant, which hides it.
    QQuickView *window = delegate->permissionWindow()->view();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), QStringLiteral("Varnelo needs permission"));
    // The default texts fit the base size, the counterpart to the growth checked with the longer
    // ones.
    EXPECT_EQ(window->size(), QSize(PermissionWindow::width, PermissionWindow::height));
    // At a launch without permission the first thing asked of the system is to reset the app's
    // entry, before anything else is logged.
    EXPECT_EQ(platform.trust().log.first(), QStringLiteral("reset org.varnelo.Varnelo"));
    // Emitting the signal stands in for the user opening the menu. The items' visibility is
    // brought up to date on it, so it is sent again after the grant.
    tray().menu()->aboutToShow();
    EXPECT_TRUE(tray().axItem->isVisible());

    // A second start meanwhile brings the permission window forward, not the settings.
    delegate->handleReopen();
    EXPECT_EQ(delegate->settingsWindow(), nullptr);

    // The grant is noticed within about a second: the window goes, the
    // hotkey starts again, and the menu item goes.
    const int monitorsBefore = platform.events().monitorCount();
    platform.trust().trusted = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    EXPECT_FALSE(delegate->permissionModel().isWatching());
    // Starting the hotkey again must replace its monitors. If they were added to the old ones, the
    // count would rise and a key event would be handled more than once.
    EXPECT_EQ(platform.events().monitorCount(), monitorsBefore);
    doubleTap(platform);
    EXPECT_TRUE(panel->isVisible()) << "the hotkey did not work after the grant";
    tray().menu()->aboutToShow();
    EXPECT_FALSE(tray().axItem->isVisible());
}

TEST_F(AppDelegateTest, PermissionWindowButtons)
{
    platform.trust().trusted = false;
    launch();
    QSignalSpy terminated(delegate.get(), &AppDelegate::terminated);
    // Launch has already logged its reset; clearing leaves just what the button causes.
    platform.trust().log.clear();
    delegate->permissionModel().openSettings();
    EXPECT_FALSE(delegate->permissionWindow()->isVisible());
    // The order matters to this check: the request comes first, then the pane.
    EXPECT_EQ(platform.trust().log, (QStringList{QStringLiteral("request"), QStringLiteral("pane")}));
    // The grant is given in the system's settings while this window is hidden, so watching has to
    // go on.
    EXPECT_TRUE(delegate->permissionModel().isWatching());
    delegate->permissionModel().quit();
    // No paste is in flight, so the signal arrives within the call.
    EXPECT_EQ(terminated.count(), 1);
}

TEST_F(AppDelegateTest, ASecondStartOpensHelpAndRequestsFromOtherLaunches)
{
    launch();
    delegate->handle(InstanceChannel::Request::reopen);
    ASSERT_TRUE(delegate->settingsWindow());
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
    EXPECT_EQ(delegate->settingsWindow()->title(), QStringLiteral("Help"));

    // The settings window is built anew on every opening.
    const QWindow *help = delegate->settingsWindow();
    delegate->handle(InstanceChannel::Request::settings);
    // `help` is used for its address alone, since the window it pointed to may be gone by now.
    EXPECT_NE(delegate->settingsWindow(), help);
    EXPECT_EQ(delegate->settingsWindow()->title(), QStringLiteral("AI"));

    delegate->handle(InstanceChannel::Request::toggle);
    EXPECT_TRUE(panel->isVisible());
    // A toggle closes the panel if it has the keyboard and otherwise brings it forward, so the
    // next request must wait for activation.
    ASSERT_TRUE(waitForKey());
    delegate->handle(InstanceChannel::Request::toggle);
    EXPECT_FALSE(panel->isVisible());

    // Reported taps go the way of observed ones: one is no double tap, two are.
    delegate->handle(InstanceChannel::Request::tap);
    EXPECT_FALSE(panel->isVisible());
    // Separates the two taps on the fake clock. A reported tap stands for a whole press and
    // release, so two requests make a double tap.
    platform.clock().advance(0.1);
    delegate->handle(InstanceChannel::Request::tap);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(AppDelegateTest, TheModelsCallbacksReachTheCoordinator)
{
    launch();
    vm().openSettings();
    ASSERT_TRUE(delegate->settingsWindow());
    EXPECT_EQ(delegate->settingsWindow()->title(), QStringLiteral("AI"));

    delegate->menuOpen();
    // Checked before the call, since the coordinator has to have set it at launch.
    ASSERT_TRUE(vm().onClose);
    vm().onClose();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AppDelegateTest, AccountOnlyBuildSignedOut)
{
    // A cloud address in the bundle and no account token in the store make this a signed-out
    // account-only build. Both must hold before launch().
    settings.setBundle({{QString::fromLatin1(Bundle::cloudURLKey), server.url(QStringLiteral("/svc")).toString()}});
    launch();
    // At launch the sign-in window comes up by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->signInWindow() && delegate->signInWindow()->isVisible(); },
                                3000));
    EXPECT_EQ(delegate->signInWindow()->title(), QStringLiteral("Varnelo"));
    EXPECT_EQ(delegate->signInWindow()->size(), QSize(400, 430));
    // Hidden here and again after each turn below, so that a visible window proves that the call
    // just made brought it up.
    delegate->signInWindow()->hide();

    // Every way to the panel or the settings leads to the sign-in window.
    for (const auto &open : {std::function<void()>([&] { delegate->hotkeyPressed(); }),
                             std::function<void()>([&] { delegate->openSettingsWindow(); }),
                             std::function<void()>(
                                 [&] { delegate->openSettingsWindow(SettingsPage::help); })}) {
        // The lambdas are wrapped in std::function because each has a type of its own and the list
        // needs a common one.
        open();
        EXPECT_FALSE(panel->isVisible());
        // Null rather than hidden: the settings window must not even have been built.
        EXPECT_EQ(delegate->settingsWindow(), nullptr);
        EXPECT_TRUE(delegate->signInWindow()->isVisible());
        delegate->signInWindow()->hide();
    }

    // Refreshes the items as opening the menu would; without it their visibility could be out of
    // date.
    tray().menu()->aboutToShow();
    EXPECT_TRUE(tray().signInItem->isVisible());
    EXPECT_FALSE(tray().openItem->isVisible());
    EXPECT_FALSE(tray().modelItem->isVisible());
    for (QAction *choice : tray().choiceItems)
        EXPECT_FALSE(choice->isVisible());
    EXPECT_EQ(tray().serverItem->text(), QStringLiteral("Not signed in"));

    // Signing in (not through the link) hides the sign-in window.
    settings.store().setString(Config::Key::accountToken, QStringLiteral("token"));
    // The loop left the window hidden, so it is shown again to make its disappearance visible. The
    // token is stored before the notification, which carries no data itself.
    delegate->showSignIn();
    Notifications::postSignedIn();
    EXPECT_FALSE(delegate->signInWindow()->isVisible());
    tray().menu()->aboutToShow();
    EXPECT_FALSE(tray().signInItem->isVisible());
    EXPECT_TRUE(tray().openItem->isVisible());
}

TEST_F(AppDelegateTest, SigningOutOfAnAccountOnlyBuildShowsTheSignIn)
{
    settings.setBundle({{QString::fromLatin1(Bundle::cloudURLKey), server.url(QStringLiteral("/svc")).toString()}});
    // With a token in the store the same build starts signed in, so the settings window can open.
    settings.store().setString(Config::Key::accountToken, QStringLiteral("token"));
    launch();
    delegate->openSettingsWindow();
    // Removed before the notification, so that whoever receives it already finds the account
    // signed out.
    settings.store().remove(Config::Key::accountToken);
    Notifications::postSignedOut();
    EXPECT_FALSE(delegate->settingsWindow()->isVisible());
    ASSERT_TRUE(delegate->signInWindow());
    EXPECT_TRUE(delegate->signInWindow()->isVisible());
}

} // namespace
