/*
 * Writes window manager properties on a window and looks for a compositing manager, both through
 * the shared connection and its cached atoms.
 */
#include "X11WindowHints.h"

#include "X11Connection.h"

#include <QByteArray>
#include <QWindow>

#include "XlibIncludes.h"

X11WindowHints::X11WindowHints(X11Connection &connection)
    : m_connection(connection)
{
}

void X11WindowHints::makeFloatingPanel(QWindow &window)
{
    Display *display = m_connection.display();
    const auto id = static_cast<Window>(window.winId());
    // Qt adds its own states to these when it maps the window.
    const Atom states[] = {
        m_connection.atom("_NET_WM_STATE_ABOVE"),
        m_connection.atom("_NET_WM_STATE_STICKY"),
        m_connection.atom("_NET_WM_STATE_SKIP_TASKBAR"),
        m_connection.atom("_NET_WM_STATE_SKIP_PAGER"),
    };
    // Xlib takes items of format 32 as an array of long, also where long has 64 bits, so Atom and
    // unsigned long are the right element types here and below. Replacing drops any states set
    // before.
    XChangeProperty(display, id, m_connection.atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states), int(std::size(states)));
    // 0xFFFFFFFF: shown on every workspace.
    const unsigned long allDesktops = 0xFFFFFFFFul;
    XChangeProperty(display, id, m_connection.atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&allDesktops), 1);
    XSync(display, False);
}

// A compositing manager owns a selection named after its screen, "_NET_WM_CM_S0" for screen 0. The
// owner is asked for at each call, so one started later is noticed.
bool X11WindowHints::translucencySupported() const
{
    Display *display = m_connection.display();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, m_connection.atom(name.constData())) != None;
}
