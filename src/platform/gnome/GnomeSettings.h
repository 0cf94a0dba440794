#pragma once

#include "GnomeSettingsError.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The GNOME settings Varnelo reads and changes: the shell's enabled
// extensions and the custom keyboard shortcuts. A key is named by its schema,
// the path for a relocatable schema (empty otherwise) and the key's name.
// Reads answer the value or why there is none; writes are done (flushed to
// the settings daemon) when they return without an error.
class GnomeSettings
{
public:
    struct Key
    {
        QString schema;
        QString key;
        QString path; // only for relocatable schemas, ending in "/"

        friend bool operator==(const Key &, const Key &) = default;
    };
    template<typename T>
    using Result = std::variant<T, GnomeSettingsError>;

    virtual ~GnomeSettings() = default;

    virtual Result<bool> boolean(const Key &key) const = 0;
    virtual Result<QString> string(const Key &key) const = 0;
    virtual Result<QStringList> strings(const Key &key) const = 0;

    virtual std::optional<GnomeSettingsError> setBoolean(const Key &key, bool value) = 0;
    virtual std::optional<GnomeSettingsError> setString(const Key &key, const QString &value) = 0;
    virtual std::optional<GnomeSettingsError> setStrings(const Key &key, const QStringList &value) = 0;
};

// The value of a read, or `fallback` when the read failed.
template<typename T>
T valueOr(const GnomeSettings::Result<T> &result, T fallback)
{
    if (const T *value = std::get_if<T>(&result))
        return *value;
    return fallback;
}
