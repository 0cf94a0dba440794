// What the selection capture reads from real editors through the platform:
// the selected text, the caret rectangle and whether the text is editable.
#include "Desktop.h"
#include "SelectionGrabber.h"
#include "SessionFixture.h"
#include "Subject.h"

#include <QJsonObject>
#include <QTest>

namespace {

// "Hello" covers characters 0 to 5. The "0,5" argument, the five shift+Right presses and the
// expected text all depend on that, so a different first word means changing all three.
const QString sampleText = QStringLiteral("Hello brave new world\nSecond line of the note\n");

enum class EditorKind { mousepad, qtEditor, qtReadOnly };

struct SelectionCase
{
    const char *name;
    EditorKind kind;
    bool editable;
};

// Starts the editor with "Hello" selected and in front.
std::unique_ptr<Subject> startWithHelloSelected(EditorKind kind)
{
    // The Qt editor is told its selection on the command line, while Mousepad gets only the text
    // here and is selected by key presses further down.
    std::unique_ptr<Subject> subject;
    if (kind == EditorKind::mousepad) {
        subject = Subject::mousepad(sampleText);
    } else {
        QStringList extra{QStringLiteral("--select"), QStringLiteral("0,5")};
        if (kind == EditorKind::qtReadOnly)
            extra << QStringLiteral("--read-only");
        subject = Subject::editor(QStringLiteral("Selection"), sampleText, extra);
    }
    // Activation has to come before the key presses, because xdotool sends them to whichever
    // window has the focus. Null means the window never appeared or never came to the front, and
    // the caller asserts on that.
    if (!subject->waitForWindow() || !subject->activate())
        return nullptr;
    if (kind == EditorKind::mousepad) {
        // ctrl+Home puts the cursor before the first character, then each shift+Right extends the
        // selection by one, so five of them cover "Hello".
        Desktop::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                          QStringLiteral("ctrl+Home"), QStringLiteral("shift+Right"), QStringLiteral("shift+Right"),
                          QStringLiteral("shift+Right"), QStringLiteral("shift+Right"),
                          QStringLiteral("shift+Right")});
    }
    return subject;
}

QRectF reportedRect(const QJsonObject &rect)
{
    return QRectF(rect.value(QStringLiteral("x")).toDouble(), rect.value(QStringLiteral("y")).toDouble(),
                  rect.value(QStringLiteral("width")).toDouble(), rect.value(QStringLiteral("height")).toDouble());
}

class SelectionE2E : public SessionFixture, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(SelectionE2E, CapturesTextCaretAndEditability)
{
    const SelectionCase &selectionCase = GetParam();
    auto subject = startWithHelloSelected(selectionCase.kind);
    ASSERT_TRUE(subject);

    SelectionGrabber grabber(platform());
    FocusContext context;
    // One capture may come before the editor has published its selection, so it is repeated. The
    // last context is kept, which means all checks below look at one and the same capture.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        context = grabber.capture();
        return context.selectedText.has_value();
    }, 10000)) << "no selection read";
    Desktop::screenshot(QStringLiteral("selection-%1").arg(QString::fromLatin1(selectionCase.name)));

    ASSERT_TRUE(context.app.has_value());
    EXPECT_EQ(context.app->processId, subject->pid());
    EXPECT_EQ(*context.selectedText, QStringLiteral("Hello"));
    EXPECT_EQ(context.selectionEditable, selectionCase.editable);

    ASSERT_TRUE(context.caretRect.has_value());
    // The caret rectangle counts from the bottom left and the window geometry from the top left,
    // so it is flipped first. On a screen 1000 high, a caret with y 700 and height 20 lands at
    // 1000 - 720 = 280.
    const QRectF caret = toScreen(*context.caretRect);
    const QRect window = Desktop::windowGeometry(subject->window());
    EXPECT_TRUE(QRectF(window).contains(caret))
        << "caret " << caret.x() << "," << caret.y() << " " << caret.width() << "x" << caret.height() << " window "
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    // The bounds accept the height of a text line and turn down both an empty rectangle and one
    // spanning the whole text area.
    EXPECT_GT(caret.height(), 8);
    EXPECT_LT(caret.height(), 60);
    if (selectionCase.kind != EditorKind::mousepad) {
        // The editor's own idea of where "Hello" is.
        const QRectF own = reportedRect(subject->report().value(QStringLiteral("selectionRect")).toObject());
        EXPECT_NEAR(caret.left(), own.left(), 4);
        EXPECT_NEAR(caret.top(), own.top(), 4);
        EXPECT_NEAR(caret.bottom(), own.bottom(), 6);
        EXPECT_NEAR(caret.right(), own.right(), 6);
    } else {
        // "Hello" is the first word of the first line: the top left of the text.
        EXPECT_LT(caret.left() - window.left(), 80);
        EXPECT_LT(caret.top() - window.top(), 150);
        // The rectangle has to span the selected letters, so a thin insertion bar is not enough.
        EXPECT_GT(caret.width(), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, SelectionE2E,
                         ::testing::Values(SelectionCase{"mousepad", EditorKind::mousepad, true},
                                           SelectionCase{"qtEditor", EditorKind::qtEditor, true},
                                           SelectionCase{"qtReadOnly", EditorKind::qtReadOnly, false}),
                         [](const ::testing::TestParamInfo<SelectionCase> &info) {
                             // GoogleTest makes this part of the test's name, so each case needs a
                             // unique name of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
