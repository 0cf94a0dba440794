#pragma once

#include <QSet>
#include <QString>

// What Varnelo reads in the user's sway configuration (read only: it never
// writes it).
namespace SwayConfig {

// The key combinations that the configuration binds on release in the
// default mode (`bindsym --release` and `bindcode --release`, also inside
// `bindsym {...}` blocks, with `set` variables replaced), each normalised as
// its modifiers in lower case and in a fixed order (shift, lock, control,
// mod1 ... mod5; Ctrl and Alt are Control and Mod1) then its keys, joined by
// "+": "control_l", "shift+control_l". Key codes 37 and 105 stand for
// Control_L and Control_R. Bindings inside modes other than the default one
// are left out.
QSet<QString> releaseBindings(const QString &text);

// The normalised form of one key combination as written in a binding.
QString normalisedCombination(const QString &combination, bool keyCodes = false);

// The configuration with its `include` lines replaced by the files they name
// (expanded as sway does, without running commands; relative names from
// `folder`, the folder of the configuration file), up to a few levels deep.
// Files that cannot be read count as empty.
QString withIncludes(const QString &text, const QString &folder);

} // namespace SwayConfig
