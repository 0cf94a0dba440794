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
    // Forgets the remembered range unless it lies in `accessible`: a
    // selection made elsewhere must never be selected again for this paste.
    void keepOnlyFor(void *accessible);
    // Selects the remembered range again when it belongs to process `pid`, the
    // element shows no selection now, still holds the same text there and its
    // caret still stands at one end of the range (an application that only
    // dropped its selection leaves the caret there; a user who clicked
    // elsewhere moved it).
    // Returns whether it selected anything.
    bool reselectIn(qint32 pid);

private:
    struct Entry;
    std::unique_ptr<Entry> m_entry;
};
