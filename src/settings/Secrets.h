#pragma once

#include "SecretError.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class KeyringSecretStore;
class SecretJob;
class SettingsSecretStore;

// The API keys and the account token ("geminiKey", "grokKey",
// "accountToken"), kept in the desktop keyring when one answers and in the
// settings file (readable by the user alone) when none does.
//
// load() runs once at start: it asks the keyring, reads the three secrets into
// memory and moves any secret still in the settings file into the keyring
// (written, read back, and only then removed from the file). Afterwards
// value() answers from memory without waiting. A change counts only once the
// place that keeps it has confirmed it: store() reports when that happened,
// and until then value() keeps the old value.
//
// Before load() has finished, secrets are read from and written to the
// settings file, as they always were.
class Secrets : public QObject
{
    Q_OBJECT

public:
    enum class Location {
        // Not loaded yet: the settings file.
        notLoaded,
        keyring,
        // No keyring answered: the settings file.
        settingsFile,
        // A keyring answered but can't be used (locked, broken): nowhere.
        unusable,
    };

    // The secret keys, in the order they are loaded.
    static const QStringList &keys();
    static bool isSecret(const QString &key);

    // The instance the program shares; until `setShared` it keeps secrets in
    // the session's keyring under the service "Varnelo".
    static Secrets &shared();
    // Replaces the shared instance (tests); the caller keeps ownership, and
    // nullptr returns to the default.
    static void setShared(Secrets *secrets);

    // `keyring` may be nullptr: then no keyring ever answers.
    explicit Secrets(std::unique_ptr<KeyringSecretStore> keyring, QObject *parent = nullptr);
    ~Secrets() override;

    // Loads the secrets (see above). Fails when a keyring answered but can't
    // be used; that error stays in problem() until a later store() finds the
    // keyring usable. A second call reports the first one's outcome.
    SecretJob *load(QObject *parent);

    Location location() const { return m_location; }
    const std::optional<SecretError> &problem() const { return m_problem; }
    // Where secrets live, for the user: "in the desktop keyring", or "in the
    // settings file, readable by you alone: no keyring answered".
    QString whereKept() const;

    // The secret as it is known now; nothing when none is stored.
    std::optional<QString> value(const QString &key) const;
    // Keeps `value` under the secret `key`, or removes the key wherever it is
    // when `value` is empty. While the keyring can't be used, each change asks
    // it again first (a locked one prompts the user to unlock it once more):
    // when it now can be, the secrets are read from it and the change is kept
    // there; otherwise the change fails with the keyring's sentence.
    SecretJob *store(const QString &key, const QString &value, QObject *parent);

signals:
    // The load ended, well or not.
    void settled();

private:
    void opened(SecretJob *job);
    void readNext(int index);
    void migrateNext(int index);
    void finishLoad(Location location, std::optional<SecretError> problem = std::nullopt);
    SecretJob *storeInKeyring(const QString &key, const QString &value, QObject *parent);
    SecretJob *storeAfterAskingAgain(const QString &key, const QString &value, QObject *parent);

    std::unique_ptr<KeyringSecretStore> m_keyring;
    std::unique_ptr<SettingsSecretStore> m_file;
    Location m_location = Location::notLoaded;
    std::optional<SecretError> m_problem;
    bool m_loading = false;
    QHash<QString, QString> m_values;
};
