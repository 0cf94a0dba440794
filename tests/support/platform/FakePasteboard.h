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
};
