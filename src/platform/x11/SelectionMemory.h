#pragma once

#include <QString>

#include <memory>

// The last non-empty selection read from another application, so that it can
// be selected again before a paste when the application dropped it meanwhile
// (GTK applications clear their selection when another client takes the
// primary selection). It holds a reference to the text element.
class SelectionMemory
{
public:
    SelectionMemory();
    ~SelectionMemory();

    // Remembers `text` at [start, end) in `accessible` (an AtspiAccessible).
    void remember(void *accessible, int start, int end, const QString &text);
    void forget();
    // Selects the remembered range again when it belongs to process `pid`, the
    // element shows no selection now and still holds the same text there.
    // Returns whether it selected anything.
    bool reselectIn(qint32 pid);

private:
    struct Entry;
    std::unique_ptr<Entry> m_entry;
};
