#pragma once

#include "Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class X11Connection;
typedef union _XEvent XEvent;

// Reads the CLIPBOARD selection of another application over Varnelo's own X
// connection, without waiting on it: the TARGETS, then every format in turn
// (incremental transfers included), each answer arriving as an event. The
// formats come out as Qt names them, so that what is read can be put back
// through QClipboard: UTF8_STRING (or STRING, failing that) as "text/plain",
// MIME names as they are; the selection protocol's own targets are left out.
// When everything has not arrived by the deadline the read gives up; an
// owner that answers later finds the window gone.
class ClipboardReader : public QObject
{
    Q_OBJECT
public:
    // Starts a read; `done` gets the one item (no item when nobody owns the
    // clipboard or it offers no format), or nothing after the deadline. The
    // read ends without a word when `context` goes first.
    static void start(X11Connection &connection, std::chrono::milliseconds deadline, QObject *context,
                      Pasteboard::SnapshotRead done);
    ~ClipboardReader() override;

private:
    struct Format
    {
        unsigned long target = 0;
        QString type;
        bool latin1 = false; // STRING: ISO 8859-1, kept as UTF-8
        int preference = 0;  // among targets giving the same type, the lowest wins
    };

    ClipboardReader(X11Connection &connection, QObject *context, Pasteboard::SnapshotRead done);
    void begin(std::chrono::milliseconds deadline);
    void handle(XEvent &event);
    void request(unsigned long target);
    // Reads (and deletes) the property the owner wrote; false when it is gone.
    bool takeProperty(unsigned long &type, QByteArray &bytes);
    void received(const QByteArray &bytes);
    void chooseFormats(const QByteArray &targets);
    void requestNext();
    void finish(std::optional<QList<PasteboardItem>> result);

    X11Connection &m_connection;
    QPointer<QObject> m_context;
    Pasteboard::SnapshotRead m_done;
    QTimer m_deadline;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_property = 0;
    unsigned long m_targets = 0;
    unsigned long m_incr = 0;
    // What is being asked for: the TARGETS first, then m_formats[m_next - 1].
    unsigned long m_asked = 0;
    QList<Format> m_formats;
    qsizetype m_next = 0;
    bool m_incremental = false;
    QByteArray m_incoming;
    PasteboardItem m_item;
    bool m_finished = false;
};
