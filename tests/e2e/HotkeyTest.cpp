// The double tap of Control, sent as real key events to an editor, seen
// through the platform's event monitor and the hotkey detector.
#include "Desktop.h"
#include "EventMonitor.h"
#include "HotkeyMonitor.h"
#include "SessionFixture.h"
#include "Subject.h"

#include <QTest>

namespace {

struct KeyCase
{
    const char *name;
    // xdotool's arguments.
    QStringList xdotool;
    int expectedFires;
    // The Control key events the monitor must have seen: (key code, Command held).
    QList<QPair<quint16, bool>> controlEvents;
};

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
        return std::count_if(seen.cbegin(), seen.cend(), [](const InputEvent &event) {
                   return event.type == InputEvent::Type::flagsChanged;
               }) >= keyCase.controlEvents.size();
    }, 5000));
    QTest::qWait(500);
    platform().events().removeMonitor(*token);

    QList<QPair<quint16, bool>> controlEvents;
    for (const InputEvent &event : std::as_const(seen)) {
        if (event.type == InputEvent::Type::flagsChanged)
            controlEvents << qMakePair(event.keyCode, (event.modifierFlags & ModifierFlag::command) != 0);
    }
    EXPECT_EQ(controlEvents, keyCase.controlEvents);
    EXPECT_EQ(fires, keyCase.expectedFires);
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
                0, {leftDown, leftUp, leftDown, leftUp}}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
