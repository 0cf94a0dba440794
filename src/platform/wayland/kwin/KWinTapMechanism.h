#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

// How a lone tap of Control reaches Varnelo on the running KWin. KWin 5
// calls a D-Bus method named in kwinrc's [ModifierOnlyShortcuts] group for a
// lone press of a modifier; KWin 6 no longer reads that group and hands
// modifier-only shortcuts to kglobalaccel, which runs inside it: there a
// global shortcut whose key is Control alone fires once per lone tap.
// kglobalaccel in KWin 5 fires such a shortcut at every press of Control,
// Ctrl+C included, so KWin 5 keeps the kwinrc entry.
//
// Neither KWin says over D-Bus which of the two it does, so the choice rests
// on which KWin it is, read from what it offers: the names of the plugins it
// loads (org.kde.KWin.Plugins; KWin 5 names its own "kwin5_plugin_…"), and
// only when those say nothing, the version in its support information.
namespace KWinTapMechanism {

enum class Kind { modifierOnlyEntry, globalShortcut };

struct Facts
{
    // The plugins KWin names, loaded or available; empty when it did not say.
    QStringList kwinPlugins;
    // KWin's support information (asked for only when the plugins say
    // nothing); empty when it did not answer.
    QString supportInformation;
};

// The generation of KWin (5, 6, ...) the facts show; nothing when they show none.
std::optional<int> generation(const Facts &facts);
Kind choose(const Facts &facts);

Facts discover(const QDBusConnection &bus);

} // namespace KWinTapMechanism
