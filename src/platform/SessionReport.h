#pragma once

#include "Capability.h"
#include "RunningApp.h"

#include <QString>

#include <optional>

class Platform;

// What the platform can do in this session, for a person troubleshooting:
// the kind of session, why the desktop features are off (if they are), the
// permission and the application in front. The focus context (caret,
// selection) comes from the desktop's selection capture on top.
struct SessionReport
{
    // "x11", "wayland" or "none".
    QString sessionKind;
    // Why the desktop features are off; empty when they are available.
    QString unavailableReason;
    // The compositor the features go through; empty when it does not matter.
    QString compositor;
    QList<Capability> capabilities;
    bool permitted = false;
    bool canPostEvents = false;
    // Applications started before Varnelo was permitted must be restarted
    // before Varnelo can read them.
    bool applicationsNeedRestart = false;
    std::optional<RunningApp> frontmost;

    static SessionReport describe(Platform &platform);
    // The report as lines of text for a person.
    QString toText() const;
};
