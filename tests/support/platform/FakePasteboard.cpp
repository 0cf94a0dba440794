/*
 * Replaces contents by emptying the item list directly, then writing through inherited calls.
 */
#include "FakePasteboard.h"

void FakePasteboard::declareWithoutData(qsizetype index, const QString &type)
{
    // The item must already exist.
    m_items[index].types.append(type);
}

void FakePasteboard::copyFromElsewhere(const QString &text)
{
    m_items.clear();
    setString(text);
}

void FakePasteboard::fill(const QList<PasteboardItem> &items)
{
    m_items.clear();
    writeItems(items);
}
