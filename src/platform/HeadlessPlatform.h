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
    HeadlessPlatform();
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

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
