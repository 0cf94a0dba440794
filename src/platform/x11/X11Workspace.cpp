/*
 * Reads the window manager's root properties to find windows and the applications behind them, and
 * asks it to activate one. A listener on the connection follows changes of the active window and
 * keeps the last window and its process id, which serve the cheap ownWindowIsActive() and the
 * signal for a newly active application. The other queries ask the X server each time. activate()
 * also remembers its request for a while, so that callers can wait for it to take effect.
 */
#include "X11Workspace.h"

#include "X11Connection.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QUrl>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace {

constexpr int activationMemoryMs = 1000;

// Reads a property of 32-bit items (windows, cardinals).
QList<unsigned long> longsProperty(Display *display, Window window, Atom property, Atom type)
{
    QList<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // A missing property comes back with format 0 and one of another type with no items, so both
    // give an empty list, as does a window that has vanished. At most 4096 items are read. Xlib
    // stores 32-bit items as longs, hence the cast.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count,
                           &remaining, &data) == Success
        && data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long index = 0; index < count; ++index)
            values << items[index];
    }
    if (data)
        XFree(data);
    return values;
}

} // namespace

X11Workspace::X11Workspace(X11Connection &connection, QObject *parent) : Workspace(parent), m_connection(connection)
{
    Display *display = m_connection.display();
    XWindowAttributes attributes;
    XGetWindowAttributes(display, m_connection.root(), &attributes);
    // XSelectInput replaces this connection's whole mask for the window, so the events already
    // selected on the root are added back in.
    XSelectInput(display, m_connection.root(), attributes.your_event_mask | PropertyChangeMask);
    const Atom activeAtom = m_connection.atom("_NET_ACTIVE_WINDOW");
    m_connection.addListener(this, [this, activeAtom](XEvent &event) {
        if (event.type == PropertyNotify && event.xproperty.window == m_connection.root()
            && event.xproperty.atom == activeAtom)
            noteActiveWindowChange();
    });
    // Read after the events were selected, so a change in between is still announced by an event.
    // The application active at start is recorded without a signal.
    m_lastActive = activeWindow();
    m_lastPid = windowPid(m_lastActive);
}

quint64 X11Workspace::activeWindow() const
{
    const auto values = longsProperty(m_connection.display(), m_connection.root(),
                                      m_connection.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return values.isEmpty() ? 0 : values.first();
}

QPair<QString, QString> X11Workspace::windowClass(quint64 window) const
{
    if (!window)
        return {};
    XClassHint hint{nullptr, nullptr};
    // Zero means that the window has no class or is gone. Otherwise both strings belong to the
    // caller and are freed once copied into QStrings.
    if (!XGetClassHint(m_connection.display(), window, &hint))
        return {};
    QPair<QString, QString> result(QString::fromLocal8Bit(hint.res_name), QString::fromLocal8Bit(hint.res_class));
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

qint32 X11Workspace::windowPid(quint64 window) const
{
    if (!window)
        return 0;
    const auto values =
        longsProperty(m_connection.display(), window, m_connection.atom("_NET_WM_PID"), XA_CARDINAL);
    return values.isEmpty() ? 0 : qint32(values.first());
}

bool X11Workspace::ownWindowIsActive() const
{
    // Kept current by the PropertyNotify of _NET_ACTIVE_WINDOW: no round trip.
    return m_lastPid == qint32(::getpid());
}

// The request is not cleared when the window becomes active, it only expires after
// activationMemoryMs. Callers therefore compare the result with activeWindow() to see whether the
// change is still due.
quint64 X11Workspace::pendingActivation() const
{
    if (!m_requested || !m_requestedAt.isValid() || m_requestedAt.elapsed() > activationMemoryMs)
        return 0;
    return m_requested;
}

QList<quint64> X11Workspace::windowList(const char *property) const
{
    QList<quint64> windows;
    for (unsigned long window :
         longsProperty(m_connection.display(), m_connection.root(), m_connection.atom(property), XA_WINDOW))
        windows << window;
    return windows;
}

QList<quint64> X11Workspace::clientsInStackingOrder() const
{
    return windowList("_NET_CLIENT_LIST_STACKING");
}

quint64 X11Workspace::windowAt(const QPoint &at) const
{
    Display *display = m_connection.display();
    const auto clients = clientsInStackingOrder();
    // The list runs bottom to top, so going backwards makes the first hit the topmost window.
    // Minimized windows are still listed but not viewable, and are skipped.
    for (auto it = clients.crbegin(); it != clients.crend(); ++it) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, *it, &attributes) || attributes.map_state != IsViewable)
            continue;
        int x = 0;
        int y = 0;
        Window child = 0;
        // Window managers often put clients inside a frame, which makes the position in the
        // attributes relative to that frame. Translating the window's origin gives root
        // coordinates.
        if (!XTranslateCoordinates(display, *it, m_connection.root(), 0, 0, &x, &y, &child))
            continue;
        // The right and bottom edges are exclusive: a window at x 100 with width 200 covers 100 to
        // 299.
        if (at.x() >= x && at.y() >= y && at.x() < x + attributes.width && at.y() < y + attributes.height)
            return *it;
    }
    return 0;
}

std::optional<RunningApp> X11Workspace::appFor(quint64 window) const
{
    if (!window)
        return std::nullopt;
    RunningApp app;
    app.handle = window;
    app.processId = windowPid(window);
    const auto [instance, className] = windowClass(window);
    // Without a class the identifier stays unset, so such a window can be reached by its handle
    // only.
    if (!className.isEmpty()) {
        app.identifier = className;
        app.localizedName = className;
    }
    if (!instance.isEmpty())
        app.icon = QIcon::fromTheme(instance.toLower());
    return app;
}

std::optional<RunningApp> X11Workspace::frontmostApplication() const
{
    quint64 window = activeWindow();
    // Between two windows the window manager may name none for a moment: the
    // last active window stands in as long as it is still managed.
    if (!window && m_lastActive && windowList("_NET_CLIENT_LIST").contains(m_lastActive))
        window = m_lastActive;
    return appFor(window);
}

// Returns one entry per process, carrying the first of its windows in the client list. Two windows
// of process 4321 give one entry. The class must match exactly, including case.
QList<RunningApp> X11Workspace::runningApplications(const QString &identifier) const
{
    QList<RunningApp> apps;
    QList<qint32> seen;
    for (quint64 window : windowList("_NET_CLIENT_LIST")) {
        if (windowClass(window).second != identifier)
            continue;
        auto app = appFor(window);
        if (app && !seen.contains(app->processId)) {
            seen << app->processId;
            apps << *app;
        }
    }
    return apps;
}

void X11Workspace::noteActiveWindowChange()
{
    const quint64 window = activeWindow();
    // Nothing is cleared here, so frontmostApplication() still has a window to fall back on and a
    // return to the same process is not announced again.
    if (!window)
        return;
    m_lastActive = window;
    const qint32 pid = windowPid(window);
    // A switch between two windows of one process moves m_lastActive but sends no signal. The new
    // process id is stored before the signal, so ownWindowIsActive() is already right for its
    // receivers.
    if (pid == m_lastPid)
        return;
    m_lastPid = pid;
    if (auto app = appFor(window))
        emit applicationActivated(*app);
}

void X11Workspace::activate(const RunningApp &app)
{
    quint64 window = app.handle;
    // The handle wins when there is one; otherwise the first application with the identifier is
    // used. With neither, nothing is sent or remembered.
    if (!window && app.identifier) {
        const auto candidates = runningApplications(*app.identifier);
        if (!candidates.isEmpty())
            window = candidates.first().handle;
    }
    if (!window)
        return;
    Display *display = m_connection.display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = m_connection.atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // a pager-like request: honoured without focus-stealing checks
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = 0;
    // The message goes to the root window with the masks a window manager listens for, while the
    // window field names the target. It is a request without an answer: success shows only when
    // _NET_ACTIVE_WINDOW changes.
    XSendEvent(display, m_connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    m_requested = window;
    m_requestedAt.start();
}

bool X11Workspace::openURL(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

std::optional<QString> X11Workspace::ownIdentifier() const
{
    // Qt names its windows' class after the application, first letter upper.
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        return std::nullopt;
    // Turns "varnelo" into "Varnelo", to match the class name that windowClass() reads from the
    // windows. The empty check above must come first, as there is no first letter to change
    // otherwise.
    name[0] = name[0].toUpper();
    return name;
}
