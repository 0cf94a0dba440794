/*
 * Holds one text range together with a reference to its element, and selects it again after
 * comparing it with the element's present state. remember replaces the entry, forget and
 * keepOnlyFor drop it, and reselectIn leaves it in place whatever the outcome.
 */
#include "SelectionMemory.h"

#include "AtspiHandle.h"

#include <atspi/atspi.h>

struct SelectionMemory::Entry
{
    AtspiHandle accessible;
    int start = 0;
    int end = 0;
    QString text;
};

SelectionMemory::SelectionMemory() = default;
SelectionMemory::~SelectionMemory() = default;

void SelectionMemory::remember(void *accessible, int start, int end, const QString &text)
{
    auto entry = std::make_unique<Entry>();
    entry->accessible = AtspiHandle::retain(static_cast<AtspiAccessible *>(accessible));
    entry->start = start;
    entry->end = end;
    entry->text = text;
    m_entry = std::move(entry);
}

void SelectionMemory::forget()
{
    m_entry.reset();
}

void SelectionMemory::keepOnlyFor(void *accessible)
{
    if (m_entry && m_entry->accessible.get() != accessible)
        m_entry.reset();
}

bool SelectionMemory::reselectIn(qint32 pid)
{
    if (!m_entry || !m_entry->accessible || m_entry->accessible.processId() != pid)
        return false;
    AtspiAccessible *accessible = m_entry->accessible.get();
    AtspiText *text = atspi_accessible_get_text_iface(accessible);
    if (!text)
        return false;
    bool selected = false;
    GError *error = nullptr;
    const gint count = atspi_text_get_n_selections(text, &error);
    // GLib calls must not be handed an error that is already set, so the caret is asked for only
    // when the count succeeded.
    const gint caret = error ? -1 : atspi_text_get_caret_offset(text, &error);
    const bool caretAtRange = caret == m_entry->start || caret == m_entry->end;
    if (!error && count == 0 && caretAtRange) {
        gchar *there = atspi_text_get_text(text, m_entry->start, m_entry->end, &error);
        // The text is compared because an edit may have moved other words to these offsets. Adding
        // a selection is the fallback when setting number 0 fails; it gets no error pointer since
        // the first attempt may have filled error.
        if (!error && there && QString::fromUtf8(there) == m_entry->text)
            selected = atspi_text_set_selection(text, 0, m_entry->start, m_entry->end, &error)
                || atspi_text_add_selection(text, m_entry->start, m_entry->end, nullptr);
        g_free(there);
    }
    g_clear_error(&error);
    g_object_unref(text);
    return selected;
}
