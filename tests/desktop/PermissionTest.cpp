/*
 * Covers the way from a missing permission to a working hotkey. AccessibilityPermission asks the
 * platform for trust and can reset a stale entry; PermissionModel drives the window around it,
 * with its texts, its buttons and a repeated check while it waits. The fake trust writes each
 * reset, request and opened pane to one log, so the tests can compare the order of the steps as
 * well as their number. The launch tests also depend on a stored setting that remembers whether
 * the reset has been done. The last test joins the model to a HotkeyMonitor, which is restarted
 * when the grant is noticed.
 */
#include "AccessibilityPermission.h"
#include "PermissionModel.h"

#include "Config.h"
#include "FakePlatform.h"
#include "HotkeyMonitor.h"
#include "TestSettings.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString ownId = QStringLiteral("org.varnelo.Varnelo");

TEST(AccessibilityPermission, TrustTest)
{
    const struct
    {
        // Outside a sandbox trust alone decides, so the third row is refused although events may
        // be posted. In a sandbox either of the two is enough.
        bool sandboxed, trusted, postEvents, expected;
    } cases[] = {
        {false, false, false, false}, {false, true, false, true}, {false, false, true, false},
        {true, false, true, true},    {true, true, false, true},  {true, false, false, false},
    };
    for (const auto &c : cases) {
        FakePlatform platform;
        platform.trust().trusted = c.trusted;
        platform.trust().postEvents = c.postEvents;
        EXPECT_EQ(AccessibilityPermission(platform, c.sandboxed).isPermitted(), c.expected)
            << c.sandboxed << c.trusted << c.postEvents;
    }
}

TEST(AccessibilityPermission, LaunchesWithoutPermission)
{
    // Shared by all the launches below, so the flag stored by the first one is there for the
    // second.
    TestSettings settings;
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);

    // First launch: the one-time reset, then the prompt and the window.
    {
        // Each new model stands for one start of the program, while the permission and the
        // settings carry on.
        PermissionModel model(permission);
        QSignalSpy raised(&model, &PermissionModel::raiseRequested);
        model.checkAtLaunch();
        // The reset must come before the request, or it would wipe out the entry that the request
        // has just made.
        EXPECT_EQ(platform.trust().log, (QStringList{QStringLiteral("reset ") + ownId, QStringLiteral("request")}));
        EXPECT_EQ(settings.store().boolean(Config::Key::axStaleEntryCleared), true);
        EXPECT_TRUE(model.isVisible());
        EXPECT_TRUE(model.isWatching());
        EXPECT_EQ(raised.count(), 1);
    }
    // Second launch: no reset.
    platform.trust().log.clear();
    {
        PermissionModel model(permission);
        model.checkAtLaunch();
        EXPECT_EQ(platform.trust().log, QStringList{QStringLiteral("request")});
        EXPECT_TRUE(model.isVisible());
    }
    // Permitted: nothing at all.
    platform.trust().log.clear();
    platform.trust().trusted = true;
    PermissionModel model(permission);
    model.checkAtLaunch();
    EXPECT_TRUE(platform.trust().log.isEmpty());
    EXPECT_FALSE(model.isVisible());
    EXPECT_FALSE(model.isWatching());
}

// At namespace scope because a Qt message handler is a plain function pointer, so the lambda
// installed below cannot capture a local list.
QStringList loggedWarnings;

TEST(AccessibilityPermission, AResetTheSettingsCannotRememberWaitsForALaterStart)
{
    TestSettings settings;
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);
    // Broken before the launch, so the model finds out that it cannot store the flag.
    settings.breakFile();
    loggedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                const QString &message) {
        if (type == QtWarningMsg)
            loggedWarnings << message;
    });
    {
        PermissionModel model(permission);
        model.checkAtLaunch();
        // Without a stored flag a reset would be repeated at each start and would take away a
        // permission the user had just given. The reset is therefore skipped, while the request
        // and the window still come.
        EXPECT_EQ(platform.trust().log, QStringList{QStringLiteral("request")});
        EXPECT_TRUE(model.isVisible());
    }
    // The handler is global, so the previous one is put back before the checks and later messages
    // go their usual way.
    qInstallMessageHandler(previous);
    EXPECT_EQ(loggedWarnings, QStringList{settings.brokenFileSentence()});

    // Once the settings can remember it, the reset is done, once.
    settings.mendFile();
    // The failed start left no trace that blocks the reset: this one does it and stores the flag,
    // just as a first launch would.
    platform.trust().log.clear();
    PermissionModel model(permission);
    model.checkAtLaunch();
    EXPECT_EQ(platform.trust().log, (QStringList{QStringLiteral("reset ") + ownId, QStringLiteral("request")}));
    EXPECT_EQ(settings.store().boolean(Config::Key::axStaleEntryCleared), true);
}

TEST(AccessibilityPermission, SandboxedBuildNeverRunsTheResetTool)
{
    TestSettings settings;
    FakePlatform platform;
    AccessibilityPermission permission(platform, true);
    PermissionModel model(permission);

    model.checkAtLaunch();
    model.repair();
    permission.resetPermission();
    EXPECT_TRUE(platform.trust().resets.isEmpty());
    EXPECT_EQ(platform.trust().trustRequests, 0);
    // One request from the launch and one from repair(), both for posting events, which is what
    // the sandboxed build asks for instead of trust. resetPermission() adds none.
    EXPECT_EQ(platform.trust().postEventRequests, 2);
    // No reset took place, so none may be remembered.
    EXPECT_FALSE(settings.store().contains(Config::Key::axStaleEntryCleared));
}

TEST(AccessibilityPermission, ResetNeedsAnIdentifier)
{
    TestSettings settings;
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);
    // A missing identifier and an empty one are both refused, so the reset is never run without a
    // name to limit it to.
    for (const auto &identifier : {std::optional<QString>(), std::optional<QString>(QString())}) {
        platform.workspace().setOwnIdentifier(identifier);
        permission.resetPermission();
    }
    EXPECT_TRUE(platform.trust().resets.isEmpty());
}

// The texts are compared whole, so a change of wording or punctuation has to be made here as well.
TEST(PermissionModel, WindowTextsAndButtons)
{
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);
    PermissionModel model(permission);
    EXPECT_EQ(model.title(), QStringLiteral("Varnelo needs permission"));
    EXPECT_EQ(model.heading(), QStringLiteral("Allow Varnelo in Accessibility"));
    EXPECT_EQ(model.message(),
              QStringLiteral("Varnelo needs this to paste your text into other apps when you press Use. In System "
                             "Settings \u203A Privacy & Security \u203A Accessibility, turn on Varnelo. Then come "
                             "back and press Use again."));
    EXPECT_EQ(model.hint(), QStringLiteral("Already turned on and Varnelo still asks? Click Reset Permission, then "
                                           "turn Varnelo on again."));
    EXPECT_EQ(model.quitLabel(), QStringLiteral("Quit Varnelo"));
    EXPECT_EQ(model.resetLabel(), QStringLiteral("Reset Permission"));
    EXPECT_EQ(model.openSettingsLabel(), QStringLiteral("Open System Settings"));
}

TEST(PermissionModel, ButtonsHideTheWindowButKeepWatching)
{
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);
    PermissionModel model(permission);
    QSignalSpy quit(&model, &PermissionModel::quitRequested);

    model.show();
    model.openSettings();
    // The window gets out of the way of the settings, but watching goes on, or a grant made there
    // would go unnoticed.
    EXPECT_FALSE(model.isVisible());
    EXPECT_TRUE(model.isWatching());
    EXPECT_EQ(platform.trust().log, (QStringList{QStringLiteral("request"), QStringLiteral("pane")}));

    platform.trust().log.clear();
    model.show();
    model.repair();
    EXPECT_FALSE(model.isVisible());
    EXPECT_TRUE(model.isWatching());
    // repair() does what openSettings() does, with the reset put in front.
    EXPECT_EQ(platform.trust().log,
              (QStringList{QStringLiteral("reset ") + ownId, QStringLiteral("request"), QStringLiteral("pane")}));

    model.quit();
    EXPECT_EQ(quit.count(), 1);
}

TEST(PermissionModel, WordsFollowThePlatformAndActionsThatActInPlaceSayWhatCameOfThem)
{
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);
    PermissionModel model(permission);
    QSignalSpy texts(&model, &PermissionModel::textsChanged);
    // An empty label means that the platform offers no second way.
    EXPECT_TRUE(model.alternativeLabel().isEmpty());

    // The platform's state changes while the window is up (GNOME: the user
    // turned extensions off); the next check brings its words.
    PermissionTexts inPlace = PermissionTexts::systemSettings();
    inPlace.heading = QStringLiteral("Turn on the extension");
    inPlace.openSettingsLabel = QStringLiteral("Turn On Extension");
    inPlace.alternativeLabel = QStringLiteral("Add Shortcut");
    // The action happens on the spot and no settings pane covers the screen, so the window has to
    // stay open to show the result.
    inPlace.defaultStaysOpen = true;
    platform.trust().texts = inPlace;
    model.show();
    // show() reads the platform's texts afresh and reports the change once, without waiting for
    // the periodic check.
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(model.heading(), inPlace.heading);
    EXPECT_EQ(model.alternativeLabel(), QStringLiteral("Add Shortcut"));

    platform.trust().outcome = QStringLiteral("Turned on.");
    model.openSettings();
    EXPECT_TRUE(model.isVisible());
    EXPECT_EQ(model.outcome(), QStringLiteral("Turned on."));
    EXPECT_EQ(platform.trust().log, (QStringList{QStringLiteral("request"), QStringLiteral("pane")}));

    // Created after openSettings(), so the count covers the alternative alone.
    QSignalSpy outcome(&model, &PermissionModel::outcomeChanged);
    model.takeAlternative();
    EXPECT_TRUE(model.isVisible());
    EXPECT_EQ(model.outcome(), QStringLiteral("Took the alternative."));
    EXPECT_EQ(outcome.count(), 1);
    EXPECT_EQ(platform.trust().log.last(), QStringLiteral("alternative"));

    // Words that change while the window waits are picked up by the check.
    inPlace.heading = QStringLiteral("Log out and back in once");
    // The earlier assignment made a copy, so the changed heading has to be handed over again.
    platform.trust().texts = inPlace;
    // Nothing calls the model here; the signal must come from its own repeated check. The wait is
    // one interval plus 500 ms of slack.
    ASSERT_TRUE(texts.wait(PermissionModel::trustCheckIntervalMs + 500));
    EXPECT_EQ(model.heading(), inPlace.heading);
}

TEST(PermissionModel, AGrantIsNoticedWithinASecondAndTheHotkeyStartsWorking)
{
    FakePlatform platform;
    AccessibilityPermission permission(platform, false);
    PermissionModel model(permission);

    // Without the permission the platform refuses the global key monitor.
    platform.events().setRefuseGlobal(true);
    // Started while the global monitor is refused, as on a real first launch, so the hotkey
    // depends on the restart connected below.
    int fired = 0;
    HotkeyMonitor hotkey(platform, [&] { ++fired; });
    hotkey.start();
    QObject::connect(&model, &PermissionModel::permissionGranted, &hotkey, &HotkeyMonitor::restart);

    model.show();
    model.openSettings(); // the user goes to the platform settings
    // Runs inside the wait below, when the model is already watching. The refusal is lifted in the
    // same step as the grant, because the restart follows the signal directly and must be able to
    // install the global monitor.
    QTimer::singleShot(200, &model, [&] {
        platform.trust().trusted = true;
        platform.events().setRefuseGlobal(false);
    });
    // Still in time to catch the signal: the timer and the model's checks need the event loop,
    // which first runs in the wait.
    QSignalSpy granted(&model, &PermissionModel::permissionGranted);
    ASSERT_TRUE(granted.wait(PermissionModel::trustCheckIntervalMs + 500));
    EXPECT_FALSE(model.isVisible());
    // Once granted there is nothing left to watch for, so the repeated check stops.
    EXPECT_FALSE(model.isWatching());

    // Two taps of 0.1 s each, released at 0.1 and 0.3 s. That gap of 0.2 s makes one double tap.
    for (const auto &[at, flags] : {std::pair{0.0, ModifierFlag::command}, {0.1, 0ull}, {0.2, ModifierFlag::command}, {0.3, 0ull}}) {
        platform.clock().setUptime(at);
        platform.events().post(InputEvent::flagsChanged(KeyCode::leftCommand, flags));
    }
    EXPECT_EQ(fired, 1);
}

} // namespace
