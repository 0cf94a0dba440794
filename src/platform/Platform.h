#pragma once

#include "Capability.h"
#include "DesktopTerms.h"

#include <QString>

#include <memory>

class Accessibility;
class Clock;
class EventMonitor;
class KeySender;
class LoginItem;
class Pasteboard;
class Screens;
class SystemInfo;
class Trust;
class Workspace;
class WindowHints;

// Everything Varnelo needs from the operating system, chosen once at start-up
// and handed to the objects that need it. The parts live as long as the
// Platform and are used on the main thread only.
class Platform
{
public:
    virtual ~Platform() = default;

    // The implementation for this session: the X11 one when it is built in and
    // a display is available, otherwise a headless one (no events, no
    // permission, an in-process pasteboard). Never null.
    static std::unique_ptr<Platform> create();
    // Whether this build has a Wayland platform.
    static bool waylandBuiltIn();

    virtual EventMonitor &events() = 0;
    virtual Workspace &workspace() = 0;
    virtual Accessibility &accessibility() = 0;
    virtual Pasteboard &pasteboard() = 0;
    virtual KeySender &keys() = 0;
    virtual Trust &trust() = 0;
    virtual Screens &screens() = 0;
    virtual Clock &clock() = 0;
    virtual SystemInfo &systemInfo() = 0;
    virtual LoginItem &loginItem() = 0;
    // Hints for Varnelo's own windows; the base implementation changes nothing.
    virtual WindowHints &windowHints();
    // How Varnelo's texts name this desktop's hotkey and tray.
    virtual DesktopTerms terms() const;

    // "x11", "wayland" or "none": the kind of desktop session this platform serves.
    virtual QString sessionKind() const = 0;
    // Why the desktop features (hotkey, reading the selection, pasting) are
    // off in this session; empty when they are available.
    virtual QString unavailableReason() const { return {}; }
    // The compositor or window manager the features go through, when that
    // matters for them ("sway", "kwin"); empty otherwise.
    virtual QString compositor() const { return {}; }
    // Each thing the desktop features need, and whether it works here; empty
    // where the platform has nothing to say beyond unavailableReason().
    virtual QList<Capability> capabilities() const { return {}; }
};

// Provided by the X11 implementation when it is built in: the platform for the
// current X11 display, or null when there is none; then x11UnavailableReason()
// says why, as a sentence for the user.
std::unique_ptr<Platform> createX11Platform();
QString x11UnavailableReason();

// Provided by the Wayland implementation when it is built in: the platform
// for the current sway session, or null; then swayUnavailableReason() says why.
std::unique_ptr<Platform> createSwayPlatform();
QString swayUnavailableReason();

// Provided by the GNOME implementation when it is built in: the platform for
// GNOME on Wayland with Varnelo's windows on XWayland, or null; then
// gnomeUnavailableReason() says why.
std::unique_ptr<Platform> createGnomePlatform();
QString gnomeUnavailableReason();

// Provided by the KWin implementation when it is built in: the platform for a
// Plasma session on KWin's Wayland display, or null; then kwinUnavailableReason()
// says why.
std::unique_ptr<Platform> createKWinPlatform();
QString kwinUnavailableReason();
