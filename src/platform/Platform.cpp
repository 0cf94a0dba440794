/*
 * Chooses the platform by testing the session for GNOME, then sway, then KWin, and trying X11
 * last, with each test present only when its support is built in. A factory that returns null
 * moves the choice on to a fallback, and the last fallback is a HeadlessPlatform carrying the
 * reason.
 */
#include "Platform.h"

#include "HeadlessPlatform.h"
#include "SessionEnvironment.h"
#include "WindowHints.h"

std::unique_ptr<Platform> Platform::create()
{
#ifdef VARNELO_WITH_GNOME
    if (SessionEnvironment::current().isGnomeOnWayland()) {
        if (auto gnome = createGnomePlatform())
            return gnome;
        // GNOME on Wayland does not fall through to X11 when its factory fails.
        return std::make_unique<HeadlessPlatform>(gnomeUnavailableReason());
    }
#endif
#ifdef VARNELO_WITH_WAYLAND
    if (SessionEnvironment::current().isSway()) {
        if (auto sway = createSwayPlatform())
            return sway;
        // Varnelo's windows may still run on X11 under XWayland.
# ifdef VARNELO_WITH_X11
        if (auto x11 = createX11Platform())
            return x11;
# endif
        // The reason given is sway's, even if X11 was tried as well.
        return std::make_unique<HeadlessPlatform>(swayUnavailableReason());
    }
    if (SessionEnvironment::current().isKWin()) {
        if (auto kwin = createKWinPlatform())
            return kwin;
# ifdef VARNELO_WITH_X11
        if (auto x11 = createX11Platform())
            return x11;
# endif
        return std::make_unique<HeadlessPlatform>(kwinUnavailableReason());
    }
#endif
#ifdef VARNELO_WITH_X11
    // Wayland desktops not matched above also get here.
    if (auto x11 = createX11Platform())
        return x11;
    return std::make_unique<HeadlessPlatform>(x11UnavailableReason());
#else
    return std::make_unique<HeadlessPlatform>(
        QStringLiteral("This build of Varnelo has no desktop support. The hotkey, reading the selection and "
                       "pasting are off."));
#endif
}

bool Platform::waylandBuiltIn()
{
#ifdef VARNELO_WITH_WAYLAND
    return true;
#else
    return false;
#endif
}

DesktopTerms Platform::terms() const
{
    return DesktopTerms::commandKey();
}

WindowHints &Platform::windowHints()
{
    // One shared object serves the platforms that don't override this, and it outlives them.
    static WindowHints none;
    return none;
}
