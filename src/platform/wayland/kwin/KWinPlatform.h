#pragma once

#include "Platform.h"

#include <memory>

class WaylandConnection;

// The platform of a Plasma session on KWin (Wayland). KWin reports the lone
// Control taps (see KWinTapSource: a kglobalaccel shortcut on KWin 6, an
// entry in kwinrc's modifier-only shortcuts on KWin 5), and
// Varnelo's KWin script reports the active window and where it is and places
// Varnelo's panel; the clipboard goes through the wlr data-control protocol
// and keystrokes through KDE's fake input; other applications are read over
// the accessibility bus, in coordinates of their own surfaces that the
// window's place turns into screen coordinates.
class KWinPlatform : public Platform
{
public:
    explicit KWinPlatform(std::unique_ptr<WaylandConnection> connection);
    ~KWinPlatform() override;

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
    QString compositor() const override { return QStringLiteral("kwin"); }
    QList<Capability> capabilities() const override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
