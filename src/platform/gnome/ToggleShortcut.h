#pragma once

#include "GnomeSettings.h"

#include <QString>

// A GNOME custom keyboard shortcut that runs "varnelo toggle": the way to
// open the panel where Varnelo's extension does not run. It is one entry of
// org.gnome.settings-daemon.plugins.media-keys custom-keybindings, a path
// whose relocatable custom-keybinding schema holds its name, command and
// binding. The user's own entries are never changed.
namespace ToggleShortcut {

inline const QString mediaKeysSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
inline const QString entrySchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
inline const QString entryFolder = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

// The key combinations offered, first choice first, in GNOME's notation.
const QStringList &candidateBindings();
// "<Control><Alt>w" as a person writes it: "Ctrl+Alt+W".
QString readable(const QString &binding);
// The command line for the program at `program`: "/usr/bin/varnelo toggle".
QString commandFor(const QString &program);
// Whether `command` runs some Varnelo's toggle (any install place).
bool isToggleCommand(const QString &command);

struct Shortcut
{
    QString path;
    QString binding; // GNOME's notation
    bool created = false; // false: it was there already

    friend bool operator==(const Shortcut &, const Shortcut &) = default;
};

// The shortcut that runs Varnelo's toggle, if the user has one.
GnomeSettings::Result<std::optional<Shortcut>> find(const GnomeSettings &settings);
// That shortcut, or a new one running `command` on the first key combination
// no shortcut of the list uses, at the first customN path that is neither
// listed nor holds anything.
GnomeSettings::Result<Shortcut> ensure(GnomeSettings &settings, const QString &command);

} // namespace ToggleShortcut
