#pragma once

#include "PasteboardItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// The general pasteboard (the clipboard). It holds an ordered list of items,
// each declaring types in order; the data of a declared type may be
// unavailable. The change count grows with every change of the contents,
// by Varnelo or by anyone else.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;

    // The type of plain text on this pasteboard.
    virtual QString plainTextType() const = 0;
    virtual qint64 changeCount() const = 0;
    virtual qsizetype itemCount() const = 0;
    // The types item `index` declares, in order (empty for a bad index).
    virtual QStringList types(qsizetype index) const = 0;
    // The data of one type of item `index`; nothing when unavailable.
    virtual std::optional<QByteArray> data(qsizetype index, const QString &type) const = 0;
    // The plain-text string of the first item that has one.
    virtual std::optional<QString> string() const = 0;

    // A byte-for-byte copy of every item and of every type that has data
    // (an item is kept even when none of its types has any), read at once.
    QList<PasteboardItem> copyAll() const;

    // The contents as copyAll gives them, or nothing when they did not all
    // arrive within `deadline`.
    using SnapshotRead = std::function<void(std::optional<QList<PasteboardItem>>)>;
    // Reads the contents for a snapshot without holding up the event loop
    // where the platform allows (another application may have to hand them
    // over, and may never do so), then calls `done` exactly once, unless
    // `context` is destroyed first. `done` may run before this returns. The
    // contents held in this process are read at once.
    virtual void readSnapshot(std::chrono::milliseconds deadline, QObject *context, SnapshotRead done);

    // How many times other applications have asked for the contents Varnelo
    // put on the pasteboard (asking which types there are does not count), or
    // nothing where the platform cannot tell. A paste shows here as the
    // moment the application reads the text.
    virtual std::optional<quint64> contentReads() const { return std::nullopt; }

    // Empties the pasteboard.
    virtual void clearContents() = 0;
    // Adds an item holding `text` as plain text (call clearContents first to
    // make it the only one).
    virtual void setString(const QString &text) = 0;
    // Adds the items, in order, after those already there.
    virtual void writeItems(const QList<PasteboardItem> &items) = 0;
};
