#pragma once

#include "MemoryPasteboard.h"

// An in-memory pasteboard a test can fill the way other applications do,
// including items that declare types whose data cannot be read.
class FakePasteboard : public MemoryPasteboard
{
public:
    // Adds a type to item `index` that is declared but has no data.
    void declareWithoutData(qsizetype index, const QString &type);
    // Another application copies `text`: the contents become that one string.
    void copyFromElsewhere(const QString &text);
    // Replaces the contents with `items` (one change).
    void fill(const QList<PasteboardItem> &items);

    // Reads by other applications are counted from now on, as on desktops
    // whose clipboard tells them.
    void countReads() { m_reads = 0; }
    // Another application reads the contents (a paste).
    void readByApplication()
    {
        if (m_reads)
            ++*m_reads;
    }
    std::optional<quint64> contentReads() const override { return m_reads; }

private:
    std::optional<quint64> m_reads;
};
