// The copy-based fallback in an editor without an accessibility tree: after
// a mouse selection there, the selection is copied with a synthetic chord and
// the user's clipboard is put back.
#include "Desktop.h"
#include "EventMonitor.h"
#include "SelectionGrabber.h"
#include "SessionFixture.h"
#include "Subject.h"

#include <QJsonObject>
#include <QTest>

namespace {

struct OwnerCase
{
    const char *name;
    // The application owning the user's clipboard hangs (it is stopped):
    // its contents cannot be saved, so nothing may be copied over them.
    bool ownerStopped;
};

class CopyFallbackE2E : public SessionFixture, public ::testing::WithParamInterface<OwnerCase>
{
};

TEST_P(CopyFallbackE2E, CopiesTheSelectionOfAnEditorWithoutTree)
{
    const Desktop::Formats userClipboard = Desktop::sampleClipboard();
    auto owner = Desktop::ClipboardOwner::clipboard(userClipboard);
    ASSERT_TRUE(owner->isReady());

    // "brave" selected at start only to learn where it is on screen.
    auto subject = Subject::editor(QStringLiteral("No tree"), QStringLiteral("Hello brave new world"),
                                   {QStringLiteral("--select"), QStringLiteral("6,11")}, false);
    ASSERT_TRUE(subject->waitForWindow());
    ASSERT_TRUE(subject->activate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject->report().contains(QStringLiteral("selectionRect")); }, 5000));
    const QJsonObject rect = subject->report().value(QStringLiteral("selectionRect")).toObject();
    const int x = rect.value(QStringLiteral("x")).toInt() + rect.value(QStringLiteral("width")).toInt() / 2;
    const int y = rect.value(QStringLiteral("y")).toInt() + rect.value(QStringLiteral("height")).toInt() / 2;

    SelectionGrabber grabber(platform());
    const auto token = platform().events().addGlobalMonitor(
        EventMask::leftMouseUp | EventMask::leftMouseDragged, &grabber,
        [&grabber](const InputEvent &event) { grabber.noteSelectionGesture(event); });
    ASSERT_TRUE(token.has_value());

    const FocusContext before = grabber.capture();
    ASSERT_TRUE(before.app.has_value());
    EXPECT_FALSE(before.selectedText.has_value()) << "the editor should have no accessibility tree";
    EXPECT_FALSE(grabber.shouldTryCopy(before.app)) << "no selection gesture yet";

    // The user double-clicks the word.
    Desktop::xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                      QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                      QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.shouldTryCopy(before.app); }, 3000));
    Desktop::screenshot(QStringLiteral("copy-fallback-selected"));

    if (GetParam().ownerStopped)
        owner->stop();
    std::optional<QString> copied;
    bool done = false;
    QObject context;
    grabber.copySelection(&context, [&](std::optional<QString> text) {
        copied = std::move(text);
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    owner->resume();
    EXPECT_EQ(copied, GetParam().ownerStopped ? std::nullopt : std::optional(QStringLiteral("brave")));
    platform().events().removeMonitor(*token);

    const Desktop::Formats after = Desktop::readClipboardElsewhere();
    for (auto it = userClipboard.cbegin(); it != userClipboard.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Owners, CopyFallbackE2E,
                         ::testing::Values(OwnerCase{"answering", false}, OwnerCase{"stopped", true}),
                         [](const ::testing::TestParamInfo<OwnerCase> &info) { return std::string(info.param.name); });

} // namespace
