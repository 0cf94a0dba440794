#pragma once

#include "Pasteboard.h"

#include <QObject>

#include <memory>

class QMimeData;
class X11Connection;

// The X11 clipboard through QClipboard. The clipboard holds one item at most:
// all of its formats, copied byte for byte (the selection protocol's own
// targets and Qt's synthetic image type are left out). Items Varnelo writes
// after clearing are merged into that one item, the first writer of a format
// winning; they are kept here, so writing never reads the clipboard back, and
// let go as soon as another application owns the clipboard (a restored
// snapshot may be large). The change count counts every change Qt reports,
// by Varnelo or anyone else.
//
// Reading another application's contents through QClipboard waits for the
// owner, up to five seconds per format, with the event loop standing still;
// a snapshot is therefore read over Varnelo's own X connection instead, with
// one deadline for all of it (see ClipboardReader).
//
// An application pasting asks the owner for the contents: Qt's own X
// connection receives those requests, and Varnelo counts the ones that ask
// for content while it owns the clipboard (contentReads).
class ClipboardPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    // Without a connection snapshots are read through QClipboard.
    explicit ClipboardPasteboard(X11Connection *connection = nullptr, QObject *parent = nullptr);
    ~ClipboardPasteboard() override;

    QString plainTextType() const override;
    qint64 changeCount() const override { return m_changeCount; }
    qsizetype itemCount() const override;
    QStringList types(qsizetype index) const override;
    std::optional<QByteArray> data(qsizetype index, const QString &type) const override;
    std::optional<QString> string() const override;

    void clearContents() override;
    void setString(const QString &text) override;
    void writeItems(const QList<PasteboardItem> &items) override;

    void readSnapshot(std::chrono::milliseconds deadline, QObject *context, SnapshotRead done) override;
    std::optional<quint64> contentReads() const override;

    // The bytes Varnelo keeps of what it put on the clipboard (none once
    // another application owns it).
    qsizetype keptBytes() const;

    // Whether a format is bookkeeping of the selection protocol, not content.
    static bool isMetaType(const QString &type);

private:
    const QMimeData *current() const;
    // Adds `items` to what Varnelo wrote since it last cleared (or since
    // another application took the clipboard) and puts all of it on the clipboard.
    void publish(const QList<PasteboardItem> &items);

    // Another application owns the clipboard now: what Varnelo wrote is
    // nobody's any more.
    void letGoUnlessOwned();

    class RequestCounter;

    X11Connection *m_connection;
    std::unique_ptr<RequestCounter> m_requests;
    qint64 m_changeCount = 0;
    QList<PasteboardItem> m_written;
};
