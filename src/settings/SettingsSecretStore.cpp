/*
 * Fits the synchronous settings store to the job interface: the file is read or changed before the
 * method returns, and only the report waits for the event loop.
 */
#include "SettingsSecretStore.h"

#include "SecretJob.h"
#include "SettingsStore.h"

SecretJob *SettingsSecretStore::read(const QString &key, QObject *parent)
{
    return SecretJob::done(SettingsStore::shared().string(key), parent);
}

SecretJob *SettingsSecretStore::write(const QString &key, const QString &value, QObject *parent)
{
    SettingsStore &settings = SettingsStore::shared();
    // A value here is the failure; success returns nothing. The job carries its sentence.
    if (const auto error = settings.setString(key, value))
        return SecretJob::failing(SecretError::settingsFile(error->description()), parent);
    return SecretJob::done(std::nullopt, parent);
}

SecretJob *SettingsSecretStore::remove(const QString &key, QObject *parent)
{
    SettingsStore &settings = SettingsStore::shared();
    if (const auto error = settings.remove(key))
        return SecretJob::failing(SecretError::settingsFile(error->description()), parent);
    return SecretJob::done(std::nullopt, parent);
}
