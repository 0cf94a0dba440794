#pragma once

#include <QString>
#include <QVariantMap>

// How Varnelo's own texts name the desktop it runs on: the hotkey, the
// shortcuts written with it, and where Varnelo's icon lives. The views read
// these instead of naming one desktop's keys.
struct DesktopTerms
{
    QString hotkey;        // the key, as written in running text: "⌘"
    QString hotkeyName;    // the key with its name: "⌘ (Command)"
    QString doubleTap;     // the key twice: "⌘⌘"
    QString useShortcut;   // "⌘ + Return"
    QString pasteShortcut; // "⌘V"
    QString iconPlace;     // where the icon sits: "menu bar"
    // One or two sentences on where Varnelo runs and how to reach it.
    QString whereItRuns;
    QString thisComputer;  // "this Mac"
    // What to do when the hotkey does nothing: where the permission is given.
    QString permissionHelp;

    // macOS: Command is the hotkey and the icon sits in the menu bar.
    static DesktopTerms commandKey();
    // Linux desktops: Control is the hotkey and the icon sits in the tray.
    static DesktopTerms controlKey();

    // The terms by name, for the views.
    QVariantMap toMap() const;

    friend bool operator==(const DesktopTerms &, const DesktopTerms &) = default;
};
