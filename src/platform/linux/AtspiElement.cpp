/*
 * Answers questions about one object of another application by asking it over AT-SPI anew each
 * time; nothing read is kept here. attribute() and parameterizedAttribute() refuse an empty handle
 * and then pass the name on to a private reader, so the readers use the handle without testing it
 * again. No value means that the name is unknown or the object could not answer, whereas an empty
 * AXSelectedText means that there is no selection to report. Rectangles pass through the window's
 * ScreenMapping before they leave, and a selection that was read is also stored in the shared
 * SelectionMemory.
 */
#include "AtspiElement.h"

#include "AtspiDesktop.h"

#include "AtspiText.h"
#include "EmbeddedText.h"
#include "SelectionMemory.h"

#include <atspi/atspi.h>

namespace {

// Takes an AT-SPI rectangle, freeing it; nothing on error.
std::optional<QRectF> takeRect(AtspiRect *rect, GError *error)
{
    std::optional<QRectF> result;
    if (!error && rect)
        result = QRectF(rect->x, rect->y, rect->width, rect->height);
    // Both calls accept null, so success, failure and an absent rectangle leave by the same path.
    g_free(rect);
    g_clear_error(&error);
    return result;
}

} // namespace

// The selection memory is held by reference, so it must outlive this element and the parents
// created from it.
AtspiElement::AtspiElement(AtspiHandle accessible, SelectionMemory &selection, std::shared_ptr<const ScreenMapping> mapping)
    : m_accessible(std::move(accessible)), m_selection(selection), m_mapping(std::move(mapping))
{
}

std::optional<AXValue> AtspiElement::attribute(const QString &name) const
{
    if (!m_accessible)
        return std::nullopt;
    if (name == QLatin1String("AXSelectedText"))
        return selectedText();
    if (name == QLatin1String("AXSelectedTextRange"))
        return selectedRange();
    if (name == QLatin1String("AXPosition")) {
        if (const auto rect = extents())
            return AXValue(rect->topLeft());
        return std::nullopt;
    }
    if (name == QLatin1String("AXSize")) {
        if (const auto rect = extents())
            return AXValue(rect->size());
        return std::nullopt;
    }
    if (name == QLatin1String("AXRole"))
        return role();
    if (name == QLatin1String("AXParent"))
        return parent();
    if (name == QLatin1String("AXValue"))
        return value();
    return std::nullopt;
}

std::optional<AXValue> AtspiElement::parameterizedAttribute(const QString &name, const AXValue &parameter) const
{
    if (!m_accessible || name != QLatin1String("AXBoundsForRange"))
        return std::nullopt;
    // A parameter that holds no range gives no value instead of being read as offset 0.
    const auto range = parameter.range();
    if (!range)
        return std::nullopt;
    return boundsForRange(*range);
}

std::optional<bool> AtspiElement::isAttributeSettable(const QString &name) const
{
    if (!m_accessible)
        return std::nullopt;
    // False is a definite answer for the other names; no value is kept for an object that could
    // not be asked.
    if (name != QLatin1String("AXValue"))
        return false;
    AtspiStateSet *states = atspi_accessible_get_state_set(m_accessible.get());
    if (!states)
        return std::nullopt;
    // Editable alone is not enough: an object that carries both states counts as not settable.
    const bool editable = atspi_state_set_contains(states, ATSPI_STATE_EDITABLE)
        && !atspi_state_set_contains(states, ATSPI_STATE_READ_ONLY);
    g_object_unref(states);
    return editable;
}

std::optional<AXValue> AtspiElement::selectedText() const
{
    const AtspiTextInterface text(m_accessible.get());
    if (!text)
        return std::nullopt;
    // firstSelection gives nothing for a missing, an empty or an unreadable selection alike, and
    // all three become an empty string.
    const auto selection = text.firstSelection();
    if (!selection)
        return AXValue(QString());
    const auto chars = text.between(selection->start, selection->end);
    if (!chars)
        return std::nullopt;
    // Embedded objects (a web page's paragraphs and links) are read out; what
    // is left of them, and blanks alone, are no selection.
    const QString readable = EmbeddedText::expandSelected(m_accessible.get(), *chars, selection->start);
    if (EmbeddedText::isBlank(readable))
        return AXValue(QString());
    // The memory gets the object's own characters, with the placeholders still in them, so that
    // they agree with the offsets stored beside them. A blank selection never gets this far.
    m_selection.remember(m_accessible.get(), selection->start, selection->end, *chars);
    return AXValue(readable);
}

std::optional<AXValue> AtspiElement::selectedRange() const
{
    const AtspiTextInterface text(m_accessible.get());
    if (!text)
        return std::nullopt;
    // AT-SPI gives start and end, the element model wants location and length: a selection from 5
    // to 9 becomes location 5, length 4.
    if (const auto selection = text.firstSelection())
        return AXValue(AXTextRange{selection->start, selection->end - selection->start});
    GError *error = nullptr;
    // Without a selection the caret stands in as a range of length 0, so a caret at 7 becomes
    // location 7, length 0.
    const gint caret = atspi_text_get_caret_offset(text.get(), &error);
    if (error || caret < 0) {
        g_clear_error(&error);
        return std::nullopt;
    }
    return AXValue(AXTextRange{caret, 0});
}

std::optional<AXValue> AtspiElement::boundsForRange(const AXTextRange &range) const
{
    const AtspiTextInterface text(m_accessible.get());
    if (!text || range.location < 0 || range.length < 0)
        return std::nullopt;
    const int start = int(range.location);
    std::optional<QRectF> rect;
    if (range.length > 0) {
        GError *error = nullptr;
        rect = takeRect(atspi_text_get_range_extents(text.get(), start, start + int(range.length),
                                                     ATSPI_COORD_TYPE_SCREEN, &error),
                        error);
    } else {
        // A bare caret: the left edge of the character after it, or the right
        // edge of the one before it at the end of a line or of the text.
        GError *error = nullptr;
        rect = takeRect(atspi_text_get_character_extents(text.get(), start, ATSPI_COORD_TYPE_SCREEN, &error), error);
        // There may be no character after the caret, or one without height. For a caret at 5 whose
        // preceding character lies at x 100 with width 8, the result is a line at x 108 with that
        // character's top and height. At offset 0 there is no character to fall back on.
        if ((!rect || rect->height() <= 0) && start > 0) {
            GError *previousError = nullptr;
            const auto previous = takeRect(
                atspi_text_get_character_extents(text.get(), start - 1, ATSPI_COORD_TYPE_SCREEN, &previousError),
                previousError);
            if (previous && previous->height() > 0)
                rect = QRectF(previous->right(), previous->top(), 0, previous->height());
        }
        // setWidth keeps the left edge, so the box of the following character shrinks to the caret
        // line in front of it.
        if (rect)
            rect->setWidth(0);
    }
    if (!rect)
        return std::nullopt;
    // Mapped last, since the edges above are worked out in the application's own coordinates.
    return AXValue(m_mapping->toScreen(*rect));
}

std::optional<QRectF> AtspiElement::extents() const
{
    // An object without the Component interface has neither a position nor a size.
    AtspiComponent *component = atspi_accessible_get_component_iface(m_accessible.get());
    if (!component)
        return std::nullopt;
    GError *error = nullptr;
    auto rect = takeRect(atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error), error);
    g_object_unref(component);
    if (rect)
        rect = m_mapping->toScreen(*rect);
    return rect;
}

std::optional<AXValue> AtspiElement::role() const
{
    GError *error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(m_accessible.get(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    // Several AT-SPI roles share one name of the element model, so callers cannot tell an entry
    // from a password field. A role outside these cases goes out under its AT-SPI name.
    switch (role) {
    case ATSPI_ROLE_DOCUMENT_WEB: return AXValue(QStringLiteral("AXWebArea"));
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT: return AXValue(QStringLiteral("AXTextField"));
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_DOCUMENT_TEXT: return AXValue(QStringLiteral("AXTextArea"));
    default: break;
    }
    gchar *name = atspi_role_get_name(role);
    const QString result = QString::fromUtf8(name);
    g_free(name);
    return AXValue(result);
}

std::optional<AXValue> AtspiElement::parent() const
{
    GError *error = nullptr;
    // The call hands over a reference, so it is adopted; retaining it would leak one. A failed
    // call and an object without a parent both end as an empty handle.
    AtspiHandle parent = AtspiHandle::adopt(atspi_accessible_get_parent(m_accessible.get(), &error));
    g_clear_error(&error);
    if (!parent)
        return std::nullopt;
    // The parent shares this element's mapping, so its geometry is converted for the same window.
    return AXValue(AXElementPtr(std::make_shared<AtspiElement>(std::move(parent), m_selection, m_mapping)));
}

std::optional<AXValue> AtspiElement::value() const
{
    const AtspiTextInterface text(m_accessible.get());
    if (!text)
        return std::nullopt;
    // This is the whole text with embedded objects left as placeholder characters, unlike
    // AXSelectedText, which reads them out.
    if (auto chars = text.between(0, -1))
        return AXValue(*chars);
    return std::nullopt;
}
