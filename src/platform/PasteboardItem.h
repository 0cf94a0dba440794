#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

// One pasteboard item as a plain value: its types in order, each with its
// bytes. Setting a type that is already there replaces its bytes in place.
class PasteboardItem
{
public:
    PasteboardItem() = default;
    PasteboardItem(std::initializer_list<QPair<QString, QByteArray>> entries);

    QStringList types() const;
    std::optional<QByteArray> data(const QString &type) const;
    void setData(const QString &type, const QByteArray &data);
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const PasteboardItem &) const = default;

private:
    QList<QPair<QString, QByteArray>> m_entries;
};
