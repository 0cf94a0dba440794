/*
 * Stores type and bytes as a list of pairs, searched from the front, so types keep the order in
 * which they were first set.
 */
#include "PasteboardItem.h"

PasteboardItem::PasteboardItem(std::initializer_list<QPair<QString, QByteArray>> entries)
{
    // Going through setData keeps types unique: A=1, B=2, A=3 becomes A=3, B=2.
    for (const auto &entry : entries)
        setData(entry.first, entry.second);
}

QStringList PasteboardItem::types() const
{
    QStringList result;
    for (const auto &entry : m_entries)
        result << entry.first;
    return result;
}

// Empty bytes that were set still come back as a value.
std::optional<QByteArray> PasteboardItem::data(const QString &type) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == type)
            return entry.second;
    }
    return std::nullopt;
}

void PasteboardItem::setData(const QString &type, const QByteArray &data)
{
    for (auto &entry : m_entries) {
        if (entry.first == type) {
            entry.second = data;
            return;
        }
    }
    m_entries.append({type, data});
}
