#pragma once

#include "DesktopAccessibilityTrust.h"
#include "ExtensionSwitch.h"

class GnomeSettings;
class GnomeShell;

// The permission on GNOME on Wayland: reading other applications needs the
// accessibility bus, as elsewhere; noticing the double tap, placing the
// panel and sending Ctrl+V need Varnelo's GNOME Shell extension to run. The
// permission window explains the extension and turns it on (or lets
// extensions run again when disable-user-extensions keeps them all off);
// its alternative adds a keyboard shortcut that runs "varnelo toggle", and
// without the extension Use copies the result for the user to paste.
// Everything follows the extension's bus name: when it appears, Varnelo
// uses the extension without a restart.
class GnomeTrust : public DesktopAccessibilityTrust
{
public:
    // `program` is the executable the shortcut runs.
    GnomeTrust(GnomeShell &shell, GnomeSettings &settings, QString program, QObject *parent = nullptr);

    bool isProcessTrusted() const override;
    bool canPostEvents() const override;
    // The window's default button: turns the extension on, or allows
    // extensions and turns it on; where it cannot run, adds the shortcut.
    // With the extension running, the desktop's accessibility settings.
    void openSettingsPane() override;
    PermissionTexts permissionTexts() const override;
    // Adds the shortcut.
    void takeAlternative() override;
    QString actionOutcome() const override { return m_outcome; }
    bool pastesByHand() const override;

    ExtensionSwitch::Status status() const;

private:
    void addShortcut();

    GnomeShell &m_shell;
    GnomeSettings &m_settings;
    QString m_program;
    QString m_outcome;
};
