#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// Varnelo's own connection to the X server, beside Qt's. Its events are read
// whenever the connection's socket has data and whenever the event loop is
// about to sleep (a round trip may have queued some). Listeners see every
// event, in order, on the main thread.
class X11Connection : public QObject
{
    Q_OBJECT
public:
    using Listener = std::function<void(XEvent &)>;

    // Opens the display named by DISPLAY; null when there is none.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection() override;

    Display *display() const { return m_display; }
    unsigned long root() const { return m_root; }
    unsigned long atom(const char *name);
    // Adds a listener living as long as `context`.
    void addListener(QObject *context, Listener listener);
    // Reads and dispatches every event already received.
    void dispatchPending();

private:
    explicit X11Connection(Display *display);

    struct Entry
    {
        QPointer<QObject> context;
        Listener listener;
    };
    Display *m_display;
    unsigned long m_root;
    QHash<QByteArray, unsigned long> m_atoms;
    QList<Entry> m_listeners;
    bool m_dispatching = false;
};
