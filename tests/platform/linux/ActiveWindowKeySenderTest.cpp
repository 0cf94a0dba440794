/*
 * Checks which chords the sender lets through for the app in front, and when they go. Each test
 * puts an app at the front of a fake workspace, posts chords and reads what reached the fake key
 * sender. The sender's last argument is a callback telling whether an activation is still on its
 * way; the tests leave it empty, switch it from true to false, or keep it true for good.
 */
#include "ActiveWindowKeySender.h"
#include "FakeKeySender.h"
#include "FakeWorkspace.h"
#include "InputEvent.h"
#include "SelectionMemory.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

RunningApp appNamed(const QString &identifier)
{
    RunningApp app;
    // The process id is the same for every app, so the identifier alone tells the cases apart.
    app.processId = 4242;
    app.identifier = identifier;
    return app;
}

TEST(ActiveWindowKeySender, TerminalsTakeShiftWithTheClipboardChordsOnly)
{
    using namespace ModifierFlag;
    struct Case
    {
        const char *what;
        QString identifier;
        quint16 keyCode;
        quint64 flags;
        quint64 expected;
    };
    constexpr quint16 a = 0;
    // Shift is added only where a terminal's identifier, in capitals or not, meets v or c with
    // command as the sole modifier. For foot, v with command becomes command | shift, while v with
    // command | option passes unchanged.
    const Case cases[] = {
        {"paste in an editor", QStringLiteral("mousepad"), KeyCode::v, command, command},
        {"copy in an editor", QStringLiteral("org.kde.kate"), KeyCode::c, command, command},
        {"paste in Konsole", QStringLiteral("org.kde.konsole"), KeyCode::v, command, command | shift},
        {"copy in foot", QStringLiteral("foot"), KeyCode::c, command, command | shift},
        {"a terminal's class in capitals", QStringLiteral("XTerm"), KeyCode::v, command, command | shift},
        {"another chord in a terminal", QStringLiteral("foot"), a, command, command},
        {"a chord with Shift already", QStringLiteral("foot"), KeyCode::v, command | shift, command | shift},
        {"a chord with Alt in a terminal", QStringLiteral("foot"), KeyCode::v, command | option, command | option},
    };
    for (const Case &c : cases) {
        FakeKeySender keys;
        FakeWorkspace workspace;
        SelectionMemory selection;
        workspace.setFrontmost(appNamed(c.identifier));
        ActiveWindowKeySender sender(keys, workspace, selection, {});
        sender.postChord(c.keyCode, c.flags);
        // Read without running the event loop: with an empty callback the chord has to go out
        // within postChord itself.
        EXPECT_EQ(keys.chords(), (QList<FakeKeySender::Chord>{{c.keyCode, c.expected}})) << c.what;
    }
}

TEST(ActiveWindowKeySender, KeysWaitForAnActivationOnItsWayAndGoToTheWindowItBrings)
{
    FakeKeySender keys;
    FakeWorkspace workspace;
    SelectionMemory selection;
    workspace.setFrontmost(appNamed(QStringLiteral("varnelo")));
    bool pending = true;
    ActiveWindowKeySender sender(keys, workspace, selection, [&] { return pending; });

    sender.postChord(KeyCode::v, ModifierFlag::command);
    QTest::qWait(3 * ActiveWindowKeySender::activationPollMs);
    EXPECT_TRUE(keys.chords().isEmpty()) << "the keys went before the window they are for was active";

    // The terminal the paste is for comes to the front: its Shift counts.
    workspace.setFrontmost(appNamed(QStringLiteral("foot")));
    pending = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keys.chords().isEmpty(); }, 2000));
    // The app in front was varnelo when the chord was posted, so the added Shift shows that the
    // frontmost app is looked up when the keys go.
    EXPECT_EQ(keys.chords(), (QList<FakeKeySender::Chord>{
                                 {KeyCode::v, ModifierFlag::command | ModifierFlag::shift}}));
}

TEST(ActiveWindowKeySender, KeysGoAfterAllWhenTheActivationIsNeverReported)
{
    FakeKeySender keys;
    FakeWorkspace workspace;
    SelectionMemory selection;
    workspace.setFrontmost(appNamed(QStringLiteral("mousepad")));
    ActiveWindowKeySender sender(keys, workspace, selection, [] { return true; });

    sender.postChord(KeyCode::v, ModifierFlag::command);
    sender.postChord(KeyCode::c, ModifierFlag::command);
    // The callback stays true, so only the sender's own limit on waiting can release the chords,
    // and both have to come out in the order posted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys.chords().size() == 2; }, 5000));
    EXPECT_EQ(keys.chords(), (QList<FakeKeySender::Chord>{{KeyCode::v, ModifierFlag::command},
                                                          {KeyCode::c, ModifierFlag::command}}));
}

TEST(ActiveWindowKeySender, NoKeysGoOnceTheSenderIsGone)
{
    FakeKeySender keys;
    FakeWorkspace workspace;
    SelectionMemory selection;
    {
        ActiveWindowKeySender sender(keys, workspace, selection, [] { return true; });
        sender.postChord(KeyCode::v, ModifierFlag::command);
    }
    // Waits out the full polling time and 200 ms more, so a poll that outlived the sender would
    // have shown itself.
    QTest::qWait(ActiveWindowKeySender::activationPolls * ActiveWindowKeySender::activationPollMs + 200);
    EXPECT_TRUE(keys.chords().isEmpty());
}

} // namespace
