#pragma once

#include <QString>

class QObject;
class SecretJob;

// Where secrets are kept, by key: the desktop keyring, or the settings file
// when no keyring answers. Every operation is asynchronous and returns a job
// owned by `parent` (see SecretJob).
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The value stored under `key`; the job's value is empty-handed when
    // nothing is stored there.
    virtual SecretJob *read(const QString &key, QObject *parent) = 0;
    // Stores `value` under `key`; finished means it is kept.
    virtual SecretJob *write(const QString &key, const QString &value, QObject *parent) = 0;
    // Removes `key`; removing what is not there succeeds.
    virtual SecretJob *remove(const QString &key, QObject *parent) = 0;
};
