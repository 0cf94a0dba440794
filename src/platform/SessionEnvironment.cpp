#include "SessionEnvironment.h"

SessionEnvironment SessionEnvironment::current()
{
    return {qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("SWAYSOCK"),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
}

bool SessionEnvironment::isWayland() const
{
    return !waylandDisplay.isEmpty() || sessionType == QLatin1String("wayland");
}

bool SessionEnvironment::isSway() const
{
    return isWayland() && !swaySocket.isEmpty();
}

QByteArray SessionEnvironment::qtPlatforms(bool waylandBuiltIn) const
{
    if (!qtPlatform.isEmpty())
        return {};
    if (!isWayland())
        return "xcb";
    if (isSway() && waylandBuiltIn)
        return "wayland;xcb";
    if (!x11Display.isEmpty())
        return "xcb;wayland";
    return "wayland;xcb";
}
