#pragma once

#include "PermissionTexts.h"

#include <QString>

class Platform;

// The Accessibility permission: the trust test asked before every paste, the
// platform prompt, the one-time repair of a stale permission entry, the reset
// and the platform settings. A sandboxed build asks only for the narrower
// permission to post events and never resets anything. Failures are silent.
class AccessibilityPermission
{
public:
    // `sandboxed` is Config::isSandboxed() in the program; tests choose.
    AccessibilityPermission(Platform &platform, bool sandboxed);
    explicit AccessibilityPermission(Platform &platform);

    bool isPermitted() const;
    void requestPermission();
    // The first time Varnelo finds itself untrusted (unsandboxed), resets the
    // permission entry once and remembers that in "axStaleEntryCleared". When
    // the settings cannot remember it, the reset is left for a later start and
    // the store's sentence goes to the log.
    void clearStaleEntryOnce();
    void resetPermission();
    void openAccessibilityPane();
    // The permission window's words on this platform.
    PermissionTexts texts() const;
    // The window's alternative to the permission, and what came of the
    // window's last action (see Trust).
    void takeAlternative();
    QString actionOutcome() const;
    // Use copies the result for the user to paste by hand (see Trust).
    bool pastesByHand() const;

    bool isSandboxed() const { return m_sandboxed; }

private:
    Platform &m_platform;
    bool m_sandboxed;
};
