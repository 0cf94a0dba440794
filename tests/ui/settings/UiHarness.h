#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

#include "DesktopTerms.h"

#include <memory>

class AccessibilityPermission;
class Account;
class AccountTestServer;
class FakePlatform;
class SecretServiceSession;
class Secrets;
class SettingsTabsController;
class SettingsWindow;
class SignInWindow;
struct SettingsServices;
class SignInViewModel;
class TestHttpServer;
class TestSettings;

// What the QML tests of the settings and account views reach from C++: a
// fresh settings store and build dictionary per test, the loopback test
// servers (Ollama, OpenAI-compatible, account service), the in-memory
// platform, the view models under test, the light and dark palettes, and
// where screenshots go.
class UiHarness : public QObject
{
    Q_OBJECT

public:
    explicit UiHarness(QObject *parent = nullptr);
    ~UiHarness() override;

    // Closes the windows and drops the models and servers (before the application ends).
    void shutdown();
    // A fresh store, platform and account service; an account-only build when asked.
    Q_INVOKABLE void reset(bool accountOnly = false);
    Q_INVOKABLE void setSetting(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant setting(const QString &key) const;
    // A folder stands where the settings file belongs, so the store can keep
    // no change; `mendSettingsFile` puts the file back.
    Q_INVOKABLE void breakSettingsFile();
    Q_INVOKABLE void mendSettingsFile();
    // The store's sentence for a change it could not keep meanwhile.
    Q_INVOKABLE QString brokenSettingsSentence() const;

    // An Ollama server with these models installed; its address.
    Q_INVOKABLE QString ollamaServer(const QStringList &models);
    // An address where nothing listens.
    Q_INVOKABLE QString deadAddress() const;
    // Gemini and xAI answer every request with `status` from a loopback server.
    Q_INVOKABLE void cloudAnswers(int status);
    Q_INVOKABLE int cloudRequests() const;

    // Whether the last request to Gemini or xAI carried `text` in its
    // query or a header (the key it was sent with).
    Q_INVOKABLE bool cloudRequestCarries(const QString &text) const;

    // From here to the next reset the keys live in a real keyring (a fresh
    // gnome-keyring on this session's bus, watched for writes), loaded as the
    // application loads it at start. False when it could not be used.
    Q_INVOKABLE bool useKeyring();
    // The keyring's value for `key` (undefined when none).
    Q_INVOKABLE QVariant keyringValue(const QString &key) const;
    // How many items were written to the keyring since useKeyring().
    Q_INVOKABLE int keyringWrites();
    // Keeps a key the way the settings do (trimmed, wherever keys are kept now).
    Q_INVOKABLE bool storeSecret(const QString &key, const QString &value);

    // The account service.
    Q_INVOKABLE QString accountURL() const;
    Q_INVOKABLE void setAccountStatus(const QVariantMap &status);
    Q_INVOKABLE QVariantMap sampleStatus() const;
    Q_INVOKABLE void setBilling(const QVariantMap &billing);
    Q_INVOKABLE QVariantMap sampleBilling() const;
    Q_INVOKABLE void setLinkPolls(int polls);
    // The next request to `endpoint` ("api/v1/me") gets this answer; a
    // `delayMs` holds it back that long.
    Q_INVOKABLE void answerNext(const QString &endpoint, int status, const QString &body, int delayMs = 0);
    Q_INVOKABLE int accountRequests(const QString &endpoint) const;
    Q_INVOKABLE QString lastRequestBody(const QString &endpoint) const;
    // Stores a token the service accepts and the e-mail, as a sign-in would.
    Q_INVOKABLE void signIn(const QString &email);

    // The models under test; they live until the next reset.
    Q_INVOKABLE QObject *makeController(int page = -1, bool shown = true);
    Q_INVOKABLE QObject *makeSignIn();
    // The real windows, as the application opens them.
    Q_INVOKABLE QObject *openSettingsWindow(int page = -1);
    Q_INVOKABLE QObject *settingsController() const;
    Q_INVOKABLE QObject *openSignInWindow();
    Q_INVOKABLE QObject *signInModel() const;
    Q_INVOKABLE bool signInWindowVisible() const;

    // The platform.
    Q_INVOKABLE void setTrusted(bool trusted);
    // The words of a Linux desktop: Control as the hotkey, a tray, and no
    // permission entry to reset. Windows made afterwards use them.
    Q_INVOKABLE void useControlKeyDesktop();
    Q_INVOKABLE QStringList trustLog() const;
    Q_INVOKABLE QStringList openedURLs() const;
    Q_INVOKABLE void refuseLoginItem(const QString &reason);
    Q_INVOKABLE bool loginItemEnabled() const;
    Q_INVOKABLE int updateChecks() const { return m_updateChecks; }
    // Whether the build names an update feed (windows made afterwards).
    Q_INVOKABLE void setUpdateFeed(bool feed) { m_updateFeed = feed; }
    Q_INVOKABLE void signedOutNotifications();
    Q_INVOKABLE int signedOutCount() const { return m_signedOut; }

    // A name with markup whose image, were it laid out as rich text, would be
    // fetched from a loopback trap; `fetchedImages` lists what the trap was
    // asked for.
    Q_INVOKABLE QString hostileName(const QString &name);
    Q_INVOKABLE QStringList fetchedImages() const;
    // The text items of the window showing `item` that are not plain text.
    Q_INVOKABLE QStringList richTextItems(QObject *item) const;
    // Types `text` into `window` (a real window, not the test's own) as the
    // keyboard would, then presses `key` when one is given.
    Q_INVOKABLE void keys(QObject *window, const QString &text, int key = 0);

    Q_INVOKABLE void setDark(bool dark);
    // Where a screenshot called `name` is saved (build/tests/ui/<name>.png).
    Q_INVOKABLE QString screenshotPath(const QString &name) const;

private:
    SettingsServices services();

    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<AccessibilityPermission> m_permission;
    std::unique_ptr<AccountTestServer> m_accountServer;
    std::unique_ptr<TestHttpServer> m_ollama;
    std::unique_ptr<TestHttpServer> m_cloud;
    std::unique_ptr<TestHttpServer> m_trap;
    QObject *m_models = nullptr;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::unique_ptr<SignInWindow> m_signInWindow;
    int m_updateChecks = 0;
    bool m_updateFeed = false;
    std::unique_ptr<SecretServiceSession> m_keyring;
    std::unique_ptr<Secrets> m_secrets;
    QString m_keyringService;
    int m_keyringWritesBefore = 0;
    DesktopTerms m_terms = DesktopTerms::commandKey();
    int m_signedOut = 0;
};
