// Where the API keys and the account token are kept, against a real Secret
// Service: gnome-keyring-daemon on a private session bus of this process.
#include "Config.h"
#include "KeyringSecretStore.h"
#include "SecretOutcome.h"
#include "SecretServiceSession.h"
#include "Secrets.h"
#include "TestSettings.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace Key = Config::Key;

class SecretsTest : public ::testing::Test
{
protected:
    // One bus for the whole process: this process can only connect to one.
    static void SetUpTestSuite()
    {
        session = new SecretServiceSession(SecretServiceSession::Keyring::running);
        session->useInThisProcess();
    }

    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(session->isReady()) << session->failure().toStdString();
        ASSERT_TRUE(session->startKeyring()) << session->failure().toStdString();
        Secrets::setShared(&secrets);
    }

    void TearDown() override
    {
        Secrets::setShared(nullptr);
        // Only a fresh start with the password unlocks it again.
        if (locked) {
            EXPECT_TRUE(session->stopKeyring() && session->startKeyring());
        }
    }

    SecretOutcome load() { return SecretOutcome::of(secrets.load(&owner)); }
    SecretOutcome store(const QString &key, const QString &value)
    {
        return SecretOutcome::of(Config::storeTrimmed(value, key, &owner));
    }
    std::optional<QString> inKeyring(const QString &key) const { return session->lookup(key, service); }

    QByteArray settingsBytes()
    {
        QFile file(settings.store().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline SecretServiceSession *session = nullptr;
    static inline int serial = 0;

    // Each test has a service name of its own in the shared keyring.
    const QString service = QStringLiteral("Varnelo-test-%1").arg(++serial);
    TestSettings settings;
    Secrets secrets{std::make_unique<KeyringSecretStore>(service)};
    QObject owner;
    bool locked = false;
};

} // namespace

TEST_F(SecretsTest, EachSecretIsWrittenReadAndRemovedInTheKeyring)
{
    const SecretOutcome loaded = load();
    ASSERT_TRUE(loaded.finished) << loaded.errorText().toStdString();
    EXPECT_EQ(secrets.location(), Secrets::Location::keyring);
    EXPECT_EQ(secrets.whereKept(), QStringLiteral("in the desktop keyring"));

    const struct { QString key; std::function<QString()> read; } cases[] = {
        {Key::geminiKey, &Config::geminiKey},
        {Key::grokKey, &Config::grokKey},
        {Key::accountToken, &Config::accountToken},
    };
    for (const auto &c : cases) {
        const QString value = c.key + QStringLiteral("-value");
        const SecretOutcome stored = store(c.key, QStringLiteral("  ") + value + QStringLiteral("\n"));
        ASSERT_TRUE(stored.finished) << stored.errorText().toStdString();
        EXPECT_EQ(inKeyring(c.key), value) << c.key.toStdString();
        EXPECT_EQ(c.read(), value);
        EXPECT_FALSE(settings.store().contains(c.key));

        // A second Varnelo reads what the first one kept.
        Secrets other(std::make_unique<KeyringSecretStore>(service));
        ASSERT_TRUE(SecretOutcome::of(other.load(&owner)).finished);
        EXPECT_EQ(other.value(c.key), value);

        ASSERT_TRUE(store(c.key, QStringLiteral(" ")).finished);
        EXPECT_EQ(inKeyring(c.key), std::nullopt);
        EXPECT_EQ(c.read(), QString());
        // Removing what is gone already is no failure.
        EXPECT_TRUE(store(c.key, QString()).finished);
    }
    EXPECT_FALSE(settingsBytes().contains("-value"));
}

TEST_F(SecretsTest, SecretsInTheSettingsFileMoveToTheKeyringAndLeaveTheFile)
{
    settings.store().setString(Key::geminiKey, QStringLiteral("AIza-old"));
    settings.store().setString(Key::grokKey, QStringLiteral("xai-old"));
    settings.store().setString(Key::accountToken, QStringLiteral("vt-old"));
    settings.store().setString(Key::model, QStringLiteral("llama3"));
    // A value the keyring already had gives way to the file's newer one.
    KeyringSecretStore keyring(service);
    ASSERT_TRUE(SecretOutcome::of(keyring.write(Key::grokKey, QStringLiteral("xai-older"), &owner)).finished);

    const SecretOutcome loaded = load();
    ASSERT_TRUE(loaded.finished) << loaded.errorText().toStdString();
    EXPECT_EQ(inKeyring(Key::geminiKey), QStringLiteral("AIza-old"));
    EXPECT_EQ(inKeyring(Key::grokKey), QStringLiteral("xai-old"));
    EXPECT_EQ(inKeyring(Key::accountToken), QStringLiteral("vt-old"));
    EXPECT_EQ(Config::geminiKey(), QStringLiteral("AIza-old"));
    EXPECT_EQ(Config::grokKey(), QStringLiteral("xai-old"));
    EXPECT_EQ(Config::accountToken(), QStringLiteral("vt-old"));

    const QByteArray file = settingsBytes();
    for (const char *secret : {"AIza-old", "xai-old", "vt-old", "geminiKey", "grokKey", "accountToken"})
        EXPECT_FALSE(file.contains(secret)) << secret;
    EXPECT_EQ(settings.store().string(Key::model), QStringLiteral("llama3"));
}

TEST_F(SecretsTest, ALockedKeyringIsAnErrorAndTheFileStaysAsItWas)
{
    settings.store().setString(Key::geminiKey, QStringLiteral("AIza-in-file"));
    const QByteArray before = settingsBytes();
    // Nobody can answer the unlock prompt here, just as when the user
    // dismisses it.
    locked = true;
    ASSERT_TRUE(session->lockKeyring());

    const SecretOutcome loaded = load();
    ASSERT_FALSE(loaded.finished);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->kind(), SecretError::Kind::locked);
    EXPECT_EQ(loaded.errorText(), QStringLiteral("The desktop keyring is locked, so Varnelo can't use your keys or "
                                                 "your sign-in. Unlock it when asked and try again."));
    EXPECT_EQ(settingsBytes(), before);
    // Nothing falls back to the file: no key is read from it or written to it.
    EXPECT_EQ(Config::geminiKey(), QString());
    const SecretOutcome stored = store(Key::grokKey, QStringLiteral("xai-new"));
    EXPECT_EQ(stored.error, loaded.error);
    EXPECT_EQ(settingsBytes(), before);
}

TEST_F(SecretsTest, AKeyringThatDisappearsKeepsWhatWasReadAndChangesNothing)
{
    ASSERT_TRUE(store(Key::accountToken, QStringLiteral("vt-1")).finished); // before loading: the file
    const SecretOutcome loaded = load();
    ASSERT_TRUE(loaded.finished) << loaded.errorText().toStdString();
    ASSERT_EQ(inKeyring(Key::accountToken), QStringLiteral("vt-1"));

    ASSERT_TRUE(session->stopKeyring());
    EXPECT_EQ(Config::accountToken(), QStringLiteral("vt-1"));

    const SecretOutcome changed = store(Key::accountToken, QStringLiteral("vt-2"));
    ASSERT_TRUE(changed.error);
    EXPECT_EQ(changed.error->kind(), SecretError::Kind::gone) << changed.errorText().toStdString();
    const SecretOutcome removed = store(Key::accountToken, QString());
    ASSERT_TRUE(removed.error);
    EXPECT_EQ(removed.error->kind(), SecretError::Kind::gone);
    // The change did not count, and no copy went to the file instead.
    EXPECT_EQ(Config::accountToken(), QStringLiteral("vt-1"));
    EXPECT_FALSE(settingsBytes().contains("vt-"));

    ASSERT_TRUE(session->startKeyring());
    EXPECT_EQ(inKeyring(Key::accountToken), QStringLiteral("vt-1"));
}

TEST_F(SecretsTest, WithoutASecretServiceSecretsStayInTheSettingsFile)
{
    settings.store().setString(Key::grokKey, QStringLiteral("xai-file"));
    ASSERT_TRUE(session->stopKeyring());

    ASSERT_TRUE(load().finished);
    EXPECT_EQ(secrets.location(), Secrets::Location::settingsFile);
    EXPECT_EQ(secrets.whereKept(), QStringLiteral("in the settings file, readable by you alone: no keyring answered"));
    EXPECT_EQ(Config::grokKey(), QStringLiteral("xai-file"));

    ASSERT_TRUE(store(Key::geminiKey, QStringLiteral(" AIza-file ")).finished);
    EXPECT_EQ(settings.store().string(Key::geminiKey), QStringLiteral("AIza-file"));
    EXPECT_EQ(Config::geminiKey(), QStringLiteral("AIza-file"));
    // Readable by the user alone: no group or other bits.
    EXPECT_EQ(QFileInfo(settings.store().filePath()).permissions() & 0x00FF, 0);
    ASSERT_TRUE(store(Key::grokKey, QString()).finished);
    EXPECT_FALSE(settings.store().contains(Key::grokKey));
}

TEST_F(SecretsTest, ASecondCopyLeftInTheFileGoesWithTheNextChange)
{
    ASSERT_TRUE(load().finished);
    // Written by another Varnelo while no keyring answered it.
    settings.store().setString(Key::accountToken, QStringLiteral("vt-stale"));
    ASSERT_TRUE(store(Key::accountToken, QString()).finished);
    EXPECT_FALSE(settings.store().contains(Key::accountToken));
    EXPECT_EQ(inKeyring(Key::accountToken), std::nullopt);
}

TEST_F(SecretsTest, AKeyringLockedAtStartIsAskedAgainByEachChange)
{
    KeyringSecretStore keyring(service);
    ASSERT_TRUE(SecretOutcome::of(keyring.write(Key::geminiKey, QStringLiteral("AIza-kept"), &owner)).finished);
    locked = true;
    ASSERT_TRUE(session->lockKeyring());
    ASSERT_TRUE(session->watchCalls()) << session->failure().toStdString();
    const SecretOutcome loaded = load();
    ASSERT_TRUE(loaded.error);
    ASSERT_EQ(loaded.error->kind(), SecretError::Kind::locked);
    const int unlocksAtStart = session->calls(QStringLiteral("Unlock"));
    EXPECT_GE(unlocksAtStart, 1);

    // Still locked: the change asks again, and fails with the same sentence.
    const SecretOutcome refused = store(Key::grokKey, QStringLiteral("xai-1"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind(), SecretError::Kind::locked);
    EXPECT_EQ(session->calls(QStringLiteral("Unlock")), unlocksAtStart + 1);
    EXPECT_EQ(Config::grokKey(), QString());

    // Unlocked elsewhere meanwhile: the next change is kept, and what the
    // keyring held comes with it.
    ASSERT_TRUE(session->unlockKeyring());
    const SecretOutcome kept = store(Key::grokKey, QStringLiteral(" xai-2 "));
    ASSERT_TRUE(kept.finished) << kept.errorText().toStdString();
    EXPECT_EQ(inKeyring(Key::grokKey), QStringLiteral("xai-2"));
    EXPECT_EQ(Config::grokKey(), QStringLiteral("xai-2"));
    EXPECT_EQ(Config::geminiKey(), QStringLiteral("AIza-kept"));
    EXPECT_EQ(secrets.location(), Secrets::Location::keyring);
    EXPECT_FALSE(secrets.problem());
}
