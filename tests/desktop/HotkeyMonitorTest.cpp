/*
 * Plays scripted key and application events to a HotkeyMonitor and counts how often it fires for a
 * double tap of Command. A script is a list of timed moments; the rig sets the fake clock to each
 * one and then posts the event or changes the frontmost application. Scripts are joined with +, so
 * a case reads as a sequence of taps and interruptions. The later tests cover a refused global
 * monitor, restarting and destruction.
 */
#include "HotkeyMonitor.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

namespace {

constexpr quint64 cmd = ModifierFlag::command;
constexpr quint16 left = KeyCode::leftCommand;
constexpr quint16 right = KeyCode::rightCommand;
constexpr quint16 shiftKey = 56;

const RunningApp editor{101, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}, false, 1};
const RunningApp mail{202, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), {}, false, 2};

// One scripted moment: a modifier change, a key-down, or another application
// coming to the front (silently or with the activation announcement).
struct Act
{
    enum Kind { flags, key, activate, silentSwitch, silentReturn } kind;
    // Uptime in seconds. Negative values are fine, and many cases use them to put the first
    // release at 0.0.
    double at;
    quint16 code = 0;
    // The modifiers still in force after the change, not the one that changed: releasing Command
    // alone gives 0.
    quint64 held = 0;
    // Posts the event as one for the program's own window, which the local monitor sees and the
    // global one does not.
    bool ownWindow = false;
};
using Script = QList<Act>;

// A Command press at `down` released at `up`, with `held` (other modifiers
// or Caps Lock) in force throughout.
Script tap(double down, double up, quint16 key = left, quint64 held = 0)
{
    return {{Act::flags, down, key, cmd | held}, {Act::flags, up, key, held}};
}

// A started detector on a fresh fake platform, counting its fires.
struct Rig
{
    // The refusal and the frontmost application must be set before start(), which is when the
    // monitors are installed.
    explicit Rig(bool refuseGlobal = false)
    {
        platform.events().setRefuseGlobal(refuseGlobal);
        platform.workspace().setFrontmost(editor);
        monitor.start();
    }

    void run(const Script &script)
    {
        for (const Act &act : script) {
            // The posted events are built without a time, so the clock has to be moved first for
            // the gaps and press lengths to come out right.
            platform.clock().setUptime(act.at);
            switch (act.kind) {
            case Act::flags:
                platform.events().post(InputEvent::flagsChanged(act.code, act.held), act.ownWindow);
                break;
            case Act::key:
                platform.events().post(InputEvent::keyDown(act.code, act.held), act.ownWindow);
                break;
            case Act::activate:
                platform.workspace().switchTo(mail);
                break;
            case Act::silentSwitch:
                platform.workspace().setFrontmost(mail);
                break;
            case Act::silentReturn:
                platform.workspace().setFrontmost(editor);
                break;
            }
        }
    }

    // The monitor is given platform and its callback changes fired, so both are declared first and
    // outlive it.
    FakePlatform platform;
    int fired = 0;
    HotkeyMonitor monitor{platform, [this] { ++fired; }};
};

TEST(HotkeyMonitor, DoubleTapCases)
{
    // The gap runs from release to release and must be below 0.4 s: tap(-0.1, 0.0) and tap(0.25,
    // 0.35) are 0.35 s apart and fire. A press must be shorter than 0.3 s. A tap that comes too
    // late starts a new pair, so releases at 0.0, 0.45 and 0.8 fire once. A fire uses up both its
    // taps, which is why three taps fire once and four fire twice.
    const struct
    {
        const char *name;
        Script script;
        int fires;
    } cases[] = {
        {"two taps 0.35 s apart", tap(-0.1, 0.0) + tap(0.25, 0.35), 1},
        {"gap of exactly 0.4 s is too long", tap(-0.1, 0.0) + tap(0.3, 0.4), 0},
        {"two taps 0.45 s apart", tap(-0.1, 0.0) + tap(0.35, 0.45), 0},
        {"0.45 s gap, then a third tap within 0.4 s", tap(-0.1, 0.0) + tap(0.35, 0.45) + tap(0.7, 0.8), 1},
        {"press of exactly 0.3 s is not a tap", tap(-0.1, 0.0) + tap(0.0, 0.3), 0},
        {"press of 0.29 s is a tap", tap(-0.1, 0.0) + tap(0.01, 0.3), 1},
        {"a long press forgets the first tap", tap(-0.1, 0.0) + tap(0.0, 0.3) + tap(0.31, 0.39), 0},
        {"Command+C between taps",
         tap(-0.1, 0.0)
             + Script{{Act::flags, 0.05, left, cmd}, {Act::key, 0.08, KeyCode::c, cmd}, {Act::flags, 0.1, left, 0}}
             + tap(0.15, 0.2),
         0},
        {"a key typed between taps", tap(-0.1, 0.0) + Script{{Act::key, 0.1, 0}} + tap(0.2, 0.3), 0},
        {"Shift+Command tapped twice",
         Script{{Act::flags, -0.5, shiftKey, ModifierFlag::shift}} + tap(-0.1, 0.0, left, ModifierFlag::shift)
             + tap(0.2, 0.3, left, ModifierFlag::shift) + Script{{Act::flags, 0.5, shiftKey, 0}},
         0},
        {"Caps Lock on",
         tap(-0.1, 0.0, left, ModifierFlag::capsLock) + tap(0.2, 0.3, left, ModifierFlag::capsLock), 1},
        {"numeric-pad and device bits are ignored",
         tap(-0.1, 0.0, left, ModifierFlag::numericPad | 0x8) + tap(0.2, 0.3), 1},
        {"left then right Command", tap(-0.1, 0.0, left) + tap(0.2, 0.3, right), 1},
        {"another application activated in between",
         tap(-0.1, 0.0) + Script{{Act::activate, 0.1}, {Act::silentReturn, 0.15}} + tap(0.2, 0.3), 0},
        {"second tap in another frontmost application",
         tap(-0.1, 0.0) + Script{{Act::silentSwitch, 0.1}} + tap(0.2, 0.3), 0},
        {"both Command keys pressed together, then one tap",
         Script{{Act::flags, -0.1, left, cmd}, {Act::flags, -0.08, right, cmd}, {Act::flags, -0.05, left, cmd},
                {Act::flags, 0.0, right, 0}}
             + tap(0.1, 0.2),
         0},
        {"three taps fire once", tap(0.0, 0.1) + tap(0.2, 0.3) + tap(0.4, 0.5), 1},
        {"four taps fire twice", tap(0.0, 0.1) + tap(0.2, 0.3) + tap(0.4, 0.5) + tap(0.6, 0.7), 2},
    };
    for (const auto &c : cases) {
        // A new rig for each case, so no half-finished pair carries over from the script before.
        Rig rig;
        rig.run(c.script);
        EXPECT_EQ(rig.fired, c.fires) << c.name;
    }
}

TEST(HotkeyMonitor, WorksWithOnlyTheLocalMonitorWhenTheGlobalOneIsRefused)
{
    Rig rig(/*refuseGlobal=*/true);
    EXPECT_EQ(rig.platform.events().monitorCount(), 1);

    // These taps happen in another application, where only the refused global monitor could have
    // seen them.
    rig.run(tap(0.0, 0.1) + tap(0.2, 0.3));
    EXPECT_EQ(rig.fired, 0);

    Script ownWindow = tap(1.0, 1.1) + tap(1.2, 1.3);
    for (Act &act : ownWindow)
        act.ownWindow = true;
    rig.run(ownWindow);
    EXPECT_EQ(rig.fired, 1);
}

TEST(HotkeyMonitor, RestartReinstallsEverythingOnce)
{
    Rig rig(/*refuseGlobal=*/true);
    // The permission arrives: the restart now gets both monitors, once each.
    rig.platform.events().setRefuseGlobal(false);
    rig.monitor.restart();
    rig.monitor.restart();
    // Starting from the one local monitor, two restarts that removed nothing would leave five.
    EXPECT_EQ(rig.platform.events().monitorCount(), 2);
    rig.run(tap(0.0, 0.1) + tap(0.2, 0.3));
    EXPECT_EQ(rig.fired, 1);

    // The activation observer is still in place after the restarts.
    rig.run(tap(0.4, 0.5) + Script{{Act::activate, 0.55}, {Act::silentReturn, 0.56}} + tap(0.6, 0.7));
    // The two new taps are released at 0.5 and 0.7 s, close enough to fire, and the editor is in
    // front again by the second. Only the observed activation keeps the count at 1.
    EXPECT_EQ(rig.fired, 1);
}

TEST(HotkeyMonitor, DestructionRemovesItsMonitors)
{
    FakePlatform platform;
    {
        HotkeyMonitor monitor(platform, [] {});
        monitor.start();
        EXPECT_EQ(platform.events().monitorCount(), 2);
    }
    EXPECT_EQ(platform.events().monitorCount(), 0);
    // An event after the destruction must find no callback left to call.
    platform.events().post(InputEvent::flagsChanged(left, cmd));
}

} // namespace
