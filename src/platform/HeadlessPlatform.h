#pragma once

#include "Platform.h"

#include <memory>

// The platform of a session without a desktop: no input events are seen, no
// application is in front, nothing is permitted, no keystroke goes anywhere
// and the pasteboard lives in this process. Varnelo runs on it without
// crashing, it just cannot reach other applications.
class HeadlessPlatform : public Platform
{
public:
    // `unavailableReason` says why there is no desktop, as a sentence for the user.
    explicit HeadlessPlatform(QString unavailableReason = {});
    ~HeadlessPlatform() override;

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
    QString sessionKind() const override;
    // A Linux session without X11 still names Control as the hotkey.
    DesktopTerms terms() const override { return DesktopTerms::controlKey(); }
    QString unavailableReason() const override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QString m_unavailableReason;
};
