/*
 * Decides whether an identifier is a terminal by looking up its lowercase form in a fixed set of
 * names.
 */
#include "TerminalEmulators.h"

#include <QSet>

bool TerminalEmulators::isTerminal(const QString &identifier)
{
    // Entries have to be lowercase because the lookup lowers its input: "XTerm" is found as
    // "xterm", while an entry written with capitals could not match. The set is built on the first
    // call and kept.
    static const QSet<QString> terminals = {
        QStringLiteral("xterm"),          QStringLiteral("uxterm"),         QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),           QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("konsole"),        QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),     QStringLiteral("qterminal"),      QStringLiteral("terminator"),
        QStringLiteral("tilix"),          QStringLiteral("alacritty"),      QStringLiteral("kitty"),
        QStringLiteral("wezterm"),        QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("st"),
        QStringLiteral("st-256color"),    QStringLiteral("sakura"),         QStringLiteral("terminology"),
        QStringLiteral("guake"),          QStringLiteral("tilda"),          QStringLiteral("yakuake"),
        QStringLiteral("foot"),           QStringLiteral("cool-retro-term"), QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"), QStringLiteral("org.gnome.terminal"), QStringLiteral("ptyxis"),
        // Wayland application ids on Plasma.
        QStringLiteral("org.kde.konsole"), QStringLiteral("org.kde.yakuake"),
    };
    // Whole names are compared, so the short entry "st" does not match an identifier that merely
    // contains it, such as "first-app".
    return terminals.contains(identifier.toLower());
}
