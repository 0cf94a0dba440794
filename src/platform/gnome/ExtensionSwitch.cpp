/*
 * Works out what state the GNOME Shell extension is in and switches it on through the
 * org.gnome.shell settings. readSettings() fills the settings part of Facts, classify() reduces
 * the Facts to one Status, and statusName() puts that into words. The functions that return an
 * optional error stop at the first one they report; an empty result means success.
 */
#include "ExtensionSwitch.h"

#include "GnomeShell.h"

namespace ExtensionSwitch {

namespace {

// Must stay above the keys, which are initialised from it in order.
const QString shellSchema = QStringLiteral("org.gnome.shell");
const GnomeSettings::Key enabledKey{shellSchema, QStringLiteral("enabled-extensions"), {}};
const GnomeSettings::Key disabledKey{shellSchema, QStringLiteral("disabled-extensions"), {}};
const GnomeSettings::Key userDisabledKey{shellSchema, QStringLiteral("disable-user-extensions"), {}};
const GnomeSettings::Key validationKey{shellSchema, QStringLiteral("disable-extension-version-validation"), {}};

// On an error `into` keeps its old value, and the returned error lets callers test and leave in
// one `if`.
template<typename T>
std::optional<GnomeSettingsError> take(const GnomeSettings::Result<T> &result, T &into)
{
    if (const auto *error = std::get_if<GnomeSettingsError>(&result))
        return *error;
    into = std::get<T>(result);
    return std::nullopt;
}

} // namespace

bool supports(const QStringList &supported, const QString &shellVersion)
{
    // Splitting an empty version still yields one empty part, hence the second check.
    const QStringList parts = shellVersion.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.first().isEmpty())
        return false;
    // From GNOME 40 on an extension names major versions; before, major.minor.
    const QString major = parts.first();
    // "3.38.4" matches an entry "3.38.4", "3" or "3.38"; "45" has no minor part, so both short
    // forms are "45".
    const QString majorMinor = parts.size() > 1 ? major + QLatin1Char('.') + parts[1] : major;
    for (const QString &entry : supported) {
        if (entry == shellVersion || entry == major || entry == majorMinor)
            return true;
    }
    return false;
}

// The order of the checks decides which cause is reported when several apply.
Status classify(const Facts &facts)
{
    // An extension that answers is active, whatever the settings say.
    if (facts.answers)
        return Status::active;
    if (!facts.installed && !facts.shellState)
        return Status::notInstalled;
    if (facts.userExtensionsDisabled)
        return Status::blockedByUserSetting;
    // The version counts as refused only when both it and the supported list are known, so missing
    // facts don't block.
    const bool versionRefused = !facts.versionValidationDisabled && !facts.shellVersion.isEmpty()
                                && !facts.supportedShellVersions.isEmpty()
                                && !supports(facts.supportedShellVersions, facts.shellVersion);
    // The shell's own out-of-date state counts even when validation is switched off.
    if (facts.shellState == shellStateOutOfDate || versionRefused)
        return Status::unsupportedShell;
    const QString uuid = QLatin1String(GnomeShell::uuid);
    // Being on the disabled list outweighs being on the enabled one.
    if (!facts.enabledExtensions.contains(uuid) || facts.disabledExtensions.contains(uuid))
        return Status::notEnabled;
    // Tested after the lists, so an extension that is switched off reports notEnabled rather than
    // an old error.
    if (facts.shellState == shellStateError)
        return Status::failed;
    return Status::needsLogin;
}

QString statusName(Status status)
{
    switch (status) {
    case Status::active:
        return QStringLiteral("extension active");
    case Status::notEnabled:
        return QStringLiteral("extension installed but not enabled");
    case Status::needsLogin:
        return QStringLiteral("extension enabled, active after logging out and in");
    case Status::blockedByUserSetting:
        return QStringLiteral("extensions disabled by disable-user-extensions");
    case Status::unsupportedShell:
        return QStringLiteral("extension does not support this GNOME Shell version");
    case Status::failed:
        return QStringLiteral("extension failed to start");
    case Status::notInstalled:
        return QStringLiteral("extension not installed");
    }
    // Reached only by a value outside the cases above.
    return {};
}

// If the second read fails, enabledExtensions has already been filled in.
std::optional<GnomeSettingsError> readSettings(const GnomeSettings &settings, Facts &facts)
{
    if (auto error = take(settings.strings(enabledKey), facts.enabledExtensions))
        return error;
    if (auto error = take(settings.boolean(userDisabledKey), facts.userExtensionsDisabled))
        return error;
    // Both came later than the two above; a shell without them has no such rule.
    facts.disabledExtensions = valueOr(settings.strings(disabledKey), QStringList());
    facts.versionValidationDisabled = valueOr(settings.boolean(validationKey), false);
    return std::nullopt;
}

std::optional<GnomeSettingsError> enable(GnomeSettings &settings, const QString &uuid)
{
    QStringList enabled;
    if (auto error = take(settings.strings(enabledKey), enabled))
        return error;
    // A failed read here is passed over, and the uuid is still added to the enabled list.
    const auto disabledRead = settings.strings(disabledKey);
    if (const auto *disabled = std::get_if<QStringList>(&disabledRead); disabled && disabled->contains(uuid)) {
        QStringList kept = *disabled;
        kept.removeAll(uuid);
        if (auto error = settings.setStrings(disabledKey, kept))
            return error;
    }
    // Already listed, so nothing is written and no duplicate arises.
    if (enabled.contains(uuid))
        return std::nullopt;
    enabled << uuid;
    return settings.setStrings(enabledKey, enabled);
}

std::optional<GnomeSettingsError> allowExtensionsAndEnable(GnomeSettings &settings, const QString &uuid)
{
    // The general switch goes first: if it can't be written, neither list is touched.
    if (auto error = settings.setBoolean(userDisabledKey, false))
        return error;
    return enable(settings, uuid);
}

} // namespace ExtensionSwitch
