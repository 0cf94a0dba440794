/*
 * Drives SelectionGrabber against a fake platform whose screens, frontmost application and
 * accessibility elements are set up before capture() is called. A capture takes the caret
 * rectangle from the focused element, or a strip along that element's top, and flips it to
 * bottom-left coordinates. For the text it weighs the selected-text attribute against an enclosing
 * web area, and turns to the element under the mouse when the focused one yields nothing. The
 * fixture gives each test a fresh platform and grabber, but within a test the platform keeps its
 * state between captures, so the order of steps can matter.
 */
#include "SelectionGrabber.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

namespace {

// Keys under which the fake elements hold their answers. The bounds and markerString attributes
// take a parameter, so they are given a function through answer() instead of a fixed value through
// set().
const QString focused = QStringLiteral("AXFocusedUIElement");
const QString selectedText = QStringLiteral("AXSelectedText");
const QString textRange = QStringLiteral("AXSelectedTextRange");
const QString bounds = QStringLiteral("AXBoundsForRange");
const QString position = QStringLiteral("AXPosition");
const QString size = QStringLiteral("AXSize");
const QString role = QStringLiteral("AXRole");
const QString value = QStringLiteral("AXValue");
const QString markerRange = QStringLiteral("AXSelectedTextMarkerRange");
const QString markerString = QStringLiteral("AXStringForTextMarkerRange");

// SetUp makes this the frontmost application, so a capture has to report its process id even when
// no element has focus.
const RunningApp browser{303, QStringLiteral("org.example.Browser"), QStringLiteral("Browser"), {}, false, 3};

// A primary display 900 points high: top-left y 50 is bottom-left y 850 - height.
class SelectionGrabberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two displays differ in height, 900 against 1080, so a conversion that used the wrong
        // one would give visibly different y values.
        platform.screens().list = {{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
                                   {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}};
        platform.workspace().setFrontmost(browser);
    }

    // Makes `element` the focused element.
    std::shared_ptr<FakeElement> focus()
    {
        auto element = FakeElement::make();
        // Replaces whatever was focused before. Calling this again in a loop therefore starts from
        // an element without attributes left over from the previous case.
        platform.accessibility().systemWideElement().set(focused, AXValue(AXElementPtr(element)));
        return element;
    }

    // An element whose selected-text range maps to `rect`.
    static void giveCaret(FakeElement &element, const QRectF &rect)
    {
        // A range of length zero at offset 5 is a bare caret. The bounds are answered for exactly
        // this range, so the rectangle comes back only if the grabber passes on the range it has
        // read.
        element.set(textRange, AXValue(AXTextRange{5, 0}));
        element.answer(bounds, [rect](const AXValue &parameter) -> std::optional<AXValue> {
            if (parameter.range() != AXTextRange{5, 0})
                return std::nullopt;
            return AXValue(rect);
        });
    }

    // A web area holding `text` as its marker-range selection.
    static std::shared_ptr<FakeElement> webArea(const QString &text)
    {
        auto area = FakeElement::make();
        area->set(role, AXValue(QStringLiteral("AXWebArea")));
        // The marker range is opaque data that the grabber can't interpret. It must hand the value
        // back unchanged, or the string lookup below answers nullopt.
        area->set(markerRange, AXValue::other(QByteArrayLiteral("markers")));
        area->answer(markerString, [text](const AXValue &parameter) -> std::optional<AXValue> {
            if (parameter.data() != AXValue::Data(QVariant(QByteArrayLiteral("markers"))))
                return std::nullopt;
            return AXValue(text);
        });
        return area;
    }

    // Must stay declared before the grabber, which is constructed from it: members are initialized
    // in declaration order and destroyed in reverse.
    FakePlatform platform;
    SelectionGrabber grabber{platform};
};

TEST_F(SelectionGrabberTest, NoFocusedElementFallsBackToTheTextUnderTheMouse)
{
    platform.screens().mouse = QPointF(300, 200);
    auto view = FakeElement::make();
    view->set(selectedText, AXValue(QStringLiteral("  under the mouse ")));
    // The view's value is settable, yet the captures below expect selectionEditable to be false:
    // text found under the mouse does not count as editable.
    view->setSettable(value, true);
    platform.accessibility().setElementAtPosition(view);

    const struct
    {
        const char *name;
        std::optional<AXValue> focusedValue;
    } cases[] = {
        {"attribute missing", std::nullopt},
        {"not an element", AXValue(QStringLiteral("text"))},
        {"a geometry value", AXValue(QPointF(1, 2))},
    };
    for (const auto &c : cases) {
        if (c.focusedValue)
            platform.accessibility().systemWideElement().set(focused, *c.focusedValue);
        const FocusContext context = grabber.capture();
        EXPECT_EQ(context.app->processId, browser.processId) << c.name;
        EXPECT_FALSE(context.caretRect) << c.name;
        EXPECT_EQ(context.selectedText, QStringLiteral("under the mouse")) << c.name;
        EXPECT_FALSE(context.selectionEditable) << c.name;
        // The mouse's bottom-left y 200 is top-left y 700 on the 900-high primary display.
        EXPECT_EQ(platform.accessibility().lastPositionAsked(), QPointF(300, 700)) << c.name;
    }

    // With the focus lookup failing and nothing under the mouse, both sources of text are gone and
    // the capture comes back without text or caret.
    platform.accessibility().systemWideElement().fail(focused);
    platform.accessibility().setElementAtPosition(nullptr);
    const FocusContext nothing = grabber.capture();
    EXPECT_FALSE(nothing.selectedText);
    EXPECT_FALSE(nothing.caretRect);
}

TEST_F(SelectionGrabberTest, CaretRectangleOrTheElementsTopStrip)
{
    // The strip is at most 24 high and hangs from the element's top edge: 900 - 20 - 24 puts its
    // bottom at 856. An element of height 16 gets a strip of 16, with its bottom at 900 - 36 =
    // 864.
    const QRectF frameTopStrip(10, 900 - 20 - 24, 300, 24);
    const struct
    {
        const char *name;
        std::optional<QRectF> caret;      // what AXBoundsForRange answers
        std::optional<QSizeF> elementSize; // AXSize; the position is (10, 20)
        std::optional<QRectF> expected;
    } cases[] = {
        {"a caret", QRectF(100, 50, 2, 18), QSizeF(300, 200), QRectF(100, 900 - 68, 2, 18)},
        {"a zero-width caret is accepted", QRectF(100, 50, 0, 18), QSizeF(300, 200), QRectF(100, 832, 0, 18)},
        {"a caret at exactly (0, 0)", QRectF(0, 0, 2, 18), QSizeF(300, 200), frameTopStrip},
        {"a caret with zero height", QRectF(100, 50, 2, 0), QSizeF(300, 200), frameTopStrip},
        {"no caret, a short field", std::nullopt, QSizeF(300, 16), QRectF(10, 900 - 36, 300, 16)},
        {"no caret, a field with no height", std::nullopt, QSizeF(300, 0), std::nullopt},
        {"no caret, no size", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        auto element = focus();
        element->set(position, AXValue(QPointF(10, 20)));
        if (c.elementSize)
            element->set(size, AXValue(*c.elementSize));
        if (c.caret)
            giveCaret(*element, *c.caret);
        EXPECT_EQ(grabber.capture().caretRect, c.expected) << c.name;
    }
}

TEST_F(SelectionGrabberTest, ValuesOfTheWrongKindCountAsMissing)
{
    const QRectF topStrip(10, 900 - 20 - 24, 300, 24);
    // One element serves all the steps below, and each step spoils one more value while the
    // earlier settings stay in place.
    auto element = focus();
    element->set(position, AXValue(QPointF(10, 20))).set(size, AXValue(QSizeF(300, 200)));

    element->set(textRange, AXValue(QStringLiteral("5-0")));
    // The bounds answer any parameter here, so the strip can only result from the range itself
    // being rejected.
    element->answer(bounds, [](const AXValue &) { return std::optional<AXValue>(AXValue(QRectF(100, 50, 2, 18))); });
    EXPECT_EQ(grabber.capture().caretRect, topStrip) << "range that is text";

    element->set(textRange, AXValue(AXTextRange{5, 0}));
    element->answer(bounds, [](const AXValue &) { return std::optional<AXValue>(AXValue(QPointF(100, 50))); });
    EXPECT_EQ(grabber.capture().caretRect, topStrip) << "bounds that are a point";

    element->fail(bounds);
    EXPECT_EQ(grabber.capture().caretRect, topStrip) << "bounds that fail";

    // The bounds still fail from the step before, which leaves the strip as the last resort;
    // without a usable position it can't be built either.
    element->set(position, AXValue(QSizeF(10, 20)));
    EXPECT_EQ(grabber.capture().caretRect, std::nullopt) << "position that is a size";

    element->set(selectedText, AXValue::other(42));
    EXPECT_EQ(grabber.capture().selectedText, std::nullopt) << "selected text that is a number";
}

TEST_F(SelectionGrabberTest, CoordinateConversionUsesThePrimaryDisplay)
{
    // The flip is display height minus the rectangle's bottom edge: 900 - (100 + 20) = 780. With
    // no displays the height counts as 0, giving -120 instead of a failure.
    EXPECT_EQ(grabber.toAppKitRect(QRectF(5, 100, 40, 20)), QRectF(5, 780, 40, 20));
    platform.screens().list.clear();
    EXPECT_EQ(grabber.toAppKitRect(QRectF(5, 100, 40, 20)), QRectF(5, -120, 40, 20));
}

TEST_F(SelectionGrabberTest, SelectionFromTheAttributeOrTheWebArea)
{
    const struct
    {
        const char *name;
        std::optional<QString> attribute;
        std::optional<QString> web;
        std::optional<QString> expected;
    } cases[] = {
        {"attribute text, trimmed", QStringLiteral("  hello\n"), std::nullopt, QStringLiteral("hello")},
        {"only spaces and newlines", QStringLiteral(" \n\t \n"), QStringLiteral("  \n"), std::nullopt},
        {"empty attribute, web-area text", QString(), QStringLiteral("\n page text  "), QStringLiteral("page text")},
        {"missing attribute, web-area text", std::nullopt, QStringLiteral("page"), QStringLiteral("page")},
        {"longer web-area text wins", QStringLiteral("abc"), QStringLiteral("abcd"), QStringLiteral("abcd")},
        {"a tie keeps the attribute", QStringLiteral("abcd"), QStringLiteral("wxyz"), QStringLiteral("abcd")},
        // Two accented letters are four code units but two characters.
        {"characters, not code units", QStringLiteral("abc"), QStringLiteral("e\u0301e\u0301"), QStringLiteral("abc")},
    };
    for (const auto &c : cases) {
        auto element = focus();
        if (c.attribute)
            element->set(selectedText, AXValue(*c.attribute));
        if (c.web) {
            auto area = webArea(*c.web);
            // The plain group between the two makes the search climb past a parent that is not a
            // web area.
            auto group = FakeElement::make();
            group->setParent(area);
            element->setParent(group);
        }
        EXPECT_EQ(grabber.capture().selectedText, c.expected) << c.name;
    }
}

TEST_F(SelectionGrabberTest, WebAreaSearchStopsAfterTwentyFiveElementsOrABrokenParent)
{
    // The focused element plus `depth` ancestors, the last of them the web area.
    const auto chain = [this](int depth) {
        auto element = focus();
        std::shared_ptr<FakeElement> last = element;
        for (int i = 0; i < depth; ++i) {
            auto next = i == depth - 1 ? webArea(QStringLiteral("found")) : FakeElement::make();
            last->setParent(next);
            last = next;
        }
        return element;
    };
    // The limit counts the focused element itself. With 24 ancestors the web area is the 25th
    // element and is found; with 25 it is the 26th and is out of reach.
    chain(24);
    EXPECT_EQ(grabber.capture().selectedText, QStringLiteral("found"));
    chain(25);
    EXPECT_EQ(grabber.capture().selectedText, std::nullopt);

    auto element = chain(3);
    auto broken = FakeElement::make();
    broken->set(QStringLiteral("AXParent"), AXValue(QStringLiteral("not an element")));
    // Swaps out the first ancestor, which cuts off the web area three levels up. The new parent's
    // own AXParent is text, so the climb ends there without a result.
    element->setParent(broken);
    EXPECT_EQ(grabber.capture().selectedText, std::nullopt);
}

TEST_F(SelectionGrabberTest, WithoutTextMarkersNoWebAreaIsLookedFor)
{
    platform.accessibility().textMarkers = false;
    auto element = focus();
    element->set(selectedText, AXValue(QStringLiteral("abc")));
    // The web area's text is longer and would win the comparison if text markers were available.
    element->setParent(webArea(QStringLiteral("the longer page text")));
    EXPECT_EQ(grabber.capture().selectedText, QStringLiteral("abc"));

    element->set(selectedText, AXValue(QString()));
    EXPECT_EQ(grabber.capture().selectedText, std::nullopt);
}

TEST_F(SelectionGrabberTest, EditableWhenTheValueIsSettable)
{
    const struct
    {
        // Holds nullopt when the element gives no answer about being settable, which is read as
        // not editable.
        std::optional<bool> settable;
        bool expected;
    } cases[] = {{true, true}, {false, false}, {std::nullopt, false}};
    for (const auto &c : cases) {
        auto element = focus();
        element->set(selectedText, AXValue(QStringLiteral("draft")));
        element->setSettable(value, c.settable);
        EXPECT_EQ(grabber.capture().selectionEditable, c.expected);
    }
}

TEST_F(SelectionGrabberTest, FocusedElementWithoutSelectionUsesTheMouseWalk)
{
    auto element = focus();
    // The focused element is settable and has a caret but no selected text. The caret is still
    // taken from it, while its settable value must not make text from the mouse walk editable.
    element->setSettable(value, true);
    giveCaret(*element, QRectF(100, 50, 2, 18));

    // The hit element and its ancestors: the selection sits `depth` levels up.
    const auto hitWithSelectionAt = [this](int depth) {
        auto hit = FakeElement::make();
        auto current = hit;
        for (int i = 0; i < depth; ++i) {
            auto parent = FakeElement::make();
            current->setParent(parent);
            current = parent;
        }
        current->set(selectedText, AXValue(QStringLiteral("message")));
        platform.accessibility().setElementAtPosition(hit);
    };

    // The walk covers the hit element and four ancestors, five elements in all. A selection four
    // levels up is found, and one five levels up is not.
    hitWithSelectionAt(4);
    const FocusContext context = grabber.capture();
    EXPECT_EQ(context.selectedText, QStringLiteral("message"));
    EXPECT_FALSE(context.selectionEditable);
    EXPECT_EQ(context.caretRect, QRectF(100, 832, 2, 18));

    hitWithSelectionAt(5);
    EXPECT_EQ(grabber.capture().selectedText, std::nullopt);
}

} // namespace
