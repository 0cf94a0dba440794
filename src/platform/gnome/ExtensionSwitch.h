#pragma once

#include "GnomeSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// Whether Varnelo's GNOME Shell extension runs, and turning it on. GNOME
// Shell runs the extensions listed in org.gnome.shell enabled-extensions,
// minus those in disabled-extensions, unless disable-user-extensions is on;
// it reads the installed extensions only when it starts, so one installed
// while it runs is loaded at the next login.
namespace ExtensionSwitch {

// What is known about the extension at one moment.
struct Facts
{
    bool answers = false;   // its bus name is owned: it runs
    bool installed = false; // its metadata.json lies in an extensions folder
    QStringList supportedShellVersions; // the metadata's "shell-version"
    QString shellVersion;               // the running shell's, "43.9"; empty when unknown
    // The running shell's state for it (GetExtensionInfo's "state"); none
    // when the shell does not know it.
    std::optional<int> shellState;
    QStringList enabledExtensions;
    QStringList disabledExtensions;
    bool userExtensionsDisabled = false;  // disable-user-extensions
    bool versionValidationDisabled = false; // disable-extension-version-validation
};

// The running shell's extension states (GNOME Shell's ExtensionState).
constexpr int shellStateError = 3;
constexpr int shellStateOutOfDate = 4;

enum class Status {
    active,
    // Installed, but not among the enabled extensions.
    notEnabled,
    // Enabled, but the running shell has not loaded it: log out and in.
    needsLogin,
    // disable-user-extensions keeps every extension off.
    blockedByUserSetting,
    // It does not support the running shell's version.
    unsupportedShell,
    // The shell tried to run it and it failed.
    failed,
    notInstalled,
};

Status classify(const Facts &facts);
// Whether `shellVersion` ("43.9", "3.38.1") is one of `supported` ("43", "3.38").
bool supports(const QStringList &supported, const QString &shellVersion);
// "active", "installed but not enabled", ...: for `varnelo diagnose`.
QString statusName(Status status);

// The settings read into `facts` (the rest is left as it is).
std::optional<GnomeSettingsError> readSettings(const GnomeSettings &settings, Facts &facts);
// Adds the extension to enabled-extensions, keeping the user's other
// entries, and takes it out of disabled-extensions. Nothing changes when it
// is enabled already.
std::optional<GnomeSettingsError> enable(GnomeSettings &settings, const QString &uuid);
// Turns disable-user-extensions off (which lets the user's other enabled
// extensions run again too), then `enable`.
std::optional<GnomeSettingsError> allowExtensionsAndEnable(GnomeSettings &settings, const QString &uuid);

} // namespace ExtensionSwitch
