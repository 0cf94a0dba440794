// Delivering a result into real editors in place of their selection, and the
// user's clipboard (several formats, owned by another application) coming
// back byte for byte afterwards.
#include "AccessibilityPermission.h"
#include "ClipboardPasteboard.h"
#include "Accessibility.h"
#include "Desktop.h"
#include "Paster.h"
#include "Pasteboard.h"
#include "SelectionGrabber.h"
#include "SessionFixture.h"
#include "Subject.h"
#include "TestSettings.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString sampleText = QStringLiteral("Hello brave new world\nSecond line of the note\n");
const QString replaced = QStringLiteral("Replacement brave new world\nSecond line of the note\n");

struct PasteCase
{
    const char *name;
    bool mousepad;
};

class PasteE2E : public SessionFixture, public ::testing::WithParamInterface<PasteCase>
{
protected:
    // The editor of this case, in front, showing the sample text with
    // "Hello" selected; null when it did not come up.
    std::unique_ptr<Subject> openWithHelloSelected() const
    {
        std::unique_ptr<Subject> subject;
        if (GetParam().mousepad)
            subject = Subject::mousepad(sampleText);
        else
            subject = Subject::editor(QStringLiteral("Paste"), sampleText,
                                      {QStringLiteral("--select"), QStringLiteral("0,5")});
        if (!subject->waitForWindow() || !subject->activate())
            return nullptr;
        if (GetParam().mousepad)
            Desktop::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                              QStringLiteral("ctrl+Home"), QStringLiteral("shift+ctrl+Right")});
        return subject;
    }

    // The editor's whole text: its own report, or Mousepad's text as the
    // accessibility tree shows it.
    QString editorText(const Subject &subject) const
    {
        if (!GetParam().mousepad)
            return subject.report().value(QStringLiteral("text")).toString();
        const auto focused = platform().accessibility().systemWide()->attribute(QStringLiteral("AXFocusedUIElement"));
        const AXElementPtr element = focused ? focused->element() : nullptr;
        const auto value = element ? element->attribute(QStringLiteral("AXValue")) : std::nullopt;
        return value ? value->text().value_or(QString()) : QString();
    }
};

TEST_P(PasteE2E, ReplacesTheSelectionAndRestoresTheClipboard)
{
    TestSettings settings;
    const Desktop::Formats userClipboard = Desktop::sampleClipboard();
    auto owner = Desktop::ClipboardOwner::clipboard(userClipboard);
    ASSERT_TRUE(owner->isReady());

    const std::unique_ptr<Subject> subject = openWithHelloSelected();
    ASSERT_TRUE(subject);

    SelectionGrabber grabber(platform());
    FocusContext context;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        context = grabber.capture();
        return context.selectedText == QStringLiteral("Hello");
    }, 10000));

    // Another client takes the primary selection while the panel is open;
    // a GTK editor drops its own selection then.
    auto primary = Desktop::ClipboardOwner::primarySelection();
    ASSERT_TRUE(primary->isReady());
    QTest::qWait(200);
    if (GetParam().mousepad) {
        // So the paste below only replaces "Hello" if it is selected again.
        EXPECT_FALSE(grabber.capture().selectedText.has_value()) << "Mousepad kept its selection";
    }

    AccessibilityPermission permission(platform(), false);
    ASSERT_TRUE(permission.isPermitted());
    Paster paster(platform(), permission);
    const QStringList typesBefore = platform().pasteboard().types(0);
    const auto readsBefore = platform().pasteboard().contentReads();
    ASSERT_TRUE(readsBefore.has_value()) << "X11 tells Varnelo when its clipboard is read";
    paster.deliver(QStringLiteral("Replacement"), context.app);

    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText(*subject) == replaced; }, 5000))
        << "editor text: " << editorText(*subject).toStdString();
    // The editor's paste came to Varnelo as a read, which the restore waits for.
    EXPECT_GT(platform().pasteboard().contentReads().value_or(0), *readsBefore);
    QTest::qWait(300); // let the editor paint
    Desktop::screenshot(QStringLiteral("paste-%1").arg(QString::fromLatin1(GetParam().name)));

    // The restore comes 0.6 s after the keystroke; then another application
    // reads exactly what the user had.
    // A read by the other application can come back short while the
    // clipboard changes hands, so it reads until it sees every format.
    Desktop::Formats after;
    const auto holdsEveryFormat = [&] {
        for (auto it = userClipboard.cbegin(); it != userClipboard.cend(); ++it) {
            if (after.value(it.key()) != it.value())
                return false;
        }
        return true;
    };
    (void)QTest::qWaitFor([&] {
        after = Desktop::readClipboardElsewhere();
        return holdsEveryFormat();
    }, 5000);
    for (auto it = userClipboard.cbegin(); it != userClipboard.cend(); ++it) {
        ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString() << " seen before the paste: "
                                              << typesBefore.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// A selection the user moved away from is never selected again: after
// selecting "Hello", the user clicks to the end of the line and opens the
// panel there; the text goes in at the caret and "Hello" stays.
TEST_P(PasteE2E, AnAbandonedSelectionIsNotReplaced)
{
    TestSettings settings;
    const std::unique_ptr<Subject> subject = openWithHelloSelected();
    ASSERT_TRUE(subject);
    SelectionGrabber grabber(platform());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.capture().selectedText == QStringLiteral("Hello"); }, 10000));

    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("End")});
    FocusContext context;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        context = grabber.capture();
        return !context.selectedText.has_value();
    }, 5000));
    auto primary = Desktop::ClipboardOwner::primarySelection();
    ASSERT_TRUE(primary->isReady());

    AccessibilityPermission permission(platform(), false);
    Paster paster(platform(), permission);
    paster.deliver(QStringLiteral(" again"), context.app);
    const QString expected = QStringLiteral("Hello brave new world again\nSecond line of the note\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorText(*subject) == expected; }, 5000))
        << "editor text: " << editorText(*subject).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editors, PasteE2E,
                         ::testing::Values(PasteCase{"mousepad", true}, PasteCase{"qtEditor", false}),
                         [](const ::testing::TestParamInfo<PasteCase> &info) { return std::string(info.param.name); });

class ClipboardRestoreE2E : public SessionFixture
{
};

// The user copies something in another application after the paste and
// before the restore: that copy is the clipboard afterwards, not the one
// Varnelo saved before pasting.
TEST_F(ClipboardRestoreE2E, ACopyMadeBeforeTheRestoreIsKept)
{
    TestSettings settings;
    auto earlier = Desktop::ClipboardOwner::clipboard(Desktop::sampleClipboard());
    ASSERT_TRUE(earlier->isReady());
    const Desktop::Formats copied{{QStringLiteral("text/plain"), QByteArrayLiteral("Copied while Varnelo pasted")}};
    auto copier = Desktop::ClipboardOwner::clipboardOnCue(copied);
    ASSERT_TRUE(copier->isReady());
    const auto subject = Subject::editor(QStringLiteral("Restore"), QString());
    ASSERT_TRUE(subject->waitForWindow() && subject->activate());

    AccessibilityPermission permission(platform(), false);
    ASSERT_TRUE(permission.isPermitted());
    Paster paster(platform(), permission);
    QElapsedTimer sinceDelivery;
    sinceDelivery.start();
    paster.deliver(QStringLiteral("Replacement"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return subject->report().value(QStringLiteral("text")).toString() == QStringLiteral("Replacement"); }, 5000));
    ASSERT_TRUE(copier->copyNow());
    const qint64 copiedAt = sinceDelivery.elapsed();
    constexpr int restoreAt = Paster::pasteDelayMs + Paster::restoreDelayMs;
    ASSERT_LT(copiedAt, restoreAt) << "the copy has to land before the restore is due";

    QTest::qWait(int(restoreAt - copiedAt) + 500);
    const Desktop::Formats after = Desktop::readClipboardElsewhere();
    EXPECT_EQ(after.value(QStringLiteral("text/plain")), copied.value(QStringLiteral("text/plain")));
    EXPECT_FALSE(after.contains(QStringLiteral("image/png")));
}

// An application that owns the clipboard but never hands it over (it hangs;
// here it is stopped) does not hold up the paste: the text goes in all the
// same and stays on the clipboard, and the log says why the user's
// clipboard did not come back.
TEST_F(ClipboardRestoreE2E, AnOwnerThatNeverAnswersDoesNotHoldUpThePaste)
{
    TestSettings settings;
    Desktop::Formats formats = Desktop::sampleClipboard();
    for (const char *type : {"text/x-one", "text/x-two", "application/x-three"})
        formats.insert(QString::fromLatin1(type), QByteArray("contents of ") + type);
    ASSERT_EQ(formats.size(), 6);
    auto owner = Desktop::ClipboardOwner::clipboard(formats);
    ASSERT_TRUE(owner->isReady());
    const auto subject = Subject::editor(QStringLiteral("Stopped owner"), QString());
    ASSERT_TRUE(subject->waitForWindow() && subject->activate());
    owner->stop();

    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg)
                warnings << message;
        });
    AccessibilityPermission permission(platform(), false);
    ASSERT_TRUE(permission.isPermitted());
    Paster paster(platform(), permission);
    QSignalSpy delivered(&paster, &Paster::delivered);
    paster.deliver(QStringLiteral("Replacement"), std::nullopt);
    const bool ended = delivered.wait(10000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ended);

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return subject->report().value(QStringLiteral("text")).toString() == QStringLiteral("Replacement"); },
        5000));
    EXPECT_EQ(Desktop::readClipboardElsewhere().value(QStringLiteral("text/plain")), QByteArray("Replacement"));
    EXPECT_TRUE(warnings.contains(QStringLiteral("The application that owns the clipboard did not hand over its "
                                                 "contents within 1 s, so the text was pasted without saving them "
                                                 "and stays on the clipboard.")))
        << warnings.join(QLatin1Char('\n')).toStdString();
}

// A large clipboard (read in pieces) comes back whole, and Varnelo lets go
// of its copy once another application owns the clipboard again.
TEST_F(ClipboardRestoreE2E, ALargeRestoredClipboardIsLetGoWhenSomeoneCopies)
{
    TestSettings settings;
    QByteArray large(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    const Desktop::Formats formats{{QStringLiteral("text/plain"), QByteArrayLiteral("large one")},
                                   {QStringLiteral("application/octet-stream"), large}};
    auto owner = Desktop::ClipboardOwner::clipboard(formats);
    ASSERT_TRUE(owner->isReady());
    auto *clipboard = dynamic_cast<ClipboardPasteboard *>(&platform().pasteboard());
    ASSERT_TRUE(clipboard);

    AccessibilityPermission permission(platform(), false);
    Paster paster(platform(), permission);
    QSignalSpy delivered(&paster, &Paster::delivered);
    paster.deliver(QStringLiteral("Replacement"), std::nullopt);
    ASSERT_TRUE(delivered.wait(10000));
    const Desktop::Formats restored = Desktop::readClipboardElsewhere();
    EXPECT_EQ(restored.value(QStringLiteral("application/octet-stream")), large);
    EXPECT_EQ(restored.value(QStringLiteral("text/plain")), QByteArray("large one"));
    EXPECT_GE(clipboard->keptBytes(), large.size());

    auto copier = Desktop::ClipboardOwner::clipboard({{QStringLiteral("text/plain"), QByteArrayLiteral("small")}});
    ASSERT_TRUE(copier->isReady());
    EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->keptBytes() == 0; }, 5000))
        << clipboard->keptBytes() << " bytes still kept";
}

} // namespace
