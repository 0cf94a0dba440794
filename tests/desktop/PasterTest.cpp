/*
 * Follows a Paster through a delivery: it puts the text on the pasteboard, brings the target to
 * the front, sends Command+V after a pause and later gives the user's clipboard back. The tests
 * vary what can change that ending: the setting, a copy made in the meantime, an application slow
 * to read, an empty clipboard, a missing target or missing permission. The steps run on real
 * timers, so the tests wait in the event loop, first for the keystroke and then for the restore.
 */
#include "Paster.h"

#include "AccessibilityPermission.h"
#include "Config.h"
#include "FakePlatform.h"
#include "TestSettings.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const RunningApp notes{404, QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), {}, false, 4};
const QString plain = QStringLiteral("text/plain;charset=utf-8");

// Both binary values contain a NUL, so their lengths, 8 and 4, are given explicitly. Two items
// with two types each make a snapshot that flattens items or keeps a single type fail the
// comparison.
QList<PasteboardItem> imageAndFile()
{
    return {
        PasteboardItem{{QStringLiteral("public.png"), QByteArray("\x89PNG\r\n\0\xff", 8)},
                       {QStringLiteral("public.tiff"), QByteArray("II*\0", 4)}},
        PasteboardItem{{QStringLiteral("public.file-url"), "file:///Users/me/a.png"}, {plain, "a.png"}},
    };
}

const QList<FakeKeySender::Chord> commandV{{KeyCode::v, ModifierFlag::command}};

class PasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Permission is granted by default; the test for the other case takes it away before
        // delivering.
        platform.trust().trusted = true;
        platform.pasteboard().fill(imageAndFile());
    }

    // Waits for the first chord only. The recorded chords are not cleared, so a test with several
    // deliveries has to compare their number instead.
    bool waitForPaste() { return QTest::qWaitFor([&] { return !platform.keys().chords().isEmpty(); }, 1000); }

    TestSettings settings;
    FakePlatform platform;
    AccessibilityPermission permission{platform, false};
    Paster paster{platform, permission};
};

TEST_F(PasterTest, SnapshotCopiesEveryItemAndTypeByteForByte)
{
    // A type declared without data is left out; the item itself is kept.
    platform.pasteboard().declareWithoutData(1, QStringLiteral("com.example.promised"));
    platform.pasteboard().writeItems({PasteboardItem{}});
    platform.pasteboard().declareWithoutData(2, QStringLiteral("com.example.promised"));

    const Paster::Snapshot snapshot = Paster::snapshot(platform.pasteboard());
    // The second item loses its promised type and equals the original again. The third had nothing
    // but a promised type, so it stays as an empty item and later items would keep their index.
    EXPECT_EQ(snapshot, imageAndFile() + QList<PasteboardItem>{PasteboardItem{}});

    platform.pasteboard().copyFromElsewhere(QStringLiteral("new"));
    Paster::restore(platform.pasteboard(), snapshot);
    EXPECT_EQ(platform.pasteboard().items(), snapshot);
}

TEST_F(PasterTest, PermittedDeliveryTimeline)
{
    paster.deliver(QStringLiteral("Polished text"), notes);

    // t = 0: the text alone on the pasteboard, the target in front, no keystroke yet.
    EXPECT_EQ(platform.pasteboard().items(), (QList<PasteboardItem>{PasteboardItem{{plain, "Polished text"}}}));
    ASSERT_EQ(platform.workspace().activated().size(), 1);
    EXPECT_EQ(platform.workspace().activated().first().processId, notes.processId);
    EXPECT_TRUE(platform.keys().chords().isEmpty());

    // t = 0.15 s: Command+V, with the text still there to be pasted.
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(platform.keys().chords(), commandV);
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("Polished text"));

    // t = 0.75 s: the user's clipboard is back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.pasteboard().items() == imageAndFile(); }, 1000));
}

TEST_F(PasterTest, RestoreFollowsTheSetting)
{
    const struct
    {
        const char *name;
        // nullopt removes the key, which tests the default: restoring is on until the user turns
        // it off.
        std::optional<bool> stored;
        bool restores;
    } cases[] = {
        {"on", true, true},
        {"never written", std::nullopt, true},
        {"off", false, false},
    };
    for (const auto &c : cases) {
        platform.pasteboard().fill(imageAndFile());
        if (c.stored)
            settings.store().setBoolean(Config::Key::restoreClipboard, *c.stored);
        else
            settings.store().remove(Config::Key::restoreClipboard);
        Paster fresh(platform, permission);
        // The key sender keeps the chords of earlier cases, so a new one shows as a larger count.
        const auto before = platform.keys().chords().size();
        fresh.deliver(QStringLiteral("Result"), notes);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.keys().chords().size() > before; }, 1000)) << c.name;
        // A fixed wait, because with the setting off there is no change to wait for. The extra 100
        // ms lets a restore that is due take place.
        QTest::qWait(Paster::restoreDelayMs + 100);
        const auto expected = c.restores ? imageAndFile() : QList<PasteboardItem>{PasteboardItem{{plain, "Result"}}};
        EXPECT_EQ(platform.pasteboard().items(), expected) << c.name;
    }
}

TEST_F(PasterTest, ACopyMadeBeforeTheRestoreIsKept)
{
    paster.deliver(QStringLiteral("Result"), notes);
    ASSERT_TRUE(waitForPaste());
    // The user copies something between the paste and the restore.
    platform.pasteboard().copyFromElsewhere(QStringLiteral("copied by the user"));
    // Waits past the moment of the restore, since a check made earlier would pass even if the
    // user's copy were about to be overwritten.
    QTest::qWait(Paster::restoreDelayMs + 100);
    EXPECT_EQ(platform.pasteboard().items(),
              (QList<PasteboardItem>{PasteboardItem{{plain, "copied by the user"}}}));
}

// Where the desktop tells when an application reads the clipboard, the
// restore waits for the paste's read: a busy application handles Ctrl+V late.
TEST_F(PasterTest, TheRestoreWaitsForABusyApplicationToReadTheText)
{
    const QList<PasteboardItem> result{PasteboardItem{{plain, "Result"}}};
    // Turns on the reporting of reads. It has to come before deliver() so that the early read
    // below is counted too.
    platform.pasteboard().countReads();
    paster.deliver(QStringLiteral("Result"), notes);
    // A clipboard manager copying the new text before the keystroke is no paste.
    platform.pasteboard().readByApplication();
    ASSERT_TRUE(waitForPaste());
    // The usual delay has passed, yet the text must still be there: the one read so far came
    // before the keystroke and does not count as the paste.
    QTest::qWait(Paster::restoreDelayMs + 200);
    EXPECT_EQ(platform.pasteboard().items(), result) << "restored before the application read the text";

    platform.pasteboard().readByApplication();
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.pasteboard().items() == imageAndFile(); }, 500));
}

TEST_F(PasterTest, AnApplicationThatNeverReadsGetsTheClipboardBackAtTheDeadline)
{
    platform.pasteboard().countReads();
    QSignalSpy delivered(&paster, &Paster::delivered);
    paster.deliver(QStringLiteral("Result"), notes);
    ASSERT_TRUE(waitForPaste());
    // No read is ever reported here, so the deadline alone must bring the clipboard back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.pasteboard().items() == imageAndFile(); },
                                Paster::readDeadlineMs + 500));
    // Giving up on the read still ends the delivery, and it is announced once.
    EXPECT_EQ(delivered.count(), 1);
}

TEST_F(PasterTest, EmptyClipboardIsRestoredAsEmpty)
{
    // An empty snapshot is a state to return to, not a sign that there is nothing to restore: the
    // pasted text has to be cleared away.
    platform.pasteboard().fill({});
    paster.deliver(QStringLiteral("Result"), notes);
    ASSERT_TRUE(waitForPaste());
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.pasteboard().itemCount() == 0; }, 1000));
}

TEST_F(PasterTest, WithoutATargetThePasteGoesToTheFrontmostApplication)
{
    QSignalSpy permissionNeeded(&paster, &Paster::permissionNeeded);
    paster.deliver(QStringLiteral("Result"), std::nullopt);
    // With no target nothing is brought to the front, but the keystroke is still sent.
    EXPECT_TRUE(platform.workspace().activated().isEmpty());
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(platform.keys().chords(), commandV);
    EXPECT_EQ(permissionNeeded.count(), 0);
}

TEST_F(PasterTest, NotPermittedKeepsTheTextAndAsksForPermissionAtOnce)
{
    platform.trust().trusted = false;
    // The setting is on, so text that stays on the clipboard at the end is due to the missing
    // permission and not to the setting.
    settings.store().setBoolean(Config::Key::restoreClipboard, true);
    QSignalSpy permissionNeeded(&paster, &Paster::permissionNeeded);

    paster.deliver(QStringLiteral("Result"), notes);
    EXPECT_EQ(permissionNeeded.count(), 1);
    EXPECT_EQ(platform.workspace().activated().size(), 1);
    EXPECT_TRUE(platform.keys().chords().isEmpty());

    // The keystroke is sent even without permission, after the usual pause.
    ASSERT_TRUE(waitForPaste());
    EXPECT_EQ(platform.keys().chords(), commandV);
    QTest::qWait(Paster::restoreDelayMs + 100);
    // The result stays on the clipboard instead of the user's items, so that the user can still
    // paste it by hand.
    EXPECT_EQ(platform.pasteboard().items(), (QList<PasteboardItem>{PasteboardItem{{plain, "Result"}}}));
}

} // namespace
