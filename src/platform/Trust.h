#pragma once

#include "PermissionTexts.h"

#include <QString>

// The operating system's permission to read other applications and to post
// synthetic keystrokes. All failures are silent.
class Trust
{
public:
    virtual ~Trust() = default;

    // Whether Varnelo is trusted for accessibility (reading other
    // applications and posting keystrokes).
    virtual bool isProcessTrusted() const = 0;
    // Whether the narrower permission to post events is held (sandboxed builds).
    virtual bool canPostEvents() const = 0;
    // Asks the platform to prompt the user for accessibility trust.
    virtual void requestTrust() = 0;
    // Asks the platform to prompt the user for the permission to post events.
    virtual void requestPostEventAccess() = 0;
    // Resets the platform's permission entry for the application `identifier`
    // with the platform's reset tool; returns when the tool is done.
    virtual void resetTrust(const QString &identifier) = 0;
    // Opens the platform settings where the user grants the permission.
    virtual void openSettingsPane() = 0;

    // The permission window's words on this platform.
    virtual PermissionTexts permissionTexts() const { return PermissionTexts::systemSettings(); }
    // Whether applications that were running before the permission was given
    // must be restarted before Varnelo can read them.
    virtual bool applicationsNeedRestart() const { return false; }
    // The permission window's alternative to the permission (see
    // PermissionTexts::alternativeLabel).
    virtual void takeAlternative() {}
    // What the window's last action did, or why it failed, as a sentence for
    // the user; empty when there is nothing to tell.
    virtual QString actionOutcome() const { return {}; }
    // Varnelo cannot send keys on this desktop as it is set up, and the user
    // pastes by hand: Use copies the result and says so instead of asking
    // for the permission.
    virtual bool pastesByHand() const { return false; }
};
