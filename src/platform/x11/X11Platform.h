#pragma once

#include "Platform.h"

#include <QString>

#include <memory>

class DesktopAccessibilityTrust;
class X11Connection;

// The platform of an X11 desktop session. Created by createX11Platform(),
// which answers null on Wayland, without a display, or when Qt itself does not
// run on X11.
class X11Platform : public Platform
{
public:
    explicit X11Platform(std::unique_ptr<X11Connection> connection);
    ~X11Platform() override;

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
    QString sessionKind() const override { return QStringLiteral("x11"); }

    DesktopAccessibilityTrust &desktopTrust();

    // Why there is no X11 platform in this session; empty when there can be one.
    static QString whyUnavailable();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
