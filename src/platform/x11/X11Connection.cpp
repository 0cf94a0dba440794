#include "X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <X11/Xlib.h>

namespace {

// Requests about windows that vanished meanwhile fail; Xlib's default would
// end the process. Those failures read as missing data instead.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

std::unique_ptr<X11Connection> X11Connection::open()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    XSetErrorHandler(ignoreErrors);
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display *display) : m_display(display), m_root(DefaultRootWindow(display))
{
    auto *notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchPending);
    // A round trip of Varnelo's own may have read events into Xlib's queue
    // without the socket showing anything more: look at the queue whenever
    // the event loop wakes or is about to sleep (a cheap check, no request).
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        const auto dispatchQueued = [this] {
            if (XEventsQueued(m_display, QueuedAlready) > 0)
                dispatchPending();
        };
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, dispatchQueued);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, dispatchQueued);
    }
}

X11Connection::~X11Connection()
{
    XCloseDisplay(m_display);
}

unsigned long X11Connection::atom(const char *name)
{
    const QByteArray key(name);
    auto found = m_atoms.constFind(key);
    if (found != m_atoms.constEnd())
        return *found;
    const Atom value = XInternAtom(m_display, name, False);
    m_atoms.insert(key, value);
    return value;
}

void X11Connection::addListener(QObject *context, Listener listener)
{
    m_listeners.append({context, std::move(listener)});
    connect(context, &QObject::destroyed, this, [this] {
        m_listeners.removeIf([](const Entry &entry) { return entry.context.isNull(); });
    });
}

void X11Connection::dispatchPending()
{
    if (m_dispatching)
        return;
    m_dispatching = true;
    // Reads what the socket holds without blocking, then everything queued.
    XEventsQueued(m_display, QueuedAfterReading);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        const QList<Entry> listeners = m_listeners;
        for (const Entry &entry : listeners) {
            if (entry.context)
                entry.listener(event);
        }
    }
    m_dispatching = false;
}
