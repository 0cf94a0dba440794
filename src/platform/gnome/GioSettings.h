#pragma once

#include "GnomeSettings.h"

// GNOME settings through GIO, on the desktop's own settings backend (dconf in a
// GNOME session). A schema that is not installed is an error, never a crash;
// every write is flushed before it returns.
class GioSettings : public GnomeSettings
{
public:
    Result<bool> boolean(const Key &key) const override;
    Result<QString> string(const Key &key) const override;
    Result<QStringList> strings(const Key &key) const override;

    std::optional<GnomeSettingsError> setBoolean(const Key &key, bool value) override;
    std::optional<GnomeSettingsError> setString(const Key &key, const QString &value) override;
    std::optional<GnomeSettingsError> setStrings(const Key &key, const QStringList &value) override;
};
