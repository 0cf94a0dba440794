/*
 * Copies the session's environment variables into plain strings and derives the kind of session
 * from those alone. Sway is tested first in effect, since the KWin and GNOME checks both rule it
 * out.
 */
#include "SessionEnvironment.h"

#include <QStringList>

SessionEnvironment SessionEnvironment::current()
{
    // The order must match the struct's members. An unset variable reads as an empty string, the
    // same as one set to nothing.
    return {qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("SWAYSOCK"),
            qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
            qEnvironmentVariable("KDE_FULL_SESSION")};
}

bool SessionEnvironment::isWayland() const
{
    return !waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland");
}

bool SessionEnvironment::isSway() const
{
    return isWayland() && !swaySocket.isEmpty();
}

bool SessionEnvironment::isKWin() const
{
    // XDG_CURRENT_DESKTOP is a colon-separated list ("KDE", "KDE:Plasma").
    const bool plasma = currentDesktop.split(QLatin1Char(':')).contains(QLatin1String("KDE"), Qt::CaseInsensitive)
        || !kdeFullSession.isEmpty();
    // This needs the display name itself; a session type of "wayland" is not enough.
    return plasma && !waylandDisplay.isEmpty() && !isSway();
}

bool SessionEnvironment::isGnomeOnWayland() const
{
    // A colon-separated list, such as "ubuntu:GNOME".
    return isWayland() && !isSway()
        && currentDesktop.split(QLatin1Char(':')).contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

QByteArray SessionEnvironment::qtPlatforms(bool waylandBuiltIn) const
{
    if (!qtPlatform.isEmpty())
        return {};
    if (!isWayland())
        return "xcb";
    // Without a built-in Wayland platform, sway and KWin sessions go on to the lines below: with
    // DISPLAY set they get "xcb;wayland", otherwise "wayland;xcb".
    if ((isSway() || isKWin()) && waylandBuiltIn)
        return "wayland;xcb";
    if (isGnomeOnWayland() && !x11Display.isEmpty())
        return "xcb";
    if (!x11Display.isEmpty())
        return "xcb;wayland";
    return "wayland;xcb";
}
