// The double tap of Control, sent as real key events to an editor, seen
// through the platform's event monitor and the hotkey detector.
#include "Desktop.h"
#include "EventMonitor.h"
#include "HotkeyMonitor.h"
#include "SessionFixture.h"
#include "Subject.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

namespace {

struct KeyCase
{
    const char *name;
    // xdotool's arguments.
    QStringList xdotool;
    int expectedFires;
    // The Control key events the monitor must have seen: (key code, Command held).
    QList<QPair<quint16, bool>> controlEvents;
    // Whether Caps Lock is on during the Control events.
    bool capsLock = false;
};

bool isControl(const InputEvent &event)
{
    return event.type == InputEvent::Type::flagsChanged
        && (event.keyCode == KeyCode::leftCommand || event.keyCode == KeyCode::rightCommand);
}

class HotkeyE2E : public SessionFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(HotkeyE2E, DoubleTapOfControlAloneFires)
{
    const KeyCase &keyCase = GetParam();
    auto editor = Subject::editor(QStringLiteral("Hotkey"), QStringLiteral("Typing here"));
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(editor->activate());

    QObject context;
    QList<InputEvent> seen;
    const auto token = platform().events().addGlobalMonitor(EventMask::keyDown | EventMask::flagsChanged, &context,
                                                            [&](const InputEvent &event) { seen << event; });
    ASSERT_TRUE(token.has_value());
    int fires = 0;
    HotkeyMonitor monitor(platform(), [&] { ++fires; });
    monitor.start();

    ASSERT_EQ(Desktop::xdotool(keyCase.xdotool), 0);
    // Let every event arrive, then some more for a late, wrong fire.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(seen.cbegin(), seen.cend(), isControl) >= keyCase.controlEvents.size();
    }, 5000));
    QTest::qWait(500);
    platform().events().removeMonitor(*token);

    QList<QPair<quint16, bool>> controlEvents;
    for (const InputEvent &event : std::as_const(seen)) {
        if (!isControl(event))
            continue;
        controlEvents << qMakePair(event.keyCode, (event.modifierFlags & ModifierFlag::command) != 0);
        EXPECT_EQ((event.modifierFlags & ModifierFlag::capsLock) != 0, keyCase.capsLock);
    }
    EXPECT_EQ(controlEvents, keyCase.controlEvents);
    EXPECT_EQ(fires, keyCase.expectedFires);
}

using HotkeyOwnWindowE2E = SessionFixture;

// In one of Varnelo's own windows the events reach the local monitors only,
// so the detector sees each tap once.
TEST_F(HotkeyOwnWindowE2E, DoubleTapInOwnWindowFiresOnce)
{
    QWindow window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto front = platform().workspace().frontmostApplication();
        return front && front->processId == qint32(QCoreApplication::applicationPid());
    }, 5000));

    QObject context;
    int globalEvents = 0;
    int localEvents = 0;
    const auto global = platform().events().addGlobalMonitor(EventMask::flagsChanged, &context,
                                                             [&](const InputEvent &) { ++globalEvents; });
    const auto local = platform().events().addLocalMonitor(EventMask::flagsChanged, &context,
                                                           [&](const InputEvent &) { ++localEvents; });
    ASSERT_TRUE(global && local);
    int fires = 0;
    HotkeyMonitor monitor(platform(), [&] { ++fires; });
    monitor.start();

    ASSERT_EQ(Desktop::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120"),
                                QStringLiteral("Control_L"), QStringLiteral("Control_L")}),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return localEvents >= 4; }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(localEvents, 4);
    EXPECT_EQ(globalEvents, 0);
    EXPECT_EQ(fires, 1);
    platform().events().removeMonitor(*global);
    platform().events().removeMonitor(*local);
}

const QPair<quint16, bool> leftDown{KeyCode::leftCommand, true};
const QPair<quint16, bool> leftUp{KeyCode::leftCommand, false};

QStringList keys(const QStringList &names)
{
    return QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + names;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyE2E,
    ::testing::Values(
        KeyCase{"doubleTap", keys({QStringLiteral("Control_L"), QStringLiteral("Control_L")}), 1,
                {leftDown, leftUp, leftDown, leftUp}},
        KeyCase{"singleTap", keys({QStringLiteral("Control_L")}), 0, {leftDown, leftUp}},
        KeyCase{"copyChordTwice", keys({QStringLiteral("ctrl+c"), QStringLiteral("ctrl+c")}), 0,
                {leftDown, leftUp, leftDown, leftUp}},
        // The first press is held half a second: not a tap, so no pair.
        KeyCase{"firstPressHeld",
                {QStringLiteral("keydown"), QStringLiteral("Control_L"), QStringLiteral("sleep"),
                 QStringLiteral("0.5"), QStringLiteral("keyup"), QStringLiteral("Control_L"), QStringLiteral("key"),
                 QStringLiteral("Control_L")},
                0, {leftDown, leftUp, leftDown, leftUp}},
        // Caps Lock on does not spoil the tap (and is switched off again).
        KeyCase{"capsLockOn",
                keys({QStringLiteral("Caps_Lock"), QStringLiteral("Control_L"), QStringLiteral("Control_L")})
                    + QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("500"),
                                  QStringLiteral("Caps_Lock")},
                1, {leftDown, leftUp, leftDown, leftUp}, true}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
