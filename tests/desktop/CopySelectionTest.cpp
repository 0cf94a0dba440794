/*
 * Exercises SelectionGrabber against a fake platform: when it may try a copy to get the selection,
 * and what that copy leaves behind. The fixture puts one mail application in front and two items
 * on the pasteboard, then the tests feed in mouse gestures by a clock they move by hand. A copy
 * runs asynchronously: the grabber sends a Command+C chord, a hook on the fake key sender plays
 * the application that answers it, and the completion gets the text. The copying tests therefore
 * run the event loop until the completion arrives, and then compare the pasteboard with the user's
 * items.
 */
#include "SelectionGrabber.h"

#include "FakePlatform.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const RunningApp mail{202, QStringLiteral("com.example.Mail"), QStringLiteral("Mail"), {}, false, 2};

// Copies mail and swaps the identifier alone, so the process id stays 202, the one in front when
// the gesture was noted. A refusal for such an application can then come only from its identifier.
RunningApp withIdentifier(std::optional<QString> identifier)
{
    RunningApp app = mail;
    app.identifier = std::move(identifier);
    return app;
}

const QString imageType = QStringLiteral("public.png");
const QString urlType = QStringLiteral("public.file-url");

// The image bytes contain a NUL, so the length 6 is passed explicitly; without it QByteArray would
// stop after the four bytes of "\x89PNG".
QList<PasteboardItem> usersItems()
{
    return {
        PasteboardItem{{imageType, QByteArray("\x89PNG\0\x01", 6)}, {urlType, "file:///tmp/a.png"}},
        PasteboardItem{{QStringLiteral("text/plain;charset=utf-8"), "earlier text"}},
    };
}

// Receives the copy fallback's result.
struct Result
{
    // Tells a copy that finished without text from one that has not finished, since text is
    // nullopt in both cases.
    bool called = false;
    std::optional<QString> text;
};

class CopySelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform.workspace().setFrontmost(mail);
        platform.pasteboard().fill(usersItems());
    }

    // Steps the clock back, notes the gesture and steps forward again, so the current time ends
    // where it began. Negative seconds place the gesture in the future.
    void gestureAgo(double seconds, const InputEvent &event = InputEvent::mouseUp(2))
    {
        platform.clock().advance(-seconds);
        grabber.noteSelectionGesture(event);
        platform.clock().advance(seconds);
    }

    // The completion writes through a reference, so the caller's Result must stay alive until
    // called turns true.
    void copy(Result &result)
    {
        grabber.copySelection(&context, [&result](std::optional<QString> text) {
            result.called = true;
            result.text = std::move(text);
        });
    }

    // The grabber takes the platform in its constructor, so platform has to be declared before it.
    FakePlatform platform;
    SelectionGrabber grabber{platform};
    QObject context;
};

TEST_F(CopySelectionTest, OnlyAfterARecentSelectionGestureInThatApplication)
{
    EXPECT_FALSE(grabber.shouldTryCopy(mail)) << "no gesture yet";

    // The cases share one grabber, and each new gesture replaces the one before. The age limit is
    // exclusive: 29.9 s still counts, 30 s does not.
    const struct
    {
        const char *name;
        InputEvent gesture;
        double age;
        bool expected;
    } cases[] = {
        {"double click 10 s ago", InputEvent::mouseUp(2), 10, true},
        {"triple click", InputEvent::mouseUp(3), 1, true},
        {"drag 29.9 s ago", InputEvent::mouseDragged(), 29.9, true},
        {"drag exactly 30 s ago", InputEvent::mouseDragged(), 30, false},
        {"a gesture in the future", InputEvent::mouseDragged(), -5, true},
    };
    for (const auto &c : cases) {
        gestureAgo(c.age, c.gesture);
        EXPECT_EQ(grabber.shouldTryCopy(mail), c.expected) << c.name;
    }

    // A single click is no selection gesture: the older gesture still counts.
    gestureAgo(1, InputEvent::mouseDragged());
    gestureAgo(0, InputEvent::mouseUp(1));
    // The drag is now 30.5 s old and the single click 29.5 s. Had the click counted as a gesture,
    // the answer would be true.
    platform.clock().advance(29.5);
    EXPECT_FALSE(grabber.shouldTryCopy(mail));
}

TEST_F(CopySelectionTest, NeverForEditorsOthersOrVarneloItself)
{
    gestureAgo(1);
    // The gesture above is one second old, so age cannot explain a refusal here. The last entry
    // has mail's identifier but process id 999, which shows that the process must match as well.
    const struct
    {
        const char *name;
        std::optional<RunningApp> app;
    } cases[] = {
        {"no application", std::nullopt},
        {"no identifier", withIdentifier(std::nullopt)},
        {"Varnelo itself", withIdentifier(QStringLiteral("org.varnelo.Varnelo"))},
        {"VS Code", withIdentifier(QStringLiteral("com.microsoft.VSCode"))},
        {"Cursor", withIdentifier(QStringLiteral("com.todesktop.230313mzl4w4u92"))},
        {"Zed", withIdentifier(QStringLiteral("dev.zed.Zed"))},
        {"Sublime Text 4", withIdentifier(QStringLiteral("com.sublimetext.4"))},
        {"Sublime Text 3", withIdentifier(QStringLiteral("com.sublimetext.3"))},
        {"a JetBrains IDE", withIdentifier(QStringLiteral("com.jetbrains.intellij"))},
        {"another process", RunningApp{999, mail.identifier, {}, {}, false, 0}},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(grabber.shouldTryCopy(c.app)) << c.name;
    // The identifier starts with the letters "com.jetbrains" but has no dot after them, so it must
    // not be taken for a JetBrains IDE.
    EXPECT_TRUE(grabber.shouldTryCopy(withIdentifier(QStringLiteral("com.jetbrainsfan.Notes"))));

    // On Linux an application is known by its WM_CLASS class, as these
    // editors set it.
    const struct
    {
        const char *editor;
        const char *windowClass;
    } linuxEditors[] = {
        {"VS Code", "Code"},
        {"VSCodium", "VSCodium"},
        {"Cursor", "Cursor"},
        {"Sublime Text", "Sublime_text"},
        {"IntelliJ IDEA", "jetbrains-idea"},
        {"IntelliJ IDEA Community", "jetbrains-idea-ce"},
        {"PyCharm", "jetbrains-pycharm"},
        {"CLion", "jetbrains-clion"},
        {"Zed (Flatpak)", "dev.zed.Zed"},
        {"Zed", "Zed"},
    };
    for (const auto &e : linuxEditors)
        EXPECT_FALSE(grabber.shouldTryCopy(withIdentifier(QString::fromLatin1(e.windowClass)))) << e.editor;
    // Everyday applications on Linux, and names that only look alike.
    for (const char *windowClass : {"Mousepad", "Thunderbird", "firefox-esr", "Gedit", "code-editor-notes", "jetbrains"})
        EXPECT_TRUE(grabber.shouldTryCopy(withIdentifier(QString::fromLatin1(windowClass)))) << windowClass;

    // The gesture noted for mail at the start is still one second old by this clock. The newer one
    // belongs to no application, and mail must not go on profiting from the older.
    platform.workspace().setFrontmost(std::nullopt);
    gestureAgo(1);
    EXPECT_FALSE(grabber.shouldTryCopy(mail)) << "a gesture with no frontmost application";
}

TEST_F(CopySelectionTest, ACopyThatLandsLaterIsReadAndTheUsersItemsComeBack)
{
    // The text lands 100 ms after the keystroke, so a grabber that read the pasteboard right after
    // sending the chord would miss it.
    platform.keys().onChord([this](const FakeKeySender::Chord &) {
        QTimer::singleShot(100, &context, [this] { platform.pasteboard().copyFromElsewhere(QStringLiteral("\n  the selection \t")); });
    });
    Result result;
    copy(result);
    EXPECT_FALSE(result.called) << "the result comes later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, 1000));

    EXPECT_EQ(result.text, QStringLiteral("the selection"));
    EXPECT_EQ(platform.keys().chords(), (QList<FakeKeySender::Chord>{{KeyCode::c, ModifierFlag::command}}));
    EXPECT_EQ(platform.pasteboard().items(), usersItems());
}

TEST_F(CopySelectionTest, NothingCopiedLeavesThePasteboardUntouched)
{
    // The items alone could not show a needless restore, because writing the same items back looks
    // the same; the change count would still move.
    const qint64 count = platform.pasteboard().changeCount();
    Result result;
    copy(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, 1000));
    EXPECT_EQ(result.text, std::nullopt);
    EXPECT_EQ(platform.pasteboard().changeCount(), count);
    EXPECT_EQ(platform.pasteboard().items(), usersItems());
}

TEST_F(CopySelectionTest, BlankOrNonTextCopiesGiveNothingButStillRestore)
{
    const struct
    {
        const char *name;
        std::function<void(FakePasteboard &)> copied;
        QList<PasteboardItem> before;
    } cases[] = {
        {"only blanks", [](FakePasteboard &p) { p.copyFromElsewhere(QStringLiteral(" \n ")); }, usersItems()},
        {"an image", [](FakePasteboard &p) { p.fill({PasteboardItem{{imageType, "png"}}}); }, usersItems()},
        {"empty clipboard before", [](FakePasteboard &p) { p.copyFromElsewhere(QStringLiteral("x ")); }, {}},
    };
    for (const auto &c : cases) {
        platform.pasteboard().fill(c.before);
        platform.keys().onChord([&](const FakeKeySender::Chord &) { c.copied(platform.pasteboard()); });
        Result result;
        copy(result);
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, 1000)) << c.name;
        // The one case that yields text is the one with an empty clipboard before, so that
        // emptiness picks the expectation: "x " is trimmed to "x", the others give nullopt.
        EXPECT_EQ(result.text, c.before.isEmpty() ? std::optional<QString>(QStringLiteral("x")) : std::nullopt) << c.name;
        EXPECT_EQ(platform.pasteboard().items(), c.before) << c.name;
    }
}

TEST_F(CopySelectionTest, NoCompletionOnceItsContextIsGone)
{
    // Held by pointer so that it can be destroyed while the copy is still pending.
    auto owner = std::make_unique<QObject>();
    bool called = false;
    grabber.copySelection(owner.get(), [&](std::optional<QString>) { called = true; });
    owner.reset();
    // A second run started later finishes after the first.
    Result witness;
    copy(witness);
    ASSERT_TRUE(QTest::qWaitFor([&] { return witness.called; }, 1000));
    EXPECT_FALSE(called);
}

} // namespace
