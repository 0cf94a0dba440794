#pragma once

#include <QString>

// The permission window's words on one platform: where the permission is
// given and what the window's buttons do there.
struct PermissionTexts
{
    QString title;
    QString heading;
    QString message;
    QString hint;
    QString quitLabel;
    // Empty where the platform has no permission entry to reset; the window
    // then has no such button.
    QString resetLabel;
    // The default button (Return presses it).
    QString openSettingsLabel;
    // A way on without the permission (Trust::takeAlternative); empty where
    // there is none, and the window has no such button.
    QString alternativeLabel = {};
    // The default button does its work in place: the window stays to say
    // what came of it (Trust::actionOutcome) instead of sending the user to
    // the platform's settings.
    bool defaultStaysOpen = false;

    // The words for a platform that grants the permission in System
    // Settings › Privacy & Security › Accessibility (macOS).
    static PermissionTexts systemSettings();

    friend bool operator==(const PermissionTexts &, const PermissionTexts &) = default;
};
