#pragma once

#include "SecretStore.h"

// Secrets in the shared settings file, which only its owner can read: where
// they stay when no keyring answers, and where older versions kept them.
class SettingsSecretStore : public SecretStore
{
public:
    SecretJob *read(const QString &key, QObject *parent) override;
    SecretJob *write(const QString &key, const QString &value, QObject *parent) override;
    SecretJob *remove(const QString &key, QObject *parent) override;
};
