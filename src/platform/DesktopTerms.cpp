/*
 * Supplies the wording for two kinds of desktop and exports it as a map from name to text. Both
 * factories list their texts by position, in the order DesktopTerms declares its fields, so
 * inserting or reordering a field means changing both lists as well. Every field is a QString, so
 * the compiler would not notice two texts that changed places.
 */
#include "DesktopTerms.h"

DesktopTerms DesktopTerms::commandKey()
{
    return {
        QStringLiteral("\u2318"),
        QStringLiteral("\u2318 (Command)"),
        QStringLiteral("\u2318\u2318"),
        QStringLiteral("\u2318 + Return"),
        QStringLiteral("\u2318V"),
        QStringLiteral("menu bar"),
        QStringLiteral("Varnelo runs in the menu bar at the top of the screen, not in the Dock. Click its icon for "
                       "Settings and Quit."),
        QStringLiteral("this Mac"),
        QStringLiteral("Turn on Varnelo in System Settings \u203A Privacy & Security \u203A Accessibility."),
    };
}

DesktopTerms DesktopTerms::controlKey()
{
    return {
        QStringLiteral("Ctrl"),
        QStringLiteral("Ctrl (Control)"),
        QStringLiteral("Ctrl Ctrl"),
        QStringLiteral("Ctrl + Return"),
        QStringLiteral("Ctrl+V"),
        QStringLiteral("tray"),
        QStringLiteral("Varnelo runs in the tray of your desktop's panel, not in a window of its own. Click its icon "
                       "for Settings and Quit. Without a tray, start Varnelo again to open Settings."),
        QStringLiteral("this computer"),
        QStringLiteral("Varnelo reads and pastes through the desktop's accessibility support. Open Settings turns "
                       "it on."),
    };
}

QVariantMap DesktopTerms::toMap() const
{
    // Views look the texts up by these keys, so a renamed key must be renamed in the views too. A
    // new field reaches them only once it has an entry here.
    return {
        {QStringLiteral("hotkey"), hotkey},
        {QStringLiteral("hotkeyName"), hotkeyName},
        {QStringLiteral("doubleTap"), doubleTap},
        {QStringLiteral("useShortcut"), useShortcut},
        {QStringLiteral("pasteShortcut"), pasteShortcut},
        {QStringLiteral("iconPlace"), iconPlace},
        {QStringLiteral("whereItRuns"), whereItRuns},
        {QStringLiteral("thisComputer"), thisComputer},
        {QStringLiteral("permissionHelp"), permissionHelp},
    };
}
