// Synthetic keystrokes through the virtual keyboard in a real sway, as a Qt
// window on Wayland receives them: Varnelo's chords, whatever layout the
// user's keyboard has, and the test keyboard's typing.
#include "InputEvent.h"
#include "VirtualKeyboardKeySender.h"
#include "WaylandConnection.h"
#include "WaylandSession.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A window that keeps every key event it gets.
class KeyRecorder : public QRasterWindow
{
public:
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const Key &) const = default;
    };

    QList<Key> presses;
    QList<Key> releases;
    QString text;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
    void keyPressEvent(QKeyEvent *event) override
    {
        presses << Key{event->key(), event->modifiers()};
        text += event->text();
    }
    void keyReleaseEvent(QKeyEvent *event) override { releases << Key{event->key(), event->modifiers()}; }
};

class VirtualKeyboardE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = WaylandSession::whyUnavailable())
            GTEST_SKIP() << qPrintable(*why);
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        connection = WaylandConnection::open();
        ASSERT_NE(connection, nullptr);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &window; }, 10000));
    }

    void TearDown() override { setLayout("us"); }

    // The layout of every keyboard in the session, as the user's sway
    // configuration sets it.
    static bool setLayout(const char *layout)
    {
        const auto set = WaylandSession::run(QStringLiteral("swaymsg"),
                                             {QStringLiteral("input type:keyboard xkb_layout %1").arg(QLatin1String(layout))});
        return set && set->exitCode == 0;
    }

    void makeKeys()
    {
        keys = std::make_unique<VirtualKeyboardKeySender>(*connection);
        ASSERT_TRUE(keys->isAvailable());
        ASSERT_TRUE(connection->roundtrip(5s));
    }

    // Waits until the window has had `count` key releases.
    bool waitForReleases(qsizetype count)
    {
        return QTest::qWaitFor([&] { return window.releases.size() >= count; }, 10000);
    }

    std::unique_ptr<WaylandConnection> connection;
    std::unique_ptr<VirtualKeyboardKeySender> keys;
    KeyRecorder window;
};

struct ChordCase
{
    const char *name;
    quint16 keyCode;
    quint64 flags;
    int key;
    Qt::KeyboardModifiers modifiers;
};

TEST_F(VirtualKeyboardE2E, ChordsArriveWithTheirModifiersOnlyWhateverTheUsersLayout)
{
    const ChordCase cases[] = {
        {"paste", KeyCode::v, ModifierFlag::command, Qt::Key_V, Qt::ControlModifier},
        {"copy", KeyCode::c, ModifierFlag::command, Qt::Key_C, Qt::ControlModifier},
        {"terminal paste", KeyCode::v, ModifierFlag::command | ModifierFlag::shift, Qt::Key_V,
         Qt::ControlModifier | Qt::ShiftModifier},
        {"escape", KeyCode::escape, 0, Qt::Key_Escape, Qt::NoModifier},
        {"option", 0 /* a */, ModifierFlag::option, Qt::Key_A, Qt::AltModifier},
    };
    // The user types in Bangla; Varnelo's keyboard keeps its own keymap.
    ASSERT_TRUE(setLayout("bd"));
    makeKeys();
    for (const ChordCase &each : cases) {
        window.presses.clear();
        window.releases.clear();
        keys->postChord(each.keyCode, each.flags);
        ASSERT_TRUE(waitForReleases(1)) << each.name;
        // The modifiers are state, not keys: no Control key goes down (it
        // would count as a tap of Varnelo's own hotkey).
        EXPECT_EQ(window.presses, QList<KeyRecorder::Key>({{each.key, each.modifiers}})) << each.name;
    }
}

// sway hands its configured keymap to every keyboard when the layout changes
// at run time; told so, the sender takes its own back.
TEST_F(VirtualKeyboardE2E, KeymapIsTakenBackAfterTheLayoutChanges)
{
    makeKeys();
    ASSERT_TRUE(setLayout("bd"));
    keys->keymapReplaced();
    keys->postChord(KeyCode::v, ModifierFlag::command);
    ASSERT_TRUE(waitForReleases(1));
    EXPECT_EQ(window.presses, QList<KeyRecorder::Key>({{Qt::Key_V, Qt::ControlModifier}}));
}

TEST_F(VirtualKeyboardE2E, TestKeyboardTypesText)
{
    ASSERT_TRUE(WaylandSession::keyboard("type Hello, world"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.text == QStringLiteral("Hello, world"); }, 10000))
        << qPrintable(window.text);
}

} // namespace
