/*
 * Turns the selected characters of an object into readable text by replacing each placeholder with
 * the selected text of the object embedded there. Reader does this recursively: read() walks the
 * characters, readEmbedded() fetches an object's own selection and calls read() again, and
 * appendCharacter() collects the output. The text, the pending line break and the object budget
 * are shared by all levels of one expansion.
 */
#include "EmbeddedText.h"

#include "AtspiHandle.h"
#include "AtspiText.h"

#include <QList>

#include <atspi/atspi.h>

namespace EmbeddedText {
namespace {

constexpr char32_t objectReplacement = 0xFFFC;
// At this depth placeholders are dropped instead of followed, which also ends a cycle of objects
// that embed each other.
constexpr int maxDepth = 16;
// A select-all in a long page must not keep the capture waiting for long.
constexpr int maxObjects = 400;

// The object embedded at `offset` of the hypertext; empty when there is none.
AtspiHandle embeddedAt(AtspiHypertext *hypertext, int offset)
{
    GError *error = nullptr;
    const gint index = atspi_hypertext_get_link_index(hypertext, offset, &error);
    if (error || index < 0) {
        g_clear_error(&error);
        return {};
    }
    AtspiHyperlink *link = atspi_hypertext_get_link(hypertext, index, &error);
    if (error || !link) {
        g_clear_error(&error);
        if (link)
            g_object_unref(link);
        return {};
    }
    AtspiHandle object = AtspiHandle::adopt(atspi_hyperlink_get_object(link, 0, &error));
    g_clear_error(&error);
    g_object_unref(link);
    return object;
}

bool isBlockRole(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_HEADING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_BLOCK_QUOTE:
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_ARTICLE: return true;
    default: return false;
    }
}

// Whether the object is laid out as a block: its "display" attribute says
// so in browsers; otherwise its role.
bool isBlock(AtspiAccessible *object)
{
    GError *error = nullptr;
    GHashTable *attributes = atspi_accessible_get_attributes(object, &error);
    g_clear_error(&error);
    if (attributes) {
        const auto *display = static_cast<const gchar *>(g_hash_table_lookup(attributes, "display"));
        // The prefix makes inline-block count as inline, while block and list-item count as
        // blocks. The answer is worked out before the table is released, since the string belongs
        // to it.
        const std::optional<bool> block = display ? std::optional<bool>(!g_str_has_prefix(display, "inline"))
                                                  : std::nullopt;
        g_hash_table_unref(attributes);
        if (block)
            return *block;
    }
    const AtspiRole role = atspi_accessible_get_role(object, &error);
    g_clear_error(&error);
    return isBlockRole(role);
}

class Reader
{
public:
    QString take() { return std::move(m_text); }

    void read(AtspiAccessible *accessible, const QString &chars, int start, int depth)
    {
        AtspiHypertext *hypertext = nullptr;
        if (depth < maxDepth && chars.contains(QChar(objectReplacement)))
            hypertext = atspi_accessible_get_hypertext_iface(accessible);
        int offset = start;
        // Offsets count code points, so the walk is over UCS-4: with start 10, a placeholder after
        // two characters is looked up at 12, even if one of them takes two UTF-16 units.
        for (const uint character : chars.toUcs4()) {
            if (character != objectReplacement)
                appendCharacter(character);
            else if (hypertext && m_objectsLeft > 0)
                readEmbedded(embeddedAt(hypertext, offset), depth);
            ++offset;
        }
        if (hypertext)
            g_object_unref(hypertext);
    }

private:
    void readEmbedded(const AtspiHandle &object, int depth)
    {
        // Spent before the object is tested, so a placeholder without an object counts too.
        --m_objectsLeft;
        if (!object)
            return;
        const AtspiTextInterface text(object.get());
        const auto selection = text.firstSelection();
        // An object without a selection of its own adds nothing, which keeps unselected parts out.
        const auto chars = selection ? text.between(selection->start, selection->end) : std::nullopt;
        if (!chars)
            return;
        const bool block = isBlock(object.get());
        // The break is only noted here and written by the next character. Paragraphs "One" and
        // "Two" thus give "One", a single line break and "Two", with no break at the start or the
        // end.
        if (block)
            m_lineBreakDue = true;
        read(object.get(), *chars, selection->start, depth + 1);
        if (block)
            m_lineBreakDue = true;
    }

    void appendCharacter(char32_t character)
    {
        if (m_lineBreakDue && !m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
            m_text += QLatin1Char('\n');
        m_lineBreakDue = false;
        m_text += QString::fromUcs4(&character, 1);
    }

    QString m_text;
    bool m_lineBreakDue = false;
    int m_objectsLeft = maxObjects;
};

} // namespace

QString expandSelected(AtspiAccessible *accessible, const QString &chars, int start)
{
    // A new Reader for each call starts with the full object budget.
    Reader reader;
    reader.read(accessible, chars, start, 0);
    return reader.take();
}

bool isBlank(const QString &text)
{
    // Placeholders count as blanks, and an empty text is blank as well.
    for (const uint character : text.toUcs4()) {
        if (character != objectReplacement && !QChar::isSpace(character))
            return false;
    }
    return true;
}

} // namespace EmbeddedText
