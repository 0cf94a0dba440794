/*
 * Sets the defaults and guards access to the stored values. Reads and writes first pass check; a
 * write then has to get past the locks before it is stored and logged, so a refused one leaves
 * values and log as they were.
 */
#include "MemoryGnomeSettings.h"

#include "ToggleShortcut.h"

MemoryGnomeSettings::MemoryGnomeSettings()
{
    const QString shell = QStringLiteral("org.gnome.shell|");
    m_defaults[shell + QStringLiteral("enabled-extensions")] = QStringList();
    m_defaults[shell + QStringLiteral("disabled-extensions")] = QStringList();
    m_defaults[shell + QStringLiteral("disable-user-extensions")] = false;
    m_defaults[shell + QStringLiteral("disable-extension-version-validation")] = false;
    m_defaults[ToggleShortcut::mediaKeysSchema + QStringLiteral("|custom-keybindings")] = QStringList();
    for (const char *field : {"name", "command", "binding"})
        m_defaults[ToggleShortcut::entrySchema + QLatin1Char('|') + QLatin1String(field)] = QString();
}

std::optional<GnomeSettingsError> MemoryGnomeSettings::check(const Key &key, int type) const
{
    if (m_missing.contains(key.schema))
        return GnomeSettingsError::schemaMissing(key.schema);
    // Looked up without the path, so entries at different paths share one set of defaults.
    const auto found = m_defaults.constFind(key.schema + QLatin1Char('|') + key.key);
    if (found == m_defaults.constEnd())
        return GnomeSettingsError::keyMissing(key.schema, key.key);
    if (found->metaType().id() != type)
        return GnomeSettingsError::wrongType(key.schema, key.key);
    // Entries need a path and other schemas must not have one; either mismatch gives keyMissing.
    const bool relocatable = key.schema == ToggleShortcut::entrySchema;
    if (relocatable != !key.path.isEmpty())
        return GnomeSettingsError::keyMissing(key.schema, key.key);
    return std::nullopt;
}

std::optional<GnomeSettingsError> MemoryGnomeSettings::write(const Key &key, const QVariant &value)
{
    if (auto error = check(key, value.metaType().id()))
        return error;
    // Locks go by the key's name alone, whatever its schema or path.
    if (m_locked.contains(key.key))
        return GnomeSettingsError::notWritable(key.schema, key.key);
    m_values[id(key)] = value;
    const QString shown = value.metaType().id() == QMetaType::QStringList
                              ? value.toStringList().join(QLatin1Char(','))
                              : value.toString();
    // The list {a, b} is logged as "enabled-extensions=a,b".
    writes << (key.path.isEmpty() ? QString() : key.path + QLatin1Char(':')) + key.key + QLatin1Char('=') + shown;
    return std::nullopt;
}
