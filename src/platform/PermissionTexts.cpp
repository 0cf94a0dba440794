/*
 * Supplies the permission window's fixed wording for System Settings.
 */
#include "PermissionTexts.h"

PermissionTexts PermissionTexts::systemSettings()
{
    // The values are positional and must follow the member order of the struct. The last two
    // members are left out and keep their defaults, so this window has no alternative button.
    return {
        QStringLiteral("Varnelo needs permission"),
        QStringLiteral("Allow Varnelo in Accessibility"),
        QStringLiteral("Varnelo needs this to paste your text into other apps when you press Use. In System "
                       "Settings \u203A Privacy & Security \u203A Accessibility, turn on Varnelo. Then come back and "
                       "press Use again."),
        QStringLiteral("Already turned on and Varnelo still asks? Click Reset Permission, then turn Varnelo on again."),
        QStringLiteral("Quit Varnelo"),
        QStringLiteral("Reset Permission"),
        QStringLiteral("Open System Settings"),
    };
}
