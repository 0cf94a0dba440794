#pragma once

#include "GnomeSettings.h"

#include <QHash>
#include <QSet>
#include <QVariant>

// GNOME's settings in memory, with the keys Varnelo uses and their defaults:
// org.gnome.shell's extension keys, the media-keys list of custom shortcuts
// and the relocatable entry schema at any path. Schemas can be left out (not
// installed) and keys locked, as an administrator does.
class MemoryGnomeSettings : public GnomeSettings
{
public:
    MemoryGnomeSettings();

    Result<bool> boolean(const Key &key) const override { return read<bool>(key); }
    Result<QString> string(const Key &key) const override { return read<QString>(key); }
    Result<QStringList> strings(const Key &key) const override { return read<QStringList>(key); }

    std::optional<GnomeSettingsError> setBoolean(const Key &key, bool value) override { return write(key, value); }
    std::optional<GnomeSettingsError> setString(const Key &key, const QString &value) override
    {
        return write(key, value);
    }
    std::optional<GnomeSettingsError> setStrings(const Key &key, const QStringList &value) override
    {
        return write(key, value);
    }

    // The schema is not installed.
    void removeSchema(const QString &schema) { m_missing << schema; }
    // Writing the key fails.
    void lock(const QString &key) { m_locked << key; }
    // Every write, as "key=value" ("path:key=value" for entries), in order.
    QStringList writes;

private:
    static QString id(const Key &key) { return key.schema + QLatin1Char('|') + key.path + QLatin1Char('|') + key.key; }
    std::optional<GnomeSettingsError> check(const Key &key, int type) const;
    template<typename T>
    Result<T> read(const Key &key) const
    {
        if (auto error = check(key, qMetaTypeId<T>()))
            return *error;
        return m_values.value(id(key), m_defaults.value(key.schema + QLatin1Char('|') + key.key)).template value<T>();
    }
    std::optional<GnomeSettingsError> write(const Key &key, const QVariant &value);

    // schema|key → default value (its type is the key's type).
    QHash<QString, QVariant> m_defaults;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_missing;
    QSet<QString> m_locked;
};
