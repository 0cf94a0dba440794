/*
 * Decides whether Varnelo may read and type on GNOME, words the permission window and carries out
 * its buttons. Whether the extension is available on the bus comes first; only when it is not are
 * its facts gathered and classified into a status. permissionTexts() and openSettingsPane() each
 * switch over that status, so a button's label and its action have to change together. Turning the
 * extension on or adding the shortcut leaves a sentence in m_outcome, which actionOutcome()
 * returns.
 */
#include "GnomeTrust.h"

#include "GnomeSettings.h"
#include "GnomeShell.h"
#include "ToggleShortcut.h"

using ExtensionSwitch::Status;

namespace {

const QString title = QStringLiteral("Varnelo needs its GNOME Shell extension");
const QString whatItDoes = QStringLiteral(
    "GNOME lets no app watch the keyboard or type into other apps. Varnelo's extension does both for it: it notices "
    "your double tap of Ctrl, puts the panel next to your text and pastes the result when you press Use.");
const QString addShortcutLabel = QStringLiteral("Add Shortcut");

// Names the first candidate, so the text says Ctrl+Alt+W. ToggleShortcut::ensure() may settle on a
// later candidate or on a shortcut the user already has, so addShortcut() reports the keys it
// really got.
QString shortcutOffer()
{
    return QStringLiteral("Rather go without it? Add Shortcut makes %1 open Varnelo for the app you are typing in; "
                          "Use then copies the result, and you paste it with Ctrl+V.")
        .arg(ToggleShortcut::readable(ToggleShortcut::candidateBindings().first()));
}

// Shared by the three states in which openSettingsPane() adds the shortcut instead of turning the
// extension on. That is why Add Shortcut stands here in the place where the other states have Turn
// On Extension, Allow Extensions or OK, and why the place after it is empty. `why` has to end as a
// full sentence, because another one is appended to it. The fields are filled by position and must
// keep the order PermissionTexts declares.
PermissionTexts withoutExtension(const QString &heading, const QString &why)
{
    return {title,
            heading,
            why + QStringLiteral(" Without the extension Varnelo cannot notice the double tap of Ctrl or paste for "
                                 "you."),
            shortcutOffer(),
            QStringLiteral("Quit Varnelo"),
            QString(),
            addShortcutLabel,
            QString(),
            true};
}

} // namespace

// The shell and the settings are kept as references, so both must outlive this object.
GnomeTrust::GnomeTrust(GnomeShell &shell, GnomeSettings &settings, QString program, QObject *parent)
    : DesktopAccessibilityTrust(true, parent), m_shell(shell), m_settings(settings), m_program(std::move(program))
{
}

// Takes both halves: the desktop's own accessibility check and a running extension. Either one
// missing makes the answer false.
bool GnomeTrust::isProcessTrusted() const
{
    return DesktopAccessibilityTrust::isProcessTrusted() && m_shell.isAvailable();
}

// Depends on the extension alone: the keys are sent through it, whatever the desktop's
// accessibility check says.
bool GnomeTrust::canPostEvents() const
{
    return m_shell.isAvailable();
}

// The exact opposite of canPostEvents(); the two must stay so, or Use would neither paste nor tell
// the user to.
bool GnomeTrust::pastesByHand() const
{
    return !m_shell.isAvailable();
}

Status GnomeTrust::status() const
{
    // An extension on the bus settles the answer, which saves the D-Bus calls that
    // extensionFacts() makes.
    if (m_shell.isAvailable())
        return Status::active;
    return ExtensionSwitch::classify(m_shell.extensionFacts(m_settings));
}

PermissionTexts GnomeTrust::permissionTexts() const
{
    // The facts are kept here, not just the status, because the text for an unsupported shell
    // quotes the versions in them. With the extension available, `answers` is the only fact set
    // and the shell is not asked.
    ExtensionSwitch::Facts facts;
    facts.answers = true;
    if (!m_shell.isAvailable())
        facts = m_shell.extensionFacts(m_settings);
    switch (ExtensionSwitch::classify(facts)) {
    case Status::active:
        return DesktopAccessibilityTrust::permissionTexts();
    case Status::notEnabled:
        return {title,
                QStringLiteral("Turn on Varnelo's GNOME Shell extension"),
                whatItDoes
                    + QStringLiteral(" Turn On Extension adds it to your enabled extensions. If Varnelo was installed "
                                     "since you logged in, log out and back in once afterwards: GNOME Shell loads a "
                                     "newly installed extension only when it starts."),
                shortcutOffer(),
                QStringLiteral("Quit Varnelo"),
                QString(),
                QStringLiteral("Turn On Extension"),
                addShortcutLabel,
                true};
    // The button says only OK, as openSettingsPane() changes nothing in this state: the setting is
    // already on and only a new login helps.
    case Status::needsLogin:
        return {title,
                QStringLiteral("Log out and back in once"),
                QStringLiteral("Varnelo's GNOME Shell extension is turned on, but GNOME Shell loads a newly installed "
                               "extension only when it starts. Log out and back in once; Varnelo then uses the "
                               "extension without being restarted."),
                shortcutOffer(),
                QStringLiteral("Quit Varnelo"),
                QString(),
                QStringLiteral("OK"),
                addShortcutLabel,
                false};
    case Status::blockedByUserSetting:
        return {title,
                QStringLiteral("Extensions are switched off"),
                QStringLiteral("GNOME's setting “disable-user-extensions” is on, so no extension runs, Varnelo's "
                               "included. ")
                    + whatItDoes
                    + QStringLiteral(" Allow Extensions switches that setting off and turns Varnelo's extension on; "
                                     "the other extensions you had turned on run again too."),
                shortcutOffer(),
                QStringLiteral("Quit Varnelo"),
                QString(),
                QStringLiteral("Allow Extensions"),
                addShortcutLabel,
                true};
    // With supported versions 46 and 47 on GNOME Shell 45 this reads "made for GNOME Shell 46, 47,
    // and this is GNOME Shell 45". A shell version that could not be read is empty and becomes
    // "another version".
    case Status::unsupportedShell:
        return withoutExtension(
            QStringLiteral("Varnelo's extension does not support this GNOME"),
            QStringLiteral("Varnelo's GNOME Shell extension is made for GNOME Shell %1, and this is GNOME Shell %2, "
                           "so it stays off.")
                .arg(facts.supportedShellVersions.join(QStringLiteral(", ")),
                     facts.shellVersion.isEmpty() ? QStringLiteral("another version") : facts.shellVersion));
    case Status::failed:
        return withoutExtension(QStringLiteral("Varnelo's extension failed to start"),
                                QStringLiteral("GNOME Shell tried to run Varnelo's extension and it failed. Log out "
                                               "and back in; if it fails again, install Varnelo again."));
    case Status::notInstalled:
        return withoutExtension(QStringLiteral("Varnelo's GNOME Shell extension is missing"),
                                QStringLiteral("Varnelo's package puts its extension in "
                                               "/usr/share/gnome-shell/extensions, and it is not there."));
    }
    // The switch has no default, so a compiler can warn when a new Status lacks a case. A value
    // outside the cases above ends here with the desktop's texts.
    return DesktopAccessibilityTrust::permissionTexts();
}

// Asks for the status anew, so the action fits the state at the time of the press, even if the
// extension appeared after the texts were made. Only the two cases that write settings go on past
// the switch; the others return from within it, and `active` and `needsLogin` leave m_outcome as
// it was.
void GnomeTrust::openSettingsPane()
{
    const QString uuid = QString::fromLatin1(GnomeShell::uuid);
    std::optional<GnomeSettingsError> error;
    switch (status()) {
    case Status::active:
        DesktopAccessibilityTrust::openSettingsPane();
        return;
    case Status::notEnabled:
        error = ExtensionSwitch::enable(m_settings, uuid);
        break;
    case Status::needsLogin:
        return;
    case Status::blockedByUserSetting:
        error = ExtensionSwitch::allowExtensionsAndEnable(m_settings, uuid);
        break;
    case Status::unsupportedShell:
    case Status::failed:
    case Status::notInstalled:
        addShortcut();
        return;
    }
    // An empty `error` means the settings were written, not that the extension runs already, hence
    // the careful wording below.
    if (error) {
        m_outcome = error->description();
        return;
    }
    // A shell that already read the extension's folder starts it at once
    // (and the window goes away); one that has not needs a new login.
    m_outcome = QStringLiteral("Varnelo's extension is turned on. If the double tap of Ctrl does nothing yet, log "
                               "out and back in once.");
}

void GnomeTrust::takeAlternative()
{
    addShortcut();
}

void GnomeTrust::addShortcut()
{
    // The command is used only if a new entry has to be written. A shortcut that already runs a
    // Varnelo toggle is returned unchanged, even if it names another install place.
    const auto result = ToggleShortcut::ensure(m_settings, ToggleShortcut::commandFor(m_program));
    if (const auto *error = std::get_if<GnomeSettingsError>(&result)) {
        m_outcome = error->description();
        return;
    }
    const ToggleShortcut::Shortcut &shortcut = std::get<ToggleShortcut::Shortcut>(result);
    const QString keys = ToggleShortcut::readable(shortcut.binding);
    // The parentheses make arg() fill whichever of the two texts was chosen, for example "Added
    // the shortcut Ctrl+Alt+W."; the sentence about pasting follows either one.
    m_outcome = (shortcut.created ? QStringLiteral("Added the shortcut %1.") : QStringLiteral("Your shortcut %1 "
                                                                                             "already opens Varnelo."))
                    .arg(keys)
                + QStringLiteral(" Press it in the app you are typing in; Use then copies the result, and you paste "
                                 "it with Ctrl+V.");
}
