#pragma once

#include "SecretStore.h"

#include <QString>

// Secrets in the desktop keyring, through QtKeychain, which speaks the Secret
// Service D-Bus API (GNOME Keyring, KeePassXC, KWallet's Secret Service).
// Each secret is one item whose attributes name the service ("Varnelo") and
// the key ("geminiKey"), so `secret-tool search server Varnelo` lists them.
class KeyringSecretStore : public SecretStore
{
public:
    static inline const QString defaultService = QStringLiteral("Varnelo");

    explicit KeyringSecretStore(QString service = defaultService);

    QString service() const { return m_service; }

    // Asks the session's Secret Service whether it answers, and unlocks the
    // default collection when it is locked (the keyring then asks the user).
    // The job finishes with a value (an empty text) when a keyring answered
    // and is unlocked, finishes without one when no keyring answered, and
    // fails with `locked` when the user did not unlock it.
    SecretJob *open(QObject *parent) const;

    SecretJob *read(const QString &key, QObject *parent) override;
    SecretJob *write(const QString &key, const QString &value, QObject *parent) override;
    SecretJob *remove(const QString &key, QObject *parent) override;

private:
    QString m_service;
};
