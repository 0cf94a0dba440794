#pragma once

#include "Platform.h"

#include <memory>

class WaylandConnection;

// The platform of a sway session. sway itself reports the Control taps
// (release bindings added over its IPC socket), the focused window and where
// it is, and places Varnelo's panel; the clipboard goes through the wlr
// data-control protocol and keystrokes through a virtual keyboard of
// Varnelo's own; other applications are read over the accessibility bus, in
// coordinates of their own surfaces that the window's place turns into
// screen coordinates.
class SwayPlatform : public Platform
{
public:
    explicit SwayPlatform(std::unique_ptr<WaylandConnection> connection);
    ~SwayPlatform() override;

    EventMonitor &events() override;
    Workspace &workspace() override;
    Accessibility &accessibility() override;
    Pasteboard &pasteboard() override;
    KeySender &keys() override;
    Trust &trust() override;
    Screens &screens() override;
    Clock &clock() override;
    SystemInfo &systemInfo() override;
    LoginItem &loginItem() override;
    WindowHints &windowHints() override;
    DesktopTerms terms() const override { return DesktopTerms::controlKey(); }
    QString sessionKind() const override { return QStringLiteral("wayland"); }
    QString compositor() const override { return QStringLiteral("sway"); }
    QList<Capability> capabilities() const override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
