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

    // The words for a platform that grants the permission in System
    // Settings › Privacy & Security › Accessibility (macOS).
    static PermissionTexts systemSettings();

    friend bool operator==(const PermissionTexts &, const PermissionTexts &) = default;
};
