/*
 * Builds both kinds of snapshot from the per-item virtual reads.
 */
#include "Pasteboard.h"

QList<PasteboardItem> Pasteboard::copyAll() const
{
    QList<PasteboardItem> items;
    for (qsizetype index = 0; index < itemCount(); ++index) {
        PasteboardItem copy;
        for (const QString &type : types(index)) {
            if (const auto bytes = data(index, type))
                copy.setData(type, *bytes);
        }
        items << copy;
    }
    return items;
}

void Pasteboard::readSnapshot(std::chrono::milliseconds, QObject *, SnapshotRead done)
{
    // The base version ignores the deadline and the context: `done` has already run when this
    // returns.
    done(copyAll());
}
