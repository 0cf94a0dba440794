/*
 * Keeps pasteboard items in a list beside a counter that only grows, so a reader can detect a
 * change by comparing two counts. Indexes outside the list read as empty or missing.
 */
#include "MemoryPasteboard.h"

QString MemoryPasteboard::plainTextType() const
{
    return QStringLiteral("text/plain;charset=utf-8");
}

QStringList MemoryPasteboard::types(qsizetype index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return m_items.at(index).types;
}

std::optional<QByteArray> MemoryPasteboard::data(qsizetype index, const QString &type) const
{
    if (index < 0 || index >= m_items.size())
        return std::nullopt;
    return m_items.at(index).data.data(type);
}

std::optional<QString> MemoryPasteboard::string() const
{
    for (const auto &item : m_items) {
        if (const auto bytes = item.data.data(plainTextType()))
            return QString::fromUtf8(*bytes);
    }
    return std::nullopt;
}

void MemoryPasteboard::clearContents()
{
    m_items.clear();
    ++m_changeCount;
}

// Appends without clearing, and string() returns the first plain text it finds: after "a" and then
// "b" it still gives "a". Call clearContents() first to replace the text.
void MemoryPasteboard::setString(const QString &text)
{
    PasteboardItem item;
    item.setData(plainTextType(), text.toUtf8());
    appendItem({item.types(), item});
}

void MemoryPasteboard::writeItems(const QList<PasteboardItem> &items)
{
    for (const auto &item : items)
        m_items.append({item.types(), item});
    // Counts once per call, not per item: clearing and then writing three items advances the count
    // by 2.
    ++m_changeCount;
}

QList<PasteboardItem> MemoryPasteboard::items() const
{
    QList<PasteboardItem> result;
    for (const auto &item : m_items)
        result << item.data;
    return result;
}

void MemoryPasteboard::appendItem(Item item)
{
    m_items.append(std::move(item));
    ++m_changeCount;
}
