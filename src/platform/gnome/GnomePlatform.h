#pragma once

#include "Platform.h"

#include <memory>

class X11Connection;

// The platform of a GNOME session on Wayland. Varnelo's windows are X11
// windows under XWayland, so the clipboard is the X11 one (mutter bridges it
// with every type to and from Wayland clients) and Varnelo's windows get the
// X11 hints. What X11 cannot see, the Control taps, the window with the
// keyboard and where it is, and what it may not do, typing into other
// windows and raising its own, go through Varnelo's GNOME Shell extension
// (GnomeShell). Other applications are read over the accessibility bus.
class GnomePlatform : public Platform
{
public:
    explicit GnomePlatform(std::unique_ptr<X11Connection> connection);
    ~GnomePlatform() override;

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
    DesktopTerms terms() const override;
    QString sessionKind() const override { return QStringLiteral("wayland"); }
    QString compositor() const override { return QStringLiteral("GNOME Shell"); }
    QList<Capability> capabilities() const override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
