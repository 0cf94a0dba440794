/*
 * Reads the selection and the characters of an object through its Text interface, held from
 * construction to destruction. A null object or one without that interface leaves m_text null, and
 * the readers then give no value.
 */
#include "AtspiText.h"

#include <atspi/atspi.h>

AtspiTextInterface::AtspiTextInterface(AtspiAccessible *accessible)
    : m_text(accessible ? atspi_accessible_get_text_iface(accessible) : nullptr)
{
}

AtspiTextInterface::~AtspiTextInterface()
{
    if (m_text)
        g_object_unref(m_text);
}

std::optional<AtspiTextInterface::Range> AtspiTextInterface::firstSelection() const
{
    if (!m_text)
        return std::nullopt;
    GError *error = nullptr;
    const gint count = atspi_text_get_n_selections(m_text, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (count <= 0)
        return std::nullopt;
    AtspiRange *range = atspi_text_get_selection(m_text, 0, &error);
    std::optional<Range> result;
    // An empty range, such as 4 to 4, is no selection.
    if (!error && range && range->end_offset > range->start_offset)
        result = Range{range->start_offset, range->end_offset};
    g_free(range);
    g_clear_error(&error);
    return result;
}

std::optional<QString> AtspiTextInterface::between(int start, int end) const
{
    if (!m_text)
        return std::nullopt;
    GError *error = nullptr;
    gchar *chars = atspi_text_get_text(m_text, start, end, &error);
    std::optional<QString> result;
    // An empty text is still a value, unlike a failed call.
    if (!error && chars)
        result = QString::fromUtf8(chars);
    g_free(chars);
    g_clear_error(&error);
    return result;
}
