#pragma once

#include <QByteArray>
#include <QString>

// What the environment says about the desktop session this process runs in.
struct SessionEnvironment
{
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString x11Display;     // DISPLAY
    QString swaySocket;     // SWAYSOCK
    QString qtPlatform;     // QT_QPA_PLATFORM
    QString currentDesktop; // XDG_CURRENT_DESKTOP
    QString kdeFullSession; // KDE_FULL_SESSION

    static SessionEnvironment current();

    bool isWayland() const;
    // A sway session: Varnelo reaches its windows, taps and placement through
    // sway's IPC socket.
    bool isSway() const;
    // A Plasma session on KWin's Wayland display: Varnelo reaches its
    // windows, taps and placement through KWin's D-Bus interfaces and scripts.
    bool isKWin() const;
    // GNOME on Wayland: Varnelo's windows run on XWayland, and Varnelo's GNOME
    // Shell extension reports the taps, pastes and places the panel.
    bool isGnomeOnWayland() const;

    // The Qt window-system plugins Varnelo's windows use here, first choice
    // first, as QT_QPA_PLATFORM takes them; empty when the user chose.
    // Where Varnelo has a Wayland platform for the compositor its windows are
    // Wayland windows; on GNOME they are X11 windows under XWayland, whose
    // clipboard GNOME Shell bridges with every type; on other Wayland desktops they stay X11 windows under
    // XWayland, where the X11 platform reaches other applications, and become
    // Wayland windows only when there is no XWayland to run on.
    QByteArray qtPlatforms(bool waylandBuiltIn) const;
};
