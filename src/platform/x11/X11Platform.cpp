/*
 * Builds the X11 services around one shared connection and hands them out through the platform
 * interface. createX11Platform first checks the session, then opens the connection and passes its
 * ownership to Parts, which constructs the services in dependency order. The accessors return
 * references into Parts, so these are valid only as long as the platform lives.
 */
#include "X11Platform.h"

#include "AtspiAccessibility.h"
#include "ClipboardPasteboard.h"
#include "DesktopAccessibilityTrust.h"
#include "HostSystemInfo.h"
#include "QtScreens.h"
#include "SelectionMemory.h"
#include "SystemClock.h"
#include "X11AtspiDesktop.h"
#include "X11Connection.h"
#include "X11EventMonitor.h"
#include "X11WindowHints.h"
#include "X11Workspace.h"
#include "XTestKeySender.h"
#include "XdgLoginItem.h"

#include <QGuiApplication>

// Members are constructed in the order of their declaration, whatever the initializer list says,
// and destroyed in reverse. Keep each one below those its constructor takes: selection before
// accessibility and keys, keys before trust, which asks it for isAvailable(). The connection comes
// first so that it outlives everything holding a reference to it. It must not be null, as it is
// dereferenced here.
struct X11Platform::Parts
{
    explicit Parts(std::unique_ptr<X11Connection> opened)
        : connection(std::move(opened)), workspace(*connection), atspiDesktop(workspace),
          events(*connection, workspace), accessibility(atspiDesktop, selection), pasteboard(connection.get()), keys(*connection, workspace, selection),
          trust(keys.isAvailable()),
          windowHints(*connection)
    {
    }

    std::unique_ptr<X11Connection> connection;
    SelectionMemory selection;
    X11Workspace workspace;
    X11AtspiDesktop atspiDesktop;
    X11EventMonitor events;
    AtspiAccessibility accessibility;
    ClipboardPasteboard pasteboard;
    XTestKeySender keys;
    DesktopAccessibilityTrust trust;
    QtScreens screens;
    SystemClock clock;
    HostSystemInfo systemInfo;
    XdgLoginItem loginItem;
    X11WindowHints windowHints;
};

X11Platform::X11Platform(std::unique_ptr<X11Connection> connection)
    : m_parts(std::make_unique<Parts>(std::move(connection)))
{
}

// Defined here because unique_ptr needs the complete Parts to delete it.
X11Platform::~X11Platform() = default;

EventMonitor &X11Platform::events() { return m_parts->events; }
Workspace &X11Platform::workspace() { return m_parts->workspace; }
Accessibility &X11Platform::accessibility() { return m_parts->accessibility; }
Pasteboard &X11Platform::pasteboard() { return m_parts->pasteboard; }
KeySender &X11Platform::keys() { return m_parts->keys; }
Trust &X11Platform::trust() { return m_parts->trust; }
Screens &X11Platform::screens() { return m_parts->screens; }
Clock &X11Platform::clock() { return m_parts->clock; }
SystemInfo &X11Platform::systemInfo() { return m_parts->systemInfo; }
LoginItem &X11Platform::loginItem() { return m_parts->loginItem; }
WindowHints &X11Platform::windowHints() { return m_parts->windowHints; }
// The same object as trust(), under its concrete type.
DesktopAccessibilityTrust &X11Platform::desktopTrust() { return m_parts->trust; }

QString X11Platform::whyUnavailable()
{
    // Tested before DISPLAY, because a Wayland session usually sets that too for its X11
    // compatibility server. Either variable is enough to decide.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("This is a Wayland session. Varnelo reaches other applications only on X11, so the "
                              "hotkey, reading the selection and pasting are off.");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("There is no X11 display. The hotkey, reading the selection and pasting are off.");
    // Needs the application object to exist already: before that, or with a plain
    // QCoreApplication, the cast gives null and the platform is refused.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("Varnelo's windows do not run on X11 here. The hotkey, reading the selection and "
                              "pasting are off.");
    return {};
}

std::unique_ptr<Platform> createX11Platform()
{
    if (!X11Platform::whyUnavailable().isEmpty())
        return nullptr;
    auto connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return std::make_unique<X11Platform>(std::move(connection));
}

// Meant for after createX11Platform() has returned null. No reason from the session check then
// leaves the failed opening as the cause; this function does not try to open the display itself.
QString x11UnavailableReason()
{
    const QString reason = X11Platform::whyUnavailable();
    return reason.isEmpty() ? QStringLiteral("The X11 display could not be opened. The hotkey, reading the selection "
                                             "and pasting are off.")
                            : reason;
}
