#pragma once

#include "Pasteboard.h"

// A pasteboard held in this process: what the headless platform offers, and a
// working pasteboard for tests. Every change (clearing, adding a string or
// items) advances the change count by one.
class MemoryPasteboard : public Pasteboard
{
public:
    QString plainTextType() const override;
    qint64 changeCount() const override { return m_changeCount; }
    qsizetype itemCount() const override { return m_items.size(); }
    QStringList types(qsizetype index) const override;
    std::optional<QByteArray> data(qsizetype index, const QString &type) const override;
    std::optional<QString> string() const override;

    void clearContents() override;
    void setString(const QString &text) override;
    void writeItems(const QList<PasteboardItem> &items) override;

    // The items as values (types whose data is unavailable are left out).
    QList<PasteboardItem> items() const;

protected:
    // An item whose declared types may lack data.
    struct Item
    {
        QStringList types;
        PasteboardItem data;
    };
    void appendItem(Item item);
    QList<Item> m_items;
    qint64 m_changeCount = 0;
};
