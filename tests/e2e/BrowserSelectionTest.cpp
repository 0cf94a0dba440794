// What Varnelo reads from a web page in Firefox, whose document text holds an
// object replacement character for every paragraph, link or picture in it:
// the selected words themselves, and no selection at all when nothing but
// such characters is selected.
#include "Accessibility.h"
#include "Desktop.h"
#include "QtPrinters.h"
#include "EventMonitor.h"
#include "SelectionGrabber.h"
#include "SessionFixture.h"
#include "Subject.h"
#include "Workspace.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {

// Firefox starts slowly on a busy machine, and builds its tree after that.
constexpr int firefoxStartMs = 120000;
// Limit for a gesture or a selection to show up once the page is ready. It is half the start
// limit, as Firefox and its tree are up by then.
constexpr int readMs = 60000;

// Asks the system-wide element anew on each call, so it can be polled while the focus moves. Null
// when nothing has the focus or the attribute holds no element.
AXElementPtr focusedElement(Platform &platform)
{
    const auto focused = platform.accessibility().systemWide()->attribute(QStringLiteral("AXFocusedUIElement"));
    return focused ? focused->element() : nullptr;
}

// The tests share one browser, so page state left by one is still there for the next. Each test
// therefore begins with pageInFront() and then makes its own selection by key.
class BrowserE2E : public SessionFixture
{
public:
    // One Firefox for all the tests of the group.
    static void SetUpTestSuite()
    {
        // The base suite is set up before Firefox starts and torn down after it ends, so the
        // browser never outlives the session it runs in.
        SessionFixture::SetUpTestSuite();
        // Without the executable s_firefox stays null, which pageInFront() turns into a failure
        // that names the missing program.
        if (!QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty())
            s_firefox = Subject::firefox(QStringLiteral(VARNELO_E2E_PAGE));
    }
    static void TearDownTestSuite()
    {
        // The pointer is static: without this reset Firefox would run on until the test program
        // itself ends.
        s_firefox.reset();
        SessionFixture::TearDownTestSuite();
    }

protected:
    // Firefox in front, its page focused as the accessibility bus sees it.
    static ::testing::AssertionResult pageInFront()
    {
        if (!s_firefox)
            return ::testing::AssertionFailure() << "firefox-esr is missing: scripts/install-deps --tests installs it";
        if (!s_firefox->waitForWindow(firefoxStartMs))
            return ::testing::AssertionFailure() << "Firefox showed no window";
        if (!s_firefox->activate())
            return ::testing::AssertionFailure() << "Firefox did not come to the front";
        // An active window is not enough, as the focus can still be elsewhere in Firefox. The page
        // counts as focused once the focused element's role is AXWebArea.
        const bool focused = QTest::qWaitFor([] {
            const AXElementPtr element = focusedElement(platform());
            const auto role = element ? element->attribute(QStringLiteral("AXRole")) : std::nullopt;
            return role && role->text() == QStringLiteral("AXWebArea");
        }, firefoxStartMs);
        if (!focused)
            return ::testing::AssertionFailure() << "the page never had the focus";
        // The focus can arrive before the page is done, so the title is polled too: it must start
        // with "Letter" and no longer contain "loading".
        const bool ready = QTest::qWaitFor([] {
            const QString title = Desktop::xdotoolOutput(
                {QStringLiteral("getwindowname"), QString::number(s_firefox->window())});
            return title.startsWith(QStringLiteral("Letter")) && !title.contains(QStringLiteral("loading"));
        }, firefoxStartMs);
        if (!ready)
            return ::testing::AssertionFailure() << "the page never finished loading";
        return ::testing::AssertionSuccess();
    }

    static std::unique_ptr<Subject> s_firefox;
};

std::unique_ptr<Subject> BrowserE2E::s_firefox;

TEST_F(BrowserE2E, APictureAloneIsNoSelectionAndLeavesItToTheCopy)
{
    ASSERT_TRUE(pageInFront());
    SelectionGrabber grabber(platform());
    // The grabber learns of mouse selections only through this monitor, so it must be in place
    // before the double click below is sent.
    const auto token = platform().events().addGlobalMonitor(
        EventMask::leftMouseUp | EventMask::leftMouseDragged, &grabber,
        [&grabber](const InputEvent &event) { grabber.noteSelectionGesture(event); });
    ASSERT_TRUE(token.has_value());

    // The user double-clicks in the page, which then selects its picture.
    const QRect window = Desktop::windowGeometry(s_firefox->window());
    // Both clicks go to the window's centre in screen coordinates, 80 ms apart, close enough to
    // count as one double click.
    Desktop::xdotool({QStringLiteral("mousemove"), QString::number(window.center().x()),
                      QString::number(window.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                      QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.shouldTryCopy(platform().workspace().frontmostApplication()); },
                                readMs))
        << "the double click was not seen";
    // Sent only after the grabber has seen the gesture. Were the click still under way, it could
    // replace the selection that this key makes.
    Desktop::xdotool({QStringLiteral("key"), QStringLiteral("3")});
    // The page's own selection, as the bus shows it, covers the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // A range longer than zero shows that the page does have a selection. Without this wait,
        // the missing text expected below could just mean that nothing was selected yet.
        const AXElementPtr element = focusedElement(platform());
        const auto range = element ? element->attribute(QStringLiteral("AXSelectedTextRange")) : std::nullopt;
        return range && range->range() && range->range()->length > 0;
    }, readMs)) << "the picture was never selected";
    Desktop::screenshot(QStringLiteral("browser-picture"));

    const FocusContext context = grabber.capture();
    ASSERT_TRUE(context.app.has_value());
    EXPECT_EQ(context.app->processId, s_firefox->pid());
    EXPECT_FALSE(context.selectedText.has_value()) << context.selectedText->toStdString();
    // The capture must not use up the gesture: with no text read, the copy is still the way to get
    // at the selection.
    EXPECT_TRUE(grabber.shouldTryCopy(context.app));
    // The callback holds a reference to the local grabber, so the monitor goes before the grabber
    // does.
    platform().events().removeMonitor(*token);
}

struct PageSelection
{
    const char *key; // the page selects on this key
    QString text;
};

TEST_F(BrowserE2E, DiagnoseReadsTheSelectedParagraphs)
{
    ASSERT_TRUE(pageInFront());
    // The second selection starts inside one paragraph and runs into the next: a single newline is
    // expected between them, and no replacement character.
    const PageSelection selections[] = {
        {"1", QStringLiteral("Can you send the report today?")},
        {"2", QStringLiteral("send the report today?\nThe meeting moved to Thursday at")},
    };
    for (const PageSelection &selection : selections) {
        SCOPED_TRACE(selection.key);
        Desktop::xdotool({QStringLiteral("key"), QString::fromLatin1(selection.key)});
        // Declared outside the wait so that the last reading is left for the checks below. The
        // wait's own result is dropped, because the text comparison fails with the actual text in
        // the message.
        QJsonObject json;
        (void)QTest::qWaitFor([&] {
            // Each try is a new Varnelo process that reads the page afresh. A failed run gives an
            // empty object, whose empty text does not match, so it is tried again.
            json = Desktop::diagnose();
            return json.value(QStringLiteral("selectedText")).toString() == selection.text;
        }, readMs);
        Desktop::screenshot(QStringLiteral("browser-selection-%1").arg(QString::fromLatin1(selection.key)));
        EXPECT_EQ(json.value(QStringLiteral("selectedText")).toString(), selection.text);
        EXPECT_EQ(json.value(QStringLiteral("app")).toObject().value(QStringLiteral("pid")).toInt(),
                  s_firefox->pid());
        // toBool() also gives false for a missing key, so the type is checked first.
        EXPECT_EQ(json.value(QStringLiteral("selectionEditable")).type(), QJsonValue::Bool);
        EXPECT_FALSE(json.value(QStringLiteral("selectionEditable")).toBool());
        EXPECT_TRUE(json.value(QStringLiteral("caretRect")).isObject());
    }
}

} // namespace
